// The exchange sequence on a driven clock: which picture of each group shows and which timers are
// enabled after every click and every expiry, from Start through the phases to Stop, including
// Start pressed while the exchange runs, timers the system refuses, and closing while running.
#include "ManualTimerSource.h"
#include "SceneState.h"
#include "Unit1.h"
#include "platform/application/TApplication.h"

#include <QPointer>
#include <QtTest>

#include <memory>

namespace {

const char *const refusal = "Not enough timers available.";

int enabledCount(TForm1 &form) {
    return form.Timer1->enabled() + form.Timer2->enabled() + form.Timer3->enabled();
}

// One event of a script and what must hold after it.
struct Step {
    // Start, Stop (a click on the button), +N (N ms on the driven clock), refuse / allow (timer
    // supply), or the mouse in parts: press, drag off, drag onto, release, then Start or Stop
    QString event;
    QString scene;  // as sceneState() names it
    QString timers; // as enabledTimers() lists them
    int errors = 0; // error boxes the event raises
};
using Script = QList<Step>;

} // namespace

Q_DECLARE_METATYPE(Script)

class tst_Exchange : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sequence_data();
    void sequence();
    void buttonsActOnAClick_data();
    void buttonsActOnAClick();
    void refusedTimer_data();
    void refusedTimer();

    void destroyingTheFormWhileRunningLeavesNoCountdown_data();
    void destroyingTheFormWhileRunningLeavesNoCountdown();
    void closingTheWindowWhileRunningEndsTheProgram();

private:
    void run(const Script &script);
    void checkScene(const char *when);
    void advance(qint64 ms);
    void mouse(const QString &action, TButton *button);

    // The clock comes first so that the form's timers take their countdowns from it.
    std::unique_ptr<ManualTimerSource> clock;
    std::unique_ptr<TForm1> form;
    QStringList errors;
    bool refusalSeen = false;
    QPoint pointer; // while the mouse button is held, in the pressed button's coordinates
};

void tst_Exchange::init() {
    clock = std::make_unique<ManualTimerSource>();
    errors.clear();
    refusalSeen = false;
    TApplication::setErrorReporter([this](const QString &, const QString &text) {
        errors << text;
        refusalSeen = true;
    });
    if (QByteArray(QTest::currentTestFunction()).startsWith("closing"))
        return;
    form = std::make_unique<TForm1>();
    form->FormCreate(form.get());
    form->show();
}

void tst_Exchange::cleanup() {
    form.reset();
    clock.reset();
    TApplication::setErrorReporter(nullptr);
}

// What holds after every event: one member per group, the intervals as laid out, and one
// countdown per enabled timer (unless the system refused one since the last Stop).
void tst_Exchange::checkScene(const char *when) {
    const QString scene = sceneState(*form);
    QVERIFY2(!scene.contains("nothing") && !scene.contains('+'),
             qPrintable(QString("%1: %2").arg(when, scene)));
    QCOMPARE(form->Timer1->interval(), 400u);
    QCOMPARE(form->Timer2->interval(), 400u);
    QCOMPARE(form->Timer3->interval(), 400u);
    if (!refusalSeen)
        QCOMPARE(clock->running(), enabledCount(*form));
}

// Lets time pass one expiry at a time, checking the scene after each. An error escaping a handler
// is reported as the platform does where it delivers an event, and time goes on.
void tst_Exchange::advance(qint64 ms) {
    const qint64 end = clock->now() + ms;
    while (clock->now() < end || clock->untilNextExpiry() == 0) {
        const qint64 next = clock->untilNextExpiry();
        const qint64 step = next < 0 ? end - clock->now() : std::min(next, end - clock->now());
        try {
            clock->advance(step);
        } catch (const std::exception &error) {
            Application->showException(error);
        }
        checkScene(qPrintable(QString("at %1 ms").arg(clock->now())));
        if (QTest::currentTestFailed())
            return;
    }
}

