// The real program in a child process on a real X display: the signals by which a session ends
// close it as its close box does, and short of file descriptors it either refuses to start, in a
// line of its own, or shows each failure in a readable error box and goes on.
#include "X11Tools.h"
#include "platform/application/TApplication.h"

#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

namespace {

// Start and Stop, at their centres in the main window's client area (panel corner plus box).
const QPoint startButton(568 + 24 + 20, 72 + 200 + 20);
const QPoint stopButton(568 + 80 + 20, 72 + 200 + 20);

// How long a box may take to appear, or to go once dismissed, on a loaded 2-core machine.
constexpr int boxTimeout = 5000;
// How long we watch for a box that must not come.
constexpr int noBoxWatch = 1500;
// Past the start delay: the exchange's phases run.
constexpr int intoTheExchange = 700;

// When the descriptor limit is put on the program.
enum class Limited { AtStart, WhileIdle, WhileRunning };
// What the program must do under it.
enum class Outcome { EndsAtOnce, ErrorBox, Runs, RunsOrErrorBox };

// Qt's worker threads end after 30 s idle, and a new one needs a descriptor.
constexpr int pastWorkerThreadsExpiry = 32000;

// The sanitizers' run-time type check opens a pipe on each new type it meets, and so reports a
// false error in a process that has no descriptor to spare.
#ifdef HANDSHAKE_SANITIZED
constexpr bool canRunWithoutSpareDescriptor = false;
#else
constexpr bool canRunWithoutSpareDescriptor = true;
#endif

// Limit 0 in the table: the descriptors in use at that moment, so that not one more can be opened.
constexpr int descriptorsInUse = 0;

// The stop icon's red, the box's light face and dark lettering: a box drawn, not a blank buffer.
bool looksReadable(const QImage &box) {
    int red = 0;
    int light = 0;
    int dark = 0;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) {
            const QRgb pixel = box.pixel(x, y);
            if (qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
                ++red;
            else if (qGray(pixel) > 200)
                ++light;
            else if (qGray(pixel) < 100)
                ++dark;
        }
    return red >= 30 && dark >= 30 && light >= box.width() * box.height() / 2;
}

// The program under test, started with a descriptor limit of its own if one is given.
class Program {
public:
    explicit Program(rlim_t startLimit = 0) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtimeDir_.path());
        process_.setProcessEnvironment(environment);
        if (startLimit != 0)
            process_.setChildProcessModifier([startLimit] {
                const rlimit limit{startLimit, startLimit};
                setrlimit(RLIMIT_NOFILE, &limit);
            });
        process_.start(HANDSHAKE_PROGRAM, {});
    }

    ~Program() {
        // Only when a check failed with the program still running.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QProcess &process() { return process_; }

    bool showsItsWindow() {
        window_ = waitForWindow({"--pid", pid(), "--name", "^Form1$"});
        if (window_.isEmpty())
            return false;
        x11Tool("xdotool", {"windowactivate", "--sync", window_});
        return waitForKeyboardFocus(window_);
    }

    void click(QPoint at) {
        x11Tool("xdotool", {"mousemove", "--window", window_, QString::number(at.x()),
                            QString::number(at.y()), "click", "1"});
    }

    // Lowers the limit of the running program, as `prlimit --pid` does.
    bool limitDescriptors(int limit) {
        rlim_t newLimit = limit;
        if (limit == descriptorsInUse) {
            // A new descriptor takes the lowest free number, and is refused at or past the limit.
            newLimit = 0;
            while (QFile::exists(QString("/proc/%1/fd/%2").arg(pid()).arg(newLimit)))
                ++newLimit;
        }
        const rlimit lowered{newLimit, newLimit};
        return prlimit(pid_t(process_.processId()), RLIMIT_NOFILE, &lowered, nullptr) == 0;
    }

    // The program's error box (captioned with its title, as the main window's icon is named, so
    // the main window is passed over), or an empty string if none shows in time.
    QString waitForErrorBox(int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        do {
            const QStringList found =
                x11Tool("xdotool", {"search", "--onlyvisible", "--pid", pid(), "--name",
                                    "^" + QRegularExpression::escape(title()) + "$"})
                    .split('\n', Qt::SkipEmptyParts);
            for (const QString &window : found)
                if (window != window_)
                    return window;
            QTest::qWait(50);
        } while (!deadline.hasExpired());
        return {};
    }

    static bool showsReadably(const QString &box) {
        QDeadlineTimer deadline(boxTimeout);
        while (!looksReadable(
            QGuiApplication::primaryScreen()->grabWindow(box.toULongLong()).toImage())) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    // A real key press, as a user answers the box.
    bool dismissWithReturn(const QString &box) {
        x11Tool("xdotool", {"windowactivate", "--sync", box});
        if (!waitForKeyboardFocus(box))
            return false;
        x11Tool("xdotool", {"key", "Return"});
        return QTest::qWaitFor([&] { return waitForErrorBox(0).isEmpty(); }, boxTimeout);
    }

    void closeWindow() { x11Tool("wmctrl", {"-i", "-c", window_}); }

    QString pid() const { return QString::number(process_.processId()); }

private:
    static QString title() { return TApplication::titleFromExecutable(HANDSHAKE_PROGRAM); }

    QTemporaryDir runtimeDir_;
    QProcess process_;
    QString window_;
};

} // namespace

Q_DECLARE_METATYPE(Limited)
Q_DECLARE_METATYPE(Outcome)

