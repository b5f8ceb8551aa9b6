#pragma once

// The signals by which the end of a session reaches a program: SIGTERM at log-off or shutdown,
// SIGHUP when its terminal goes away, SIGINT for Ctrl+C. They are caught from the start of main,
// before Qt starts. Until the main window is about to be shown, one ends the process at once with
// exit code 0: nothing is on the screen and nothing is kept, so there is nothing to close. From
// then on the handler only writes a byte to a pipe, which the event loop reads (SessionEndWatcher),
// so that the program ends the way closing its window ends it. A signal that was ignored when the
// program started stays ignored, as `nohup` and a shell's background jobs ask.
namespace sessionEndSignals {

// Opens the pipe and installs the handler.
void catchFromNowOn();

// From now on a caught signal is a byte in the pipe whose read end this returns; -1 when the
// signals were never caught here (in tests, say) or there is no pipe.
int deliverThroughPipe();

} // namespace sessionEndSignals
