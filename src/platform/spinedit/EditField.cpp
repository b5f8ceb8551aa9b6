/*
 * Implements a one-line text field that draws and edits its text itself. Keys, mouse, menu and
 * input method lead to a few primitives: replace() for a fresh edit, apply() for undo and redo,
 * setSelectionState() for caret and selection. Positions are UTF-16 offsets into the whole text,
 * and the selection lies between cursor_ and anchor_. Drawing and hit-testing share view(), which
 * lays out a run of the text from origin_ and shifts it by scroll_. Painting settles these two, so
 * a position mapped between an edit and the next paint still uses the former scroll.
 */
#include "platform/spinedit/EditField.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// A text up to this long is laid out whole, so it scrolls exactly as the platform's line edit
// scrolls it; a longer one is laid out from lead characters before the caret.
constexpr int laidOutWhole = 1024;
constexpr int lead = 256;
// Grapheme clusters longer than this are stepped over in pieces.
constexpr int clusterReach = 32;
// The line edit's room between the contents' edges and the text.
constexpr int horizontalMargin = 2;

// The line edit's word separators: a word move stops on either side of a run of them.
bool isWordSeparator(QChar c) {
    constexpr std::u16string_view separators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return separators.find(c.unicode()) != std::u16string_view::npos;
}

// Control characters and line breaks would draw as boxes; the line edit shows them as spaces.
QString displayed(QString text) {
    // Characters are replaced one for one, so an offset in the displayed text is also an offset in
    // the stored text. The layout, the caret and the selection all depend on that.
    for (QChar &c : text)
        if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
            c = u' ';
    return text;
}

