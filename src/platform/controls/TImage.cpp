#include "platform/controls/TImage.h"

#include <QAccessible>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>

TImage::TImage(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Shown once and for all: the widget then appears whenever its parent does, and Qt never
    // calls setVisible() on it, which would otherwise overwrite the picture's own visibility.
    if (parent)
        QWidget::setVisible(true);
    restack();
}

void TImage::setPicture(const QImage &picture) {
    // In the format the window is painted in, so that a repaint converts nothing: Qt spreads a
    // large conversion over worker threads that it makes anew after they have idled, and a new
    // thread needs a descriptor that a process at its limit cannot have (Qt then aborts).
    picture_ = picture.convertToFormat(
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    scaledPicture_ = QImage();
    restack();
}

void TImage::setVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    // A hidden picture takes no clicks: what lies under it takes them.
    setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    restack();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    }
}

bool TImage::isStackedWith(const QWidget *sibling) const {
    return sibling->geometry() == geometry() && qobject_cast<const TImage *>(sibling);
}

void TImage::restack() {
    TImage *top = this;
    bool opaque = isOpaque();
    if (const QWidget *parent = parentWidget()) {
        top = nullptr;
        for (QObject *child : parent->children()) {
            if (!child->isWidgetType() || !isStackedWith(static_cast<QWidget *>(child)))
                continue;
            // Only the topmost picture paints; the ones under it are never drawn on their own, so
            // they must not hide what lies under them from Qt.
            if (top && top->testAttribute(Qt::WA_OpaquePaintEvent))
                top->setAttribute(Qt::WA_OpaquePaintEvent, false);
            top = static_cast<TImage *>(child);
            opaque = opaque || top->isOpaque();
        }
    }
    // An opaque top paints every pixel of the box, so the repaint starts there rather than at the
    // window: nothing under it is drawn first.
    if (top->testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        top->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    top->update();
}

void TImage::moveEvent(QMoveEvent *) {
    restack();
}

void TImage::resizeEvent(QResizeEvent *) {
    restack();
}

void TImage::paintEvent(QPaintEvent *) {
    // The shown pictures of the stack, bottom first, from the topmost opaque one up: nothing
    // under that one shows.
    QVarLengthArray<const TImage *, 4> shown;
    const TImage *top = this;
    const QWidget *parent = parentWidget();
    if (parent) {
        for (const QObject *child : parent->children()) {
            if (!child->isWidgetType() || !isStackedWith(static_cast<const QWidget *>(child)))
                continue;
            top = static_cast<const TImage *>(child);
            if (top->isOpaque())
                shown.clear();
            if (top->visible_)
                shown.append(top);
        }
    } else if (visible_) {
        shown.append(this);
    }
    // The topmost picture paints for the stack.
    if (top != this || shown.isEmpty())
        return;
    QPainter painter(this);
    const TImage *bottom = shown.first();
    if (bottom->isOpaque()) {
        const QColor background =
            parent ? parent->palette().color(parent->backgroundRole()) : palette().window().color();
        // What the picture leaves of the box: a strip on the right, and one below the picture.
        const int pictureWidth = std::min(bottom->picture_.width(), width());
        const int pictureHeight = std::min(bottom->picture_.height(), height());
        if (pictureWidth < width())
            painter.fillRect(pictureWidth, 0, width() - pictureWidth, height(), background);
        if (pictureHeight < height())
            painter.fillRect(0, pictureHeight, pictureWidth, height() - pictureHeight, background);
    }
    // Scaled displays must get solid blocks of each pixel's colour, never blended edges.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal ratio = devicePixelRatioF();
    for (const TImage *image : shown)
        painter.drawImage(QPoint(0, 0), image->pictureFor(ratio));
}

const QImage &TImage::pictureFor(qreal ratio) const {
    // At a whole-number scale each pixel becomes a square block; made once, so that a repaint
    // copies the blocks rather than working them out pixel by pixel. Other scales are left to
    // the painter, which places the blocks' edges as a scaled display needs.
    const int blocks = qRound(ratio);
    if (blocks <= 1 || !qFuzzyCompare(ratio, qreal(blocks)))
        return picture_;
    if (scaledPicture_.isNull() || scaledPicture_.devicePixelRatio() != blocks) {
        scaledPicture_ = picture_.scaled(picture_.size() * blocks, Qt::IgnoreAspectRatio,
                                         Qt::FastTransformation);
        scaledPicture_.setDevicePixelRatio(blocks);
    }
    return scaledPicture_;
}
