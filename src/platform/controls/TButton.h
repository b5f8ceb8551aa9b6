#pragma once

#include <QPushButton>

// A standard push button that is drawn as the default button while it has the focus. Space, or
// Enter without Shift, Ctrl or Alt, presses it; the arrow keys move the focus to the previous or
// next button of the same parent. It is never the window's default button, which Enter would
// press from anywhere: only its look is that of one.
class TButton : public QPushButton {
    Q_OBJECT
public:
    explicit TButton(QWidget *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionButton *option) const override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void focusSiblingButton(int step);
};
