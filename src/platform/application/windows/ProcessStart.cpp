/*
 * Catches console events before Qt starts; the argument goes unused here.
 */
#include "platform/application/ProcessStart.h"

#include "platform/application/windows/ConsoleEvents.h"

namespace processStart {

void settleBeforeQt(const char *) {
    consoleEvents::catchFromNowOn();
}

} // namespace processStart
