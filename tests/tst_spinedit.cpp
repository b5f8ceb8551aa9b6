/*
 * Drives a spin edit (a text field with an up and a down button) through simulated keys, mouse
 * events, focus moves and pastes, and checks its text, its change events, its beeps and its
 * painted pixels. Each test sets its widget to value 400 with step 10, and where it watches
 * changes it binds the handler after that, so that the list holds nothing but the reactions under
 * test. The table-driven tests read their rows from the slot of the same name ending in _data.
 * Tests that press the buttons hold a manual clock, and auto-repeat goes forward when they advance
 * it. Tests about focus put the widget in a real, active window between two push buttons.
 */
#include "ManualTimerSource.h"
#include "platform/spinedit/TSpinEdit.h"
#include "platform/timers/Events.h"

#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <limits>
#include <stdexcept>

namespace {

// Counts the refused keys instead of sounding them.
class SpinEdit final : public TSpinEdit {
public:
    using TSpinEdit::TSpinEdit;
    // Starts at 0 for each object, so a test that makes its own spin edit can compare the count
    // exactly: 1 for one refused key, 0 for an accepted one.
    int beeps = 0;

protected:
    void beep() override { ++beeps; }
};

// The spin edit as this program sets it up, its handler not yet bound.
void setUp(TSpinEdit &spin) {
    // The expected texts in the tables rest on these two numbers: 410 is one step up from 400 and
    // 390 one step down. Changing either number means reworking the tables.
    spin.setIncrement(10);
    spin.setValue(400);
    spin.resize(57, 22);
}

// Binds a handler that keeps the text each change event saw.
void record(TSpinEdit &spin, QStringList &seen, QObject **sender = nullptr) {
    // The spin edit and the list are captured by reference, so both must be alive whenever the
    // event fires. The sender pointer is optional and copied, and null means the sender is not
    // kept.
    spin.setOnChange([&spin, &seen, sender](QObject *s) {
        // Reading the text inside the handler proves that the new text is already in place when
        // the event arrives, which a check after the action could not show.
        seen << spin.text();
        if (sender)
            *sender = s;
    });
}

// Press and release both land on the middle of the widget, in its own coordinates, so for a button
// this is a complete click with no time passing on a manual clock.
void click(QWidget *widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// Builds the key events by hand so that a caller can choose the text and the auto-repeat flag
// apart from the key code, for example Ctrl+V carrying the character 0x16. The events go straight
// to the given widget, so it needs neither the focus nor an active window.
void key(QWidget *widget, Qt::Key code, Qt::KeyboardModifiers modifiers = {},
         const QString &text = {}, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, code, modifiers, text, autoRepeat);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, code, modifiers, text, autoRepeat);
    QApplication::sendEvent(widget, &release);
}

// A window with a button before and after the spin edit, in that focus order.
struct Window {
    // Members are built in the order they are declared, so the window exists before its children
    // take it as parent, and Qt's default tab order follows the order in which the children are
    // created. Moving these lines would change what the Tab tests find. The window owns the three
    // children and deletes them.
    QWidget window;
    QPushButton *before = new QPushButton(QStringLiteral("Before"), &window);
    SpinEdit *spin = new SpinEdit(&window);
    QPushButton *after = new QPushButton(QStringLiteral("After"), &window);

    // Returns false if the window does not become active in time. Callers check this first,
    // because a widget reports having the focus only while its window is active.
    bool open() {
        before->setGeometry(0, 0, 60, 22);
        setUp(*spin);
        spin->move(0, 30);
        after->setGeometry(0, 60, 60, 22);
        window.resize(100, 90);
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// Names the four ways to make one step, so that a table row can hold the input itself.
enum class Action { UpButton, DownButton, UpKey, DownKey };

// The buttons are clicked with the mouse while the arrow keys go to the inner editor, which is
// where the keyboard focus rests in normal use.
void act(TSpinEdit &spin, Action action) {
    switch (action) {
    case Action::UpButton:
        click(spin.upButton());
        break;
    case Action::DownButton:
        click(spin.downButton());
        break;
    case Action::UpKey:
        key(spin.editor(), Qt::Key_Up);
        break;
    case Action::DownKey:
        key(spin.editor(), Qt::Key_Down);
        break;
    }
}

} // namespace

// Lets Qt Test store the enum in a table column and fetch it again. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Action)

class tst_SpinEdit : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test
    // itself: it fills the table for the slot it is named after, which then runs once per row.
    void initialValueFiresNothing();

    void stepping_data();
    void stepping();
    void keyboardAutoRepeatStepsEachTime();
    void commandArrowsDoNotStep_data();
    void commandArrowsDoNotStep();

    void keyFilter_data();
    void keyFilter();
    void pasteIsNotFiltered();
    void pasteReplacesTheSelection_data();
    void pasteReplacesTheSelection();

