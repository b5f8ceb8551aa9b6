/*
 * Ties a part to its status object: the part is valid when that pointer is set, and its parent is
 * the interface Qt keeps for the object.
 */
#include "platform/accessibility/FormStatusPartAccessible.h"

#include "platform/accessibility/FormStatus.h"

FormStatusPartAccessible::FormStatusPartAccessible(FormStatus *status)
    : status_(status) {}

bool FormStatusPartAccessible::isValid() const {
    return status_ != nullptr;
}

QAccessibleInterface *FormStatusPartAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(status_);
}

QAccessible::State FormStatusPartAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    return state;
}
