#include "platform/accessibility/FormStatus.h"

#include "platform/timers/TTimer.h"

#include <QAccessible>

#include <algorithm>
#include <utility>

namespace {

// At most five sentences a second, and a burst of changes within a pause is told once.
constexpr int pauseMs = 200;

} // namespace

FormStatus::FormStatus(QObject *form, QString running, QString stopped)
    : QObject(form)
    , runningWords_(std::move(running))
    , stoppedWords_(std::move(stopped)) {
    setObjectName(QStringLiteral("status"));
    told_ = read();
    pause_.setSingleShot(true);
    pause_.setInterval(pauseMs);
    connect(&pause_, &QTimer::timeout, this, &FormStatus::tell);
}

void FormStatus::watch(std::vector<const TTimer *> timers, const TTimer *periodTimer) {
    timers_ = std::move(timers);
    periodTimer_ = periodTimer;
    readTimers();
    told_ = read();
}

void FormStatus::refresh() {
    if (readTimers() && !pause_.isActive())
        pause_.start();
}

bool FormStatus::readTimers() {
    const bool running = std::any_of(timers_.begin(), timers_.end(),
                                     [](const TTimer *timer) { return timer->enabled(); });
    const std::uint32_t period = periodTimer_ ? periodTimer_->interval() : 0;
    const bool changed = running != running_ || period != period_;
    running_ = running;
    period_ = period;
    return changed;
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
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
