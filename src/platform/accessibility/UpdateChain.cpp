#include "platform/accessibility/UpdateChain.h"

void passOn(QAccessible::UpdateHandler next, QAccessibleEvent *event) {
    if (next) {
        next(event);
        return;
    }
    // Qt hands an event to the platform only while no handler is installed; whatever is
    // installed now comes back afterwards.
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(installed);
}
