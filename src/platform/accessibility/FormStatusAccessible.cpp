/*
 * Places the status line in the accessible tree between the form and two parts, the notice at
 * index 0 and the scene at index 1. The parts are registered with Qt and kept by id, and each
 * access resolves the id again.
 */
#include "platform/accessibility/FormStatusAccessible.h"

#include "platform/accessibility/FormStatus.h"
#include "platform/accessibility/FormStatusNoticeAccessible.h"
#include "platform/accessibility/FormStatusSceneAccessible.h"

FormStatusAccessible::FormStatusAccessible(FormStatus *status)
    : QAccessibleObject(status)
    , notice_(QAccessible::registerAccessibleInterface(new FormStatusNoticeAccessible(status)))
    , scene_(QAccessible::registerAccessibleInterface(new FormStatusSceneAccessible(status))) {}

// The parts have no QObject whose destruction would make Qt drop them, so the registrations made
// by the constructor must be ended here.
FormStatusAccessible::~FormStatusAccessible() {
    QAccessible::deleteAccessibleInterface(scene_);
    QAccessible::deleteAccessibleInterface(notice_);
}

QAccessibleInterface *FormStatusAccessible::parent() const {
    return QAccessible::queryAccessibleInterface(object()->parent());
}

QAccessibleInterface *FormStatusAccessible::child(int index) const {
    switch (index) {
    case 0:
        return QAccessible::accessibleInterface(notice_);
    case 1:
        return QAccessible::accessibleInterface(scene_);
    default:
        return nullptr;
    }
}

// Must agree with the order in child(); anything else, null included, gives -1.
int FormStatusAccessible::indexOfChild(const QAccessibleInterface *child) const {
    if (!child)
        return -1;
    if (child == QAccessible::accessibleInterface(notice_))
        return 0;
    return child == QAccessible::accessibleInterface(scene_) ? 1 : -1;
}

QString FormStatusAccessible::text(QAccessible::Text kind) const {
    // The name is the sentence last told, so it does not run ahead of the name change event.
    if (kind == QAccessible::Name)
        return static_cast<const FormStatus *>(object())->sentence();
    return {};
}

QAccessible::State FormStatusAccessible::state() const {
    QAccessible::State state;
    state.readOnly = true;
    return state;
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
FormStatusAccessible::relations(QAccessible::Relation match) const {
    if (!(match & QAccessible::Label))
        return {};
    return {{QAccessible::accessibleInterface(scene_), QAccessible::Label}};
}
