#pragma once

#include "platform/timers/TimerSource.h"

#include <functional>

// The rhythm of a held arrow button: a beat every 100 ms from the press, of which the fourth and
// every later one is due to step (400 ms after the press, then every 100 ms). Whoever holds the
// button decides what a due beat does, so beats skipped while the pointer is off the button
// keep the rhythm rather than waiting anew.
class SpinRepeat {
public:
    explicit SpinRepeat(std::function<void()> due);
    ~SpinRepeat();
    SpinRepeat(const SpinRepeat &) = delete;
    SpinRepeat &operator=(const SpinRepeat &) = delete;

    void start();
    void stop();

private:
    void beat();

    std::function<void()> due_;
    int beats_ = 0;
    TimerSource *source_ = nullptr;
    TimerSource::Id countdown_ = 0;
};
