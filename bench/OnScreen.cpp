#include "OnScreen.h"

#include "XSession.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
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
// The floors' windows are placed clear of the main window at every scale, in a row at floorTop
// (logical pixels).
constexpr int floorTop = 600;

// One way of running the program: at a scale factor, and with or without a screen reader's
// listening client on the accessibility bus. Both floors run in the same way beside it.
struct Setting {
    std::string name;
    int scale = 1;
    bool accessibility = false;
    std::string program; // the build measured; set once the options are read
};

const std::vector<Setting> allSettings{
    {"100%", 1, false, {}}, {"200%", 2, false, {}}, {"reader", 1, true, {}}};

struct Options {
    std::vector<std::string> programs;
    std::string floor = FLOOR_PROGRAM;
    std::string qtFloor = QT_FLOOR_PROGRAM;
    std::string imageFloor = IMAGE_FLOOR_PROGRAM;
    std::string listener = LISTENER_PROGRAM;
    double seconds = 20;
    int idleSeconds = 60;
    int rounds = 1;
    std::vector<int> periods{400, 100, 10, 2};
    std::vector<Setting> settings{allSettings.front()};
    bool windowManager = false;
};

// A floor program, run beside the measured one with the period, and the place of its window.
struct Floor {
    const char *name;
    Helper helper;
    std::string Options::*program;
    int left;           // logical pixels; the X floor's place and pixel are in device pixels
    bool followsScale;  // a Qt program, run with the setting's environment
    int probeX, probeY; // the pixel read, in its window's pixels
};

// The plain X window, the Qt program filling two boxes, the Qt program painting the program's
// pictures in them (the image floor, the anchor of the program's own work).
const Floor floors[] = {
    {"X floor", FloorProcess, &Options::floor, 16, false, 32, 32},
    {"fill floor", QtFloorProcess, &Options::qtFloor, 112, true, 16, 32},
    {"image floor", ImageFloorProcess, &Options::imageFloor, 208, true, 64, 13},
};
constexpr size_t floorCount = std::size(floors);
// A floor's own drift beyond this means the benchmark misreads it, and so everything else.
constexpr double floorDriftLimitMs = 0.05;

// The times a pixel turned green or red. What it showed at the first reading is where the trace
// starts, not a change: it may have shown that colour for a while already.
struct Trace {
    std::vector<Clock::time_point> changes;
    std::optional<unsigned long> shown;

    void note(std::optional<unsigned long> pixel, Clock::time_point at) {
        if (!pixel || *pixel == shown)
            return;
        const bool first = !shown;
        shown = *pixel;
        if (!first && (*pixel == green || *pixel == red))
            changes.push_back(at);
    }
};

// A pixel of a window, read in turn with the others while the phases run.
struct Probe {
    Window window;
    int x, y;
    Trace trace;
};

struct PhaseFigures {
    size_t phases = 0;
    double driftMs = 0, medianErrorMs = 0, p99ErrorMs = 0;
    // Per phase of the period, counted over the whole sampled time: every thread's, and the
    // wake-ups of the main thread alone.
    double cpuMs = 0, wakeUps = 0, mainWakeUps = 0;
    size_t threadsStarted = 0;
};

double ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// What the kernel counts for each thread of a process: the time it ran, and how often it went
// to sleep waiting (a wake-up follows each). Being preempted by another process on a busy machine
// is not the program's doing and is not counted.
struct ThreadCounters {
    long long cpuNs = 0;
    long long sleeps = 0;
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
            if (line.starts_with("voluntary_ctxt_switches:"))
                thread.sleeps += std::atoll(line.c_str() + line.find(':') + 1);
    }
    closedir(tasks);
    return counters;
}

// What the process did between two readings. A thread that ended meanwhile took its counts with
// it; it woke at least once, to end.
struct Activity {
    double cpuMs = 0;
    long long wakeUps = 0, mainWakeUps = 0;
    size_t threadsStarted = 0, threadsEnded = 0;
};