// Keys that type their text into the field, as the platform's text controls judge them: not
// with Ctrl or Ctrl+Shift alone, and only printable characters, apart from formatting ones.
bool typesText(const QKeyEvent *key) {
    const QString text = key->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    // Formatting characters, such as a zero-width joiner, are not printable, so they have to be
    // let through before the tests below; the modifiers do not matter for them.
    if (c.category() == QChar::Other_Format)
        return true;
    // The modifiers are compared as a whole, so Ctrl+Alt, which some keyboards report for AltGr,
    // can still type a character.
    const Qt::KeyboardModifiers mods = key->modifiers();
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    // A character outside the basic plane arrives as two surrogates, and neither counts as
    // printable alone, so the pair is recognised by its halves.
    return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
           (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// The menu draws what follows the tab in its shortcut column. It is text only and binds no
// shortcut to the action, so the keys still arrive through handleKey().
QString shortcutText(QKeySequence::StandardKey key) {
    if (!QGuiApplication::styleHints()->showShortcutsInContextMenus())
        return {};
    const QString sequence = QKeySequence(key).toString(QKeySequence::NativeText);
    return sequence.isEmpty() ? QString() : QLatin1Char('\t') + sequence;
}

} // namespace

// A snapshot of the laid-out run, made afresh by view() and valid only while text, scroll, size
// and font stay as they are. Its methods take positions in the whole text and subtract `start`,
// because the layout counts from the run's first character.
struct EditField::View {
    std::unique_ptr<QTextLayout> layout;
    int start = 0; // the characters laid out, [start, end)
    int end = 0;
    QRect contents; // the area the text is clipped to
    QRect line;     // the line of text inside it
    QPoint topLeft; // where the laid-out run is drawn

    QTextLine textLine() const { return layout->lineAt(0); }
    // `end` is included because the caret can stand after the last character laid out.
    bool holds(int position) const { return position >= start && position <= end; }
    // A position's x from the start of the run.
    int x(int position) const { return qRound(textLine().cursorToX(position - start)); }
};

EditField::EditField(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setBackgroundRole(QPalette::Base);
#ifndef QT_NO_CURSOR
    setCursor(Qt::IBeamCursor);
#endif
}

EditField::~EditField() = default;

// Sets the text as a program does, not as an edit: no undo step is recorded, and the caret goes to
// the end. The history is cleared because its steps hold offsets into the old text. The members
// are all set before the first signal, so a slot finds text and caret in agreement. Setting the
// same text again still clears the history and the selection but emits no textChanged.
void EditField::setText(const QString &text) {
    history_.clear();
    const bool changed = text != text_;
    const bool hadSelection = hasSelectedText();
    const int oldCursor = cursor_;
    const QString old = std::exchange(text_, text);
    cursor_ = anchor_ = length();
    update();
    if (hadSelection)
        emit selectionChanged();
    if (oldCursor != cursor_)
        emit cursorPositionChanged(oldCursor, cursor_);
    if (changed) {
        emit replaced(0, old, text_);
        emit textChanged(text_);
    }
}

void EditField::setCursorPosition(int position) {
    moveCursor(position, false);
}

QString EditField::selectedText() const {
    return hasSelectedText() ? text_.mid(selectionStart(), selectionEnd() - selectionStart())
                             : QString();
}

// Without a selection both ends are -1 and not the caret, so the editing methods ask
// hasSelectedText() before using them. The caret may be at either end of the selection, hence the
// minimum here and the maximum below.
int EditField::selectionStart() const {
    return hasSelectedText() ? std::min(cursor_, anchor_) : -1;
}

int EditField::selectionEnd() const {
    return hasSelectedText() ? std::max(cursor_, anchor_) : -1;
}

// A negative length puts the caret before the anchor: in a text of 8, start 5 and length -3 give
// anchor 5 and caret 2. The sum is made in qsizetype so that, where that is wider than int, a huge
// length is clamped and does not overflow.
void EditField::setSelection(int start, int length) {
    const int from = std::clamp(start, 0, this->length());
    const int to = int(std::clamp<qsizetype>(qsizetype(from) + length, 0, this->length()));
    history_.separate();
    setSelectionState({.cursor = to, .anchor = from});
}

void EditField::selectAll() {
    setSelection(0, length());
}

void EditField::deselect() {
    setSelectionState({.cursor = cursor_, .anchor = cursor_});
}

// Clamps both ends, so callers may pass positions outside the text. Whether a selection existed
// must be read before the members change. selectionChanged is emitted when there was a selection
// or a new one is asked for, even an identical one; cursorPositionChanged only when the clamped
// caret differs from the old one.
void EditField::setSelectionState(EditSelection selection) {
    const int old = cursor_;
    const bool selectionMoves = hasSelectedText() || selection.cursor != selection.anchor;
    cursor_ = std::clamp(selection.cursor, 0, length());
    anchor_ = std::clamp(selection.anchor, 0, length());
    showCaret();
    if (selectionMoves)
        emit selectionChanged();
    if (old != cursor_)
        emit cursorPositionChanged(old, cursor_);
}

// With `mark` the anchor stays and the selection grows or shrinks; without it the anchor follows
// and the selection is gone. A real move also separates the history, so typing after it does not
// join the step before it.
void EditField::moveCursor(int position, bool mark) {
    if (position != cursor_)
        history_.separate();
    setSelectionState({.cursor = position, .anchor = mark ? anchor_ : position});
}

void EditField::undo() {
    if (const EditHistory::Step *step = history_.undo())
        apply(*step, false);
}

void EditField::redo() {
    if (const EditHistory::Step *step = history_.redo())
        apply(*step, true);
}

// Plays a recorded step in either direction without recording it again. The changes are copied
// first, and nothing of `step` is read once signals go out, since a handler that edits the field
// may alter the history.
void EditField::apply(const EditHistory::Step &step, bool forward) {
    QList<EditChange> applied;
    if (forward) {
        applied = step.changes;
    } else {
        // The offsets of each change count in the text its predecessors left, so they are undone
        // last first, with removed and inserted swapped. A step that inserted "a" at 0 and then
        // "b" at 1 is undone by removing "b" at 1, then "a" at 0.
        for (auto change = step.changes.rbegin(); change != step.changes.rend(); ++change)
            applied.append({change->at, change->inserted, change->removed});
    }
    for (const EditChange &change : applied)
        text_.replace(change.at, change.removed.size(), change.inserted);
    setSelectionState(forward ? step.after : step.before);
    bool changed = false;
    // Signals wait until the whole step is in the text, so a listener to the first `replaced`
    // already finds the result of the last change.
    for (const EditChange &change : applied) {
        changed = changed || change.removed != change.inserted;
        emit replaced(change.at, change.removed, change.inserted);
    }
    if (changed)
        emit textChanged(text_);
}

// Puts `inserted` in place of [from, to), records the edit and leaves the caret after it. Callers
// must pass 0 <= from <= to <= length(), as nothing is clamped here. In "12345", from 1 to 3 with
// "9" gives "1945" and caret 2. Replacing a text by an equal one is still recorded and moves the
// caret, but reports no change of text.
void EditField::replace(int from, int to, const QString &inserted) {
    if (from == to && inserted.isEmpty())
        return;
    // Both are taken before the text changes: undo needs the old selection and the characters that
    // are about to go.
    const EditSelection before{.cursor = cursor_, .anchor = anchor_};
    const EditChange change{
        .at = from, .removed = text_.mid(from, to - from), .inserted = inserted};
    text_.replace(from, to - from, inserted);
    const int end = from + int(inserted.size());
    history_.record(change, before, {.cursor = end, .anchor = end});
    // Signalled last: a handler that fails finds the field whole.
    setSelectionState({.cursor = end, .anchor = end});
    if (change.removed != change.inserted) {
        emit replaced(change.at, change.removed, change.inserted);
        emit textChanged(text_);
    }
}

// Inserting an empty text deletes the selection, which is how backspace(), del(), cut() and the
// menu's Delete remove it; without a selection it does nothing.
void EditField::insert(const QString &text) {
    const int from = hasSelectedText() ? selectionStart() : cursor_;
    const int to = hasSelectedText() ? selectionEnd() : cursor_;
    replace(from, to, text);
}

// Backspace takes one code point where del() takes a whole cluster. With "e" followed by a
// combining accent, Backspace after them removes the accent alone, and Delete before them removes
// both.
void EditField::backspace() {
    if (hasSelectedText()) {
        insert({});
    } else if (cursor_ > 0) {
        // One character back, a surrogate pair being one.
        int from = cursor_ - 1;
        if (from > 0 && text_[from].isLowSurrogate() && text_[from - 1].isHighSurrogate())
            --from;
        replace(from, cursor_, {});
    }
}

void EditField::del() {
    if (hasSelectedText()) {
        insert({});
    } else if (cursor_ < length()) {
        // Without moving the caret, which would end the typed run.
        replace(cursor_, clusterStep(cursor_, 1), {});
    }
}

// The text is copied while it is still selected. Separating the history before and after keeps the
// cut from merging with typing on either side, so it is undone alone.
void EditField::cut() {
    if (!hasSelectedText())
        return;
    copy();
    history_.separate();
    insert({});
    history_.separate();
}

void EditField::copy() const {
    if (hasSelectedText())
        copyTo(QClipboard::Clipboard);
}

// Where the platform has no separate mouse selection the call does nothing, so callers need not
// test for it.
void EditField::copyTo(QClipboard::Mode mode) const {
    if (mode == QClipboard::Selection && !QGuiApplication::clipboard()->supportsSelection())
        return;
    QGuiApplication::clipboard()->setText(selectedText(), mode);
}

// An empty clipboard still replaces a selection, which means deleting it; the menu disables its
// Paste entry in that case.
void EditField::paste(QClipboard::Mode mode) {
    const QString clip = QGuiApplication::clipboard()->text(mode);
    if (clip.isEmpty() && !hasSelectedText())
        return;
    // A paste is one undo step of its own.
    history_.separate();
    insert(clip);
    history_.separate();
}

// Walks whole grapheme clusters, forward for positive steps and back for negative ones, and stops
// at the ends of the text. Each step looks at no more than clusterReach characters, so its cost
// does not grow with the text. A cluster of 40 characters is therefore crossed forward in two
// steps, of 32 and 8.
int EditField::clusterStep(int position, int steps) const {
    for (; steps > 0 && position < length(); --steps) {
        const int reach = std::min(length(), position + clusterReach);
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text_.constData() + position,
                                     reach - position);
        const qsizetype next = clusters.toNextBoundary();
        // Without a boundary the position moves on to `reach`, so that each step makes progress.
        position = next > 0 ? position + int(next) : reach;
    }
    for (; steps < 0 && position > 0; ++steps) {
        const int reach = std::max(0, position - clusterReach);
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text_.constData() + reach,
                                     position - reach);
        // The finder starts at the front of its slice, so it is sent to the end first, which is
        // `position`, to search back from there.
        clusters.toEnd();
        const qsizetype previous = clusters.toPreviousBoundary();
        position = previous >= 0 ? reach + int(previous) : reach;
    }
    return position;
}

