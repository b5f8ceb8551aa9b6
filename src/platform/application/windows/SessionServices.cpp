#include "platform/application/SessionServices.h"

#include "platform/application/windows/ConsoleEventWatcher.h"
#include "platform/application/windows/ConsoleEvents.h"
#include "platform/application/windows/SessionEndMessages.h"
#include "platform/application/windows/UiaNotices.h"

struct SessionServices::Parts {
    explicit Parts(std::function<void()> endSession)
        : consoleEnd(consoleEvents::deliverThroughEvent(), endSession)
        , sessionEnd(std::move(endSession)) {}

    // Ctrl+C or the console closed, caught since the start of main, is waited for in the loop.
    ConsoleEventWatcher consoleEnd;
    // Log-off and shutdown reach the program as messages to its windows.
    SessionEndMessages sessionEnd;
};

SessionServices::SessionServices(std::function<void()> endSession)
    : parts_(std::make_unique<Parts>(std::move(endSession))) {
    // Qt's bridge to UI Automation does not carry a notification's news.
    uiaNotices::install();
}

SessionServices::~SessionServices() = default;
