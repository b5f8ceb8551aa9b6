/*
 * Checks the drawn pictures and the application icon pixel by pixel against fixed numbers. Qt Test
 * runs a slot once for each row that its partner ending in _data adds, and the slot fetches that
 * row's images and expected values by column name. The first tests pin a picture down in narrowing
 * steps: format and size, colour census, bounding boxes, one-colour areas, then arrow heads,
 * lettering and disc rows. The later ones compare images with each other: mirrored, recoloured or
 * sharing pixels. The icon test stands alone and has no table. No state passes between tests, so a
 * new picture needs only new rows.
 */
#include "pictures/ApplicationIcon.h"
#include "pictures/Pictures.h"

#include <QColorSpace>
#include <QMap>
#include <QRect>
#include <QTest>

#include <utility>

using namespace pictures;

namespace {

using Histogram = QMap<QRgb, int>;

// Inclusive corners, the way the pictures are measured.
QRect box(int left, int top, int right, int bottom) {
    // QRect's two-point constructor counts both corners in, so box(0, 2, 128, 8) is 129 wide and 7
    // high, and right() and bottom() give back the numbers passed. Loops over such a box therefore
    // run to <=, and a box with left equal to right is one full column.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A colour enters the map at its first pixel, starting from 0, so a colour that does not occur has
// no entry at all. The counts add up to width times height.
Histogram histogram(const QImage &image) {
    Histogram counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    return counts;
}

// The smallest rectangle within `area` holding every pixel of `colour` there; null if none.
QRect boundingBox(const QImage &image, QRgb colour, QRect area = {}) {
    // A default QRect is null and stands for the whole image. Any other area must lie inside the
    // image, because pixel() needs valid coordinates.
    if (area.isNull())
        area = image.rect();
    // Uniting with a null rectangle yields the other one, so the first match sets the box and
    // later ones only stretch it.
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour)
                found |= QRect(x, y, 1, 1);
    return found;
}

// Adds each comparison as 0 or 1. Unlike boundingBox, it has no default area and gives a null
// rectangle no special meaning.
int count(const QImage &image, QRgb colour, const QRect &area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// The message for QVERIFY2 inside the pixel loops. Without it a failure would show only the
// condition, not which pixel broke it.
QByteArray where(int x, int y) {
    return QByteArray("at (") + QByteArray::number(x) + ", " + QByteArray::number(y) + ")";
}

} // namespace

// Qt Test finds the tests through the meta-object, as private slots. The pairing with a table is
// by name alone: renaming a slot without its _data partner leaves the test with no rows to fetch
// from.
class tst_Pictures : public QObject {
    Q_OBJECT

private slots:
    void formatAndSize_data();
    void formatAndSize();
    void colourCounts_data();
    void colourCounts();
    void colourBoxes_data();
    void colourBoxes();
    void uniformRegions_data();
    void uniformRegions();
    void heads_data();
    void heads();
    void lettering_data();
    void lettering();
    void discRows_data();
    void discRows();
    void arrowsMirrorEachOther_data();
    void arrowsMirrorEachOther();
    void variantsDifferOnlyInLineWork_data();
    void variantsDifferOnlyInLineWork();
    void membersShareReadOnlyPixels_data();
    void membersShareReadOnlyPixels();
    void otherColoursDrawnAlike_data();
    void otherColoursDrawnAlike();
    void iconIsTheInstalledOne();
};

void tst_Pictures::formatAndSize_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QSize>("size");
    // Row names ending in _r come from controlArrow and those ending in _l from readinessArrow.
    QTest::newRow("main_black") << bus(black) << QSize(151, 264);
    QTest::newRow("main_green") << bus(green) << QSize(151, 264);
    QTest::newRow("arow_black_r") << controlArrow(black) << QSize(129, 11);
    QTest::newRow("arow_green_r") << controlArrow(green) << QSize(129, 11);
    QTest::newRow("arow_red_r") << controlArrow(red) << QSize(129, 11);
    QTest::newRow("arow_black_l") << readinessArrow(black) << QSize(129, 11);
    QTest::newRow("arow_green_l") << readinessArrow(green) << QSize(129, 11);
    QTest::newRow("black_circle") << disc(black) << QSize(64, 56);
    QTest::newRow("green_circle") << disc(green) << QSize(64, 56);
    QTest::newRow("red_circle") << disc(red) << QSize(64, 56);
}

