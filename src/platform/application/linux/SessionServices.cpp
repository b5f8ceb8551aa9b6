#include "platform/application/SessionServices.h"

#include "platform/application/linux/AccessibilityFlagsWatcher.h"
#include "platform/application/linux/RegistryGate.h"
#include "platform/application/linux/RegistryReannouncer.h"
#include "platform/application/linux/SessionEndSignals.h"
#include "platform/application/linux/SessionEndWatcher.h"
#include "platform/application/linux/XSendBuffer.h"

struct SessionServices::Parts {
    explicit Parts(std::function<void()> endSession)
        : sessionEnd(sessionEndSignals::deliverThroughPipe(), std::move(endSession)) {}

    // Qt's bridge to the accessibility bus connects once the loop runs.
    RegistryReannouncer registryReannouncer;
    // A screen reader turned on after the start finds the program as if it had been on before.
    AccessibilityFlagsWatcher accessibilityFlags;
    // A signal that ends the session, caught since the start of main, is read in the loop.
    SessionEndWatcher sessionEnd;
    // Last of those told of the bridge's turning on, so that holding it back reaches them all.
    RegistryGate registryGate;
};

SessionServices::SessionServices(std::function<void()> endSession)
    : parts_(std::make_unique<Parts>(std::move(endSession))) {
    sizeXSendBufferForFrames();
}

SessionServices::~SessionServices() = default;
