// The main window in a real X server with a real window manager: where it opens, how the keyboard
// moves through it, the title its task-bar entry shows, and that every way of closing it ends the
// program with exit code 0.
#include "Unit1.h"
#include "X11Tools.h"
#include "platform/application/TApplication.h"

#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

class tst_Window : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensAtItsStoredOuterGeometry();
    void startHasTheFocusAndTabWalksTheButtonsAndSpinBox();
    void arrowKeysMoveBetweenTheButtons_data();
    void arrowKeysMoveBetweenTheButtons();
    void spaceAndEnterPressTheFocusedButton_data();
    void spaceAndEnterPressTheFocusedButton();
    void taskBarAndMinimisedWindowShowTheApplicationTitle_data();
    void taskBarAndMinimisedWindowShowTheApplicationTitle();
    void closingEndsTheProgramWithExitCodeZero_data();
    void closingEndsTheProgramWithExitCodeZero();

private:
    TForm1 *form = nullptr;
};

namespace {

// The program started from `executable`, with a runtime directory of its own, and the X window
// of its main window once it shows.
struct StartedProgram {
    QProcess process;
    QTemporaryDir runtimeDir;
    QString window;

    explicit StartedProgram(const QString &executable) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
        process.setProcessEnvironment(environment);
        process.start(executable, {});
        if (process.waitForStarted())
            // By its process: this test's own form of a previous test may still be on the display.
            window = waitForWindow(
                {"--all", "--pid", QString::number(process.processId()), "--name", "^Form1$"});
    }
    ~StartedProgram() {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }

    // A text property of the window as the window manager reads it, without its quotes.
    QString property(const char *name) const {
        const QString line = x11Tool("xprop", {"-id", window, "-notype", name});
        const qsizetype equals = line.indexOf(" = \"");
        return equals < 0 ? QString() : line.mid(equals + 4).chopped(1);
    }
};

} // namespace

void tst_Window::init() {
    // These start the real program instead.
    const QByteArray test = QTest::currentTestFunction();
    if (test.startsWith("closing") || test.startsWith("taskBar"))
        return;
    Application->createForm(form);
    form->showAtDesignedPlace();
    QVERIFY(QTest::qWaitForWindowActive(form, windowManagerWaitMs));
}

void tst_Window::cleanup() {
    delete form;
    form = nullptr;
}

void tst_Window::opensAtItsStoredOuterGeometry() {
    // Frame and caption bar included, as the window manager reports its frame.
    QTRY_COMPARE(form->frameGeometry(), QRect(192, 107, 744, 405));
    const QMargins frame = form->windowHandle()->frameMargins();
    QVERIFY(!frame.isNull());
    QCOMPARE(form->size(),
             QSize(744 - frame.left() - frame.right(), 405 - frame.top() - frame.bottom()));
    // The stored size leaves room for the whole content, so no scroll bar shows.
    QVERIFY(!form->horizontalScrollBar()->isVisible());
    QVERIFY(!form->verticalScrollBar()->isVisible());
}

void tst_Window::startHasTheFocusAndTabWalksTheButtonsAndSpinBox() {
    QCOMPARE(QApplication::focusWidget(), form->Button1);
    const QWidget *spinField = form->SpinEdit1;
    const QList<const QWidget *> forward{form->Button2, spinField, form->Button1, form->Button2};
    for (const QWidget *next : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    const QList<const QWidget *> backward{form->Button1, spinField, form->Button2};
    for (const QWidget *next : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void tst_Window::arrowKeysMoveBetweenTheButtons_data() {
    QTest::addColumn<bool>("fromStop");
    QTest::addColumn<int>("key");
    for (const auto &[name, key] :
         {std::pair{"Left", Qt::Key_Left}, std::pair{"Right", Qt::Key_Right},
          std::pair{"Up", Qt::Key_Up}, std::pair{"Down", Qt::Key_Down}}) {
        QTest::addRow("Start, %s", name) << false << int(key);
        QTest::addRow("Stop, %s", name) << true << int(key);
    }
}

void tst_Window::arrowKeysMoveBetweenTheButtons() {
    QFETCH(bool, fromStop);
    QFETCH(int, key);
    TButton *from = fromStop ? form->Button2 : form->Button1;
    TButton *other = fromStop ? form->Button1 : form->Button2;
    from->setFocus();
    QTest::keyClick(from, Qt::Key(key));
    // With two buttons either direction lands on the other one, never in the spin box.
    QCOMPARE(QApplication::focusWidget(), other);
}

void tst_Window::spaceAndEnterPressTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << 0;
    QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Alt+Enter") << int(Qt::Key_Return) << int(Qt::AltModifier) << 0;
}

void tst_Window::spaceAndEnterPressTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);
    for (TButton *button : {form->Button2, form->Button1}) {
        QSignalSpy clicks(button, &TButton::clicked);
        button->setFocus();
        QTest::keyClick(button, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicks.size(), presses);
    }
}

