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
// has to work out which of them overlap what. Each picture finds its stack when it is made,
// placed or given another parent, never when it is shown or hidden; and a change that leaves
// what the stack paints as it was (showing a picture under a shown one) asks for no repaint.
// Strips of the box that opaque controls above it cover along a whole edge (as the blocks cover
// the handshake arrows' end columns) are left out of the repaint, found once and found again
// only when one of those controls moves, is shown, hidden, restacked or goes: Qt then has no
// overlap to work out at each change either.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget *parent = nullptr);
    ~TImage() override;

    const QImage &picture() const { return picture_; }
    void setPicture(const QImage &picture);

    // The picture's own visibility, which show(), hide() and setVisible() set. The widget itself
    // stays shown with its parent, so isHidden() and isVisible() do not follow it.
    bool visible() const { return visible_; }
    void setVisible(bool visible) override;

    // The pictures that share this one's box, this one among them, bottom first.
    const QVarLengthArray<TImage *, 4> &stack() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool isOpaque() const { return visible_ && !hasAlpha_; }
    // The shown pictures of the stack, bottom first, from the topmost opaque one up: what its
    // topmost picture paints.
    QVarLengthArray<const TImage *, 4> painted() const;
    // Makes the stack's topmost picture opaque while a shown picture of the stack is, and marks
    // the box for repainting by it.
    void restack(bool repaint = true);
    // The pictures of `parent` find their stacks again when next asked.
    static void forgetStacksOf(const QObject *parent);
    // The part of the box that shows past the opaque controls above the stack, in this
    // picture's coordinates; the controls that cut it down are watched for changes.
    QRect exposed() const;
    void forgetExposure() { exposedKnown_ = false; }
    // The picture as a display of that many device pixels to a pixel shows it.
    const QImage &pictureFor(qreal ratio) const;

    QImage picture_;
    mutable QImage scaledPicture_;
    bool hasAlpha_ = false; // the picture's, asked once
    mutable QVarLengthArray<TImage *, 4> stack_;
    mutable bool stackKnown_ = false;
    mutable QRect exposed_;
    mutable bool exposedKnown_ = false;
    bool visible_ = true;
};
