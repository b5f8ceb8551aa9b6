#include "platform/accessibility/TImageAccessible.h"

#include "platform/controls/TImage.h"

TImageAccessible::TImageAccessible(TImage *image)
    : QAccessibleWidget(image, QAccessible::Graphic) {}

QAccessible::State TImageAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (!static_cast<const TImage *>(widget())->visible())
        state.invisible = true;
    return state;
}