// The left mouse button pressed on a button's centre, the pointer moved off it or back onto it
// while held, and released where the pointer is.
void tst_Exchange::mouse(const QString &action, TButton *button) {
    const QPoint centre = button->rect().center();
    if (action == "press") {
        pointer = centre;
        QTest::mousePress(button, Qt::LeftButton, {}, pointer);
    } else if (action == "drag off") {
        pointer = centre + QPoint(0, button->height()); // below it, inside the device block
        QTest::mouseMove(button, pointer);
    } else if (action == "drag onto") {
        pointer = centre;
        QTest::mouseMove(button, pointer);
    } else {
        QTest::mouseRelease(button, Qt::LeftButton, {}, pointer);
    }
}

void tst_Exchange::run(const Script &script) {
    const qint64 start = clock->now();
    for (const Step &step : script) {
        const qsizetype errorsBefore = errors.size();
        if (const qsizetype space = step.event.lastIndexOf(' '); space > 0) {
            const QString button = step.event.mid(space + 1);
            mouse(step.event.left(space), button == "Start" ? form->Button1 : form->Button2);
        } else if (step.event == "Start") {
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        } else if (step.event == "Stop") {
            QTest::mouseClick(form->Button2, Qt::LeftButton);
            // Stop disables every timer, refused or not, so each runs on a countdown again.
            refusalSeen = false;
        } else if (step.event == "refuse") {
            clock->setRefusing(true);
        } else if (step.event == "allow") {
            clock->setRefusing(false);
        } else {
            advance(step.event.mid(1).toLongLong());
        }
        const QString where = QString("%1 at %2 ms").arg(step.event).arg(clock->now() - start);
        if (QTest::currentTestFailed()) {
            qWarning("during %s", qPrintable(where));
            return;
        }
        QCOMPARE(errors.size() - errorsBefore, qsizetype(step.errors));
        for (qsizetype i = errorsBefore; i < errors.size(); ++i)
            QCOMPARE(errors[i], QString(refusal));
        QVERIFY2(
            sceneState(*form) == step.scene,
            qPrintable(
                QString("%1: scene %2, expected %3").arg(where, sceneState(*form), step.scene)));
        QVERIFY2(enabledTimers(*form) == step.timers,
                 qPrintable(QString("%1: timers %2, expected %3")
                                .arg(where, enabledTimers(*form), step.timers)));
        checkScene(qPrintable(where));
        if (QTest::currentTestFailed())
            return;
    }
}

