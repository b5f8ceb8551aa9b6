// Start-up benchmark: how long the program takes from process start to its first painted frame,
// and how much memory it holds at its peak, side by side with a minimal Qt Widgets window.
//
// Both programs run unchanged in a private Xvfb, and the benchmark watches them from outside as
// an X client of its own:
//  - the clock starts just before the program is spawned;
//  - the program's top-level window is found as it is created and mapped (a child of the root
//    whose _NET_WM_PID is the spawned process), waiting on X events, so nothing is polled before
//    there is a window to paint;
//  - from then on a few probe pixels of the window are read back (XGetImage) every ~0.2 ms until
//    all hold their expected colours. Qt leaves the X background of its windows empty (a window
//    whose paint is held back shows as late here) and flushes a repainted frame in one go, so
//    the first read that shows the expected colours is the first frame the program painted,
//    within one polling interval;
//  - a fraction of a second later the window is asked to close through WM_DELETE_WINDOW, as a
//    window manager would, and the peak resident size comes from wait4's ru_maxrss.
//
// Probes: for the main window, the black disc of the device's indicator and the panel around it,
// so the frame counted is the Idle scene (a green or red disc would not match); for the minimal
// window, its background colour. With the screen's root window black, neither can match before
// the program itself has drawn.
//
// The programs run alternately (ABBA order, after one uncounted warm-up run of each) so that
// drifts of the machine fall on both alike. By default there is no window manager, so the figures
// are the programs' own; --wm adds openbox, as on a desktop.
//
// ru_maxrss of a child counts the memory of the process it was forked from up to its exec, so
// the benchmark stays a small plain Xlib program: its own peak is printed for reference and lies
// far below both figures.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Probe {
    int x, y;
    unsigned long rgb; // 0xRRGGBB, as a 24-bit TrueColor screen stores it
};

struct Subject {
    const char *label;
    std::string path;
    std::vector<Probe> probes;
    std::vector<double> firstFrameMs;
    std::vector<double> peakMiB;
};

struct Sample {
    double firstFrameMs;
    double peakMiB;
};

// The processes started here, so that a failure or an interrupt leaves none of them behind:
// the X server, the window manager, and the program being measured.
enum Helper { ServerProcess, WindowManagerProcess, MeasuredProcess, HelperCount };
volatile pid_t helpers[HelperCount] = {};
char runtimeDirectory[64] = {};

// Only async-signal-safe calls, as it also runs from the signal handler.
void endHelpers() {
    for (int i = HelperCount - 1; i >= 0; --i)
        if (helpers[i] > 0) {
            kill(helpers[i], SIGKILL);
            waitpid(helpers[i], nullptr, 0);
            helpers[i] = 0;
        }
    if (runtimeDirectory[0])
        rmdir(runtimeDirectory);
}

void onInterrupt(int) {
    endHelpers();
    _exit(130);
}

[[noreturn]] void fail(const std::string &message) {
    std::fprintf(stderr, "bench_startup: %s\n", message.c_str());
    endHelpers();
    std::exit(2);
}

// The environment the programs get: this one, with the display and platform pinned and whatever
// a desktop session adds (themes, scaling, session manager) taken out, so that both run alike and
// show Qt's own palette. Without a runtime directory Qt warns on every start; a private one is
// made then.
std::vector<std::string> childEnvironment(const std::string &display,
                                          const std::string &runtimeDir) {
    static const char *const dropped[] = {
        "DISPLAY=",         "WAYLAND_DISPLAY=",  "XDG_CURRENT_DESKTOP=",      "DESKTOP_SESSION=",
        "SESSION_MANAGER=", "KDE_FULL_SESSION=", "GNOME_DESKTOP_SESSION_ID=", "QT_"};
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (std::none_of(std::begin(dropped), std::end(dropped),
                         [&](const char *prefix) { return text.starts_with(prefix); }))
            result.push_back(text);
    }
    result.push_back("DISPLAY=" + display);
    result.push_back("QT_QPA_PLATFORM=xcb");
    if (!runtimeDir.empty())
        result.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
    return result;
}

// Starts a program; without an environment given it gets this process's own.
pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> *environment,
            bool quiet) {
    std::vector<char *> argv, envp;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    if (environment)
        for (const std::string &entry : *environment)
            envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(),
                                   environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        fail("cannot start " + arguments[0] + ": " + std::strerror(error));
    return pid;
}

