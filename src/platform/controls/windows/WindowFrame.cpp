#include "platform/controls/WindowFrame.h"

#include <QGuiApplication>
#include <QWindow>
#include <qt_windows.h>

// Windows counts a window's box from its outer edge, resize borders included; Qt leaves those
// borders out of the frame margins and places the frame inside them.
QMargins uncountedFrame(const QWindow &window) {
    // Only the system's own screens have its windows; the headless platform has none.
    if (QGuiApplication::platformName() != QLatin1String("windows") || !window.handle())
        return {};
    const HWND handle = HWND(window.winId());
    RECT outer = {};
    RECT client = {};
    POINT origin = {};
    if (!GetWindowRect(handle, &outer) || !GetClientRect(handle, &client) ||
        !ClientToScreen(handle, &origin))
        return {};
    const qreal ratio = window.devicePixelRatio();
    const auto logical = [ratio](long devicePixels) { return qRound(devicePixels / ratio); };
    const QMargins whole(logical(origin.x - outer.left), logical(origin.y - outer.top),
                         logical(outer.right - origin.x - client.right),
                         logical(outer.bottom - origin.y - client.bottom));
    return whole - window.frameMargins();
}
