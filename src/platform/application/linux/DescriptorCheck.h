#pragma once

// Whether the process may open the file descriptors that Qt needs to show the window: below that
// Qt's libraries would abort inside the application object's construction. Checked before Qt
// starts, once the signal pipe is open.
namespace descriptorCheck {

// The exit code when too few are free (EX_OSERR).
constexpr int tooFewDescriptorsExitCode = 71;

// Ends the process with tooFewDescriptorsExitCode, after one line on standard error that says
// why, unless enough are free.
void endUnlessEnoughFree(const char *program);

} // namespace descriptorCheck
