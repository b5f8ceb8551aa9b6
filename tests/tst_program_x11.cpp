// The real program in a child process on a real X display: what it does when it cannot start
// as it should (too few file descriptors, no display, a session bus that never answers); the
// signals by which a session ends, which close it as its close box does, end it before its window
// shows, and leave it running when they were ignored at its start; short of file descriptors
// later, it shows each failure in a readable error box and goes on; and Qt's own command-line
// options, given to it, change nothing.
#include "StatedPictures.h"
#include "Unit1.h"
#include "X11Tools.h"
#include "platform/application/TApplication.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <csignal>
#include <optional>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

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

// When the descriptor limit is put on the running program.
enum class Limited { WhileIdle, WhileRunning };
// What the program must do under it.
enum class Outcome { ErrorBox, Runs, RunsOrErrorBox };

// When a session's end reaches the program.
enum class Stage { BeforeTheWindow, ExchangeRunning, ErrorBoxOpen };
// A signal sent this long after exec finds the program in main, past the loading of its libraries
// (about 13 ms here), and long before its window.
constexpr int earlySignalMs = 20;

// Whether the program's window shows, or it runs with no window on this display, in a start-up
// row; otherwise the exit code it must end with.
constexpr int windowShows = -1;
constexpr int runsOffTheDisplay = -2;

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

// How the program under test is started: with a descriptor limit of its own, a signal ignored
// (as nohup, or a shell for a background job, starts it), its environment changed ("NAME=value"
// sets, "NAME" alone unsets), or with arguments.
struct Start {
    rlim_t descriptorLimit = 0;
    int ignoredSignal = 0;
    QStringList environment;
    QStringList arguments;
};

Start withDescriptorLimit(rlim_t limit) {
    Start start;
    start.descriptorLimit = limit;
    return start;
}

Start ignoring(int signal) {
    Start start;
    start.ignoredSignal = signal;
    return start;
}

Start withEnvironment(const QStringList &environment) {
    Start start;
    start.environment = environment;
    return start;
}

// Every X window that a client maps on the screen from now on, seen through a connection of our
// own: the window manager maps a frame for each program window it manages.
class MapWatch {
public:
    MapWatch() {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, screen->root, XCB_CW_EVENT_MASK, &mask);
        sync();
    }
    ~MapWatch() { xcb_disconnect(connection_); }
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    bool anyMapped() {
        sync();
        bool mapped = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
            mapped = mapped || (event->response_type & ~0x80) == XCB_MAP_NOTIFY;
            free(event);
        }
        return mapped;
    }

private:
    // A round trip: every event the server sent before it has arrived.
    void sync() {
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    xcb_connection_t *connection_ = xcb_connect(nullptr, nullptr);
};

// A session bus that takes connections and never answers: a socket that listens, and no one
// behind it.
class SilentBus {
public:
    SilentBus() {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(dir_.filePath("bus"));
        qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
        bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        listen(fd_, 16);
        address_ = "unix:path=" + QString::fromLocal8Bit(path);
    }
    ~SilentBus() { close(fd_); }
    SilentBus(const SilentBus &) = delete;
    SilentBus &operator=(const SilentBus &) = delete;

    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    int fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QString address_;
};

// A session bus of the row's own, as a desktop session has one.
class WorkingBus {
public:
    WorkingBus() {
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(10000))
            address_ = QString::fromLocal8Bit(daemon_.readLine().trimmed());
    }
    ~WorkingBus() {
        daemon_.terminate();
        daemon_.waitForFinished();
    }
    WorkingBus(const WorkingBus &) = delete;
    WorkingBus &operator=(const WorkingBus &) = delete;

    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// The program under test.