void tst_Pictures::formatAndSize() {
    QFETCH(QImage, image);
    QFETCH(QSize, size);
    // RGB32 pixels read back as opaque, so the other tests can compare pixel() with a colour by
    // plain equality.
    QCOMPARE(image.format(), QImage::Format_RGB32);
    QVERIFY(!image.hasAlphaChannel());
    QCOMPARE(image.size(), size);
}

// The whole colour census of each member: no colour beyond these occurs.
void tst_Pictures::colourCounts_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<Histogram>("expected");
    // The three colours of the decoder box. It covers columns 43 to 71 and rows 169 to 257, 29 by
    // 89 or 2581 pixels: these 2547 and the 34 ink pixels of the text DC. The name hides the
    // function box() within this method.
    const Histogram box{{paleGrey, 2339}, {darkGrey, 117}, {white, 91}};
    Histogram busBlack = box, busGreen = box;
    // Black is both line work and lettering here: 3146 = 2780 + 366, the two counts that the green
    // bus keeps apart. With silver and the decoder box they make 39864 pixels, which is 151 x 264.
    busBlack.insert({{silver, 34171}, {black, 3146}});
    busGreen.insert({{silver, 34171}, {green, 2780}, {black, 366}});
    QTest::newRow("main_black") << bus(black) << busBlack;
    QTest::newRow("main_green") << bus(green) << busGreen;
    // The head's columns of 1, 3, 5 and 7 pixels take 16 of the 141, leaving 125 for the other 125
    // columns, a line one pixel thick. 1278 + 141 = 1419, which is 129 x 11.
    QTest::newRow("arow_black_r") << controlArrow(black) << Histogram{{silver, 1278}, {black, 141}};
    QTest::newRow("arow_green_r") << controlArrow(green) << Histogram{{silver, 1278}, {green, 141}};
    QTest::newRow("arow_red_r") << controlArrow(red) << Histogram{{silver, 1278}, {red, 141}};
    QTest::newRow("arow_black_l") << readinessArrow(black)
                                  << Histogram{{silver, 1278}, {black, 141}};
    QTest::newRow("arow_green_l") << readinessArrow(green)
                                  << Histogram{{silver, 1278}, {green, 141}};
    QTest::newRow("black_circle") << disc(black) << Histogram{{silver, 1773}, {black, 1811}};
    QTest::newRow("green_circle") << disc(green) << Histogram{{silver, 1773}, {green, 1811}};
    QTest::newRow("red_circle") << disc(red) << Histogram{{silver, 1773}, {red, 1811}};
}

void tst_Pictures::colourCounts() {
    QFETCH(QImage, image);
    // The alias is needed in the macro: written out, the comma in the map's type would split it
    // into two macro arguments.
    QFETCH(Histogram, expected);
    // Compares whole maps, so one pixel of an unlisted colour fails the row just as a wrong count
    // does.
    QCOMPARE(histogram(image), expected);
}

