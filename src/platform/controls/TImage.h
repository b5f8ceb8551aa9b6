#pragma once

#include <QImage>
#include <QVarLengthArray>
#include <QWidget>

// Shows a picture at its natural size with its first pixel on the control's top-left pixel:
// never stretched, centred or smoothed, clipped to the control. Uncovered parts of the control
// show the parent's background colour.
//
// Like the graphic controls it stands in for, being shown or hidden only changes what is painted
// in its box (and whether it takes the mouse), never which widgets are shown, so a picture that
// changes colour costs the window system nothing until the next frame, and that frame repaints
// its box alone.
//
// Pictures stacked in one box (siblings of the same geometry, as an indicator group's members
// are) are painted together by the topmost of them, the later-created covering the earlier. So
// a change within the stack repaints one widget, however many pictures it holds, and Qt never
// has to work out which of them overlap what.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);

    const QImage &picture() const { return picture_; }
    void setPicture(const QImage &picture);

    // The picture's own visibility, which show(), hide() and setVisible() set. The widget itself
    // stays shown with its parent, so isHidden() and isVisible() do not follow it.
    bool visible() const { return visible_; }
    void setVisible(bool visible) override;

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool isOpaque() const { return visible_ && !picture_.hasAlphaChannel(); }
    // The pictures that share this one's box, this one among them, bottom first.
    QVarLengthArray<TImage *, 4> stack() const;
    // Marks the stack's box for repainting by its topmost picture, which is opaque while a
    // shown picture of the stack is.
    void restack();
    // The picture as a display of that many device pixels to a pixel shows it.
    const QImage &pictureFor(qreal ratio) const;

    QImage picture_;
    mutable QImage scaledPicture_;
    bool visible_ = true;
};
