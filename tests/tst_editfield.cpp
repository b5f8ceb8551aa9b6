// The spin edit's text field: the editing keys as the platform's line edit defines them, undo in
// whole steps, texts of any length, and pixels that match a line edit drawn beside it.
#include "platform/spinedit/EditField.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

namespace {

// A key named in a table row: a standard key by its QKeySequence name ("MoveToNextWord"), taken
// as this platform binds it, or a key sequence ("Backspace").
QKeyCombination keyNamed(const QString &name) {
    // Looks the name up among the StandardKey enumerators. A name that is not one, such as
    // "Shift++" or "Alt+S", leaves known false, so the sequence stays empty until it is parsed as
    // key text below.
    const QMetaEnum standard = QMetaEnum::fromType<QKeySequence::StandardKey>();
    bool known = false;
    const int value = standard.keyToValue(name.toLatin1(), &known);
    QKeySequence sequence;
    if (known)
        sequence = QKeySequence(QKeySequence::StandardKey(value));
    // Some standard keys (Backspace) are bound on other platforms only.
    if (sequence.isEmpty())
        sequence = QKeySequence::fromString(name);
    // Only the first chord of the first binding is used. A name that yields no sequence gives a
    // default combination, whose key is Key_unknown, and play() reports that as a failure.
    return sequence.isEmpty() ? QKeyCombination() : sequence[0];
}

// Plays a script on the field: "type:TEXT" types each character, anything else is one key.
void play(EditField &field, const QString &script) {
    // Steps are split at spaces, so a "type:" step cannot type a space itself. An empty script
    // plays nothing.
    for (const QString &step : script.split(' ', Qt::SkipEmptyParts)) {
        if (step.startsWith("type:")) {
            QTest::keyClicks(&field, step.mid(5));
            continue;
        }
        const QKeyCombination key = keyNamed(step);
        // A failed QVERIFY2 returns from play() alone. The test is marked as failed, but the
        // calling function still runs on to its next statement.
        QVERIFY2(key.key() != Qt::Key_unknown && key.key() != Qt::Key(0),
                 qPrintable("no key " + step));
        QTest::keyClick(&field, key.key(), key.keyboardModifiers());
    }
}

// The font the spin edit gives its field: the window's, unshaped.
QFont fieldFont() {
    // A size in pixels keeps the glyphs independent of the screen's resolution, so positions and
    // pixels taken with this font do not shift with the display's scaling of points.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot named with _data fills a table
// first, and its namesake then runs once per row, fetching the columns by name. Each test builds
// its own field, so the clipboard is the state they share, and those that depend on its content
// set it first.
class tst_EditField : public QObject {
    Q_OBJECT

private slots:
    void editing_data();
    void editing();
    void longPasteIsOneUndoStepAndKeptWhole();
    void contextMenuOffersWhatApplies_data();
    void contextMenuOffersWhatApplies();
    void mouseSelects();
    void selectingSetsTheXSelectionAndMiddleClickPastesIt();
    void keepsItsKeysFromShortcuts_data();
    void keepsItsKeysFromShortcuts();
    void inputMethodCommitsAndFindsTheCaret();
    void drawnAsTheLineEdit_data();
    void drawnAsTheLineEdit();
};

void tst_EditField::editing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom"); // the selection's anchor, -1 for none
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");
    QTest::addColumn<QString>("expectedSelection");

    // Caret moves.
    QTest::newRow("Right steps one character") << "400" << -1 << 1 << "MoveToNextChar"
                                               << "400" << 2 << "";
    QTest::newRow("Right over a combining accent") << "e\u0301x" << -1 << 0 << "MoveToNextChar"
                                                   << "e\u0301x" << 2 << "";
    // The selection runs from 1 to 3 with the caret at its end. Right drops it and leaves the
    // caret at 3, rather than moving on to 4.
    QTest::newRow("Right collapses a selection to its end") << "12345" << 1 << 3 << "MoveToNextChar"
                                                            << "12345" << 3 << "";
    // An anchor after the caret makes a backward selection: from 4 to 1, with the caret already at
    // the start. Left must stay at 1 and not go to 0.
    QTest::newRow("Left collapses a selection to its start")
        << "12345" << 4 << 1 << "MoveToPreviousChar"
        << "12345" << 1 << "";
    // From 0 the first move stops at 3, before the "+", and the second at 5, before "34".
    QTest::newRow("word moves stop after spaces, around separators")
        << "12 + 34" << -1 << 0 << "MoveToNextWord MoveToNextWord"
        << "12 + 34" << 5 << "";
    QTest::newRow("word move back to the word's start")
        << "12 + 34" << -1 << 7 << "MoveToPreviousWord"
        << "12 + 34" << 5 << "";
    QTest::newRow("Home and End") << "400" << -1 << 1 << "MoveToStartOfLine"
                                  << "400" << 0 << "";
    QTest::newRow("Shift+Home selects to the start") << "400" << -1 << 2 << "SelectStartOfLine"
                                                     << "400" << 0 << "40";
    QTest::newRow("Shift+Left twice")
        << "12345" << -1 << 5 << "SelectPreviousChar SelectPreviousChar"
        << "12345" << 3 << "45";
    // The selection reaches to where the next word starts, so it takes the space along: positions
    // 0 to 3.
    QTest::newRow("word selection") << "12 34" << -1 << 0 << "SelectNextWord"
                                    << "12 34" << 3 << "12 ";
    QTest::newRow("select all") << "400" << -1 << 1 << "SelectAll"
                                << "400" << 3 << "400";

    // Typing and deleting.
    QTest::newRow("typing replaces the selection") << "400" << 0 << 3 << "type:7"
                                                   << "7" << 1 << "";
    QTest::newRow("typing at the caret") << "400" << -1 << 1 << "type:5"
                                         << "4500" << 2 << "";
    QTest::newRow("Backspace") << "400" << -1 << 3 << "Backspace"
                               << "40" << 2 << "";
    // The emoji lies outside the basic plane and takes two units, so the caret at 3 is the end of
    // the text. Removing a single unit would leave half a pair behind.
    QTest::newRow("Backspace takes a surrogate pair whole")
        << "1\U0001F600" << -1 << 3 << "Backspace"
        << "1" << 1 << "";
    QTest::newRow("Backspace at the start does nothing") << "400" << -1 << 0 << "Backspace"
                                                         << "400" << 0 << "";
    QTest::newRow("Backspace removes the selection") << "12345" << 1 << 4 << "Backspace"
                                                     << "15" << 1 << "";
    QTest::newRow("Delete") << "400" << -1 << 0 << "Delete"
                            << "00" << 0 << "";
    QTest::newRow("Delete takes an accented letter whole") << "e\u0301x" << -1 << 0 << "Delete"
                                                           << "x" << 0 << "";
    // Deletes back from 5 to the start of "34" at 3, and the space before it stays.
    QTest::newRow("delete the word before") << "12 34" << -1 << 5 << "DeleteStartOfWord"
                                            << "12 " << 3 << "";
    // Here the space goes too, since the deletion runs from 0 to the start of the next word at 3.
    QTest::newRow("delete the word after") << "12 34" << -1 << 0 << "DeleteEndOfWord"
                                           << "34" << 0 << "";

    // The clipboard holds "77".
    QTest::newRow("paste at the caret") << "400" << -1 << 0 << "Paste"
                                        << "77400" << 2 << "";
    QTest::newRow("paste over the selection") << "400" << 1 << 3 << "Paste"
                                              << "477" << 3 << "";
    // Cut replaces the "77" on the clipboard with "12" and leaves "34". Pasting at the end gives
    // "3412" with the caret at 4.
    QTest::newRow("cut then paste") << "1234" << 0 << 2 << "Cut MoveToEndOfLine Paste"
                                    << "3412" << 4 << "";
    // MoveToEndOfLine also drops the selection. Without it the paste would replace the copied "12"
    // by itself, and the text would not grow.
    QTest::newRow("copy leaves the text") << "1234" << 0 << 2 << "Copy MoveToEndOfLine Paste"
                                          << "123412" << 6 << "";

    // Undo and redo: a typed run is one step, a paste is one, a caret move ends a run.
    QTest::newRow("undo a typed run at once") << "4" << -1 << 1 << "type:56 Backspace type:7 Undo"
                                              << "4" << 1 << "";
    // The two moves bring the caret back to 2, where it was, so it is the moving and not a changed
    // position that ends the run. Undo then takes away just the "6".
    QTest::newRow("a caret move ends a typed run")
        << "4" << -1 << 1 << "type:5 MoveToStartOfLine MoveToEndOfLine type:6 Undo"
        << "45" << 2 << "";
    // The text goes from "129345" through "12945" and "1295" to "125". One Undo restores "12345"
    // and the caret at 2, where the run began.
    QTest::newRow("deletes either way belong to the run")
        << "12345" << -1 << 2 << "type:9 Delete Delete Backspace Undo"
        << "12345" << 2 << "";
    QTest::newRow("undo a paste alone") << "4" << -1 << 1 << "type:5 Paste Undo"
                                        << "45" << 2 << "";
    QTest::newRow("undo restores the selection") << "400" << 0 << 3 << "type:9 Undo"
                                                 << "400" << 3 << "400";
    QTest::newRow("redo") << "4" << -1 << 1 << "type:5 Undo Redo"
                          << "45" << 2 << "";
    // Typing "6" after the undo makes a new branch, so Redo finds nothing to bring back and the
    // text stays "46".
    QTest::newRow("an edit after undo drops the redo")
        << "4" << -1 << 1 << "type:5 Undo type:6 Redo"
        << "46" << 2 << "";
    QTest::newRow("undo with nothing done") << "400" << -1 << 1 << "Undo"
                                            << "400" << 1 << "";
}

void tst_EditField::editing() {
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(int, caret);
    QFETCH(QString, script);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    QFETCH(QString, expectedSelection);

    // Set again for each row, because the cut and copy rows leave their own text on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("77"));
    EditField field;
    field.setText(text);
    // The length is negative when the anchor lies after the caret: anchor 4 and caret 1 give -3,
    // which leaves the caret at 1.
    if (selectFrom >= 0)
        field.setSelection(selectFrom, caret - selectFrom);
    else
        field.setCursorPosition(caret);
    QStringList changes;
    // Connected after the text and caret are set up, so the list holds only what the script
    // caused.
    connect(&field, &EditField::textChanged, this, [&](const QString &now) { changes << now; });

    play(field, script);
    QCOMPARE(field.text(), expected);
    QCOMPARE(field.cursorPosition(), expectedCaret);
    QCOMPARE(field.selectedText(), expectedSelection);
    // Each change is told once, with the text it made; a script that ends where it began, with
    // nothing changed on the way, tells nothing.
    if (!changes.isEmpty())
        QCOMPARE(changes.back(), expected);
    else
        QCOMPARE(expected, text);
}

void tst_EditField::longPasteIsOneUndoStepAndKeptWhole() {
    // Zeros then "50": any cut of it reads as some other number.
    const QString pasted = QString(999998, u'0') + QStringLiteral("50");
    // The text is 1,000,000 characters long, far wider than the 40 pixel field.
    QGuiApplication::clipboard()->setText(pasted);
    EditField field;
    field.resize(40, 18);
    field.setText(QStringLiteral("400"));
    // With everything selected the paste replaces "400", and the undo further down has a selection
    // to restore.
    field.selectAll();
    field.show();

    play(field, "Paste");
    // The lengths are compared first, so a shortened text fails with both sizes shown.
    QCOMPARE(field.text().size(), pasted.size());
    QVERIFY(field.text() == pasted);
    QCOMPARE(field.cursorPosition(), pasted.size());
    // It is drawn (only the end is in view) and stepped through without any whole-text cost.
    QVERIFY(!field.grab().isNull());
    // The text has no space or separator, so one word move from the start must cross all million
    // characters to the end.
    play(field, "MoveToStartOfLine MoveToNextWord");
    QCOMPARE(field.cursorPosition(), pasted.size());

    play(field, "Undo");
    QCOMPARE(field.text(), QStringLiteral("400"));
    QCOMPARE(field.selectedText(), QStringLiteral("400"));
    play(field, "Redo");
    QVERIFY(field.text() == pasted);
    // The paste was the one step undone, so after it is redone no further redo may remain.
    QVERIFY(!field.isRedoAvailable());
}

void tst_EditField::contextMenuOffersWhatApplies_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("clipboard");
    // Names must stand in menu order, because the test compares the whole list and not a set.
    QTest::addColumn<QStringList>("enabled");

