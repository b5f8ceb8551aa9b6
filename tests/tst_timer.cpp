#include "ManualTimerSource.h"
#include "platform/timers/QueuedTimerSource.h"
#include "platform/timers/TTimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

const char *const refusal = "Not enough timers available";

// Runs `call`, which must throw the refusal if `refused` and must not throw otherwise.
template <typename Call> bool throwsRefusal(Call call) {
    try {
        call();
    } catch (const std::runtime_error &error) {
        if (QByteArray(error.what()) != refusal)
            qWarning("unexpected error: %s", error.what());
        return QByteArray(error.what()) == refusal;
    }
    return false;
}

// The system sources' queue on a clock the test moves: the alarm rings when the test says, as
// late as an event loop busy elsewhere would come to it.
class DrivenQueue final : public QueuedTimerSource {
public:
    static constexpr Nanoseconds msec = 1'000'000;

    // The clock stands at `ms`; the alarm rings if it was set, due or not.
    void ringAt(double ms) {
        now_ = Nanoseconds(ms * msec);
        if (alarm_)
            alarmRang();
    }
    // Where the alarm is set, in ms, or -1.
    double alarm() const { return alarm_ ? double(*alarm_) / msec : -1; }

protected:
    bool setUpAlarm() override { return true; }
    Nanoseconds currentTime() const override { return now_; }
    void setAlarm(std::optional<Nanoseconds> deadline) override { alarm_ = deadline; }

private:
    Nanoseconds now_ = 0;
    std::optional<Nanoseconds> alarm_;
};

} // namespace

class tst_Timer : public QObject {
    Q_OBJECT
private slots:
    void operations_data();
    void operations();

    void repeatingKeepsOneCountdown_data();
    void repeatingKeepsOneCountdown();

    void handlerDisablingItselfRunsOnce_data();
    void handlerDisablingItselfRunsOnce();
    void handlerRetimingItself();
    void handlerReplacingItself();
    void handlerDestroyingItself();
    void handlerDestroyingAnotherDueAtTheSameTime();
    void phaseTimersHandOver_data();
    void phaseTimersHandOver();

    void countdownStopsOnTheSourceThatStartedIt();
    void queueKeepsThePhaseOfRepeatingCountdowns_data();
    void queueKeepsThePhaseOfRepeatingCountdowns();
    void queueDeliversDueCountdownsInDeadlineOrder();
    void systemClockSanity();
};

