/*
 * Adds the form's status line to the accessible children as one more child after those
 * QAccessibleWidget finds. childCount, child and indexOfChild must agree on that place: with 3
 * controls the status line is index 3 and the count is 4.
 */
#include "platform/accessibility/TFormAccessible.h"

#include "platform/accessibility/FormStatus.h"
#include "platform/controls/TForm.h"

TFormAccessible::TFormAccessible(TForm *form)
    : QAccessibleWidget(form, QAccessible::Window) {}

QAccessibleInterface *TFormAccessible::status() const {
    auto *line = widget()->findChild<FormStatus *>(QString(), Qt::FindDirectChildrenOnly);
    return line ? QAccessible::queryAccessibleInterface(line) : nullptr;
}

int TFormAccessible::childCount() const {
    return QAccessibleWidget::childCount() + (status() ? 1 : 0);
}

QAccessibleInterface *TFormAccessible::child(int index) const {
    const int controls = QAccessibleWidget::childCount();
    if (index < controls)
        return QAccessibleWidget::child(index);
    // Without a status line this index gives null too, matching the smaller count.
    return index == controls ? status() : nullptr;
}

int TFormAccessible::indexOfChild(const QAccessibleInterface *child) const {
    // Comparing pointers works because Qt caches one interface for each object.
    if (child && child == status())
        return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
}