// Each script starts from Idle with the period at 400 ms; +1 steps pin a change to the exact
// millisecond, the +399 before it shows that nothing changed early.
void tst_Exchange::sequence_data() {
    QTest::addColumn<Script>("script");

    QTest::newRow("regular road") << Script{
        {"Start", "Ready", "1"},
        {"+399", "Ready", "1"},
        {"+1", "Bus active", "2"},
        {"+399", "Bus active", "2"},
        {"+1", "Green phase", "3"},
        {"+399", "Green phase", "3"},
        {"+1", "Red phase", "2"},
        {"+399", "Red phase", "2"},
        {"+1", "Green phase", "3"},
        {"+399", "Green phase", "3"},
        {"+1", "Red phase", "2"},
        // Ten more phases later the alternation is still on the 400 ms grid.
        {"+4000", "Red phase", "2"},
        {"+399", "Red phase", "2"},
        {"+1", "Green phase", "3"}};

    // The second press finds the start delay running and leaves its countdown alone.
    QTest::newRow("Start twice within the start delay")
        << Script{{"Start", "Ready", "1"},   {"+200", "Ready", "1"},    {"Start", "Ready", "1"},
                  {"+199", "Ready", "1"},    {"+1", "Bus active", "2"}, {"+399", "Bus active", "2"},
                  {"+1", "Green phase", "3"}};
    QTest::newRow("Start again a millisecond before the delay ends")
        << Script{{"Start", "Ready", "1"},
                  {"+399", "Ready", "1"},
                  {"Start", "Ready", "1"},
                  {"+1", "Bus active", "2"}};

    // Stop at every point of the road: black at once, and nothing moves any more.
    const struct {
        const char *name;
        Script road;
    } stops[] = {
        {"Stop in Idle", {}},
        {"Stop at once after Start", {{"Start", "Ready", "1"}}},
        {"Stop at the end of the start delay", {{"Start", "Ready", "1"}, {"+399", "Ready", "1"}}},
        {"Stop in Bus active", {{"Start", "Ready", "1"}, {"+400", "Bus active", "2"}}},
        {"Stop in the Green phase", {{"Start", "Ready", "1"}, {"+1000", "Green phase", "3"}}},
        {"Stop in the Red phase", {{"Start", "Ready", "1"}, {"+1300", "Red phase", "2"}}},
        {"Stop with both phase timers running",
         {{"Start", "Ready", "1"},
          {"+1300", "Red phase", "2"},
          {"Start", "bus green, control red, readiness green, disc green", "1 2"},
          {"+400", "Green phase", "2 3"}}},
        {"Stop with a start delay in the Green phase",
         {{"Start", "Ready", "1"}, {"+1000", "Green phase", "3"}, {"Start", "Green phase", "1 3"}}},
    };
    for (const auto &stop : stops)
        QTest::newRow(stop.name) << Script(stop.road) + Script{{"Stop", "Idle", "-"},
                                                               {"+10000", "Idle", "-"},
                                                               {"Stop", "Idle", "-"}};

    // After Stop, Start begins from Ready with a fresh start delay, wherever Stop came.
    const struct {
        const char *name;
        Step before;
    } restarts[] = {{"Start after Stop within the start delay", {"+200", "Ready", "1"}},
                    {"Start after Stop in the Green phase", {"+1000", "Green phase", "3"}},
                    {"Start after Stop in the Red phase", {"+1300", "Red phase", "2"}}};
    for (const auto &restart : restarts)
        QTest::newRow(restart.name)
            << Script{{"Start", "Ready", "1"},     restart.before,
                      {"Stop", "Idle", "-"},       {"Start", "Ready", "1"},
                      {"+399", "Ready", "1"},      {"+1", "Bus active", "2"},
                      {"+399", "Bus active", "2"}, {"+1", "Green phase", "3"},
                      {"+400", "Red phase", "2"}};

    // Start at 1300 ms, in the Red phase that began at 1200: the disc turns green under a red
    // arrow; the start delay ends at 1700 and enables Timer2 while Timer3 runs. Timer3's expiry
    // at 2000 finds Timer2 running (due 2100), so a 100 ms Red phase falls back into step.
    QTest::newRow("Start during the Red phase")
        << Script{{"Start", "Ready", "1"},
                  {"+1300", "Red phase", "2"},
                  {"Start", "bus green, control red, readiness green, disc green", "1 2"},
                  {"+299", "bus green, control red, readiness green, disc green", "1 2"},
                  {"+1", "Green phase", "1 3"},
                  {"+100", "Green phase", "2 3"},
                  {"+299", "Green phase", "2 3"},
                  {"+1", "Red phase", "2"},
                  {"+99", "Red phase", "2"},
                  {"+1", "Green phase", "3"},
                  {"+399", "Green phase", "3"},
                  {"+1", "Red phase", "2"},
                  {"+400", "Green phase", "3"}};
    // Start at 500 ms, while Timer2 is due at 800: the same two-timer hand-over, one phase earlier.
    QTest::newRow("Start during Bus active")
        << Script{{"Start", "Ready", "1"},        {"+500", "Bus active", "2"},
                  {"Start", "Bus active", "1 2"}, {"+299", "Bus active", "1 2"},
                  {"+1", "Green phase", "1 3"},   {"+100", "Green phase", "2 3"},
                  {"+299", "Green phase", "2 3"}, {"+1", "Red phase", "2"},
                  {"+99", "Red phase", "2"},      {"+1", "Green phase", "3"},
                  {"+400", "Red phase", "2"}};
    // Start at 900 ms: the start delay ends at 1300 and enables Timer2, which Timer3 has already
    // started at 1200; its countdown is kept, so the alternation never leaves its step.
    QTest::newRow("Start during the Green phase")
        << Script{{"Start", "Ready", "1"},         {"+900", "Green phase", "3"},
                  {"Start", "Green phase", "1 3"}, {"+299", "Green phase", "1 3"},
                  {"+1", "Red phase", "1 2"},      {"+100", "Red phase", "2"},
                  {"+299", "Red phase", "2"},      {"+1", "Green phase", "3"},
                  {"+400", "Red phase", "2"}};
}