// Where each colour lies, as the rectangle that holds all of it.
void tst_Pictures::colourBoxes_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRect>("expected");
    const QImage mainGreen = bus(green);
    // The extremes come from heads, which reach 3 rows either side of their tips: DB at row 26
    // gives the top, 23, and A7 at row 253 gives the bottom, 256.
    QTest::newRow("bus line work") << mainGreen << green << box(0, 23, 149, 256);
    // The union of the ten ink boxes in lettering_data: A2 to A7 set the left edge and the bottom,
    // DB the top, and DB and AB the right edge. Moving one of those texts changes this row too.
    QTest::newRow("bus lettering") << mainGreen << black << box(21, 14, 79, 249);
    QTest::newRow("decoder face") << mainGreen << paleGrey << box(44, 169, 70, 256);
    QTest::newRow("decoder highlight") << mainGreen << white << box(43, 169, 46, 256);
    QTest::newRow("decoder shadow") << mainGreen << darkGrey << box(43, 169, 71, 257);
    QTest::newRow("control arrow") << controlArrow(red) << red << box(0, 2, 128, 8);
    QTest::newRow("readiness arrow") << readinessArrow(green) << green << box(0, 2, 128, 8);
    QTest::newRow("disc") << disc(red) << red << box(7, 7, 57, 51);
}

void tst_Pictures::colourBoxes() {
    QFETCH(QImage, image);
    QFETCH(QRgb, colour);
    QFETCH(QRect, expected);
    // A colour that is missing altogether gives a null rectangle, which equals none of the
    // expected boxes.
    QCOMPARE(boundingBox(image, colour), expected);
}

// Areas of one colour throughout: the empty margins, and the joins of the bus's strokes.
void tst_Pictures::uniformRegions_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRgb>("colour");
    const QImage mainGreen = bus(green);
    QTest::newRow("bus rows 0..13") << mainGreen << box(0, 0, 150, 13) << silver;
    QTest::newRow("bus rows 258..263") << mainGreen << box(0, 258, 150, 263) << silver;
    QTest::newRow("bus column 150") << mainGreen << box(150, 0, 150, 263) << silver;
    // The bus's strokes are three pixels thick, centred on the tip rows in heads_data. The CB line
    // at row 63 starts at row 62 and its branch at row 85 ends at row 86, so the joining stroke
    // must fill 62 to 86 exactly; the next row of the table checks that it does not run on to 87.
    QTest::newRow("CB branch corner") << mainGreen << box(106, 62, 108, 86) << green;
    QTest::newRow("below CB branch") << mainGreen << box(106, 87, 108, 87) << silver;
    QTest::newRow("AB branch corner") << mainGreen << box(106, 134, 108, 158) << green;
    QTest::newRow("below AB branch") << mainGreen << box(106, 159, 108, 159) << silver;
    QTest::newRow("address trunk") << mainGreen << box(15, 134, 17, 254) << green;
    QTest::newRow("below trunk") << mainGreen << box(15, 255, 17, 255) << silver;
    // Starts at row 137 because the AB line itself crosses column 14 in rows 134 to 136. Below
    // that, no address branch may stick out to the left of the trunk.
    QTest::newRow("left of trunk") << mainGreen << box(14, 137, 14, 254) << silver;
    QTest::newRow("AB square left end") << mainGreen << box(0, 134, 2, 136) << green;
    // The address heads end at column 40 and the decoder begins at 43, so two silver columns must
    // remain.
    QTest::newRow("gap before decoder") << mainGreen << box(41, 169, 42, 257) << silver;
    // Runs from just right of the decoder's shadow in column 71 up to the head, whose four columns
    // are 145 to 148.
    QTest::newRow("decoder output") << mainGreen << box(72, 217, 144, 219) << green;
    QTest::newRow("after decoder output") << mainGreen << box(149, 214, 149, 222) << silver;
    const std::pair<const char *, QImage> arrows[] = {{"control", controlArrow(green)},
                                                      {"readiness", readinessArrow(green)}};
    // addRow formats the row's name, so both arrows can share these checks and still be told apart
    // in the report.
    for (const auto &[name, arrow] : arrows) {
        QTest::addRow("%s arrow rows 0..1", name) << arrow << box(0, 0, 128, 1) << silver;
        QTest::addRow("%s arrow rows 9..10", name) << arrow << box(0, 9, 128, 10) << silver;
    }
    const QImage greenDisc = disc(green);
    // These four margins leave columns 7 to 57 and rows 7 to 51, the same box that colourBoxes
    // expects of the disc.
    QTest::newRow("disc rows 0..6") << greenDisc << box(0, 0, 63, 6) << silver;
    QTest::newRow("disc rows 52..55") << greenDisc << box(0, 52, 63, 55) << silver;
    QTest::newRow("disc columns 0..6") << greenDisc << box(0, 0, 6, 55) << silver;
    QTest::newRow("disc columns 58..63") << greenDisc << box(58, 0, 63, 55) << silver;
}

