#include "platform/spinedit/SpinButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

#include <algorithm>
#include <utility>

SpinButton::SpinButton(SpinDirection direction, Actions actions, QWidget *parent)
    : QWidget(parent)
    , direction_(direction)
    , actions_(std::move(actions))
    , repeat_([this] { repeatStep(); }) {
    setFocusPolicy(Qt::NoFocus);
}

void SpinButton::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || held_)
        return;
    held_ = true;
    over_ = true;
    update();
    actions_.pressed();
    repeat_.start();
}

void SpinButton::mouseMoveEvent(QMouseEvent *event) {
    if (!held_)
        return;
    const bool over = rect().contains(event->position().toPoint());
    if (over != over_) {
        over_ = over;
        update();
    }
}

void SpinButton::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !held_)
        return;
    const bool over = rect().contains(event->position().toPoint());
    letGo();
    if (over)
        actions_.step();
}

bool SpinButton::event(QEvent *event) {
    // Another window taking over (an error box, say) also takes the mouse: the release would
    // never reach us, so the press ends here without a step.
    if (event->type() == QEvent::WindowDeactivate)
        letGo();
    return QWidget::event(event);
}

void SpinButton::hideEvent(QHideEvent *) {
    letGo();
}

void SpinButton::changeEvent(QEvent *event) {
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        letGo();
    QWidget::changeEvent(event);
}

void SpinButton::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const bool sunken = held_ && over_;
    qDrawWinButton(&painter, rect(), palette(), sunken, &palette().brush(QPalette::Button));

    // A filled triangle, its tip towards the direction, nudged down-right while pressed.
    const QRect r = rect();
    const int half = std::max(1, std::min((r.width() - 6) / 4, (r.height() - 5) / 2));
    const int shift = sunken ? 1 : 0;
    const int cx = r.left() + (r.width() - 1) / 2 + shift;
    const int top = r.top() + (r.height() - (half + 1)) / 2 + shift;
    const QColor colour = palette().color(QPalette::ButtonText);
    for (int row = 0; row <= half; ++row) {
        const int reach = direction_ == SpinDirection::Up ? row : half - row;
        painter.fillRect(QRect(cx - reach, top + row, 2 * reach + 1, 1), colour);
    }
}

void SpinButton::letGo() {
    repeat_.stop();
    if (held_) {
        held_ = false;
        over_ = false;
        update();
    }
}

void SpinButton::repeatStep() {
    // A failing change handler is reported where the form delivers it; the error box that then
    // opens takes the activation, and with it the press (see event()).
    if (over_)
        actions_.step();
}
