#pragma once

#include "platform/accessibility/ReadOnlyLine.h"

#include <QAccessibleInterface>

class FormStatus;

// The scene as the status line tells it: a text inside the status line, and its label, so that a
// screen reader's reading of the status line ("where am I") says the phase showing now, each
// place with its colour. It is not on the screen and has no object of its own; its text is read
// afresh each time, so it needs no news however fast the scene changes.
class FormStatusSceneAccessible : public QAccessibleInterface, public ReadOnlyLine {
public:
    explicit FormStatusSceneAccessible(FormStatus *status);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text) const override { return {}; }
    using ReadOnlyLine::text;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::Paragraph; }
    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

private:
    QString line() const override;
    QRect lineBox() const override { return {}; }

    FormStatus *status_;
};
