#include "platform/timers/WaitableTimerSource.h"

#include <QWinEventNotifier>

#include <algorithm>
#include <chrono>

namespace {

// From the system's headers of Windows 10 1803; MinGW's do not have it yet.
constexpr DWORD highResolution = 0x00000002;

HANDLE createTimer() {
    // Without the high resolution (older systems) the timer keeps the system's timer tick.
    if (HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, highResolution, TIMER_ALL_ACCESS))
        return timer;
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

} // namespace

WaitableTimerSource::WaitableTimerSource(QObject *parent)
    : QObject(parent) {}

WaitableTimerSource::~WaitableTimerSource() {
    delete notifier_;
    if (timer_)
        CloseHandle(timer_);
}

bool WaitableTimerSource::setUpAlarm() {
    if (timer_)
        return true;
    timer_ = createTimer();
    if (!timer_)
        return false;
    notifier_ = new QWinEventNotifier(timer_, this);
    // The notifier waits again only once its signal has returned; a handler may open a modal box
    // whose loop must go on delivering expiries, so it is set waiting before the delivery.
    connect(notifier_, &QWinEventNotifier::activated, this, [this] {
        notifier_->setEnabled(false);
        notifier_->setEnabled(true);
        alarmRang();
    });
    return true;
}

QueuedTimerSource::Nanoseconds WaitableTimerSource::currentTime() const {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void WaitableTimerSource::setAlarm(std::optional<Nanoseconds> deadline) {
    if (!deadline) {
        CancelWaitableTimer(timer_);
        return;
    }
    // A negative due time is relative, in units of 100 ns; rounded up, so it never comes early by
    // the rounding, and at least one unit, as 0 would not be relative.
    const Nanoseconds wait = std::max<Nanoseconds>(*deadline - currentTime(), 0);
    LARGE_INTEGER due;
    due.QuadPart = -std::max<LONGLONG>((wait + 99) / 100, 1);
    SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
}
