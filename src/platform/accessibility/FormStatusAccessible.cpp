#include "platform/accessibility/FormStatusAccessible.h"

#include "platform/accessibility/FormStatus.h"

FormStatusAccessible::FormStatusAccessible(FormStatus *status)
    : QAccessibleObject(status) {}

QAccessibleInterface *FormStatusAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(object()->parent());
}

QString FormStatusAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Name)
        return static_cast<const FormStatus *>(object())->sentence();
    return {};
}

QAccessible::State FormStatusAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    return state;
}
