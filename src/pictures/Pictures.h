#pragma once
#include <QImage>
#include <QRgb>

// The indicator pictures, drawn pixel by pixel into opaque images of 24-bit colour
// (Format_RGB32, the window's own format) on a silver background. Members of one group differ only
// in the colour passed in. The members named below are drawn when the program is compiled: their
// images share read-only pixels and take no memory until painted. Any other colour is drawn anew.
namespace pictures {
inline constexpr QRgb silver = qRgb(192, 192, 192), black = qRgb(0, 0, 0), green = qRgb(0, 128, 0),
                      red = qRgb(255, 0, 0), paleGrey = qRgb(214, 211, 206),
                      white = qRgb(255, 255, 255), darkGrey = qRgb(132, 130, 132);
QImage bus(QRgb lineColour);            // 151 x 264: main_black, main_green
QImage controlArrow(QRgb lineColour);   // 129 x 11: arow_*_r
QImage readinessArrow(QRgb lineColour); // 129 x 11: arow_*_l (mirror of the control arrow)
QImage disc(QRgb discColour);           // 64 x 56: *_circle
} // namespace pictures
