// The spin box driving the running exchange, on a driven clock: every change of the field re-times
// the phase that is showing, 0 holds it, negative values make it last for weeks, the start delay
// never follows the field, and a timer the system refuses leaves Timer3 on its old period.
#include "ManualTimerSource.h"
#include "SceneState.h"
#include "Unit1.h"
#include "platform/application/TApplication.h"
#include <QLineEdit>

#include <QClipboard>
#include <QtTest>

#include <memory>

namespace {

const char *const refusal = "Not enough timers available.";

// One user action at a moment of the driven clock, and the field's text after it.
struct Step {
    qint64 at;      // ms since the form was created
    QString action; // Start, Stop, click/press/release up|down, Up key, select all, clear,
                    // type TEXT, paste TEXT; empty: only let the time pass
    QString field;
};
using Script = QList<Step>;

} // namespace

Q_DECLARE_METATYPE(Script)

class tst_Speed : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void periodFollowsTheField_data();
    void periodFollowsTheField();
    void refusedTimerLeavesTimer3OnItsOldPeriod_data();
    void refusedTimerLeavesTimer3OnItsOldPeriod();

private:
    void run(const Script &script);
    void act(const QString &action);
    void advanceTo(qint64 at);
    void noteScene();
    void checkTimers(const char *when);

    // The clock comes first, so that the form's timers and the spin buttons' repeat timers take
    // their countdowns from it.
    std::unique_ptr<ManualTimerSource> clock;
    std::unique_ptr<TForm1> form;
    QStringList errors;
    QStringList changes; // "ms scene", one entry each time the scene changed
    QString lastScene;
    bool timer3FollowsTheField = true;
};

void tst_Speed::init() {
    clock = std::make_unique<ManualTimerSource>();
    errors.clear();
    changes.clear();
    timer3FollowsTheField = true;
    TApplication::setErrorReporter(
        [this](const QString &, const QString &text) { errors << text; });
    form = std::make_unique<TForm1>();
    form->FormCreate(form.get());
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    lastScene = sceneState(*form);
    QCOMPARE(lastScene, QString("Idle"));
}

void tst_Speed::cleanup() {
    form.reset();
    clock.reset();
    TApplication::setErrorReporter(nullptr);
}

void tst_Speed::noteScene() {
    const QString scene = sceneState(*form);
    if (scene != lastScene)
        changes << QString("%1 %2").arg(clock->now()).arg(scene);
    lastScene = scene;
}

// The start delay never follows the field, and the phase timers hold the field's value as an
// unsigned count; in the regular road exactly the timer of the showing state is enabled.
void tst_Speed::checkTimers(const char *when) {
    const QString where = QString("%1 at %2 ms").arg(when).arg(clock->now());
    QVERIFY2(form->Timer1->interval() == 400u, qPrintable(where));
    const quint32 period = quint32(form->SpinEdit1->value());
    QVERIFY2(form->Timer2->interval() == period, qPrintable(QString("%1: Timer2 %2, field %3")
                                                                .arg(where)
                                                                .arg(form->Timer2->interval())
                                                                .arg(form->SpinEdit1->text())));
    if (timer3FollowsTheField)
        QVERIFY2(form->Timer3->interval() == period, qPrintable(QString("%1: Timer3 %2, field %3")
                                                                    .arg(where)
                                                                    .arg(form->Timer3->interval())
                                                                    .arg(form->SpinEdit1->text())));
    static const QHash<QString, QString> timerOf{{"Idle", "-"},
                                                 {"Ready", "1"},
                                                 {"Bus active", "2"},
                                                 {"Green phase", "3"},
                                                 {"Red phase", "2"}};
    QVERIFY2(
        enabledTimers(*form) == timerOf.value(lastScene, "?"),
        qPrintable(QString("%1: %2 with timers %3").arg(where, lastScene, enabledTimers(*form))));
}

