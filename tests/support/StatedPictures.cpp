/*
 * Paints each picture onto a silver canvas from fixed coordinates counted from its top-left, with
 * the line or disc colour as the only parameter. The bus and the arrows are put together from
 * filled boxes and stepped heads, the disc from a table of row spans, and the lettering from small
 * character bitmaps. Later shapes overwrite earlier ones, so the order of drawing matters where
 * they overlap.
 */
#include "StatedPictures.h"

#include <QList>

#include <array>
#include <string_view>

namespace stated {
namespace {

// A new QImage has uninitialised pixels, so the fill is what gives the untouched background a
// defined colour to compare.
QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(silver);
    return image;
}

// Inclusive columns and rows.
void fill(QImage &image, int left, int top, int right, int bottom, QRgb colour) {
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            image.setPixel(x, y, colour);
}

// A head with its tip at (tip, row): four columns of 1, 3, 5 and 7 rows, `heading` +1 for a
// head pointing right and -1 for one pointing left.
void head(QImage &image, int tip, int row, int heading, QRgb colour) {
    for (int k = 0; k < 4; ++k)
        fill(image, tip - heading * k, row - k, tip - heading * k, row + k, colour);
}

// A 3-pixel stroke on axis row `row` from column `from` to `to`.
void across(QImage &image, int row, int from, int to, QRgb colour) {
    fill(image, from, row - 1, to, row + 1, colour);
}

// '#' is ink and '.' leaves the pixel beneath as it was. Widths differ between characters, but the
// rows of one glyph must be equally long, since text() takes the width from the first.
struct Glyph {
    char character;
    std::array<std::string_view, 8> rows;
};

constexpr Glyph glyphs[] = {
    {'A', {"...#...", "..#.#..", "..#.#..", "..#.#..", ".#...#.", ".#####.", "#.....#", "#.....#"}},
    {'B', {"#####.", "#....#", "#....#", "######", "#....#", "#....#", "#....#", "#####."}},
    {'C', {"..###.", ".#...#", "#.....", "#.....", "#.....", "#.....", ".#...#", "..###."}},
    {'D', {"####..", "#...#.", "#....#", "#....#", "#....#", "#....#", "#...#.", "####.."}},
    {'2', {".###.", "#...#", "....#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {".###.", "#...#", "....#", "..##.", "....#", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {".####", ".#...", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#...#", "#....", "####.", "#...#", "#...#", "#...#", ".###."}},
    {'7', {"#####", "...#.", "...#.", "..#..", "..#..", ".#...", ".#...", ".#..."}},
};

const Glyph &glyph(char character) {
    for (const Glyph &g : glyphs)
        if (g.character == character)
            return g;
    // A character without a table entry is drawn as 'A', so a new label needs its glyphs added
    // first.
    return glyphs[0];
}

// Two glyphs side by side with one blank column between them, from the ink box's top-left.
void text(QImage &image, std::string_view characters, int left, int top) {
    int x = left;
    for (char character : characters) {
        const Glyph &g = glyph(character);
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < int(g.rows[row].size()); ++column)
                if (g.rows[row][column] == '#')
                    image.setPixel(x + column, top + row, black);
        // For "DB" from column 67, D is 6 wide and fills 67 to 72, column 73 stays blank and B
        // starts at 74.
        x += int(g.rows[0].size()) + 1;
    }
}

} // namespace

QImage bus(QRgb line) {
    QImage image = canvas(151, 264);
    // The stroke stops one column short of each tip, at 1 and 148, because a head is a single
    // pixel high at its tip, in columns 0 and 149.
    across(image, 26, 1, 148, line); // "DB"
    head(image, 0, 26, -1, line);
    head(image, 149, 26, 1, line);
    across(image, 63, 2, 148, line); // "CB"
    head(image, 1, 63, -1, line);
    head(image, 149, 63, 1, line);
    // Runs from row 62, the top of the stroke on axis 63, to row 86, the bottom of the one on axis
    // 85, so both corners come out square.
    fill(image, 106, 62, 108, 86, line); // CB branch
    across(image, 85, 106, 148, line);
    head(image, 149, 85, 1, line);
    across(image, 135, 0, 148, line); // "AB"
    head(image, 149, 135, 1, line);
    fill(image, 106, 134, 108, 158, line); // AB branch
    across(image, 157, 106, 148, line);
    head(image, 149, 157, 1, line);
    fill(image, 15, 134, 17, 254, line); // address trunk
    // Each branch leaves the trunk's left column, 15, and its tip at 40 leaves columns 41 and 42
    // silver before the decoder box.
    for (int row : {175, 189, 204, 220, 236, 253}) {
        across(image, row, 15, 39, line);
        head(image, 40, row, 1, line);
    }
    across(image, 218, 72, 147, line); // decoder output
    head(image, 148, 218, 1, line);

    // The box covers columns 43 to 71 and rows 169 to 257 with its edges. White runs down the left
    // edge but along only the first four pixels of the top; the rest of the top row is pale grey.
    // The bottom edge is dark from column 43, so the lower left corner is dark too.
    fill(image, 44, 170, 70, 256, paleGrey); // decoder box
    fill(image, 47, 169, 70, 169, paleGrey);
    fill(image, 43, 169, 43, 256, white);
    fill(image, 43, 169, 46, 169, white);
    fill(image, 71, 169, 71, 257, darkGrey);
    fill(image, 43, 257, 71, 257, darkGrey);

    const std::pair<std::string_view, QPoint> texts[] = {
        {"DB", {67, 14}},  {"CB", {66, 51}},  {"AB", {66, 123}}, {"A2", {21, 164}},
        {"A3", {21, 179}}, {"A4", {21, 193}}, {"A5", {21, 210}}, {"A6", {21, 226}},
        {"A7", {21, 242}}, {"DC", {51, 180}}};
    // Comes after the box, whose fill would otherwise cover "DC".
    for (const auto &[characters, at] : texts)
        text(image, characters, at.x(), at.y());
    return image;
}

// Unlike the bus strokes, the shaft is one pixel thick. The head takes columns 125 to 128 and, at
// its widest, rows 2 to 8.
QImage controlArrow(QRgb line) {
    QImage image = canvas(129, 11);
    fill(image, 0, 5, 127, 5, line);
    head(image, 128, 5, 1, line);
    return image;
}

// The mirror image of controlArrow(): column x there is column 128 - x here.
QImage readinessArrow(QRgb line) {
    QImage image = canvas(129, 11);
    fill(image, 1, 5, 128, 5, line);
    head(image, 0, 5, -1, line);
    return image;
}

QImage disc(QRgb colour) {
    struct Run {
        QList<int> rows;
        int from, to;
    };
    // Each row from 7 to 51 appears in exactly one run. Rows pair up around 29 and columns around
    // 32, as 7 with 51 and 27 with 37, so the disc is 51 wide and 45 high.
    const Run runs[] = {{{7, 51}, 27, 37},
                        {{8, 50}, 23, 41},
                        {{9, 49}, 21, 43},
                        {{10, 48}, 19, 45},
                        {{11, 47}, 17, 47},
                        {{12, 46}, 16, 48},
                        {{13, 45}, 14, 50},
                        {{14, 44}, 13, 51},
                        {{15, 16, 42, 43}, 12, 52},
                        {{17, 41}, 11, 53},
                        {{18, 19, 39, 40}, 10, 54},
                        {{20, 21, 37, 38}, 9, 55},
                        {{22, 23, 24, 34, 35, 36}, 8, 56},
                        {{25, 26, 27, 28, 29, 30, 31, 32, 33}, 7, 57}};
    QImage image = canvas(64, 56);
    for (const Run &run : runs)
        for (int row : run.rows)
            fill(image, run.from, row, run.to, row, colour);
    return image;
}

} // namespace stated