void tst_Pictures::uniformRegions() {
    QFETCH(QImage, image);
    QFETCH(QRect, area);
    QFETCH(QRgb, colour);
    // The first wrong pixel ends the row, since QVERIFY2 returns from the method. An empty area
    // would pass without looking at a pixel, so corners must be given in order.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            QVERIFY2(image.pixel(x, y) == colour, where(x, y));
}

// Every head: a one-pixel tip, then columns of 3, 5 and 7 rows, and nothing beyond the tip.
void tst_Pictures::heads_data() {
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QPoint>("tip");
    QTest::addColumn<int>("heading"); // +1 points right, -1 left
    const QImage mainGreen = bus(green);
    QTest::newRow("DB left") << mainGreen << QPoint(0, 26) << -1;
    QTest::newRow("DB right") << mainGreen << QPoint(149, 26) << 1;
    QTest::newRow("CB left") << mainGreen << QPoint(1, 63) << -1;
    QTest::newRow("CB right") << mainGreen << QPoint(149, 63) << 1;
    QTest::newRow("CB branch") << mainGreen << QPoint(149, 85) << 1;
    QTest::newRow("AB right") << mainGreen << QPoint(149, 135) << 1;
    QTest::newRow("AB branch") << mainGreen << QPoint(149, 157) << 1;
    const char *address[] = {"A2", "A3", "A4", "A5", "A6", "A7"};
    // Tip rows matched to the names above by index. Their spacing is uneven (14, 15, 16, 16, 17),
    // so they are listed rather than computed; both arrays and the loop's 6 must change together.
    const int addressRows[] = {175, 189, 204, 220, 236, 253};
    for (int i = 0; i < 6; ++i)
        QTest::addRow("%s", address[i]) << mainGreen << QPoint(40, addressRows[i]) << 1;
    QTest::newRow("decoder output") << mainGreen << QPoint(148, 218) << 1;
    QTest::newRow("control arrow") << controlArrow(green) << QPoint(128, 5) << 1;
    QTest::newRow("readiness arrow") << readinessArrow(green) << QPoint(0, 5) << -1;
}

void tst_Pictures::heads() {
    QFETCH(QImage, image);
    QFETCH(QPoint, tip);
    QFETCH(int, heading);
    // The images in the table are all drawn in green, so lettering, the decoder box and the
    // background all count as not line.
    const auto isLine = [&](int x, int y) { return image.pixel(x, y) == green; };
    // Steps back from the tip against the heading, k rows wider on each side at each step. For the
    // control arrow, tip (128, 5), k = 3 looks at column 125: rows 2 to 8 must be line, rows 1 and
    // 9 must not.
    for (int k = 0; k < 4; ++k) {
        const int x = tip.x() - heading * k;
        for (int y = tip.y() - k; y <= tip.y() + k; ++y)
            QVERIFY2(isLine(x, y), where(x, y));
        QVERIFY2(!isLine(x, tip.y() - k - 1), where(x, tip.y() - k - 1));
        QVERIFY2(!isLine(x, tip.y() + k + 1), where(x, tip.y() + k + 1));
    }
    const int beyond = tip.x() + heading;
    // A tip on the picture's edge has no column beyond it: DB left at x = 0 would give -1. CB left
    // at x = 1 does have one, column 0, and it is checked.
    if (beyond >= 0 && beyond < image.width())
        for (int y = tip.y() - 4; y <= tip.y() + 4; ++y)
            QVERIFY2(!isLine(beyond, y), where(beyond, y));
}

