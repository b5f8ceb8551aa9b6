#pragma once

#include <QAccessibleWidget>

class TLabel;

// A label as assistive technology sees it: static text named by its caption, and the label of
// its focus control.
class TLabelAccessible : public QAccessibleWidget {
public:
    explicit TLabelAccessible(TLabel *label);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override;
};
