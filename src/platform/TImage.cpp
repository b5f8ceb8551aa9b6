#include "platform/TImage.h"

#include "platform/TImageAccessible.h"

#include <QPainter>

TImage::TImage(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Shown once and for all: the widget then appears whenever its parent does, and Qt never
    // calls setVisible() on it, which would otherwise overwrite the picture's own visibility.
    if (parent)
        QWidget::setVisible(true);
}

void TImage::setPicture(const QImage &picture) {
    picture_ = picture;
    update();
}

void TImage::setVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    // A hidden picture lets clicks through to whatever lies under it, as if it were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    update();
    TImageAccessible::visibilityChanged(this);
}

void TImage::paintEvent(QPaintEvent *) {
    if (!visible_)
        return;
    QPainter painter(this);
    // Scaled displays must get solid blocks of each pixel's colour, never blended edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), picture_);
}
