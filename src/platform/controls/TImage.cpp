#include "platform/controls/TImage.h"

#include <QAccessible>
#include <QPainter>

TImage::TImage(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Shown once and for all: the widget then appears whenever its parent does, and Qt never
    // calls setVisible() on it, which would otherwise overwrite the picture's own visibility.
    if (parent)
        QWidget::setVisible(true);
    updateOpacity();
}

void TImage::setPicture(const QImage &picture) {
    // In the format the window is painted in, so that a repaint converts nothing: Qt spreads a
    // large conversion over worker threads that it makes anew after they have idled, and a new
    // thread needs a descriptor that a process at its limit cannot have (Qt then aborts).
    picture_ = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    updateOpacity();
    update();
}

void TImage::setVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    updateOpacity();
    // A hidden picture covers no pixel of its box: it is neither painted nor clicked, and what
    // lies under it shows and takes the clicks, without the pointer checks that hiding a widget
    // costs. Its mask is one pixel outside the box, since an empty mask means none. Setting and
    // clearing the mask repaint the box from the parent or from the picture.
    if (visible)
        clearMask();
    else
        setMask(QRegion(-1, -1, 1, 1));
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    }
}

void TImage::updateOpacity() {
    // A shown picture without transparency paints every pixel of its box, so its repaint starts
    // here rather than at the window: nothing under it is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, visible_ && !picture_.hasAlphaChannel());
}

void TImage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        const QWidget *parent = parentWidget();
        const QColor background =
            parent ? parent->palette().color(parent->backgroundRole()) : palette().window().color();
        const QRegion uncovered = QRegion(rect()) - QRect(QPoint(0, 0), picture_.size());
        for (const QRect &part : uncovered)
            painter.fillRect(part, background);
    }
    // Scaled displays must get solid blocks of each pixel's colour, never blended edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), picture_);
}
