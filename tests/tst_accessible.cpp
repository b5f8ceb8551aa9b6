// The accessible interfaces of the main window, read in the process on a driven clock: what each
// control says it is, that the spin button's actions step as the arrow buttons do, and what the
// status line says as the exchange starts, changes its period and phase, and stops.
#include "ManualTimerSource.h"
#include "Unit1.h"
#include "X11Tools.h"
#include "platform/application/TApplication.h"
#include <QLineEdit>

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

QAccessibleInterface *accessible(QObject *object) {
    return QAccessible::queryAccessibleInterface(object);
}

// The colour words a picture's description must use, by the colour it is drawn in.
QString colourWord(QRgb colour) {
    switch (colour & 0xffffff) {
    case 0x000000:
        return QStringLiteral("чёрный");
    case 0x008000:
        return QStringLiteral("зелёный");
    case 0xff0000:
        return QStringLiteral("красный");
    }
    return {};
}

// The colour of a picture's line work or disc: of black, green and red, the one it has most of
// (the bus pictures' lettering is black in every member).
QRgb drawnColour(const QImage &picture) {
    QMap<QRgb, int> pixels;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++pixels[picture.pixel(x, y) & 0xffffff];
    QRgb most = 0;
    for (const QRgb colour : {0x000000u, 0x008000u, 0xff0000u})
        if (pixels.value(colour) > pixels.value(most))
            most = colour;
    return most;
}

// What a screen reader would be told: every accessibility event, as its object and type.
QList<std::pair<QObject *, QAccessible::Event>> told;

void record(QAccessibleEvent *event) {
    told.append({event->object(), event->type()});
}

} // namespace

class tst_Accessible : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void labelsAreStaticTextNamedByTheirCaption();
    void picturesAreGraphicsNamedByGroupAndDescribedByColour();
    void eachPlaceShowsOneGraphicWithTheColourInView_data();
    void eachPlaceShowsOneGraphicWithTheColourInView();
    void blocksAreGroupsNamedByTheirWords();
    void noButtonClaimsToBeTheDefault();
    void spinButtonStepsAsTheArrowButtons_data();
    void spinButtonStepsAsTheArrowButtons();
    void spinButtonTellsItsFieldsText();
    void statusSaysWhetherTheExchangeRunsAndItsPeriod();
    void statusIsAnnouncedOncePerBurst_data();
    void statusIsAnnouncedOncePerBurst();
    void statusIsToldAMomentAfterAChange_data();
    void statusIsToldAMomentAfterAChange();
    void eachPhaseIsToldOnceAtALongPeriod_data();
    void eachPhaseIsToldOnceAtALongPeriod();

private:
    std::unique_ptr<ManualTimerSource> clock;
    std::unique_ptr<TForm1> form;
};

void tst_Accessible::init() {
    clock = std::make_unique<ManualTimerSource>();
    form = std::make_unique<TForm1>();
    form->FormCreate(form.get());
    form->show();
}

void tst_Accessible::cleanup() {
    form.reset();
    clock.reset();
}

void tst_Accessible::labelsAreStaticTextNamedByTheirCaption() {
    const QList<TLabel *> labels = form->findChildren<TLabel *>();
    QCOMPARE(labels.size(), 15);
    for (TLabel *label : labels) {
        QAccessibleInterface *iface = accessible(label);
        QCOMPARE(iface->role(), QAccessible::StaticText);
        QCOMPARE(iface->text(QAccessible::Name), label->caption());
    }
    const auto labelled = accessible(form->Label15)->relations(QAccessible::Labelled);
    QCOMPARE(labelled.size(), 1);
    QCOMPARE(labelled.front().first, accessible(form->SpinEdit1));
}

