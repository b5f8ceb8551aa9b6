#include "platform/TApplication.h"

#include "pictures/ApplicationIcon.h"
#include "platform/TForm.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>

TApplication *Application = nullptr;

namespace {

// The program takes no command line: Qt is shown the program's name alone.
int &programNameOnly(int argc) {
    static int count;
    count = std::min(argc, 1);
    return count;
}

// Qt hands window contents to the X server through shared memory, and before painting again it
// waits for the server to finish reading the last frame: a round trip in every phase of the
// exchange. The few small pictures a phase repaints go out as plainly in the request stream.
// A user's own choice of this setting stands.
int withoutSharedMemoryImages(int argc) {
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    return argc;
}

// Qt may only scale by whole device pixels: a picture pixel is then always a whole block of screen
// pixels, and whatever density lies beyond the whole ratio reaches the form as its density, for
// its own density rule. Floor rather than RoundPreferFloor, so that the density left over is never
// below 96 and the rule only ever enlarges the layout (1.75 would round to 2 and leave 84 dpi,
// shrinking the window font below its stated height). Qt reads this only before the application
// object exists, so it is set on the way to the constructor.
int wholeDevicePixelRatios(int argc) {
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    return argc;
}

void showErrorBox(const QString &caption, const QString &text) {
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
    : QApplication(programNameOnly(wholeDevicePixelRatios(withoutSharedMemoryImages(argc))), argv)
    , title_(titleFromExecutable(applicationFilePath())) {
    Application = this;
    setHandlerErrorReporter([this](const std::exception &error) { showException(error); });
    setApplicationName(title_);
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

int TApplication::run() {
    if (mainForm_)
        mainForm_->showAtDesignedPlace();
    exec();
    delete mainForm_;
    mainForm_ = nullptr;
    return 0;
}