Activity activityBetween(pid_t pid, const ProcessCounters &before, const ProcessCounters &after) {
    Activity activity;
    for (const auto &[thread, now] : after) {
        const auto earlier = before.find(thread);
        const ThreadCounters then = earlier == before.end() ? ThreadCounters{} : earlier->second;
        activity.threadsStarted += earlier == before.end();
        activity.cpuMs += double(now.cpuNs - then.cpuNs) / 1e6;
        activity.wakeUps += now.sleeps - then.sleeps;
        if (thread == std::to_string(pid))
            activity.mainWakeUps += now.sleeps - then.sleeps;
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

// The length of a phase as the changes give it, each numbered by the phases since the first (so
// a phase missed between two readings does not count as a long one): the median over the first
// half of the changes of the mean length from each to the change half the trace later. Over
// such spans a reading's half-millisecond steps weigh little, and a reading the busy machine
// delayed moves only the few spans that end at it, not the median.
double phaseLengthMs(const std::vector<Clock::time_point> &changes, int periodMs) {
    std::vector<double> phase{0};
    for (size_t i = 1; i < changes.size(); ++i)
        phase.push_back(phase.back() +
                        std::max(1.0, std::round(ms(changes[i] - changes[i - 1]) / periodMs)));
    const size_t span = changes.size() / 2;
    std::vector<double> lengths;
    for (size_t i = 0; i + span < changes.size(); ++i)
        lengths.push_back(ms(changes[i + span] - changes[i]) / (phase[i + span] - phase[i]));
    std::sort(lengths.begin(), lengths.end());
    return lengths[lengths.size() / 2];
}

PhaseFigures figuresOf(const Trace &trace, int periodMs, const Activity &activity, double seconds) {
    PhaseFigures figures;
    const double scheduledPhases = seconds * 1000 / periodMs;
    figures.cpuMs = activity.cpuMs / scheduledPhases;
    figures.wakeUps = double(activity.wakeUps) / scheduledPhases;
    figures.mainWakeUps = double(activity.mainWakeUps) / scheduledPhases;
    figures.threadsStarted = activity.threadsStarted;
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
    figures.driftMs = phaseLengthMs(trace.changes, periodMs) - periodMs;
    return figures;
}

std::vector<Setting> settingsFrom(const std::string &list) {
    std::vector<Setting> settings;
    for (const Setting &setting : allSettings)
        if (list.find(setting.name) != std::string::npos)
            settings.push_back(setting);
    return settings;
}

Options parse(int argc, char *argv[]) {
    Options options;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--program" && hasValue)
            options.programs.push_back(argv[++i]);
        else if (argument == "--floor" && hasValue)
            options.floor = argv[++i];
        else if (argument == "--qt-floor" && hasValue)
            options.qtFloor = argv[++i];
        else if (argument == "--image-floor" && hasValue)
            options.imageFloor = argv[++i];
        else if (argument == "--seconds" && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (argument == "--idle" && hasValue)
            options.idleSeconds = std::atoi(argv[++i]);
        else if (argument == "--rounds" && hasValue)
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--periods" && hasValue)
            options.periods = periodsFrom(argv[++i]);
        else if (argument == "--settings" && hasValue)
            options.settings = settingsFrom(argv[++i]);
        else if (argument == "--all")
            options.settings = allSettings;
        else if (argument == "--wm")
            options.windowManager = true;
        else {
            std::fprintf(
                stderr,
                "usage: bench_exchange --on-screen [--seconds S] [--idle S] [--rounds N] [--wm]\n"
                "                      [--periods MS,MS...] [--settings LIST | --all]\n"
                "                      [--program PATH]... [--floor PATH] [--qt-floor PATH]\n"
                "                      [--image-floor PATH]\n"
                "  --program PATH  a build to measure; several run in turn in every round\n"
                "  --seconds S     time sampled at each period (default 20)\n"
                "  --idle S        time the idle program is watched, in the first round (default "
                "60)\n"
                "  --rounds N      rounds, each running every setting in turn (default 1)\n"
                "  --settings L    any of 100%%, 200%% (QT_SCALE_FACTOR=2) and reader (the\n"
                "                  accessibility bus with a listening client); --all for all "
                "three\n"
                "  --wm            run under openbox instead of a bare X server\n");
            std::exit(2);
        }
    }
    if (options.settings.empty())
        options.settings = {allSettings.front()};
    if (options.programs.empty())
        options.programs.push_back(HANDSHAKE_PROGRAM);
    // Several builds run in turn in every setting of every round, named A, B, ... in the tables.
    std::vector<Setting> runs;
    for (size_t p = 0; p < options.programs.size(); ++p)
        for (Setting setting : options.settings) {
            if (options.programs.size() > 1) {
                std::printf("%c: %s\n", char('A' + p), options.programs[p].c_str());
                setting.name = std::string(1, char('A' + p)) + " " + setting.name;
            }
            setting.program = options.programs[p];
            runs.push_back(setting);
        }
    options.settings = runs;
    return options;
}

std::vector<KeySym> digitsOf(int value) {
    std::vector<KeySym> keys;
    for (const char digit : std::to_string(value))
        keys.push_back(XK_0 + (digit - '0'));
    return keys;
}

// Reads the probes in turn every 0.5 ms for `duration`, on absolute deadlines so that slow reads
// do not stretch the rhythm.
void sample(Display *display, std::vector<Probe> &probes, Clock::duration duration) {
    const auto end = Clock::now() + duration;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (Clock::now() < end) {
        for (Probe &probe : probes)
            probe.trace.note(pixelAt(display, probe.window, probe.x, probe.y), Clock::now());
        next.tv_nsec += 500000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

// The environment of the program and of the Qt floor in a setting.
std::vector<std::string> environmentFor(std::vector<std::string> environment,
                                        const Setting &setting, const std::string &sessionBus) {
    if (setting.scale != 1)
        environment.push_back("QT_SCALE_FACTOR=" + std::to_string(setting.scale));
    if (setting.accessibility) {
        std::erase_if(environment, [](const std::string &entry) {
            return entry.starts_with("DBUS_SESSION_BUS_ADDRESS=");
        });
        environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + sessionBus);
        environment.push_back("QT_ACCESSIBILITY=1");
        environment.push_back("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1");
    }
    return environment;
}

// The listening client writes "ready ADDRESS" first, then one line per event: "SECONDS TYPE PID".
std::string startListener(const Options &options, const std::vector<std::string> &environment,
                          const std::string &eventFile) {
    std::remove(eventFile.c_str());
    helpers[ListenerProcess] = spawn({options.listener, eventFile}, &environment, false);
    const auto deadline = Clock::now() + 20s;
    while (Clock::now() < deadline) {
        std::ifstream events(eventFile);
        std::string word, address;
        if (events >> word >> address && word == "ready")
            return address;
        if (hasEnded(helpers[ListenerProcess]))
            break;
        std::this_thread::sleep_for(50ms);
    }
    fail("the accessibility client did not start listening");
}

// Events the listening client received from one process between two moments.
size_t eventsBetween(const std::string &eventFile, pid_t sender, Clock::time_point from,
                     Clock::time_point to) {
    std::ifstream events(eventFile);
    std::string line;
    std::getline(events, line); // "ready ..."
    const double start = std::chrono::duration<double>(from.time_since_epoch()).count();
    const double end = std::chrono::duration<double>(to.time_since_epoch()).count();
    size_t count = 0;
    while (std::getline(events, line)) {
        double at = 0;
        std::string type;
        long pid = 0;
        std::istringstream(line) >> at >> type >> pid;
        count += at >= start && at < end && pid == sender;
    }
    return count;
}

// What one period of one setting gave in one round.
struct Result {
    PhaseFigures program;
    std::array<PhaseFigures, floorCount> floors;
    double eventsPerS = 0;
};
// By setting, then period, then round.
using Results = std::vector<std::vector<std::vector<Result>>>;

void printHeading() {
    std::printf("%-8s %5s %6s | %22s %6s %6s %5s %5s %3s", "setting", "round", "period",
                "program: phases drift", "p99", "CPU", "wake", "main", "thr");
    for (const Floor &floor : floors)
        std::printf(" | %12s: drift %6s %6s %5s", floor.name, "p99", "CPU", "wake");
    std::printf(" | %s\n", "events/s");
}

void printResult(const Setting &setting, int round, int period, const Result &result) {
    const PhaseFigures &ours = result.program;
    std::printf("%-8s %5d %6d | %15zu %+6.3f %6.3f %6.0f %5.2f %5.2f %3zu", setting.name.c_str(),
                round + 1, period, ours.phases, ours.driftMs, ours.p99ErrorMs, ours.cpuMs * 1000,
                ours.wakeUps, ours.mainWakeUps, ours.threadsStarted);
    for (const PhaseFigures &floor : result.floors)
        std::printf(" | %+19.3f %6.3f %6.0f %5.2f", floor.driftMs, floor.p99ErrorMs,
                    floor.cpuMs * 1000, floor.wakeUps);
    std::printf(" | %.1f\n", result.eventsPerS);
    std::fflush(stdout);
}

// Starts a floor program with the period and waits for its window.
std::pair<pid_t, Window> startFloor(const Options &options, const Floor &floor, int period,
                                    int scale, const std::vector<std::string> &environment,
                                    const std::vector<std::string> &settingEnvironment,
                                    Watcher &watcher) {
    const int unit = floor.followsScale ? 1 : scale;
    watcher.drain();
    const pid_t pid = spawn({options.*floor.program, std::to_string(period),
                             std::to_string(floor.left * unit), std::to_string(floorTop * unit)},
                            floor.followsScale ? &settingEnvironment : &environment, false);
    helpers[floor.helper] = pid;
    const auto window = watcher.waitForWindow(pid, Clock::now() + 10s);
    if (!window)
        fail(std::string("the ") + floor.name + " program showed no window");
    return {pid, *window};
}

// One run of the program in a setting: every period in turn, then (in the first round) idle.
// Returns whether the idle program stayed asleep.
bool measureSetting(const Options &options, const std::vector<std::string> &environment,
                    Watcher &watcher, const Setting &setting, int round,
                    std::vector<std::vector<Result>> &results) {
    const std::string eventFile = "/tmp/bench-exchange-events-" + std::to_string(getpid()) + ".txt";
    const std::string sessionBus =
        setting.accessibility ? startListener(options, environment, eventFile) : std::string();
    const std::vector<std::string> settingEnvironment =
        environmentFor(environment, setting, sessionBus);
    const int scale = setting.scale;

    const pid_t programPid = spawn({setting.program}, &settingEnvironment, false);
    helpers[MeasuredProcess] = programPid;
    const auto window = watcher.waitForWindow(programPid, Clock::now() + 20s);
    std::vector<unsigned long> seen;
    if (!window ||
        !watcher.waitForColours(programPid, *window, {{discX * scale, discY * scale, 0x000000}},
                                Clock::now() + 20s, seen))
        fail("the program showed no idle window");

    for (size_t p = 0; p < options.periods.size(); ++p) {
        const int period = options.periods[p];
        watcher.clickAt(*window, stopX * scale, buttonY * scale);
        // A moment between the steps, as a hand takes: under a window manager the click that
        // activates the window is answered before the keys can reach the field.
        watcher.clickAt(*window, spinX * scale, spinY * scale);
        std::this_thread::sleep_for(100ms);
        watcher.pressKeys({XK_a}, XK_Control_L);
        watcher.pressKeys(digitsOf(period));
        std::this_thread::sleep_for(100ms);

        std::vector<std::pair<pid_t, Window>> started;
        for (const Floor &floor : floors)
            started.push_back(startFloor(options, floor, period, scale, environment,
                                         settingEnvironment, watcher));

        // The steady state: counted from the start delay and one period after the click, so that
        // the start-up of the exchange is no part of the figures.
        watcher.clickAt(*window, startX * scale, buttonY * scale);
        std::this_thread::sleep_for(std::chrono::milliseconds(400 + period) + 50ms);
        const ProcessCounters programBefore = countersOf(programPid);
        std::vector<ProcessCounters> floorsBefore;
        for (const auto &[pid, floorWindow] : started)
            floorsBefore.push_back(countersOf(pid));
        const auto began = Clock::now();
        std::vector<Probe> probes{{*window, arrowX * scale, arrowY * scale, {}}};
        for (size_t f = 0; f < floorCount; ++f) {
            const int unit = floors[f].followsScale ? scale : 1;
            probes.push_back(
                {started[f].second, floors[f].probeX * unit, floors[f].probeY * unit, {}});
        }
        sample(watcher.display(), probes,
               std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double>(options.seconds)));
        const auto ended = Clock::now();
        const double seconds = ms(ended - began) / 1000;
        Result result{figuresOf(probes[0].trace, period,
                                activityBetween(programPid, programBefore, countersOf(programPid)),
                                seconds),
                      {},
                      setting.accessibility
                          ? double(eventsBetween(eventFile, programPid, began, ended)) / seconds
                          : 0};
        for (size_t f = 0; f < floorCount; ++f) {
            const pid_t pid = started[f].first;
            result.floors[f] =
                figuresOf(probes[f + 1].trace, period,
                          activityBetween(pid, floorsBefore[f], countersOf(pid)), seconds);
        }
        for (size_t f = floorCount; f-- > 0;) {
            const pid_t pid = started[f].first;
            if (hasEnded(pid)) {
                int status = 0;
                waitpid(pid, &status, 0);
                helpers[floors[f].helper] = 0;
                fail(std::string("the ") + floors[f].name + " program ended by itself, status " +
                     std::to_string(status));
            }
            stop(floors[f].helper);
        }

        // Phases far off the period mean the typing went astray, not that the program is late.
        if (result.program.phases > 0 && std::abs(result.program.driftMs) > period / 2.0)
            fail("the phases do not last the typed period of " + std::to_string(period) +
                 " ms: drift " + std::to_string(result.program.driftMs) + " ms over " +
                 std::to_string(result.program.phases) + " phases");
        printResult(setting, round, period, result);
        results[p].push_back(result);
    }

    bool idleMet = true;
    if (round == 0 && options.idleSeconds > 0) {
        // Idle: Stop pressed, the pointer left on it, nothing to do but wait for input.
        watcher.clickAt(*window, stopX * scale, buttonY * scale);
        std::this_thread::sleep_for(1s);
        const ProcessCounters idleBefore = countersOf(programPid);
        std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
        const ProcessCounters idleAfter = countersOf(programPid);
        const Activity idle = activityBetween(programPid, idleBefore, idleAfter);
        std::printf("%-7s idle over %d s: %.3f ms CPU, %lld wake-ups, %zu threads (%zu started, "
                    "%zu ended meanwhile): %s\n",
                    setting.name.c_str(), options.idleSeconds, idle.cpuMs, idle.wakeUps,
                    idleAfter.size(), idle.threadsStarted, idle.threadsEnded,
                    idle.wakeUps == 0 ? "met" : "missed");
        idleMet = idle.wakeUps == 0;
    }

    watcher.requestClose(*window);
    reap(programPid, 10s);
    helpers[MeasuredProcess] = 0;
    if (setting.accessibility) {
        stop(ListenerProcess);
        std::remove(eventFile.c_str());
    }
    return idleMet;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Medians over the rounds, each ratio taken within its round; the aims of each setting. False
// when an aim is missed, or when a floor's own drift shows that the benchmark misreads it.
bool summarise(const Options &options, const Results &results) {
    std::printf("\nMedians over %d round(s); CPU in us per phase, ratios within each round; "
                "drift-X: the program's drift over the X floor's\n",
                options.rounds);
    std::printf("%-7s %6s | %9s %6s %6s %7s %7s %7s %6s %5s %4s | %7s %7s %7s | %8s | %s\n",
                "setting", "period", "drift-X", "p99", "CPU", "/image", "/fill", "/100%", "wake",
                "main", "thr", "X fl.", "fill", "image", "events/s", "aim");
    bool met = true, floorsRead = true;
    for (size_t s = 0; s < options.settings.size(); ++s) {
        const Setting &setting = options.settings[s];
        // The same build at 100 % without a reader, if it ran.
        const auto plain = std::find_if(
            options.settings.begin(), options.settings.end(), [&](const Setting &other) {
                return other.program == setting.program && other.scale == 1 && !other.accessibility;
            });
        const size_t plainIndex = size_t(plain - options.settings.begin());
        for (size_t p = 0; p < options.periods.size(); ++p) {
            const int period = options.periods[p];
            std::vector<double> drift, p99, cpu, toImage, toFill, toPlain, wakeUps, mainWakeUps,
                events;
            std::array<std::vector<double>, floorCount> floorDrift;
            size_t threads = 0;
            for (size_t r = 0; r < results[s][p].size(); ++r) {
                const Result &result = results[s][p][r];
                drift.push_back(result.program.driftMs - result.floors[0].driftMs);
                for (size_t f = 0; f < floorCount; ++f)
                    floorDrift[f].push_back(result.floors[f].driftMs);
                p99.push_back(result.program.p99ErrorMs);
                cpu.push_back(result.program.cpuMs * 1000);
                toFill.push_back(result.program.cpuMs / result.floors[1].cpuMs);
                toImage.push_back(result.program.cpuMs / result.floors[2].cpuMs);
                if (plain != options.settings.end())
                    toPlain.push_back(result.program.cpuMs /
                                      results[plainIndex][p][r].program.cpuMs);
                wakeUps.push_back(result.program.wakeUps);
                mainWakeUps.push_back(result.program.mainWakeUps);
                events.push_back(result.eventsPerS);
                threads += result.program.threadsStarted;
            }
            const bool timely = std::abs(median(drift)) <= 0.03 && median(p99) <= 1.0;
            bool aim = true;
            std::string stated;
            if (setting.scale != 1) {
                aim = timely && median(wakeUps) <= 1.05 && threads == 0;
                stated = "drift, p99, 1 wake-up, no thread";
            } else if (setting.accessibility) {
                aim = timely && median(mainWakeUps) <= 1.05 &&
                      (period != 400 || median(toImage) <= 1.15);
                stated = period == 400 ? "drift, p99, 1 main wake-up, CPU <=1.15x image floor"
                                       : "drift, p99, 1 main wake-up";
            } else {
                aim = timely && median(wakeUps) <= 1.05;
                stated = "drift, p99, 1 wake-up";
            }
            bool floorRead = true;
            for (const std::vector<double> &ownDrift : floorDrift)
                floorRead = floorRead && std::abs(median(ownDrift)) <= floorDriftLimitMs;
            floorsRead = floorsRead && floorRead;
            met = met && aim;
            std::printf("%-7s %6d | %+9.3f %6.3f %6.0f %6.2fx %6.2fx %6.2fx %6.2f %5.2f %4zu | "
                        "%+7.3f %+7.3f %+7.3f | %8.1f | %s (%s)%s\n",
                        setting.name.c_str(), period, median(drift), median(p99), median(cpu),
                        median(toImage), median(toFill), toPlain.empty() ? 0.0 : median(toPlain),
                        median(wakeUps), median(mainWakeUps), threads, median(floorDrift[0]),
                        median(floorDrift[1]), median(floorDrift[2]), median(events),
                        aim ? "met" : "missed", stated.c_str(),
                        floorRead ? "" : "; A FLOOR MISREAD");
        }
    }
    std::printf("aims: drift within 0.03 ms of the X floor's and p99 error at most 1 ms at every "
                "period; one wake-up per phase (the main thread's with a reader)\n");
    if (!floorsRead)
        std::printf("BROKEN: a floor's own drift is beyond %.2f ms, so the figures misread it\n",
                    floorDriftLimitMs);
    return met && floorsRead;
}

bool measure(const Options &options, const std::string &displayName) {
    const std::vector<std::string> environment = childEnvironment(displayName);
    Watcher watcher(displayName);
    if (options.windowManager)
        watcher.startWindowManager(environment);

    std::printf("On screen: Xvfb %s, the pointer left on Start; the control arrow's pixel and each "
                "floor's read every 0.5 ms. Per phase: CPU in us, wake-ups; thr: threads started\n",
                options.windowManager ? "with openbox" : "without a window manager");
    printHeading();
    Results results(options.settings.size(),
                    std::vector<std::vector<Result>>(options.periods.size()));
    bool idleMet = true;
    for (int round = 0; round < options.rounds; ++round)
        for (size_t s = 0; s < options.settings.size(); ++s)
            idleMet = measureSetting(options, environment, watcher, options.settings[s], round,
                                     results[s]) &&
                      idleMet;
    return summarise(options, results) && idleMet;
}

} // namespace

int runOnScreen(int argc, char *argv[]) {
    const Options options = parse(argc, argv);
    setUp("bench_exchange");
    const bool scaled = std::any_of(options.settings.begin(), options.settings.end(),
                                    [](const Setting &setting) { return setting.scale != 1; });
    const bool met = measure(options, startXServer(scaled ? 2 : 1));
    endHelpers();
    return met ? 0 : 1;
}

} // namespace bench
