#pragma once

#include "platform/timers/Events.h"

#include <QScrollArea>

// A main window built from a layout. Its client area scrolls when the window is smaller than the
// controls placed on it; nothing moves or grows with the window. It opens with the stored outer
// position and size, frame and caption bar included, moved only as far as it takes to lie on the
// screen.
class TForm : public QScrollArea {
    Q_OBJECT
public:
    TForm();

    // Where the controls whose parent is the window itself are placed.
    QWidget *clientArea() const { return clientArea_; }

    void setDesignedFrame(const QRect &outer) { designedFrame_ = outer; }
    QRect designedFrame() const { return designedFrame_; }
    void setOnCreate(TNotifyEvent handler) { onCreate_ = std::move(handler); }
    // The screen density the layout was adapted to when it was loaded.
    void setPixelsPerInch(int pixelsPerInch) { pixelsPerInch_ = pixelsPerInch; }
    int pixelsPerInch() const { return pixelsPerInch_; }

    // Sizes the scrolled extent to the largest right and bottom edges of the visible controls on
    // the window.
    void fitExtentToControls();
    void runCreateHandler();
    // Shows the window at its stored place, or maximised over it (restoring returns it there).
    void showAtDesignedPlace(Qt::WindowState state = Qt::WindowNoState);

    // The outer box moved, keeping its size, to lie inside `area`; along a side where it is larger
    // than the area it starts at the area's edge, so the caption bar and its buttons stay in reach.
    static QRect placedInside(const QRect &outer, const QRect &area);

protected:
    bool event(QEvent *event) override;

private:
    void settleOuterSize();
    QRect openingFrame() const;

    QWidget *clientArea_;
    QRect designedFrame_;
    TNotifyEvent onCreate_;
    int pixelsPerInch_ = 96;
    bool outerSizeSettled_ = false;
};
