/*
 * Raises the windowed controls one by one in list order; each raise puts a widget above its
 * siblings, so the last in the list ends on top.
 */
#include "platform/layout/Stacking.h"

#include <QWidget>

namespace {

bool hasSystemWindow(Component::Kind kind) {
    using Kind = Component::Kind;
    return kind == Kind::Panel || kind == Kind::Button || kind == Kind::SpinEdit;
}

} // namespace

void stackWindowedControls(const BuiltComponents &built) {
    for (const BuiltComponent &item : built)
        if (hasSystemWindow(item.component->kind))
            static_cast<QWidget *>(item.object)->raise();
}
