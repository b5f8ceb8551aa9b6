// The Windows package as a lab PC runs it: the program installed from the MSI into a Wine prefix
// of its own (run-installed-wine.sh installs it there and removes it again), started from Program
// Files on a real X display and watched from outside, through the screen only. Its idle frame
// shows the stated pictures where the layout puts them on the window's silver; after Start the
// disc turns green and then alternates red and green at the period the spin box is given (400 ms
// and 50 ms); Stop turns it black; closing the window ends the program with exit code 0.
#include "ColourChanges.h"
#include "StatedPictures.h"
#include "X11Tools.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QtTest>

#include <algorithm>

namespace {

// Boxes in client-area coordinates, as the component table places them at 96 dpi.
const QRect busControl{120, 72, 153, 265}, controlArrowControl{440, 168, 129, 9},
    readinessArrowControl{440, 264, 129, 9}, discControl{608, 160, 65, 57};
const QPoint startButton(568 + 24 + 20, 72 + 200 + 20), stopButton(568 + 80 + 20, 72 + 200 + 20),
    spinEditField(16 + 592 + 20, 16 + 8 + 11);

// The window's silver where no panel or label lies: the margin above the top panel and the strip
// between it and the three blocks.
const QRect silverAreas[] = {{0, 0, 713, 16}, {0, 49, 713, 23}};

// Where each picture shows: the first and last columns of the bus and of the arrows lie under the
// blocks beside them, and the arrows' controls cut off their last two rows.
struct PictureArea {
    const char *name;
    QImage picture;
    QRect control;
    QRect shown; // in picture coordinates
};

// A loaded 2-core machine running Wine: repaint, X server round trip and our sampling.
qint64 toleranceFor(qint64 periodMs) {
    return periodMs / 4 + 10;
}
constexpr qint64 startDelayMs = 400;

QString colourName(QRgb pixel) {
    switch (pixel & 0xffffff) {
    case stated::black & 0xffffff:
        return "black";
    case stated::green & 0xffffff:
        return "green";
    case stated::red & 0xffffff:
        return "red";
    }
    return QColor(pixel).name();
}

} // namespace

class tst_InstalledWine : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void idleFrameShowsTheStatedPictures();
    void discAlternatesAtThePeriod_data();
    void discAlternatesAtThePeriod();
    void closingEndsTheProgramWithExitCodeZero();
    void cleanupTestCase();

private:
    QImage grabClientArea(const QRect &area) const;
    void click(QPoint inClientArea);
    void key(const QStringList &keys);

    QProcess program_;
    QString window_;
    QPoint clientOrigin_; // on the screen
};

void tst_InstalledWine::initTestCase() {
    const QString installed = qEnvironmentVariable("HANDSHAKE_WINDOWS_PROGRAM");
    QVERIFY2(!installed.isEmpty(), "HANDSHAKE_WINDOWS_PROGRAM names no installed program");
    program_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program_.start("wine", {installed});
    QVERIFY2(program_.waitForStarted(), "wine did not start");
    window_ = waitForWindow({"--name", "^Form1$"}, 60000);
    QVERIFY2(!window_.isEmpty(), "the installed program's window never showed");
    // Wine's X window of a window the window manager frames is its client area.
    const QString info = x11Tool("xwininfo", {"-id", window_});
    const QRegularExpressionMatch x =
        QRegularExpression("Absolute upper-left X: *(\\d+)").match(info);
    const QRegularExpressionMatch y =
        QRegularExpression("Absolute upper-left Y: *(\\d+)").match(info);
    QVERIFY2(x.hasMatch() && y.hasMatch(), qPrintable(info));
    clientOrigin_ = QPoint(x.captured(1).toInt(), y.captured(1).toInt());
    x11Tool("xdotool", {"windowactivate", "--sync", window_});
    QVERIFY2(waitForKeyboardFocus(window_), "the program's window never got the keyboard");
}

