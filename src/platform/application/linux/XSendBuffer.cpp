#include "platform/application/linux/XSendBuffer.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include <sys/socket.h>
#include <xcb/xcb.h>

void sizeXSendBufferForFrames() {
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    // Four bytes a pixel, as the window's backing store sends them.
    qint64 largestFrame = 0;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QSize pixels = screen->size() * screen->devicePixelRatio();
        largestFrame = std::max(largestFrame, qint64(pixels.width()) * pixels.height() * 4);
    }
    const int socket = xcb_get_file_descriptor(x11->connection());
    int current = 0;
    socklen_t length = sizeof current;
    if (getsockopt(socket, SOL_SOCKET, SO_SNDBUF, &current, &length) != 0)
        return;
    // The kernel caps what it grants (net.core.wmem_max) and keeps room for its own bookkeeping.
    const int wanted = int(std::min<qint64>(largestFrame, 1 << 30));
    if (wanted > current)
        setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &wanted, sizeof wanted);
}