void EditField::cursorForward(bool mark, int steps) {
    moveCursor(clusterStep(cursor_, steps), mark);
}

void EditField::cursorBackward(bool mark, int steps) {
    cursorForward(mark, -steps);
}

// Word moves as the line edit makes them: over a run of separators or of other non-spaces, and
// over the spaces after it (forward) or before it (back).
int EditField::nextWord(int position) const {
    // In "foo, bar", 0 leads to 3, where the comma ends the run, and 3 leads to 5, over the comma
    // and the space.
    const int n = length();
    if (position < n && isWordSeparator(text_[position])) {
        while (position < n && isWordSeparator(text_[position]))
            ++position;
    } else {
        while (position < n && !text_[position].isSpace() && !isWordSeparator(text_[position]))
            ++position;
    }
    while (position < n && text_[position].isSpace())
        ++position;
    return position;
}

// Skips the spaces first, so it lands on the start of a run: in "foo, bar", 8 leads to 5, then to
// 3 and to 0.
int EditField::previousWord(int position) const {
    while (position > 0 && text_[position - 1].isSpace())
        --position;
    if (position > 0 && isWordSeparator(text_[position - 1])) {
        while (position > 0 && isWordSeparator(text_[position - 1]))
            --position;
    } else {
        while (position > 0 && !text_[position - 1].isSpace() &&
               !isWordSeparator(text_[position - 1]))
            --position;
    }
    return position;
}

