#include "platform/controls/TPanel.h"

#include <QPainter>

TPanel::TPanel(QWidget *parent)
    : QWidget(parent) {
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const int right = width() - 1;
    const int bottom = height() - 1;
    // Highlight on top and left; the shadow owns the top-right and bottom-left corner pixels.
    painter.fillRect(0, 0, right, 1, palette().color(QPalette::Light));
    painter.fillRect(0, 0, 1, bottom, palette().color(QPalette::Light));
    painter.fillRect(right, 0, 1, height(), palette().color(QPalette::Dark));
    painter.fillRect(0, bottom, width(), 1, palette().color(QPalette::Dark));
}
