#pragma once

#include <QAccessibleTextInterface>
#include <QRect>
#include <QString>

// One line of text that a reader reads but cannot change, laid out evenly over a box on the
// screen. Asked afresh at every reading (clients keep no copy of a text as they do of a name),
// so what changes with the scene is read as it stands, with no event to send.
class ReadOnlyLine : public QAccessibleTextInterface {
public:
    void selection(int, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

protected:
    // The text, and the box in screen coordinates it is spread over.
    virtual QString line() const = 0;
    virtual QRect lineBox() const = 0;
};