void EditField::cursorWordForward(bool mark) {
    moveCursor(nextWord(cursor_), mark);
}

void EditField::cursorWordBackward(bool mark) {
    moveCursor(previousWord(cursor_), mark);
}

void EditField::home(bool mark) {
    moveCursor(0, mark);
}

void EditField::end(bool mark) {
    moveCursor(length(), mark);
}

// In "foo, bar" position 5 selects "bar": the search back starts one character further on, at 6,
// and stops at 5. Starting at 5 itself it would pass the space and find the comma.
void EditField::selectWordAt(int position) {
    // From the start of the word at or before the position to the end of its last non-space.
    const int start = previousWord(std::min(position + 1, length()));
    int end = nextWord(start);
    // Spaces are given up only down to the position clicked. If "foo" is followed by three spaces
    // and "bar", position 4 selects "foo" and one space.
    while (end > position && end > start && text_[end - 1].isSpace())
        --end;
    history_.separate();
    setSelectionState({.cursor = end, .anchor = start});
}

// The editing keys, in the order they are tried; `selects` marks the keys whose selection
// becomes the X selection, as a mouse selection does.
const std::vector<EditField::KeyAction> &EditField::keyActions() {
    using Key = QKeySequence;
    // Selects up to where the move leads and deletes that. If a text is already selected the move
    // is left out, so just the selection goes.
    static constexpr auto deleteTo = [](EditField &field, void (EditField::*move)(bool)) {
        if (!field.hasSelectedText())
            (field.*move)(true);
        field.del();
    };
    static const std::vector<KeyAction> actions = {
        {Key::Undo, [](EditField &f) { f.undo(); }},
        {Key::Redo, [](EditField &f) { f.redo(); }},
        {Key::SelectAll, [](EditField &f) { f.selectAll(); }, true},
        {Key::Copy, [](EditField &f) { f.copy(); }},
        {Key::Paste, [](EditField &f) { f.paste(); }},
        {Key::Cut, [](EditField &f) { f.cut(); }},
        {Key::DeleteEndOfLine,
         [](EditField &f) {
             // The rest of the line is cut and not merely deleted, so it lands on the clipboard.
             // With the caret at the end nothing is selected, and cut() returns at once.
             f.setSelection(f.cursor_, f.length() - f.cursor_);
             f.cut();
         }},
        {Key::DeleteCompleteLine,
         [](EditField &f) {
             f.selectAll();
             f.cut();
         }},
        {Key::MoveToStartOfLine, [](EditField &f) { f.home(false); }},
        {Key::MoveToStartOfBlock, [](EditField &f) { f.home(false); }},
        {Key::MoveToStartOfDocument, [](EditField &f) { f.home(false); }},
        {Key::MoveToEndOfLine, [](EditField &f) { f.end(false); }},
        {Key::MoveToEndOfBlock, [](EditField &f) { f.end(false); }},
        {Key::MoveToEndOfDocument, [](EditField &f) { f.end(false); }},
        {Key::SelectStartOfLine, [](EditField &f) { f.home(true); }, true},
        {Key::SelectStartOfBlock, [](EditField &f) { f.home(true); }, true},
        {Key::SelectStartOfDocument, [](EditField &f) { f.home(true); }, true},
        {Key::SelectEndOfLine, [](EditField &f) { f.end(true); }, true},
        {Key::SelectEndOfBlock, [](EditField &f) { f.end(true); }, true},
        {Key::SelectEndOfDocument, [](EditField &f) { f.end(true); }, true},
        // A selection collapses to its end, the caret going no further.
        {Key::MoveToNextChar,
         [](EditField &f) {
             f.hasSelectedText() ? f.moveCursor(f.selectionEnd(), false) : f.cursorForward(false);
         }},
        {Key::MoveToPreviousChar,
         [](EditField &f) {
             f.hasSelectedText() ? f.moveCursor(f.selectionStart(), false)
                                 : f.cursorBackward(false);
         }},
        {Key::SelectNextChar, [](EditField &f) { f.cursorForward(true); }, true},
        {Key::SelectPreviousChar, [](EditField &f) { f.cursorBackward(true); }, true},
        {Key::MoveToNextWord, [](EditField &f) { f.cursorWordForward(false); }},
        {Key::MoveToPreviousWord, [](EditField &f) { f.cursorWordBackward(false); }},
        {Key::SelectNextWord, [](EditField &f) { f.cursorWordForward(true); }, true},
        {Key::SelectPreviousWord, [](EditField &f) { f.cursorWordBackward(true); }, true},
        {Key::DeleteEndOfWord, [](EditField &f) { deleteTo(f, &EditField::cursorWordForward); }},
        {Key::DeleteStartOfWord, [](EditField &f) { deleteTo(f, &EditField::cursorWordBackward); }},
        {Key::Delete, [](EditField &f) { f.del(); }},
        {Key::Backspace, [](EditField &f) { f.backspace(); }},
    };
    return actions;
}

