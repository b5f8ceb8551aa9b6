#pragma once
#include <QImage>

namespace pictures {
// The application icon, 32 x 32 in 16 colours: the chip with its two handshake lamps. The same
// picture as resources/handshake.png, which the desktop entry names; kept here as pixels so the
// program needs no image decoder to show it.
QImage applicationIcon();
} // namespace pictures