    QTest::newRow("nothing selected, nothing to paste") << "400" << -1 << ""
                                                        << "" << QStringList{"Select All"};
    QTest::newRow("part selected")
        << "400" << 1 << ""
        << "7" << QStringList{"Cut", "Copy", "Paste", "Delete", "Select All"};
    // Select All is off when the selection already covers the text.
    QTest::newRow("all selected") << "400" << 0 << ""
                                  << "7" << QStringList{"Cut", "Copy", "Paste", "Delete"};
    // The undo has used up the only step, so Undo is off and Redo is on.
    QTest::newRow("after an edit, then undone") << "400" << -1 << "type:1 Undo"
                                                << "" << QStringList{"Redo", "Select All"};
    QTest::newRow("empty") << "" << -1 << ""
                           << "7" << QStringList{"Paste"};
}

void tst_EditField::contextMenuOffersWhatApplies() {
    QFETCH(QString, text);
    QFETCH(int, selectFrom);
    QFETCH(QString, script);
    QFETCH(QString, clipboard);
    QFETCH(QStringList, enabled);

    QGuiApplication::clipboard()->setText(clipboard);
    EditField field;
    field.resize(60, 18);
    field.setText(text);
    // A row selects from selectFrom to the end of the text: 1 in "400" gives a length of 2 and
    // selects "00".
    if (selectFrom >= 0)
        field.setSelection(selectFrom, int(text.size()) - selectFrom);
    play(field, script);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));

    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              field.mapToGlobal(QPoint(5, 5)));
    // The event is delivered directly, and the test goes on to look for the menu among the field's
    // children. This needs the handler to return while the menu still exists, as a menu that ran
    // its own event loop would hold the test here.
    QApplication::sendEvent(&field, &request);
    QMenu *menu = field.findChild<QMenu *>();
    QVERIFY(menu);
    QStringList offered;
    QStringList on;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        // The part after a tab in an action's text is its shortcut, and "&" marks the mnemonic.
        // With both removed, "Cu&t\tCtrl+X" would read "Cut".
        const QString name = action->text().section('\t', 0, 0).remove('&');
        offered << name;
        if (action->isEnabled())
            on << name;
    }
    QCOMPARE(offered,
             (QStringList{"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"}));
    QCOMPARE(on, enabled);
    menu->close();
}

