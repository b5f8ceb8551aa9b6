// The system's timer source itself, on the real clock: the one this test program is built with.
#include "RunUntil.h"
#include "platform/timers/Events.h"
#include "platform/timers/TTimer.h"
#include "platform/timers/TimerSource.h"
#ifdef __linux__
#include "platform/timers/KernelTimerSource.h"
#endif

#include <QDir>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

#ifdef __linux__
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point moment) {
    return std::chrono::duration<double, std::milli>(moment - start).count();
}

int openDescriptors() {
    return int(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// What a loaded two-core machine still meets: the kernel's timer is late by tens of microseconds
// and the event loop's by about a millisecond when idle, but a busy neighbour can hold the loop.
// How close they come is a precision goal, measured by bench/.
constexpr double worstLatenessMs = 250;

} // namespace

class tst_TimerSource : public QObject {
    Q_OBJECT
private slots:
    void manyCountdownsExpireInDeadlineOrder_data();
    void manyCountdownsExpireInDeadlineOrder();
    void descriptorsStayFlat_data();
    void descriptorsStayFlat();
    void handlerErrorIsReportedAndExpiriesGoOn();
    void refusesWithoutDescriptorAndRetries();
    void kernelTimerIsQuietOnceCountdownsEnd_data();
    void kernelTimerIsQuietOnceCountdownsEnd();
};

// Each plan is a list of countdowns, all started together in the order given:
//   N    expires once after N ms and stops itself
//   N-   stopped as soon as it has started: it never expires
//   N~   stopped by the handler of the first countdown to expire, before its own deadline
//   N*   repeats every N ms until the last single countdown has expired
// The single countdowns must expire in the order of their deadlines, none early and each on time;
// the repeating ones never early. A deadline is known only to lie between the
// moments just before and just after its start, as the test may be held up between the two.
void tst_TimerSource::manyCountdownsExpireInDeadlineOrder_data() {
    QTest::addColumn<QStringList>("plan");

    QTest::newRow("started out of order") << QString("120 40 200 10 80 160 20").split(' ');
    QTest::newRow("stopped ones never expire") << QString("50 30- 90 10 70~ 110 15~").split(' ');
    QTest::newRow("the longest wait") << QString("4294967295~ 2147483648~ 30 10").split(' ');
    QTest::newRow("beside repeating ones") << QString("1* 3* 7* 60 20 100 40 13*").split(' ');

    // A hundred at once, every fifth stopped early, every seventh repeating.
    QStringList many;
    for (int i = 0; i < 100; ++i) {
        const int ms = 5 + (i * 37) % 100 * 3; // distinct, from 5 to 302, shuffled
        many << QString::number(ms) + (i % 5 == 4 ? "~" : i % 7 == 6 ? "*" : "");
    }
    QTest::newRow("a hundred at once") << many;
}

void tst_TimerSource::manyCountdownsExpireInDeadlineOrder() {
    QFETCH(QStringList, plan);

    TimerSource &source = TimerSource::current();
    struct Countdown {
        quint32 ms = 0;
        char kind = 0; // ' ', '-', '~' or '*'
        Clock::time_point started, startReturned;
        TimerSource::Id id = 0;
        QList<double> expiries; // ms after its start
    };
    std::vector<Countdown> countdowns(plan.size());
    QList<int> order; // of single countdowns' expiries
    bool stoppedByFirst = false;
    const auto stopMarked = [&] {
        if (stoppedByFirst)
            return;
        stoppedByFirst = true;
        for (Countdown &other : countdowns)
            if (other.kind == '~')
                source.stop(other.id);
    };

    for (int i = 0; i < int(plan.size()); ++i) {
        Countdown &countdown = countdowns[i];
        QString step = plan[i];
        countdown.kind = QString("-~*").contains(step.back()) ? step.back().toLatin1() : ' ';
        if (countdown.kind != ' ')
            step.chop(1);
        countdown.ms = step.toUInt();
        countdown.started = Clock::now();
        countdown.id = source.start(countdown.ms, [&, i] {
            Countdown &self = countdowns[i];
            self.expiries << msSince(self.started, Clock::now());
            stopMarked();
            if (self.kind != '*') {
                order << i;
                source.stop(self.id);
            }
        });
        countdown.startReturned = Clock::now();
        QVERIFY(countdown.id != 0);
        if (countdown.kind == '-')
            source.stop(countdown.id);
    }

    QList<int> singles;
    for (int i = 0; i < int(countdowns.size()); ++i)
        if (countdowns[i].kind == ' ')
            singles << i;

    const bool done = runUntil([&] { return order.size() >= singles.size(); }, 10000);
    for (Countdown &countdown : countdowns)
        source.stop(countdown.id);
    QVERIFY(done);
    QList<int> expired = order;
    std::sort(expired.begin(), expired.end());
    QCOMPARE(expired, singles);
    // No countdown expired after one whose deadline was surely later.
    const auto earliestDeadline = [&](int i) {
        return countdowns[i].started + std::chrono::milliseconds(countdowns[i].ms);
    };
    const auto latestDeadline = [&](int i) {
        return countdowns[i].startReturned + std::chrono::milliseconds(countdowns[i].ms);
    };
    for (qsizetype first = 0; first < order.size(); ++first)
        for (qsizetype later = first + 1; later < order.size(); ++later)
            QVERIFY2(latestDeadline(order[later]) >= earliestDeadline(order[first]),
                     qPrintable(QString("%1 expired before %2")
                                    .arg(countdowns[order[first]].ms)
                                    .arg(countdowns[order[later]].ms)));

    QList<double> lateness;
    for (const Countdown &countdown : countdowns) {
        const QString name = QString::number(countdown.ms) + countdown.kind;
        if (countdown.kind == '-' || countdown.kind == '~') {
            QVERIFY2(countdown.expiries.isEmpty(), qPrintable(name));
            continue;
        }
        // The n-th expiry is at the earliest n periods after the start, later if periods were
        // missed (the driven queue in tst_timer holds it to n periods exactly).
        for (int n = 1; n <= int(countdown.expiries.size()); ++n)
            QVERIFY2(countdown.expiries[n - 1] >= n * double(countdown.ms), qPrintable(name));
        if (countdown.kind == '*') {
            const double span = msSince(countdown.startReturned, Clock::now());
            QVERIFY2(span < countdown.ms + worstLatenessMs || !countdown.expiries.isEmpty(),
                     qPrintable(name));
            continue;
        }
        const double late = countdown.expiries.front() -
                            msSince(countdown.started, countdown.startReturned) - countdown.ms;
        QVERIFY2(late <= worstLatenessMs,
                 qPrintable(QString("%1 late by %2 ms").arg(name).arg(late)));
        lateness << std::max(late, 0.0);
    }
    qInfo("median lateness %.3f ms", median(lateness));
}

// Starting and stopping countdowns, whether they have expired or not, opens no descriptor and
// never gives an id twice.
void tst_TimerSource::descriptorsStayFlat_data() {
    QTest::addColumn<int>("atOnce");    // countdowns started together, in rounds
    QTest::addColumn<bool>("expiring"); // whether each expires (and stops itself) or is stopped

    QTest::newRow("stopped at once") << 1 << false;
    QTest::newRow("expiring, a hundred at a time") << 100 << true;
}

void tst_TimerSource::descriptorsStayFlat() {
    QFETCH(int, atOnce);
    QFETCH(bool, expiring);
    constexpr int cycles = 10000;

    TimerSource &source = TimerSource::current();
    // The source may make what it needs on its first start.
    source.stop(source.start(1, [] {}));
    QCoreApplication::processEvents();
    const int before = openDescriptors();

    TimerSource::Id last = 0;
    for (int round = 0; round < cycles / atOnce; ++round) {
        int pending = 0;
        for (int i = 0; i < atOnce; ++i) {
            auto id = std::make_shared<TimerSource::Id>();
            *id = source.start(1, [&, id] {
                source.stop(*id);
                --pending;
            });
            QVERIFY(*id > last);
            last = *id;
            ++pending;
            if (!expiring) {
                source.stop(*id);
                --pending;
            }
        }
        if (expiring)
            QVERIFY(runUntil([&] { return pending == 0; }, 10000));
        else if (round % 100 == 0)
            QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    QCOMPARE(openDescriptors(), before);
}

// An error from a handler goes to the error report where the expiry is delivered, and while the
// report is open (a modal box runs its own loop) every countdown, the failed one too, goes on.
void tst_TimerSource::handlerErrorIsReportedAndExpiriesGoOn() {
    TimerSource &source = TimerSource::current();
    int failures = 0;
    int ticks = 0;
    int ticksDuringReport = 0;
    setHandlerErrorReporter([&](const std::exception &error) {
        QCOMPARE(QByteArray(error.what()), "handler failed");
        // Open until five ticks have come, or for ten seconds if they never do.
        const int ticksBefore = ticks;
        QEventLoop box;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            if (ticks - ticksBefore >= 5)
                box.quit();
        });
        poll.start(5);
        QTimer::singleShot(10000, &box, &QEventLoop::quit);
        box.exec();
        ticksDuringReport = ticks - ticksBefore;
    });
    const auto reporterGone = qScopeGuard([] { setHandlerErrorReporter(nullptr); });

    const TimerSource::Id failing = source.start(30, [&] {
        if (++failures == 1)
            throw std::runtime_error("handler failed");
    });
    const TimerSource::Id ticking = source.start(5, [&] { ++ticks; });
    const bool done = runUntil([&] { return failures >= 3; }, 10000);
    source.stop(failing);
    source.stop(ticking);

    QVERIFY(done);
    QVERIFY2(ticksDuringReport >= 5, qPrintable(QString::number(ticksDuringReport)));
}

