// The layout on screens of other text densities (run with QT_FONT_DPI 96, 120 and 144): Qt scales
// by whole device pixels only, the rest of the density reaches the form, and the form's density
// rule rescales the controls, never the window's outer size or the pictures. Also where the
// window opens when its stored box does not lie on the screen.
#include "Unit1.h"
#include "platform/TApplication.h"

#include <QScreen>
#include <QtTest>

namespace {

// What the density rule gives at 96, 120 and 144 pixels per inch, worked out from the rule. The
// window font's -11 becomes -14 at 120 (13.75) and -17 at 144 (16.5); the stand-in face's "0" is
// then 16 and 20 pixels high, so every edge is multiplied by 16/13 or 20/13, rounded halves away
// from zero.
struct AtDensity {
    int at96, at120, at144;
    int at(int pixelsPerInch) const {
        return pixelsPerInch == 120 ? at120 : pixelsPerInch == 144 ? at144 : at96;
    }
};

struct StatedBox {
    const char *name;
    QRect at96, at120, at144; // in the parent's client area; labels: top-left only
};

const StatedBox boxes[] = {
    {"Panel1", {16, 72, 105, 265}, {20, 89, 129, 326}, {25, 111, 161, 407}},
    {"Panel2", {272, 72, 169, 265}, {335, 89, 208, 326}, {418, 111, 260, 407}},
    {"Panel3", {568, 72, 145, 265}, {699, 89, 179, 326}, {874, 111, 223, 407}},
    {"Top panel", {16, 16, 697, 33}, {20, 20, 858, 40}, {25, 25, 1072, 50}},
    {"main_black", {120, 72, 153, 265}, {148, 89, 188, 326}, {185, 111, 235, 407}},
    {"arow_black_r", {440, 168, 129, 9}, {542, 207, 158, 11}, {677, 258, 198, 14}},
    {"arow_green_l", {440, 264, 129, 9}, {542, 325, 158, 11}, {677, 406, 198, 14}},
    {"red_circle", {40, 88, 65, 57}, {49, 108, 80, 70}, {62, 135, 100, 88}},
    {"Button1", {24, 200, 41, 41}, {30, 246, 50, 51}, {37, 308, 63, 63}},
    // Its height is the least for its font: the font's cell and 9 pixels of frame and margin,
    // 22 at 96 dpi.
    {"SpinEdit1", {592, 8, 57, 22}, {729, 10, 70, 25}, {911, 12, 87, 29}},
    {"Label13", {456, 144, 0, 0}, {561, 177, 0, 0}, {702, 222, 0, 0}},
    {"Label15", {296, 8, 0, 0}, {364, 10, 0, 0}, {455, 12, 0, 0}},
    {"Label1", {32, 112, 0, 0}, {39, 138, 0, 0}, {49, 172, 0, 0}},
};

// The label fonts' sizes through whole points at the screen's density: -13 at 120 dpi is 8 pt,
// times 16/13 is 10 pt, which is 17 pixels; -21 is 13 pt, 16 pt, 27 pixels. At 144 dpi: 7 pt,
// 11 pt, 22 pixels, and 11 pt, 17 pt, 34 pixels. The stand-in face takes 14/13 and 20/21 of
// those heights.
const AtDensity smallLabelStandIn{14, 18, 24}, largeLabelStandIn{20, 26, 32};
const AtDensity windowFontPixels{11, 14, 17}, textHeight{13, 16, 20};
// The largest right and bottom edges of the controls on the window: the top panel's and the
// device block's right edge 713, the blocks' bottom edge 337.
const AtDensity extentWidth{713, 878, 1097}, extentHeight{337, 415, 518};

QWidget *component(TForm1 *form, const QString &name) {
    if (name != "Top panel")
        return form->findChild<QWidget *>(name);
    for (auto *panel : form->clientArea()->findChildren<TPanel *>(Qt::FindDirectChildrenOnly))
        if (panel->objectName().isEmpty())
            return panel;
    return nullptr;
}

} // namespace

class tst_Density : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wholeDevicePixelsAndTheRestToTheForm();
    void windowFontFollowsTheDensity();
    void controlsAreRescaled_data();
    void controlsAreRescaled();
    void labelFontsAreRescaled();
    void outerSizeAndPicturesAreNeverRescaled();
    void outerBoxIsMovedOntoTheScreen_data();
    void outerBoxIsMovedOntoTheScreen();

private:
    TForm1 *form = nullptr;
    int density = 96; // the one this run asks for
};

void tst_Density::initTestCase() {
    density = qEnvironmentVariableIntValue("QT_FONT_DPI");
    QVERIFY2(density == 96 || density == 120 || density == 144, "run with QT_FONT_DPI 96/120/144");
    Application->createForm(form);
}

