#include "platform/accessibility/FormStatusAccessible.h"

#include "platform/accessibility/FormStatus.h"
#include "platform/accessibility/FormStatusNoticeAccessible.h"

FormStatusAccessible::FormStatusAccessible(FormStatus *status)
    : QAccessibleObject(status)
    , notice_(QAccessible::registerAccessibleInterface(new FormStatusNoticeAccessible(status))) {}

FormStatusAccessible::~FormStatusAccessible() {
    QAccessible::deleteAccessibleInterface(notice_);
}

QAccessibleInterface *FormStatusAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(object()->parent());
}

QAccessibleInterface *FormStatusAccessible::child(int index) const {
    return index == 0 ? QAccessible::accessibleInterface(notice_) : nullptr;
}

int FormStatusAccessible::indexOfChild(const QAccessibleInterface *child) const {
    return child && child == QAccessible::accessibleInterface(notice_) ? 0 : -1;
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
