#pragma once

#include "platform/timers/TimerSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A timer source that keeps all its countdowns in one queue ordered by deadline and is woken by one
// alarm, set to the earliest of them. Deadlines are absolute on the source's steady clock and each
// period is counted from the previous deadline, not from the delivery, so a repeating countdown
// keeps its phase however late the event loop comes to it. Periods missed while the loop was busy
// count as one. Expiries due together are delivered in deadline order, then in start order.
class QueuedTimerSource : public TimerSource {
public:
    using Nanoseconds = std::int64_t;

    Id start(quint32 ms, std::function<void()> expired) override;
    void stop(Id id) override;

protected:
    // Sets up the alarm if it is not yet; false when it cannot be had, and start() then refuses.
    virtual bool setUpAlarm() = 0;
    virtual Nanoseconds currentTime() const = 0;
    // Asks for alarmRang() once the clock reaches `deadline` (at once if it has), or for none.
    virtual void setAlarm(std::optional<Nanoseconds> deadline) = 0;

    // Delivers every countdown that is due, then sets the alarm to the next deadline.
    void alarmRang();

private:
    struct Countdown {
        Id id = 0; // 0 while the slot is free
        Nanoseconds period = 0;
        Nanoseconds deadline = 0;
        std::function<void()> expired;
        int calls = 0; // calls of `expired` running; the slot is not given to another meanwhile
    };
    // The running countdown due first (by deadline, then by start) if it is due by `now`.
    Countdown *earliest() const;
    std::optional<Nanoseconds> earliestDeadline() const;
    void setAlarmToEarliest();
    Countdown &freeSlot();

    // Slots are made when more countdowns run at once than ever before and are kept for the
    // next ones, so starting and stopping in the rhythm of the phases allocates nothing. Few run
    // at once: a look through all of them finds the earliest. Ids grow with every start, so of
    // two equal deadlines the one started first comes first.
    std::vector<std::unique_ptr<Countdown>> slots_;
    // What the alarm is set to. Stopping leaves it alone: an alarm that finds nothing due just
    // moves on to the next deadline, which spares the handover between two timers a call.
    std::optional<Nanoseconds> alarm_;
    Id lastId_ = 0;
};
