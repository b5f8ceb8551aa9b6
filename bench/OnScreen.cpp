#include "OnScreen.h"

#include "XSession.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>

namespace bench {
namespace {

using namespace std::chrono_literals;

constexpr unsigned long green = 0x008000, red = 0xff0000;

// Where things are in the main window's client area: the shaft of the control arrow, the text of
// the period's spin box, the Start and Stop buttons, and the black fill of the idle device disc.
constexpr int arrowX = 440 + 64, arrowY = 168 + 5;
constexpr int spinX = 16 + 592 + 12, spinY = 16 + 8 + 11;
constexpr int startX = 568 + 24 + 20, stopX = 568 + 80 + 20, buttonY = 72 + 200 + 20;
constexpr int discX = 568 + 40 + 32, discY = 72 + 88 + 29;
// The floor's window, clear of the main window.
constexpr int floorLeft = 16, floorTop = 600;

struct Options {
    std::string program = HANDSHAKE_PROGRAM;
    std::string floor = FLOOR_PROGRAM;
    double seconds = 20;
    int idleSeconds = 60;
    std::vector<int> periods{400, 100, 10, 2};
    bool windowManager = false;
};

// The times a pixel turned green or red, starting with the first time it showed either.
struct Trace {
    std::vector<Clock::time_point> changes;
    unsigned long shown = 0;

