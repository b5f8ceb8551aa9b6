#pragma once

#include <qt_windows.h>

// The console the program was started from: Ctrl+C, Ctrl+Break, and the console's window being
// closed. A program built for the window subsystem has no console of its own; it joins its
// parent's, if there is one, so that these reach it. They are caught from the start of main,
// before Qt starts. Until the main window is about to be shown, one ends the process at once with
// exit code 0, as nothing is on the screen yet. From then on the handler only sets an event, which
// the event loop waits for (ConsoleEventWatcher), so that the program ends the way closing its
// window ends it.
namespace consoleEvents {

// Joins the parent's console and installs the handler.
void catchFromNowOn();

// From now on a console event sets the event this returns; nullptr when no console was joined
// (in tests, say, or when started from a desktop shortcut).
HANDLE deliverThroughEvent();

} // namespace consoleEvents
