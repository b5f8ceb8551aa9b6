#pragma once

#include <QImage>
#include <QRgb>

// The ten pictures as their tables state them, drawn here element by element (strokes, heads,
// the decoder box, the glyph rows, the disc's row table) so that tests compare the screen with
// the stated figures rather than with the program's own drawing code.
namespace stated {
inline constexpr QRgb silver = qRgb(192, 192, 192), black = qRgb(0, 0, 0), green = qRgb(0, 128, 0),
                      red = qRgb(255, 0, 0), paleGrey = qRgb(214, 211, 206),
                      white = qRgb(255, 255, 255), darkGrey = qRgb(132, 130, 132);

QImage bus(QRgb lineColour);            // 151 x 264
QImage controlArrow(QRgb lineColour);   // 129 x 11, pointing right
QImage readinessArrow(QRgb lineColour); // 129 x 11, pointing left
QImage disc(QRgb discColour);           // 64 x 56
} // namespace stated
