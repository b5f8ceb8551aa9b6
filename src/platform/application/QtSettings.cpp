#include "platform/application/QtSettings.h"

#include <QGuiApplication>
#include <QThreadPool>

namespace qtSettings {

void chooseEnvironment() {
    // Qt hands window contents to the X server through shared memory, and before painting again
    // it waits for the server to finish reading the last frame: a round trip in every phase of
    // the exchange. The few small pictures a phase repaints go out as plainly in the request
    // stream.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Qt runs its event loop on GLib's when GLib is there, for the sake of GLib-based parts that
    // the program has none of. Its own loop is leaner: about 0.1 MiB less touched at start-up,
    // and one wake-up for a burst of posted events (the window's controls post some hundred
    // while being built and shown) where GLib's writes its wake-up descriptor once for each.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

void keepPooledThreads() {
    // Qt's raster engine spreads a fill of many spans over the pooled threads (at 200 % the
    // buttons' rounded frames are such fills), and the pool ends threads that idled 30 s and
    // makes new ones at the next such paint: so Start and Stop would start threads, each a
    // wake-up and a stack. One thread, made at the first such paint and kept, sleeps until the
    // next; these fills are far too small to gain from more.
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
}

void wholeDevicePixelRatios() {
    // A picture pixel is then always a whole block of screen pixels. Floor rather than
    // RoundPreferFloor, so that the density left over is never below 96 and the form's rule only
    // ever enlarges the layout (1.75 would round to 2 and leave 84 dpi, shrinking the window font
    // below its stated height).
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

} // namespace qtSettings
