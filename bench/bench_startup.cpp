// Start-up benchmark: how long the program takes from process start to its first painted frame,
// and how much memory it holds at its peak, side by side with two minimal Qt Widgets windows: one
// that shows a bold word, as every real window shows some text, and one that draws no text.
//
// All programs run unchanged in a private Xvfb, and the benchmark watches them from outside as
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
// windows, their background colour and the label's ink. With the screen's root window black,
// neither can match before the program itself has drawn.
//
// The programs run interleaved (after one uncounted warm-up run of each) so that drifts of the
// machine fall on all alike. By default there is no window manager, so the figures are the
// programs' own; --wm adds openbox, as on a desktop. --session-bus gives all programs a private
// session bus, as a desktop session has (without it they get none, and D-Bus autolaunches one).
// --program may be given more than once, to set builds of the program side by side in the same run
// (each is compared with the yardsticks). --alone times the program without the yardsticks, in
// the buses and accessibility the benchmark's own environment names: a start-up edge (a bus that
// answers half, a stopped accessibility registry) is timed against its own goal, not against
// programs that would wait on the same bus.
//
// ru_maxrss of a child counts the memory of the process it was forked from up to its exec, so
// the benchmark stays a small plain Xlib program: its own peak is printed for reference and lies
// far below all figures.
#include "XSession.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace bench;
using namespace std::chrono_literals;

struct Subject {
    std::string label;
    std::vector<std::string> command;
    std::vector<Watcher::Probe> probes;
    std::vector<double> firstFrameMs;
    std::vector<double> peakMiB;
};

struct Sample {
    double firstFrameMs;
    double peakMiB;
};

std::string hex(unsigned long rgb) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06lx", rgb);
    return text;
}

Sample runOnce(Watcher &watcher, const Subject &subject,
               const std::vector<std::string> &environment) {
    watcher.drain();
    const auto start = Clock::now();
    const pid_t pid = spawn(subject.command, &environment, false);
    helpers[MeasuredProcess] = pid;
    const auto deadline = start + 20s;

    const auto window = watcher.waitForWindow(pid, deadline);
    if (!window)
        fail(subject.label +
             (hasEnded(pid) ? ": ended before showing a window" : ": no window appeared"));
    std::vector<unsigned long> seen;
    const auto painted = watcher.waitForColours(pid, *window, subject.probes, deadline, seen);
    if (!painted) {
        std::string detail;
        for (size_t i = 0; i < seen.size(); ++i)
            detail += " (" + std::to_string(subject.probes[i].x) + "," +
                      std::to_string(subject.probes[i].y) + ") " + hex(seen[i]) + " expected " +
                      hex(subject.probes[i].rgb);
        fail(subject.label + ": the expected first frame never showed:" + detail);
    }
    const double firstFrameMs = std::chrono::duration<double, std::milli>(*painted - start).count();

    // Let the program settle as a running window before it is closed, so the peak covers that.
    std::this_thread::sleep_for(300ms);
    watcher.requestClose(*window);
    const auto [status, usage] = reap(pid, 10s);
    helpers[MeasuredProcess] = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(subject.label + ": did not end with exit code 0 when closed");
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
    std::printf("%-20s %8.1f %8.1f %8.1f %8.1f   %8.2f %8.2f %8.2f\n", subject.label.c_str(),
                median(subject.firstFrameMs), mean(subject.firstFrameMs), *minFrame, *maxFrame,
                median(subject.peakMiB), *minPeak, *maxPeak);
}

// A private dbus-daemon, which ends with the benchmark however it ends; its address.
std::string startSessionBus() {
    int output[2];
    if (pipe(output) != 0)
        fail("no pipe for the session bus");
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(output[1], STDOUT_FILENO);
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string address;
    char c = 0;
    while (read(output[0], &c, 1) == 1 && c != '\n')
        address += c;
    if (pid < 0 || address.empty())
        fail("no session bus could be started (dbus-daemon)");
    return address;
}

void usage() {
    std::fprintf(stderr,
                 "usage: bench_startup [--runs N] [--wm] [--session-bus] [--program PATH]... "
                 "[--minimal PATH] [--alone]\n"
                 "  --runs N        counted runs of each program (default 20)\n"
                 "  --wm            run under openbox instead of a bare X server\n"
                 "  --session-bus   give the programs a private session bus\n"
                 "  --program PATH  the program to time; given again, one more build beside it\n"
                 "  --alone         time the program(s) only, without the yardsticks\n");
    std::exit(2);
}

} // namespace

