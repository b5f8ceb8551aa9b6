/*
 * Starts programs under a private X server, watches their windows and pixels as an ordinary X
 * client, and feeds them mouse and keyboard input. The order is setUp, startXServer, then a
 * Watcher on the returned display name, and only then the programs to be watched, because the
 * Watcher learns of windows from creation events. Processes are tracked by pid in the shared
 * `helpers` table, which the normal shutdown, fail() and the signal handler all walk through
 * endHelpers(). X errors reach the code through one flag that is cleared before a request and read
 * after a round trip.
 */
#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace bench {

using namespace std::chrono_literals;

// A slot above zero is a child still to be killed and reaped. It goes back to zero once the child
// is reaped, so that a pid the system has reused is not signalled.
volatile pid_t helpers[HelperCount] = {};

namespace {

const char *benchmarkName = "bench";
// A plain array, because the signal handler reads it; an empty first byte means that no directory
// was made here.
char runtimeDirectory[64] = {};

void onInterrupt(int) {
    endHelpers();
    // _exit runs no exit handlers and flushes no streams, neither of which is allowed in a signal
    // handler. 130 is 128 + 2, the shell's code for SIGINT, given here for all three signals.
    _exit(130);
}

bool xErrorSeen = false;

// A window that is not viewable yet cannot be read back; that is an expected answer, not a fault.
int noteXError(Display *, XErrorEvent *) {
    // Xlib's default handler would end the process, so the error is only noted for the caller to
    // look up.
    xErrorSeen = true;
    return 0;
}

std::optional<pid_t> windowPid(Display *display, Window window) {
    // Interned on the first call and then kept, which holds as long as later calls go to the same
    // X server.
    static const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    std::optional<pid_t> result;
    if (XGetWindowProperty(display, window, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) == Success &&
        data) {
        // Xlib hands out format-32 items as unsigned long, also where that is 64 bits wide, hence
        // the cast below.
        if (type == XA_CARDINAL && format == 32 && count == 1)
            result = static_cast<pid_t>(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return result;
}

} // namespace

void setUp(const char *name) {
    // Only the pointer is kept, so the string has to outlive every later call of fail().
    benchmarkName = name;
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        signal(signalNumber, onInterrupt);
}

// Only async-signal-safe calls, as it also runs from the signal handler.
void endHelpers() {
    // Counts down so that the X server, slot 0, goes last, after the clients that depend on it.
    for (int i = HelperCount - 1; i >= 0; --i)
        if (helpers[i] > 0) {
            kill(helpers[i], SIGKILL);
            waitpid(helpers[i], nullptr, 0);
            helpers[i] = 0;
        }
    if (runtimeDirectory[0])
        rmdir(runtimeDirectory);
}

[[noreturn]] void fail(const std::string &message) {
    std::fprintf(stderr, "%s: %s\n", benchmarkName, message.c_str());
    // std::exit does not unwind the stack, so a Watcher in a calling function is not destroyed and
    // makes no call on the server killed here.
    endHelpers();
    std::exit(2);
}

std::vector<std::string> childEnvironment(const std::string &display) {
    // Without a runtime directory Qt warns on every start; a private one is made then.
    if (!std::getenv("XDG_RUNTIME_DIR") && !runtimeDirectory[0]) {
        std::strcpy(runtimeDirectory, "/tmp/bench-runtime-XXXXXX");
        // mkdtemp replaces the X's in place. After a failure the name is emptied, so that no child
        // is given it and endHelpers() does not try to remove it.
        if (!mkdtemp(runtimeDirectory))
            runtimeDirectory[0] = 0;
    }
    // The '=' limits an entry to that exact variable, while "QT_" takes the whole family,
    // QT_SCALE_FACTOR=2 for example.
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
    // Added after the filter, which would otherwise drop both of these; each name thus occurs
    // once.
    result.push_back("DISPLAY=" + display);
    result.push_back("QT_QPA_PLATFORM=xcb");
    if (runtimeDirectory[0])
        result.push_back(std::string("XDG_RUNTIME_DIR=") + runtimeDirectory);
    return result;
}

// Starts a program; without an environment given it gets this process's own.
pid_t spawn(const std::vector<std::string> &arguments, const std::vector<std::string> *environment,
            bool quiet) {
    // These hold pointers into the caller's strings, and both lists must end in a null pointer.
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
    // A name without a slash is looked up in this process's PATH. The error number is the return
    // value; errno is not used.
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(),
                                   environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        fail("cannot start " + arguments[0] + ": " + std::strerror(error));
    // The pid is not recorded here: the caller has to put it into `helpers` for endHelpers() to
    // find it.
    return pid;
}

void stop(Helper helper) {
    const pid_t pid = helpers[helper];
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    bool ended = false;
    // Allows 100 tries of 20 ms, about 2 s, for a voluntary end before SIGKILL.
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

std::string startXServer(int scale) {
    // Xvfb inherits the write end under the same number, picks a free display and writes its
    // number there, followed by a newline.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        fail("cannot create a pipe");
    // A black root window: no probe colour of either program is black on its own.
    helpers[ServerProcess] =
        spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0",
               std::to_string(1280 * scale) + "x" + std::to_string(1024 * scale) + "x24",
               "-nolisten", "tcp", "-br"},
              nullptr, true);
    // With this copy closed, an Xvfb that dies early gives end of file at once instead of a 10 s
    // wait.
    close(pipeEnds[1]);
    pollfd ready{pipeEnds[0], POLLIN, 0};
    char text[32] = {};
    size_t length = 0;
    // The number may come in pieces, so reading goes on to the newline; the last byte of `text`
    // stays zero as the terminator.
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
    // atoi stops at the newline: "99\n" becomes ":99".
    return ":" + std::to_string(std::atoi(text));
}

bool hasEnded(pid_t pid) {
    // With WNOHANG, waitid also returns 0 when the child is still running and si_pid then stays 0,
    // so the structure is zeroed first and the pid compared. WNOWAIT keeps the child waitable for
    // reap() or stop().
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Relies on the error handler that a Watcher installs; under Xlib's default one an unreadable
// window would end the benchmark.
std::optional<unsigned long> pixelAt(Display *display, Window window, int x, int y) {
    xErrorSeen = false;
    XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || xErrorSeen) {
        if (image)
            XDestroyImage(image);
        return std::nullopt;
    }
    // Keeps the 24 colour bits. Black is 0, which the empty result keeps apart from a failed read.
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
    XDestroyImage(image);
    return pixel;
}

// Uses wait4 because it reports the usage of this one child, where getrusage would combine all
// reaped children. The slot in `helpers` is left as it is, so a caller that stored the pid there
// must clear it.
std::pair<int, rusage> reap(pid_t pid, Clock::duration patience) {
    const auto deadline = Clock::now() + patience;
    int status = 0;
    rusage usage{};
    while (true) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            return {status, usage};
        if (Clock::now() >= deadline) {
            // After SIGKILL the wait can block; the status then tells of the signal, and the usage
            // is still filled in.
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return {status, usage};
        }
        std::this_thread::sleep_for(5ms);
    }
}
Watcher::Watcher(const std::string &displayName)
    : display_(XOpenDisplay(displayName.c_str())) {
    if (!display_)
        fail("cannot open display " + displayName);
    // Both handlers apply to the whole process, not just to this connection.
    XSetErrorHandler(noteXError);
    // Xlib ends the process if this handler returns; fail() exits first, with a message and the
    // helpers ended.
    XSetIOErrorHandler([](Display *) -> int { fail("lost the connection to Xvfb"); });
    root_ = DefaultRootWindow(display_);
    XSelectInput(display_, root_, SubstructureNotifyMask);
    // The server has to know of the selection before a program starts, or that program's window
    // could be created unnoticed.
    XSync(display_, False);
}
Watcher::~Watcher() {
    XCloseDisplay(display_);
}

