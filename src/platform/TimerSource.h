#pragma once

#include <functional>

// Where timers get their countdowns from. The program uses the system's precise timers; tests
// install a source of their own to drive time without sleeping or to make the system refuse.
class TimerSource {
public:
    using Id = int; // 0 means the system could not supply a timer

    virtual ~TimerSource() = default;

    // Calls expired() every `ms` milliseconds (1 .. INT_MAX) from the event loop until stop(id).
    virtual Id start(int ms, std::function<void()> expired) = 0;
    virtual void stop(Id id) = 0;

    static TimerSource &current();
    // Installs a source for the timers started from now on; nullptr restores the system's.
    static void setCurrent(TimerSource *source);
};
