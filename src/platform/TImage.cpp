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
    // In the format the window is painted in, so that a repaint converts nothing: Qt spreads a
    // large conversion over worker threads that it makes anew after they have idled, and a new
    // thread needs a descriptor that a process at its limit cannot have (Qt then aborts).
    picture_ = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    update();
}

void TImage::setVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    // A hidden picture lets clicks through to whatever lies under it, as if it were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    // Nor is it drawn: the repaint of its box skips it, as it skips a hidden widget, without the
    // pointer checks that hiding a widget costs. The box is marked before updates stop, and
    // turning them on again marks it by itself.
    update();
    setUpdatesEnabled(visible);
    TImageAccessible::visibilityChanged(this);
}

void TImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // Scaled displays must get solid blocks of each pixel's colour, never blended edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), picture_);
}
