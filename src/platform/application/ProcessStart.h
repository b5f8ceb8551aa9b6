#pragma once

// What the process needs settled before Qt starts: whatever would otherwise end the program with
// an abort, or keep it waiting with no window, is dealt with here, each case in a line of its own
// on standard error. Each system has its own file of these steps.
namespace processStart {

void settleBeforeQt(const char *program);

} // namespace processStart
