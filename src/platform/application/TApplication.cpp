#include "platform/application/TApplication.h"

#include "pictures/ApplicationIcon.h"
#include "platform/application/QtSettings.h"
#include "platform/application/QtTranslations.h"
#include "platform/application/SessionServices.h"
#include "platform/application/ShippedFonts.h"
#include "platform/application/TaskBarEntry.h"
#include "platform/controls/TForm.h"

#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>

TApplication *Application = nullptr;

namespace {

// Qt reads its settings in the constructor of the application object, so they are made as the
// argument count it is given is worked out. The program takes no command line: Qt is shown the
// program's name alone.
int &withQtSettings(int argc) {
    qtSettings::chooseEnvironment();
    qtSettings::wholeDevicePixelRatios();
    qtSettings::keepPooledThreads();
    static int count;
    count = std::min(argc, 1);
    return count;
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
    : QApplication(withQtSettings(argc), argv)
    , title_(titleFromExecutable(applicationFilePath())) {
    Application = this;
    setHandlerErrorReporter([this](const std::exception &error) { showException(error); });
    setApplicationName(title_);
    installTranslator(new QtTranslations(QLocale(), this));
    shippedFonts::add();
    // From pixels compiled in: a PNG resource would load Qt's image plugins at every start.
    setWindowIcon(QIcon(QPixmap::fromImage(pictures::applicationIcon())));
    // Qt's styles keep drawn pieces of buttons and frames in the pixmap cache, whose upkeep wakes
    // an idle program every 10 to 30 s while it holds any. These few controls draw as fast anew.
    QPixmapCache::setCacheLimit(0);
}

TApplication::~TApplication() {
    // The windows go before the application object they belong to, their timers disabled.
    delete mainForm_;
    taskBarEntry_.reset();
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

void TApplication::adoptForm(TForm *form) {
    try {
        form->runCreateHandler();
    } catch (const std::exception &error) {
        showException(error);
    }
    if (!mainForm_) {
        mainForm_ = form;
        taskBarEntry_ = std::make_unique<TaskBarEntry>(*form, title_);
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
    // From here on a session's end closes the window; once the loop has ended it goes unread.
    SessionServices session([this] { endSession(); });
    if (taskBarEntry_)
        taskBarEntry_->showMainForm();
    exec();
    delete mainForm_;
    mainForm_ = nullptr;
    taskBarEntry_.reset();
    return 0;
}
