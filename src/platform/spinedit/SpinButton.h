#pragma once

#include "platform/spinedit/SpinRepeat.h"
#include "platform/spinedit/SpinValue.h"

#include <QWidget>

#include <functional>

// An arrow button of the spin edit, drawn as a small raised button with a filled triangle. It
// never takes the focus. A click steps on release over the button; held down it also steps on
// the repeat rhythm while the pointer is on it.
class SpinButton final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> pressed; // the mouse button went down on it
        std::function<void()> step;    // a click or a due beat; may raise the change's error
    };
    SpinButton(SpinDirection direction, Actions actions, QWidget *parent);

    SpinDirection direction() const { return direction_; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void letGo();
    void repeatStep();

    SpinDirection direction_;
    Actions actions_;
    SpinRepeat repeat_;
    bool held_ = false;
    bool over_ = false;
};