void tst_EditField::mouseSelects() {
    EditField field;
    field.setFont(fieldFont());
    field.resize(200, 18);
    field.setText(QStringLiteral("12 345 6"));
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));

    // A click between two characters puts the caret there; a drag selects from it.
    const auto between = [&](int position) {
        // QRect::right() is the last pixel inside the rectangle, so one more is the boundary
        // between the two characters. The position must be at least 1, as the character before it
        // is measured.
        const QRect before = field.characterRect(position - 1);
        return QPoint(before.right() + 1, before.center().y());
    };
    QTest::mouseClick(&field, Qt::LeftButton, {}, between(4));
    QCOMPARE(field.cursorPosition(), 4);
    QTest::mousePress(&field, Qt::LeftButton, {}, between(1));
    QTest::mouseMove(&field, between(6));
    QTest::mouseRelease(&field, Qt::LeftButton, {}, between(6));
    // Dragging from 1 to 6 in "12 345 6" covers the characters at 1 to 5, which are "2 345".
    QCOMPARE(field.selectedText(), QStringLiteral("2 345"));
    // A double click selects the word under the pointer, without the space after it.
    QTest::mouseDClick(&field, Qt::LeftButton, {}, field.characterRect(4).center());
    QCOMPARE(field.selectedText(), QStringLiteral("345"));
    // A third click there selects everything.
    QTest::mouseClick(&field, Qt::LeftButton, {}, field.characterRect(4).center());
    QCOMPARE(field.selectedText(), field.text());
}

