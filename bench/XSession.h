#pragma once
// What the benchmarks that watch programs from outside share: a private Xvfb, optionally
// openbox, the programs started there, and an X client of their own that finds a program's
// window and reads its pixels. Plain Xlib and POSIX, no Qt: a child's peak resident size counts
// its parent's until exec, and the watcher must not share the event loop it watches.
#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// The processes started here, so that a failure or an interrupt leaves none of them behind.
enum Helper {
    ServerProcess,
    WindowManagerProcess,
    ListenerProcess,
    MeasuredProcess,
    FloorProcess,
    QtFloorProcess,
    ImageFloorProcess,
    ClipboardProcess,
    HelperCount
};
extern volatile pid_t helpers[HelperCount];

// Names the benchmark in its error messages and ends every helper on SIGINT, SIGTERM, SIGHUP.
void setUp(const char *benchmarkName);
[[noreturn]] void fail(const std::string &message);
void endHelpers();

// Starts a private X server on a free display (1280 x 1024 times `scale`, 24 bits, black root)
// and returns the display's name once it accepts clients.
std::string startXServer(int scale = 1);
// The environment the programs get: this one, with the display and platform pinned and whatever
// a desktop session adds taken out, so that every program runs alike with Qt's own palette.
std::vector<std::string> childEnvironment(const std::string &display);
// Starts a program; without an environment given it gets this process's own.
pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> *environment,
            bool quiet);
// Ends a helper process started here, gently first.
void stop(Helper helper);
// Whether the process has ended, leaving it to be reaped with its resource usage.
bool hasEnded(pid_t pid);
// Waits for the process to end, killing it if it hangs; its resource usage comes with it.
std::pair<int, rusage> reap(pid_t pid, Clock::duration patience);

// Reads one pixel of a window as 0xRRGGBB; empty while the window cannot be read.
std::optional<unsigned long> pixelAt(Display *display, Window window, int x, int y);

class Watcher {
public:
    explicit Watcher(const std::string &displayName);
    ~Watcher();
    Watcher(const Watcher &) = delete;
    Watcher &operator=(const Watcher &) = delete;

    Display *display() const { return display_; }

    // Starts openbox and waits until it owns the screen, so that windows get their frames.
    void startWindowManager(const std::vector<std::string> &environment);
    // Waits for a mapped top-level window of the process, created after this call began.
    std::optional<Window> waitForWindow(pid_t pid, Clock::time_point deadline);
    // Reads the pixels until each shows its colour; returns when that was seen. `lastSeen` keeps
    // what each pixel showed last, for the message when the colours never come.
    struct Probe {
        int x, y;
        unsigned long rgb; // 0xRRGGBB, as a 24-bit TrueColor screen stores it
    };
    std::optional<Clock::time_point> waitForColours(pid_t pid, Window window,
                                                    const std::vector<Probe> &probes,
                                                    Clock::time_point deadline,
                                                    std::vector<unsigned long> &lastSeen);
    // Asks the window to close the way a window manager does when its close box is pressed.
    void requestClose(Window window);

    // Real input through the XTest extension, as a user's mouse and keyboard give it: the pointer
    // moved to a point of the window and clicked there, and left where it is.
    void clickAt(Window window, int x, int y);
    // Presses and releases each key in turn; `modifier` (a keysym, or NoSymbol) is held meanwhile.
    void pressKeys(const std::vector<KeySym> &keys, KeySym modifier = NoSymbol);
    // Drops notifications left from an earlier run.
    void drain();

private:
    Display *display_;
    Window root_ = None;
};

} // namespace bench
