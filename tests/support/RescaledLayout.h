#pragma once

#include <QRect>

#include <string_view>

// Boxes of a few components at 96, 120, 144 and 168 pixels per inch, worked out from the density
// rule. The window font's -11 becomes -14 at 120 (13.75), -17 at 144 (16.5) and -19 at 168
// (19.25); the stand-in face's "0" is then 16, 20 and 22 pixels high, so every edge is multiplied
// by 16/13, 20/13 or 22/13 and rounded halves away from zero. Also at 101 and 138, what screens of
// 201 and 275 dpi leave after Qt's whole device pixels (100.5 and 137.5, rounded): -12 (11.57)
// and -16 (15.81), a "0" 14 and 19 pixels high, so 14/13 and 19/13. Boxes lie in the parent's
// client area; for labels only the top-left is stated.
struct RescaledBox {
    const char *name;
    QRect at96, at120, at144, at168, at101, at138;

    QRect at(int pixelsPerInch) const {
        return pixelsPerInch == 120   ? at120
               : pixelsPerInch == 144 ? at144
               : pixelsPerInch == 168 ? at168
               : pixelsPerInch == 101 ? at101
               : pixelsPerInch == 138 ? at138
                                      : at96;
    }
};

// clang-format off
inline constexpr RescaledBox rescaledBoxes[] = {
    {"Panel1", {16, 72, 105, 265}, {20, 89, 129, 326}, {25, 111, 161, 407}, {27, 122, 178, 448}, {17, 78, 113, 285}, {23, 105, 154, 388}},
    {"Panel2", {272, 72, 169, 265}, {335, 89, 208, 326}, {418, 111, 260, 407}, {460, 122, 286, 448}, {293, 78, 182, 285}, {398, 105, 247, 388}},
    {"Panel3", {568, 72, 145, 265}, {699, 89, 179, 326}, {874, 111, 223, 407}, {961, 122, 246, 448}, {612, 78, 156, 285}, {830, 105, 212, 388}},
    {"Top panel", {16, 16, 697, 33}, {20, 20, 858, 40}, {25, 25, 1072, 50}, {27, 27, 1180, 56}, {17, 17, 751, 36}, {23, 23, 1019, 49}},
    {"main_black", {120, 72, 153, 265}, {148, 89, 188, 326}, {185, 111, 235, 407}, {203, 122, 259, 448}, {129, 78, 165, 285}, {175, 105, 224, 388}},
    {"arow_black_r", {440, 168, 129, 9}, {542, 207, 158, 11}, {677, 258, 198, 14}, {745, 284, 218, 16}, {474, 181, 139, 10}, {643, 246, 189, 13}},
    {"arow_green_l", {440, 264, 129, 9}, {542, 325, 158, 11}, {677, 406, 198, 14}, {745, 447, 218, 15}, {474, 284, 139, 10}, {643, 386, 189, 13}},
    {"red_circle", {40, 88, 65, 57}, {49, 108, 80, 70}, {62, 135, 100, 88}, {68, 149, 110, 96}, {43, 95, 70, 61}, {58, 129, 95, 83}}, // in Panel3
    {"Button1", {24, 200, 41, 41}, {30, 246, 50, 51}, {37, 308, 63, 63}, {41, 338, 69, 70}, {26, 215, 44, 45}, {35, 292, 60, 60}},
    // Its height is the least for its font: the font's cell and 9 pixels of frame and margin,
    // 22 at 96 dpi.
    {"SpinEdit1", {592, 8, 57, 22}, {729, 10, 70, 25}, {911, 12, 87, 29}, {1002, 14, 96, 31}, {638, 9, 61, 23}, {865, 12, 84, 28}},
    {"Label13", {456, 144, 0, 0}, {561, 177, 0, 0}, {702, 222, 0, 0}, {772, 244, 0, 0}, {491, 155, 0, 0}, {666, 210, 0, 0}},
    {"Label15", {296, 8, 0, 0}, {364, 10, 0, 0}, {455, 12, 0, 0}, {501, 14, 0, 0}, {319, 9, 0, 0}, {433, 12, 0, 0}},
    {"Label1", {32, 112, 0, 0}, {39, 138, 0, 0}, {49, 172, 0, 0}, {54, 190, 0, 0}, {34, 121, 0, 0}, {47, 164, 0, 0}},
};
// clang-format on

inline QRect rescaledBox(std::string_view name, int pixelsPerInch) {
    for (const RescaledBox &box : rescaledBoxes)
        if (name == box.name)
            return box.at(pixelsPerInch);
    return {};
}
