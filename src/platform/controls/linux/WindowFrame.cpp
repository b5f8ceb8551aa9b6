#include "platform/controls/WindowFrame.h"

// An X window manager's frame extents are the whole frame, and Qt's frame margins are those.
QMargins uncountedFrame(const QWindow &) {
    return {};
}
