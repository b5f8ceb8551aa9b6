/*
 * Keeps at most one countdown running in a timer source, in step with the enabled flag, interval
 * and handler. Each setter stores its value first, then starts or stops the countdown; id_ is 0
 * while none runs.
 */
#include "platform/timers/TTimer.h"

#include <stdexcept>

namespace {

[[noreturn]] void notEnoughTimers() {
    throw std::runtime_error("Not enough timers available");
}

} // namespace

TTimer::TTimer(QObject *owner)
    : QObject(owner) {}

TTimer::~TTimer() {
    enabled_ = false;
    // The source's callback captures this timer, so it has to be stopped before the members go.
    stopCountdown();
}

void TTimer::setEnabled(bool enabled) {
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (enabled) {
        startIfWanted();
    } else {
        stopCountdown();
        refused_ = false;
    }
}

void TTimer::setInterval(quint32 ms) {
    if (ms == interval_)
        return;
    interval_ = ms;
    stopCountdown();
    refused_ = false;
    startIfWanted();
}

void TTimer::setOnTimer(TNotifyEvent handler) {
    const bool had = bool(onTimer_);
    onTimer_ = handler ? std::make_shared<const TNotifyEvent>(std::move(handler)) : nullptr;
    // Swapping one handler for another keeps the countdown, since the callback reads onTimer_
    // afresh at each expiry.
    if (had == bool(onTimer_))
        return;
    if (onTimer_)
        startIfWanted();
    else
        stopCountdown();
}

void TTimer::startIfWanted() {
    if (!enabled_ || interval_ == 0 || !onTimer_ || refused_)
        return;
    TimerSource &source = TimerSource::current();
    // The source repeats the countdown by itself, so each period counts from the last deadline.
    const TimerSource::Id id = source.start(interval_, [this] {
        // Held, as the handler may replace itself or destroy this timer while it runs.
        const std::shared_ptr<const TNotifyEvent> handler = onTimer_;
        (*handler)(this);
    });
    if (id == 0) {
        // Set before the throw, so that a later change of handler does not ask the source again.
        refused_ = true;
        notEnoughTimers();
    }
    source_ = &source;
    id_ = id;
}

void TTimer::stopCountdown() {
    if (id_ == 0)
        return;
    source_->stop(id_);
    source_ = nullptr;
    id_ = 0;
}