// Each text by its ink box, its ink count and the blank column between its two glyphs. The
// bus is green here, so black is lettering only.
void tst_Pictures::lettering_data() {
    QTest::addColumn<QRect>("inkBox");
    QTest::addColumn<int>("ink");
    QTest::addColumn<int>("gapColumn");
    // The ink counts of the ten texts add up to 366, the black count of the green bus in
    // colourCounts_data, so no lettering is left out of this table.
    QTest::newRow("DB") << box(67, 14, 79, 21) << 46 << 73;
    QTest::newRow("CB") << box(66, 51, 78, 58) << 40 << 72;
    QTest::newRow("AB") << box(66, 123, 79, 130) << 44 << 73;
    QTest::newRow("A2") << box(21, 164, 33, 171) << 33 << 28;
    QTest::newRow("A3") << box(21, 179, 33, 186) << 33 << 28;
    QTest::newRow("A4") << box(21, 193, 33, 200) << 34 << 28;
    QTest::newRow("A5") << box(21, 210, 33, 217) << 35 << 28;
    QTest::newRow("A6") << box(21, 226, 33, 233) << 37 << 28;
    QTest::newRow("A7") << box(21, 242, 33, 249) << 30 << 28;
    QTest::newRow("DC") << box(51, 180, 63, 187) << 34 << 57;
}

void tst_Pictures::lettering() {
    QFETCH(QRect, inkBox);
    QFETCH(int, ink);
    QFETCH(int, gapColumn);
    const QImage image = bus(green);
    // Two pixels around the box keep neighbouring texts out and show that no ink spills over.
    QCOMPARE(boundingBox(image, black, inkBox.adjusted(-2, -2, 2, 2)), inkBox);
    // The box fixes only the outermost ink. The count also catches a pixel lost or added inside
    // it.
    QCOMPARE(count(image, black, inkBox), ink);
    // A box one column wide. Glyphs that run together could still keep the same outer box and
    // count.
    QCOMPARE(count(image, black, box(gapColumn, inkBox.top(), gapColumn, inkBox.bottom())), 0);
}

// The disc's rows as the ellipse rule gives them: one unbroken run per row.
void tst_Pictures::discRows_data() {
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Rows with the same run share an entry. The disc is symmetrical about row 29 and column 32,
    // so paired rows add up to 58 (7 + 51) and the ends of a run to 64 (27 + 37).
    QTest::newRow("7, 51") << QList<int>{7, 51} << 27 << 37;
    QTest::newRow("8, 50") << QList<int>{8, 50} << 23 << 41;
    QTest::newRow("9, 49") << QList<int>{9, 49} << 21 << 43;
    QTest::newRow("10, 48") << QList<int>{10, 48} << 19 << 45;
    QTest::newRow("11, 47") << QList<int>{11, 47} << 17 << 47;
    QTest::newRow("12, 46") << QList<int>{12, 46} << 16 << 48;
    QTest::newRow("13, 45") << QList<int>{13, 45} << 14 << 50;
    QTest::newRow("14, 44") << QList<int>{14, 44} << 13 << 51;
    QTest::newRow("15, 16, 42, 43") << QList<int>{15, 16, 42, 43} << 12 << 52;
    QTest::newRow("17, 41") << QList<int>{17, 41} << 11 << 53;
    QTest::newRow("18, 19, 39, 40") << QList<int>{18, 19, 39, 40} << 10 << 54;
    QTest::newRow("20, 21, 37, 38") << QList<int>{20, 21, 37, 38} << 9 << 55;
    QTest::newRow("22..24, 34..36") << QList<int>{22, 23, 24, 34, 35, 36} << 8 << 56;
    // The widest run, 51 pixels in each of 9 rows, gives 459. Over all the entries the runs add up
    // to 1811, the disc's count in colourCounts_data, and cover rows 7 to 51 without a gap.
    QTest::newRow("25..33") << QList<int>{25, 26, 27, 28, 29, 30, 31, 32, 33} << 7 << 57;
}

