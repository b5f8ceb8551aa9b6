// How closely the exchange keeps its period on each timer source, side by side, with the
// descriptors that it holds, what it costs in CPU, and whether the window still answers a click
// while the phases change every 2 ms. Runs the real window (offscreen unless a platform is chosen)
// and prints its figures; exits 1 if the scene burns CPU with a timer of interval 0 or a Stop
// click waits longer than one frame.
//
//   bench_exchange [PHASES]   PHASES phases at every period; by default about 10 s per period
//   bench_exchange --on-screen [...]   the program as a user sees it (OnScreen.h)
#include "OnScreen.h"
#include "Unit1.h"
#include "platform/application/TApplication.h"
#include "platform/timers/QtTimerSource.h"
#ifdef __linux__
#include "platform/timers/KernelTimerSource.h"
#endif

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr double frameMs = 1000.0 / 60;

qint64 cpuNs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double ms(qint64 ns) {
    return double(ns) / 1e6;
}

// The process's open descriptors, the listing's own included.
int descriptors() {
    const std::filesystem::directory_iterator listing("/proc/self/fd");
    return int(std::distance(begin(listing), end(listing)));
}

// Runs the event loop until done() holds (checked whenever the loop is quit by a watcher) or `ms`
// have passed; the deadline is a precise single-shot, so no sleeping slices delay the timers.
class Loop {
public:
    void quit() { loop_.quit(); }
    // Returns false when the deadline came first.
    bool run(int ms, const std::function<bool()> &done = {}) {
        bool late = false;
        QTimer deadline;
        deadline.setTimerType(Qt::PreciseTimer);
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            late = true;
            loop_.quit();
        });
        deadline.start(ms);
        while (!late && !(done && done()))
            loop_.exec();
        return !late || (done && done());
    }

private:
    QEventLoop loop_;
};

// When each phase began: the moment its timer's handler (Timer2Timer or Timer3Timer) is called.
class PhaseLog {
public:
    PhaseLog(TForm1 &form, const QElapsedTimer &clock, Loop &loop)
        : clock_(clock)
        , loop_(loop) {
        for (const auto &phase : {std::pair{form.Timer2, &TForm1::Timer2Timer},
                                  std::pair{form.Timer3, &TForm1::Timer3Timer}})
            phase.first->setOnTimer([this, &form, handler = phase.second](QObject *sender) {
                began();
                (form.*handler)(sender);
            });
    }

    void restart(size_t wanted) {
        begins.clear();
        cpuAtBegin.clear();
        mostDescriptors = 0;
        wanted_ = wanted;
    }

    std::vector<qint64> begins, cpuAtBegin;
    int mostDescriptors = 0; // at any phase's begin

private:
    void began() {
        begins.push_back(clock_.nsecsElapsed());
        cpuAtBegin.push_back(cpuNs());
        mostDescriptors = std::max(mostDescriptors, descriptors());
        if (begins.size() == wanted_)
            loop_.quit();
    }

    const QElapsedTimer &clock_;
    Loop &loop_;
    size_t wanted_ = 0;
};

struct Spread {
    double median, p99, max;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const auto rank = [&](double q) {
        return values[std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5))];
    };
    return {rank(0.5), rank(0.99), values.back()};
}

void setPeriod(TForm1 &form, int period) {
    form.SpinEdit1->setValue(period);
    if (form.Timer2->interval() != quint32(period) || form.Timer3->interval() != quint32(period)) {
        std::fprintf(stderr, "the spin box did not set the period to %d ms\n", period);
        std::exit(2);
    }
}

void click(QWidget *button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc > 1 && std::string_view(argv[1]) == "--on-screen")
        return bench::runOnScreen(argc - 2, argv + 2);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    TApplication::setErrorReporter([](const QString &, const QString &text) {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    });
    const int fixedPhases = argc > 1 ? std::atoi(argv[1]) : 0;

    TForm1 *form = nullptr;
    Application->createForm(form);
    form->showAtDesignedPlace();

    QElapsedTimer clock;
    clock.start();
    Loop loop;
    PhaseLog log(*form, clock, loop);
    bool pass = true;

    std::printf("platform %s, %d CPUs\n", qPrintable(QGuiApplication::platformName()),
                QThread::idealThreadCount());
    struct Source {
        const char *name;
        TimerSource *source;
    };
    std::vector<Source> sources;
#ifdef __linux__
    KernelTimerSource kernel;
    sources.push_back({"kernel", &kernel});
