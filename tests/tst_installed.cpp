// The program as installed under the prefix $HANDSHAKE_INSTALLED_PREFIX (a package unpacked into
// a temporary root, or this build installed into a temporary prefix): it starts on the offscreen
// platform and paints the same Idle frame as this tree's window, whose pictures tst_screen checks
// pixel for pixel, and the icon theme holds its icon in every size, each the window's own icon
// with every pixel a whole square block.
#include "Unit1.h"
#include "pictures/ApplicationIcon.h"
#include "platform/application/TApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

class tst_Installed : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void paintsTheIdleFrame();
    void themeIconsAreTheWindowIconEnlarged_data();
    void themeIconsAreTheWindowIconEnlarged();

private:
    QString prefix_;
};

void tst_Installed::initTestCase() {
    prefix_ = qEnvironmentVariable("HANDSHAKE_INSTALLED_PREFIX");
    QVERIFY2(QFileInfo(prefix_).isDir(), "HANDSHAKE_INSTALLED_PREFIX names no installed tree");
}

void tst_Installed::paintsTheIdleFrame() {
    const QString program = prefix_ + "/bin/handshake";
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + " is not installed"));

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

// 32 px is the size the icon is drawn in; software centres and application grids ask for the
// larger ones.
void tst_Installed::themeIconsAreTheWindowIconEnlarged_data() {
    QTest::addColumn<int>("size");
    for (const int size : {32, 64, 128, 256})
        QTest::addRow("%dx%d", size, size) << size;
}

void tst_Installed::themeIconsAreTheWindowIconEnlarged() {
    QFETCH(int, size);
    const QString file =
        QString("%1/share/icons/hicolor/%2x%2/apps/handshake.png").arg(prefix_).arg(size);
    const QImage icon(file);
    QVERIFY2(!icon.isNull(), qPrintable(file + " is not installed"));
    QCOMPARE(icon.size(), QSize(size, size));
    const QImage drawn = pictures::applicationIcon();
    const int factor = size / drawn.width();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (icon.pixel(x, y) != drawn.pixel(x / factor, y / factor))
                QFAIL(qPrintable(QString("pixel (%1, %2) is not that of the drawn icon at (%3, %4)")
                                     .arg(x)
                                     .arg(y)
                                     .arg(x / factor)
                                     .arg(y / factor)));
}

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    tst_Installed test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_installed.moc"
