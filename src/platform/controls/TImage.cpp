#include "platform/controls/TImage.h"

#include "platform/accessibility/TImageAccessible.h"

#include <QPainter>

#include <algorithm>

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
    // A hidden picture is neither painted nor clicked, and being neither opaque nor masked it
    // covers nothing in Qt's reckoning of what overlaps what: what lies under it shows and takes
    // the clicks. Turning updates back on repaints the box from the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    updateOpacity();
    setUpdatesEnabled(visible);
    if (!visible && !uncoverPending_ && !coveredByAnother()) {
        uncoverPending_ = true;
        // Runs after the handler and before the repaint, which Qt posts at a lower priority.
        QMetaObject::invokeMethod(this, &TImage::repaintUnlessCovered, Qt::QueuedConnection);
    }
    TImageAccessible::visibilityChanged(this);
}

bool TImage::coveredByAnother() const {
    // Where another picture of the same box is shown, its own repaint covers the box.
    const QWidget *parent = parentWidget();
    if (!parent)
        return false;
    for (const QObject *sibling : parent->children()) {
        const auto *image = qobject_cast<const TImage *>(sibling);
        if (image && image != this && image->visible_ && image->geometry() == geometry() &&
            image->testAttribute(Qt::WA_OpaquePaintEvent))
            return true;
    }
    return false;
}

void TImage::repaintUnlessCovered() {
    uncoverPending_ = false;
    if (!visible_ && parentWidget() && !coveredByAnother())
        parentWidget()->update(geometry());
}

void TImage::updateOpacity() {
    // A shown picture without transparency paints every pixel of its box, so its repaint starts
    // here rather than at the window: nothing under it is drawn first.
    setAttribute(Qt::WA_OpaquePaintEvent, visible_ && !picture_.hasAlphaChannel());
}

void TImage::paintEvent(QPaintEvent *) {
    if (!visible_)
        return;
    QPainter painter(this);
    if (testAttribute(Qt::WA_OpaquePaintEvent)) {
        const QWidget *parent = parentWidget();
        const QColor background =
            parent ? parent->palette().color(parent->backgroundRole()) : palette().window().color();
        // What the picture leaves of the box: a strip on the right, and one below the picture.
        const int pictureWidth = std::min(picture_.width(), width());
        const int pictureHeight = std::min(picture_.height(), height());
        if (pictureWidth < width())
            painter.fillRect(pictureWidth, 0, width() - pictureWidth, height(), background);
        if (pictureHeight < height())
            painter.fillRect(0, pictureHeight, pictureWidth, height() - pictureHeight, background);
    }
    // Scaled displays must get solid blocks of each pixel's colour, never blended edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPoint(0, 0), picture_);
}
