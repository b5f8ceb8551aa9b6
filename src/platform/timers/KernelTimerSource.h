#pragma once

#include "platform/timers/QueuedTimerSource.h"

#include <QObject>

class QSocketNotifier;

// Every countdown on one kernel timer (a Linux timerfd on the monotonic clock, set to absolute
// deadlines) read through the event loop. It keeps time to a fraction of a millisecond, where the
// event loop's own timers round every wait to whole milliseconds. The kernel timer is made at the
// first start, and only failing to make it (say, with no descriptor free) refuses a countdown;
// the next start tries again.
class KernelTimerSource final : public QObject, public QueuedTimerSource {
public:
    explicit KernelTimerSource(QObject *parent = nullptr);
    ~KernelTimerSource() override;

protected:
    bool setUpAlarm() override;
    Nanoseconds currentTime() const override;
    void setAlarm(std::optional<Nanoseconds> deadline) override;

private:
    int fd_ = -1;
    QSocketNotifier *notifier_ = nullptr;
};
