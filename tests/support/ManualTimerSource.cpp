/*
 * Keeps countdowns in a map by id with absolute due times; advance() picks the earliest afresh
 * each round and sets the clock to it before calling back, so a callback may itself start or stop
 * countdowns.
 */
#include "ManualTimerSource.h"

#include <limits>

ManualTimerSource::ManualTimerSource() {
    TimerSource::setCurrent(this);
}

ManualTimerSource::~ManualTimerSource() {
    TimerSource::setCurrent(nullptr);
}

TimerSource::Id ManualTimerSource::start(quint32 ms, std::function<void()> expired) {
    // A period of 0 would never move its due time forward and would keep advance() looping. A
    // refused start uses up no id and is not counted.
    if (refusing_ || ms == 0)
        return 0;
    ++started_;
    const Id id = nextId_++;
    timers_[id] = {ms, now_ + ms, std::move(expired)};
    return id;
}

void ManualTimerSource::stop(Id id) {
    timers_.erase(id);
}

qint64 ManualTimerSource::untilNextExpiry() const {
    qint64 due = std::numeric_limits<qint64>::max();
    for (const auto &[id, countdown] : timers_)
        due = std::min(due, countdown.due);
    return timers_.empty() ? -1 : due - now_;
}

void ManualTimerSource::advance(qint64 ms) {
    const qint64 end = now_ + ms;
    for (;;) {
        // The earliest due countdown; of two due together, the one started first.
        auto next = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (it->second.due <= end &&
                (next == timers_.end() || it->second.due < next->second.due))
                next = it;
        if (next == timers_.end())
            break;
        now_ = next->second.due;
        next->second.due += next->second.period;
        // Copied because the callback may stop its own countdown, which erases the entry holding
        // the function.
        const std::function<void()> expired = next->second.expired;
        expired();
    }
    now_ = end;
}
