#include "platform/controls/TForm.h"

#include "platform/controls/WindowFrame.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

TForm::TForm()
    : clientArea_(new QWidget) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(clientArea_);
    // Beyond the controls, a larger or maximised window shows the window's own colour.
    for (QWidget *surface : {viewport(), clientArea_}) {
        surface->setBackgroundRole(QPalette::Window);
        surface->setAutoFillBackground(true);
    }
}

void TForm::fitExtentToControls() {
    QRect extent;
    for (const QWidget *control : clientArea_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!control->isHidden())
            extent |= control->geometry();
    clientArea_->setFixedSize(std::max(0, extent.right() + 1), std::max(0, extent.bottom() + 1));
}

void TForm::runCreateHandler() {
    if (onCreate_)
        onCreate_(this);
}

void TForm::showAtDesignedPlace(Qt::WindowState state) {
    // The frame's size is known only once the window manager has framed the window; until then
    // the whole stored size goes to the client area, and settleOuterSize() corrects it.
    const QRect outer = openingFrame();
    resize(outer.size());
    move(outer.topLeft());
    setWindowState(state);
    show();
}

QRect TForm::placedInside(const QRect &outer, const QRect &area) {
    const auto start = [](int at, int size, int areaStart, int areaSize) {
        if (size > areaSize)
            return areaStart;
        return std::clamp(at, areaStart, areaStart + areaSize - size);
    };
    return {start(outer.x(), outer.width(), area.x(), area.width()),
            start(outer.y(), outer.height(), area.y(), area.height()), outer.width(),
            outer.height()};
}

QRect TForm::openingFrame() const {
    // The screen it opens on is the one holding the stored position, else the primary one.
    const QScreen *screen = QGuiApplication::screenAt(designedFrame_.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? placedInside(designedFrame_, screen->availableGeometry()) : designedFrame_;
}

bool TForm::event(QEvent *event) {
    const bool handled = QScrollArea::event(event);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        settleOuterSize();
        break;
    default:
        break;
    }
    return handled;
}

void TForm::settleOuterSize() {
    if (outerSizeSettled_ || !windowHandle() || !isVisible())
        return;
    const QMargins uncounted = uncountedFrame(*windowHandle());
    const QMargins frame = windowHandle()->frameMargins() + uncounted;
    if (frame.isNull())
        return;
    outerSizeSettled_ = true;
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect outer = openingFrame();
    resize(outer.width() - frame.left() - frame.right(),
           outer.height() - frame.top() - frame.bottom());
    // Qt places the frame it counts; the outer edge lies that much further out.
    move(outer.topLeft() + QPoint(uncounted.left(), uncounted.top()));
}