// The first match wins, so the order of the table decides between entries that share a key on some
// platform. The pointer stays valid because the table is built once and then left alone.
const EditField::KeyAction *EditField::actionFor(const QKeyEvent *key) {
    for (const KeyAction &action : keyActions())
        if (key->matches(action.key))
            return &action;
    return nullptr;
}

bool EditField::actsOn(const QKeyEvent *key) {
    // Backspace with Shift or on the keypad deletes too.
    return actionFor(key) || typesText(key) ||
           (key->key() == Qt::Key_Backspace && !(key->modifiers() & Qt::ControlModifier));
}

bool EditField::overridesShortcut(const QKeyEvent *key) {
    // Text typed with Alt or the like is left to the window's mnemonics.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    // The keypad flag is masked out above, so a digit from the keypad counts as plain typing.
    const bool plain = mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    return actsOn(key) && (actionFor(key) || plain);
}

// The branches mirror actsOn(). Once no table entry and no typed text matches, the one key it
// still accepts is Backspace, so the third branch need not look at the key. A key added to
// actsOn() needs a branch of its own here.
bool EditField::handleKey(const QKeyEvent *key) {
    if (const KeyAction *action = actionFor(key)) {
        action->act(*this);
        if (action->selects)
            copyTo(QClipboard::Selection);
    } else if (typesText(key)) {
        insert(key->text());
    } else if (actsOn(key)) {
        backspace();
    } else {
        return false;
    }
    return true;
}

bool EditField::event(QEvent *event) {
    // The keys the field acts on are kept from the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride &&
        overridesShortcut(static_cast<QKeyEvent *>(event))) {
        // An accepted override makes Qt deliver the key as an ordinary press, which then reaches
        // keyPressEvent() instead of triggering a shortcut.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void EditField::keyPressEvent(QKeyEvent *event) {
    if (handleKey(event)) {
        event->accept();
        showCaret();
    } else {
        // An ignored press travels on to the parent widget.
        event->ignore();
    }
}

