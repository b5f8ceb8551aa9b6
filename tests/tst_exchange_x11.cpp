// The exchange as the user sees it: in a real X server, with the system's timers, a click on Start
// turns the indicators on the screen green and red in order and on time, and Stop turns them black.
#include "ColourChanges.h"
#include "Unit1.h"
#include "X11Tools.h"
#include "pictures/Pictures.h"
#include "platform/application/TApplication.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QtTest>

#include <array>
#include <optional>

namespace {

// Generous enough for a loaded 2-core machine: repaint, X server round trip and our sampling.
constexpr qint64 tolerance = 150;
constexpr qint64 period = 400;

enum Indicator { Bus, Control, Readiness, Disc, indicatorCount };
const char *const indicatorNames[] = {"bus", "control arrow", "readiness arrow", "disc"};

QString colourName(QRgb pixel) {
    const auto near = [pixel](QRgb colour) {
        return qAbs(qRed(pixel) - qRed(colour)) <= 8 && qAbs(qGreen(pixel) - qGreen(colour)) <= 8 &&
               qAbs(qBlue(pixel) - qBlue(colour)) <= 8;
    };
    if (near(pictures::black))
        return "black";
    if (near(pictures::green))
        return "green";
    if (near(pictures::red))
        return "red";
    return QColor(pixel).name();
}

// A pixel of the picture's line work (or disc) well inside a stroke, so that it changes colour
// with the member shown: the one with most like-coloured neighbours, nearest the centre on a tie.
QPoint lineWorkPixel(const QImage &picture) {
    const QRgb silver = pictures::silver;
    const QPoint centre = picture.rect().center();
    QPoint best(-1, -1);
    int bestScore = -1;
    int bestDistance = 0;
    for (int y = 1; y + 1 < picture.height(); ++y)
        for (int x = 1; x + 1 < picture.width(); ++x) {
            const QRgb colour = picture.pixel(x, y);
            if (qRgb(qRed(colour), qGreen(colour), qBlue(colour)) == silver)
                continue;
            int score = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    score += picture.pixel(x + dx, y + dy) == colour;
            const int distance = (QPoint(x, y) - centre).manhattanLength();
            if (score > bestScore || (score == bestScore && distance < bestDistance)) {
                best = {x, y};
                bestScore = score;
                bestDistance = distance;
            }
        }
    return best;
}

// When an indicator turned to a colour, in ms from the Start click.
// The changes due from Start on, up to `until` ms: readiness and disc green at once, the bus green
// after the start delay, then control arrow and disc red and green by turns, one period each.
QList<Change> dueChanges(Indicator indicator, qint64 until) {
    QList<Change> due;
    if (indicator == Readiness || indicator == Disc)
        due << Change{0, "green"};
    if (indicator == Bus)
        due << Change{400, "green"};
    if (indicator == Control)
        due << Change{400 + period, "green"};
    if (indicator == Control || indicator == Disc)
        for (qint64 ms = 400 + 2 * period, n = 0; ms <= until; ms += period, ++n)
            due << Change{ms, n % 2 == 0 ? "red" : "green"};
    return due;
}

} // namespace

class tst_ExchangeX11 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void screenChangesColourInOrderAndStopTurnsItBlack();

private:
    // Clicks with the pointer of the X server, as a user does, without blocking the event loop.
    void realClick(QWidget *button);

    TForm1 *form = nullptr;
    QList<QProcess *> clicks;
};

void tst_ExchangeX11::init() {
    Application->createForm(form);
    form->showAtDesignedPlace();
    QVERIFY(QTest::qWaitForWindowActive(form, windowManagerWaitMs));
    // The window manager has framed the window, so global positions are final.
    QTRY_VERIFY(!form->windowHandle()->frameMargins().isNull());
}

void tst_ExchangeX11::cleanup() {
    for (QProcess *click : clicks) {
        click->waitForFinished(5000);
        delete click;
    }
    clicks.clear();
    delete form;
    form = nullptr;
}

void tst_ExchangeX11::realClick(QWidget *button) {
    const QPoint at = button->mapToGlobal(button->rect().center());
    auto *click = new QProcess;
    clicks << click;
    click->start("xdotool", {"mousemove", "--sync", QString::number(at.x()),
                             QString::number(at.y()), "click", "1"});
}