std::optional<Window> Watcher::waitForWindow(pid_t pid, Clock::time_point deadline) {
    // Windows created since this call; a map notification for any other window is ignored.
    std::vector<Window> created;
    while (Clock::now() < deadline) {
        // Xlib may already have read events into its own queue, where poll() on the socket would
        // not see them, so the queue is asked first.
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
            // The window may have been mapped before the selection above took effect, and no
            // notification would follow, so its state is asked too. The round trip also brings in
            // any error from that selection, as when the window is already gone.
            if (XGetWindowAttributes(display_, window, &attributes) && !xErrorSeen &&
                attributes.map_state != IsUnmapped)
                candidate = window;
            created.push_back(window);
        } else if (event.type == MapNotify) {
            if (std::find(created.begin(), created.end(), event.xmap.window) != created.end())
                candidate = event.xmap.window;
        }
        // The pid is asked for only once the window is mapped, since a client sets this property
        // after creating it. Other programs' windows, such as window manager frames, drop out
        // here.
        if (candidate != None && windowPid(display_, candidate) == pid)
            return candidate;
    }
    return std::nullopt;
}

std::optional<Clock::time_point> Watcher::waitForColours(pid_t pid, Window window,
                                                         const std::vector<Probe> &probes,
                                                         Clock::time_point deadline,
                                                         std::vector<unsigned long> &lastSeen) {
    // All bits set lies outside 24-bit colour, so it marks a pixel that was never read.
    lastSeen.assign(probes.size(), ~0ul);
    while (Clock::now() < deadline) {
        bool all = true;
        for (size_t i = 0; i < probes.size(); ++i) {
            const auto pixel = pixelAt(display_, window, probes[i].x, probes[i].y);
            if (pixel)
                lastSeen[i] = *pixel;
            // An unreadable pixel compares unequal to any colour. The loop goes on after a
            // mismatch, so that `lastSeen` is brought up to date for every probe.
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

void Watcher::requestClose(Window window) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    XSendEvent(display_, window, False, NoEventMask, &message);
    XFlush(display_);
}

void Watcher::clickAt(Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = None;
    // XTest wants root coordinates: for a window whose client area starts at 100,50, the point
    // 20,11 becomes 120,61.
    XTranslateCoordinates(display_, window, root_, x, y, &rootX, &rootY, &child);
    // The last argument of the XTest calls is a delay in ms; CurrentTime is 0, so nothing waits.
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    // The server has taken the input by now, but the program may not have reacted to it yet.
    XSync(display_, False);
}

void Watcher::pressKeys(const std::vector<KeySym> &keys, KeySym modifier) {
    // Stays 0 as well when the keyboard map lacks the modifier, and the keys are then pressed
    // without it.
    const KeyCode held = modifier == NoSymbol ? 0 : XKeysymToKeycode(display_, modifier);
    if (held)
        XTestFakeKeyEvent(display_, held, True, CurrentTime);
    for (const KeySym key : keys) {
        // A keycode names a key, not a shifted character, so a capital letter needs Shift as
        // `modifier`. XK_a with XK_Control_L gives Ctrl down, A down, A up, Ctrl up.
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }
    if (held)
        XTestFakeKeyEvent(display_, held, False, CurrentTime);
    XSync(display_, False);
}

void Watcher::drain() {
    // Brings everything the server has sent so far into the queue, which the loop then empties.
    XSync(display_, False);
    XEvent event;
    while (XPending(display_))
        XNextEvent(display_, &event);
}

void Watcher::startWindowManager(const std::vector<std::string> &environment) {
    helpers[WindowManagerProcess] = spawn(
        {"openbox", "--sm-disable", "--config-file", HANDSHAKE_OPENBOX_CONFIG}, &environment, true);
    // A window manager following the EWMH standard sets this property on the root window to
    // announce itself.
    const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
    const auto deadline = Clock::now() + 10s;
    while (true) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char *data = nullptr;
        XGetWindowProperty(display_, root_, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &remaining, &data);
        if (data)
            XFree(data);
        // `count` starts at 0 on each pass and stays there while the property is missing.
        if (count == 1)
            return;
        if (Clock::now() >= deadline)
            fail("openbox did not start");
        std::this_thread::sleep_for(50ms);
    }
}

} // namespace bench
