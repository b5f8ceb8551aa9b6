// The application object: its title, the error box's text, and that an exception raised by a
// handler is reported while the event loop goes on.
#include "platform/application/TApplication.h"
#include "platform/controls/TButton.h"
#include "platform/controls/TForm.h"
#include "platform/layout/FormLoader.h"
#include "platform/timers/TTimer.h"

#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include <stdexcept>

namespace {

// One call of the error reporter, as init() installs it; the reports are kept in the order they
// arrive, so a test can match each to the error that caused it.
struct Report {
    QString caption;
    QString text;
};

// A form whose creation handler fails, as a handler's error would during start-up.
class FailingForm : public TForm {
public:
    // The handler is only installed here and does not run; it throws later, inside createForm(),
    // once the form object exists.
    FailingForm() {
        setOnCreate([](QObject *) { throw std::runtime_error("Not enough timers available"); });
    }
};

// File-wide because the handler is a plain function, named in a component table, with no object of
// its own to count in.
int handlerCalls = 0;
// Would become true only if failingHandler() went on past its throw, so the tests check that it is
// still false.
bool restOfHandlerRan = false;

void failingHandler(TForm &, QObject *) {
    ++handlerCalls;
    throw std::runtime_error("abc");
    restOfHandlerRan = true;
}

// A form with a button and a timer whose handlers fail, delivered the way the main window's are.
class FailingHandlersForm : public TForm {
public:
    FailingHandlersForm() {
        // The timer starts disabled so that the click test counts clicks alone; its interval of 1
        // lets the timer test collect several failures quickly.
        static const Component components[] = {
            button("Button1", "", {8, 8, 41, 41}, "Go", 0, nullptr, failingHandler),
            timer("Timer1", {.enabled = false, .interval = 1}, nullptr, failingHandler),
        };
        static const TFont font{"MS Sans Serif", 11, false, "DejaVu Sans", 11};
        const FormSettings settings{.caption = "Test",
                                    .outerFrame = {0, 0, 100, 100},
                                    .colour = Qt::gray,
                                    .font = &font,
                                    .pixelsPerInch = 96,
                                    .textHeight = 13,
                                    .onCreate = nullptr};
        loadForm(*this, settings, components);
        // Both values outlive a form, so each new one starts them afresh, after loading.
        handlerCalls = 0;
        restOfHandlerRan = false;
    }
};

} // namespace

// Qt Test runs the slots in declaration order, with init() before and cleanup() after each test
// function and each data row, so every case starts with an empty report list.
class tst_Application : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void titleFromExecutable_data();
    void titleFromExecutable();
    void titleOfThisProgram();
    void runsQtsOwnEventLoop();
    void errorBoxText_data();
    void errorBoxText();
    void clickHandlerErrorIsReportedAndTheLoopGoesOn();
    void timerHandlerErrorIsReportedAndTimersGoOn();
    void creationHandlerErrorIsReportedAndTheFormStillOpens();
    void errorBoxIsAModalStopBoxWithOneOkButton();

private:
    QList<Report> reports;
};

void tst_Application::init() {
    reports.clear();
    TApplication::setErrorReporter([this](const QString &caption, const QString &text) {
        reports.append({caption, text});
    });
}

void tst_Application::cleanup() {
    // The installed reporter captures this test object, which main() destroys before the
    // application, so it must not stay behind.
    TApplication::setErrorReporter(nullptr);
}

// The rows fix the rule: drop the directory, cut at the first full stop, keep the first character
// and lower-case the rest. "/x/Demo.Tool.EXE" gives "Demo.Tool.EXE", then "Demo"; ".hidden" has
// nothing before its full stop and gives an empty title.
void tst_Application::titleFromExecutable_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/handshake"
                           << "handshake";
    QTest::newRow("upper case") << "/opt/HANDSHAKE"
                                << "Handshake";
    QTest::newRow("first letter kept") << "hANDSHAKE"
                                       << "handshake";
    QTest::newRow("cut at the first full stop") << "/x/Demo.Tool.EXE"
                                                << "Demo";
    QTest::newRow("full stop in the directory") << "/home/a.b/Ppi"
                                                << "Ppi";
    QTest::newRow("no stem") << "/x/.hidden"
                             << "";
    QTest::newRow("Cyrillic") << "/x/ОБМЕН"
                              << "Обмен";
    QTest::newRow("digits and signs") << "/x/I8255-DEMO"
                                      << "I8255-demo";
}

void tst_Application::titleFromExecutable() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TApplication::titleFromExecutable(path), title);
}

