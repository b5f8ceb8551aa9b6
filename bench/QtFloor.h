#pragma once

#include <QSize>

#include <functional>

class QWidget;

// What the Qt floor programs of the on-screen benchmark share. Their command line is
// PERIOD_MS X Y; they make the two Qt settings the main program makes for itself; and at each
// expiry of a timerfd they re-arm it for one more period before changing their window.
// `populate` gives the window (of `size` logical pixels, without a system background, at X,Y)
// its children and returns what one phase does to them.
int runQtFloor(int argc, char *argv[], const char *name, QSize size,
               const std::function<std::function<void()>(QWidget &window)> &populate);