class Program {
public:
    explicit Program(const Start &start = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtimeDir_.path());
        for (const QString &entry : start.environment) {
            if (entry.contains('='))
                environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
            else
                environment.remove(entry);
        }
        process_.setProcessEnvironment(environment);
        process_.setChildProcessModifier([start] {
            // Only the standard three descriptors reach the program.
            close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
            if (start.descriptorLimit != 0) {
                const rlimit limit{start.descriptorLimit, start.descriptorLimit};
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            if (start.ignoredSignal != 0)
                signal(start.ignoredSignal, SIG_IGN);
        });
        process_.start(HANDSHAKE_PROGRAM, start.arguments);
        process_.waitForStarted();
        sinceExec_.start();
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

    // What the window shows, its client area from its top-left corner.
    QImage grab() const {
        return QGuiApplication::primaryScreen()
            ->grabWindow(window_.toULongLong())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // Waits until `ms` have passed since exec and the program catches SIGTERM, which it does
    // from the start of main, so that no row depends on how fast a loaded machine loads the
    // libraries.
    bool waitUntilInMainAfter(int ms) {
        QDeadlineTimer deadline(10000);
        while (sinceExec_.elapsed() < ms || !catchesSigterm()) {
            if (deadline.hasExpired() || process_.state() != QProcess::Running)
                return false;
            QThread::usleep(500);
        }
        return true;
    }

    bool endsWithNothingSaid(int exitCode) {
        return process_.waitForFinished(10000) && process_.exitStatus() == QProcess::NormalExit &&
               process_.exitCode() == exitCode && process_.readAllStandardOutput().isEmpty() &&
               process_.readAllStandardError().isEmpty();
    }

    QString pid() const { return QString::number(process_.processId()); }

private:
    static QString title() { return TApplication::titleFromExecutable(HANDSHAKE_PROGRAM); }

    bool catchesSigterm() const {
        QFile status(QString("/proc/%1/status").arg(pid()));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ULL << (SIGTERM - 1));
        return false;
    }

    QTemporaryDir runtimeDir_;
    QProcess process_;
    QElapsedTimer sinceExec_;
    QString window_;
};

} // namespace

Q_DECLARE_METATYPE(Limited)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Start)

class tst_Program : public QObject {
    Q_OBJECT

private slots:
    void startUp_data();
    void startUp();
    void sessionEnd_data();
    void sessionEnd();
    void shortOfDescriptors_data();
    void shortOfDescriptors();
    void qtsOwnOptionsChangeNothing_data();
    void qtsOwnOptionsChangeNothing();
};

// An X display that no server serves.
const QString noSuchDisplay = "DISPLAY=:999";
// The session buses made by the row, in place of the test's own.
const QString silentBus = "DBUS_SESSION_BUS_ADDRESS=silent";
const QString workingBus = "DBUS_SESSION_BUS_ADDRESS=working";