    void focusSelection_data();
    void focusSelection();
    void tabOrderHasOneStop();
    void leavingByTabLeavesNothingHighlighted();

    void oneChangeEventPerTextChange_data();
    void oneChangeEventPerTextChange();

    void autoRepeat_data();
    void autoRepeat();
    void failingHandlerEndsTheRepeat();

    void bounds_data();
    void bounds();

    void buttonsStandInsideTheRightEdge();
    void drawnAsStated();
    void controlCharacterDrawnAsSpace();
};

// Showing the widget and processing pending events gives a late or queued change event the chance
// to arrive before the list is checked. The value set before the handler was bound must not be
// announced afterwards.
void tst_SpinEdit::initialValueFiresNothing() {
    QStringList seen;
    SpinEdit spin;
    setUp(spin);
    record(spin, seen);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    QCoreApplication::processEvents();
    QCOMPARE(spin.text(), QStringLiteral("400"));
    QCOMPARE(spin.value(), 400);
    QCOMPARE(seen, QStringList());
}

// Each row is a starting text, one step and the decimal text that must result. Text that does not
// read as a whole number counts as 0, so a step from it gives 10 or -10.
void tst_SpinEdit::stepping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("expected");

    QTest::newRow("up button") << "400" << Action::UpButton << "410";
    QTest::newRow("down button") << "400" << Action::DownButton << "390";
    QTest::newRow("Up key") << "400" << Action::UpKey << "410";
    QTest::newRow("Down key") << "400" << Action::DownKey << "390";
    QTest::newRow("down from 0") << "0" << Action::DownButton << "-10";
    QTest::newRow("up from an empty field") << "" << Action::UpButton << "10";
    QTest::newRow("down from a non-number") << "4.5" << Action::DownKey << "-10";
    // The leading space is skipped and $1F is read as hexadecimal 31, so one step up gives 41,
    // written without the prefix.
    QTest::newRow("from hex, written as decimal") << " $1F" << Action::UpKey << "41";
    QTest::newRow("leading zeros dropped") << "0000400" << Action::UpButton << "410";
    // The sum wraps as a 32-bit integer: 2147483647 + 10 is 2147483657, and taking away 4294967296
    // leaves -2147483639.
    QTest::newRow("wraps past the largest") << "2147483647" << Action::UpButton << "-2147483639";
    // The same wrap the other way: -2147483648 - 10 is -2147483658, and adding 4294967296 gives
    // 2147483638.
    QTest::newRow("wraps past the smallest") << "-2147483648" << Action::DownKey << "2147483638";
}

void tst_SpinEdit::stepping() {
    QFETCH(QString, text);
    QFETCH(Action, action);
    QFETCH(QString, expected);

    // The test does not advance this clock, so a slow run cannot turn the click into a held
    // button. It is declared before the spin edit and therefore outlives it.
    ManualTimerSource clock;
    SpinEdit spin;
    setUp(spin);
    spin.setText(text);
    spin.show();
    QStringList seen;
    QObject *sender = nullptr;
    // Bound after the starting text is set, so the list below holds the step alone.
    record(spin, seen, &sender);

    act(spin, action);
    QCOMPARE(spin.text(), expected);
    // Comparing with a list of one entry checks two things at once: the step fired a single event,
    // not one for clearing and one for writing, and the event saw the final text.
    QCOMPARE(seen, QStringList{expected});
    // The handler must be given the spin edit itself, not the inner editor or the button that took
    // the input.
    QCOMPARE(sender, &spin);
}

// The first press gives 410 and the two repeats give 420 and 430. Holding a key relies on the
// keyboard's own repeated events, so no clock is needed here.
void tst_SpinEdit::keyboardAutoRepeatStepsEachTime() {
    SpinEdit spin;
    setUp(spin);
    QStringList seen;
    record(spin, seen);

    key(spin.editor(), Qt::Key_Up);
    for (int i = 0; i < 2; ++i)
        key(spin.editor(), Qt::Key_Up, {}, {}, true);
    // A repeat of Down with no fresh Down press before it still steps, from 430 back to 420.
    key(spin.editor(), Qt::Key_Down, {}, {}, true);
    QCOMPARE(seen, (QStringList{"410", "420", "430", "420"}));
}

void tst_SpinEdit::commandArrowsDoNotStep_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    // Only the plain arrow keys step; with Alt or Meta held they are the desktop's.
    QTest::newRow("Alt+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Meta+Up") << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::MetaModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::AltModifier);
    QTest::newRow("Meta+Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::MetaModifier);
}

