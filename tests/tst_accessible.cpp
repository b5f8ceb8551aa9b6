// The accessible interfaces of the main window, read in the process on a driven clock: what each
// control says it is, that the spin button's actions step as the arrow buttons do, and what the
// status line says as the exchange starts, changes its period and stops.
#include "ManualTimerSource.h"
#include "Unit1.h"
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

} // namespace

class tst_Accessible : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void labelsAreStaticTextNamedByTheirCaption();
    void picturesAreGraphicsNamedByGroupAndDescribedByColour();
    void spinButtonStepsAsTheArrowButtons_data();
    void spinButtonStepsAsTheArrowButtons();
    void spinButtonTellsItsFieldsText();
    void statusSaysWhetherTheExchangeRunsAndItsPeriod();

private:
    void settle();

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

// The status is told a moment after a change (the events themselves reach only a desktop's
// accessibility bus, so they are read by the test that runs on one).
void tst_Accessible::settle() {
    QTest::qWait(300);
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
    const auto label = iface->relations(QAccessible::Label);
    QCOMPARE(label.size(), 1);
    QCOMPARE(label.front().first, accessible(form->Label15));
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
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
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
    for (const auto &step : steps) {
        step.act();
        settle();
        QVERIFY2(line->text(QAccessible::Name) == QString::fromUtf8(step.told), step.what);
    }
}

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    tst_Accessible test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_accessible.moc"
