#pragma once

// The file descriptors the process starts with and may open. A standard descriptor closed at start
// would be taken by the next one opened (the signal pipe, the X connection), and a library's
// message meant for standard error would go into it. Too few free ones, and Qt's libraries would
// abort inside the application object's construction. Both are settled before Qt starts.
namespace descriptorCheck {

// Opens on /dev/null whichever of standard input, output and error is closed; first of all, before
// anything else takes their numbers.
void openClosedStandardOnes();

// The exit code when too few are free (EX_OSERR).
constexpr int tooFewDescriptorsExitCode = 71;

// Ends the process with tooFewDescriptorsExitCode, after one line on standard error that says
// why, unless enough are free.
void endUnlessEnoughFree(const char *program);

} // namespace descriptorCheck