void tst_Accessible::picturesAreGraphicsNamedByGroupAndDescribedByColour() {
    const TForm1::IndicatorGroup *groups[] = {&TForm1::BusGroup, &TForm1::ControlLineGroup,
                                              &TForm1::ReadinessLineGroup,
                                              &TForm1::ObjectIndicatorGroup};
    QStringList groupNames;
    for (const TForm1::IndicatorGroup *group : groups) {
        QStringList names;
        for (TImage *TForm1::*member : {group->black, group->green, group->red}) {
            if (!member)
                continue;
            TImage *picture = form.get()->*member;
            QAccessibleInterface *iface = accessible(picture);
            QCOMPARE(iface->role(), QAccessible::Graphic);
            names << iface->text(QAccessible::Name);
            QCOMPARE(iface->text(QAccessible::Description),
                     colourWord(drawnColour(picture->picture())));
            // Idle: only the black member shows.
            QCOMPARE(!iface->state().invisible, member == group->black);
        }
        QVERIFY(!names.front().isEmpty());
        QCOMPARE(names, QStringList(names.size(), names.front()));
        groupNames << names.front();
    }
    groupNames.removeDuplicates();
    QCOMPARE(groupNames.size(), 4);
}

void tst_Accessible::eachPlaceShowsOneGraphicWithTheColourInView_data() {
    // Steps of the exchange on the driven clock, and the colour then in view at the bus, the
    // control line, the readiness line and the device.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("colours");
    const QString black = QStringLiteral("чёрный");
    const QString green = QStringLiteral("зелёный");
    const QString red = QStringLiteral("красный");
    QTest::newRow("Idle") << QStringList{} << QStringList{black, black, black, black};
    QTest::newRow("Start") << QStringList{"Start"} << QStringList{black, black, green, green};
    QTest::newRow("bus after 400 ms")
        << QStringList{"Start", "400"} << QStringList{green, black, green, green};
    QTest::newRow("control green after a period")
        << QStringList{"Start", "400", "400"} << QStringList{green, green, green, green};
    QTest::newRow("control red after another")
        << QStringList{"Start", "400", "400", "400"} << QStringList{green, red, green, red};
    QTest::newRow("Stop") << QStringList{"Start", "400", "400", "400", "Stop"}
                          << QStringList{black, black, black, black};
}

void tst_Accessible::eachPlaceShowsOneGraphicWithTheColourInView() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, colours);
    for (const QString &step : steps)
        if (step == QLatin1String("Start"))
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        else if (step == QLatin1String("Stop"))
            QTest::mouseClick(form->Button2, Qt::LeftButton);
        else
            clock->advance(step.toInt());

    const TForm1::IndicatorGroup *groups[] = {&TForm1::BusGroup, &TForm1::ControlLineGroup,
                                              &TForm1::ReadinessLineGroup,
                                              &TForm1::ObjectIndicatorGroup};
    for (int place = 0; place < 4; ++place) {
        const TForm1::IndicatorGroup *group = groups[place];
        QStringList showing;
        for (TImage *TForm1::*member : {group->black, group->green, group->red})
            if (member && !accessible(form.get()->*member)->state().invisible)
                showing << accessible(form.get()->*member)->text(QAccessible::Description);
        QCOMPARE(showing, QStringList{colours[place]});
        // Its text, one line, is what a reader's review of the window reads: place and colour.
        QAccessibleInterface *standIn = accessible(form.get()->*group->black);
        QAccessibleTextInterface *line = standIn->textInterface();
        QVERIFY(line);
        QCOMPARE(line->text(0, line->characterCount()),
                 standIn->text(QAccessible::Name) + QStringLiteral(": ") + colours[place]);
        // The same graphic stands for the place in every scene, so no state of it ever changes.
        QVERIFY(!accessible(form.get()->*group->black)->state().invisible);
    }
}

void tst_Accessible::blocksAreGroupsNamedByTheirWords() {
    const struct {
        QWidget *block;
        const char *name;
    } blocks[] = {{form->Panel1, "CPU"},
                  {form->Panel2, "PPI I8255"},
                  {form->Panel3, "OBJ"},
                  {form->Label15->parentWidget(), "Скорость обмена"}};
    for (const auto &[block, name] : blocks) {
        QAccessibleInterface *iface = accessible(block);
        QCOMPARE(iface->role(), QAccessible::Grouping);
        QCOMPARE(iface->text(QAccessible::Name), QString::fromUtf8(name));
    }
}

