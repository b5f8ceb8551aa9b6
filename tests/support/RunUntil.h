#pragma once

#include <functional>

// Runs the event loop until done() holds or `timeoutMs` has passed; true if done() holds. It
// checks every 2 ms on a precise timer: QTest::qWait and QTRY sleep 10 ms at a time between
// rounds of events, which would make every timer under test late.
bool runUntil(const std::function<bool()> &done, int timeoutMs);
