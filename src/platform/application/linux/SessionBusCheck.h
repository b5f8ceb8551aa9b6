#pragma once

// Qt waits on the session bus and on the accessibility bus without a time limit (the first
// caption makes it ask whether accessibility is on, and connect to the accessibility bus), so a
// bus that accepts connections but never answers a call would keep the window from appearing for
// 25 s or for ever. Checked before Qt starts, within about a second in all: each bus Qt would use
// is asked a real call after Hello.
namespace sessionBusCheck {

// Unless the session bus, the accessibility bus's launcher on it and the accessibility bus (found
// as Qt finds it: AT_SPI_BUS_ADDRESS, the X root window's AT_SPI_BUS, the launcher's GetAddress)
// answer, the program goes on as with no session bus at all, and so without the accessibility
// bridge, after one line on standard error naming the bus that is silent.
void goOnWithoutASilentBus(const char *program);

} // namespace sessionBusCheck
