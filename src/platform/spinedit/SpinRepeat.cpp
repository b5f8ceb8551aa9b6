/*
 * Turns one steady timer into a delayed repeat by counting beats and calling due_ once the count
 * is full.
 */
#include "platform/spinedit/SpinRepeat.h"

#include <utility>

namespace {

constexpr int firstRepeatMs = 400;
constexpr int repeatMs = 100;
static_assert(firstRepeatMs % repeatMs == 0, "the first repeat falls on the repeat rhythm");
constexpr int beatsBeforeFirstRepeat = firstRepeatMs / repeatMs;

} // namespace

SpinRepeat::SpinRepeat(std::function<void()> due)
    : due_(std::move(due)) {}

SpinRepeat::~SpinRepeat() {
    // The timer's callback holds this, so it must not outlive the object.
    stop();
}

void SpinRepeat::start() {
    stop();
    beats_ = 0;
    source_ = &TimerSource::current();
    // Without a timer the button still steps on each click, it only does not repeat.
    countdown_ = source_->start(repeatMs, [this] { beat(); });
}

void SpinRepeat::stop() {
    if (countdown_ != 0)
        source_->stop(countdown_);
    countdown_ = 0;
}

void SpinRepeat::beat() {
    // The count stays at 400 / 100 = 4, so later beats still pass the test below.
    if (beats_ < beatsBeforeFirstRepeat)
        ++beats_;
    if (beats_ == beatsBeforeFirstRepeat)
        due_();
}
