#include "platform/TTimer.h"

#include <QPointer>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

// The longest countdown that a source accepts at once.
constexpr quint32 longestPiece = std::numeric_limits<int>::max();

[[noreturn]] void notEnoughTimers() {
    throw std::runtime_error("Not enough timers available");
}

} // namespace

TTimer::TTimer(QObject *owner)
    : QObject(owner) {}

TTimer::~TTimer() {
    enabled_ = false;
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
    onTimer_ = std::move(handler);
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
    left_ = interval_;
    if (!startPiece())
        notEnoughTimers();
}

bool TTimer::startPiece() {
    const quint32 length = std::min(left_, longestPiece);
    TimerSource &source = TimerSource::current();
    const TimerSource::Id id = source.start(int(length), [this] { expire(); });
    if (id == 0) {
        refused_ = true;
        return false;
    }
    source_ = &source;
    id_ = id;
    piece_ = length;
    return true;
}

void TTimer::stopCountdown() {
    if (id_ == 0)
        return;
    source_->stop(id_);
    source_ = nullptr;
    id_ = 0;
}

void TTimer::expire() {
    left_ -= piece_;
    const bool due = left_ == 0;
    if (due)
        left_ = interval_;

    // The source repeats a countdown by itself, so only a piece of another length needs a new one.
    // The next period is under way before the handler runs, just as with a repeating countdown.
    bool refused = false;
    if (std::min(left_, longestPiece) != piece_) {
        stopCountdown();
        refused = !startPiece();
    }

    if (due) {
        const QPointer<TTimer> self(this);
        // A copy, as the handler may replace itself or destroy this timer while it runs.
        const TNotifyEvent handler = onTimer_;
        handler(this);
        if (!self)
            return;
    }
    // A refusal that the handler has since cleared by disabling or re-timing is no longer news.
    if (refused && refused_)
        notEnoughTimers();
}
