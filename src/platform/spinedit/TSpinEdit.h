#pragma once

#include "platform/spinedit/SpinValue.h"
#include "platform/timers/Events.h"

#include <QWidget>

#include <cstdint>

class QLineEdit;
class SpinButton;

// A spin edit: a sunken one-line edit field with a column of two small arrow buttons, up above
// down, inside its right edge. Its value is its text read by spinValue(); the buttons and the
// Up and Down keys step that value by the increment and write it back as decimal text.
//
// The field is a frameless line edit without a length limit. The spin edit itself holds the
// keyboard focus and hands keys and focus changes on to the field, so that it is one focus stop
// and one object for assistive technology.
class TSpinEdit : public QWidget {
    Q_OBJECT

public:
    explicit TSpinEdit(QWidget *parent = nullptr);
    ~TSpinEdit() override;

    QString text() const;
    void setText(const QString &text);

    // The text read as an integer (0 when it is none), limited to the bounds if they apply.
    std::int32_t value() const;
    // Writes the value, limited to the bounds if they apply, as decimal text.
    void setValue(std::int32_t value);
    // What an arrow button does: the value one increment up or down, written back.
    void step(SpinDirection direction);

    std::int32_t increment() const { return increment_; }
    void setIncrement(std::int32_t increment) { increment_ = increment; }

    // The bounds apply only while maxValue > minValue; equal bounds (0 and 0 by default) leave
    // every value as it is, and nothing is ever clamped then.
    std::int32_t minValue() const { return minValue_; }
    void setMinValue(std::int32_t minValue) { minValue_ = minValue; }
    std::int32_t maxValue() const { return maxValue_; }
    void setMaxValue(std::int32_t maxValue) { maxValue_ = maxValue; }
    bool bounded() const { return maxValue_ > minValue_; }

    // Called with this spin edit once after every change of the text, whatever its cause.
    void setOnChange(TNotifyEvent handler) { onChange_ = std::move(handler); }

    QLineEdit *editor() const { return editor_; }
    QWidget *upButton() const;
    QWidget *downButton() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

    // Signals a refused key; a seam so that tests can count the refusals.
    virtual void beep();

private:
    std::int32_t bound(std::int64_t value) const;
    bool forward(QEvent *event);
    void textChanged();
    void buttonPressed();
    bool filterKey(const QKeyEvent *key);
    void filterFocusIn(const QFocusEvent *focus);
    void clampOnLeaving(const QFocusEvent *focus);
    void layOut();

    QLineEdit *editor_;
    SpinButton *up_;
    SpinButton *down_;
    std::int32_t increment_ = 1;
    std::int32_t minValue_ = 0;
    std::int32_t maxValue_ = 0;
    TNotifyEvent onChange_;
    bool focusByClick_ = false; // the focus came with a click whose press has not arrived yet
};
