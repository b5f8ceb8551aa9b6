#pragma once

// Whether a display can be opened for the window, checked before Qt's platform plugin is loaded:
// without one, Qt aborts with a message that suggests reinstalling the program.
namespace graphicalSession {

// The exit code when there is no display to open, as when the X server goes away later.
constexpr int noDisplayExitCode = 1;

// Ends the process with noDisplayExitCode, after one line on standard error naming DISPLAY and
// WAYLAND_DISPLAY, unless a display that Qt would use opens. A platform the user chose that needs
// no display (QT_QPA_PLATFORM=offscreen, say) is left to Qt.
void endUnlessADisplayOpens(const char *program);

} // namespace graphicalSession