// Ends a helper process started here, gently first.
void stop(Helper helper) {
    const pid_t pid = helpers[helper];
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    bool ended = false;
    for (int tries = 0; tries < 100 && !ended; ++tries) {
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(20ms);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    helpers[helper] = 0;
}

// Starts a private X server on a free display and returns the display's name once it accepts
// clients.
std::string startXServer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        fail("cannot create a pipe");
    // A black root window: no probe colour of either program is black on its own.
    helpers[ServerProcess] = spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen",
                                    "0", "1280x1024x24", "-nolisten", "tcp", "-br"},
                                   nullptr, true);
    close(pipeEnds[1]);
    pollfd ready{pipeEnds[0], POLLIN, 0};
    char text[32] = {};
    size_t length = 0;
    while (length < sizeof text - 1 && poll(&ready, 1, 10000) > 0) {
        const ssize_t got = read(pipeEnds[0], text + length, sizeof text - 1 - length);
        if (got <= 0)
            break;
        length += got;
        if (std::memchr(text, '\n', length))
            break;
    }
    close(pipeEnds[0]);
    if (length == 0 || text[0] < '0' || text[0] > '9')
        fail("Xvfb did not start");
    return ":" + std::to_string(std::atoi(text));
}

// Whether the process has ended, leaving it to be reaped with its resource usage.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool xErrorSeen = false;

// A window that is not viewable yet cannot be read back; that is an expected answer, not a fault.
int noteXError(Display *, XErrorEvent *) {
    xErrorSeen = true;
    return 0;
}

std::optional<pid_t> windowPid(Display *display, Window window) {
    static const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    std::optional<pid_t> result;
    if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        data) {
        if (type == XA_CARDINAL && format == 32 && count == 1)
            result = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return result;
}

// Reads one pixel of a window as 0xRRGGBB; empty while the window cannot be read.
std::optional<unsigned long> pixelAt(Display *display, Window window, int x, int y) {
    xErrorSeen = false;
    XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || xErrorSeen) {
        if (image)
            XDestroyImage(image);
        return std::nullopt;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

class Watcher {
public:
    explicit Watcher(const std::string &displayName)
        : display_(XOpenDisplay(displayName.c_str())) {
        if (!display_)
            fail("cannot open display " + displayName);
        XSetErrorHandler(noteXError);
        XSetIOErrorHandler([](Display *) -> int { fail("lost the connection to Xvfb"); });
        root_ = DefaultRootWindow(display_);
        XSelectInput(display_, root_, SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~Watcher() { XCloseDisplay(display_); }

    Display *display() const { return display_; }

    // Waits for a mapped top-level window of the process, created after this call began.
    std::optional<Window> waitForWindow(pid_t pid, Clock::time_point deadline) {
        std::vector<Window> created;
        while (Clock::now() < deadline) {
            if (!XPending(display_)) {
                if (hasEnded(pid))
                    return std::nullopt;
                // Sleeps until the X server has news, looking every 20 ms whether the process died.
                pollfd connection{ConnectionNumber(display_), POLLIN, 0};
                poll(&connection, 1, 20);
                if (!XPending(display_))
                    continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            Window candidate = None;
            if (event.type == CreateNotify && event.xcreatewindow.parent == root_) {
                const Window window = event.xcreatewindow.window;
                // A window manager may reparent it before mapping it, out of the root's sight;
                // the window's own notifications still say when it is mapped.
                xErrorSeen = false;
                XSelectInput(display_, window, StructureNotifyMask);
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display_, window, &attributes) && !xErrorSeen &&
                    attributes.map_state != IsUnmapped)
                    candidate = window;
                created.push_back(window);
            } else if (event.type == MapNotify) {
                if (std::find(created.begin(), created.end(), event.xmap.window) != created.end())
                    candidate = event.xmap.window;
            }
            if (candidate != None && windowPid(display_, candidate) == pid)
                return candidate;
        }
        return std::nullopt;
    }

    // Reads the probes until all show their colours; returns when that was seen.
    std::optional<Clock::time_point> waitForFrame(pid_t pid, Window window,
                                                  const std::vector<Probe> &probes,
                                                  Clock::time_point deadline,
                                                  std::vector<unsigned long> &lastSeen) {
        lastSeen.assign(probes.size(), ~0ul);
        while (Clock::now() < deadline) {
            bool all = true;
            for (size_t i = 0; i < probes.size(); ++i) {
                const auto pixel = pixelAt(display_, window, probes[i].x, probes[i].y);
                if (pixel)
                    lastSeen[i] = *pixel;
                all = all && pixel == probes[i].rgb;
            }
            if (all)
                return Clock::now();
            if (hasEnded(pid))
                return std::nullopt;
            std::this_thread::sleep_for(200us);
        }
        return std::nullopt;
    }

    // Asks the window to close the way a window manager does when its close box is pressed.
    void requestClose(Window window) {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        message.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &message);
        XFlush(display_);
    }

    // Drops notifications left from an earlier run.
    void drain() {
        XSync(display_, False);
        XEvent event;
        while (XPending(display_))
            XNextEvent(display_, &event);
    }

private:
    Display *display_;
    Window root_ = None;
};

// Waits for the process to end; its resource usage comes with it. Kills it if it hangs.
std::pair<int, rusage> reap(pid_t pid, Clock::duration patience) {
    const auto deadline = Clock::now() + patience;
    int status = 0;
    rusage usage{};
    while (true) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            return {status, usage};
        if (Clock::now() >= deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return {status, usage};
        }
        std::this_thread::sleep_for(5ms);
    }
}

