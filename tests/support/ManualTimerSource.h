#pragma once

#include "platform/timers/TimerSource.h"

#include <QtGlobal>

#include <map>

// A driven clock for tests: time moves only when advance() is called, and expiries are delivered
// in time order, each on the thread that calls advance(). While installed it is the current source.
class ManualTimerSource final : public TimerSource {
public:
    ManualTimerSource();
    ~ManualTimerSource() override;

    Id start(quint32 ms, std::function<void()> expired) override;
    void stop(Id id) override;

    // Moves the clock forward by `ms`, delivering every expiry that falls due on the way.
    void advance(qint64 ms);
    qint64 now() const { return now_; }

    // While refusing, start() returns 0 as a system out of timers would.
    void setRefusing(bool refusing) { refusing_ = refusing; }
    int started() const { return started_; }
    int running() const { return int(timers_.size()); }
    // Milliseconds until the next expiry, or -1 when no timer runs.
    qint64 untilNextExpiry() const;

private:
    struct Countdown {
        qint64 period;
        qint64 due;
        std::function<void()> expired;
    };
    std::map<Id, Countdown> timers_;
    qint64 now_ = 0;
    Id nextId_ = 1;
    int started_ = 0;
    bool refusing_ = false;
};
