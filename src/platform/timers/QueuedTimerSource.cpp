#include "platform/timers/QueuedTimerSource.h"

#include "platform/timers/Events.h"

#include <QScopeGuard>

#include <algorithm>

TimerSource::Id QueuedTimerSource::start(quint32 ms, std::function<void()> expired) {
    if (!setUpAlarm())
        return 0;
    // A period of 0 would be due again at once and never let the loop go on.
    const Nanoseconds period = Nanoseconds(std::max<quint32>(ms, 1)) * 1'000'000;
    const Nanoseconds deadline = currentTime() + period;
    Countdown &countdown = freeSlot();
    countdown.id = ++lastId_;
    countdown.period = period;
    countdown.deadline = deadline;
    countdown.expired = std::move(expired);
    if (!alarm_ || deadline < *alarm_) {
        alarm_ = deadline;
        setAlarm(deadline);
    }
    return countdown.id;
}

void QueuedTimerSource::stop(Id id) {
    if (id == 0)
        return;
    for (const std::unique_ptr<Countdown> &countdown : slots_)
        if (countdown->id == id) {
            countdown->id = 0;
            // What it holds goes now, unless it is being called: then when the call ends.
            if (countdown->calls == 0)
                countdown->expired = nullptr;
            return;
        }
}

QueuedTimerSource::Countdown &QueuedTimerSource::freeSlot() {
    for (const std::unique_ptr<Countdown> &countdown : slots_)
        if (countdown->id == 0 && countdown->calls == 0)
            return *countdown;
    return *slots_.emplace_back(std::make_unique<Countdown>());
}

QueuedTimerSource::Countdown *QueuedTimerSource::earliest() const {
    Countdown *first = nullptr;
    for (const std::unique_ptr<Countdown> &countdown : slots_)
        if (countdown->id != 0 &&
            (!first || countdown->deadline < first->deadline ||
             (countdown->deadline == first->deadline && countdown->id < first->id)))
            first = countdown.get();
    return first;
}

std::optional<QueuedTimerSource::Nanoseconds> QueuedTimerSource::earliestDeadline() const {
    if (const Countdown *first = earliest())
        return first->deadline;
    return std::nullopt;
}

void QueuedTimerSource::setAlarmToEarliest() {
    const std::optional<Nanoseconds> earliest = earliestDeadline();
    if (earliest == alarm_)
        return;
    alarm_ = earliest;
    setAlarm(earliest);
}

void QueuedTimerSource::alarmRang() {
    alarm_.reset();
    // Set again however the delivery ends: with no error box installed a handler's error goes on.
    const auto setAgain = qScopeGuard([this] { setAlarmToEarliest(); });
    const Nanoseconds now = currentTime();
    for (Countdown *countdown = earliest(); countdown && countdown->deadline <= now;
         countdown = earliest()) {
        // Rescheduled before the call, which may stop it, start others or open a modal box whose
        // loop comes back here; the next deadline is the first of its phase still ahead.
        const Nanoseconds missed = (now - countdown->deadline) / countdown->period;
        countdown->deadline += (missed + 1) * countdown->period;
        // The slot stays this countdown's while the call runs, even if the call stops it.
        ++countdown->calls;
        const auto called = qScopeGuard([countdown] {
            if (--countdown->calls == 0 && countdown->id == 0)
                countdown->expired = nullptr;
        });
        deliverEvent([this, countdown] {
            try {
                countdown->expired();
            } catch (...) {
                // The report is a modal box whose loop must go on delivering expiries meanwhile.
                setAlarmToEarliest();
                throw;
            }
        });
    }
}
