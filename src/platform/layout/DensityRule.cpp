/*
 * Fits a built form to the primary screen. The window font is scaled to the screen's density and
 * measured, and the ratio of the measured height to the layout's then resizes the controls. The
 * boxes follow text height and not density, so a form whose font measures as stated keeps its
 * designed geometry even at another density.
 */
#include "platform/layout/DensityRule.h"

#include "platform/controls/TForm.h"
#include "platform/spinedit/TSpinEdit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace {

void rescaleControls(const BuiltComponents &built, int pixelsPerInch, int num, int den) {
    for (const BuiltComponent &item : built) {
        auto *widget = qobject_cast<QWidget *>(item.object);
        if (!widget)
            continue;
        QRect box = scaleBox(widget->geometry(), num, den);
        // The height comes from the spin edit's own hint and replaces the scaled one, while its
        // left, top and width still follow the ratio.
        if (auto *spin = qobject_cast<TSpinEdit *>(widget))
            box.setHeight(spin->sizeHint().height());
        widget->setGeometry(box);
        if (item.component->font)
            widget->setFont(
                rescaleLabelFont(*item.component->font, pixelsPerInch, num, den).toQFont());
    }
}

} // namespace

// Rounding edges instead of sizes keeps neighbours touching. At 5/4 a box at 9 of width 10 gets
// edges 11 and 24, so its width is 13, and a neighbour starting at 19 starts at 24 too.
QRect scaleBox(const QRect &box, int num, int den) {
    const int left = scaleRounded(box.left(), num, den);
    const int top = scaleRounded(box.top(), num, den);
    const int right = scaleRounded(box.left() + box.width(), num, den);
    const int bottom = scaleRounded(box.top() + box.height(), num, den);
    return QRect(left, top, right - left, bottom - top);
}

// A height of 11 at 96 per inch is 8 points (8.25), which 5/4 makes 10 points, or 13 pixels;
// scaling 11 directly would give 14.
TFont rescaleLabelFont(const TFont &font, int pixelsPerInch, int num, int den) {
    const int points = scaleRounded(font.height, 72, pixelsPerInch);
    const int scaledPoints = scaleRounded(points, num, den);
    const int height = scaleRounded(scaledPoints, pixelsPerInch, 72);
    return font.scaled(height, font.height);
}

DensityAdaptation adaptToDensity(const FormSettings &settings, int pixelsPerInch) {
    TFont font = *settings.font;
    if (pixelsPerInch != settings.pixelsPerInch)
        font = font.scaled(pixelsPerInch, settings.pixelsPerInch);
    return {font, QFontMetrics(font.toQFont()).height()};
}

void applyDensityRule(TForm &form, const FormSettings &settings, const BuiltComponents &built) {
    const int pixelsPerInch = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    const DensityAdaptation density = adaptToDensity(settings, pixelsPerInch);
    form.setPixelsPerInch(pixelsPerInch);
    form.setFont(density.windowFont.toQFont());
    if (density.textHeight != settings.textHeight)
        rescaleControls(built, pixelsPerInch, density.textHeight, settings.textHeight);
}
