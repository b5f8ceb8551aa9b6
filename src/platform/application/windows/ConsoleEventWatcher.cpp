/*
 * Calls the given function from the event loop when the event is set.
 */
#include "platform/application/windows/ConsoleEventWatcher.h"

#include <QWinEventNotifier>

ConsoleEventWatcher::ConsoleEventWatcher(HANDLE event, std::function<void()> ended, QObject *parent)
    : QObject(parent)
    , ended_(std::move(ended)) {
    if (!event)
        return;
    // The event is auto-reset, so nothing here has to reset it.
    notifier_ = new QWinEventNotifier(event, this);
    connect(notifier_, &QWinEventNotifier::activated, this, [this] { ended_(); });
}
