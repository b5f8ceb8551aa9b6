#include "platform/controls/TImage.h"

#include <QAccessible>
#include <QEvent>
#include <QPainter>

#include <algorithm>

TImage::TImage(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Shown once and for all: the widget then appears whenever its parent does, and Qt never
    // calls setVisible() on it, which would otherwise overwrite the picture's own visibility.
    if (parent)
        QWidget::setVisible(true);
    forgetStacksOf(parent);
    restack();
}

TImage::~TImage() {
    forgetStacksOf(parent());
}

void TImage::setPicture(const QImage &picture) {
    // In the format the window is painted in, so that a repaint converts nothing: Qt spreads a
    // large conversion over worker threads that it makes anew after they have idled, and a new
    // thread needs a descriptor that a process at its limit cannot have (Qt then aborts).
    hasAlpha_ = picture.hasAlphaChannel();
    picture_ = picture.convertToFormat(hasAlpha_ ? QImage::Format_ARGB32_Premultiplied
                                                 : QImage::Format_RGB32);
    scaledPicture_ = QImage();
    restack();
}

void TImage::setVisible(bool visible) {
    if (visible == visible_)
        return;
    const QVarLengthArray<const TImage *, 4> before = painted();
    visible_ = visible;
    // A hidden picture takes no clicks: what lies under it takes them.
    setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    restack(painted() != before);
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&event);
    }
}

const QVarLengthArray<TImage *, 4> &TImage::stack() const {
    if (stackKnown_)
        return stack_;
    stack_.clear();
    stackKnown_ = true;
    const QWidget *parent = parentWidget();
    if (!parent) {
        stack_.append(const_cast<TImage *>(this));
        return stack_;
    }
    for (QObject *child : parent->children())
        if (auto *picture = qobject_cast<TImage *>(child);
            picture && picture->geometry() == geometry())
            stack_.append(picture);
    return stack_;
}

void TImage::forgetStacksOf(const QObject *parent) {
    if (!parent)
        return;
    for (QObject *child : parent->children())
        if (auto *picture = qobject_cast<TImage *>(child)) {
            picture->stackKnown_ = false;
            picture->exposedKnown_ = false;
        }
}

namespace {

// Whether Qt paints nothing of what lies under the widget, wherever it is.
bool coversWhatIsUnder(const QWidget *widget) {
    if (widget->isWindow() || widget->isHidden() || !widget->mask().isEmpty())
        return false;
    return widget->testAttribute(Qt::WA_OpaquePaintEvent) ||
           (widget->autoFillBackground() &&
            widget->palette().brush(widget->backgroundRole()).isOpaque());
}

// The box without the strips of it that `cover` hides along a whole edge.
QRect withoutEdgeCovered(QRect box, const QRect &cover) {
    if (!box.intersects(cover))
        return box;
    if (cover.top() <= box.top() && cover.bottom() >= box.bottom()) {
        if (cover.left() <= box.left())
            box.setLeft(std::max(box.left(), cover.right() + 1));
        else if (cover.right() >= box.right())
            box.setRight(std::min(box.right(), cover.left() - 1));
    } else if (cover.left() <= box.left() && cover.right() >= box.right()) {
        if (cover.top() <= box.top())
            box.setTop(std::max(box.top(), cover.bottom() + 1));
        else if (cover.bottom() >= box.bottom())
            box.setBottom(std::min(box.bottom(), cover.top() - 1));
    }
    return box;
}

} // namespace

QRect TImage::exposed() const {
    if (exposedKnown_)
        return exposed_;
    exposedKnown_ = true;
    QRect box = geometry();
    if (const QWidget *parent = parentWidget()) {
        const QObjectList &siblings = parent->children();
        // The controls above this one, later in the parent's list.
        for (qsizetype i = siblings.indexOf(const_cast<TImage *>(this)) + 1; i < siblings.size();
             ++i) {
            auto *sibling = qobject_cast<QWidget *>(siblings.at(i));
            if (!sibling || qobject_cast<TImage *>(sibling) || !coversWhatIsUnder(sibling))
                continue;
            const QRect left = withoutEdgeCovered(box, sibling->geometry());
            if (left == box)
                continue;
            box = left;
            sibling->installEventFilter(const_cast<TImage *>(this));
            connect(sibling, &QObject::destroyed, this, &TImage::forgetExposure,
                    Qt::UniqueConnection);
        }
    }
    exposed_ = box.translated(-pos());
    return exposed_;
}

bool TImage::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
    case QEvent::ParentChange:
        exposedKnown_ = false;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

QVarLengthArray<const TImage *, 4> TImage::painted() const {
    const QVarLengthArray<TImage *, 4> &pictures = stack();
    qsizetype from = 0;
    for (qsizetype i = 0; i < pictures.size(); ++i)
        if (pictures[i]->isOpaque())
            from = i;
    QVarLengthArray<const TImage *, 4> shown;
    for (qsizetype i = from; i < pictures.size(); ++i)
        if (pictures[i]->visible_)
            shown.append(pictures[i]);
    return shown;
}

void TImage::restack(bool repaint) {
    const QVarLengthArray<TImage *, 4> &pictures = stack();
    TImage *top = pictures.back();
    bool opaque = false;
    for (TImage *picture : pictures) {
        opaque = opaque || picture->isOpaque();
        // Only the topmost picture paints; the ones under it are never drawn on their own, so
        // they must not hide what lies under them from Qt.
        if (picture != top && picture->testAttribute(Qt::WA_OpaquePaintEvent))
            picture->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    // An opaque top paints every pixel of the box, so the repaint starts there rather than at the
    // window: nothing under it is drawn first.
    if (top->testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        top->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    // What opaque controls above cover is never seen, so it is not asked for.
    if (repaint)
        top->update(top->exposed());
}

bool TImage::event(QEvent *event) {
    // The stacks of the parent left and of the one joined change.
    if (event->type() == QEvent::ParentAboutToChange)
        forgetStacksOf(parent());
    const bool handled = QWidget::event(event);
    // Joining another parent, or being raised or lowered, changes the stack and what covers it.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::ZOrderChange) {
        forgetStacksOf(parent());
        restack();
    }
    return handled;
}

void TImage::moveEvent(QMoveEvent *) {
    forgetStacksOf(parent());
    restack();
}

void TImage::resizeEvent(QResizeEvent *) {
    forgetStacksOf(parent());
    restack();
}

void TImage::paintEvent(QPaintEvent *) {
    // The topmost picture paints for the stack; nothing under its topmost opaque one shows.
    if (stack().back() != this)
        return;
    const QVarLengthArray<const TImage *, 4> shown = painted();
    if (shown.isEmpty())
        return;
    const QWidget *parent = parentWidget();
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
