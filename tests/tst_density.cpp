// The layout on screens of other text densities (run with QT_FONT_DPI 96, 120, 144 and 168, and
// 201 and 275, which whole device pixels leave at 100.5 and 137.5, read rounded; or on
// Windows's own screens at 96, 120, 144 and 192 dpi): Qt
// scales by whole device pixels only, the rest of the density reaches the form, and the form's
// density rule rescales the controls, never the window's outer size or the pictures. Also where the
// window opens when its stored box does not lie on the screen.
#include "RescaledLayout.h"
#include "Unit1.h"
#include "platform/application/TApplication.h"

#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <iterator>

namespace {

// What Qt makes of the screen's density: whole device pixels, and the rest for the form, which
// reads it rounded.
struct Screen {
    int fontDpi; // QT_FONT_DPI, or Windows's display setting
    qreal ratio;
    int pixelsPerInch;
};
const Screen screens[] = {{96, 1, 96},   {120, 1, 120}, {144, 1, 144}, {168, 1, 168},
                          {201, 2, 101}, {275, 2, 138}, {192, 2, 96}};

// By the density the form sees.
struct AtDensity {
    int at96, at120, at144, at168, at101, at138;
    int at(int pixelsPerInch) const {
        return pixelsPerInch == 120   ? at120
               : pixelsPerInch == 144 ? at144
               : pixelsPerInch == 168 ? at168
               : pixelsPerInch == 101 ? at101
               : pixelsPerInch == 138 ? at138
                                      : at96;
    }
};

// The label fonts' sizes through whole points at the screen's density: -13 at 120 dpi is 8 pt,
// times 16/13 is 10 pt, which is 17 pixels; -21 is 13 pt, 16 pt, 27 pixels. At 144 dpi: 7 pt,
// 11 pt, 22 pixels, and 11 pt, 17 pt, 34 pixels. At 168 dpi, times 22/13: 6 pt, 10 pt, 23 pixels,
// and 9 pt, 15 pt, 35 pixels. At 101 dpi, times 14/13: 9 pt, 10 pt, 14 pixels, and 15 pt, 16 pt,
// 22 pixels; at 138 dpi, times 19/13: 7 pt, 10 pt, 19 pixels, and 11 pt, 16 pt, 31 pixels (at
// 137, 30). The stand-in face takes 14/13 and 20/21 of those heights.
const AtDensity smallLabelStandIn{14, 18, 24, 25, 15, 20},
    largeLabelStandIn{20, 26, 32, 33, 21, 30};
// -11 times 101/96 is -11.57, so 12 pixels (at 100, 11); times 138/96, 16.
const AtDensity windowFontPixels{11, 14, 17, 19, 12, 16}, textHeight{13, 16, 20, 22, 14, 19};
// The largest right and bottom edges of the controls on the window: the top panel's and the
// device block's right edge 713, the blocks' bottom edge 337.
const AtDensity extentWidth{713, 878, 1097, 1207, 768, 1042},
    extentHeight{337, 415, 518, 570, 363, 493};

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
    Screen screen{};  // the one this run asks for
    int density = 96; // the form's, by the density rule
};

void tst_Density::initTestCase() {
    // QT_FONT_DPI, or under Wine the display setting of the Wine prefix.
    const int fontDpi = qEnvironmentVariableIsSet("HANDSHAKE_WINE_DPI")
                            ? qEnvironmentVariableIntValue("HANDSHAKE_WINE_DPI")
                            : qEnvironmentVariableIntValue("QT_FONT_DPI");
    const auto asked = std::find_if(std::begin(screens), std::end(screens),
                                    [&](const Screen &known) { return known.fontDpi == fontDpi; });
    QVERIFY2(asked != std::end(screens),
             "run with QT_FONT_DPI 96/120/144/168/201/275 or HANDSHAKE_WINE_DPI 96/120/144/192");
    screen = *asked;
    density = screen.pixelsPerInch;
    Application->createForm(form);
}

void tst_Density::cleanupTestCase() {
    delete form;
}

void tst_Density::wholeDevicePixelsAndTheRestToTheForm() {
    // Qt alone would scale by 1.25, 1.5 or 1.75; whole pixels only leave it at 1, and the form
    // sees the screen's whole density instead. 2.09 and 2.86 become 2, and the form sees the
    // half that is left, rounded; at 192 dpi Qt scales by 2 and leaves 96.
    QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), screen.ratio);
    QCOMPARE(form->devicePixelRatio(), screen.ratio);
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
    for (const RescaledBox &stated : rescaledBoxes)
        QTest::newRow(stated.name) << stated.at(density);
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