void tst_Accessible::noButtonClaimsToBeTheDefault() {
    // Enter presses only the focused button, and nothing from the spin box: no default button.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get(), windowManagerWaitMs));
    for (QWidget *focus :
         {static_cast<QWidget *>(form->Button1), static_cast<QWidget *>(form->Button2),
          static_cast<QWidget *>(form->SpinEdit1)}) {
        focus->setFocus(Qt::TabFocusReason);
        QVERIFY(focus->hasFocus());
        for (QWidget *button : {form->Button1, form->Button2})
            QVERIFY(!accessible(button)->state().defaultButton);
    }
}

void tst_Accessible::spinButtonStepsAsTheArrowButtons_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("key");
    QTest::newRow("increase") << QAccessibleActionInterface::increaseAction() << true << "Up";
    QTest::newRow("decrease") << QAccessibleActionInterface::decreaseAction() << false << "Down";
}

void tst_Accessible::spinButtonStepsAsTheArrowButtons() {
    QFETCH(QString, action);
    QFETCH(bool, up);
    QFETCH(QString, key);
    TSpinEdit *spin = form->SpinEdit1;
    QAccessibleInterface *iface = accessible(spin);
    QCOMPARE(iface->role(), QAccessible::SpinBox);
    QCOMPARE(iface->childCount(), 0);
    QVERIFY(iface->state().editable);
    QVERIFY(iface->state().focusable);
    QVERIFY(iface->editableTextInterface());
    QCOMPARE(iface->actionInterface()->keyBindingsForAction(action), QStringList{key});
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Скорость обмена данных с объектом"));
    // Named by its caption, not also labelled by it: a screen reader would say it twice.
    QVERIFY(iface->relations(QAccessible::Label).isEmpty());
    QAccessibleValueInterface *value = iface->valueInterface();
    QCOMPARE(value->currentValue().toInt(), 400);
    QVERIFY(!value->minimumValue().isValid());
    QVERIFY(!value->maximumValue().isValid());

    QWidget *button = up ? spin->upButton() : spin->downButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    const QString byButton = spin->text();
    spin->setValue(400);
    iface->actionInterface()->doAction(action);
    QCOMPARE(spin->text(), byButton);
    QCOMPARE(value->currentValue().toInt(), up ? 410 : 390);
    QAccessibleTextInterface *text = iface->textInterface();
    QCOMPARE(text->text(0, text->characterCount()), byButton);
    // The form follows it as it follows the buttons.
    QCOMPARE(form->Timer2->interval(), up ? 410u : 390u);
}

void tst_Accessible::spinButtonTellsItsFieldsText() {
    TSpinEdit *spin = form->SpinEdit1;
    QVERIFY(QTest::qWaitForWindowExposed(form.get(), windowManagerWaitMs));
    spin->setText(QStringLiteral("-1250"));
    QAccessibleTextInterface *text = accessible(spin)->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 5);
    QCOMPARE(text->text(1, 4), QStringLiteral("125"));
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(2, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("1250"));
    QCOMPARE(start, 1);
    QCOMPARE(end, 5);

    // Selection and caret, both ways.
    text->setSelection(0, 1, 3);
    QCOMPARE(spin->editor()->selectedText(), QStringLiteral("12"));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 3);
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    text->setCursorPosition(4);
    QCOMPARE(spin->editor()->cursorPosition(), 4);
    QCOMPARE(text->cursorPosition(), 4);

    // Each character stands on the screen inside the spin box, left to right, and is found again
    // at its own place.
    const QRect box(spin->mapToGlobal(QPoint(0, 0)), spin->size());
    int right = box.left();
    for (int offset = 0; offset < 5; ++offset) {
        const QRect character = text->characterRect(offset);
        QVERIFY2(box.contains(character), qPrintable(QString::number(offset)));
        QVERIFY(character.left() >= right);
        right = character.right();
        QCOMPARE(text->offsetAtPoint(character.center()), offset);
    }
}