void EditField::inputMethodEvent(QInputMethodEvent *event) {
    // Only what the input method commits is taken; a composition in progress is not shown.
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        int from = hasSelectedText() ? selectionStart() : cursor_;
        int to = hasSelectedText() ? selectionEnd() : cursor_;
        // A replacement range takes precedence over the selection, and its start counts from the
        // caret. In "abcd" with the caret at 4, start -2 and length 2 replace "cd". Both ends are
        // clamped, as replace() requires.
        if (event->replacementLength() > 0) {
            from = std::clamp(cursor_ + event->replacementStart(), 0, length());
            to = std::clamp(from + event->replacementLength(), from, length());
        }
        replace(from, to, event->commitString());
    }
    event->accept();
}

QVariant EditField::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle:
        return cursorRect();
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return cursor_;
    case Qt::ImAnchorPosition:
        return anchor_;
    // The whole text is handed over, so the cursor and anchor positions above are valid offsets
    // into it as they stand.
    case Qt::ImSurroundingText:
        return text_;
    case Qt::ImCurrentSelection:
        return selectedText();
    default:
        return QWidget::inputMethodQuery(query);
    }
}

void EditField::mousePressEvent(QMouseEvent *event) {
    // A right press leaves caret and selection alone, so that the context menu acts on what was
    // selected.
    if (event->button() == Qt::RightButton)
        return;
    // A third click soon after a double click, where it was, selects the whole text.
    const QPoint at = event->position().toPoint();
    // Qt has no event for a triple click, so it is told by the time and place that
    // mouseDoubleClickEvent() noted. The timer is invalidated so that a fourth press counts as a
    // plain click.
    if (event->button() == Qt::LeftButton && doubleClicked_.isValid() &&
        doubleClicked_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (at - doubleClickedAt_).manhattanLength() <
            QGuiApplication::styleHints()->startDragDistance()) {
        doubleClicked_.invalidate();
        selectAll();
        copyTo(QClipboard::Selection);
        return;
    }
    // The middle button moves the caret too, so the paste on its release goes in where it was
    // pressed. Shift with the left button extends the selection from the anchor.
    moveCursor(positionAt(event->position().toPoint()),
               event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
}

void EditField::mouseMoveEvent(QMouseEvent *event) {
    if (event->buttons() & Qt::LeftButton)
        moveCursor(positionAt(event->position().toPoint()), true);
}

void EditField::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && hasSelectedText()) {
        copyTo(QClipboard::Selection);
    } else if (event->button() == Qt::MiddleButton &&
               QGuiApplication::clipboard()->supportsSelection()) {
        deselect();
        paste(QClipboard::Selection);
    }
}

void EditField::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    selectWordAt(positionAt(event->position().toPoint()));
    copyTo(QClipboard::Selection);
    doubleClicked_.start();
    doubleClickedAt_ = event->position().toPoint();
}

// popup() returns at once, so the menu lives on the heap and deletes itself when closed. Which
// entries are enabled is decided when it opens.
void EditField::contextMenuEvent(QContextMenuEvent *event) {
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [this, menu](const QString &text, QKeySequence::StandardKey key, bool enabled,
                                  auto act) {
        QAction *action = menu->addAction(text + shortcutText(key));
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, act);
    };
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    const bool all = hasSelectedText() && selectionStart() == 0 && selectionEnd() == length();
    add(tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add(tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, hasSelectedText(), [this] { cut(); });
    add(tr("&Copy"), QKeySequence::Copy, hasSelectedText(), [this] { copy(); });
    add(tr("&Paste"), QKeySequence::Paste, clip && clip->hasText() && !clip->text().isEmpty(),
        [this] { paste(); });
    add(tr("Delete"), QKeySequence::UnknownKey, hasSelectedText(), [this] { insert({}); });
    menu->addSeparator();
    add(tr("Select All"), QKeySequence::SelectAll, !text_.isEmpty() && !all,
        [this] { selectAll(); });
    menu->popup(event->globalPos());
}

