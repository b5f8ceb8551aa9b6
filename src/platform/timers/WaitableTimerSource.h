#pragma once

#include "platform/timers/QueuedTimerSource.h"

#include <QObject>
#include <qt_windows.h>

class QWinEventNotifier;

// Every countdown on one of Windows's high-resolution waitable timers, set to the earliest deadline
// to the tenth of a microsecond and waited for by the event loop. Where the timer comes a little
// early, the queue finds nothing due and sets it once more, for the rest.
class WaitableTimerSource final : public QObject, public QueuedTimerSource {
public:
    explicit WaitableTimerSource(QObject *parent = nullptr);
    ~WaitableTimerSource() override;

protected:
    // Made at the first start; false when the system gives no timer.
    bool setUpAlarm() override;
    Nanoseconds currentTime() const override;
    void setAlarm(std::optional<Nanoseconds> deadline) override;

private:
    HANDLE timer_ = nullptr;
    QWinEventNotifier *notifier_ = nullptr;
};
