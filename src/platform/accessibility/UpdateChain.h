#pragma once

#include <QAccessible>

// Hands an accessibility event on to `next`, the update handler that was installed before the
// caller's, or, with none, to the platform's bridge to assistive technology.
void passOn(QAccessible::UpdateHandler next, QAccessibleEvent *event);
