#pragma once

#include "platform/layout/BuiltComponent.h"

// The screen density rule. First the window font's height follows the density; then, if the
// height of "0" in that font differs from the layout's, every control is rescaled by their ratio.
struct DensityAdaptation {
    TFont windowFont;
    int textHeight; // measured; the controls are rescaled by textHeight / FormSettings::textHeight
};
DensityAdaptation adaptToDensity(const FormSettings &settings, int pixelsPerInch);
// A control's box with each edge scaled by num / den, so that adjacent boxes stay adjacent.
QRect scaleBox(const QRect &box, int num, int den);
// A label font rescaled the platform's way: through its size in whole points at `pixelsPerInch`.
TFont rescaleLabelFont(const TFont &font, int pixelsPerInch, int num, int den);

// Applies the rule to a built form at the primary screen's density: the window font, then the
// controls' boxes and the labels' fonts (a spin edit keeps the height its font requires).
void applyDensityRule(TForm &form, const FormSettings &settings, const BuiltComponents &built);