    void note(std::optional<unsigned long> pixel, Clock::time_point at) {
        if (!pixel || (*pixel != green && *pixel != red) || *pixel == shown)
            return;
        shown = *pixel;
        changes.push_back(at);
    }
};

struct PhaseFigures {
    size_t phases = 0;
    double driftMs = 0, medianErrorMs = 0, p99ErrorMs = 0, cpuMsPerS = 0;
};

double ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

PhaseFigures figuresOf(const Trace &trace, int periodMs, double cpuMsPerS) {
    PhaseFigures figures;
    figures.cpuMsPerS = cpuMsPerS;
    if (trace.changes.size() < 3)
        return figures;
    figures.phases = trace.changes.size() - 1;
    std::vector<double> errors;
    for (size_t i = 0; i < figures.phases; ++i)
        errors.push_back(std::abs(ms(trace.changes[i + 1] - trace.changes[i]) - periodMs));
    std::sort(errors.begin(), errors.end());
    const auto rank = [&](double q) {
        return errors[std::min(errors.size() - 1, size_t(q * double(errors.size() - 1) + 0.5))];
    };
    figures.medianErrorMs = rank(0.5);
    figures.p99ErrorMs = rank(0.99);
    figures.driftMs =
        (ms(trace.changes.back() - trace.changes.front()) - double(figures.phases) * periodMs) /
        double(figures.phases);
    return figures;
}

// What the kernel counts for each thread of a process: the time it ran, and how often it was
// switched out, whether by waiting (a wake-up follows each) or by being preempted.
struct ThreadCounters {
    long long cpuNs = 0;
    long long switches = 0;
};
using ProcessCounters = std::map<std::string, ThreadCounters>; // by thread id

ProcessCounters countersOf(pid_t pid) {
    ProcessCounters counters;
    const std::string taskDirectory = "/proc/" + std::to_string(pid) + "/task";
    DIR *tasks = opendir(taskDirectory.c_str());
    if (!tasks)
        return counters;
    while (const dirent *task = readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        ThreadCounters &thread = counters[task->d_name];
        const std::string base = taskDirectory + "/" + task->d_name;
        std::ifstream(base + "/schedstat") >> thread.cpuNs;
        std::ifstream status(base + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.find("ctxt_switches:") != std::string::npos)
                thread.switches += std::atoll(line.c_str() + line.find(':') + 1);
    }
    closedir(tasks);
    return counters;
}

// What the process did between two readings. A thread that ended meanwhile took its counts with
// it; it woke at least once, to end.
struct Activity {
    double cpuMs = 0;
    long long wakeUps = 0;
    size_t threadsStarted = 0, threadsEnded = 0;
};

Activity activityBetween(const ProcessCounters &before, const ProcessCounters &after) {
    Activity activity;
    for (const auto &[thread, now] : after) {
        const auto earlier = before.find(thread);
        const ThreadCounters then = earlier == before.end() ? ThreadCounters{} : earlier->second;
        activity.threadsStarted += earlier == before.end();
        activity.cpuMs += double(now.cpuNs - then.cpuNs) / 1e6;
        activity.wakeUps += now.switches - then.switches;
    }
    for (const auto &[thread, then] : before)
        if (!after.contains(thread)) {
            ++activity.threadsEnded;
            ++activity.wakeUps;
        }
    return activity;
}

// "400,100" -> {400, 100}
std::vector<int> periodsFrom(const std::string &list) {
    std::vector<int> periods;
    for (size_t at = 0; at < list.size(); at = list.find(',', at) + 1) {
        periods.push_back(std::atoi(list.c_str() + at));
        if (list.find(',', at) == std::string::npos)
            break;
    }
    return periods;
}

Options parse(int argc, char *argv[]) {
    Options options;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--program" && hasValue)
            options.program = argv[++i];
        else if (argument == "--floor" && hasValue)
            options.floor = argv[++i];
        else if (argument == "--seconds" && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (argument == "--idle" && hasValue)
            options.idleSeconds = std::atoi(argv[++i]);
        else if (argument == "--periods" && hasValue)
            options.periods = periodsFrom(argv[++i]);
        else if (argument == "--wm")
            options.windowManager = true;
        else {
            std::fprintf(
                stderr,
                "usage: bench_exchange --on-screen [--seconds S] [--idle S] [--wm]\n"
                "                      [--periods MS,MS...] [--program PATH] [--floor PATH]\n"
                "  --seconds S  time sampled at each period (default 20)\n"
                "  --idle S     time the idle program is watched (default 60)\n"
                "  --wm         run under openbox instead of a bare X server\n");
            std::exit(2);
        }
    }
    return options;
}

std::vector<KeySym> digitsOf(int value) {
    std::vector<KeySym> keys;
    for (const char digit : std::to_string(value))
        keys.push_back(XK_0 + (digit - '0'));
    return keys;
}

// Samples both pixels every 0.5 ms for `duration`, on absolute deadlines so that slow reads do
// not stretch the rhythm.
void sample(Watcher &watcher, Window program, Window floor, Clock::duration duration,
            Trace &programTrace, Trace &floorTrace) {
    const auto end = Clock::now() + duration;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (Clock::now() < end) {
        const auto at = Clock::now();
        programTrace.note(pixelAt(watcher.display(), program, arrowX, arrowY), at);
        floorTrace.note(pixelAt(watcher.display(), floor, 32, 32), at);
        next.tv_nsec += 500000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

bool measure(const Options &options, const std::string &displayName) {
    const std::vector<std::string> environment = childEnvironment(displayName);
    Watcher watcher(displayName);
    if (options.windowManager)
        watcher.startWindowManager(environment);

    const pid_t programPid = spawn({options.program}, &environment, false);
    helpers[MeasuredProcess] = programPid;
    const auto window = watcher.waitForWindow(programPid, Clock::now() + 20s);
    std::vector<unsigned long> seen;
    if (!window || !watcher.waitForColours(programPid, *window, {{discX, discY, 0x000000}},
                                           Clock::now() + 20s, seen))
        fail("the program showed no idle window");

    std::printf("On screen: Xvfb %s, the pointer left on Start; the control arrow's pixel and the "
                "floor's read every 0.5 ms\n",
                options.windowManager ? "with openbox" : "without a window manager");
    std::printf("%8s | %7s %9s %9s %9s %9s | %7s %9s %9s %9s %9s | %s\n", "period", "phases",
                "drift", "median", "p99", "CPU ms/s", "floor", "drift", "median", "p99", "CPU ms/s",
                "aim");
    bool met = true;
    for (const int period : options.periods) {
        watcher.clickAt(*window, stopX, buttonY);
        // A moment between the steps, as a hand takes: under a window manager the click that
        // activates the window is answered before the keys can reach the field.
        watcher.clickAt(*window, spinX, spinY);
        std::this_thread::sleep_for(100ms);
        watcher.pressKeys({XK_a}, XK_Control_L);
        watcher.pressKeys(digitsOf(period));
        std::this_thread::sleep_for(100ms);

        watcher.drain();
        const pid_t floorPid = spawn({options.floor, std::to_string(period),
                                      std::to_string(floorLeft), std::to_string(floorTop)},
                                     &environment, false);
        helpers[FloorProcess] = floorPid;
        const auto floorWindow = watcher.waitForWindow(floorPid, Clock::now() + 10s);
        if (!floorWindow)
            fail("the floor program showed no window");

        watcher.clickAt(*window, startX, buttonY);
        const ProcessCounters programBefore = countersOf(programPid);
        const ProcessCounters floorBefore = countersOf(floorPid);
        const auto began = Clock::now();
        Trace programTrace, floorTrace;
        sample(watcher, *window, *floorWindow,
               std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>(options.seconds)),
               programTrace, floorTrace);
        const double seconds = ms(Clock::now() - began) / 1000;
        const double programCpu =
            activityBetween(programBefore, countersOf(programPid)).cpuMs / seconds;
        const double floorCpu = activityBetween(floorBefore, countersOf(floorPid)).cpuMs / seconds;
        if (hasEnded(floorPid)) {
            int status = 0;
            waitpid(floorPid, &status, 0);
            helpers[FloorProcess] = 0;
            fail("the floor program ended by itself, status " + std::to_string(status) + " after " +
                 std::to_string(floorTrace.changes.size()) + " changes");
        }
        stop(FloorProcess);

        const PhaseFigures ours = figuresOf(programTrace, period, programCpu);
        const PhaseFigures floor = figuresOf(floorTrace, period, floorCpu);
        // Phases far off the period mean the typing went astray, not that the program is late.
        if (ours.phases > 0 && std::abs(ours.driftMs) > period / 2.0)
            fail("the phases do not last the typed period of " + std::to_string(period) +
                 " ms: drift " + std::to_string(ours.driftMs) + " ms over " +
                 std::to_string(ours.phases) + " phases");
        const bool aimMet = ours.phases > 0 && floor.phases > 0 &&
                            ours.driftMs - floor.driftMs <= 0.10 && ours.p99ErrorMs <= 1.0 &&
                            (period != 2 || ours.cpuMsPerS <= 2 * floor.cpuMsPerS);
        met = met && aimMet;
        std::printf("%8d | %7zu %+9.3f %9.3f %9.3f %9.1f | %7zu %+9.3f %9.3f %9.3f %9.1f | %s\n",
                    period, ours.phases, ours.driftMs, ours.medianErrorMs, ours.p99ErrorMs,
                    ours.cpuMsPerS, floor.phases, floor.driftMs, floor.medianErrorMs,
                    floor.p99ErrorMs, floor.cpuMsPerS, aimMet ? "met" : "missed");
    }
    std::printf("aim: drift within 0.10 ms of the floor's, p99 error at most 1 ms, CPU at 2 ms at "
                "most twice the floor's\n");

    // Idle: Stop pressed, the pointer left on it, nothing to do but wait for input.
    watcher.clickAt(*window, stopX, buttonY);
    std::this_thread::sleep_for(1s);
    const ProcessCounters idleBefore = countersOf(programPid);
    std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
    const ProcessCounters idleAfter = countersOf(programPid);
    const Activity idle = activityBetween(idleBefore, idleAfter);
    std::printf("\nIdle over %d s: %.3f ms CPU, %lld wake-ups, %zu threads (%zu started, %zu "
                "ended meanwhile): %s\n",
                options.idleSeconds, idle.cpuMs, idle.wakeUps, idleAfter.size(),
                idle.threadsStarted, idle.threadsEnded, idle.wakeUps == 0 ? "met" : "missed");
    met = met && idle.wakeUps == 0;

    watcher.requestClose(*window);
    reap(programPid, 10s);
    helpers[MeasuredProcess] = 0;
    return met;
}

} // namespace

int runOnScreen(int argc, char *argv[]) {
    const Options options = parse(argc, argv);
    setUp("bench_exchange");
    const bool met = measure(options, startXServer());
    endHelpers();
    return met ? 0 : 1;
}

} // namespace bench