#endif
    QtTimerSource qt;
    sources.push_back({"qt", &qt});

    // Qt opens some descriptors of its own on the loop's first run; count from after that.
    loop.run(100);
    // The aim down to 10 ms: a median error of at most 0.6 ms and a p99 of at most 2 ms.
    std::printf("\nphase length error (ms), drift over the run, descriptors open before the "
                "start, at most while running, after the stop\n");
    std::printf("%-7s %6s %6s %8s %8s %8s %9s %9s %14s  %s\n", "source", "period", "phases",
                "median", "p99", "max", "drift", "CPU ms/s", "fds b/run/a", "aim");
    for (const int period : {400, 100, 10, 2, 1}) {
        for (const Source &source : sources) {
            TimerSource::setCurrent(source.source);
            const int phases = fixedPhases > 0 ? fixedPhases : std::clamp(10000 / period, 25, 2000);
            setPeriod(*form, period);
            log.restart(size_t(phases) + 1);
            const int before = descriptors();
            form->Button1->click();
            const bool finished = loop.run(2 * (400 + (phases + 2) * period) + 5000,
                                           [&] { return log.begins.size() >= size_t(phases) + 1; });
            form->Button2->click();
            loop.run(50);
            const int after = descriptors();
            TimerSource::setCurrent(nullptr);
            if (!finished) {
                std::printf("%-7s %6d: only %zu phase changes\n", source.name, period,
                            log.begins.size());
                pass = false;
                continue;
            }
            std::vector<double> errors;
            for (int i = 0; i < phases; ++i)
                errors.push_back(std::abs(ms(log.begins[i + 1] - log.begins[i]) - period));
            const Spread spread = spreadOf(errors);
            const qint64 wall = log.begins[phases] - log.begins[0];
            const double drift = ms(wall) - double(phases) * period;
            const double cpu = ms(log.cpuAtBegin[phases] - log.cpuAtBegin[0]) / (ms(wall) / 1000);
            const char *aim = period < 10                                 ? "-"
                              : spread.median <= 0.6 && spread.p99 <= 2.0 ? "met"
                                                                          : "missed";
            std::printf("%-7s %6d %6d %8.3f %8.3f %8.3f %9.3f %9.2f %6d/%3d/%3d  %s\n", source.name,
                        period, phases, spread.median, spread.p99, spread.max, drift, cpu, before,
                        log.mostDescriptors, after, aim);
        }
    }

    // Idle: every timer disabled, nothing to do but wait for input.
    loop.run(200);
    qint64 cpu = cpuNs();
    loop.run(3000);
    const double idle = ms(cpuNs() - cpu) / 3;
    std::printf("\nIdle: %.3f ms CPU per s\n", idle);

    // An enabled timer of interval 0: after the start delay Timer2 is enabled with no period.
    setPeriod(*form, 0);
    log.restart(0);
    form->Button1->click();
    loop.run(600);
    const bool zeroEnabled = form->Timer2->enabled() && form->Timer2->interval() == 0;
    cpu = cpuNs();
    loop.run(3000);
    const double zero = ms(cpuNs() - cpu) / 3;
    const bool zeroQuiet = zeroEnabled && log.begins.empty() && zero < 5;
    std::printf("Timer2 enabled with interval 0: %.3f ms CPU per s, %zu phase changes: %s\n", zero,
                log.begins.size(), zeroQuiet ? "ok" : "FAIL (burns CPU or runs)");
    pass = pass && zeroQuiet;
    form->Button2->click();

    // Stop clicks at a period of 2 ms, at random moments of the alternation: from the click's
    // arrival in the event queue to the end of the Stop handler.
    setPeriod(*form, 2);
    std::optional<qint64> handled;
    QObject::connect(form->Button2, &QPushButton::clicked, [&] {
        handled = clock.nsecsElapsed();
        loop.quit();
    });
    std::vector<double> latencies;
    for (int i = 0; i < 50; ++i) {
        form->Button1->click();
        loop.run(400 + QRandomGenerator::global()->bounded(50, 250));
        handled.reset();
        const qint64 posted = clock.nsecsElapsed();
        click(form->Button2);
        if (!loop.run(1000, [&] { return handled.has_value(); })) {
            latencies.push_back(1000);
            continue;
        }
        latencies.push_back(ms(*handled - posted));
    }
    const Spread stop = spreadOf(latencies);
    const bool stopInFrame = stop.max <= frameMs;
    std::printf("Stop click at 2 ms: median %.3f ms, p99 %.3f ms, max %.3f ms: %s\n", stop.median,
                stop.p99, stop.max, stopInFrame ? "ok (within one frame)" : "FAIL (over a frame)");
    pass = pass && stopInFrame;

    delete form;
    return pass ? 0 : 1;
}
