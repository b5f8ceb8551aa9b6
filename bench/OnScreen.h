#pragma once
// The exchange as a user sees it: the real program in a private X server, the period typed and
// Start clicked with real input, the pointer left on Start, and the control arrow's colour read
// from outside every 0.5 ms, beside three floor programs in the same run: a plain X window, the
// least Qt Widgets program filling two boxes, and one painting the program's pictures in them.
namespace bench {
// Runs with the arguments that follow --on-screen; returns the exit code.
int runOnScreen(int argc, char *argv[]);
} // namespace bench
