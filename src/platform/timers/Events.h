#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <utility>

// An event handler of the form: it is told which object raised the event and returns nothing.
using TNotifyEvent = std::function<void(QObject *Sender)>;

// Where an error is reported that escaped a handler the platform called on delivering an event:
// the application's error box, once the application object has installed it.
using HandlerErrorReporter = std::function<void(const std::exception &error)>;
void setHandlerErrorReporter(HandlerErrorReporter reporter);
// Reports the error; false when no reporter is installed.
bool reportHandlerError(const std::exception &error);

// Runs the work of delivering one event. An error it raises is reported right here and goes no
// further, so that it never unwinds through the toolkit's code, which is not built for that.
// With no reporter installed the error propagates to the caller. The work is called as it is
// given, never wrapped, so that delivering costs nothing in the rhythm of the phases.
template <typename Work> void deliverEvent(Work &&work) {
    try {
        std::forward<Work>(work)();
    } catch (const std::exception &error) {
        if (!reportHandlerError(error))
            throw;
    }
}