// Lets time pass one expiry at a time, noting each change of the scene. An error escaping a
// handler is reported as the platform does where it delivers an event.
void tst_Speed::advanceTo(qint64 at) {
    while (clock->now() < at || clock->untilNextExpiry() == 0) {
        const qint64 next = clock->untilNextExpiry();
        const qint64 left = at - clock->now();
        try {
            clock->advance(next < 0 ? left : std::min(next, left));
        } catch (const std::exception &error) {
            Application->showException(error);
        }
        noteScene();
        checkTimers("after an expiry");
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_Speed::act(const QString &action) {
    TSpinEdit *spin = form->SpinEdit1;
    QLineEdit *editor = spin->editor();
    const QString verb = action.section(' ', 0, 0);
    const QString object = action.section(' ', 1);
    QWidget *button = object == "down" ? spin->downButton() : spin->upButton();
    const QPoint centre = button->rect().center();

    if (action.isEmpty())
        return;
    if (action == "Start") {
        QTest::mouseClick(form->Button1, Qt::LeftButton);
    } else if (action == "Stop") {
        QTest::mouseClick(form->Button2, Qt::LeftButton);
    } else if (verb == "click") {
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
    } else if (verb == "press") {
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
    } else if (verb == "release") {
        QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
    } else if (action == "Up key") {
        QTest::keyClick(editor, Qt::Key_Up);
    } else if (action == "select all") {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    } else if (action == "clear") {
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
    } else if (verb == "type") {
        QTest::keyClicks(editor, object);
    } else if (verb == "paste") {
        QGuiApplication::clipboard()->setText(object);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }
}

void tst_Speed::run(const Script &script) {
    for (const Step &step : script) {
        advanceTo(step.at);
        if (QTest::currentTestFailed())
            return;
        act(step.action);
        noteScene();
        const QString where = QString("%1 at %2 ms").arg(step.action).arg(step.at);
        QVERIFY2(form->SpinEdit1->text() == step.field,
                 qPrintable(QString("%1: field \"%2\", expected \"%3\"")
                                .arg(where, form->SpinEdit1->text(), step.field)));
        checkTimers(qPrintable(step.action));
        if (QTest::currentTestFailed())
            return;
    }
}

// The scene changes, at the exact millisecond, for each script; with the field at 400 the road
// is Ready at Start, Bus active 400 ms later, then Green and Red phases of 400 ms each.
void tst_Speed::periodFollowsTheField_data() {
    QTest::addColumn<Script>("script");
    QTest::addColumn<QStringList>("expectedChanges");

    QTest::newRow("400 at start-up")
        << Script{{0, "Start", "400"}, {2000, "", "400"}}
        << QStringList{"0 Ready",        "400 Bus active",   "800 Green phase",
                       "1200 Red phase", "1600 Green phase", "2000 Red phase"};

    // The step comes on the release, which restarts the Green phase with the new period.
    QTest::newRow("up click in the Green phase")
        << Script{{0, "Start", "400"},
                  {1000, "press up", "400"},
                  {1050, "release up", "410"},
                  {2690, "", "410"}}
        << QStringList{"0 Ready",          "400 Bus active", "800 Green phase", "1460 Red phase",
                       "1870 Green phase", "2280 Red phase", "2690 Green phase"};

    QTest::newRow("cleared field holds the phase")
        << Script{{0, "Start", "400"}, {1000, "clear", ""}, {100000, "", ""}}
        << QStringList{"0 Ready", "400 Bus active", "800 Green phase"};

    // Each keystroke is a change: at 1 ms the phases follow one another every millisecond, at
    // 10 every ten, and the last one restarts the showing phase with 100.
    QTest::newRow("typing 100 into the cleared field")
        << Script{{0, "Start", "400"},    {1000, "clear", ""},     {5000, "type 1", "1"},
                  {5003, "type 0", "10"}, {5030, "type 0", "100"}, {5330, "", "100"}}
        << QStringList{"0 Ready",          "400 Bus active", "800 Green phase",  "5001 Red phase",
                       "5002 Green phase", "5003 Red phase", "5013 Green phase", "5023 Red phase",
                       "5130 Green phase", "5230 Red phase", "5330 Green phase"};
    QTest::newRow("pasting 100 into the cleared field")
        << Script{{0, "Start", "400"},
                  {1000, "clear", ""},
                  {5000, "paste 100", "100"},
                  {5400, "", "100"}}
        << QStringList{"0 Ready",          "400 Bus active", "800 Green phase", "5100 Red phase",
                       "5200 Green phase", "5300 Red phase", "5400 Green phase"};

    // Typing over the whole selected text: 2, then 25, then 250, each restarting the phase.
    QTest::newRow("typing 250 over a selected 400")
        << Script{{0, "Start", "400"},    {1000, "select all", "400"}, {1000, "type 2", "2"},
                  {1005, "type 5", "25"}, {1050, "type 0", "250"},     {1550, "", "250"}}
        << QStringList{"0 Ready",          "400 Bus active", "800 Green phase",  "1002 Red phase",
                       "1004 Green phase", "1030 Red phase", "1300 Green phase", "1550 Red phase"};

    // A change that keeps the value, as text or as hex, leaves the running countdown alone.
    QTest::newRow("same value in other words")
        << Script{{0, "Start", "400"},
                  {1000, "select all", "400"},
                  {1000, "paste 400", "400"},
                  {1100, "select all", "400"},
                  {1100, "paste 0x190", "0x190"},
                  {1600, "", "0x190"}}
        << QStringList{"0 Ready", "400 Bus active", "800 Green phase", "1200 Red phase",
                       "1600 Green phase"};

    // A paste longer than a line edit's usual limit of 32,767 characters is taken whole: its
    // leading zeros are read, and the period is 50, never the 5 of a cut text.
    const QString longFifty = QString(39998, u'0') + QStringLiteral("50");
    QTest::newRow("pasting 50 after 39,998 zeros")
        << Script{{0, "Start", "400"},
                  {1000, "select all", "400"},
                  {1000, "paste " + longFifty, longFifty},
                  {1150, "", longFifty}}
        << QStringList{"0 Ready",        "400 Bus active",   "800 Green phase",
                       "1050 Red phase", "1100 Green phase", "1150 Red phase"};

    // The start delay keeps its 400 ms; Bus active then waits for a period that is not 0.
    QTest::newRow("0 typed before Start")
        << Script{{0, "select all", "400"},   {0, "type 0", "0"},         {100, "Start", "0"},
                  {10000, "select all", "0"}, {10000, "type 300", "300"}, {10600, "", "300"}}
        << QStringList{"100 Ready", "500 Bus active", "10300 Green phase", "10600 Red phase"};

    // -10 is the unsigned period 2^32 - 10 ms, honoured to the millisecond: nothing before it.
    QTest::newRow("down at 0 gives -10")
        << Script{{0, "Start", "400"},
                  {1000, "select all", "400"},
                  {1000, "type 0", "0"},
                  {2000, "click down", "-10"},
                  {2000 + 4294967286LL - 1, "", "-10"},
                  {2000 + 4294967286LL, "", "-10"}}
        << QStringList{"0 Ready", "400 Bus active", "800 Green phase", "4294969286 Red phase"};

    QTest::newRow("up on an empty field gives 10")
        << Script{{0, "Start", "400"},
                  {1000, "clear", ""},
                  {3000, "click up", "10"},
                  {3050, "", "10"}}
        << QStringList{"0 Ready",          "400 Bus active", "800 Green phase",  "3010 Red phase",
                       "3020 Green phase", "3030 Red phase", "3040 Green phase", "3050 Red phase"};

    // Nothing shows a change made while no phase runs; the phases take it up when they begin.
    QTest::newRow("changed in Idle")
        << Script{{100, "select all", "400"},
                  {100, "type 150", "150"},
                  {1000, "Start", "150"},
                  {1850, "", "150"}}
        << QStringList{"1000 Ready", "1400 Bus active", "1550 Green phase", "1700 Red phase",
                       "1850 Green phase"};
    QTest::newRow("changed in Idle after a Stop")
        << Script{{0, "Start", "400"},
                  {1000, "Stop", "400"},
                  {1500, "click down", "390"},
                  {2000, "Start", "390"},
                  {3180, "", "390"}}
        << QStringList{"0 Ready",    "400 Bus active",  "800 Green phase",  "1000 Idle",
                       "2000 Ready", "2400 Bus active", "2790 Green phase", "3180 Red phase"};
    QTest::newRow("changed in Ready")
        << Script{{0, "Start", "400"}, {200, "Up key", "410"}, {1220, "", "410"}}
        << QStringList{"0 Ready", "400 Bus active", "810 Green phase", "1220 Red phase"};
}

void tst_Speed::periodFollowsTheField() {
    QFETCH(Script, script);
    QFETCH(QStringList, expectedChanges);
    run(script);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(changes, expectedChanges);
    QCOMPARE(errors, QStringList());
}

// In the Red phase Timer2 runs, so its new interval needs a countdown, which the system refuses:
// reported once, Timer3 not reached, and the Red phase holds. The next change, with timers to be
// had again, re-times both and the road goes on.
void tst_Speed::refusedTimerLeavesTimer3OnItsOldPeriod_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("field");

    QTest::newRow("up button") << "click up"
                               << "410";
    QTest::newRow("Up key") << "Up key"
                            << "410";
    QTest::newRow("typed digit") << "type 5"
                                 << "4005";
    QTest::newRow("paste") << "paste 7"
                           << "4007";
}

void tst_Speed::refusedTimerLeavesTimer3OnItsOldPeriod() {
    QFETCH(QString, action);
    QFETCH(QString, field);
    const quint32 period = field.toUInt();

    run({{0, "Start", "400"}, {1300, "", "400"}});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lastScene, QString("Red phase"));

    clock->setRefusing(true);
    timer3FollowsTheField = false;
    run({{1300, action, field}});
    if (QTest::currentTestFailed())
        return;
    clock->setRefusing(false);
    QCOMPARE(errors, QStringList{refusal});
    QCOMPARE(form->Timer2->interval(), period);
    QCOMPARE(form->Timer3->interval(), 400u);

    // Timers are to be had again, but the refused one waits for a change of its interval.
    const qint64 changedAt = 20000;
    run({{changedAt, "", field}});
    if (QTest::currentTestFailed())
        return;
    timer3FollowsTheField = true;
    const QString next = QString::number(period + 10);
    run({{changedAt, "Up key", next}, {changedAt + 2 * (period + 10), "", next}});
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(changes, (QStringList{"0 Ready", "400 Bus active", "800 Green phase", "1200 Red phase",
                                   QString("%1 Green phase").arg(changedAt + period + 10),
                                   QString("%1 Red phase").arg(changedAt + 2 * (period + 10))}));
    QCOMPARE(errors, QStringList{refusal});
}

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    tst_Speed test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_speed.moc"
