// The real program in a child process on a real X display: what it does when it cannot start
// as it should (too few file descriptors, standard ones closed, no display or no platform for it,
// a session or accessibility bus that answers half or nothing, a stopped accessibility registry);
// the signals by which a session ends, which close it as its close box does, end it before its
// window shows, and leave it running when they were ignored at its start; short of file descriptors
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
// Inside the device's disc, and on the face of its panel beside it.
const QPoint discPixel(568 + 40 + 32, 72 + 88 + 29);
const QPoint panelPixel(568 + 10, 72 + 10);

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

// How long after exec the first frame of a start-up edge may come. The goal is 1.5 s (about 1.1 s
// with a bus that answers half, timed by bench_startup --alone); this holds on a loaded 2-core
// machine with the sanitizers, and still tells it from the 25 s and endless waits of a bus or
// registry that Qt would wait on.
constexpr int firstFrameBoundMs = 3000;
// A signal to a running window ends it at once; this much, on a loaded machine.
constexpr int endsAtOnceMs = 2000;
// How long the registry may take, once it runs again, to have heard of the program.
constexpr int announcedWithinMs = 5000;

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
    bool standardDescriptorsClosed = false;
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

// As `sh -c 'exec handshake <&- >&- 2>&-'` starts it.
Start withStandardDescriptorsClosed(const QStringList &environment) {
    Start start = withEnvironment(environment);
    start.standardDescriptorsClosed = true;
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

// A session bus that answers the first steps of a connection and then nothing: the
// authentication alone ("auth"), or the authentication and Hello ("hello").
class HalfAnsweringBus {
public:
    explicit HalfAnsweringBus(const QString &answers) {
        fixture_.start("/usr/bin/python3", {HALF_ANSWERING_BUS, answers, dir_.filePath("bus")});
        if (fixture_.waitForStarted() && fixture_.waitForReadyRead(10000))
            address_ = QString::fromLocal8Bit(fixture_.readLine().trimmed());
    }
    ~HalfAnsweringBus() {
        fixture_.kill();
        fixture_.waitForFinished();
    }
    HalfAnsweringBus(const HalfAnsweringBus &) = delete;
    HalfAnsweringBus &operator=(const HalfAnsweringBus &) = delete;

    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess fixture_;
    QString address_;
};

// A desktop's accessibility: the AT-SPI bus launcher on a session bus of its own, with the
// accessibility bus it starts and the registry on that. On the X display, the launcher names the
// bus on the root window, as it does in a desktop session, and the name is taken away again at
// the end, for the rows that follow.
class AccessibilitySession {
public:
    explicit AccessibilitySession(bool onTheDisplay = false)
        : onTheDisplay_(onTheDisplay) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", session_.address());
        if (!onTheDisplay)
            environment.remove("DISPLAY");
        launcher_.setProcessEnvironment(environment);
        launcher_.start("/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
        launcher_.waitForStarted();
        QDeadlineTimer deadline(10000);
        while (accessibilityBus_.isEmpty() && !deadline.hasExpired()) {
            accessibilityBus_ =
                ask(session_.address(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus.GetAddress");
            QThread::msleep(50);
        }
        // Started by the bus when first asked for.
        ask(accessibilityBus_, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
            "org.freedesktop.DBus.Peer.Ping");
        registry_ = ask(accessibilityBus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus.GetConnectionUnixProcessID",
                        {"string:org.a11y.atspi.Registry"})
                        .toInt();
        busDaemon_ =
            ask(accessibilityBus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                "org.freedesktop.DBus.GetConnectionUnixProcessID", {"string:org.freedesktop.DBus"})
                .toInt();
    }
    ~AccessibilitySession() {
        resume();
        launcher_.terminate();
        launcher_.waitForFinished();
        if (onTheDisplay_)
            x11Tool("xprop", {"-root", "-remove", "AT_SPI_BUS"});
    }
    AccessibilitySession(const AccessibilitySession &) = delete;
    AccessibilitySession &operator=(const AccessibilitySession &) = delete;

    bool isUp() const { return registry_ > 0 && busDaemon_ > 0; }
    QString sessionBus() const { return session_.address(); }

    void stopBus() { kill(busDaemon_, SIGSTOP); }
    void stopRegistry() { kill(registry_, SIGSTOP); }
    void resume() {
        kill(busDaemon_, SIGCONT);
        kill(registry_, SIGCONT);
    }

    // How many applications the registry has been told of.
    int announcedApplications() const {
        return ask(accessibilityBus_, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                   "org.freedesktop.DBus.Properties.Get",
                   {"string:org.a11y.atspi.Accessible", "string:ChildCount"})
            .toInt();
    }

private:
    // The reply's last word, as dbus-send prints it; empty if none came.
    static QString ask(const QString &bus, const QString &destination, const QString &path,
                       const QString &method, const QStringList &arguments = {}) {
        if (bus.isEmpty())
            return {};
        QProcess send;
        send.start("dbus-send",
                   QStringList{"--bus=" + bus, "--print-reply=literal", "--reply-timeout=2000",
                               "--dest=" + destination, path, method} +
                       arguments);
        if (!send.waitForFinished(5000) || send.exitCode() != 0)
            return {};
        const QStringList words = QString::fromLocal8Bit(send.readAllStandardOutput())
                                      .split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        return words.isEmpty() ? QString() : words.last();
    }

    bool onTheDisplay_;
    WorkingBus session_;
    QProcess launcher_;
    QString accessibilityBus_;
    pid_t registry_ = 0;
    pid_t busDaemon_ = 0;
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
            if (start.standardDescriptorsClosed)
                close_range(0, 2, 0);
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

    // The Idle scene on the screen, within `ms` of exec: the device's black disc inside its panel's
    // light face (no frame painted yet shows neither).
    bool paintsIdleWithin(int ms) {
        return showsWithin(ms, [](const QImage &frame) {
            return frame.pixel(discPixel) == qRgb(0, 0, 0) && qGray(frame.pixel(panelPixel)) > 200;
        });
    }

    // The disc green: Start pressed, and the window repainted.
    bool answersStartWithin(int ms) {
        click(startButton);
        return showsWithin(sinceExec_.elapsed() + ms, [](const QImage &frame) {
            return frame.pixel(discPixel) == qRgb(0, 128, 0);
        });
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

    template <class Shown> bool showsWithin(int ms, Shown shown) {
        while (sinceExec_.elapsed() <= ms) {
            if (window_.isEmpty())
                window_ = x11Tool("xdotool",
                                  {"search", "--onlyvisible", "--pid", pid(), "--name", "^Form1$"})
                              .section('\n', 0, 0);
            if (!window_.isEmpty() &&
                shown(
                    QGuiApplication::primaryScreen()->grabWindow(window_.toULongLong()).toImage()))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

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
    void stoppedRegistry_data();
    void stoppedRegistry();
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
const QString authOnlyBus = "DBUS_SESSION_BUS_ADDRESS=auth";
const QString helloOnlyBus = "DBUS_SESSION_BUS_ADDRESS=hello";
// A session bus with the desktop's accessibility, its accessibility bus stopped (SIGSTOP), and
// that bus also named on the X display.
const QString stoppedAccessibilityBus = "DBUS_SESSION_BUS_ADDRESS=accessibility-bus-stopped";
const QString stoppedAccessibilityBusOnX = "DBUS_SESSION_BUS_ADDRESS=accessibility-bus-stopped-x";
// A Wayland display made by the row: a socket that takes connections, which is all that is
// checked before Qt's Wayland platform would speak to it.
const QString waylandDisplay = "WAYLAND_DISPLAY=listening";
// Qt's plugins in a folder of the row's own that holds Wayland's platform plugin (by name: what
// is checked), as qt6-wayland installs it.
const QString waylandInstalled = "QT_PLUGIN_PATH=with-wayland";

// Where Qt makes its runtime folder without XDG_RUNTIME_DIR: in a folder of the row's own, so that
// none is left in /tmp.
const QString ownTemporaryFolder = "TMPDIR=own";

// In place of an exit code: the program did not end at start but left the platform to Qt, whose
// own error it then is.
constexpr int handedToQt = -3;

void tst_Program::startUp_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("said");  // in its one line on standard error, if anything
    QTest::addColumn<int>("firstFrameMs"); // the bound on its first frame after exec, if timed
    // Free descriptors for the window: 3 + 2 (the signal pipe) + 12 is the least that starts.
    QTest::newRow("descriptor limit 8")
        << withDescriptorLimit(8) << 71 << QByteArray("too few file descriptors") << 0;
    QTest::newRow("descriptor limit 14")
        << withDescriptorLimit(14) << 71 << QByteArray("too few file descriptors") << 0;
    QTest::newRow("descriptor limit 16")
        << withDescriptorLimit(16) << 71 << QByteArray("too few file descriptors") << 0;
    QTest::newRow("descriptor limit 17")
        << withDescriptorLimit(17) << windowShows << QByteArray() << 0;
    QTest::newRow("descriptor limit 40")
        << withDescriptorLimit(40) << windowShows << QByteArray() << 0;
    QTest::newRow("standard descriptors closed, no runtime folder")
        << withStandardDescriptorsClosed({"XDG_RUNTIME_DIR", ownTemporaryFolder}) << windowShows
        << QByteArray() << firstFrameBoundMs;
    QTest::newRow("no display") << withEnvironment(
                                       {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                                << 1 << QByteArray("needs a graphical session") << 0;
    QTest::newRow("an X display no server answers, X chosen")
        << withEnvironment({noSuchDisplay, "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb"}) << 1
        << QByteArray("needs a graphical session") << 0;
    QTest::newRow("no display, the offscreen platform chosen")
        << withEnvironment({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=offscreen"})
        << runsOffTheDisplay << QByteArray() << 0;
    QTest::newRow("no Wayland display, Wayland chosen")
        << withEnvironment(
               {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=wayland", waylandInstalled})
        << 1 << QByteArray("needs a graphical session, and none opens: no Wayland display opens")
        << 0;
    // Qt's Wayland platform is not installed here (qt6-wayland).
    const QByteArray noWayland =
        "Qt's Wayland platform is not installed (the package qt6-wayland brings it)";
    const QByteArray onX = "; using the X display (DISPLAY is :";
    QTest::newRow("Wayland chosen, not installed, an X display there")
        << withEnvironment({"QT_QPA_PLATFORM=wayland"}) << windowShows << noWayland + onX
        << firstFrameBoundMs;
    QTest::newRow("Wayland then X chosen, Wayland not installed")
        << withEnvironment({"QT_QPA_PLATFORM=wayland;xcb"}) << windowShows << noWayland + onX
        << firstFrameBoundMs;
    QTest::newRow("a Wayland session with an X display, Wayland not installed")
        << withEnvironment({waylandDisplay, "QT_QPA_PLATFORM"}) << windowShows << noWayland + onX
        << firstFrameBoundMs;
    QTest::newRow("a Wayland-only session, Wayland not installed")
        << withEnvironment({"DISPLAY", waylandDisplay, "QT_QPA_PLATFORM"}) << 1
        << "needs a graphical session, and none opens: " + noWayland << 0;
    QTest::newRow("a Wayland session by its type alone, Wayland not installed")
        << withEnvironment(
               {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE=wayland", "QT_QPA_PLATFORM"})
        << 1 << "needs a graphical session, and none opens: " + noWayland << 0;
    QTest::newRow("a Wayland-only session, Wayland installed")
        << withEnvironment({"DISPLAY", waylandDisplay, "QT_QPA_PLATFORM", waylandInstalled})
        << handedToQt << QByteArray("no Qt platform plugin could be initialized") << 0;
    QTest::newRow("a platform Qt does not have, no display")
        << withEnvironment({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=bogus"}) << 1
        << QByteArray("needs a graphical session, and none opens: Qt has no platform \"bogus\"")
        << 0;
    QTest::newRow("a platform Qt does not have, an X display there")
        << withEnvironment({"QT_QPA_PLATFORM=bogus"}) << windowShows
        << "Qt has no platform \"bogus\"" + onX << firstFrameBoundMs;
    QTest::newRow("a session bus that answers")
        << withEnvironment({workingBus}) << windowShows << QByteArray() << 0;
    QTest::newRow("a session bus that never answers")
        << withEnvironment({silentBus}) << windowShows
        << QByteArray("the session bus does not answer") << firstFrameBoundMs;
    QTest::newRow("a session bus that answers the authentication only")
        << withEnvironment({authOnlyBus}) << windowShows
        << QByteArray("the session bus does not answer") << firstFrameBoundMs;
    QTest::newRow("a session bus that answers Hello only")
        << withEnvironment({helloOnlyBus}) << windowShows
        << QByteArray("the session bus does not answer") << firstFrameBoundMs;
    const QByteArray noAccessibility =
        "the accessibility bus does not answer; going on without accessibility";
    QTest::newRow("the accessibility bus stopped, accessibility on")
        << withEnvironment({stoppedAccessibilityBus, "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"})
        << windowShows << noAccessibility << firstFrameBoundMs;
    QTest::newRow("the accessibility bus stopped, named on the X display")
        << withEnvironment({stoppedAccessibilityBusOnX}) << windowShows << noAccessibility
        << firstFrameBoundMs;
}

void tst_Program::startUp() {
    QFETCH(Start, start);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, said);
    QFETCH(int, firstFrameMs);

    const auto replace = [&](const QString &placeholder, const QString &value) {
        start.environment.replaceInStrings(placeholder,
                                           placeholder.section('=', 0, 0) + '=' + value);
    };
    std::optional<SilentBus> silent;
    std::optional<WorkingBus> working;
    std::optional<HalfAnsweringBus> halfAnswering;
    std::optional<AccessibilitySession> accessibility;
    std::optional<SilentBus> wayland;
    QTemporaryDir plugins;
    QTemporaryDir temporary;
    if (start.environment.contains(ownTemporaryFolder))
        replace(ownTemporaryFolder, temporary.path());
    if (start.environment.contains(silentBus))
        replace(silentBus, silent.emplace().address());
    if (start.environment.contains(workingBus)) {
        QVERIFY2(!working.emplace().address().isEmpty(), "no session bus could be started");
        replace(workingBus, working->address());
    }
    for (const QString &bus : {authOnlyBus, helloOnlyBus}) {
        if (!start.environment.contains(bus))
            continue;
        QVERIFY2(!halfAnswering.emplace(bus.section('=', 1)).address().isEmpty(),
                 "the half-answering bus did not start");
        replace(bus, halfAnswering->address());
    }
    for (const QString &bus : {stoppedAccessibilityBus, stoppedAccessibilityBusOnX}) {
        if (!start.environment.contains(bus))
            continue;
        QVERIFY2(accessibility.emplace(bus == stoppedAccessibilityBusOnX).isUp(),
                 "no accessibility bus could be started");
        accessibility->stopBus();
        replace(bus, accessibility->sessionBus());
    }
    if (start.environment.contains(waylandDisplay))
        replace(waylandDisplay, wayland.emplace().address().section('=', 1));
    if (start.environment.contains(waylandInstalled)) {
        QVERIFY(QDir(plugins.path()).mkdir("platforms"));
        QFile plugin(plugins.filePath("platforms/libqwayland-generic.so"));
        QVERIFY(plugin.open(QIODevice::WriteOnly));
        replace(waylandInstalled, plugins.path());
    }
    Program program(start);
    if (exitCode == runsOffTheDisplay) {
        QVERIFY2(!program.process().waitForFinished(noBoxWatch), "the program ended at start");
        QCOMPARE(kill(pid_t(program.process().processId()), SIGTERM), 0);
        QVERIFY(program.process().waitForFinished(10000));
        QCOMPARE(program.process().exitCode(), 0);
    } else if (exitCode == handedToQt) {
        QVERIFY(program.process().waitForFinished(10000));
        const QByteArray error = program.process().readAllStandardError();
        QVERIFY2(!error.contains("needs a graphical session"), error.constData());
        QVERIFY2(error.contains(said), error.constData());
        return;
    } else if (exitCode != windowShows) {
        QVERIFY(program.process().waitForFinished(10000));
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), exitCode);
    } else {
        if (firstFrameMs != 0)
            QVERIFY2(program.paintsIdleWithin(firstFrameMs), "no first frame in time");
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

void tst_Program::stoppedRegistry_data() {
    QTest::addColumn<bool>("resumed");
    QTest::newRow("the registry goes on: the program is announced to it") << true;
    QTest::newRow("the registry stays stopped: SIGTERM ends the program") << false;
}

// Accessibility on, as a screen reader turns it on, and the registry stopped (SIGSTOP): the window
// paints and answers within the bound all the same, and the registry hears of the program once it
// runs again.
void tst_Program::stoppedRegistry() {
    QFETCH(bool, resumed);

    AccessibilitySession accessibility;
    QVERIFY2(accessibility.isUp(), "no accessibility bus could be started");
    accessibility.stopRegistry();
    Program program(withEnvironment({"DBUS_SESSION_BUS_ADDRESS=" + accessibility.sessionBus(),
                                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"}));
    QVERIFY2(program.paintsIdleWithin(firstFrameBoundMs), "no first frame in time");
    QVERIFY2(program.answersStartWithin(firstFrameBoundMs), "Start went unanswered");
    if (resumed) {
        accessibility.resume();
        QVERIFY2(QTest::qWaitFor([&] { return accessibility.announcedApplications() == 1; },
                                 announcedWithinMs),
                 "the registry never heard of the program");
    }
    QCOMPARE(kill(pid_t(program.process().processId()), SIGTERM), 0);
    QVERIFY2(program.process().waitForFinished(endsAtOnceMs), "SIGTERM did not end it at once");
    QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.process().exitCode(), 0);
    QCOMPARE(program.process().readAllStandardError(), QByteArray());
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
