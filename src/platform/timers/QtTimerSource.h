#pragma once

#include "platform/timers/QueuedTimerSource.h"

#include <QObject>
#include <QTimer>

// Every countdown on one of the event loop's precise timers, for systems without a kernel timer
// that the loop can read. The loop waits in whole milliseconds, so each expiry comes up to about a
// millisecond after its deadline; as deadlines are absolute, that lateness never adds up.
class QtTimerSource final : public QObject, public QueuedTimerSource {
public:
    explicit QtTimerSource(QObject *parent = nullptr);

protected:
    // The event loop's timer needs nothing that can run out.
    bool setUpAlarm() override { return true; }
    Nanoseconds currentTime() const override;
    void setAlarm(std::optional<Nanoseconds> deadline) override;

private:
    QTimer alarm_;
};