void tst_Accessible::statusSaysWhetherTheExchangeRunsAndItsPeriod() {
    QObject *status = form->findChild<QObject *>(QStringLiteral("status"));
    QVERIFY(status);
    QAccessibleInterface *line = accessible(status);
    QCOMPARE(line->role(), QAccessible::StatusBar);
    QCOMPARE(line->parent(), accessible(form.get()));
    QCOMPARE(line->text(QAccessible::Name), QStringLiteral("Обмен остановлен"));
    // What a screen reader speaks on its own: the notification inside the line; and what it
    // says of the line: its label, the scene.
    QCOMPARE(line->childCount(), 2);
    QAccessibleInterface *notice = line->child(0);
    QCOMPARE(notice->role(), QAccessible::Notification);
    QCOMPARE(notice->parent(), line);
    QAccessibleInterface *scene = line->child(1);
    QCOMPARE(scene->parent(), line);
    const auto labels = line->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front().first, scene);

    const struct {
        const char *what;
        std::function<void()> act;
        const char *told;
    } steps[] = {
        {"Start", [&] { QTest::mouseClick(form->Button1, Qt::LeftButton); },
         "Обмен идёт, период 400 мс"},
        {"period", [&] { QTest::keyClick(form->SpinEdit1, Qt::Key_Up); },
         "Обмен идёт, период 410 мс"},
        {"phases", [&] { clock->advance(2000); }, "Обмен идёт, период 410 мс"},
        {"Stop", [&] { QTest::mouseClick(form->Button2, Qt::LeftButton); }, "Обмен остановлен"},
        {"period in Idle", [&] { QTest::keyClick(form->SpinEdit1, Qt::Key_Up); },
         "Обмен остановлен"},
    };
    // The sentence is told a moment after a change, a new period once it has settled (the
    // events themselves reach only a desktop's accessibility bus, so they are read by the tests
    // that run on one).
    for (const auto &step : steps) {
        step.act();
        QTRY_VERIFY2_WITH_TIMEOUT(line->text(QAccessible::Name) == QString::fromUtf8(step.told),
                                  step.what, 5000);
        QCOMPARE(notice->text(QAccessible::Name), line->text(QAccessible::Name));
    }
}

// A burst of changes (typing a number, steps in a row) is announced once, with the last sentence;
// a change that leaves the sentence as it was is not announced. Counted per kind of event, so
// that however the status is announced, each kind comes once.
void tst_Accessible::statusIsAnnouncedOncePerBurst_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("keys"); // typed into the spin box; ^ is Up, < is Backspace
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<int>("announcements");
    QTest::newRow("typing 100") << true << "<<<100"
                                << "Обмен идёт, период 100 мс" << 1;
    QTest::newRow("three steps up") << true << "^^^"
                                    << "Обмен идёт, период 430 мс" << 1;
    QTest::newRow("typing while idle") << false << "<<<100"
                                       << "Обмен остановлен" << 0;
}

