#pragma once

#include <QAccessible>

// Hands an accessibility event on to `next`, the update handler that was installed before the
// caller's, or, with none, to the platform's bridge to assistive technology.
void passOn(QAccessible::UpdateHandler next, QAccessibleEvent *event);

// One link in the chain of update handlers: `Handler` goes in front of those installed before
// it, once, and hands events on to the one it displaced.
template <QAccessible::UpdateHandler Handler> class UpdateLink {
public:
    static void install() {
        static const QAccessible::UpdateHandler displaced =
            (next() = QAccessible::installUpdateHandler(Handler));
        (void)displaced;
    }
    static void passOn(QAccessibleEvent *event) { ::passOn(next(), event); }

private:
    static QAccessible::UpdateHandler &next() {
        static QAccessible::UpdateHandler handler = nullptr;
        return handler;
    }
};