// What a button does, it does on a click: pressed and released on it. A press dragged off the
// button before its release does nothing, and one dragged back onto it acts.
void tst_Exchange::buttonsActOnAClick_data() {
    QTest::addColumn<Script>("script");
    QTest::newRow("Start acts on its release") << Script{
        {"press Start", "Idle", "-"}, {"release Start", "Ready", "1"}, {"+400", "Bus active", "2"}};
    QTest::newRow("Start dragged off before its release") << Script{{"press Start", "Idle", "-"},
                                                                    {"drag off Start", "Idle", "-"},
                                                                    {"release Start", "Idle", "-"},
                                                                    {"+1000", "Idle", "-"}};
    QTest::newRow("Start dragged off and back onto it") << Script{{"press Start", "Idle", "-"},
                                                                  {"drag off Start", "Idle", "-"},
                                                                  {"drag onto Start", "Idle", "-"},
                                                                  {"release Start", "Ready", "1"}};
    QTest::newRow("Stop dragged off before its release")
        << Script{{"Start", "Ready", "1"},
                  {"+1000", "Green phase", "3"},
                  {"press Stop", "Green phase", "3"},
                  {"drag off Stop", "Green phase", "3"},
                  {"release Stop", "Green phase", "3"},
                  {"+200", "Red phase", "2"}};
    QTest::newRow("Stop acts on its release") << Script{{"Start", "Ready", "1"},
                                                        {"+1000", "Green phase", "3"},
                                                        {"press Stop", "Green phase", "3"},
                                                        {"release Stop", "Idle", "-"},
                                                        {"+1000", "Idle", "-"}};
}

void tst_Exchange::buttonsActOnAClick() {
    QFETCH(Script, script);
    run(script);
}

void tst_Exchange::sequence() {
    QFETCH(Script, script);
    run(script);
}