// The kernel's timer is the one thing that can run out: with no descriptor free the source refuses,
// the timer component reports it as it always has, and the next start tries again.
void tst_TimerSource::refusesWithoutDescriptorAndRetries() {
#ifdef __linux__
    if (!dynamic_cast<KernelTimerSource *>(&TimerSource::current()))
        QSKIP("the event loop's timers need no descriptor");
    KernelTimerSource source;
    TimerSource::setCurrent(&source);
    const auto restore = qScopeGuard([] { TimerSource::setCurrent(nullptr); });
    TTimer timer;
    int expiries = 0;
    timer.setOnTimer([&](QObject *) { ++expiries; });
    timer.setInterval(5);

    rlimit limit{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &limit) == 0);
    const int lowestFree = dup(0);
    QVERIFY(lowestFree >= 0);
    close(lowestFree);
    const int before = openDescriptors();
    {
        rlimit none = limit;
        none.rlim_cur = rlim_t(lowestFree);
        QVERIFY(setrlimit(RLIMIT_NOFILE, &none) == 0);
        const auto raise = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &limit); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, timer.setEnabled(true));
        QVERIFY(timer.enabled());
        QCOMPARE(source.start(5, [] {}), TimerSource::Id(0));
    }
    QCOMPARE(openDescriptors(), before);

    timer.setEnabled(false);
    timer.setEnabled(true);
    QVERIFY(runUntil([&] { return expiries >= 3; }, 10000));
