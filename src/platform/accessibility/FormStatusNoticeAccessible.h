#pragma once

#include "platform/accessibility/FormStatusPartAccessible.h"

// The news of the status line: a notification inside it, named by the news (a new sentence, a
// change of the scene), shown anew at each piece of news. Screen readers speak such a notification
// wherever the focus is, and, inside a status bar, without naming its role. It has no object of its
// own.
class FormStatusNoticeAccessible : public FormStatusPartAccessible {
public:
    using FormStatusPartAccessible::FormStatusPartAccessible;

    QString text(QAccessible::Text kind) const override;
    QAccessible::Role role() const override { return QAccessible::Notification; }
};
