#pragma once

// The platform Qt will show the window on, and whether it can, settled before Qt's platform plugin
// is loaded: a platform that is not installed, or one whose display does not open, would have Qt
// abort with a message that suggests reinstalling the program.
namespace graphicalSession {

// The exit code when there is no platform to show the window on, as when the X server goes away
// later.
constexpr int noDisplayExitCode = 1;

// Finds the first platform Qt would try (QT_QPA_PLATFORM's list, or Wayland and X as Qt picks
// between them) that is installed among Qt's platform plugins and whose display opens; one that
// needs no display (offscreen, vnc...) needs only to be installed. If none of those would do but X
// would, X is chosen for Qt, and one line on standard error says why. Otherwise the process ends
// with noDisplayExitCode, after one line that names what is missing, with DISPLAY and
// WAYLAND_DISPLAY.
void choosePlatformOrEnd(const char *program);

} // namespace graphicalSession