int main(int argc, char *argv[]) {
    int runs = 20;
    bool withWindowManager = false;
    bool withSessionBus = false;
    bool alone = false;
    std::vector<std::string> programPaths;
    std::string minimalPath = MINIMAL_WINDOW_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (argument == "--wm")
            withWindowManager = true;
        else if (argument == "--session-bus")
            withSessionBus = true;
        else if (argument == "--program" && i + 1 < argc)
            programPaths.push_back(argv[++i]);
        else if (argument == "--minimal" && i + 1 < argc)
            minimalPath = argv[++i];
        else if (argument == "--alone")
            alone = true;
        else
            usage();
    }
    if (runs < 1)
        usage();
    if (programPaths.empty())
        programPaths.push_back(HANDSHAKE_PROGRAM);

    // Pixels in the window's client area. The disc of the device's indicator sits at 40,88 in the
    // panel at 568,72; 32,29 is inside its black fill. 10,10 inside that panel is its face, the
    // palette's button colour, which in Qt's own palette is #efefef like a window's. Qt's own
    // palette paints a plain widget #efefef too, so the minimal windows are probed at the same
    // places; the one with a label also in the stem of its "I", solid black in DejaVu Sans
    // Condensed Bold at 20 px.
    const Watcher::Probe panelFace{568 + 10, 72 + 10, 0xefefef};
    std::vector<Subject> programs;
    for (const std::string &path : programPaths)
        programs.push_back({programPaths.size() == 1 ? "handshake" : path,
                            {path},
                            {{568 + 40 + 32, 72 + 88 + 29, 0x000000}, panelFace},
                            {},
                            {}});
    Subject withText{"minimal, bold label",
                     {minimalPath, "--bold-label"},
                     {{45, 30, 0x000000}, {568 + 40 + 32, 72 + 88 + 29, 0xefefef}, panelFace},
                     {},
                     {}};
    Subject threeFonts{"minimal, three fonts",
                       {minimalPath, "--three-fonts"},
                       {{45, 30, 0x000000}, {568 + 40 + 32, 72 + 88 + 29, 0xefefef}, panelFace},
                       {},
                       {}};
    Subject textless{"minimal, no text",
                     {minimalPath},
                     {{568 + 40 + 32, 72 + 88 + 29, 0xefefef}, panelFace},
                     {},
                     {}};
    std::vector<Subject *> subjects;
    for (Subject &program : programs)
        subjects.push_back(&program);
    if (!alone) {
        subjects.push_back(&withText);
        subjects.push_back(&threeFonts);
        subjects.push_back(&textless);
    }

    setUp("bench_startup");
    const std::string display = startXServer();
    std::vector<std::string> environment = childEnvironment(display);
    if (withSessionBus) {
        std::erase_if(environment, [](const std::string &entry) {
            return entry.starts_with("DBUS_SESSION_BUS_ADDRESS=");
        });
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + startSessionBus());
    }
    {
        Watcher watcher(display);
        if (withWindowManager)
            watcher.startWindowManager(environment);

        // The first start of each fills the file and font caches; it is not counted.
        for (Subject *subject : subjects)
            runOnce(watcher, *subject, environment);
        // Each round in another order, so that drifts of the machine fall on all alike.
        for (int i = 0; i < runs; ++i) {
            std::vector<Subject *> order = subjects;
            std::rotate(order.begin(), order.begin() + i % order.size(), order.end());
            if (i % 2)
                std::reverse(order.begin(), order.end());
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
    std::printf("Start-up, %d runs of each, interleaved, Xvfb %s, %s\n", runs,
                withWindowManager ? "with openbox" : "without a window manager",
                withSessionBus ? "a private session bus" : "no session bus");
    std::printf("%-20s %35s   %26s\n", "", "process start to first frame, ms",
                "peak resident size, MiB");
    std::printf("%-20s %8s %8s %8s %8s   %8s %8s %8s\n", "", "median", "mean", "min", "max",
                "median", "min", "max");
    for (const Subject *subject : subjects)
        printRow(*subject);
    if (alone)
        return 0;
    bool met = true;
    for (const Subject &program : programs)
        for (const Subject *yardstick : {&withText, &threeFonts, &textless}) {
            const double timeRatio = median(program.firstFrameMs) / median(yardstick->firstFrameMs);
            const double memoryRatio = median(program.peakMiB) / median(yardstick->peakMiB);
            if (programs.size() > 1)
                std::printf("%s\n  ", program.label.c_str());
            std::printf("ratio to %-19s %8.3fx %44.3fx\n", yardstick->label.c_str(), timeRatio,
                        memoryRatio);
            if (yardstick == &withText)
                met = met && timeRatio <= 1.1 && memoryRatio <= 1.05;
        }
    std::printf("(this benchmark's own peak: %.1f MiB)\n", own.ru_maxrss / 1024.0);
    std::printf("Goal, at most 1.1x the time and 1.05x the memory of the window with a label: %s\n",
                met ? "met" : "NOT met");
    return met ? 0 : 1;
}
