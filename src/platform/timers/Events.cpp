#include "platform/timers/Events.h"

namespace {

HandlerErrorReporter &installedReporter() {
    static HandlerErrorReporter reporter;
    return reporter;
}

} // namespace

void setHandlerErrorReporter(HandlerErrorReporter reporter) {
    installedReporter() = std::move(reporter);
}

bool reportHandlerError(const std::exception &error) {
    // A copy: the report (a modal box) may run handlers that install another reporter.
    const HandlerErrorReporter reporter = installedReporter();
    if (!reporter)
        return false;
    reporter(error);
    return true;
}
