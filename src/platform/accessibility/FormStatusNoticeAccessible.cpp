/*
 * Names the notification by the latest news; other kinds of text are empty.
 */
#include "platform/accessibility/FormStatusNoticeAccessible.h"

#include "platform/accessibility/FormStatus.h"

QString FormStatusNoticeAccessible::text(QAccessible::Text kind) const {
    return kind == QAccessible::Name ? status()->news() : QString();
}
