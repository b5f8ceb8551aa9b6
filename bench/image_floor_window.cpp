// The image floor of the on-screen benchmark: what any Qt Widgets program pays to show the
// exchange's own pictures. Two opaque child widgets the size of the boxes that change at each
// phase (the control arrow's, 129 x 9, and the disc's, 65 x 57), placed as they are in the main
// window, paint the program's pictures with drawImage; at each expiry of a timerfd it re-arms
// it for one more period and gives both the other colour. It makes the two Qt settings the main
// program makes for itself. With a screen reader listening, each box tells its new colour at
// once, as a description change.
//
//   bench_image_floor_window PERIOD_MS X Y   a 233 x 57 window at X,Y (logical pixels)
#include "QtFloor.h"
#include "pictures/Pictures.h"

#include <QAccessible>
#include <QPainter>
#include <QWidget>

#include <array>

namespace {

// The boxes' places relative to each other, as in the main window: the arrow at (440, 168) on
// the window, the disc at (608, 160).
constexpr QRect arrowBox{0, 8, 129, 9}, discBox{168, 0, 65, 57};
constexpr QSize windowSize{233, 57};

// A picture in the window's own format, made once at the display's whole-number scale, as the
// program keeps it.
QImage prepared(const QImage &picture, qreal ratio) {
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const int blocks = qRound(ratio);
    if (blocks <= 1)
        return image;
    image = image.scaled(image.size() * blocks, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image.setDevicePixelRatio(blocks);
    return image;
}

class Box : public QWidget {
public:
    Box(QWidget *parent, QRect box, QImage (*draw)(QRgb))
        : QWidget(parent)
        , draw_(draw) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(box);
    }

    void setColour(int colour) {
        shown_ = colour;
        update();
        if (QAccessible::isActive())
            setAccessibleDescription(colour == 0 ? QStringLiteral("зелёный")
                                                 : QStringLiteral("красный"));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        const qreal ratio = devicePixelRatioF();
        if (pictures_[0].isNull() || pictures_[0].devicePixelRatio() != qMax(1, qRound(ratio)))
            pictures_ = {prepared(draw_(pictures::green), ratio),
                         prepared(draw_(pictures::red), ratio)};
        QPainter painter(this);
        const QImage &picture = pictures_[size_t(shown_)];
        const QSize size = picture.deviceIndependentSize().toSize();
        // What the picture leaves of the box shows the background, as in the program.
        if (size.width() < width())
            painter.fillRect(size.width(), 0, width() - size.width(), height(), pictures::silver);
        if (size.height() < height())
            painter.fillRect(0, size.height(), width(), height() - size.height(), pictures::silver);
        painter.drawImage(QPoint(0, 0), picture);
    }

private:
    QImage (*draw_)(QRgb);
    std::array<QImage, 2> pictures_;
    int shown_ = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    return runQtFloor(argc, argv, "bench_image_floor_window", windowSize, [](QWidget &window) {
        auto *arrow = new Box(&window, arrowBox, pictures::controlArrow);
        auto *disc = new Box(&window, discBox, pictures::disc);
        return [arrow, disc, colour = 1]() mutable {
            colour ^= 1;
            arrow->setColour(colour);
            disc->setColour(colour);
        };
    });
}