void EditField::focusInEvent(QFocusEvent *) {
    focused_ = true;
    showCaret();
}

void EditField::focusOutEvent(QFocusEvent *event) {
    // Leaving for a menu or another window keeps the selection; leaving for a control drops it.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    focused_ = false;
    // Must follow deselect(), which goes through showCaret() while focused_ is still true and
    // would start the blinking again.
    setBlinking(false);
    update();
}

void EditField::showCaret() {
    if (focused_)
        setBlinking(true);
    update();
}

// Each call begins with the caret visible, so it stays solid while the user types or moves. The
// flash time covers one full cycle, so 1000 ms toggles the caret every 500 ms. A flash time of 0
// or less leaves it on without blinking.
void EditField::setBlinking(bool on) {
    caretOn_ = true;
    const int period = QGuiApplication::styleHints()->cursorFlashTime();
    if (on && period > 0)
        blink_.start(period / 2, this);
    else
        blink_.stop();
}

void EditField::timerEvent(QTimerEvent *event) {
    if (event->timerId() != blink_.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    caretOn_ = !caretOn_;
    // Repaints the caret's surroundings alone, not the whole field, at each blink.
    update(cursorRect());
}

void EditField::changeEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::LayoutDirectionChange:
        // No layout is kept between calls, so a repaint is enough to take up the new font, style
        // or direction.
        update();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// Allows two characters per pixel of width beyond the lead, and at least laidOutWhole. A width of
// 200 gives 656, so 1024 are laid out; a width of 500 gives 1256.
int EditField::windowEnd(int start) const {
    return std::min(length(), start + std::max(laidOutWhole, lead + 2 * width()));
}

std::unique_ptr<QTextLayout> EditField::layOut(int start) const {
    auto layout = std::make_unique<QTextLayout>(
        displayed(text_.mid(start, windowEnd(start) - start)), font());
    QTextOption option = layout->textOption();
    option.setTextDirection(layoutDirection());
    // Spaces at the end must count in the line's natural width, by which scrollToCaret() judges
    // whether the text fits.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    layout->createLine();
    layout->endLayout();
    return layout;
}

QRect EditField::textArea() const {
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.rect = contentsRect();
    panel.lineWidth = 0;
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
}

EditField::View EditField::view() const {
    View view;
    // The text may have become shorter since origin_ was set, so the start is held within it.
    view.start = std::min(origin_, length());
    view.end = windowEnd(view.start);
    view.layout = layOut(view.start);
    view.contents = textArea();
    // The line is centred in the contents, at least one font's height tall; the line edit keeps
    // one pixel above it and two on either side.
    const QFontMetrics metrics = fontMetrics();
    const int height =
        std::max(metrics.boundingRect(text_.mid(view.start, view.end - view.start)).height(),
                 metrics.height());
    // In contents 20 high a line of 15 starts at (20 - 15 + 1) / 2 = 3, the odd pixel going above
    // it.
    const QRect &r = view.contents;
    view.line = QRect(r.x() + horizontalMargin, r.y() + (r.height() - height + 1) / 2,
                      r.width() - 2 * horizontalMargin, height);
    // Keeps the baseline where the font puts it whatever scripts the run holds.
    view.topLeft =
        view.line.topLeft() - QPoint(scroll_, qRound(view.textLine().ascent()) - metrics.ascent());
    return view;
}

// Moves the run so that it starts `lead` characters before the position, and scrolls so that the
// position stands caretX pixels from the line's left edge. For position 2000 the run starts at
// 1744; if the position's x there is 1800 and caretX is 100, scroll_ becomes 1700.
void EditField::anchorView(int position, int caretX) {
    int start = std::max(0, position - lead);
    // A run must not begin in the middle of a surrogate pair.
    if (start > 0 && text_[start].isLowSurrogate())
        --start;
    origin_ = start;
    // origin_ has to be set before this, because view() measures x from the new start.
    scroll_ = view().x(position) - caretX;
    if (origin_ == 0)
        scroll_ = std::max(0, scroll_);
}

// Scrolls as the line edit does: a text that fits stands at the left; otherwise the caret is
// kept in view, entering at the edge it crossed, and no space is left after the text's end.
void EditField::scrollToCaret() {
    if (length() <= laidOutWhole)
        origin_ = 0;
    View v = view();
    const int width = v.line.width();
    if (!v.holds(cursor_)) {
        // A caret before the run enters at the left edge, one after it at the last pixel on the
        // right.
        anchorView(cursor_, cursor_ < v.start ? 0 : width - 1);
        v = view();
    }
    // A run cut short of the text's end never shows that end.
    constexpr int far = 1 << 29;
    // `far` makes such a text count as too wide to fit and as having no gap after it, yet is small
    // enough that the sums below stay within int. The added pixel leaves room for a caret at the
    // end.
    const int used = v.end == length() ? qRound(v.textLine().naturalTextWidth()) + 1 : far;
    const int cix = v.x(cursor_);
    if (v.start == 0 && used <= width)
        scroll_ = 0;
    else if (cix - scroll_ >= width)
        scroll_ = cix - width + 1;
    else if (cix - scroll_ < 0 && scroll_ < used)
        scroll_ = cix;
    else if (used - scroll_ < width)
        scroll_ = used - width + 1;
    else
        scroll_ = std::max(0, scroll_);
    // The line in view must lie within the run laid out; if not, lay out afresh around the
    // caret, which keeps its place on the screen.
    const bool shortLeft = v.start > 0 && scroll_ < 0;
    const bool shortRight = v.end < length() && v.x(v.end) < scroll_ + width;
    if (shortLeft || shortRight)
        anchorView(cursor_, cix - scroll_);
}

// In widget coordinates, for the blink's repaint and the input method. A caret outside the
// laid-out run gives an empty rectangle until painting has scrolled to it.
QRect EditField::cursorRect() const {
    const View v = view();
    if (!v.holds(cursor_))
        return {};
    QStyleOptionFrame panel;
    panel.initFrom(this);
    const int width = style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel);
    // Wider than the caret by the few pixels that italic and antialiased glyphs reach into.
    return QRect(v.topLeft.x() + v.x(cursor_) - 5, v.topLeft.y(), width + 9,
                 int(v.textLine().height()) + 1);
}

