// The installed package: the program on PATH starts on the offscreen platform and paints the same
// Idle frame as this tree's window, whose pictures tst_screen checks pixel for pixel. Run by the
// test command after installing the package, not by ctest.
#include "Unit1.h"
#include "platform/application/TApplication.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class tst_Installed : public QObject {
    Q_OBJECT

private slots:
    void paintsTheIdleFrame();
};

void tst_Installed::paintsTheIdleFrame() {
    const QString program = QStandardPaths::findExecutable("handshake");
    QVERIFY2(!program.isEmpty(), "no handshake on PATH: is the package installed?");

    // LD_PRELOAD splits its list at spaces, so the module goes to a path without any.
    QTemporaryDir dir;
    const QString module = dir.filePath("libframegrab.so");
    QVERIFY(QFile::copy(FRAME_GRAB_MODULE, module));
    const QString frameFile = dir.filePath("frame.png");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("LD_PRELOAD", module);
    environment.insert("HANDSHAKE_FRAME_FILE", frameFile);
    environment.insert("XDG_RUNTIME_DIR", dir.path());

    QProcess installed;
    installed.setProcessEnvironment(environment);
    installed.start(program, {});
    QVERIFY2(installed.waitForFinished(30000), "the installed program did not end");
    QCOMPARE(installed.exitStatus(), QProcess::NormalExit);
    QCOMPARE(installed.exitCode(), 0);
    QCOMPARE(installed.readAllStandardError(), QByteArray());
    const QImage frame(frameFile);
    QVERIFY2(!frame.isNull(), "the installed program painted no frame");

    TForm1 *form = nullptr;
    Application->createForm(form);
    form->showAtDesignedPlace();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QImage expected = form->screen()->grabWindow(form->winId()).toImage();
    delete form;
    QCOMPARE(frame.convertToFormat(QImage::Format_RGB32),
             expected.convertToFormat(QImage::Format_RGB32));
}

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    tst_Installed test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installed.moc"
