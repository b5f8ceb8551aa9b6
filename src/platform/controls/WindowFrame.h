#pragma once

#include <QMargins>

class QWindow;

// The part of a window's frame that its outer box counts and Qt's frame margins leave out: on
// Windows the resize borders, which Qt takes as invisible. Each system has its own file of this.
QMargins uncountedFrame(const QWindow &window);