void tst_Pictures::discRows() {
    QFETCH(QList<int>, rows);
    QFETCH(int, from);
    QFETCH(int, to);
    const QImage image = disc(red);
    // Comparing the two conditions for equality checks both ways at once: in row 7, column 27 must
    // be red and column 26 must not.
    for (int y : rows)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2((image.pixel(x, y) == red) == (x >= from && x <= to), where(x, y));
}

void tst_Pictures::arrowsMirrorEachOther_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("black") << black;
    QTest::newRow("green") << green;
    // The other tables have no red readiness arrow; this row is where one is asked for.
    QTest::newRow("red") << red;
}

void tst_Pictures::arrowsMirrorEachOther() {
    QFETCH(QRgb, colour);
    const QImage control = controlArrow(colour), readiness = readinessArrow(colour);
    // Column x is matched with 128 - x, so the readiness tip at (0, 5) meets the control tip at
    // (128, 5). Rows are not flipped.
    for (int y = 0; y < control.height(); ++y)
        for (int x = 0; x < control.width(); ++x)
            QVERIFY2(readiness.pixel(x, y) == control.pixel(control.width() - 1 - x, y),
                     where(x, y));
}

// Two members of a group differ exactly on the line work or disc, each such pixel going from
// the one colour to the other; background, lettering and the decoder box stay as they are.
void tst_Pictures::variantsDifferOnlyInLineWork_data() {
    QTest::addColumn<QImage>("first");
    QTest::addColumn<QImage>("second");
    QTest::addColumn<QRgb>("firstColour");
    QTest::addColumn<QRgb>("secondColour");
    QTest::addColumn<int>("changed");
    // 2780 and not 3146: the 366 lettering pixels are black in both buses and do not change.
    QTest::newRow("main_black, main_green") << bus(black) << bus(green) << black << green << 2780;
    QTest::newRow("arow_black_r, arow_green_r")
        << controlArrow(black) << controlArrow(green) << black << green << 141;
    QTest::newRow("arow_black_r, arow_red_r")
        << controlArrow(black) << controlArrow(red) << black << red << 141;
    QTest::newRow("arow_green_r, arow_red_r")
        << controlArrow(green) << controlArrow(red) << green << red << 141;
    QTest::newRow("arow_black_l, arow_green_l")
        << readinessArrow(black) << readinessArrow(green) << black << green << 141;
    QTest::newRow("black_circle, green_circle")
        << disc(black) << disc(green) << black << green << 1811;
    QTest::newRow("black_circle, red_circle") << disc(black) << disc(red) << black << red << 1811;
    QTest::newRow("green_circle, red_circle") << disc(green) << disc(red) << green << red << 1811;
}

void tst_Pictures::variantsDifferOnlyInLineWork() {
    QFETCH(QImage, first);
    QFETCH(QImage, second);
    QFETCH(QRgb, firstColour);
    QFETCH(QRgb, secondColour);
    QFETCH(int, changed);
    // Must come first, because the loops take their bounds from the first image and read the
    // second at the same places.
    QCOMPARE(first.size(), second.size());
    int differing = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y), b = second.pixel(x, y);
            if (a == b)
                continue;
            ++differing;
            // Checks the direction of the change too. Lettering that wrongly turned green would
            // pass here, as black to green, and is caught by the count below.
            QVERIFY2(a == firstColour && b == secondColour, where(x, y));
        }
    // As many as the group's line work or disc has pixels, so every one of them changed.
    QCOMPARE(differing, changed);
}

