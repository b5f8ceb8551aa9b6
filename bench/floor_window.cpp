// The floor of the on-screen benchmark: the least any program can do to change a colour on the
// screen every period. A plain X window that, at each expiry of a timerfd, re-arms it for one
// more period (as the exchange re-arms its next countdown) and fills a rectangle with the other
// of two colours.
//
//   bench_floor_window PERIOD_MS X Y   a 64 x 64 window at X,Y turning green and red in turn
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

constexpr int side = 64;
constexpr unsigned long colours[2] = {0x008000, 0xff0000}; // green, red on a TrueColor screen

void arm(int timer, long periodNs) {
    const itimerspec once{{0, 0}, {periodNs / 1000000000, periodNs % 1000000000}};
    timerfd_settime(timer, 0, &once, nullptr);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_floor_window PERIOD_MS X Y\n");
        return 2;
    }
    const long periodNs = std::atol(argv[1]) * 1000000L;
    Display *display = XOpenDisplay(nullptr);
    if (!display || periodNs <= 0)
        return 2;
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), std::atoi(argv[2]),
                            std::atoi(argv[3]), side, side, 0, 0, 0);
    // How the benchmark tells this window from the others.
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(&pid), 1);
    // Where it was asked to be, also under a window manager that places windows itself.
    XSizeHints where{};
    where.flags = USPosition | PPosition;
    where.x = std::atoi(argv[2]);
    where.y = std::atoi(argv[3]);
    XSetWMNormalHints(display, window, &where);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);

    // It asks for no events, so there is nothing to read from the server: it sleeps in the
    // timer's read alone. Fills made before the window is mapped are lost, the next one shows.
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    arm(timer, periodNs);
    for (int shown = 0;; shown ^= 1) {
        unsigned long long expiries = 0;
        if (read(timer, &expiries, sizeof expiries) != sizeof expiries)
            return 1;
        arm(timer, periodNs);
        XSetForeground(display, gc, colours[shown]);
        XFillRectangle(display, window, gc, 0, 0, side, side);
        XFlush(display);
    }
}
