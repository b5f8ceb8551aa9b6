#include "platform/accessibility/FormStatusNoticeAccessible.h"

#include "platform/accessibility/FormStatus.h"

FormStatusNoticeAccessible::FormStatusNoticeAccessible(FormStatus *status)
    : status_(status) {}

bool FormStatusNoticeAccessible::isValid() const {
    return status_ != nullptr;
}

QAccessibleInterface *FormStatusNoticeAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(status_);
}

QString FormStatusNoticeAccessible::text(QAccessible::Text kind) const {
    return kind == QAccessible::Name ? status_->news() : QString();
}

QAccessible::State FormStatusNoticeAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    return state;
}
