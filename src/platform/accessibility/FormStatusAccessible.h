#pragma once

#include <QAccessibleObject>

class FormStatus;

// The form's status line as assistive technology sees it: a status bar, a child of the form,
// whose name is the status sentence.
class FormStatusAccessible : public QAccessibleObject {
public:
    explicit FormStatusAccessible(FormStatus *status);

    QAccessibleInterface *parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override;
};