void tst_SpinEdit::commandArrowsDoNotStep() {
    QFETCH(int, code);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    Window w;
    QVERIFY(w.open());
    w.spin->setFocus(Qt::TabFocusReason);
    QStringList seen;
    record(*w.spin, seen);

    // The key is sent to the spin edit, not to its editor, so this also covers keys that reach the
    // outer widget.
    QTest::keyClick(w.spin, Qt::Key(code), modifiers);
    QCOMPARE(w.spin->text(), QStringLiteral("400"));
    QCOMPARE(seen, QStringList());
    // The combination must be neither a step nor a refused key: a beep here would mean that it was
    // treated as bad input.
    QCOMPARE(w.spin->beeps, 0);
}

// Each row sends one key to a field holding "12" with the caret at the end, so "125" means the
// character went in and "12" means it did not. The beep count then tells a refused key from one
// that was accepted without effect.
void tst_SpinEdit::keyFilter_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("code");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("beeps");

    const Qt::KeyboardModifiers none;
    // Accepted: digits, signs, the locale's decimal separator, control characters.
    QTest::newRow("digit") << "C" << int(Qt::Key_5) << none << "5"
                           << "125" << 0;
    QTest::newRow("keypad digit") << "C" << int(Qt::Key_7)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << "7"
                                  << "127" << 0;
    // The filter judges the character, not the text it leads to: "12+" is no number, yet the key
    // is accepted.
    QTest::newRow("plus") << "C" << int(Qt::Key_Plus) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                          << "+"
                          << "12+" << 0;
    QTest::newRow("minus") << "C" << int(Qt::Key_Minus) << none << "-"
                           << "12-" << 0;
    QTest::newRow("point where it separates decimals") << "C" << int(Qt::Key_Period) << none << "."
                                                       << "12." << 0;
    QTest::newRow("comma where it separates decimals")
        << "de_DE" << int(Qt::Key_Comma) << none << ","
        << "12," << 0;
    QTest::newRow("Backspace") << "C" << int(Qt::Key_Backspace) << none << "\b"
                               << "1" << 0;
    // Escape is let through and changes nothing, so the text stays "12" with no beep. A refusal
    // would show the same text but a count of 1.
    QTest::newRow("Escape") << "C" << int(Qt::Key_Escape) << none << "\x1b"
                            << "12" << 0;

    // Refused with a beep.
    QTest::newRow("point where it does not") << "de_DE" << int(Qt::Key_Period) << none << "."
                                             << "12" << 1;
    QTest::newRow("comma where it does not") << "C" << int(Qt::Key_Comma) << none << ","
                                             << "12" << 1;
    QTest::newRow("letter") << "C" << int(Qt::Key_A) << none << "a"
                            << "12" << 1;
    QTest::newRow("hex prefix x") << "C" << int(Qt::Key_X) << none << "x"
                                  << "12" << 1;
    QTest::newRow("dollar") << "C" << int(Qt::Key_Dollar)
                            << Qt::KeyboardModifiers(Qt::ShiftModifier) << "$"
                            << "12" << 1;
    QTest::newRow("space") << "C" << int(Qt::Key_Space) << none << " "
                           << "12" << 1;
    // Carriage return is a control character too, but unlike Backspace and Escape it is refused.
    QTest::newRow("Return") << "C" << int(Qt::Key_Return) << none << "\r"
                            << "12" << 1;
    QTest::newRow("keypad Enter") << "C" << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier) << "\r"
                                  << "12" << 1;
    // U+0663 is a decimal digit in Unicode, so a filter built on QChar::isDigit would let it in.
    // The digits accepted must be the ASCII ones.
    QTest::newRow("Arabic-Indic digit") << "C" << int(Qt::Key_unknown) << none << "\u0663"
                                        << "12" << 1;
    // A plain line edit would type the "a" of Alt+A.
    QTest::newRow("Alt+A") << "C" << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::AltModifier) << "a"
                           << "12" << 1;

    // Command keys pass: Ctrl+V pastes (the clipboard holds "$") as test tools and X send it.
    QTest::newRow("Ctrl+V") << "C" << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << "v"
                            << "12$" << 0;
    QTest::newRow("Ctrl+V from X")
        << "C" << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x16"
        << "12$" << 0;
}

void tst_SpinEdit::keyFilter() {
    QFETCH(QString, locale);
    QFETCH(int, code);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, beeps);

    // A default-constructed QLocale holds the current default. The guard below puts it back even
    // when a failed check returns early, so that a German row does not leak its decimal comma into
    // later tests.
    const QLocale saved;
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    // Set before the spin edit is made, so the row's locale applies whether the widget looks it up
    // when built or at each key.
    QLocale::setDefault(QLocale(locale));
    QGuiApplication::clipboard()->setText(QStringLiteral("$"));

    SpinEdit spin;
    setUp(spin);
    spin.setText(QStringLiteral("12"));

    // Sent with the helper above because the text that comes with the key is part of the row: the
    // two Ctrl+V rows differ in nothing else.
    key(spin.editor(), Qt::Key(code), modifiers, typed);
    QCOMPARE(spin.text(), expected);
    QCOMPARE(spin.beeps, beeps);
}

