// The main window in a real X server with a real window manager: where it opens, how the keyboard
// moves through it, and that every way of closing it ends the program with exit code 0.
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
    void closingEndsTheProgramWithExitCodeZero_data();
    void closingEndsTheProgramWithExitCodeZero();

private:
    TForm1 *form = nullptr;
};

void tst_Window::init() {
    if (QByteArray(QTest::currentTestFunction()).startsWith("closing"))
        return;
    Application->createForm(form);
    form->showAtDesignedPlace();
    QVERIFY(QTest::qWaitForWindowActive(form));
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

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QTemporaryDir runtimeDir;
    environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
    program.setProcessEnvironment(environment);
    program.start(HANDSHAKE_PROGRAM, {});
    QVERIFY(program.waitForStarted());
    // By its process: this test's own form of the previous test may still be on the display.
    const QString window =
        waitForWindow({"--pid", QString::number(program.processId()), "--name", "^Form1$"});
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