// Each script is a sequence of operations on one timer that has a recording handler, on a driven
// clock starting at 0:
//   e / d      enable / disable          iN   set the interval to N ms
//   +N         let N ms pass             h+ / h-  give a (new) handler / remove the handler
//   r+ / r-    source refuses / supplies countdowns
//   x          destroy the timer
// An operation ending in '!' must throw the refusal; any other must not throw. Whatever happens,
// e, d and iN leave the timer with the flag or interval just given.
void tst_Timer::operations_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<qint64>>("expiries");
    QTest::addColumn<bool>("countdown"); // whether the timer holds a countdown at the end

    using L = QList<qint64>;
    // clang-format off
    QTest::newRow("new timer is disabled") << "+5000" << L{} << false;
    QTest::newRow("default interval is 1000") << "e +2500" << L{1000, 2000} << true;
    QTest::newRow("periodic from enabling") << "i400 +100 e +1000" << L{500, 900} << true;
    QTest::newRow("enable twice keeps the countdown") << "i400 e +300 e +500" << L{400, 800} << true;
    QTest::newRow("disable cancels") << "i400 e +399 d +1000" << L{} << false;
    QTest::newRow("re-enable restarts") << "i400 e +300 d +100 e +500" << L{800} << true;
    QTest::newRow("same interval keeps the countdown") << "i400 e +300 i400 +200" << L{400} << true;
    QTest::newRow("new interval restarts from now") << "i400 e +300 i500 +900" << L{800} << true;
    QTest::newRow("new interval while disabled") << "i400 +300 i500 e +1100" << L{800, 1300} << true;
    QTest::newRow("interval 0 never expires") << "i0 e +10000" << L{} << false;
    QTest::newRow("0 then non-zero counts from then") << "i0 e +1000 i250 +600" << L{1250, 1500} << true;
    QTest::newRow("non-zero then 0 stops") << "i400 e +300 i0 +1000" << L{} << false;
    QTest::newRow("1 ms") << "i1 e +3" << L{1, 2, 3} << true;

    QTest::newRow("INT_MAX") << "i2147483647 e +4294967294" << L{2147483647, 4294967294} << true;
    QTest::newRow("INT_MAX + 1") << "i2147483648 e +4294967296" << L{2147483648, 4294967296} << true;
    QTest::newRow("4294967286") << "i4294967286 e +8589934572" << L{4294967286, 8589934572} << true;
    QTest::newRow("UINT32_MAX") << "i4294967295 e +8589934590" << L{4294967295, 8589934590} << true;
    QTest::newRow("long interval re-timed midway")
        << "i4294967286 e +3000000000 i1000 +2500" << L{3000001000, 3000002000} << true;
    QTest::newRow("long interval disabled midway")
        << "i4294967286 e +3000000000 d +5000000000" << L{} << false;

    QTest::newRow("no handler, no countdown") << "h- i400 e +1000" << L{} << false;
    QTest::newRow("handler given counts from then") << "h- i400 e +300 h+ +500" << L{700} << true;
    QTest::newRow("handler removed stops") << "i400 e +300 h- +1000" << L{} << false;
    QTest::newRow("handler replaced keeps the countdown") << "i400 e +300 h+ +200" << L{400} << true;

    QTest::newRow("destroyed while enabled") << "i400 e +300 x +1000" << L{} << false;
    QTest::newRow("destroyed midway through a long interval")
        << "i4294967286 e +3000000000 x +2000000000" << L{} << false;

    QTest::newRow("refused enable keeps the flag") << "i400 r+ e! r- +1000" << L{} << false;
    QTest::newRow("refused, enable again does nothing") << "i400 r+ e! r- e +1000" << L{} << false;
    QTest::newRow("refused, disable and enable ask again") << "i400 r+ e! d e! r- d e +1000" << L{400, 800} << true;
    QTest::newRow("refused, different interval asks again") << "i400 r+ e! i500! r- i600 +1300" << L{600, 1200} << true;
    QTest::newRow("refused, same interval does not") << "i400 r+ e! r- i400 +1000" << L{} << false;
    QTest::newRow("refused, handler removed and given again does not ask") << "i400 r+ e! r- h- h+ +1000" << L{} << false;
    QTest::newRow("refused, 0 then non-zero asks again") << "i400 r+ e! r- i0 +100 i300 +700" << L{400, 700} << true;
    QTest::newRow("refused re-timing cancels the old countdown") << "i400 e +100 r+ i500! r- i500 +1000" << L{} << false;
    QTest::newRow("refused on being given a handler") << "h- i400 r+ e h+! r- e +1000" << L{} << false;
    QTest::newRow("refusing later spares a running long interval")
        << "i4294967286 e r+ +8589934572 r-" << L{4294967286, 8589934572} << true;
    // clang-format on
}

void tst_Timer::operations() {
    QFETCH(QString, script);
    QFETCH(QList<qint64>, expiries);
    QFETCH(bool, countdown);

    ManualTimerSource clock;
    auto timer = std::make_unique<TTimer>();
    QList<qint64> seen;
    const auto record = [&](QObject *sender) {
        QCOMPARE(sender, timer.get());
        seen << clock.now();
    };
    timer->setOnTimer(record);

    for (QString op : script.split(' ')) {
        const bool mustRefuse = op.endsWith('!');
        if (mustRefuse)
            op.chop(1);
        const auto apply = [&] {
            if (op == "e")
                timer->setEnabled(true);
            else if (op == "d")
                timer->setEnabled(false);
            else if (op.startsWith('i'))
                timer->setInterval(op.mid(1).toUInt());
            else if (op.startsWith('+'))
                clock.advance(op.mid(1).toLongLong());
            else if (op == "h+")
                timer->setOnTimer(record);
            else if (op == "h-")
                timer->setOnTimer(nullptr);
            else if (op == "r+" || op == "r-")
                clock.setRefusing(op == "r+");
            else if (op == "x")
                timer.reset();
            else
                QFAIL(qPrintable("bad operation " + op));
        };
        QVERIFY2(throwsRefusal(apply) == mustRefuse, qPrintable(op));
        if (op == "e" || op == "d")
            QCOMPARE(timer->enabled(), op == "e");
        else if (op.startsWith('i'))
            QCOMPARE(timer->interval(), op.mid(1).toUInt());
    }

    QCOMPARE(seen, expiries);
    QCOMPARE(clock.running(), countdown ? 1 : 0);
}

// A repeating timer must not start a new countdown each period: on the system's clock every restart
// would add the delivery's latency to the period. The longest interval is one countdown too.
void tst_Timer::repeatingKeepsOneCountdown_data() {
    QTest::addColumn<quint32>("interval");
    QTest::newRow("400") << 400u;
    QTest::newRow("UINT32_MAX") << 4294967295u;
}

void tst_Timer::repeatingKeepsOneCountdown() {
    QFETCH(quint32, interval);

    ManualTimerSource clock;
    TTimer timer;
    int calls = 0;
    timer.setOnTimer([&](QObject *) { ++calls; });
    timer.setInterval(interval);
    timer.setEnabled(true);
    clock.advance(10 * qint64(interval));

    QCOMPARE(calls, 10);
    QCOMPARE(clock.started(), 1);
}

