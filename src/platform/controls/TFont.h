#pragma once

#include <QFont>

// A font as the layout states it: a face and a character height in pixels at 96 dpi (the cell
// less its internal leading). Where the face is missing, the stand-in face is used at the pixel
// size whose cell matches the cell the stated face would have, so labels size themselves alike.
struct TFont {
    const char *name;
    int height; // character height in pixels, as stored at 96 dpi
    bool bold;
    const char *standInName;
    int standInPixelSize; // stand-in size for `height`; it scales along with `height`

    // This font with its character height scaled by num / den, rounded halves away from zero.
    TFont scaled(int num, int den) const;
    QFont toQFont() const;
};

// Rounds num * value / den to the nearest whole number, halves away from zero.
int scaleRounded(int value, int num, int den);
