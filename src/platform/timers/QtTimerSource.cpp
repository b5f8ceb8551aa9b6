/*
 * Turns the queue's absolute nanosecond deadlines into single-shot waits of one Qt timer, whose
 * timeout hands control back to alarmRang().
 */
#include "platform/timers/QtTimerSource.h"

#include <algorithm>
#include <chrono>
#include <climits>

QtTimerSource::QtTimerSource(QObject *parent)
    : QObject(parent) {
    alarm_.setTimerType(Qt::PreciseTimer);
    alarm_.setSingleShot(true);
    connect(&alarm_, &QTimer::timeout, this, [this] { alarmRang(); });
}

QueuedTimerSource::Nanoseconds QtTimerSource::currentTime() const {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void QtTimerSource::setAlarm(std::optional<Nanoseconds> deadline) {
    if (!deadline) {
        alarm_.stop();
        return;
    }
    // Rounded up: the timer never comes early, so the deadline is due when it does.
    const Nanoseconds wait = std::max<Nanoseconds>(*deadline - currentTime(), 0);
    // A wait of 1,200,000 ns becomes 2 ms; one beyond INT_MAX ms is cut short, and alarmRang()
    // then finds nothing due and sets the rest.
    alarm_.start(int(std::min<Nanoseconds>((wait + 999'999) / 1'000'000, INT_MAX)));
}
