#pragma once

#include <QRect>

#include <string_view>

// Boxes of a few components at 96, 120, 144 and 168 pixels per inch, worked out from the density
// rule. The window font's -11 becomes -14 at 120 (13.75), -17 at 144 (16.5) and -19 at 168
// (19.25); the stand-in face's "0" is then 16, 20 and 22 pixels high, so every edge is multiplied
// by 16/13, 20/13 or 22/13 and rounded halves away from zero. Boxes lie in the parent's client
// area; for labels only the top-left is stated.
struct RescaledBox {
    const char *name;
    QRect at96, at120, at144, at168;

    QRect at(int pixelsPerInch) const {
        return pixelsPerInch == 120   ? at120
               : pixelsPerInch == 144 ? at144
               : pixelsPerInch == 168 ? at168
                                      : at96;
    }
};

// clang-format off
inline constexpr RescaledBox rescaledBoxes[] = {
    {"Panel1", {16, 72, 105, 265}, {20, 89, 129, 326}, {25, 111, 161, 407}, {27, 122, 178, 448}},
    {"Panel2", {272, 72, 169, 265}, {335, 89, 208, 326}, {418, 111, 260, 407}, {460, 122, 286, 448}},
    {"Panel3", {568, 72, 145, 265}, {699, 89, 179, 326}, {874, 111, 223, 407}, {961, 122, 246, 448}},
    {"Top panel", {16, 16, 697, 33}, {20, 20, 858, 40}, {25, 25, 1072, 50}, {27, 27, 1180, 56}},
    {"main_black", {120, 72, 153, 265}, {148, 89, 188, 326}, {185, 111, 235, 407}, {203, 122, 259, 448}},
    {"arow_black_r", {440, 168, 129, 9}, {542, 207, 158, 11}, {677, 258, 198, 14}, {745, 284, 218, 16}},
    {"arow_green_l", {440, 264, 129, 9}, {542, 325, 158, 11}, {677, 406, 198, 14}, {745, 447, 218, 15}},
    {"red_circle", {40, 88, 65, 57}, {49, 108, 80, 70}, {62, 135, 100, 88}, {68, 149, 110, 96}}, // in Panel3
    {"Button1", {24, 200, 41, 41}, {30, 246, 50, 51}, {37, 308, 63, 63}, {41, 338, 69, 70}},
    // Its height is the least for its font: the font's cell and 9 pixels of frame and margin,
    // 22 at 96 dpi.
    {"SpinEdit1", {592, 8, 57, 22}, {729, 10, 70, 25}, {911, 12, 87, 29}, {1002, 14, 96, 31}},
    {"Label13", {456, 144, 0, 0}, {561, 177, 0, 0}, {702, 222, 0, 0}, {772, 244, 0, 0}},
    {"Label15", {296, 8, 0, 0}, {364, 10, 0, 0}, {455, 12, 0, 0}, {501, 14, 0, 0}},
    {"Label1", {32, 112, 0, 0}, {39, 138, 0, 0}, {49, 172, 0, 0}, {54, 190, 0, 0}},
};
// clang-format on

inline QRect rescaledBox(std::string_view name, int pixelsPerInch) {
    for (const RescaledBox &box : rescaledBoxes)
        if (name == box.name)
            return box.at(pixelsPerInch);
    return {};
}