void tst_Accessible::statusIsAnnouncedOncePerBurst() {
    QFETCH(bool, running);
    QFETCH(QString, keys);
    QFETCH(QString, sentence);
    QFETCH(int, announcements);
    if (!QAccessible::isActive())
        QSKIP("announcements are made only while an accessibility bus listens");
    QObject *status = form->findChild<QObject *>(QStringLiteral("status"));
    QVERIFY(status);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(record);
    const auto restore = qScopeGuard([previous] { QAccessible::installUpdateHandler(previous); });
    const auto announced = [&] {
        QMap<QAccessible::Event, int> kinds;
        for (const auto &[object, type] : std::as_const(told))
            if (object == status)
                ++kinds[type];
        return kinds;
    };
    if (running) {
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QTRY_VERIFY(!announced().isEmpty());
    }
    told.clear();

    TSpinEdit *spin = form->SpinEdit1;
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_End);
    for (const QChar key : keys)
        QTest::keyClick(spin, key == '^'   ? Qt::Key_Up
                              : key == '<' ? Qt::Key_Backspace
                                           : Qt::Key(key.unicode()));
    QTRY_COMPARE(accessible(status)->text(QAccessible::Name), sentence);
    if (announcements > 0)
        QTRY_VERIFY(!announced().isEmpty());
    // Long enough for a second announcement of the same burst to come.
    QTest::qWait(500);
    const QMap<QAccessible::Event, int> kinds = announced();
    for (auto kind = kinds.begin(); kind != kinds.end(); ++kind)
        QVERIFY2(kind.value() == announcements,
                 qPrintable(QString("event %1 came %2 times").arg(kind.key()).arg(kind.value())));
}

// The sentence is told 0.2 s after Start or Stop, and 0.6 s after the typing or stepping of a
// period has settled, each keystroke starting the wait again. Judged by the order in which timers
// of one event loop expire, which a busy machine does not change: a look due before that moment
// still finds the sentence as it was, one due after it the new one.
void tst_Accessible::statusIsToldAMomentAfterAChange_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("steps"); // Start, Stop, or keys in the spin box, 200 ms apart
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<int>("notYetMs"); // after the last step
    QTest::addColumn<int>("toldByMs");
    QTest::newRow("Start") << false << QStringList{"Start"} << "Обмен идёт, период 400 мс" << 100
                           << 400;
    QTest::newRow("Stop") << true << QStringList{"Stop"} << "Обмен остановлен" << 100 << 400;
    QTest::newRow("a step up") << true << QStringList{"Up"} << "Обмен идёт, период 410 мс" << 400
                               << 800;
    QTest::newRow("typing 100 at a steady pace")
        << true << QStringList{"Backspace", "Backspace", "Backspace", "1", "0", "0"}
        << "Обмен идёт, период 100 мс" << 400 << 800;
}

void tst_Accessible::statusIsToldAMomentAfterAChange() {
    QFETCH(bool, running);
    QFETCH(QStringList, steps);
    QFETCH(QString, sentence);
    QFETCH(int, notYetMs);
    QFETCH(int, toldByMs);
    QAccessibleInterface *line = accessible(form->findChild<QObject *>(QStringLiteral("status")));
    QVERIFY(line);
    const auto shown = [line] { return line->text(QAccessible::Name); };
    TSpinEdit *spin = form->SpinEdit1;
    if (running) {
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QTRY_COMPARE(shown(), QStringLiteral("Обмен идёт, период 400 мс"));
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_End);
    }
    const QString before = shown();

    const auto act = [&](const QString &step) {
        if (step == QLatin1String("Start"))
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        else if (step == QLatin1String("Stop"))
            QTest::mouseClick(form->Button2, Qt::LeftButton);
        else if (step == QLatin1String("Up"))
            QTest::keyClick(spin, Qt::Key_Up);
        else if (step == QLatin1String("Backspace"))
            QTest::keyClick(spin, Qt::Key_Backspace);
        else
            QTest::keyClick(spin, step.front().toLatin1());
    };
    // Each step, and each look, on a timer started by the one before.
    QEventLoop loop;
    QString notYet, toldBy;
    qsizetype next = 0;
    std::function<void()> stepOn = [&] {
        act(steps[next++]);
        if (next < steps.size()) {
            QTimer::singleShot(200, Qt::PreciseTimer, &loop, stepOn);
            return;
        }
        QTimer::singleShot(notYetMs, Qt::PreciseTimer, &loop, [&] {
            notYet = shown();
            QTimer::singleShot(toldByMs - notYetMs, Qt::PreciseTimer, &loop, [&] {
                toldBy = shown();
                loop.quit();
            });
        });
    };
    QTimer::singleShot(0, &loop, stepOn);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QCOMPARE(notYet, before);
    QCOMPARE(toldBy, sentence);
}

