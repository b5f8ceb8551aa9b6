/*
 * Filters the application's native messages for the session's end and calls the given function
 * once, before that message returns.
 */
#include "platform/application/windows/SessionEndMessages.h"

#include <QCoreApplication>
#include <qt_windows.h>

SessionEndMessages::SessionEndMessages(std::function<void()> ended)
    : ended_(std::move(ended)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

SessionEndMessages::~SessionEndMessages() {
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool SessionEndMessages::nativeEventFilter(const QByteArray &, void *message, qintptr *result) {
    const MSG *msg = static_cast<const MSG *>(message);
    // A zero wParam means that the session goes on after all.
    if (msg->message != WM_ENDSESSION || !msg->wParam)
        return false;
    if (!told_) {
        // Set before the call, so that a message handled during it cannot call again.
        told_ = true;
        ended_();
    }
    *result = 0;
    return true;
}
