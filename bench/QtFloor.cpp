/*
 * Runs a Qt window that changes once per period. The caller's populate fills it and returns the
 * function for one phase. A one-shot timer descriptor wakes Qt's event loop, whose handler re-arms
 * it and calls that function.
 */
#include "QtFloor.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// The zero interval makes it fire once; 1500 ms splits into 1 s and 500000000 ns.
void arm(int timer, long periodNs) {
    const itimerspec once{{0, 0}, {periodNs / 1000000000, periodNs % 1000000000}};
    timerfd_settime(timer, 0, &once, nullptr);
}

void setUnlessSet(const char *name, const char *value) {
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

int runQtFloor(int argc, char *argv[], const char *name, QSize size,
               const std::function<std::function<void()>(QWidget &window)> &populate) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PERIOD_MS X Y\n", name);
        return 2;
    }
    const long periodNs = std::atol(argv[1]) * 1000000L;
    // Non-numeric text also gives 0, which would disarm the timer.
    if (periodNs <= 0)
        return 2;
    // Must precede QApplication, which reads these while starting.
    setUnlessSet("QT_XCB_NO_MITSHM", "1");
    setUnlessSet("QT_NO_GLIB", "1");
    QApplication application(argc, argv);

    QWidget window;
    window.setAttribute(Qt::WA_NoSystemBackground);
    window.setFixedSize(size);
    window.move(std::atoi(argv[2]), std::atoi(argv[3]));
    const std::function<void()> phase = populate(window);
    window.show();

    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    QSocketNotifier expiry(timer, QSocketNotifier::Read);
    QObject::connect(&expiry, &QSocketNotifier::activated, [&] {
        unsigned long long expiries = 0;
        if (read(timer, &expiries, sizeof expiries) != sizeof expiries)
            return;
        // Re-armed before the phase runs, so its work does not lengthen the period.
        arm(timer, periodNs);
        phase();
    });
    arm(timer, periodNs);
    return application.exec();
}