class tst_Program : public QObject {
    Q_OBJECT

private slots:
    void sessionEndClosesTheWindow_data();
    void sessionEndClosesTheWindow();
    void shortOfDescriptors_data();
    void shortOfDescriptors();
};

void tst_Program::sessionEndClosesTheWindow_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("errorBoxOpen");
    for (const auto &[name, signal] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGINT", SIGINT},
                                       std::pair{"SIGHUP", SIGHUP}}) {
        QTest::addRow("%s, exchange running", name) << signal << false;
        QTest::addRow("%s, error box open", name) << signal << true;
    }
}

void tst_Program::sessionEndClosesTheWindow() {
    QFETCH(int, signal);
    QFETCH(bool, errorBoxOpen);

    if (errorBoxOpen && !canRunWithoutSpareDescriptor)
        QSKIP("the sanitizers need descriptors of their own");
    Program program;
    QVERIFY2(program.showsItsWindow(), "the program's window never showed");
    if (errorBoxOpen)
        QVERIFY(program.limitDescriptors(descriptorsInUse));
    program.click(startButton);
    if (errorBoxOpen)
        QVERIFY2(!program.waitForErrorBox(boxTimeout).isEmpty(), "no error box");
    else
        QTest::qWait(intoTheExchange);
    // A pid of 0 would signal the test's whole process group.
    QVERIFY2(program.process().state() == QProcess::Running, "the program ended on its own");
    QCOMPARE(kill(pid_t(program.process().processId()), signal), 0);
    QVERIFY2(program.process().waitForFinished(10000), "the program did not end on the signal");
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    QCOMPARE(program.process().readAllStandardError(), QByteArray());
    QCOMPARE(program.process().readAllStandardOutput(), QByteArray());
}

void tst_Program::shortOfDescriptors_data() {
    QTest::addColumn<Limited>("when");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("idleMs"); // between lowering the limit and the first click
    QTest::addColumn<Outcome>("outcome");
    using enum Limited;
    using enum Outcome;
    // Too few for a window and its error box.
    QTest::newRow("started at 8") << AtStart << 8 << 0 << EndsAtOnce;
    QTest::newRow("started at 10") << AtStart << 10 << 0 << EndsAtOnce;
    QTest::newRow("started at 40") << AtStart << 40 << 0 << Runs;
    // Start then needs a descriptor for its countdown and cannot have it.
    QTest::newRow("lowered to 8, idle") << WhileIdle << 8 << 0 << ErrorBox;
    QTest::newRow("lowered to those in use, idle")
        << WhileIdle << descriptorsInUse << 0 << ErrorBox;
    QTest::newRow("lowered to those in use, idle past the worker threads' end")
        << WhileIdle << descriptorsInUse << pastWorkerThreadsExpiry << ErrorBox;
    // A running exchange needs no new descriptor if its timers keep theirs or hand them on.
    QTest::newRow("lowered to 8, running") << WhileRunning << 8 << 0 << RunsOrErrorBox;
    QTest::newRow("lowered to those in use, running")
        << WhileRunning << descriptorsInUse << 0 << RunsOrErrorBox;
    QTest::newRow("lowered to 40, idle") << WhileIdle << 40 << 0 << Runs;
}

void tst_Program::shortOfDescriptors() {
    QFETCH(Limited, when);
    QFETCH(int, limit);
    QFETCH(int, idleMs);
    QFETCH(Outcome, outcome);
    if (when != Limited::AtStart && outcome != Outcome::Runs && !canRunWithoutSpareDescriptor)
        QSKIP("the sanitizers need descriptors of their own");

    Program program(when == Limited::AtStart ? rlim_t(limit) : 0);
    if (outcome == Outcome::EndsAtOnce) {
        QVERIFY(program.process().waitForFinished(10000));
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), TApplication::tooFewDescriptorsExitCode);
        const QByteArray said = program.process().readAllStandardError();
        QCOMPARE(said.count('\n'), 1);
        QVERIFY2(said.contains("too few file descriptors"), said.constData());
        return;
    }
    QVERIFY2(program.showsItsWindow(), "the program's window never showed");
    if (when == Limited::WhileRunning) {
        program.click(startButton);
        QTest::qWait(intoTheExchange);
    }
    if (when != Limited::AtStart)
        QVERIFY(program.limitDescriptors(limit));
    QTest::qWait(idleMs);
    // Twice: the box must find its descriptors again after it has been dismissed once. A refused
    // timer asks again only after it has been disabled, hence Stop before Start.
    for (int round = 0; round < 2; ++round) {
        if (round > 0 || when != Limited::WhileRunning) {
            program.click(stopButton);
            program.click(startButton);
        }
        const QString box =
            program.waitForErrorBox(outcome == Outcome::ErrorBox ? boxTimeout : noBoxWatch);
        if (box.isEmpty()) {
            QVERIFY2(outcome != Outcome::ErrorBox, "no error box");
            continue;
        }
        QVERIFY2(outcome != Outcome::Runs, "an error box appeared");
        QVERIFY2(Program::showsReadably(box), "the error box stayed blank");
        QVERIFY2(program.dismissWithReturn(box), "Return did not dismiss the error box");
    }
    program.closeWindow();
    QVERIFY2(program.process().waitForFinished(10000), "the program did not end on closing");
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
}

QTEST_MAIN(tst_Program)

#include "tst_program_x11.moc"
