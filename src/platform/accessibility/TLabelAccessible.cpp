/*
 * Presents a label's caption as its name and ties the label to its focus control.
 * TSpinEditAccessible::label searches these relations from the other side to find its own name.
 */
#include "platform/accessibility/TLabelAccessible.h"

#include "platform/controls/TLabel.h"

TLabelAccessible::TLabelAccessible(TLabel *label)
    : QAccessibleWidget(label, QAccessible::StaticText) {}

QString TLabelAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Name)
        return static_cast<const TLabel *>(widget())->caption();
    return QAccessibleWidget::text(kind);
}

QAccessible::State TLabelAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    return state;
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
TLabelAccessible::relations(QAccessible::Relation match) const {
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> found;
    // A label without a focus control gives an empty list, as does a match that leaves out
    // Labelled.
    QWidget *control = static_cast<const TLabel *>(widget())->focusControl();
    if ((match & QAccessible::Labelled) && control)
        found.append({QAccessible::queryAccessibleInterface(control), QAccessible::Labelled});
    return found;
}
