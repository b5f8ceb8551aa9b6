// What a screen reader hears of the pictures' places as the exchange runs: a place's first change
// after a quiet spell is told at once, as soon as the event loop has repainted the window; later
// changes within 250 ms are held, and only their last state is told, once that time is up.
// Run where an accessibility bus listens (elsewhere Qt tells nothing and the test skips).
#include "Unit1.h"
#include "platform/application/TApplication.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QtTest>

namespace {

// What reaches the bus: the description changes of each place, as the object that stands for it.
QList<QObject *> told;

void record(QAccessibleEvent *event) {
    if (event->type() == QAccessible::DescriptionChanged)
        told.append(event->object());
}

constexpr int holdBackMs = 250;

} // namespace

class tst_VisibilityNews : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstChangeIsToldAtOnceLaterOnesWhenTheHoldBackEnds_data();
    void firstChangeIsToldAtOnceLaterOnesWhenTheHoldBackEnds();

private:
    std::unique_ptr<TForm1> form;
};

void tst_VisibilityNews::init() {
    form = std::make_unique<TForm1>();
    form->FormCreate(form.get());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Qt's bridge connects to the bus once the loop runs.
    if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000))
        QSKIP("news is told only while an accessibility bus listens");
    // A quiet spell before each case: whatever the window's start told is past.
    QTest::qWait(2 * holdBackMs);
    told.clear();
}

void tst_VisibilityNews::cleanup() {
    form.reset();
}

// The Object indicator group's place takes the colours given in turn (G green, R red), each
// change handled by the event loop before the next, all within the hold-back time.
void tst_VisibilityNews::firstChangeIsToldAtOnceLaterOnesWhenTheHoldBackEnds_data() {
    QTest::addColumn<QString>("colours");
    QTest::addColumn<int>("toldInAll"); // once every hold-back has ended
    QTest::newRow("one change: told at once, nothing held") << "G" << 1;
    QTest::newRow("two changes: the first at once, the second when held") << "GR" << 2;
    QTest::newRow("four changes: the first at once, one held event for the rest") << "GRGR" << 2;
    QTest::newRow("back to the colour told: nothing more") << "GRG" << 1;
}

void tst_VisibilityNews::firstChangeIsToldAtOnceLaterOnesWhenTheHoldBackEnds() {
    QFETCH(QString, colours);
    QFETCH(int, toldInAll);
    QElapsedTimer since;
    since.start();
    for (const QChar colour : colours) {
        form->Select(TForm1::ObjectIndicatorGroup,
                     colour == 'G' ? TForm1::Colour::Green : TForm1::Colour::Red);
        // News told at once needs only the event loop's next turn, not a timer.
        QCoreApplication::sendPostedEvents();
    }
    if (since.elapsed() >= holdBackMs)
        QSKIP("the machine paused for longer than the hold-back time");
    QCOMPARE(told, QList<QObject *>{form->black_circle}); // the picture that stands for the place
    QTRY_COMPARE(told.size(), toldInAll);
    // Nothing more comes, and what was told last is what the place shows.
    QTest::qWait(2 * holdBackMs);
    QCOMPARE(told.size(), toldInAll);
    const TImage *shown = colours.endsWith('G') ? form->green_circle : form->red_circle;
    QCOMPARE(
        QAccessible::queryAccessibleInterface(form->black_circle)->text(QAccessible::Description),
        shown->accessibleDescription());
}

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    // Behind every handler the window installs, so it hears what goes on to the bus.
    QAccessible::installUpdateHandler(record);
    tst_VisibilityNews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_visibilitynews.moc"
