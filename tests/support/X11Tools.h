#pragma once

#include <QString>
#include <QStringList>

// How long a test waits for the window manager to show or activate a window: it answers in
// milliseconds, but on a loaded machine it may take seconds, and the wait ends as soon as it has.
constexpr int windowManagerWaitMs = 30000;

// Runs a command-line X tool against the test's display and returns what it printed.
QString x11Tool(const QString &program, const QStringList &arguments);

// The first visible window that `xdotool search` finds by these criteria before the time is up,
// or an empty string.
QString waitForWindow(const QStringList &criteria, int timeoutMs = windowManagerWaitMs);

// Whether the window manager gives the keyboard focus to the window in time: it does so a little
// after it marks the window active, and a key pressed in between goes nowhere.
bool waitForKeyboardFocus(const QString &window, int timeoutMs = windowManagerWaitMs);