#else
    QSKIP("the kernel's timer is Linux's");
#endif
}

// Once the last countdown has ended, whether it expired or was stopped, the program sleeps: every
// expiry of the kernel's timer is read, so its descriptor is not left readable and the event loop
// is not woken again and again (that would be a whole core until the next start).
void tst_TimerSource::kernelTimerIsQuietOnceCountdownsEnd_data() {
    QTest::addColumn<QString>("plan"); // as above: N, N- (stopped at once), N* (repeating)

    QTest::newRow("one that expired") << "20";
    QTest::newRow("one stopped before its deadline") << "20-";
    QTest::newRow("a repeating one, stopped") << "5*";
    QTest::newRow("a hand-over, as between the phases") << "10 30-";
}

void tst_TimerSource::kernelTimerIsQuietOnceCountdownsEnd() {
#ifdef __linux__
    QFETCH(QString, plan);
    if (!dynamic_cast<KernelTimerSource *>(&TimerSource::current()))
        QSKIP("the event loop's own timers have no descriptor of their own");
    KernelTimerSource source;
    TimerSource::setCurrent(&source);
    const auto restore = qScopeGuard([] { TimerSource::setCurrent(nullptr); });

    int expiries = 0;
    int singles = 0; // that must expire
    QList<TimerSource::Id> repeating;
    for (QString step : plan.split(' ')) {
        const QChar kind = step.back();
        if (kind.isDigit())
            ++singles;
        else
            step.chop(1);
        auto id = std::make_shared<TimerSource::Id>();
        *id = source.start(step.toUInt(), [&, id, kind] {
            ++expiries;
            if (kind != '*')
                source.stop(*id);
        });
        QVERIFY(*id != 0);
        if (kind == '-')
            source.stop(*id);
        if (kind == '*')
            repeating << *id;
    }
    QVERIFY(runUntil([&] { return expiries >= singles + 3 * int(repeating.size()); }, 10000));
    for (TimerSource::Id id : repeating)
        source.stop(id);

    auto *notifier = source.findChild<QSocketNotifier *>();
    QVERIFY(notifier);
    int wakings = 0;
    connect(notifier, &QSocketNotifier::activated, this, [&] { ++wakings; });
    // Past every deadline given above; an alarm still set for a stopped countdown rings once and
    // finds nothing due, and whatever rang has been read once the loop has gone round.
    QTest::qWait(200);
    QCoreApplication::processEvents();
    pollfd readable{int(notifier->socket()), POLLIN, 0};
    QCOMPARE(poll(&readable, 1, 0), 0);
    QVERIFY2(wakings <= 1,
             qPrintable(QString("woken %1 times after the last countdown").arg(wakings)));
    // Then nothing is armed, and nothing wakes the loop.
    wakings = 0;
    QTest::qWait(200);
    QCOMPARE(wakings, 0);
#else
    QSKIP("the kernel's timer is Linux's");
#endif
}

QTEST_GUILESS_MAIN(tst_TimerSource)
#include "tst_timersource.moc"
