#include "platform/application/linux/SessionEndSignals.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int caughtSignals[] = {SIGTERM, SIGINT, SIGHUP};

int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t throughPipe = 0;

extern "C" void sessionEnded(int signal) {
    if (!throughPipe)
        _exit(0);
    const int savedErrno = errno;
    const char byte = char(signal);
    // A full pipe already holds a wake-up that has not been read: nothing is lost.
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

namespace sessionEndSignals {

void catchFromNowOn() {
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        pipeEnds[0] = pipeEnds[1] = -1; // then too few descriptors are free to go on anyway
    struct sigaction action = {};
    action.sa_handler = sessionEnded;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : caughtSignals) {
        struct sigaction inherited = {};
        sigaction(signal, nullptr, &inherited);
        if (inherited.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

int deliverThroughPipe() {
    if (pipeEnds[0] >= 0)
        throughPipe = 1;
    return pipeEnds[0];
}

} // namespace sessionEndSignals