void tst_Program::startUp_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said"); // in its one line on standard error, if anything
    // Free descriptors for the window: 3 + 2 (the signal pipe) + 12 is the least that starts.
    QTest::newRow("descriptor limit 8")
        << withDescriptorLimit(8) << 71 << QByteArray("too few file descriptors");
    QTest::newRow("descriptor limit 14")
        << withDescriptorLimit(14) << 71 << QByteArray("too few file descriptors");
    QTest::newRow("descriptor limit 16")
        << withDescriptorLimit(16) << 71 << QByteArray("too few file descriptors");
    QTest::newRow("descriptor limit 17") << withDescriptorLimit(17) << windowShows << QByteArray();
    QTest::newRow("descriptor limit 40") << withDescriptorLimit(40) << windowShows << QByteArray();
    QTest::newRow("no display") << withEnvironment(
                                       {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                                << 1 << QByteArray("needs a graphical session");
    QTest::newRow("an X display no server answers, X chosen")
        << withEnvironment({noSuchDisplay, "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb"}) << 1
        << QByteArray("needs a graphical session");
    QTest::newRow("no display, the offscreen platform chosen")
        << withEnvironment({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=offscreen"})
        << runsOffTheDisplay << QByteArray();
    QTest::newRow("no Wayland display, Wayland chosen")
        << withEnvironment({"WAYLAND_DISPLAY", "QT_QPA_PLATFORM=wayland"}) << 1
        << QByteArray("needs a graphical session");
    QTest::newRow("a session bus that answers")
        << withEnvironment({workingBus}) << windowShows << QByteArray();
    QTest::newRow("a session bus that never answers")
        << withEnvironment({silentBus}) << windowShows
        << QByteArray("the session bus does not answer");
}

void tst_Program::startUp() {
    QFETCH(Start, start);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);

    std::optional<SilentBus> silent;
    std::optional<WorkingBus> working;
    if (start.environment.contains(silentBus))
        start.environment.replaceInStrings(silentBus, "DBUS_SESSION_BUS_ADDRESS=" +
                                                          silent.emplace().address());
    if (start.environment.contains(workingBus)) {
        QVERIFY2(!working.emplace().address().isEmpty(), "no session bus could be started");
        start.environment.replaceInStrings(workingBus,
                                           "DBUS_SESSION_BUS_ADDRESS=" + working->address());
    }
    Program program(start);
    if (exitCode == runsOffTheDisplay) {
        QVERIFY2(!program.process().waitForFinished(noBoxWatch), "the program ended at start");
        QCOMPARE(kill(pid_t(program.process().processId()), SIGTERM), 0);
        QVERIFY(program.process().waitForFinished(10000));
        QCOMPARE(program.process().exitCode(), 0);
    } else if (exitCode != windowShows) {
        QVERIFY(program.process().waitForFinished(10000));
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), exitCode);
    } else {
        QVERIFY2(program.showsItsWindow(), "the program's window never showed");
        program.closeWindow();
        QVERIFY2(program.process().waitForFinished(10000), "the program did not end on closing");
        QCOMPARE(program.process().exitCode(), 0);
    }
    const QByteArray error = program.process().readAllStandardError();
    if (said.isEmpty()) {
        QCOMPARE(error, QByteArray());
    } else {
        QCOMPARE(error.count('\n'), 1);
        QVERIFY2(error.contains(said), error.constData());
        if (said.startsWith("needs"))
            QVERIFY2(error.contains("DISPLAY") && error.contains("WAYLAND_DISPLAY"),
                     error.constData());
    }
}

void tst_Program::sessionEnd_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<bool>("ignoredAtStart");
    using enum Stage;
    for (const auto &[name, signal] : {std::pair{"SIGTERM", SIGTERM}, std::pair{"SIGINT", SIGINT},
                                       std::pair{"SIGHUP", SIGHUP}}) {
        QTest::addRow("%s, 20 ms after exec", name) << signal << BeforeTheWindow << false;
        QTest::addRow("%s, exchange running", name) << signal << ExchangeRunning << false;
        QTest::addRow("%s, error box open", name) << signal << ErrorBoxOpen << false;
    }
    QTest::newRow("SIGHUP ignored at start (nohup), 20 ms after exec")
        << SIGHUP << BeforeTheWindow << true;
    QTest::newRow("SIGHUP ignored at start (nohup), exchange running")
        << SIGHUP << ExchangeRunning << true;
    QTest::newRow("SIGINT ignored at start (a background job), exchange running")
        << SIGINT << ExchangeRunning << true;
}

void tst_Program::sessionEnd() {
    QFETCH(int, signal);
    QFETCH(Stage, stage);
    QFETCH(bool, ignoredAtStart);

    if (stage == Stage::ErrorBoxOpen && !canRunWithoutSpareDescriptor)
        QSKIP("the sanitizers need descriptors of their own");
    MapWatch maps;
    Program program(ignoring(ignoredAtStart ? signal : 0));
    if (stage == Stage::BeforeTheWindow) {
        QVERIFY2(program.waitUntilInMainAfter(earlySignalMs), "the program never reached main");
    } else {
        QVERIFY2(program.showsItsWindow(), "the program's window never showed");
        if (stage == Stage::ErrorBoxOpen)
            QVERIFY(program.limitDescriptors(descriptorsInUse));
        program.click(startButton);
        if (stage == Stage::ErrorBoxOpen)
            QVERIFY2(!program.waitForErrorBox(boxTimeout).isEmpty(), "no error box");
        else
            QTest::qWait(intoTheExchange);
    }
    // A pid of 0 would signal the test's whole process group.
    QVERIFY2(program.process().state() == QProcess::Running, "the program ended on its own");
    QCOMPARE(kill(pid_t(program.process().processId()), signal), 0);
    if (ignoredAtStart) {
        QVERIFY2(!program.process().waitForFinished(noBoxWatch), "the ignored signal ended it");
        QVERIFY2(program.showsItsWindow(), "the program's window is gone");
        program.closeWindow();
    }
    QVERIFY2(program.endsWithNothingSaid(0), "did not end with exit code 0 and nothing said");
    if (stage == Stage::BeforeTheWindow && !ignoredAtStart)
        QVERIFY2(!maps.anyMapped(), "a window showed before the program ended");
}

