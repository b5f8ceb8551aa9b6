/*
 * Exposes the scene as a text inside the status line: relations names the parent as what this
 * labels, and line feeds ReadOnlyLine the status's current scene.
 */
#include "platform/accessibility/FormStatusSceneAccessible.h"

#include "platform/accessibility/FormStatus.h"

QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
FormStatusSceneAccessible::relations(QAccessible::Relation match) const {
    if (!(match & QAccessible::Labelled))
        return {};
    return {{parent(), QAccessible::Labelled}};
}

void *FormStatusSceneAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast picks the address of the text base, which a void pointer could not adjust later.
    return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface *>(this)
                                              : nullptr;
}

QString FormStatusSceneAccessible::line() const {
    return status()->scene();
}