// Space and dollar are refused as typed keys, but the same characters arrive by paste in one event
// and without a beep. The pasted text is kept as it is and read as hexadecimal: 1 * 16 + 15 = 31.
void tst_SpinEdit::pasteIsNotFiltered() {
    QGuiApplication::clipboard()->setText(QStringLiteral(" $1F"));
    SpinEdit spin;
    setUp(spin);
    spin.editor()->selectAll();
    QStringList seen;
    record(spin, seen);

    QTest::keyClick(spin.editor(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(seen, QStringList{" $1F"});
    QCOMPARE(spin.value(), 31);
    QCOMPARE(spin.beeps, 0);
}

void tst_SpinEdit::pasteReplacesTheSelection_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<int>("selectFrom"); // from here to the end of "400"; -1: the caret at the end
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("value");

    // Selecting from position 1 covers the two zeros of "400". Pasting nothing over them leaves
    // "4", so the paste must delete the selection even when it has nothing to insert.
    QTest::newRow("an empty clipboard deletes the selection") << "" << 1 << "4" << 4;
    QTest::newRow("an empty clipboard and no selection change nothing") << "" << -1 << "400" << 400;
    QTest::newRow("over part of the text") << "77" << 1 << "477" << 477;
    // Zeros then "50": any cut of it would read as another number.
    const QString longFifty = QString(999998, u'0') + QStringLiteral("50");
    // 999998 zeros and two digits make a million characters. QLineEdit's default maximum length is
    // 32767, and text cut there would be all zeros and read as 0.
    QTest::newRow("a million characters, taken whole") << longFifty << 0 << longFifty << 50;
}

void tst_SpinEdit::pasteReplacesTheSelection() {
    QFETCH(QString, clipboard);
    QFETCH(int, selectFrom);
    QFETCH(QString, expected);
    QFETCH(int, value);

    QGuiApplication::clipboard()->setText(clipboard);
    SpinEdit spin;
    setUp(spin);
    // 3 is the length of "400", so 1 selects two characters and 0 selects all three. With -1
    // nothing is selected and the caret stays behind the last digit.
    if (selectFrom >= 0)
        spin.editor()->setSelection(selectFrom, 3 - selectFrom);
    QStringList seen;
    record(spin, seen);

    QTest::keyClick(spin.editor(), Qt::Key_V, Qt::ControlModifier);
    // A plain check, because QCOMPARE would try to format both texts on failure, and in one row
    // they are a million characters long.
    QVERIFY(spin.text() == expected);
    // Replacing a selection is a deletion and an insertion, yet it must fire one event. When the
    // text is still "400" nothing has changed and none may fire.
    QCOMPARE(seen.size(), expected == QStringLiteral("400") ? 0 : 1);
    QCOMPARE(spin.value(), value);
}

// Reaching the field by keyboard, by a button or from code selects the whole text, so that typing
// replaces it. A click into the text places the caret instead and selects nothing.
void tst_SpinEdit::focusSelection_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("selected");

    QTest::newRow("Tab") << "tab" << true;
    QTest::newRow("Backtab") << "backtab" << true;
    QTest::newRow("press on the up button") << "up" << true;
    QTest::newRow("press on the down button") << "down" << true;
    QTest::newRow("focus from code") << "code" << true;
    QTest::newRow("click into the text") << "text" << false;
}

void tst_SpinEdit::focusSelection() {
    QFETCH(QString, how);
    QFETCH(bool, selected);

    ManualTimerSource clock;
    Window w;
    QVERIFY(w.open());
    QLineEdit *editor = w.spin->editor();
    // Every row other than "up" gets the down button here, but the pointer is used only for the
    // two button rows.
    QWidget *button = how == "up" ? w.spin->upButton() : w.spin->downButton();

    if (how == "tab") {
        w.before->setFocus();
        QTest::keyClick(w.before, Qt::Key_Tab);
    } else if (how == "backtab") {
        w.after->setFocus();
        QTest::keyClick(w.after, Qt::Key_Backtab);
    } else if (how == "code") {
        w.before->setFocus();
        // The focus is given to the spin edit, and the checks below expect it to end up in the
        // inner editor.
        w.spin->setFocus();
    } else if (how == "text") {
        w.before->setFocus();
        QTest::mouseClick(editor, Qt::LeftButton, {}, QPoint(3, editor->height() / 2));
    } else {
        // The button is pressed and not yet released, so the checks below see the focus and the
        // selection before the step has happened. Starting from another widget makes sure the
        // press is what brings the focus in.
        w.before->setFocus();
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    }
    QVERIFY(editor->hasFocus());
    QCOMPARE(editor->selectedText(), selected ? QStringLiteral("400") : QString());

    if (how == "up" || how == "down") {
        // The step on release keeps the whole text selected, so typing still replaces it.
        QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(editor->selectedText(), editor->text());
        QTest::keyClick(editor, Qt::Key_7);
        // After the release the text is 410 or 390, fully selected, so the typed 7 replaces it.
        // Had the selection been lost, the 7 would have been added to the number.
        QCOMPARE(editor->text(), QStringLiteral("7"));
    }
}

