/*
 * Carries a signal into Qt's event loop through a non-blocking pipe: the handler writes a byte,
 * the notifier sees the read end become readable, and signalled() empties the pipe before it makes
 * the callback.
 */
#include "platform/application/SessionEndWatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int sessionEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t wakeWriteEnd = -1;

extern "C" void wakeEventLoop(int signal) {
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = char(signal);
    // A full pipe already holds a wake-up that has not been read: nothing is lost.
    [[maybe_unused]] const ssize_t written = write(wakeWriteEnd, &byte, 1);
    errno = savedErrno;
}

void setAction(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : sessionEndSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

SessionEndWatcher::SessionEndWatcher(std::function<void()> ended, QObject *parent)
    : QObject(parent)
    , ended_(std::move(ended)) {
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    wakeWriteEnd = pipe_[1];
    notifier_ = new QSocketNotifier(pipe_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEndWatcher::signalled);
    setAction(wakeEventLoop);
}

SessionEndWatcher::~SessionEndWatcher() {
    if (!watching())
        return;
    // The handlers go before the pipe is closed, since they write to it.
    setAction(SIG_DFL);
    wakeWriteEnd = -1;
    delete notifier_;
    close(pipe_[0]);
    close(pipe_[1]);
}

void SessionEndWatcher::signalled() {
    char bytes[16];
    // Signals that arrived together are drained together and make one call.
    while (read(pipe_[0], bytes, sizeof bytes) > 0) {
    }
    ended_();
}