// Every image of a member shows the same constant pixels, not a copy of its own; writing to one
// gives that image its own pixels and leaves every other image of the member as it was.
void tst_Pictures::membersShareReadOnlyPixels_data() {
    QTest::addColumn<QImage>("first");
    QTest::addColumn<QImage>("second");
    // Two separate calls per row, so that the test compares what the function hands out each time
    // and not one image with itself.
    QTest::newRow("main_black") << bus(black) << bus(black);
    QTest::newRow("main_green") << bus(green) << bus(green);
    QTest::newRow("arow_red_r") << controlArrow(red) << controlArrow(red);
    QTest::newRow("arow_green_l") << readinessArrow(green) << readinessArrow(green);
    QTest::newRow("black_circle") << disc(black) << disc(black);
}

void tst_Pictures::membersShareReadOnlyPixels() {
    QFETCH(QImage, first);
    QFETCH(QImage, second);
    // Has to be constBits(): bits() on a non-const image detaches it from shared pixels first, and
    // the addresses would then differ.
    QCOMPARE(first.constBits(), second.constBits());
    // A deep copy. A plain assignment would share the pixels of second, and a write that reached
    // them would change both sides of the final comparison.
    const QImage before = second.copy();
    // The corner is silver in all these pictures, so writing white is a real change.
    first.setPixel(0, 0, white);
    QCOMPARE(first.pixel(0, 0), white);
    QVERIFY(first.constBits() != second.constBits());
    QCOMPARE(second, before);
}

// A colour outside the groups is drawn when asked, as the member of that kind would be: the same
// pixels, the member's colour replaced. Blue occurs in no picture.
void tst_Pictures::otherColoursDrawnAlike_data() {
    QTest::addColumn<QImage>("member");
    QTest::addColumn<QRgb>("memberColour");
    QTest::addColumn<QImage>("other");
    // Not passed as a column: the test method writes the same value out again, so the two must be
    // changed together.
    const QRgb blue = qRgb(0, 0, 255);
    // The green bus serves as the model because its line work has a colour of its own. With the
    // black one, lettering would count as the member's colour and be expected in blue.
    QTest::newRow("bus") << bus(green) << green << bus(blue);
    QTest::newRow("control arrow") << controlArrow(red) << red << controlArrow(blue);
    QTest::newRow("readiness arrow") << readinessArrow(green) << green << readinessArrow(blue);
    QTest::newRow("disc") << disc(red) << red << disc(blue);
}

void tst_Pictures::otherColoursDrawnAlike() {
    QFETCH(QImage, member);
    QFETCH(QRgb, memberColour);
    QFETCH(QImage, other);
    QCOMPARE(other.format(), QImage::Format_RGB32);
    // Guards the loops below, which read both images with the member's bounds.
    QCOMPARE(other.size(), member.size());
    for (int y = 0; y < member.height(); ++y)
        for (int x = 0; x < member.width(); ++x) {
            const QRgb expected =
                member.pixel(x, y) == memberColour ? qRgb(0, 0, 255) : member.pixel(x, y);
            QVERIFY2(other.pixel(x, y) == expected, where(x, y));
        }
}

// The program shows its icon from compiled-in pixels; the desktop entry names the installed file.
// Both must be the one picture, 32 x 32 in at most 16 colours.
void tst_Pictures::iconIsTheInstalledOne() {
    // The path is a string literal supplied by the build. An image that cannot be loaded is null,
    // which the next check reports before any pixels are compared.
    const QImage installed(QStringLiteral(HANDSHAKE_ICON_FILE));
    QVERIFY(!installed.isNull());
    const QImage icon = applicationIcon();
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(!icon.hasAlphaChannel());
    QVERIFY(histogram(icon).size() <= 16);
    // The file carries colour-space chunks, which say nothing about its pixels.
    QImage expected = installed.convertToFormat(icon.format());
    expected.setColorSpace(icon.colorSpace());
    // QImage's comparison takes in size and format as well as pixels, so the file's image is
    // brought to the icon's format first.
    QCOMPARE(icon, expected);
}

QTEST_APPLESS_MAIN(tst_Pictures)

#include "tst_pictures.moc"