void tst_Application::titleOfThisProgram() {
    // The title comes from the executable's name, so renaming the test program breaks this line.
    QCOMPARE(Application->title(), QString("tst_application"));
    QVERIFY(!Application->windowIcon().isNull());
    // value(0) gives an invalid size for an empty list, so an icon without sizes fails the
    // comparison instead of reading out of range.
    QCOMPARE(Application->windowIcon().availableSizes().value(0), QSize(32, 32));
}

// Set before Qt starts, so the event loop is Qt's own and not GLib's, whatever the platform.
void tst_Application::runsQtsOwnEventLoop() {
    QVERIFY(QCoreApplication::eventDispatcher());
    QVERIFY(!QCoreApplication::eventDispatcher()->inherits("QEventDispatcherGlib"));
}

// A full stop is added only when the last character sorts above it: "/" (0x2F) gets one, while "!"
// (0x21), a space (0x20) and "." (0x2E) itself do not. An empty message stays empty.
void tst_Application::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("plain") << "abc"
                           << "abc.";
    QTest::newRow("full stop already") << "abc."
                                       << "abc.";
    QTest::newRow("exclamation mark, below the full stop") << "abc!"
                                                           << "abc!";
    QTest::newRow("trailing space") << "abc "
                                    << "abc ";
    QTest::newRow("slash, just above the full stop") << "abc/"
                                                     << "abc/.";
    QTest::newRow("timer failure") << "Not enough timers available"
                                   << "Not enough timers available.";
    QTest::newRow("Cyrillic") << "Ошибка"
                              << "Ошибка.";
}

void tst_Application::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(TApplication::errorBoxText(message), text);
}

void tst_Application::clickHandlerErrorIsReportedAndTheLoopGoesOn() {
    FailingHandlersForm form;
    form.show();
    auto *button = form.findChild<TButton *>("Button1");
    QTest::mouseClick(button, Qt::LeftButton);
    // The second click shows that the first exception neither escaped from event delivery nor
    // disconnected the handler.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(handlerCalls, 2);
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports[0].caption, Application->title());
    QCOMPARE(reports[0].text, QString("abc."));
    QVERIFY(!restOfHandlerRan);
}

void tst_Application::timerHandlerErrorIsReportedAndTimersGoOn() {
    FailingHandlersForm form;
    form.findChild<TTimer *>("Timer1")->setEnabled(true);
    // Spins the event loop until the timer has failed three times, which it can only do if it
    // keeps running after an error.
    QTRY_VERIFY(handlerCalls >= 3);
    // Compared with the counter and not with 3, since further ticks may arrive before the wait
    // ends.
    QCOMPARE(reports.size(), handlerCalls);
    QCOMPARE(reports.last().text, QString("abc."));
    QVERIFY(!restOfHandlerRan);
}

void tst_Application::creationHandlerErrorIsReportedAndTheFormStillOpens() {
    FailingForm *form = nullptr;
    // This must be the program's first createForm() call for the form to become the main window;
    // the earlier tests construct theirs directly.
    Application->createForm(form);
    QVERIFY(form);
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports[0].text, QString("Not enough timers available."));
    QVERIFY(!form->isVisible());
    // The first form created is the main window: run() shows it; closing it ends the loop.
    QTimer::singleShot(0, [form] {
        QVERIFY(form->isVisible());
        form->close();
    });
    QCOMPARE(Application->run(), 0);
}

void tst_Application::errorBoxIsAModalStopBoxWithOneOkButton() {
    // With no reporter installed, showException() opens the real message box.
    TApplication::setErrorReporter(nullptr);
    QMessageBox *seen = nullptr;
    // showException() blocks until the box is closed, so the checks and the click on its button
    // must come from a timer that fires in the box's own event loop.
    QTimer::singleShot(0, [&seen] {
        seen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(seen);
        QCOMPARE(seen->windowTitle(), Application->title());
        QCOMPARE(seen->text(), QString("Not enough timers available."));
        QCOMPARE(seen->icon(), QMessageBox::Critical);
        QCOMPARE(seen->buttons().size(), 1);
        QCOMPARE(seen->standardButton(seen->buttons().first()), QMessageBox::Ok);
        QCOMPARE(seen->windowModality(), Qt::ApplicationModal);
        seen->buttons().first()->click();
    });
    Application->showException(std::runtime_error("Not enough timers available"));
    // A failed check inside the lambda leaves only the lambda; this also fails the test if no box
    // was ever found. The pointer is only tested here, as the box may be gone.
    QVERIFY(seen);
}

int main(int argc, char *argv[]) {
    // Qt picks its platform plugin while the application object is constructed, so this has to
    // come first; it replaces any value from the environment and lets the test run without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    tst_Application test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
