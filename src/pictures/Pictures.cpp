#include "pictures/Pictures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace pictures {
namespace {

// Every coordinate below is an inclusive pixel position from the picture's top-left corner.
struct Box {
    int left, top, right, bottom;
};

enum class Heading { Left, Right };

// A horizontal line: its shaft on one axis row, optionally with a head one column beyond
// either end of the shaft (the shaft stops next to the tip, so the tip stays a single pixel).
struct Line {
    int axisRow, shaftFrom, shaftTo;
    bool headLeft, headRight;
};

// A vertical stroke of the bus, as wide as the bus lines, given by its leftmost column.
struct Drop {
    int leftColumn, fromRow, toRow;
};

struct Patch {
    Box box;
    QRgb colour;
};

struct Glyph {
    char character;
    std::array<std::string_view, 8> rows; // '#' is ink; every row has the glyph's width
};

// Placed by the top-left corner of its ink box, which is the first glyph's top-left corner.
struct Text {
    std::string_view text;
    int left, top;
};

constexpr int headLength = 4; // columns, from the 1-row tip to the 7-row base

// --- The bus picture ------------------------------------------------------------------------

constexpr int busWidth = 151, busHeight = 264;
constexpr int busHalfStroke = 1; // strokes are 3 pixels thick around their axis

constexpr Line busLines[] = {
    {26, 1, 148, true, true},     // "DB", data bus
    {63, 2, 148, true, true},     // "CB", control bus
    {85, 106, 148, false, true},  // CB branch, across
    {135, 0, 148, false, true},   // "AB", address bus
    {157, 106, 148, false, true}, // AB branch, across
    {175, 15, 39, false, true},   // A2 .. A7 into the decoder, unevenly spaced
    {189, 15, 39, false, true},
    {204, 15, 39, false, true},
    {220, 15, 39, false, true},
    {236, 15, 39, false, true},
    {253, 15, 39, false, true},
    {218, 72, 147, false, true}, // decoder output, its tip a column short of the others
};

// Each drop starts on the top row of the line it leaves and ends on the bottom row of the line
// it turns into, so the corners come out square.
constexpr Drop busDrops[] = {
    {106, 62, 86},   // CB branch, down
    {106, 134, 158}, // AB branch, down
    {15, 134, 254},  // address trunk
};

// The decoder's raised box, painted in this order so that the shadow owns both far corners.
constexpr Patch decoderBox[] = {
    {{43, 169, 71, 257}, paleGrey}, // face
    {{43, 169, 43, 256}, white},    // left highlight
    {{43, 169, 46, 169}, white},    // the top highlight stops after four pixels
    {{71, 169, 71, 257}, darkGrey}, // right shadow
    {{43, 257, 71, 257}, darkGrey}, // bottom shadow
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

constexpr int glyphGap = 1; // blank columns between the characters of a text

constexpr Text busTexts[] = {
    {"DB", 67, 14},  {"CB", 66, 51},  {"AB", 66, 123}, {"A2", 21, 164},
    {"A3", 21, 179}, {"A4", 21, 193}, {"A5", 21, 210}, {"A6", 21, 226},
    {"A7", 21, 242}, {"DC", 51, 180}, // centred on the decoder's face
};

// --- The arrow pictures ---------------------------------------------------------------------

constexpr int arrowWidth = 129, arrowHeight = 11;
constexpr int arrowRow = 5; // one pixel thick, so no half-thickness around it

// --- The disc picture -----------------------------------------------------------------------

constexpr int discWidth = 64, discHeight = 56;
constexpr int discCentreX = 32, discCentreY = 29;
// Semi-axes in tenths of a pixel (25.6 and 22.6), so the rule can be tested in integers.
constexpr std::int64_t discRadiusX10 = 256, discRadiusY10 = 226;

// --- Drawing --------------------------------------------------------------------------------

// Where the drawing functions put their pixels, row after row in the layout of Format_RGB32, the
// window's own format, so that painting a picture is a plain copy with no conversion at first
// paint: an array filled at compile time, or an image's buffer for a colour outside the groups.
struct Canvas {
    QRgb *pixels;
    int width;

    constexpr void plot(int x, int y, QRgb colour) { pixels[y * width + x] = colour; }

    constexpr void fill(const Box &box, QRgb colour) {
        for (int y = box.top; y <= box.bottom; ++y)
            std::fill(pixels + y * width + box.left, pixels + y * width + box.right + 1, colour);
    }
};

// A solid triangle: column k away from the tip spans 2k + 1 rows around the tip's row.
constexpr void drawHead(Canvas canvas, int tipX, int tipY, Heading heading, QRgb colour) {
    const int away = heading == Heading::Right ? -1 : 1;
    for (int k = 0; k < headLength; ++k) {
        const int x = tipX + away * k;
        canvas.fill({x, tipY - k, x, tipY + k}, colour);
    }
}

constexpr void drawLine(Canvas canvas, const Line &line, int halfStroke, QRgb colour) {
    canvas.fill(
        {line.shaftFrom, line.axisRow - halfStroke, line.shaftTo, line.axisRow + halfStroke},
        colour);
    if (line.headLeft)
        drawHead(canvas, line.shaftFrom - 1, line.axisRow, Heading::Left, colour);
    if (line.headRight)
        drawHead(canvas, line.shaftTo + 1, line.axisRow, Heading::Right, colour);
}

constexpr const Glyph &glyphFor(char character) {
    for (const Glyph &glyph : glyphs)
        if (glyph.character == character)
            return glyph;
    Q_UNREACHABLE(); // every text uses only the characters of the table
}

constexpr void drawText(Canvas canvas, const Text &text, QRgb colour) {
    int left = text.left;
    for (char character : text.text) {
        const Glyph &glyph = glyphFor(character);
        for (int row = 0; row < int(glyph.rows.size()); ++row)
            for (int column = 0; column < int(glyph.rows[row].size()); ++column)
                if (glyph.rows[row][column] == '#')
                    canvas.plot(left + column, text.top + row, colour);
        left += int(glyph.rows[0].size()) + glyphGap;
    }
}

constexpr bool inDisc(int x, int y) {
    // (dx / 25.6)^2 + (dy / 22.6)^2 <= 1, multiplied through by (256 * 226)^2 to stay exact.
    const std::int64_t dx = x - discCentreX, dy = y - discCentreY;
    const std::int64_t lhs =
        100 * (dx * dx * discRadiusY10 * discRadiusY10 + dy * dy * discRadiusX10 * discRadiusX10);
    const std::int64_t rhs = discRadiusX10 * discRadiusX10 * discRadiusY10 * discRadiusY10;
    return lhs <= rhs;
}

constexpr void drawBus(Canvas canvas, QRgb lineColour) {
    for (const Line &line : busLines)
        drawLine(canvas, line, busHalfStroke, lineColour);
    for (const Drop &drop : busDrops)
        canvas.fill(
            {drop.leftColumn, drop.fromRow, drop.leftColumn + 2 * busHalfStroke, drop.toRow},
            lineColour);
    for (const Patch &patch : decoderBox)
        canvas.fill(patch.box, patch.colour);
    // The lettering is black on every member, whatever the colour of the line work.
    for (const Text &text : busTexts)
        drawText(canvas, text, black);
}

template <Heading heading> constexpr void drawArrow(Canvas canvas, QRgb colour) {
    const bool right = heading == Heading::Right;
    // The tip sits on the picture's edge column; the shaft covers every other column.
    const Line line{arrowRow, right ? 0 : 1, right ? arrowWidth - 2 : arrowWidth - 1, !right,
                    right};
    drawLine(canvas, line, 0, colour);
}

constexpr void drawDisc(Canvas canvas, QRgb discColour) {
    for (int y = 0; y < discHeight; ++y)
        for (int x = 0; x < discWidth; ++x)
            if (inDisc(x, y))
                canvas.plot(x, y, discColour);
}

// One kind of picture: its pixels drawn in a colour, at compile time or when asked.
template <int Width, int Height, void (*Draw)(Canvas, QRgb)> struct Picture {
    using Pixels = std::array<QRgb, std::size_t(Width) * Height>;
    struct Member {
        QRgb colour;
        const Pixels &pixels;
    };

    static constexpr Pixels drawn(QRgb colour) {
        Pixels pixels{};
        std::fill(pixels.begin(), pixels.end(), silver);
        Draw({pixels.data(), Width}, colour);
        return pixels;
    }

    // A member's image wraps its constant pixels without a copy; any other colour is drawn now.
    static QImage in(QRgb colour, std::initializer_list<Member> members) {
        for (const Member &member : members)
            if (member.colour == colour)
                return QImage(reinterpret_cast<const uchar *>(member.pixels.data()), Width, Height,
                              Width * qsizetype(sizeof(QRgb)), QImage::Format_RGB32);
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(silver);
        Draw({reinterpret_cast<QRgb *>(image.bits()), Width}, colour);
        return image;
    }
};

using BusPicture = Picture<busWidth, busHeight, drawBus>;
using ControlArrowPicture = Picture<arrowWidth, arrowHeight, drawArrow<Heading::Right>>;
using ReadinessArrowPicture = Picture<arrowWidth, arrowHeight, drawArrow<Heading::Left>>;
using DiscPicture = Picture<discWidth, discHeight, drawDisc>;

// The system maps the pages of a file around the one read, in aligned blocks (Linux's
// fault-around: 64 KiB; the build gives each system's block, HANDSHAKE_READ_AROUND_BLOCK), and
// counts them to the process. The members the window shows at rest (every group in black) come
// first; the others start a block of their own, so that until an exchange shows them they are
// neither read nor counted.
constexpr std::size_t faultAroundBlock = HANDSHAKE_READ_AROUND_BLOCK;

struct Members {
    BusPicture::Pixels busBlack;
    ControlArrowPicture::Pixels controlArrowBlack;
    ReadinessArrowPicture::Pixels readinessArrowBlack;
    DiscPicture::Pixels discBlack;
    alignas(faultAroundBlock) BusPicture::Pixels busGreen;
    ControlArrowPicture::Pixels controlArrowGreen, controlArrowRed;
    ReadinessArrowPicture::Pixels readinessArrowGreen;
    DiscPicture::Pixels discGreen, discRed;
};

alignas(faultAroundBlock) constexpr Members members{
    .busBlack = BusPicture::drawn(black),
    .controlArrowBlack = ControlArrowPicture::drawn(black),
    .readinessArrowBlack = ReadinessArrowPicture::drawn(black),
    .discBlack = DiscPicture::drawn(black),
    .busGreen = BusPicture::drawn(green),
    .controlArrowGreen = ControlArrowPicture::drawn(green),
    .controlArrowRed = ControlArrowPicture::drawn(red),
    .readinessArrowGreen = ReadinessArrowPicture::drawn(green),
    .discGreen = DiscPicture::drawn(green),
    .discRed = DiscPicture::drawn(red),
};

} // namespace

QImage bus(QRgb lineColour) {
    return BusPicture::in(lineColour, {{black, members.busBlack}, {green, members.busGreen}});
}

QImage controlArrow(QRgb lineColour) {
    return ControlArrowPicture::in(lineColour, {{black, members.controlArrowBlack},
                                                {green, members.controlArrowGreen},
                                                {red, members.controlArrowRed}});
}

QImage readinessArrow(QRgb lineColour) {
    return ReadinessArrowPicture::in(
        lineColour, {{black, members.readinessArrowBlack}, {green, members.readinessArrowGreen}});
}

QImage disc(QRgb discColour) {
    return DiscPicture::in(
        discColour,
        {{black, members.discBlack}, {green, members.discGreen}, {red, members.discRed}});
}

} // namespace pictures