void tst_EditField::selectingSetsTheXSelectionAndMiddleClickPastesIt() {
    if (!QGuiApplication::clipboard()->supportsSelection())
        QSKIP("this platform has no selection of its own besides the clipboard");
    QWidget window;
    EditField source(&window);
    EditField target(&window);
    source.setGeometry(5, 5, 100, 18);
    target.setGeometry(5, 30, 100, 18);
    source.setText(QStringLiteral("12 345"));
    target.setText(QStringLiteral("9"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseDClick(&source, Qt::LeftButton, {}, source.characterRect(4).center());
    // Retried for a while, since the selection goes through the window system and may need the
    // event loop to run before it can be read back.
    QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Selection), QStringLiteral("345"));
    // Pasted where the middle button is released: here after the "9".
    QTest::mouseClick(&target, Qt::MiddleButton, {}, QPoint(90, 9));
    QTRY_COMPARE(target.text(), QStringLiteral("9345"));
    QCOMPARE(source.text(), QStringLiteral("12 345"));
}

void tst_EditField::keepsItsKeysFromShortcuts_data() {
    QTest::addColumn<QString>("key");
    // The event is built by hand, so each row supplies the text the key would carry. The text
    // alone does not decide: Paste and Return both carry a control character, and Alt+S a
    // printable one, yet they differ in who gets them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kept");

    QTest::newRow("paste") << "Paste"
                           << "\x16" << true;
    QTest::newRow("undo") << "Undo"
                          << "\x1a" << true;
    QTest::newRow("word move") << "MoveToNextWord"
                               << "" << true;
    QTest::newRow("digit") << "5"
                           << "5" << true;
    QTest::newRow("shifted sign") << "Shift++"
                                  << "+" << true;
    QTest::newRow("Backspace") << "Backspace"
                               << "\b" << true;
    // Left to the window: its mnemonics, its default button, its cancel.
    QTest::newRow("Alt+letter") << "Alt+S"
                                << "s" << false;
    QTest::newRow("Return") << "Return"
                            << "\r" << false;
    QTest::newRow("Escape") << "Escape"
                            << "\x1b" << false;
    QTest::newRow("function key") << "F1"
                                  << "" << false;
}

