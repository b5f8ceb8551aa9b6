#include "platform/application/windows/ConsoleEvents.h"

#include <atomic>

namespace {

HANDLE ended = nullptr;
std::atomic<bool> throughEvent = false;

// Runs on a thread the system starts for the event.
BOOL WINAPI consoleEvent(DWORD kind) {
    if (!throughEvent)
        ExitProcess(0);
    SetEvent(ended);
    // The system ends the process as soon as the handler of a closed console returns; it waits
    // here until main has returned, and the process has ended with exit code 0.
    if (kind == CTRL_CLOSE_EVENT || kind == CTRL_LOGOFF_EVENT || kind == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);
    return TRUE;
}

} // namespace

namespace consoleEvents {

void catchFromNowOn() {
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    ended = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (ended)
        SetConsoleCtrlHandler(consoleEvent, TRUE);
}

HANDLE deliverThroughEvent() {
    if (ended)
        throughEvent = true;
    return ended;
}

} // namespace consoleEvents
