// The Qt floor of the on-screen benchmark: the least a sound Qt Widgets program does to change
// the colour of two child widgets every period, as the exchange changes two pictures. At each
// expiry of a timerfd it re-arms it for one more period and gives both children the other colour.
// The children are opaque and have no system background, and the program makes the two Qt
// settings the main program makes for itself, so what is left is Qt's own cost of a repaint.
//
//   bench_qt_floor_window PERIOD_MS X Y   a 64 x 64 window at X,Y (logical pixels), its left
//                                         and right halves turning green and red in turn
#include "QtFloor.h"

#include <QPainter>
#include <QWidget>

namespace {

constexpr int side = 64;

class Swatch : public QWidget {
public:
    explicit Swatch(QWidget *parent)
        : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    void setColour(QColor colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_ = Qt::black;
};

} // namespace

int main(int argc, char *argv[]) {
    return runQtFloor(argc, argv, "bench_qt_floor_window", {side, side}, [](QWidget &window) {
        auto *left = new Swatch(&window);
        auto *right = new Swatch(&window);
        left->setGeometry(0, 0, side / 2, side);
        right->setGeometry(side / 2, 0, side / 2, side);
        return [left, right, green = false]() mutable {
            green = !green;
            const QColor colour = green ? QColor(0, 128, 0) : QColor(255, 0, 0);
            left->setColour(colour);
            right->setColour(colour);
        };
    });
}
