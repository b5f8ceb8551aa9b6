#pragma once

// Qt waits on the session bus without a time limit (the first caption makes it ask whether
// accessibility is on), so a bus that accepts connections but never answers would keep the
// window from ever appearing. Checked before Qt starts: a connection and its first reply.
namespace sessionBusCheck {

// Unless the session bus answers within about a second, the program goes on as with no session
// bus at all, and so without the accessibility bridge, after one line on standard error.
void goOnWithoutASilentBus(const char *program);

} // namespace sessionBusCheck
