#include "platform/application/TApplication.h"

#include "pictures/ApplicationIcon.h"
#include "platform/application/DescriptorReserve.h"
#include "platform/application/QtTranslations.h"
#include "platform/application/SessionEndWatcher.h"
#include "platform/controls/TForm.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/resource.h>

TApplication *Application = nullptr;

namespace {

// Free descriptors that Qt's X platform takes until the first window is on the screen: the X
// connection, the wake-ups of three event loops (ours, the X event reader's, the session bus
// thread's) and the window buffer's shared-memory segment, 5 measured under Xvfb; and room for
// what a desktop session adds (a connection to its message bus, the accessibility bus, an input
// method).
constexpr int windowDescriptors = 8;
// The pipe that turns the end of a session into an event.
constexpr int sessionEndDescriptors = 2;
// Held back for the error box: its buffer's shared-memory segment and the icon theme's cache, 2
// measured, and room for a font it may have to open.
constexpr int errorBoxDescriptors = 4;

std::optional<DescriptorReserve> &errorBoxReserve() {
    static std::optional<DescriptorReserve> reserve;
    return reserve;
}

// Below that Qt's libraries would abort inside the application object's construction, or the
// error box could never appear; the program ends first, with a line that says why.
void holdBackDescriptorsOrEnd(const char *program) {
    constexpr int needed = windowDescriptors + sessionEndDescriptors + errorBoxDescriptors;
    const int free = DescriptorReserve::openable(needed);
    if (free < needed) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        std::fprintf(stderr,
                     "%s: too few file descriptors to open a window: %d free, %d needed "
                     "(limit %llu)\n",
                     program, free, needed, static_cast<unsigned long long>(limit.rlim_cur));
        std::exit(TApplication::tooFewDescriptorsExitCode);
    }
    errorBoxReserve().emplace(errorBoxDescriptors);
}

// Qt hands window contents to the X server through shared memory, and before painting again it
// waits for the server to finish reading the last frame: a round trip in every phase of the
// exchange. The few small pictures a phase repaints go out as plainly in the request stream.
// A user's own choice of this setting stands.
void withoutSharedMemoryImages() {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}

// Qt runs its event loop on GLib's when GLib is there, for the sake of GLib-based parts that
// the program has none of. Its own loop is leaner: about 0.1 MiB less touched at start-up,
// and one wake-up for a burst of posted events (the window's controls post some hundred while
// being built and shown) where GLib's writes its wake-up descriptor once for each. A user's own
// choice of this setting stands.
void withQtsOwnEventLoop() {
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

// Qt may only scale by whole device pixels: a picture pixel is then always a whole block of screen
// pixels, and whatever density lies beyond the whole ratio reaches the form as its density, for
// its own density rule. Floor rather than RoundPreferFloor, so that the density left over is never
// below 96 and the rule only ever enlarges the layout (1.75 would round to 2 and leave 84 dpi,
// shrinking the window font below its stated height).
void wholeDevicePixelRatios() {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

// What must happen before Qt starts, run as the argument count it is given is worked out. The
// descriptor reserve comes first, to hold the lowest numbers; the settings are read only by the
// application object's constructor. The program takes no command line: Qt is shown the program's
// name alone.
int &startUp(int argc, char **argv) {
    holdBackDescriptorsOrEnd(argc > 0 ? argv[0] : "handshake");
    withoutSharedMemoryImages();
    withQtsOwnEventLoop();
    wholeDevicePixelRatios();
    static int count;
    count = std::min(argc, 1);
    return count;
}

void showErrorBox(const QString &caption, const QString &text) {
    // The reserve is free while the box is open, so that the box can appear even when the error
    // is that the process has run out of descriptors.
    std::optional<DescriptorReserve::Lent> lent;
    if (errorBoxReserve())
        lent.emplace(*errorBoxReserve());
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

TApplication::ErrorReporter &errorReporter() {
    static TApplication::ErrorReporter reporter = showErrorBox;
    return reporter;
}

} // namespace

TApplication::TApplication(int argc, char **argv)
    : QApplication(startUp(argc, argv), argv)
    , title_(titleFromExecutable(applicationFilePath())) {
    Application = this;
    setHandlerErrorReporter([this](const std::exception &error) { showException(error); });
    setApplicationName(title_);
    installTranslator(new QtTranslations(QLocale(), this));
    // From pixels compiled in: a PNG resource would load Qt's image plugins at every start.
    setWindowIcon(QIcon(QPixmap::fromImage(pictures::applicationIcon())));
    // Qt's styles keep drawn pieces of buttons and frames in the pixmap cache, whose upkeep wakes
    // an idle program every 10 to 30 s while it holds any. These few controls draw as fast anew.
    QPixmapCache::setCacheLimit(0);
}

TApplication::~TApplication() {
    // The windows go before the application object they belong to, their timers disabled.
    delete mainForm_;
    setHandlerErrorReporter(nullptr);
    Application = nullptr;
    errorBoxReserve().reset();
}

QString TApplication::titleFromExecutable(const QString &path) {
    const QString fileName = QFileInfo(path).fileName();
    const QString stem = fileName.left(fileName.indexOf(QLatin1Char('.')));
    return stem.left(1) + stem.mid(1).toLower();
}

QString TApplication::errorBoxText(const QString &message) {
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    return message + QLatin1Char('.');
}

void TApplication::setErrorReporter(ErrorReporter reporter) {
    errorReporter() = reporter ? std::move(reporter) : showErrorBox;
}

void TApplication::showException(const std::exception &error) {
    errorReporter()(title_, errorBoxText(QString::fromUtf8(error.what())));
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showException(error);
    }
    return true;
}

void TApplication::adoptForm(TForm *form) {
    try {
        form->runCreateHandler();
    } catch (const std::exception &error) {
        showException(error);
    }
    if (!mainForm_) {
        mainForm_ = form;
        // The task bar and the minimised window name the program by its title, not the caption.
        form->setWindowIconText(title_);
    }
}

void TApplication::endSession() {
    // An open error box runs an event loop of its own; it goes first, as if dismissed.
    for (QWidget *window : topLevelWidgets())
        if (window != mainForm_ && window->isModal() && window->isVisible())
            window->close();
    if (mainForm_)
        mainForm_->close();
}

int TApplication::run() {
    // Only while the program runs its loop: the signals keep their default actions elsewhere (in
    // tests, say), and one that comes while the windows are being destroyed is ignored.
    SessionEndWatcher sessionEnd([this] { endSession(); });
    if (mainForm_)
        mainForm_->showAtDesignedPlace();
    exec();
    delete mainForm_;
    mainForm_ = nullptr;
    return 0;
}