// One Tab must lead from the first button to the editor and one more to the last button, and the
// same backwards. If the outer widget or an arrow button took a stop of its own, one of these
// focus checks would fail.
void tst_SpinEdit::tabOrderHasOneStop() {
    Window w;
    QVERIFY(w.open());
    w.before->setFocus();
    QTest::keyClick(w.before, Qt::Key_Tab);
    QVERIFY(w.spin->editor()->hasFocus());
    QTest::keyClick(w.spin->editor(), Qt::Key_Tab);
    QVERIFY(w.after->hasFocus());
    QTest::keyClick(w.after, Qt::Key_Backtab);
    QVERIFY(w.spin->editor()->hasFocus());
    QTest::keyClick(w.spin->editor(), Qt::Key_Backtab);
    QVERIFY(w.before->hasFocus());
}

void tst_SpinEdit::leavingByTabLeavesNothingHighlighted() {
    Window w;
    QVERIFY(w.open());
    const QRgb highlight = w.spin->palette().color(QPalette::Highlight).rgb();
    // Grabs the widget afresh on each call and counts the pixels that have exactly the highlight
    // colour.
    const auto highlighted = [&] {
        const QImage image = w.spin->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == highlight ? 1 : 0;
        return count;
    };
    w.before->setFocus();
    QTest::keyClick(w.before, Qt::Key_Tab);
    QCOMPARE(w.spin->editor()->selectedText(), QStringLiteral("400"));
    // Shows that the count does find a painted selection. Without this the zero at the end would
    // prove nothing.
    QVERIFY(highlighted() > 0);

    QTest::keyClick(w.spin, Qt::Key_Tab);
    QVERIFY(w.after->hasFocus());
    QCOMPARE(w.spin->editor()->selectedText(), QString());
    QCOMPARE(highlighted(), 0);
}

void tst_SpinEdit::oneChangeEventPerTextChange_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");

    // Each row starts from "4005", typed after "400", with the caret at the end.
    QTest::newRow("typed digit") << "type" << QStringList{"40051"};
    QTest::newRow("deleted character") << "backspace" << QStringList{"400"};
    QTest::newRow("paste") << "paste" << QStringList{"40057"};
    QTest::newRow("cut") << "cut" << QStringList{""};
    // The action is split at the blank into two steps. Undo takes back the 5 typed before the
    // handler was bound, giving "400", and redo restores "4005".
    QTest::newRow("undo and redo") << "undo redo" << QStringList{"400", "4005"};
    // "up" clicks the button and "Up" in the next row presses the key; the two words differ only
    // in case. Both step from 4005 to 4015.
    QTest::newRow("step by button") << "up" << QStringList{"4015"};
    QTest::newRow("step by key") << "Up" << QStringList{"4015"};
    QTest::newRow("new text") << "setText" << QStringList{"401"};
    QTest::newRow("same text") << "sameText" << QStringList{};
    QTest::newRow("same value") << "sameValue" << QStringList{};
    QTest::newRow("refused key") << "letter" << QStringList{};
    QTest::newRow("select all") << "selectAll" << QStringList{};
}