void tst_ExchangeX11::screenChangesColourInOrderAndStopTurnsItBlack() {
    // Where each indicator is sampled, in window coordinates; every member of a group lies at one
    // place, so the black member's line work tells where its colour shows.
    const TImage *const blackMembers[] = {form->main_black, form->arow_black_r, form->arow_black_l,
                                          form->black_circle};
    std::array<QPoint, indicatorCount> at;
    QRect sampled;
    for (int i = 0; i < indicatorCount; ++i) {
        const QPoint inPicture = lineWorkPixel(blackMembers[i]->picture());
        QVERIFY2(inPicture.x() >= 0, indicatorNames[i]);
        at[i] = blackMembers[i]->mapTo(form, inPicture);
        sampled |= QRect(at[i], QSize(1, 1));
    }

    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> started, stopped;
    connect(form->Button1, &QPushButton::clicked, this, [&] {
        if (started)
            return;
        started = clock.elapsed();
        // Stop in the middle of a Red phase, after the first full round.
        QTimer::singleShot(2000 + period / 2, Qt::PreciseTimer, this,
                           [&] { realClick(form->Button2); });
    });
    connect(form->Button2, &QPushButton::clicked, this, [&] {
        if (!stopped)
            stopped = clock.elapsed();
    });

    // What the X server shows, sampled every few ms until a second after Stop.
    struct Sample {
        qint64 ms;
        std::array<QString, indicatorCount> colours;
    };
    QList<Sample> samples;
    QEventLoop loop;
    QTimer sampler;
    sampler.setTimerType(Qt::PreciseTimer);
    sampler.setInterval(5);
    QScreen *screen = form->screen();
    connect(&sampler, &QTimer::timeout, this, [&] {
        const QImage image = screen
                                 ->grabWindow(form->winId(), sampled.x(), sampled.y(),
                                              sampled.width(), sampled.height())
                                 .toImage();
        const qreal ratio = image.devicePixelRatio();
        Sample sample{clock.elapsed(), {}};
        for (int i = 0; i < indicatorCount; ++i)
            sample.colours[i] = colourName(image.pixel((at[i] - sampled.topLeft()) * ratio));
        samples << sample;
        if (stopped && sample.ms > *stopped + 1000)
            loop.quit();
    });
    sampler.start();
    QTimer::singleShot(200, Qt::PreciseTimer, this, [&] { realClick(form->Button1); });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    sampler.stop();

    QVERIFY2(started, "the click on Start never arrived");
    QVERIFY2(stopped, "the click on Stop never arrived");
    const qint64 stopAt = *stopped - *started;
    for (int i = 0; i < indicatorCount; ++i) {
        // The colour changes this indicator went through, in ms from Start.
        QList<Change> seen;
        QString shown = "black";
        for (const Sample &sample : std::as_const(samples)) {
            const qint64 ms = sample.ms - *started;
            if (sample.colours[i] == shown)
                continue;
            shown = sample.colours[i];
            if (ms < 0)
                QFAIL(
                    qPrintable(QString("%1 shows %2 before Start").arg(indicatorNames[i], shown)));
            seen << Change{ms, shown};
        }
        const QString report =
            QString("%1: seen %2; due %3, Stop at %4")
                .arg(indicatorNames[i], describe(seen), describe(dueChanges(Indicator(i), stopAt)))
                .arg(stopAt);

        qInfo("%s", qPrintable(report));
        // Every change due before Stop, in order and on time, then black at Stop. Each phase
        // counts from the change that began it, so a late one delays the rest: the first change
        // is timed from Start, each later one from the one before. A change due right at Stop
        // may have been overtaken by it.
        QVERIFY2(!seen.isEmpty() && seen.last().colour == "black", qPrintable(report));
        QVERIFY2(seen.last().ms >= stopAt && seen.last().ms - stopAt <= tolerance,
                 qPrintable(report));
        const QList<Change> due = dueChanges(Indicator(i), stopAt + tolerance);
        const qsizetype changes = seen.size() - 1;
        QVERIFY2(changes <= due.size(), qPrintable(report));
        const auto dueAfter = [&](qsizetype k) { // ms from the change before, or from Start
            return k == 0 ? due[0].ms : due[k].ms - due[k - 1].ms;
        };
        const auto seenAfter = [&](qsizetype k) { return k == 0 ? 0 : seen[k - 1].ms; };
        for (qsizetype k = 0; k < changes; ++k) {
            QVERIFY2(seen[k].colour == due[k].colour, qPrintable(report));
            QVERIFY2(qAbs(seen[k].ms - seenAfter(k) - dueAfter(k)) <= tolerance,
                     qPrintable(report));
        }
        if (changes < due.size())
            QVERIFY2(seenAfter(changes) + dueAfter(changes) >= stopAt - tolerance,
                     qPrintable(report));
    }
    QVERIFY(samples.last().ms - *stopped >= 1000);
}

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    tst_ExchangeX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exchange_x11.moc"