void tst_EditField::keepsItsKeysFromShortcuts() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, kept);

    EditField field;
    const QKeyCombination combination = keyNamed(key);
    // Qt sends ShortcutOverride before it tries shortcuts. A widget that accepts it gets the key
    // as an ordinary key press, and otherwise a matching shortcut may take it.
    QKeyEvent override(QEvent::ShortcutOverride, combination.key(), combination.keyboardModifiers(),
                       text);
    // Starting from ignored means that an accepted event afterwards was accepted on the way
    // through the field.
    override.ignore();
    QApplication::sendEvent(&field, &override);
    QCOMPARE(override.isAccepted(), kept);
}

void tst_EditField::inputMethodCommitsAndFindsTheCaret() {
    EditField field;
    field.setFont(fieldFont());
    field.resize(80, 18);
    field.setText(QStringLiteral("400"));
    field.setCursorPosition(1);
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("25"));
    QApplication::sendEvent(&field, &commit);
    // "25" goes in at caret 1, between "4" and "00", and the caret ends behind it at 3.
    QCOMPARE(field.text(), QStringLiteral("42500"));
    QCOMPARE(field.cursorPosition(), 3);
    // A commit may replace text around the caret: here the one character before it.
    QInputMethodEvent replacement;
    // The start is relative to the caret: -1 with length 1 from caret 3 removes the "5" at index
    // 2, and "9" takes its place, so the caret is again at 3.
    replacement.setCommitString(QStringLiteral("9"), -1, 1);
    QApplication::sendEvent(&field, &replacement);
    QCOMPARE(field.text(), QStringLiteral("42900"));
    QCOMPARE(field.cursorPosition(), 3);

    QCOMPARE(field.inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
    QCOMPARE(field.inputMethodQuery(Qt::ImSurroundingText).toString(), field.text());
    // The caret's rectangle stands where the third character ends, as tall as a character.
    field.grab();
    const QRect caret = field.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRect before = field.characterRect(2);
    // Checks that the boundary after character 2 falls within the caret's rectangle, without
    // demanding an exact caret width.
    QVERIFY(caret.left() <= before.right() + 1 && before.right() + 1 <= caret.right());
    QVERIFY(caret.top() <= before.top() && caret.bottom() >= before.bottom());
}

