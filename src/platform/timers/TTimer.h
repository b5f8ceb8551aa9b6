#pragma once

#include "platform/timers/Events.h"
#include "platform/timers/TimerSource.h"

#include <QObject>

#include <memory>

// The timer component. While it is enabled, its interval is not 0 and it has a handler, it calls
// the handler (with itself as the sender) each time the interval has elapsed, counted from the
// moment that became so: enabling, re-timing or being given a handler. Expiries arrive from the
// GUI thread's event loop, one at a time.
//
// A new timer is disabled, has an interval of 1000 ms and no handler; the window's layout gives
// every timer all three settings anyway.
//
// Countdowns come from TimerSource::current() at the moment each one starts. When the source has
// none to give, the call that asked for it throws std::runtime_error("Not enough timers
// available"). The timer then keeps the settings just given but has no countdown, and it asks the
// source again only once it has been disabled and enabled, or given a different interval.
class TTimer : public QObject {
    Q_OBJECT
public:
    explicit TTimer(QObject *owner = nullptr);
    // Disabled as it goes: the handler is never called once destruction has begun.
    ~TTimer() override;

    bool enabled() const { return enabled_; }
    // Enabling an enabled timer leaves its countdown alone; disabling cancels the pending expiry.
    void setEnabled(bool enabled);

    quint32 interval() const { return interval_; }
    // Any count of milliseconds up to 2^32 - 1, honoured in full. A different interval restarts an
    // enabled timer's countdown from now, and 0 stops it without asking the source for anything;
    // the interval it already has changes nothing.
    void setInterval(quint32 ms);

    // A timer without a handler has nothing to call, so it holds no countdown: removing the
    // handler stops it and giving one to an enabled timer starts it from now (and may throw as
    // above, unless the source has already refused this timer). Replacing one handler by another
    // leaves the countdown alone. The handler may disable, re-time or destroy this timer or any
    // other during its call.
    void setOnTimer(TNotifyEvent handler);

private:
    void startIfWanted();
    void stopCountdown();

    bool enabled_ = false;
    quint32 interval_ = 1000;
    // Shared with a call running, so that the handler may replace itself meanwhile: an expiry
    // copies a pointer, never the handler.
    std::shared_ptr<const TNotifyEvent> onTimer_;

    TimerSource *source_ = nullptr; // the one that started the countdown, which must stop it
    TimerSource::Id id_ = 0;
    bool refused_ = false; // asked for a countdown and got none; cleared by disabling or re-timing
};
