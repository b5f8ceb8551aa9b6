/*
 * Turns bytes arriving in the pipe into a plain call made from the event loop.
 */
#include "platform/application/linux/SessionEndWatcher.h"

#include <QSocketNotifier>

#include <unistd.h>

SessionEndWatcher::SessionEndWatcher(int pipeReadEnd, std::function<void()> ended, QObject *parent)
    : QObject(parent)
    , pipeReadEnd_(pipeReadEnd)
    , ended_(std::move(ended)) {
    if (pipeReadEnd_ < 0)
        return;
    notifier_ = new QSocketNotifier(pipeReadEnd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEndWatcher::signalled);
}

void SessionEndWatcher::signalled() {
    char bytes[16];
    // Emptied first, so that signals waiting together make one call; the non-blocking read end
    // stops the loop.
    while (read(pipeReadEnd_, bytes, sizeof bytes) > 0) {
    }
    ended_();
}