void tst_SpinEdit::oneChangeEventPerTextChange() {
    QFETCH(QString, action);
    QFETCH(QStringList, expected);

    ManualTimerSource clock;
    QGuiApplication::clipboard()->setText(QStringLiteral("7"));
    SpinEdit spin;
    setUp(spin);
    spin.show();
    QLineEdit *editor = spin.editor();
    // Typed before the handler is bound: it gives undo something to take back without adding an
    // entry to the list.
    QTest::keyClick(editor, Qt::Key_5);
    QStringList seen;
    record(spin, seen);

    for (const QString &step : action.split(' ')) {
        if (step == "type")
            QTest::keyClick(editor, Qt::Key_1);
        else if (step == "backspace")
            QTest::keyClick(editor, Qt::Key_Backspace);
        else if (step == "paste")
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        else if (step == "cut") {
            // Selecting the text must not count as a change, so the row expects a single event,
            // from the cut that empties the field.
            editor->selectAll();
            QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
        } else if (step == "undo")
            editor->undo();
        else if (step == "redo")
            editor->redo();
        else if (step == "up")
            click(spin.upButton());
        else if (step == "Up")
            QTest::keyClick(editor, Qt::Key_Up);
        else if (step == "setText")
            spin.setText(QStringLiteral("401"));
        else if (step == "sameText")
            spin.setText(QStringLiteral("4005"));
        else if (step == "sameValue")
            spin.setValue(4005);
        else if (step == "letter")
            QTest::keyClick(editor, Qt::Key_A);
        else if (step == "selectAll")
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    QCOMPARE(seen, expected);
}

// Repeats fall due 400 ms after the press and every 100 ms from then on, and a release over the
// button adds one step of its own. Held until 650, this gives 400, 500, 600 and then 650 for the
// release.
void tst_SpinEdit::autoRepeat_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<int>>("steps");

    // Cues on the up button at times in ms from the press; the steps are the times of the changes.
    QTest::newRow("quick click") << "press 0, release 50" << QList<int>{50};
    QTest::newRow("released just before the first repeat")
        << "press 0, release 399" << QList<int>{399};
    QTest::newRow("held") << "press 0, release 650" << QList<int>{400, 500, 600, 650};
    // The repeat due at 400 finds the pointer off the button and makes no step, but the timing
    // runs on: back at 450, the next step comes at 500, not 100 ms after the return.
    QTest::newRow("off before the first repeat, back after it")
        << "press 0, leave 300, enter 450, release 520" << QList<int>{500, 520};
    // The repeats due at 600 and 700 are passed over while the pointer is away. It returns at 780,
    // so the one at 800 counts, and the release at 850 adds the last step.
    QTest::newRow("off between repeats")
        << "press 0, leave 520, enter 780, release 850" << QList<int>{400, 500, 800, 850};
    QTest::newRow("released off the button")
        << "press 0, leave 450, release 700" << QList<int>{400};
    QTest::newRow("dragged off at once") << "press 0, leave 100, release 200" << QList<int>{};
    // The pointer is still over the button at the release, yet no step follows: losing the
    // window's activation has already ended the press.
    QTest::newRow("another window takes over")
        << "press 0, deactivate 450, release 700" << QList<int>{400};
}

void tst_SpinEdit::autoRepeat() {
    QFETCH(QString, script);
    QFETCH(QList<int>, steps);

    ManualTimerSource clock;
    SpinEdit spin;
    setUp(spin);
    spin.show();
    QList<int> seen;
    // Keeps the clock's time instead of the text, so the table can state exactly when each step
    // happened.
    spin.setOnChange([&](QObject *) { seen << int(clock.now()); });

    QWidget *button = spin.upButton();
    const QPoint inside = button->rect().center();
    const QPoint outside(button->width() + 20, inside.y());
    QPoint pointer = inside;
    for (const QString &cue : script.split(", ")) {
        const QStringList parts = cue.split(' ');
        // Cue times count from the start of the script, so the clock moves by the difference. From
        // 300 to 450 it advances 150, and repeats due in between fire with the pointer where the
        // last cue left it. Cues must therefore be in rising order.
        clock.advance(parts[1].toInt() - clock.now());
        const QString &what = parts[0];
        if (what == "press") {
            QTest::mousePress(button, Qt::LeftButton, {}, pointer);
        } else if (what == "leave" || what == "enter") {
            pointer = what == "leave" ? outside : inside;
            QTest::mouseMove(button, pointer);
        } else if (what == "release") {
            QTest::mouseRelease(button, Qt::LeftButton, {}, pointer);
        } else if (what == "deactivate") {
            // Sent directly to the spin edit, which stands in for another window taking over
            // without opening one.
            QEvent deactivate(QEvent::WindowDeactivate);
            QApplication::sendEvent(&spin, &deactivate);
        }
    }
    clock.advance(1000); // nothing more once the press has ended
    QCOMPARE(seen, steps);
    // Ties the times to the text: three steps must end at 430, so no step went unreported and no
    // event came without one.
    QCOMPARE(spin.text(), QString::number(400 + 10 * int(steps.size())));
}

void tst_SpinEdit::failingHandlerEndsTheRepeat() {
    ManualTimerSource clock;
    SpinEdit spin;
    setUp(spin);
    spin.show();
    spin.activateWindow();
    // The window must really be active first, or the modal box below would have no activation to
    // take from it.
    QVERIFY(QTest::qWaitForWindowActive(&spin));
    int calls = 0;
    // As the form delivers its handlers: the error is reported where it arises.
    spin.setOnChange([&](QObject *) {
        deliverEvent([&] {
            ++calls;
            throw std::runtime_error("Not enough timers available");
        });
    });
    // The report is a modal box, which takes the activation from the spin box's window while
    // it is open.
    QStringList reported;
    setHandlerErrorReporter([&](const std::exception &error) {
        reported << error.what();
        // The queued call runs once the box's own event loop has started. It accepts the box if it
        // became active and rejects it otherwise, so a failure ends the loop instead of hanging
        // the test, and the result of exec tells which of the two happened.
        QDialog box;
        box.setModal(true);
        QTimer::singleShot(0, &box, [&] {
            if (QTest::qWaitForWindowActive(&box))
                box.accept();
            else
                box.reject();
        });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
    });
    // The reporter refers to the local list above, so it must be removed before that list goes.
    // The guard is declared later and therefore runs first, also when a check returns early.
    const auto restore = qScopeGuard([] { setHandlerErrorReporter(nullptr); });

    QWidget *button = spin.upButton();
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // Brings the first repeat due, and the handler throws during it.
    clock.advance(400);
    QCOMPARE(reported, QStringList{"Not enough timers available"});
    // Time for ten more repeats if the press were still going on. Neither these nor the release
    // below may call the handler again.
    clock.advance(1000);
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    QCOMPARE(calls, 1);
    QCOMPARE(reported.size(), 1);
    // The step itself stands: the text had already gone from 400 to 410 when the handler failed.
    QCOMPARE(spin.text(), QStringLiteral("410"));
}

