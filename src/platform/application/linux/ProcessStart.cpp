/*
 * Runs the start-up checks in a fixed order; two can end the process, and the last two may change
 * environment variables that Qt reads afterwards.
 */
#include "platform/application/ProcessStart.h"

#include "platform/application/linux/DescriptorCheck.h"
#include "platform/application/linux/GraphicalSession.h"
#include "platform/application/linux/SessionBusCheck.h"
#include "platform/application/linux/SessionEndSignals.h"

namespace processStart {

void settleBeforeQt(const char *program) {
    descriptorCheck::openClosedStandardOnes();
    sessionEndSignals::catchFromNowOn();
    // Counted once the signal pipe holds its descriptors, and before the checks below open
    // connections.
    descriptorCheck::endUnlessEnoughFree(program);
    graphicalSession::choosePlatformOrEnd(program);
    sessionBusCheck::goOnWithoutASilentBus(program);
}

} // namespace processStart
