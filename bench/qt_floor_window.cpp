// The Qt floor of the on-screen benchmark: the least a sound Qt Widgets program does to change
// the colour of two child widgets every period, as the exchange changes two pictures. At each
// expiry of a timerfd it re-arms it for one more period and gives both children the other colour.
// The children are opaque and have no system background, and the program makes the two Qt
// settings the main program makes for itself, so what is left is Qt's own cost of a repaint.
//
//   bench_qt_floor_window PERIOD_MS X Y   a 64 x 64 window at X,Y (logical pixels), its left
//                                         and right halves turning green and red in turn
#include <QApplication>
#include <QPainter>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <sys/timerfd.h>
#include <unistd.h>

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

void arm(int timer, long periodNs) {
    const itimerspec once{{0, 0}, {periodNs / 1000000000, periodNs % 1000000000}};
    timerfd_settime(timer, 0, &once, nullptr);
}

void setUnlessSet(const char *name, const char *value) {
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_qt_floor_window PERIOD_MS X Y\n");
        return 2;
    }
    const long periodNs = std::atol(argv[1]) * 1000000L;
    if (periodNs <= 0)
        return 2;
    setUnlessSet("QT_XCB_NO_MITSHM", "1");
    setUnlessSet("QT_NO_GLIB", "1");
    QApplication application(argc, argv);

    QWidget window;
    window.setAttribute(Qt::WA_NoSystemBackground);
    window.setFixedSize(side, side);
    window.move(std::atoi(argv[2]), std::atoi(argv[3]));
    Swatch left(&window), right(&window);
    left.setGeometry(0, 0, side / 2, side);
    right.setGeometry(side / 2, 0, side / 2, side);
    window.show();

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    QSocketNotifier expiry(timer, QSocketNotifier::Read);
    bool green = false;
    QObject::connect(&expiry, &QSocketNotifier::activated, [&] {
        unsigned long long expiries = 0;
        if (read(timer, &expiries, sizeof expiries) != sizeof expiries)
            return;
        arm(timer, periodNs);
        green = !green;
        const QColor colour = green ? QColor(0, 128, 0) : QColor(255, 0, 0);
        left.setColour(colour);
        right.setColour(colour);
    });
    arm(timer, periodNs);
    return application.exec();
}
