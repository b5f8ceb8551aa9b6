#include "platform/accessibility/FormStatusSceneAccessible.h"

#include "platform/accessibility/FormStatus.h"

FormStatusSceneAccessible::FormStatusSceneAccessible(FormStatus *status)
    : status_(status) {}

bool FormStatusSceneAccessible::isValid() const {
    return status_ != nullptr;
}

QAccessibleInterface *FormStatusSceneAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(status_);
}

QAccessible::State FormStatusSceneAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    return state;
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
FormStatusSceneAccessible::relations(QAccessible::Relation match) const {
    if (!(match & QAccessible::Labelled))
        return {};
    return {{parent(), QAccessible::Labelled}};
}

void *FormStatusSceneAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                              : nullptr;
}

QString FormStatusSceneAccessible::line() const {
    return status_->scene();
}