void tst_EditField::drawnAsTheLineEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("carets"); // moved to in turn, each drawn; -1 for the end
    QTest::addColumn<int>("selectFrom");    // -1 for none
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("enabled");
    // Whether the pixels must be the same, or only the caret's place: a text laid out in part
    // puts its glyphs at other fractions of a pixel.
    QTest::addColumn<bool>("sameGlyphs");

    // The spin edit's field is 38 x 18 in the window.
    QTest::newRow("start value") << "400" << 38 << QList<int>{-1} << -1 << false << true << true;
    QTest::newRow("empty, focused") << "" << 38 << QList<int>{-1} << -1 << true << true << true;
    QTest::newRow("caret at the end")
        << "400" << 38 << QList<int>{-1} << -1 << true << true << true;
    QTest::newRow("caret inside") << "-10" << 38 << QList<int>{1} << -1 << true << true << true;
    QTest::newRow("all selected") << "400" << 38 << QList<int>{-1} << 0 << true << true << true;
    // Caret 3 and anchor 1 select the middle "00" of "4005".
    QTest::newRow("part selected, unfocused")
        << "4005" << 38 << QList<int>{3} << 1 << false << true << true;
    QTest::newRow("pasted text") << " $1F" << 38 << QList<int>{-1} << -1 << true << true << true;
    QTest::newRow("disabled") << "410" << 38 << QList<int>{-1} << -1 << false << false << true;
    QTest::newRow("disabled, selected")
        << "410" << 38 << QList<int>{-1} << 0 << false << false << true;
    QTest::newRow("wide field") << "-2147483648" << 120 << QList<int>{-1} << -1 << true << true
                                << true;
    // Longer than the field: it scrolls as the line edit does, along the same moves.
    QTest::newRow("scrolled to the end and back")
        << "12345678901234567890" << 38 << QList<int>{-1, 15, 2, 0, 19} << -1 << true << true
        << true;
    // Long enough that only the characters around the caret are laid out.
    QTest::newRow("long, laid out in part")
        << QString(4998, u'0') + "50" << 38 << QList<int>{-1, 0, 2500, 2490, 4999} << -1 << true
        << true << false;
    QTest::newRow("scrolled, with a selection")
        << "12345678901234567890" << 38 << QList<int>{-1, 10} << 4 << true << true << true;
}

void tst_EditField::drawnAsTheLineEdit() {
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QList<int>, carets);
    QFETCH(int, selectFrom);
    QFETCH(bool, focused);
    QFETCH(bool, enabled);
    QFETCH(bool, sameGlyphs);

    QWidget window;
    // Leaves room for both widgets side by side: at width 38 the window is 106 wide, with the
    // reference at x 5 and the field at x 53.
    window.resize(2 * width + 30, 60);
    QLineEdit reference(&window);
    reference.setFrame(false);
    reference.setGeometry(5, 5, width, 18);
    EditField field(&window);
    field.setGeometry(width + 15, 5, width, 18);
    for (QWidget *w : {static_cast<QWidget *>(&reference), static_cast<QWidget *>(&field)}) {
        w->setFont(fieldFont());
        w->setEnabled(enabled);
    }
    reference.setText(text);
    field.setText(text);
    window.show();
    window.activateWindow();
    // A widget reports focus only while its window is active, so the focused rows cannot run
    // before this.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Each is drawn with the focus of its own, as the caret shows only then; the focus comes
    // first, since the one losing it drops its selection.
    const auto drawn = [&](auto *w, int at) {
        if (focused) {
            w->setFocus(Qt::OtherFocusReason);
            if (!w->hasFocus())
                return QImage();
        } else {
            // The window hands its focus to the first control that takes it.
            w->clearFocus();
        }
        // The selection is set anew for each caret, from the fixed anchor: with anchor 4, caret 10
        // selects "567890".
        if (selectFrom >= 0)
            w->setSelection(selectFrom, at - selectFrom);
        else
            w->setCursorPosition(at);
        if (!focused) {
            // As when another window takes the focus: the selection stays, the caret goes.
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(w, &out);
        }
        return w->grab().toImage();
    };
    for (const int caret : carets) {
        const int at = caret < 0 ? int(text.size()) : caret;
        const QImage expected = drawn(&reference, at);
        // Read before the field is drawn, because drawing the field can take the focus from the
        // reference and change its state. Each rectangle is in its own widget's coordinates, so
        // the two compare directly.
        const QRect expectedCaret = reference.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QImage actual = drawn(&field, at);
        QVERIFY(!expected.isNull() && !actual.isNull());
        // The caret's place is checked in every row, also in those where the pixels may differ.
        QCOMPARE(field.inputMethodQuery(Qt::ImCursorRectangle).toRect(), expectedCaret);
        if (!sameGlyphs)
            continue;
        // Both images are kept in the temporary directory for comparing by eye. The names are
        // fixed, so a later failing row overwrites them.
        if (actual != expected) {
            expected.save(QDir::temp().filePath("editfield-expected.png"));
            actual.save(QDir::temp().filePath("editfield-actual.png"));
        }
        QVERIFY2(actual == expected, qPrintable(QString("differs with the caret at %1").arg(at)));
    }
}

// Supplies main() with the application object that widgets need. The include after it brings in
// the generated meta-object code, which a Q_OBJECT class declared in a source file requires.
QTEST_MAIN(tst_EditField)
#include "tst_editfield.moc"
