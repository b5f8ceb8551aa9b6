#pragma once

#include "platform/accessibility/FormStatusPartAccessible.h"
#include "platform/accessibility/ReadOnlyLine.h"

// The scene as the status line tells it: a text inside the status line, and its label, so that a
// screen reader's reading of the status line ("where am I") says the phase showing now, each
// place with its colour. It is not on the screen and has no object of its own; its text is read
// afresh each time, so it needs no news however fast the scene changes.
class FormStatusSceneAccessible : public FormStatusPartAccessible, public ReadOnlyLine {
public:
    using FormStatusPartAccessible::FormStatusPartAccessible;

    QString text(QAccessible::Text) const override { return {}; }
    using ReadOnlyLine::text;
    QAccessible::Role role() const override { return QAccessible::Paragraph; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

private:
    QString line() const override;
    QRect lineBox() const override { return {}; }
};
