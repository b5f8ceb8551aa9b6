#pragma once

#include <QtGlobal>

#include <cstdint>
#include <functional>

// Where timers get their countdowns from. The program uses the system's source, chosen when it is
// built; tests install a source of their own to drive time without sleeping or to make it refuse.
class TimerSource {
public:
    // Never reused within a source; 0 means the system could not supply a countdown.
    using Id = std::uint64_t;

    virtual ~TimerSource() = default;

    // Calls expired() every `ms` milliseconds (1 .. 2^32 - 1) from the event loop, counted from
    // now, until stop(id). The call may stop or start any countdown, its own included.
    virtual Id start(quint32 ms, std::function<void()> expired) = 0;
    // Stopping a countdown that has ended already, or id 0, does nothing.
    virtual void stop(Id id) = 0;

    static TimerSource &current();
    // Installs a source for the timers started from now on; nullptr restores the system's.
    static void setCurrent(TimerSource *source);

private:
    // Made when first needed and owned by the application object.
    static TimerSource &system();
};
