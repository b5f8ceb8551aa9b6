#include "platform/controls/TButton.h"

#include <QKeyEvent>
#include <QStyleOptionButton>

TButton::TButton(QWidget *parent)
    : QPushButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

void TButton::initStyleOption(QStyleOptionButton *option) const {
    // Drawn as Qt draws an auto-default button, which becomes the default while it has the
    // focus; but Qt would then also tell assistive technology that it is the default.
    QPushButton::initStyleOption(option);
    option->features |= QStyleOptionButton::AutoDefaultButton;
    if (hasFocus())
        option->features |= QStyleOptionButton::DefaultButton;
}

void TButton::keyPressEvent(QKeyEvent *event) {
    const Qt::KeyboardModifiers chords = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusSiblingButton(-1);
        return;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusSiblingButton(+1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & chords) {
            event->ignore();
            return;
        }
        click();
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

void TButton::focusSiblingButton(int step) {
    const QList<TButton *> buttons =
        parentWidget()->findChildren<TButton *>(Qt::FindDirectChildrenOnly);
    const qsizetype count = buttons.size();
    const qsizetype next = (buttons.indexOf(this) + step + count) % count;
    buttons[next]->setFocus(Qt::TabFocusReason);
}