void tst_SpinEdit::bounds_data() {
    QTest::addColumn<int>("minValue");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("expected");

    constexpr int largest = std::numeric_limits<int>::max();
    // Equal bounds, 0 and 0 in this program, leave everything as it is.
    QTest::newRow("unbounded: negative kept on focus loss") << 0 << 0 << "-5"
                                                            << "leave"
                                                            << "-5";
    QTest::newRow("unbounded: large kept on focus loss") << 0 << 0 << "99999"
                                                         << "leave"
                                                         << "99999";
    QTest::newRow("unbounded: value written as given") << 0 << 0 << "1"
                                                       << "set -7"
                                                       << "-7";
    // Two equal bounds switch the limits off whatever their value, so 100 is written and not
    // pulled to 7.
    QTest::newRow("equal bounds are no bounds") << 7 << 7 << "1"
                                                << "set 100"
                                                << "100";

    QTest::newRow("bounded: value clamped") << 0 << 100 << "1"
                                            << "set 150"
                                            << "100";
    // 95 + 10 is 105, which is held at 100.
    QTest::newRow("bounded: step stops at the top") << 0 << 100 << "95"
                                                    << "up"
                                                    << "100";
    // The sum must be held to the bounds before it is cut to 32 bits. Once wrapped to -2147483639
    // it would be clamped to the lower bound and show 0.
    QTest::newRow("bounded: step does not wrap") << 0 << largest << "2147483647"
                                                 << "up"
                                                 << "2147483647";
    QTest::newRow("bounded: clamped on focus loss") << 0 << 100 << "-5"
                                                    << "leave"
                                                    << "0";
    // 50 lies within the bounds, so leaving the field does not rewrite the text, and the typed
    // zeros stay.
    QTest::newRow("bounded: in range kept on focus loss") << 0 << 100 << "0050"
                                                          << "leave"
                                                          << "0050";
}

void tst_SpinEdit::bounds() {
    QFETCH(int, minValue);
    QFETCH(int, maxValue);
    QFETCH(QString, text);
    QFETCH(QString, action);
    QFETCH(QString, expected);

    ManualTimerSource clock;
    Window w;
    QVERIFY(w.open());
    // The bounds come before the text, so whatever they do to the starting 400 is overwritten. The
    // text may then be out of range, as -5 is, until the action deals with it.
    w.spin->setMinValue(minValue);
    w.spin->setMaxValue(maxValue);
    w.spin->setText(text);
    // The editor needs the focus first, since otherwise the "leave" rows would have no focus to
    // lose.
    w.spin->editor()->setFocus(Qt::TabFocusReason);

    // The "set" actions carry their number after four characters: "set -7" gives -7.
    if (action == "leave")
        w.after->setFocus(Qt::TabFocusReason);
    else if (action == "up")
        click(w.spin->upButton());
    else if (action.startsWith("set "))
        w.spin->setValue(action.mid(4).toInt());
    QCOMPARE(w.spin->text(), expected);
}