QImage tst_InstalledWine::grabClientArea(const QRect &area) const {
    const QRect onScreen = area.translated(clientOrigin_);
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, onScreen.x(), onScreen.y(), onScreen.width(), onScreen.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void tst_InstalledWine::click(QPoint inClientArea) {
    const QPoint at = inClientArea + clientOrigin_;
    x11Tool("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                        "click", "1"});
}

void tst_InstalledWine::key(const QStringList &keys) {
    x11Tool("xdotool", QStringList{"key", "--delay", "30"} + keys);
}

// Every pixel the stated pictures fix in Idle, all black, and the window's silver around the
// blocks; the program painted it, the test drew it from the stated figures.
void tst_InstalledWine::idleFrameShowsTheStatedPictures() {
    const PictureArea pictures[] = {
        {"bus", stated::bus(stated::black), busControl, {1, 0, 150, 264}},
        {"control arrow", stated::controlArrow(stated::black), controlArrowControl, {1, 0, 127, 9}},
        {"readiness arrow",
         stated::readinessArrow(stated::black),
         readinessArrowControl,
         {1, 0, 127, 9}},
        {"disc", stated::disc(stated::black), discControl, {0, 0, 64, 56}},
    };
    // The first paint may come a little after the window maps.
    QByteArray report;
    QDeadlineTimer deadline(10000);
    do {
        report.clear();
        for (const PictureArea &area : pictures) {
            const QImage shown = grabClientArea(area.shown.translated(area.control.topLeft()));
            int differing = 0;
            for (int y = 0; y < area.shown.height(); ++y)
                for (int x = 0; x < area.shown.width(); ++x)
                    differing += shown.pixel(x, y) !=
                                 area.picture.pixel(area.shown.topLeft() + QPoint(x, y));
            if (differing > 0)
                report += QByteArray(area.name) + ": " + QByteArray::number(differing) +
                          " pixels differ; ";
        }
        for (const QRect &silver : silverAreas) {
            const QImage shown = grabClientArea(silver);
            int differing = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    differing += (shown.pixel(x, y) & 0xffffff) != (stated::silver & 0xffffff);
            if (differing > 0)
                report += QString("%1 window pixels at (%2, %3) %4 x %5 are not silver; ")
                              .arg(differing)
                              .arg(silver.x())
                              .arg(silver.y())
                              .arg(silver.width())
                              .arg(silver.height())
                              .toLatin1();
        }
        if (!report.isEmpty())
            QTest::qWait(100);
    } while (!report.isEmpty() && !deadline.hasExpired());
    QVERIFY2(report.isEmpty(), report.constData());
}

void tst_InstalledWine::discAlternatesAtThePeriod_data() {
    QTest::addColumn<int>("periodMs");
    QTest::addColumn<int>("redPhases"); // how many red phases to watch
    QTest::newRow("400 ms") << 400 << 4;
    QTest::newRow("50 ms") << 50 << 15;
}

// Start turns the disc green; it stays green through the start delay, Bus active and the first
// Green phase, then turns red and green by turns, one period each; Stop turns it black.
void tst_InstalledWine::discAlternatesAtThePeriod() {
    QFETCH(int, periodMs);
    QFETCH(int, redPhases);

    // The spin box's text replaced by typing, as a user does.
    click(spinEditField);
    key({"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    key(QString::number(periodMs).split("", Qt::SkipEmptyParts));

    // The disc picture's centre lies inside the disc.
    const QPoint disc = discControl.topLeft() + QPoint(32, 28);
    QCOMPARE(stated::disc(stated::green).pixel(32, 28), stated::green);
    const qint64 firstRedMs = startDelayMs + 2 * periodMs;
    const qint64 watchMs = firstRedMs + 2 * redPhases * periodMs;

    QList<Change> seen;
    QString shown = colourName(grabClientArea(QRect(disc, QSize(1, 1))).pixel(0, 0));
    QCOMPARE(shown, QString("black"));
    QElapsedTimer clock;
    clock.start();
    click(startButton);
    while (clock.elapsed() < watchMs + 2 * toleranceFor(periodMs) + 1000) {
        const QString now = colourName(grabClientArea(QRect(disc, QSize(1, 1))).pixel(0, 0));
        if (now != shown)
            seen << Change{clock.elapsed(), now};
        shown = now;
        QThread::usleep(1000);
    }
    click(stopButton);
    QTRY_COMPARE_WITH_TIMEOUT(colourName(grabClientArea(QRect(disc, QSize(1, 1))).pixel(0, 0)),
                              QString("black"), 5000);

    const QString report = QString("period %1 ms; seen %2").arg(periodMs).arg(describe(seen));
    qInfo("%s", qPrintable(report));
    QVERIFY2(seen.size() >= 2 * redPhases, qPrintable(report));
    QVERIFY2(seen.first().colour == "green", qPrintable(report));
    // Timed from sending the click, which reaches the program a little later; the sampling
    // begins only once the click is sent, so the first green may show late.
    const qint64 tolerance = toleranceFor(periodMs);
    QVERIFY2(seen[1].colour == "red" && qAbs(seen[1].ms - firstRedMs) <= tolerance + 100,
             qPrintable(report));
    QList<qint64> phases;
    for (qsizetype k = 1; k < seen.size(); ++k) {
        QVERIFY2(seen[k].colour == (k % 2 == 1 ? "red" : "green"), qPrintable(report));
        if (k > 1)
            phases << seen[k].ms - seen[k - 1].ms;
    }
    std::sort(phases.begin(), phases.end());
    const qint64 median = phases[phases.size() / 2];
    QVERIFY2(qAbs(median - periodMs) <= tolerance,
             qPrintable(report + QString("; median phase %1 ms").arg(median)));
}

void tst_InstalledWine::closingEndsTheProgramWithExitCodeZero() {
    x11Tool("wmctrl", {"-i", "-c", window_});
    QVERIFY2(program_.waitForFinished(30000), "the program did not end on closing");
    QCOMPARE(program_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_.exitCode(), 0);
}

void tst_InstalledWine::cleanupTestCase() {
    // Only when a check failed with the program still running.
    if (program_.state() != QProcess::NotRunning) {
        program_.kill();
        program_.waitForFinished();
    }
}

QTEST_MAIN(tst_InstalledWine)

#include "tst_installed_wine.moc"