// The program's timer handlers disable their own timer, which must leave nothing running.
void tst_Timer::handlerDisablingItselfRunsOnce_data() {
    QTest::addColumn<quint32>("interval");

    QTest::newRow("400") << 400u;
    QTest::newRow("long") << 4294967286u;
}

void tst_Timer::handlerDisablingItselfRunsOnce() {
    QFETCH(quint32, interval);

    ManualTimerSource clock;
    TTimer timer;
    QList<qint64> seen;
    timer.setOnTimer([&](QObject *) {
        seen << clock.now();
        timer.setEnabled(false);
    });
    timer.setInterval(interval);
    timer.setEnabled(true);
    clock.advance(3 * qint64(interval));

    QCOMPARE(seen, QList<qint64>{interval});
    QCOMPARE(clock.running(), 0);
    QVERIFY(!timer.enabled());
}

void tst_Timer::handlerRetimingItself() {
    ManualTimerSource clock;
    TTimer timer;
    QList<qint64> seen;
    timer.setOnTimer([&](QObject *) {
        seen << clock.now();
        timer.setInterval(timer.interval() * 2);
    });
    timer.setInterval(100);
    timer.setEnabled(true);
    clock.advance(2000);

    QCOMPARE(seen, (QList<qint64>{100, 300, 700, 1500}));
    QCOMPARE(clock.running(), 1);
}

void tst_Timer::handlerReplacingItself() {
    ManualTimerSource clock;
    TTimer timer;
    QStringList seen;
    // The first handler's state must survive its own replacement until its call has ended.
    auto name = std::make_shared<QString>("first");
    timer.setOnTimer([&, name](QObject *) {
        timer.setOnTimer([&](QObject *) { seen << "second"; });
        seen << *name;
    });
    name.reset();
    timer.setInterval(100);
    timer.setEnabled(true);
    clock.advance(250);

    QCOMPARE(seen, (QStringList{"first", "second"}));
}

void tst_Timer::handlerDestroyingItself() {
    ManualTimerSource clock;
    auto *timer = new TTimer;
    int calls = 0;
    timer->setOnTimer([&](QObject *sender) {
        ++calls;
        delete sender;
    });
    timer->setInterval(400);
    timer->setEnabled(true);
    clock.advance(1200);

    QCOMPARE(calls, 1);
    QCOMPARE(clock.running(), 0);
}

void tst_Timer::handlerDestroyingAnotherDueAtTheSameTime() {
    ManualTimerSource clock;
    TTimer first;
    auto second = std::make_unique<TTimer>();
    QStringList seen;
    first.setOnTimer([&](QObject *) {
        seen << "first";
        second.reset();
    });
    second->setOnTimer([&](QObject *) { seen << "second"; });
    for (TTimer *timer : {&first, second.get()}) {
        timer->setInterval(400);
        timer->setEnabled(true);
    }
    clock.advance(1000);

    QCOMPARE(seen, (QStringList{"first", "first"}));
}

// Two timers whose handlers each disable their own and enable the other, as the exchange's phase
// timers do. When both run at first, the one that expires first finds the other already running,
// and that one keeps its countdown.
void tst_Timer::phaseTimersHandOver_data() {
    QTest::addColumn<bool>("bothRunning");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("alternating") << false
                                 << QStringList{"A@400", "B@700", "A@1100", "B@1400", "A@1800"};
    QTest::newRow("both running") << true << QStringList{"B@300",  "A@400",  "B@700",
                                                         "A@1100", "B@1400", "A@1800"};
}

void tst_Timer::phaseTimersHandOver() {
    QFETCH(bool, bothRunning);
    QFETCH(QStringList, expected);

    ManualTimerSource clock;
    TTimer a;
    TTimer b;
    QStringList seen;
    a.setInterval(400);
    b.setInterval(300);
    a.setOnTimer([&](QObject *) {
        seen << QString("A@%1").arg(clock.now());
        a.setEnabled(false);
        b.setEnabled(true);
    });
    b.setOnTimer([&](QObject *) {
        seen << QString("B@%1").arg(clock.now());
        b.setEnabled(false);
        a.setEnabled(true);
    });
    a.setEnabled(true);
    b.setEnabled(bothRunning);
    clock.advance(2000);

    QCOMPARE(seen, expected);
}