void tst_SpinEdit::buttonsStandInsideTheRightEdge() {
    SpinEdit spin;
    setUp(spin);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    const QRect field = spin.rect();
    const QRect text = spin.editor()->geometry();
    const QRect up = spin.upButton()->geometry();
    const QRect down = spin.downButton()->geometry();

    // One column at the right edge, inside the frame, up above down; the text stops before it.
    QCOMPARE(up.left(), down.left());
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first row below
    // it. The two buttons touch without a gap or an overlap.
    QCOMPARE(up.bottom() + 1, down.top());
    QVERIFY(field.adjusted(1, 1, -1, -1).contains(up.united(down)));
    QVERIFY(up.right() >= field.right() - 3);
    QVERIFY(text.right() < up.left());
    QVERIFY(field.contains(text));
    // Without a focus policy the buttons are no tab stops and a press on them does not take the
    // focus for itself.
    QCOMPARE(spin.upButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(spin.downButton()->focusPolicy(), Qt::NoFocus);

    // The field behind the text is in the window colour.
    const QImage image = spin.grab().toImage();
    const QColor base = spin.palette().color(QPalette::Base);
    // The corner of the text area is expected to be free of digits and so shows the bare
    // background. The outermost pixel of the widget belongs to the frame and must differ from it.
    QCOMPARE(image.pixelColor(text.right(), text.bottom()), base);
    QVERIFY(image.pixelColor(0, 0) != base);

    // Each arrow's point is towards its direction: its narrowest row of ink is at that end.
    const QColor ink = spin.palette().color(QPalette::ButtonText);
    // Returns the number of ink pixels in each row from top to bottom, leaving out rows without
    // any. An arrow pointing up gives rising widths, such as 1, 3, 5, and one pointing down gives
    // falling ones.
    auto rowsOfInk = [&](QWidget *button) {
        const QImage arrow = button->grab().toImage();
        QList<int> widths;
        for (int y = 0; y < arrow.height(); ++y) {
            int width = 0;
            for (int x = 0; x < arrow.width(); ++x)
                width += arrow.pixelColor(x, y) == ink ? 1 : 0;
            if (width > 0)
                widths << width;
        }
        return widths;
    };
    const QList<int> upRows = rowsOfInk(spin.upButton());
    const QList<int> downRows = rowsOfInk(spin.downButton());
    // With fewer than two rows, first and last would be the same row or not exist at all, and the
    // comparisons below would mean nothing.
    QVERIFY(upRows.size() >= 2 && downRows.size() >= 2);
    QVERIFY(upRows.front() < upRows.back());
    QVERIFY(downRows.front() > downRows.back());
}

void tst_SpinEdit::drawnAsStated() {
    SpinEdit spin;
    setUp(spin);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    const QPalette palette = spin.palette();
    const QRect text = spin.editor()->geometry();
    const QRect buttons = spin.upButton()->geometry().united(spin.downButton()->geometry());
    const QImage start = spin.grab().toImage();
    const int middle = start.height() / 2;

    // Sunken: shadow along the top and left edges, highlight along the bottom and right.
    QCOMPARE(start.pixel(0, middle), palette.color(QPalette::Dark).rgb());
    // The middle is half the height, 11 for a widget 22 high, and serves as the x position here
    // too. It lies well within the width of 57 and away from the corners, where the edges meet.
    QCOMPARE(start.pixel(middle, 0), palette.color(QPalette::Dark).rgb());
    QCOMPARE(start.pixel(start.width() - 1, middle), palette.color(QPalette::Light).rgb());
    QCOMPARE(start.pixel(middle, start.height() - 1), palette.color(QPalette::Light).rgb());

    // The field is in the window colour with the value in the window-text colour on it.
    QCOMPARE(start.pixel(text.topLeft()), palette.color(QPalette::Base).rgb());
    QCOMPARE(start.pixel(text.bottomRight()), palette.color(QPalette::Base).rgb());
    // One pixel of exactly the text colour on the middle row is enough, so the check does not
    // depend on the shapes of the font's digits.
    bool inked = false;
    for (int x = text.left(); x <= text.right(); ++x)
        inked = inked || start.pixel(x, text.center().y()) == palette.color(QPalette::Text).rgb();
    QVERIFY(inked);

    // The text never runs under the buttons, wherever a long text is scrolled to.
    const QImage buttonsAlone = start.copy(buttons);
    // Twenty digits are far too wide for the field, so the text has to scroll.
    spin.setText(QStringLiteral("12345678901234567890"));
    spin.setFocus(Qt::OtherFocusReason);
    // Moving the caret scrolls the text to its end, its middle and its start. Each time the button
    // area must match, pixel for pixel, the picture taken with the short text.
    for (const int caret : {20, 10, 0}) {
        spin.editor()->setCursorPosition(caret);
        QCOMPARE(spin.grab().toImage().copy(buttons), buttonsAlone);
    }
}

void tst_SpinEdit::controlCharacterDrawnAsSpace() {
    SpinEdit spin;
    setUp(spin);
    spin.show();
    QVERIFY(QTest::qWaitForWindowExposed(&spin));
    spin.setText(QStringLiteral("4 0"));
    const QImage spaced = spin.grab().toImage();
    // The whole picture must equal the one with a real space, so the control character may draw no
    // glyph and must take up the same width, or the 0 after it would be shifted.
    for (const char16_t control : {u'\x01', u'\x1b', u'\r'}) {
        spin.setText(QStringLiteral("4") + QChar(control) + QStringLiteral("0"));
        QCOMPARE(spin.grab().toImage(), spaced);
    }
}

// Supplies main, with the QApplication that widgets need, and runs the slots above. The class with
// Q_OBJECT is defined in this source file, so its generated moc code has to be included after it.
QTEST_MAIN(tst_SpinEdit)
#include "tst_spinedit.moc"
