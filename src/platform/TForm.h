#pragma once

#include "platform/Events.h"

#include <QScrollArea>

// A main window built from a layout. Its client area scrolls when the window is smaller than the
// controls placed on it; nothing moves or grows with the window. It opens with the stored outer
// position and size, frame and caption bar included.
class TForm : public QScrollArea {
    Q_OBJECT
public:
    TForm();

    // Where the controls whose parent is the window itself are placed.
    QWidget *clientArea() const { return clientArea_; }

    void setDesignedFrame(const QRect &outer) { designedFrame_ = outer; }
    QRect designedFrame() const { return designedFrame_; }
    void setOnCreate(TNotifyEvent handler) { onCreate_ = std::move(handler); }

    // Sizes the scrolled extent to the largest right and bottom edges of the visible controls on
    // the window.
    void fitExtentToControls();
    void runCreateHandler();
    void showAtDesignedPlace();

protected:
    bool event(QEvent *event) override;

private:
    void settleOuterSize();

    QWidget *clientArea_;
    QRect designedFrame_;
    TNotifyEvent onCreate_;
    bool outerSizeSettled_ = false;
};
