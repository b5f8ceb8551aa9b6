#include "platform/accessibility/FormStatus.h"

#include "platform/timers/TTimer.h"

#include <QAccessible>

#include <algorithm>
#include <utility>

namespace {

// Starting or stopping is told a moment later, once, however many events it took. A new period
// waits until the typing or stepping has settled: each change starts the wait anew, so "100"
// typed at a usual pace is told once, and a held arrow key once it is let go.
constexpr int pauseMs = 200;
constexpr int settleMs = 600;

} // namespace

FormStatus::FormStatus(QObject *form, QString running, QString stopped)
    : QObject(form)
    , runningWords_(std::move(running))
    , stoppedWords_(std::move(stopped)) {
    setObjectName(QStringLiteral("status"));
    told_ = read();
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &FormStatus::tell);
}

void FormStatus::watch(std::vector<const TTimer *> timers, const TTimer *periodTimer) {
    timers_ = std::move(timers);
    periodTimer_ = periodTimer;
    readTimers();
    told_ = read();
}

void FormStatus::refresh() {
    const bool wasRunning = running_;
    const std::uint32_t oldPeriod = period_;
    readTimers();
    if (running_ != wasRunning)
        pause_.start(pauseMs);
    else if (period_ != oldPeriod)
        pause_.start(settleMs);
}

void FormStatus::readTimers() {
    running_ = std::any_of(timers_.begin(), timers_.end(),
                           [](const TTimer *timer) { return timer->enabled(); });
    period_ = periodTimer_ ? periodTimer_->interval() : 0;
}

QString FormStatus::read() const {
    if (!running_)
        return stoppedWords_;
    return runningWords_.isEmpty() ? QString() : runningWords_.arg(period_);
}

void FormStatus::tell() {
    const QString sentence = read();
    if (sentence == told_)
        return;
    told_ = sentence;
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    // The line is read where it stands; its notice is what a screen reader speaks on its own.
    if (QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(this)->child(0)) {
        QAccessibleEvent shown(notice, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}