std::string hex(unsigned long rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06lx", rgb);
    return text;
}

Sample runOnce(Watcher &watcher, const Subject &subject,
               const std::vector<std::string> &environment) {
    watcher.drain();
    const auto start = Clock::now();
    const pid_t pid = spawn({subject.path}, &environment, false);
    helpers[MeasuredProcess] = pid;
    const auto deadline = start + 20s;

    const auto window = watcher.waitForWindow(pid, deadline);
    if (!window)
        fail(std::string(subject.label) +
             (hasEnded(pid) ? ": ended before showing a window" : ": no window appeared"));
    std::vector<unsigned long> seen;
    const auto painted = watcher.waitForFrame(pid, *window, subject.probes, deadline, seen);
    if (!painted) {
        std::string detail;
        for (size_t i = 0; i < seen.size(); ++i)
            detail += " (" + std::to_string(subject.probes[i].x) + "," +
                      std::to_string(subject.probes[i].y) + ") " + hex(seen[i]) + " expected " +
                      hex(subject.probes[i].rgb);
        fail(std::string(subject.label) + ": the expected first frame never showed:" + detail);
    }
    const double firstFrameMs = std::chrono::duration<double, std::milli>(*painted - start).count();

    // Let the program settle as a running window before it is closed, so the peak covers that.
    std::this_thread::sleep_for(300ms);
    watcher.requestClose(*window);
    const auto [status, usage] = reap(pid, 10s);
    helpers[MeasuredProcess] = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(std::string(subject.label) + ": did not end with exit code 0 when closed");
    return {firstFrameMs, usage.ru_maxrss / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double mean(const std::vector<double> &values) {
    double sum = 0;
    for (double value : values)
        sum += value;
    return sum / values.size();
}

void printRow(const Subject &subject) {
    const auto [minFrame, maxFrame] =
        std::minmax_element(subject.firstFrameMs.begin(), subject.firstFrameMs.end());
    const auto [minPeak, maxPeak] =
        std::minmax_element(subject.peakMiB.begin(), subject.peakMiB.end());
    std::printf("%-16s %8.1f %8.1f %8.1f %8.1f   %8.1f %8.1f %8.1f\n", subject.label,
                median(subject.firstFrameMs), mean(subject.firstFrameMs), *minFrame, *maxFrame,
                median(subject.peakMiB), *minPeak, *maxPeak);
}

void usage() {
    std::fprintf(stderr,
                 "usage: bench_startup [--runs N] [--wm] [--program PATH] [--minimal PATH]\n"
                 "  --runs N   counted runs of each program (default 20)\n"
                 "  --wm       run under openbox instead of a bare X server\n");
    std::exit(2);
}

} // namespace

int main(int argc, char *argv[]) {
    int runs = 20;
    bool withWindowManager = false;
    // Pixels in the window's client area. The disc of the device's indicator sits at 40,88 in the
    // panel at 568,72; 32,29 is inside its black fill. 10,10 inside that panel is its face, the
    // palette's button colour, which in Qt's own palette is #efefef like a window's.
    Subject program{"handshake",
                    HANDSHAKE_PROGRAM,
                    {{568 + 40 + 32, 72 + 88 + 29, 0x000000}, {568 + 10, 72 + 10, 0xefefef}},
                    {},
                    {}};
    // Qt's own palette paints a plain widget #efefef; probed at the same places.
    Subject minimal{"minimal window",
                    MINIMAL_WINDOW_PROGRAM,
                    {{568 + 40 + 32, 72 + 88 + 29, 0xefefef}, {568 + 10, 72 + 10, 0xefefef}},
                    {},
                    {}};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (argument == "--wm")
            withWindowManager = true;
        else if (argument == "--program" && i + 1 < argc)
            program.path = argv[++i];
        else if (argument == "--minimal" && i + 1 < argc)
            minimal.path = argv[++i];
        else
            usage();
    }
    if (runs < 1)
        usage();

    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        signal(signalNumber, onInterrupt);
    const std::string display = startXServer();
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        std::strcpy(runtimeDirectory, "/tmp/bench_startup-XXXXXX");
        if (!mkdtemp(runtimeDirectory))
            runtimeDirectory[0] = 0;
    }
    const std::vector<std::string> environment = childEnvironment(display, runtimeDirectory);
    {
        Watcher watcher(display);
        if (withWindowManager) {
            helpers[WindowManagerProcess] = spawn(
                {"openbox", "--sm-disable", "--config-file", "/dev/null"}, &environment, true);
            // Windows get their frames only once the window manager owns the screen.
            const Atom check = XInternAtom(watcher.display(), "_NET_SUPPORTING_WM_CHECK", False);
            const auto deadline = Clock::now() + 10s;
            while (true) {
                Atom type = None;
                int format = 0;
                unsigned long count = 0, remaining = 0;
                unsigned char *data = nullptr;
                XGetWindowProperty(watcher.display(), DefaultRootWindow(watcher.display()), check,
                                   0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                                   &data);
                if (data)
                    XFree(data);
                if (count == 1)
                    break;
                if (Clock::now() >= deadline)
                    fail("openbox did not start");
                std::this_thread::sleep_for(50ms);
            }
        }

        // The first start of each fills the file and font caches; it is not counted.
        runOnce(watcher, program, environment);
        runOnce(watcher, minimal, environment);
        for (int i = 0; i < runs; ++i) {
            Subject *order[2] = {&program, &minimal};
            if (i % 2)
                std::swap(order[0], order[1]);
            for (Subject *subject : order) {
                const Sample sample = runOnce(watcher, *subject, environment);
                subject->firstFrameMs.push_back(sample.firstFrameMs);
                subject->peakMiB.push_back(sample.peakMiB);
            }
        }
        stop(WindowManagerProcess);
    }
    stop(ServerProcess);
    endHelpers();

    rusage own{};
    getrusage(RUSAGE_SELF, &own);
    std::printf("Start-up, %d runs of each, alternating, Xvfb %s\n", runs,
                withWindowManager ? "with openbox" : "without a window manager");
    std::printf("%-16s %35s   %26s\n", "", "process start to first frame, ms",
                "peak resident size, MiB");
    std::printf("%-16s %8s %8s %8s %8s   %8s %8s %8s\n", "", "median", "mean", "min", "max",
                "median", "min", "max");
    printRow(program);
    printRow(minimal);
    const double timeRatio = median(program.firstFrameMs) / median(minimal.firstFrameMs);
    const double memoryRatio = median(program.peakMiB) / median(minimal.peakMiB);
    std::printf("%-16s %8.3fx %44.3fx\n", "ratio (medians)", timeRatio, memoryRatio);
    std::printf("(this benchmark's own peak: %.1f MiB)\n", own.ru_maxrss / 1024.0);
    const bool met = timeRatio <= 1.2 && memoryRatio <= 1.2;
    std::printf("Goal, at most 1.2x the minimal window on both: %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
