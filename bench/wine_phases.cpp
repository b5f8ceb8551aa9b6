// The phase timing of the Windows build, as the exchange times its phases: each phase a countdown
// started anew when the last one ends, here 10 ms, with a picture's colour changed and painted at
// each. Run under Wine (or on Windows) on the system's own screens; it measures, in turn:
//   the program's two timer sources (Qt's precise timer, the waitable timer), which never deliver
//   early: a timer that comes early is set again for the rest;
//   the two raw alarms beneath them, where an early one is what costs a source its second setting;
//   the plain Win32 floor (bench_win32_floor: a waitable timer and FillRect, no Qt),
// and prints the median, 99th percentile and largest lateness in ms, how many came early, and how
// many phases took a second or third alarm (the alarms are counted as the events the loop hands
// to Qt's timers and to the waitable timer's notifier).
//   bench_wine_phases [PHASES]
#include "platform/timers/QtTimerSource.h"
#include "platform/timers/WaitableTimerSource.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <QWinEventNotifier>

#include <qt_windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int periodMs = 10;

// A picture whose colour changes at each phase, painted at once, as the program's pictures are.
class Picture : public QWidget {
public:
    Picture() {
        resize(64, 56);
        setAutoFillBackground(true);
    }
    void nextPhase() {
        green_ = !green_;
        QPalette palette;
        palette.setColor(QPalette::Window, green_ ? Qt::green : Qt::red);
        setPalette(palette);
        repaint();
    }

private:
    bool green_ = false;
};

// Counts the alarms that ring between two phases' ends.
class AlarmCounter : public QObject {
public:
    int takeCount() { return std::exchange(count_, 0); }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override {
        if ((event->type() == QEvent::Timer && qobject_cast<QTimer *>(receiver)) ||
            event->type() == QEvent::WinEventAct)
            ++count_;
        return false;
    }

private:
    int count_ = 0;
};
AlarmCounter *alarms = nullptr;

struct Phases {
    std::vector<double> lateness;
    std::vector<int> alarms;
};

void report(const char *what, const Phases &phases) {
    std::vector<double> lateness = phases.lateness;
    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double fraction) {
        return lateness[std::min(lateness.size() - 1, std::size_t(fraction * lateness.size()))];
    };
    const long early =
        std::count_if(lateness.begin(), lateness.end(), [](double l) { return l < 0; });
    const auto takingMore = [&](int alarmsAtLeast) -> long {
        return std::count_if(phases.alarms.begin(), phases.alarms.end(),
                             [&](int count) { return count >= alarmsAtLeast; });
    };
    std::printf("%-34s median %6.3f  p99 %6.3f  max %6.3f  early %ld of %zu  set again %ld, "
                "twice %ld\n",
                what, at(0.5), at(0.99), lateness.back(), early, lateness.size(), takingMore(2),
                takingMore(3));
    std::fflush(stdout);
}

double msSince(Clock::time_point deadline) {
    return std::chrono::duration<double, std::milli>(Clock::now() - deadline).count();
}

// Runs `phases` phases; `arm` starts one phase's countdown and calls back when it ends.
Phases phasesOf(Picture &picture, int phases,
                const std::function<void(std::function<void()>)> &arm) {
    Phases measured;
    std::vector<double> &lateness = measured.lateness;
    QEventLoop loop;
    std::function<void()> next;
    Clock::time_point deadline;
    next = [&] {
        deadline = Clock::now() + std::chrono::milliseconds(periodMs);
        arm([&] {
            lateness.push_back(msSince(deadline));
            measured.alarms.push_back(alarms->takeCount());
            picture.nextPhase();
            if (int(lateness.size()) < phases)
                next();
            else
                loop.quit();
        });
    };
    alarms->takeCount();
    next();
    loop.exec();
    return measured;
}

Phases throughSource(TimerSource &source, Picture &picture, int phases) {
    TimerSource::Id id = 0;
    return phasesOf(picture, phases, [&](std::function<void()> ended) {
        id = source.start(periodMs, [&source, &id, ended] {
            source.stop(id);
            ended();
        });
    });
}

Phases rawQtTimer(Picture &picture, int phases) {
    return phasesOf(picture, phases, [](std::function<void()> ended) {
        QTimer::singleShot(periodMs, Qt::PreciseTimer, ended);
    });
}

Phases rawWaitableTimer(Picture &picture, int phases) {
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, 0x00000002, TIMER_ALL_ACCESS);
    QWinEventNotifier notifier(timer);
    std::function<void()> pending;
    QObject::connect(&notifier, &QWinEventNotifier::activated, [&] { pending(); });
    auto lateness = phasesOf(picture, phases, [&](std::function<void()> ended) {
        pending = ended;
        LARGE_INTEGER due;
        due.QuadPart = -LONGLONG(periodMs) * 10'000;
        SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    });
    CloseHandle(timer);
    return lateness;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    AlarmCounter counter;
    alarms = &counter;
    application.installEventFilter(&counter);
    const int phases = argc > 1 ? std::max(100, std::atoi(argv[1])) : 1000;
    std::printf("%d phases of %d ms each\n", phases, periodMs);
    Picture picture;
    picture.show();
    QtTimerSource qtSource;
    WaitableTimerSource waitableSource;
    report("source qt (Qt::PreciseTimer)", throughSource(qtSource, picture, phases));
    report("source waitable (high resolution)", throughSource(waitableSource, picture, phases));
    report("raw Qt::PreciseTimer", rawQtTimer(picture, phases));
    report("raw waitable timer", rawWaitableTimer(picture, phases));
    picture.hide();

    QProcess floor;
    floor.setProcessChannelMode(QProcess::ForwardedChannels);
    floor.start(QDir(QCoreApplication::applicationDirPath()).filePath("bench_win32_floor.exe"),
                {QString::number(phases)});
    floor.waitForFinished(-1);
    return 0;
}
