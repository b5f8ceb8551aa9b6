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
    const Id id = ++lastId_;
    countdowns_.emplace(id, Countdown{period, deadline, std::move(expired)});
    byDeadline_.emplace(deadline, id);
    if (!alarm_ || deadline < *alarm_) {
        alarm_ = deadline;
        setAlarm(deadline);
    }
    return id;
}

void QueuedTimerSource::stop(Id id) {
    const auto it = countdowns_.find(id);
    if (it == countdowns_.end())
        return;
    byDeadline_.erase({it->second.deadline, id});
    countdowns_.erase(it);
}

std::optional<QueuedTimerSource::Nanoseconds> QueuedTimerSource::earliestDeadline() const {
    if (byDeadline_.empty())
        return std::nullopt;
    return byDeadline_.begin()->first;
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
    while (!byDeadline_.empty() && byDeadline_.begin()->first <= now) {
        const Id id = byDeadline_.begin()->second;
        byDeadline_.erase(byDeadline_.begin());
        Countdown &countdown = countdowns_.at(id);
        // Rescheduled before the call, which may stop it, start others or open a modal box whose
        // loop comes back here; the next deadline is the first of its phase still ahead.
        const Nanoseconds missed = (now - countdown.deadline) / countdown.period;
        countdown.deadline += (missed + 1) * countdown.period;
        byDeadline_.emplace(countdown.deadline, id);
        // A copy: the call may stop this very countdown and so erase its entry.
        const std::function<void()> expired = countdown.expired;
        deliverEvent([this, &expired] {
            try {
                expired();
            } catch (...) {
                // The report is a modal box whose loop must go on delivering expiries meanwhile.
                setAlarmToEarliest();
                throw;
            }
        });
    }
}
