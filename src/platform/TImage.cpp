#include "platform/TImage.h"

#include <QPainter>

TImage::TImage(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void TImage::setPicture(const QImage &picture) {
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Scaled displays must get solid blocks of each pixel's colour, never blended edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), picture_);
}