// The title is the executable's file name without its directory, cut before its first full stop,
// every character after the first in lower case; the window's own caption stays "Form1".
void tst_Window::taskBarAndMinimisedWindowShowTheApplicationTitle_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("title");
    QTest::newRow("as installed") << "handshake"
                                  << "handshake";
    QTest::newRow("capitals and full stops") << "HANDshake.Test.bin"
                                             << "Handshake";
    QTest::newRow("first letter kept") << "hELLO"
                                       << "hello";
}

void tst_Window::taskBarAndMinimisedWindowShowTheApplicationTitle() {
    QFETCH(QString, executable);
    QFETCH(QString, title);
    QTemporaryDir directory;
    const QString copy = directory.filePath(executable);
    QVERIFY(QFile::copy(HANDSHAKE_PROGRAM, copy));
    StartedProgram program(copy);
    QVERIFY2(!program.window.isEmpty(), "the program's window never showed");

    QCOMPARE(program.property("_NET_WM_NAME"), QStringLiteral("Form1"));
    QCOMPARE(program.property("WM_NAME"), QStringLiteral("Form1"));
    // The name task bars and pagers give the window's icon; minimised, the window manager shows
    // it as the name it has chosen to show.
    QCOMPARE(program.property("_NET_WM_ICON_NAME"), title);
    x11Tool("xdotool", {"windowminimize", "--sync", program.window});
    QTRY_VERIFY(x11Tool("xprop", {"-id", program.window, "_NET_WM_STATE"})
                    .contains("_NET_WM_STATE_HIDDEN"));
    QCOMPARE(program.property("_NET_WM_VISIBLE_ICON_NAME"), title);
}

void tst_Window::closingEndsTheProgramWithExitCodeZero_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("closeCommand"); // %1 stands for the window's id
    const QStringList altF4{"xdotool", "key", "--clearmodifiers", "alt+F4"};
    const QStringList closeRequest{"wmctrl", "-i", "-c", "%1"}; // what a task bar's Close sends
    QTest::newRow("Alt+F4, idle") << false << altF4;
    QTest::newRow("Alt+F4, exchange running") << true << altF4;
    QTest::newRow("close request, idle") << false << closeRequest;
    QTest::newRow("close request, exchange running") << true << closeRequest;
}

void tst_Window::closingEndsTheProgramWithExitCodeZero() {
    QFETCH(bool, running);
    QFETCH(QStringList, closeCommand);

    StartedProgram started(HANDSHAKE_PROGRAM);
    QProcess &program = started.process;
    const QString window = started.window;
    QVERIFY2(!window.isEmpty(), "the program's window never showed");
    x11Tool("xdotool", {"windowactivate", "--sync", window});
    QVERIFY2(waitForKeyboardFocus(window), "the window never got the keyboard focus");
    if (running) {
        // Start, at the button's centre in the window's client area; then let the exchange run.
        x11Tool("xdotool", {"mousemove", "--window", window, QString::number(568 + 24 + 20),
                            QString::number(72 + 200 + 20), "click", "1"});
        QTest::qWait(1000);
    }
    QStringList command = closeCommand.replaceInStrings("%1", window);
    x11Tool(command.takeFirst(), command);
    QVERIFY2(program.waitForFinished(5000), "the program did not end on closing its window");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Nothing asked, nothing printed.
    QCOMPARE(program.readAllStandardError(), QByteArray());
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
}

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    tst_Window test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
