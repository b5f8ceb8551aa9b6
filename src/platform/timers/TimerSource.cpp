/*
 * Hands out the installed timer source, or the system's while none is installed.
 */
#include "platform/timers/TimerSource.h"

namespace {

TimerSource *installed = nullptr;

} // namespace

TimerSource &TimerSource::current() {
    return installed ? *installed : system();
}

void TimerSource::setCurrent(TimerSource *source) {
    installed = source;
}