QRect EditField::characterRect(int position) const {
    const View v = view();
    // `end` itself is shut out because the width is measured up to position + 1, which must still
    // lie in the run.
    if (position < v.start || position >= v.end)
        return {};
    const int left = v.x(position);
    return QRect(v.topLeft.x() + left, v.topLeft.y(), v.x(position + 1) - left,
                 qRound(v.textLine().height()));
}

// The reverse of View::x(): topLeft already holds the scroll, so subtracting it turns a widget x
// into one from the run's start. A point beyond either side of the run gives its first or last
// position.
int EditField::positionAt(const QPoint &point) const {
    const View v = view();
    return v.start +
           v.textLine().xToCursor(point.x() - v.topLeft.x(), QTextLine::CursorBetweenCharacters);
}

void EditField::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QPalette pal = palette();
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.rect = contentsRect();
    panel.lineWidth = 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    panel.features = QStyleOptionFrame::None;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    // Must come before view(), which reads the origin_ and scroll_ settled here.
    scrollToCaret();
    const View v = view();
    painter.setClipRect(v.contents);
    painter.setPen(pal.text().color());
    QList<QTextLayout::FormatRange> selections;
    // The layout knows only its run, so the selection is cut to it and counted from its start. A
    // selection from 1800 to 5000 in a run from 1744 to 2768 becomes start 56, length 968.
    const int from = std::max(selectionStart(), v.start);
    const int to = std::min(selectionEnd(), v.end);
    if (hasSelectedText() && from < to) {
        QTextLayout::FormatRange selection;
        selection.start = from - v.start;
        selection.length = to - from;
        selection.format.setBackground(pal.brush(QPalette::Highlight));
        selection.format.setForeground(pal.brush(QPalette::HighlightedText));
        selections.append(selection);
    }
    v.layout->draw(&painter, v.topLeft, selections, v.contents);
    // Some styles hide the caret while text is selected.
    const bool caretWithSelection =
        style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this);
    if (focused_ && caretOn_ && v.holds(cursor_) && (!hasSelectedText() || caretWithSelection))
        v.layout->drawCursor(&painter, v.topLeft, cursor_ - v.start,
                             style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel));
}