// A countdown belongs to the source that was current when it started, whatever is current later.
void tst_Timer::countdownStopsOnTheSourceThatStartedIt() {
    ManualTimerSource first;
    ManualTimerSource second;
    TTimer timer;
    TTimer other;
    for (TTimer *t : {&timer, &other}) {
        t->setOnTimer([](QObject *) {});
        t->setInterval(400);
    }
    TimerSource::setCurrent(&first);
    timer.setEnabled(true);
    TimerSource::setCurrent(&second);
    other.setEnabled(true); // its countdown has the same id on this source as timer's on the first

    timer.setEnabled(false);
    QCOMPARE(first.running(), 0);
    QCOMPARE(second.running(), 1);
    timer.setEnabled(true);
    QCOMPARE(first.running(), 0);
    QCOMPARE(second.running(), 2);
}

// However late each expiry is delivered, the n-th deadline of a repeating countdown is n periods
// after its start: a period counts from the previous deadline, never from the delivery, and
// periods missed while the loop was busy count as one.
void tst_Timer::queueKeepsThePhaseOfRepeatingCountdowns_data() {
    QTest::addColumn<quint32>("period");
    QTest::addColumn<QList<double>>("rings");  // when the alarm rings, in ms from the start
    QTest::addColumn<QList<double>>("alarms"); // where it is set after each ring
    QTest::addColumn<int>("expiries");

    using L = QList<double>;
    QTest::newRow("on time") << 400u << L{400, 800, 1200, 1600} << L{800, 1200, 1600, 2000} << 4;
    QTest::newRow("a fraction of a millisecond late")
        << 400u << L{400.25, 800.25, 1200.25, 1600.25} << L{800, 1200, 1600, 2000} << 4;
    QTest::newRow("late by varying amounts")
        << 400u << L{401, 807, 1350, 1600.5, 2399} << L{800, 1200, 1600, 2000, 2400} << 5;
    QTest::newRow("1 ms, each a little late")
        << 1u << L{1.3, 2.3, 3.3, 4.3, 5.3, 6.3} << L{2, 3, 4, 5, 6, 7} << 6;
    QTest::newRow("missed periods count as one")
        << 400u << L{400, 1500, 1600, 2000} << L{800, 1600, 2000, 2400} << 4;
    QTest::newRow("rung early, nothing due") << 400u << L{399, 400} << L{400, 800} << 1;
}

void tst_Timer::queueKeepsThePhaseOfRepeatingCountdowns() {
    QFETCH(quint32, period);
    QFETCH(QList<double>, rings);
    QFETCH(QList<double>, alarms);
    QFETCH(int, expiries);

    DrivenQueue queue;
    int seen = 0;
    const TimerSource::Id id = queue.start(period, [&] { ++seen; });
    QCOMPARE(queue.alarm(), double(period));
    for (qsizetype i = 0; i < rings.size(); ++i) {
        queue.ringAt(rings[i]);
        QVERIFY2(queue.alarm() == alarms[i],
                 qPrintable(QString("after the ring at %1 ms the alarm is at %2 ms, not %3 ms")
                                .arg(rings[i])
                                .arg(queue.alarm())
                                .arg(alarms[i])));
    }
    QCOMPARE(seen, expiries);
    queue.stop(id);
}

// Of countdowns due at one ring, the earliest deadline comes first, then the one started first;
// one stopped by an earlier call of the same ring never comes.
void tst_Timer::queueDeliversDueCountdownsInDeadlineOrder() {
    DrivenQueue queue;
    QStringList seen;
    TimerSource::Id stopped = 0;
    const auto record = [&](const char *name) {
        return [&, name] {
            seen << name;
            if (QByteArray(name) == "30")
                queue.stop(stopped);
        };
    };
    const TimerSource::Id ids[] = {queue.start(50, record("50")), queue.start(30, record("30")),
                                   queue.start(10, record("10")), queue.start(30, record("30 too")),
                                   (stopped = queue.start(40, record("40")))};
    queue.ringAt(60); // all due; 10 has missed five periods, which count as one
    QCOMPARE(seen, (QStringList{"10", "30", "30 too", "50"}));
    QCOMPARE(queue.alarm(), 70.);
    for (TimerSource::Id id : ids)
        queue.stop(id);
}

// The system's clock, once: a timer must really expire from the event loop. The bounds are wide
// on purpose; the driven clock tests the timing.
void tst_Timer::systemClockSanity() {
    TimerSource::setCurrent(nullptr);
    TTimer timer;
    QElapsedTimer elapsed;
    QList<qint64> seen;
    timer.setOnTimer([&](QObject *) {
        seen << elapsed.elapsed();
        timer.setEnabled(false);
    });
    timer.setInterval(50);

    QEventLoop loop;
    QTimer::singleShot(1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    elapsed.start();
    timer.setEnabled(true);
    loop.exec();

    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen[0] >= 45 && seen[0] < 900, qPrintable(QString::number(seen[0])));
}

QTEST_GUILESS_MAIN(tst_Timer)
#include "tst_timer.moc"
