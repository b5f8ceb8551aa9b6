// The exchange period end to end in a real X server: a real click on Start, a real click into the
// spin box and real typing, the system's own timers, and the phase length measured from what the
// screen shows at the device's disc.
#include "RunUntil.h"
#include "Unit1.h"
#include "X11Tools.h"
#include "platform/application/TApplication.h"
#include <QLineEdit>

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <numeric>

namespace {

void runFor(int ms) {
    runUntil([] { return false; }, ms);
}

// Runs xdotool against the test's display, the event loop running meanwhile so that the input
// arrives, and the exchange goes on, while the tool works.
bool xdotool(const QStringList &arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    if (!process.waitForStarted(10000))
        return false;
    runUntil([&] { return process.state() == QProcess::NotRunning; }, 10000);
    return process.state() == QProcess::NotRunning &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool clickAt(QWidget *widget, QPoint where) {
    const QPoint at = widget->mapToGlobal(where);
    return xdotool(
        {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

double median(QList<qint64> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

double mean(const QList<qint64> &values) {
    return std::accumulate(values.begin(), values.end(), 0.0) / values.size();
}

QString listed(const QList<qint64> &values) {
    QStringList texts;
    for (qint64 value : values)
        texts << QString::number(value);
    return texts.join(' ');
}

// Watches one pixel of the screen and keeps the moments when it turned green or red.
class DiscWatcher : public QObject {
public:
    explicit DiscWatcher(QPoint where)
        : where_(where) {
        clock_.start();
        // As often as the loop allows: a 150 ms phase is then seen to a few milliseconds.
        sampler_.setTimerType(Qt::PreciseTimer);
        sampler_.setInterval(2);
        connect(&sampler_, &QTimer::timeout, this, &DiscWatcher::sample);
        sampler_.start();
    }

    qint64 now() const { return clock_.elapsed(); }
    int samples() const { return samples_; }

    // The moments after `from` at which the disc turned green or red.
    QList<qint64> changes(qint64 from) const {
        QList<qint64> within;
        for (const auto &[at, colour] : changes_)
            if (at > from)
                within << at;
        return within;
    }

private:
    void sample() {
        const QImage pixel =
            QGuiApplication::primaryScreen()->grabWindow(0, where_.x(), where_.y(), 1, 1).toImage();
        ++samples_;
        const QRgb rgb = pixel.pixel(0, 0);
        // Black, or anything caught mid-paint, tells nothing about the phase.
        if (rgb != qRgb(0, 128, 0) && rgb != qRgb(255, 0, 0))
            return;
        if (changes_.isEmpty() || changes_.last().second != rgb)
            changes_.append({now(), rgb});
    }

    QPoint where_;
    QElapsedTimer clock_;
    QTimer sampler_;
    int samples_ = 0;
    QList<std::pair<qint64, QRgb>> changes_;
};

// How long each phase lasted between consecutive changes.
QList<qint64> lengths(const QList<qint64> &changes) {
    QList<qint64> between;
    for (qsizetype i = 1; i < changes.size(); ++i)
        between << changes[i] - changes[i - 1];
    return between;
}

} // namespace

class tst_SpeedX11 : public QObject {
    Q_OBJECT

private slots:
    void typingANewPeriodChangesThePhaseLengthOnScreen();
};

void tst_SpeedX11::typingANewPeriodChangesThePhaseLengthOnScreen() {
    QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
    QStringList errors;
    TApplication::setErrorReporter([&](const QString &, const QString &text) { errors << text; });
    const auto restore = qScopeGuard([] { TApplication::setErrorReporter(nullptr); });

    TForm1 *form = nullptr;
    Application->createForm(form);
    const std::unique_ptr<TForm1> owned(form);
    form->showAtDesignedPlace();
    QVERIFY(QTest::qWaitForWindowActive(form, windowManagerWaitMs));
    QCOMPARE(form->SpinEdit1->text(), QString("400"));

    // The disc's centre; its three pictures share one place.
    DiscWatcher disc(form->black_circle->mapToGlobal(QPoint(32, 29)));
    const qint64 started = disc.now();
    QVERIFY(clickAt(form->Button1, form->Button1->rect().center()));
    // Green from Start to the end of the first Green phase, then four whole phases.
    QVERIFY(runUntil([&] { return disc.changes(started).size() >= 6; }, 15000));
    const QList<qint64> before = lengths(disc.changes(started).mid(1));

    // Into the text, so the caret is placed; then select it all and type over it.
    QLineEdit *editor = form->SpinEdit1->editor();
    QVERIFY(clickAt(editor, editor->rect().center()));
    QVERIFY(runUntil([&] { return editor->hasFocus(); }, 5000));
    QVERIFY(xdotool({"key", "--clearmodifiers", "ctrl+a"}));
    QVERIFY(xdotool({"type", "--delay", "40", "150"}));
    QVERIFY(runUntil([&] { return form->SpinEdit1->text() == "150"; }, 5000));
    QCOMPARE(form->Timer2->interval(), 150u);
    QCOMPARE(form->Timer3->interval(), 150u);
    const qint64 typed = disc.now();
    runFor(2000);
    // The first change after the last keystroke ends the phase that it restarted; from there on
    // the gap between two changes is one whole phase.
    const QList<qint64> after = lengths(disc.changes(typed));

    const QString seen = QString("phases before: %1; after: %2; %3 samples")
                             .arg(listed(before), listed(after))
                             .arg(disc.samples());
    qInfo("%s", qPrintable(seen));
    QVERIFY2(before.size() >= 4 && after.size() >= 8, qPrintable(seen));
    // Bands that a busy machine meets, late timers and slow paints included, yet far apart.
    QVERIFY2(median(before) >= 340 && median(before) <= 500, qPrintable(seen));
    QVERIFY2(mean(before) >= 340 && mean(before) <= 500, qPrintable(seen));
    QVERIFY2(median(after) >= 115 && median(after) <= 210, qPrintable(seen));
    QVERIFY2(mean(after) >= 115 && mean(after) <= 210, qPrintable(seen));
    QCOMPARE(errors, QStringList());
}

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    tst_SpeedX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speed_x11.moc"
