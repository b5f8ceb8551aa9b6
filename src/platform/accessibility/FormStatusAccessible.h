#pragma once

#include <QAccessibleObject>

class FormStatus;

// The form's status line as assistive technology sees it: a status bar, a child of the form,
// whose name is the status sentence, holding the notification that tells each piece of news and
// the scene that labels it.
class FormStatusAccessible : public QAccessibleObject {
public:
    explicit FormStatusAccessible(FormStatus *status);
    ~FormStatusAccessible() override;

    QAccessibleInterface *parent() const override;
    int childCount() const override { return 2; }
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;

private:
    QAccessible::Id notice_;
    QAccessible::Id scene_;
};
