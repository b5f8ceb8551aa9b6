#pragma once

#include "platform/spinedit/EditHistory.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QWidget>

#include <memory>
#include <vector>

class QTextLayout;

// A frameless one-line text field that looks and edits as the platform's line edit does, built to
// take text of any length: it lays out and draws only a bounded run of characters around what is
// in view, so a paste of a million characters costs little more than one of ten.
//
// Its interface follows the line edit's, so that code written against one reads the same against
// the other.
class EditField : public QWidget {
    Q_OBJECT

public:
    explicit EditField(QWidget *parent = nullptr);
    ~EditField() override;

    QString text() const { return text_; }
    // Replaces the whole text, puts the caret at its end and forgets the undo steps.
    void setText(const QString &text);

    int cursorPosition() const { return cursor_; }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return cursor_ != anchor_; }
    QString selectedText() const;
    // The first selected character, or -1 when nothing is selected.
    int selectionStart() const;
    int selectionEnd() const;
    // Selects `length` characters from `start`, the caret at the far end; a negative length
    // selects backwards.
    void setSelection(int start, int length);
    void selectAll();
    void deselect();

    bool isUndoAvailable() const { return history_.canUndo(); }
    bool isRedoAvailable() const { return history_.canRedo(); }
    void undo();
    void redo();

    // Replaces the selection with `text`, as typing or a paste does.
    void insert(const QString &text);
    void backspace();
    void del();
    void cut();
    void copy() const;
    void paste(QClipboard::Mode mode = QClipboard::Clipboard);

    void cursorForward(bool mark, int steps = 1);
    void cursorBackward(bool mark, int steps = 1);
    void cursorWordForward(bool mark);
    void cursorWordBackward(bool mark);
    void home(bool mark);
    void end(bool mark);

    // The caret's rectangle and a character's, in this widget's coordinates, as last drawn;
    // empty for characters far out of view.
    QRect cursorRect() const;
    QRect characterRect(int position) const;
    // The position between characters nearest to `point`.
    int positionAt(const QPoint &point) const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void textChanged(const QString &text);
    // Each piece of a change, before textChanged: `removed` stood at `at`, `inserted` stands there.
    void replaced(int at, const QString &removed, const QString &inserted);
    void cursorPositionChanged(int oldPosition, int newPosition);
    void selectionChanged();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct View;
    struct KeyAction {
        QKeySequence::StandardKey key;
        void (*act)(EditField &field);
        bool selects = false;
    };
    static const std::vector<KeyAction> &keyActions();
    static const KeyAction *actionFor(const QKeyEvent *key);
    static bool actsOn(const QKeyEvent *key);
    static bool overridesShortcut(const QKeyEvent *key);

    int length() const { return int(text_.size()); }
    bool handleKey(const QKeyEvent *key);
    void replace(int from, int to, const QString &inserted);
    void apply(const EditHistory::Step &step, bool forward);
    void moveCursor(int position, bool mark);
    void setSelectionState(EditSelection selection);
    void copyTo(QClipboard::Mode mode) const;
    void selectWordAt(int position);
    // The position `steps` grapheme clusters on from `position` (back, if negative).
    int clusterStep(int position, int steps) const;
    int nextWord(int position) const;
    int previousWord(int position) const;
    void showCaret();
    void setBlinking(bool on);

    // The run of characters laid out from origin_, and where it stands in the widget.
    View view() const;
    std::unique_ptr<QTextLayout> layOut(int start) const;
    int windowEnd(int start) const;
    QRect textArea() const;
    void scrollToCaret();
    void anchorView(int position, int caretX);

    QString text_;
    int cursor_ = 0;
    int anchor_ = 0;
    EditHistory history_;
    int origin_ = 0; // the first character laid out
    int scroll_ = 0; // pixels from the origin's left edge to the left edge of the line in view
    bool focused_ = false;
    bool caretOn_ = true;
    QBasicTimer blink_;
    QElapsedTimer doubleClicked_; // since the last double click, for a triple one
    QPoint doubleClickedAt_;
};