// At a period long enough to say it (3.5 s and more), each change of the scene is told once, as
// the places that changed and their new colour, in the order of the handshake; at a shorter one
// only the status sentence is told. The status line's label says the scene as it stands.
void tst_Accessible::eachPhaseIsToldOnceAtALongPeriod_data() {
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("steps");  // Start, Stop, or milliseconds on the driven clock
    QTest::addColumn<QStringList>("news");   // told after each step ("" for nothing new)
    QTest::addColumn<QString>("sceneAfter"); // the scene the label says after the steps
    const QStringList steps{"Start", "400", "4000", "4000", "4000"};
    QTest::newRow("4000 ms") << 4000 << steps
                             << QStringList{"Готовность и устройство: зелёный", "Шина: зелёный",
                                            "Управление: зелёный",
                                            "Управление и устройство: красный",
                                            "Управление и устройство: зелёный"}
                             << "Готовность: зелёный. Шина: зелёный. Управление: зелёный. "
                                "Устройство: зелёный";
    QTest::newRow("3000 ms") << 3000 << QStringList{"Start", "400", "3000", "3000"}
                             << QStringList{"Обмен идёт, период 3000 мс", "", "", ""}
                             << "Готовность: зелёный. Шина: зелёный. Управление: красный. "
                                "Устройство: красный";
    QTest::newRow("period 0") << 0 << QStringList{"Start", "400", "4000"}
                              << QStringList{"Обмен стоит: при периоде 0 мс фаза не сменяется", "",
                                             ""}
                              << "Готовность: зелёный. Шина: зелёный. Управление: чёрный. "
                                 "Устройство: зелёный";
    QTest::newRow("Stop in the start delay")
        << 4000 << QStringList{"Start", "Stop", "400"}
        << QStringList{"Готовность и устройство: зелёный", "Обмен остановлен", ""}
        << "Готовность: чёрный. Шина: чёрный. Управление: чёрный. Устройство: чёрный";
}

void tst_Accessible::eachPhaseIsToldOnceAtALongPeriod() {
    QFETCH(int, period);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, news);
    QFETCH(QString, sceneAfter);
    if (!QAccessible::isActive())
        QSKIP("the scene is read only while an accessibility bus listens");
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        QSKIP("news is told only in the active window, and the window manager gave it none");
    QObject *status = form->findChild<QObject *>(QStringLiteral("status"));
    QVERIFY(status);
    QAccessibleInterface *line = accessible(status);
    QAccessibleInterface *notice = line->child(0);
    form->SpinEdit1->setValue(period);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(record);
    const auto restore = qScopeGuard([previous] { QAccessible::installUpdateHandler(previous); });
    const auto noticesShown = [] {
        return std::count(
            told.begin(), told.end(),
            std::pair<QObject *, QAccessible::Event>{nullptr, QAccessible::ObjectShow});
    };
    for (int i = 0; i < steps.size(); ++i) {
        told.clear();
        if (steps[i] == QLatin1String("Start"))
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        else if (steps[i] == QLatin1String("Stop"))
            QTest::mouseClick(form->Button2, Qt::LeftButton);
        else
            clock->advance(steps[i].toInt());
        // Longer than the moment the news waits for.
        QTest::qWait(400);
        QCOMPARE(noticesShown(), news[i].isEmpty() ? 0 : 1);
        if (!news[i].isEmpty())
            QCOMPARE(notice->text(QAccessible::Name), news[i]);
    }
    const auto labels = line->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QAccessibleTextInterface *scene = labels.front().first->textInterface();
    QCOMPARE(scene->text(0, scene->characterCount()), sceneAfter);
}

int main(int argc, char *argv[]) {
    // Headless unless run on a display with an accessibility bus.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    tst_Accessible test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessible.moc"