// The system refuses a countdown at one point of the road. The handler has made its selections,
// the timer keeps its enabled flag without counting down, and the road halts there; re-enabling
// does nothing, Stop then Start begins again.
void tst_Exchange::refusedTimer_data() {
    QTest::addColumn<Script>("script");
    const Script recovers{{"Stop", "Idle", "-"},       {"Start", "Ready", "1"},
                          {"+400", "Bus active", "2"}, {"+400", "Green phase", "3"},
                          {"+400", "Red phase", "2"},  {"+400", "Green phase", "3"}};

    QTest::newRow("in Start") << Script{{"refuse", "Idle", "-"}, {"Start", "Ready", "1", 1},
                                        {"allow", "Ready", "1"}, {"+10000", "Ready", "1"},
                                        {"Start", "Ready", "1"}, {"+10000", "Ready", "1"}} +
                                     recovers;
    // Only the start delay is refused; the phase timer already running goes on.
    QTest::newRow("in Start while the phases run")
        << Script{{"Start", "Ready", "1"},         {"+1000", "Green phase", "3"},
                  {"refuse", "Green phase", "3"},  {"Start", "Green phase", "1 3", 1},
                  {"allow", "Green phase", "1 3"}, {"+200", "Red phase", "1 2"},
                  {"+400", "Green phase", "1 3"},  {"+400", "Red phase", "1 2"},
                  {"+8000", "Red phase", "1 2"}} +
               recovers;
    QTest::newRow("in Timer1Timer")
        << Script{{"Start", "Ready", "1"},      {"+399", "Ready", "1"},
                  {"refuse", "Ready", "1"},     {"+1", "Bus active", "2", 1},
                  {"allow", "Bus active", "2"}, {"+10000", "Bus active", "2"}} +
               recovers;
    QTest::newRow("in Timer2Timer")
        << Script{{"Start", "Ready", "1"},       {"+799", "Bus active", "2"},
                  {"refuse", "Bus active", "2"}, {"+1", "Green phase", "3", 1},
                  {"allow", "Green phase", "3"}, {"+10000", "Green phase", "3"}} +
               recovers;
    QTest::newRow("in Timer3Timer")
        << Script{{"Start", "Ready", "1"},        {"+1199", "Green phase", "3"},
                  {"refuse", "Green phase", "3"}, {"+1", "Red phase", "2", 1},
                  {"allow", "Red phase", "2"},    {"+10000", "Red phase", "2"}} +
               recovers;
    // Timer1Timer at 1700 ms is refused Timer2 while Timer3 runs: the road goes on until Timer3
    // expires at 2000, whose enabling of Timer2 finds it enabled already, and halts there.
    QTest::newRow("in Timer1Timer with the other phase timer running")
        << Script{{"Start", "Ready", "1"},
                  {"+1300", "Red phase", "2"},
                  {"Start", "bus green, control red, readiness green, disc green", "1 2"},
                  {"+399", "Green phase", "1 3"},
                  {"refuse", "Green phase", "1 3"},
                  {"+1", "Green phase", "2 3", 1},
                  {"allow", "Green phase", "2 3"},
                  {"+299", "Green phase", "2 3"},
                  {"+1", "Red phase", "2"},
                  {"+10000", "Red phase", "2"}} +
               recovers;
}

void tst_Exchange::refusedTimer() {
    QFETCH(Script, script);
    run(script);
}

void tst_Exchange::destroyingTheFormWhileRunningLeavesNoCountdown_data() {
    QTest::addColumn<Script>("script");
    QTest::newRow("in Ready") << Script{{"Start", "Ready", "1"}, {"+200", "Ready", "1"}};
    QTest::newRow("in Bus active") << Script{{"Start", "Ready", "1"}, {"+600", "Bus active", "2"}};
    QTest::newRow("in the Red phase")
        << Script{{"Start", "Ready", "1"}, {"+1300", "Red phase", "2"}};
    QTest::newRow("with both phase timers running")
        << Script{{"Start", "Ready", "1"},
                  {"+1300", "Red phase", "2"},
                  {"Start", "bus green, control red, readiness green, disc green", "1 2"},
                  {"+400", "Green phase", "2 3"}};
}

void tst_Exchange::destroyingTheFormWhileRunningLeavesNoCountdown() {
    QFETCH(Script, script);
    run(script);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(clock->running() > 0);
    form.reset();
    // Nothing is left that could call a handler of the form that is gone.
    QCOMPARE(clock->running(), 0);
    clock->advance(10000);
    QCOMPARE(clock->running(), 0);
    QVERIFY(errors.isEmpty());
}

void tst_Exchange::closingTheWindowWhileRunningEndsTheProgram() {
    TForm1 *created = nullptr;
    Application->createForm(created);
    const QPointer<TForm1> window(created);
    QString sceneWhenClosed;
    QTimer::singleShot(0, window, [&] {
        if (QTest::qWaitForWindowExposed(window)) {
            QTest::mouseClick(window->Button1, Qt::LeftButton);
            clock->advance(1300);
            sceneWhenClosed = sceneState(*window);
        }
        window->close();
    });
    QCOMPARE(Application->run(), 0);
    QCOMPARE(sceneWhenClosed, QString("Red phase"));
    // The window is gone with its timers: no countdown remains and time passes without a call.
    QVERIFY(window.isNull());
    QCOMPARE(clock->running(), 0);
    clock->advance(10000);
    QVERIFY(errors.isEmpty());
}

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    tst_Exchange test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_exchange.moc"
