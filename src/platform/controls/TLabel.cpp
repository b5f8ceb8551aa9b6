/*
 * Paints one line of text over its parent's background colour; a new caption only asks for a
 * repaint, and the size changes only when autoSize() measures the current font and caption.
 */
#include "platform/controls/TLabel.h"

#include <QPainter>

TLabel::TLabel(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::setCaption(const QString &caption) {
    caption_ = caption;
    update();
}

void TLabel::autoSize() {
    const QFontMetrics metrics(font());
    resize(metrics.horizontalAdvance(caption_), metrics.height());
}

void TLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QWidget *parent = parentWidget();
    painter.fillRect(rect(), parent->palette().color(parent->backgroundRole()));
    painter.setPen(palette().color(QPalette::WindowText));
    // drawText() takes the baseline, so the ascent puts the line's top at y 0.
    painter.drawText(0, QFontMetrics(font()).ascent(), caption_);
}
