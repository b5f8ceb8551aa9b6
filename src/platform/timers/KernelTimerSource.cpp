#include "platform/timers/KernelTimerSource.h"

#include <QSocketNotifier>

#include <ctime>

#include <sys/timerfd.h>
#include <unistd.h>

KernelTimerSource::KernelTimerSource(QObject *parent)
    : QObject(parent) {}

KernelTimerSource::~KernelTimerSource() {
    delete notifier_;
    if (fd_ >= 0)
        close(fd_);
}

bool KernelTimerSource::setUpAlarm() {
    if (fd_ >= 0)
        return true;
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0)
        return false;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // The count of expiries is of no use: the queue tells what is due. Reading it only makes
        // the timer quiet until it is next set.
        std::uint64_t expiries = 0;
        [[maybe_unused]] const ssize_t got = read(fd_, &expiries, sizeof expiries);
        alarmRang();
    });
    return true;
}

QueuedTimerSource::Nanoseconds KernelTimerSource::currentTime() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Nanoseconds(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void KernelTimerSource::setAlarm(std::optional<Nanoseconds> deadline) {
    // An all-zero time disarms the timer; no deadline on this clock is ever zero.
    itimerspec schedule{};
    if (deadline) {
        schedule.it_value.tv_sec = time_t(*deadline / 1'000'000'000);
        schedule.it_value.tv_nsec = long(*deadline % 1'000'000'000);
    }
    timerfd_settime(fd_, TFD_TIMER_ABSTIME, &schedule, nullptr);
}