void tst_Program::shortOfDescriptors_data() {
    QTest::addColumn<Limited>("when");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("idleMs"); // between lowering the limit and the first click
    QTest::addColumn<Outcome>("outcome");
    using enum Limited;
    using enum Outcome;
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
    if (outcome != Outcome::Runs && !canRunWithoutSpareDescriptor)
        QSKIP("the sanitizers need descriptors of their own");

    Program program;
    QVERIFY2(program.showsItsWindow(), "the program's window never showed");
    if (when == Limited::WhileRunning) {
        program.click(startButton);
        QTest::qWait(intoTheExchange);
    }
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

// The program takes no command line. Qt reads options of its own from one (-reverse would mirror
// the window, -platform and -style choose another platform and style); given to the program, they
// must change nothing: the window opens on this display with the pictures where the layout puts
// them, and its buttons as this session's style draws them.
void tst_Program::qtsOwnOptionsChangeNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("-reverse") << QStringList{"-reverse"};
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"};
    QTest::newRow("-style windows") << QStringList{"-style", "windows"};
    QTest::newRow("all three, and a stray word")
        << QStringList{"-reverse", "-style", "windows", "-platform", "offscreen", "word"};
}

void tst_Program::qtsOwnOptionsChangeNothing() {
    QFETCH(QStringList, arguments);
    Start start;
    start.arguments = arguments;
    Program program(start);
    QVERIFY2(program.showsItsWindow(), "the program's window never showed on this display");
    // Away from the buttons, which a pointer on them would light up.
    x11Tool("xdotool", {"mousemove", "0", "0"});

    // The Idle pictures at their places in the client area, less the columns the blocks cover.
    const struct {
        const char *name;
        QImage picture;
        QRect visible; // in the client area
    } pictures[] = {
        {"bus", stated::bus(stated::black), {121, 72, 150, 264}},
        {"control arrow", stated::controlArrow(stated::black), {441, 168, 127, 9}},
        {"readiness arrow", stated::readinessArrow(stated::black), {441, 264, 127, 9}},
        {"disc", stated::disc(stated::black), {608, 160, 64, 56}},
    };
    const QPoint origins[] = {{120, 72}, {440, 168}, {440, 264}, {608, 160}};
    // The Stop button on its block as this session's style draws it for the window (not focused:
    // Start has the focus).
    TForm1 reference;
    const QImage stop = reference.Panel3->grab(reference.Button2->geometry())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    const QRect stopBox(568 + 80, 72 + 200, 41, 41);
    QString report;
    const bool asLaidOut = QTest::qWaitFor([&] {
        const QImage shown = program.grab();
        report.clear();
        for (int i = 0; i < 4; ++i) {
            const QRect box = pictures[i].visible;
            for (int y = box.top(); y <= box.bottom() && report.isEmpty(); ++y)
                for (int x = box.left(); x <= box.right() && report.isEmpty(); ++x)
                    if (!shown.rect().contains(x, y) ||
                        shown.pixel(x, y) != pictures[i].picture.pixel(QPoint(x, y) - origins[i]))
                        report =
                            QString("%1 differs at (%2, %3)").arg(pictures[i].name).arg(x).arg(y);
        }
        if (report.isEmpty() && shown.copy(stopBox) != stop)
            report = "Stop is not drawn as this session's style draws it";
        return report.isEmpty();
    });
    QVERIFY2(asLaidOut, qPrintable(report));
    program.closeWindow();
    QVERIFY2(program.endsWithNothingSaid(0), "did not end with exit code 0 and nothing said");
}

QTEST_MAIN(tst_Program)

#include "tst_program_x11.moc"