void tst_Density::cleanupTestCase() {
    delete form;
}

void tst_Density::wholeDevicePixelsAndTheRestToTheForm() {
    // Qt alone would scale by 1.25 or 1.5; whole pixels only leave it at 1, and the form sees the
    // screen's whole density instead.
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 1.0);
    QCOMPARE(form->devicePixelRatio(), 1.0);
    QCOMPARE(form->pixelsPerInch(), density);
}

void tst_Density::windowFontFollowsTheDensity() {
    QCOMPARE(form->font().pixelSize(), windowFontPixels.at(density));
    QCOMPARE(QFontMetrics(form->font()).height(), textHeight.at(density));
    for (QWidget *inheriting :
         {static_cast<QWidget *>(form->Panel3), static_cast<QWidget *>(form->Button1),
          component(form, "Top panel"), static_cast<QWidget *>(form->SpinEdit1)})
        QCOMPARE(inheriting->font(), form->font());
}

void tst_Density::controlsAreRescaled_data() {
    QTest::addColumn<QRect>("box");
    for (const StatedBox &stated : boxes)
        QTest::newRow(stated.name) << (density == 120   ? stated.at120
                                       : density == 144 ? stated.at144
                                                        : stated.at96);
}

void tst_Density::controlsAreRescaled() {
    QFETCH(QRect, box);
    const QWidget *widget = component(form, QTest::currentDataTag());
    QVERIFY(widget);
    QCOMPARE(widget->pos(), box.topLeft());
    if (!box.size().isEmpty())
        QCOMPARE(widget->size(), box.size());
}

void tst_Density::labelFontsAreRescaled() {
    for (TLabel *small : {form->Label5, form->Label13, form->Label15})
        QCOMPARE(small->font().pixelSize(), smallLabelStandIn.at(density));
    for (TLabel *large : {form->Label1, form->Label4})
        QCOMPARE(large->font().pixelSize(), largeLabelStandIn.at(density));
    // Still sized to their text in the new font.
    QCOMPARE(form->Label15->height(), QFontMetrics(form->Label15->font()).height());
}

void tst_Density::outerSizeAndPicturesAreNeverRescaled() {
    QCOMPARE(form->designedFrame(), QRect(192, 107, 744, 405));
    QCOMPARE(form->clientArea()->size(), QSize(extentWidth.at(density), extentHeight.at(density)));
    const std::pair<TImage *, QSize> pictures[] = {
        {form->main_black, {151, 264}},  {form->main_green, {151, 264}},
        {form->arow_black_r, {129, 11}}, {form->arow_red_r, {129, 11}},
        {form->arow_green_l, {129, 11}}, {form->black_circle, {64, 56}},
        {form->green_circle, {64, 56}},  {form->red_circle, {64, 56}},
    };
    for (const auto &[image, size] : pictures)
        QCOMPARE(image->picture().size(), size);
}

void tst_Density::outerBoxIsMovedOntoTheScreen_data() {
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("opens");
    const QRect stored(192, 107, 744, 405);
    QTest::newRow("fits: stays") << QRect(0, 0, 1024, 768) << stored;
    QTest::newRow("fits exactly at the bottom") << QRect(0, 0, 1024, 512) << stored;
    // 1024 x 768 at a forced scale of 1.25 is 819 x 614 window pixels.
    QTest::newRow("off the right: moved left") << QRect(0, 0, 819, 614) << QRect(75, 107, 744, 405);
    QTest::newRow("off the bottom: moved up") << QRect(0, 0, 1024, 480) << QRect(192, 75, 744, 405);
    QTest::newRow("wider than the area: its left edge")
        << QRect(0, 0, 640, 512) << QRect(0, 107, 744, 405);
    QTest::newRow("larger both ways: the area's top-left")
        << QRect(0, 0, 640, 400) << QRect(0, 0, 744, 405);
    QTest::newRow("beside a panel at the top")
        << QRect(0, 24, 800, 576) << QRect(56, 107, 744, 405);
    QTest::newRow("below a panel at the top, larger")
        << QRect(0, 30, 683, 354) << QRect(0, 30, 744, 405);
    QTest::newRow("a second screen on the right")
        << QRect(1280, 0, 1024, 768) << QRect(1280, 107, 744, 405);
}

void tst_Density::outerBoxIsMovedOntoTheScreen() {
    QFETCH(QRect, area);
    QFETCH(QRect, opens);
    QCOMPARE(TForm::placedInside(QRect(192, 107, 744, 405), area), opens);
}

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    tst_Density test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_density.moc"
