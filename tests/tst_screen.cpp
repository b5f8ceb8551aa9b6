// The window as the user sees it, pixel for pixel in every scene state, against what the layout
// states: the window's silver, the panels' faces and bevels, the labels opaque in their parents'
// colour, and the pictures drawn here from their stated elements. Run at a device pixel ratio of 1
// and again with Qt scaling the window (QT_SCALE_FACTOR 2 and 3), where each window pixel must
// become a solid block of its colour.
#include "StatedPictures.h"
#include "Unit1.h"

#include <QPushButton>
#include <QtTest>

using Colour = TForm1::Colour;

namespace {

struct Scene {
    Colour bus, control, readiness, disc;
};

QRgb rgb(Colour colour) {
    switch (colour) {
    case Colour::Black:
        return stated::black;
    case Colour::Green:
        return stated::green;
    case Colour::Red:
        return stated::red;
    }
    return 0;
}

// Boxes in client-area coordinates, as the component table places them at 96 dpi.
const QRect processorBlock{16, 72, 105, 265}, chipBlock{272, 72, 169, 265},
    deviceBlock{568, 72, 145, 265}, topPanel{16, 16, 697, 33};
const QRect busControl{120, 72, 153, 265}, controlArrowControl{440, 168, 129, 9},
    readinessArrowControl{440, 264, 129, 9}, discControl{568 + 40, 72 + 88, 65, 57};

struct StatedLabel {
    const char *name;
    QPoint topLeft; // in client-area coordinates
    QString caption;
    bool onWindow; // silver; otherwise on a panel's face
};

const StatedLabel labels[] = {
    {"Label13", {456, 144}, "\"Управление\"", true},
    {"Label14", {456, 240}, "\"Готовность\"", true},
    {"Label1", {16 + 32, 72 + 112}, "CPU", false},
    {"Label2", {272 + 64, 72 + 24}, "PPI", false},
    {"Label4", {272 + 56, 72 + 56}, "I8255", false},
    {"Label5", {272 + 8, 72 + 16}, "D", false},
    {"Label6", {272 + 8, 72 + 56}, "WR", false},
    {"Label7", {272 + 8, 72 + 80}, "RD", false},
    {"Label8", {272 + 8, 72 + 128}, "A1", false},
    {"Label9", {272 + 8, 72 + 152}, "A0", false},
    {"Label10", {272 + 8, 72 + 208}, "CS", false},
    {"Label11", {272 + 120, 72 + 88}, "PC(4)", false},
    {"Label12", {272 + 120, 72 + 192}, "PC(0)", false},
    {"Label3", {568 + 56, 72 + 24}, "OBJ", false},
    {"Label15", {16 + 296, 16 + 8}, "Скорость обмена данных с объектом ", false},
};

// The buttons and the spin box are the style's own drawing; only their boxes are stated.
const QRect styledControls[] = {
    {568 + 24, 72 + 200, 41, 41}, {568 + 80, 72 + 200, 41, 41}, {16 + 592, 16 + 8, 57, 22}};

void fill(QImage &image, const QRect &box, QRgb colour) {
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            image.setPixel(x, y, colour);
}

// A picture at its natural size from the control's top-left pixel, clipped to the control.
void place(QImage &image, const QRect &control, const QImage &picture) {
    const QRect drawn = control & picture.rect().translated(control.topLeft());
    for (int y = drawn.top(); y <= drawn.bottom(); ++y)
        for (int x = drawn.left(); x <= drawn.right(); ++x)
            image.setPixel(x, y, picture.pixel(QPoint(x, y) - control.topLeft()));
}

// A panel's face and its one-pixel raised bevel: highlight on the top row and the left column,
// shadow on the right column and the bottom row, the shadow owning the top-right and
// bottom-left corners.
void panel(QImage &image, const QRect &box, const QPalette &desktop) {
    const QRgb face = desktop.color(QPalette::Button).rgb();
    const QRgb highlight = desktop.color(QPalette::Light).rgb();
    const QRgb shadow = desktop.color(QPalette::Dark).rgb();
    fill(image, box, face);
    fill(image, QRect(box.left(), box.top(), box.width() - 1, 1), highlight);
    fill(image, QRect(box.left(), box.top(), 1, box.height() - 1), highlight);
    fill(image, QRect(box.right(), box.top(), 1, box.height()), shadow);
    fill(image, QRect(box.left(), box.bottom(), box.width(), 1), shadow);
}

// The client area as the layout states it, in window pixels. No rule fixes the pixels of the
// styled controls or of a caption's ink, so those are left out of the comparison; the ink box is
// the caption's tight bounding box drawn from the label's top-left corner, one pixel wider all
// round for the font's smoothing.
struct Expected {
    QImage image;
    QRegion unchecked;
    QList<QRect> inkBoxes;
};

Expected statedClientArea(const TForm1 &form, const Scene &scene) {
    const QPalette desktop = QGuiApplication::palette();
    Expected expected{QImage(713, 337, QImage::Format_RGB32), {}, {}};
    QImage &image = expected.image;
    image.fill(stated::silver);
    place(image, busControl, stated::bus(rgb(scene.bus)));
    place(image, controlArrowControl, stated::controlArrow(rgb(scene.control)));
    place(image, readinessArrowControl, stated::readinessArrow(rgb(scene.readiness)));
    for (const QRect &block : {processorBlock, chipBlock, deviceBlock, topPanel})
        panel(image, block, desktop);
    place(image, discControl, stated::disc(rgb(scene.disc)));
    for (const StatedLabel &label : labels) {
        const QFontMetrics metrics(form.findChild<TLabel *>(label.name)->font());
        const QRect box(label.topLeft,
                        QSize(metrics.horizontalAdvance(label.caption), metrics.height()));
        fill(image, box, label.onWindow ? stated::silver : desktop.color(QPalette::Button).rgb());
        const QRect ink = metrics.tightBoundingRect(label.caption)
                              .translated(label.topLeft + QPoint(0, metrics.ascent()))
                              .adjusted(-1, -1, 1, 1) &
                          box;
        expected.unchecked += ink;
        expected.inkBoxes << ink;
    }
    for (const QRect &control : styledControls)
        expected.unchecked += control;
    return expected;
}

void select(TForm1 &form, const Scene &scene) {
    form.Select(TForm1::BusGroup, scene.bus);
    form.Select(TForm1::ControlLineGroup, scene.control);
    form.Select(TForm1::ReadinessLineGroup, scene.readiness);
    form.Select(TForm1::ObjectIndicatorGroup, scene.disc);
}

struct Screen {
    QImage shown;
    int ratio; // device pixels per window pixel, each way
};

Screen showAndGrab(TForm1 &form, const Scene &scene) {
    form.FormCreate(nullptr);
    select(form, scene);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return {};
    const QImage shown = form.clientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return {shown, qRound(shown.devicePixelRatio())};
}

// The ratio the run asks for: under QT_SCALE_FACTOR the grab must really be scaled, or the block
// check proves nothing.
qreal wantedRatio() {
    return qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
               ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
               : 1.0;
}

// Every device pixel of the block that one window pixel becomes.
template <typename F> void forEachDevicePixel(const QPoint &at, int ratio, F &&f) {
    for (int dy = 0; dy < ratio; ++dy)
        for (int dx = 0; dx < ratio; ++dx)
            f(at * ratio + QPoint(dx, dy));
}

// The first few device pixels in `area` where the screen differs from the expected window pixel.
QByteArray differences(const Screen &screen, const Expected &expected, const QRegion &area) {
    QByteArray report;
    int count = 0;
    for (const QRect &rect : area)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (expected.unchecked.contains(QPoint(x, y)))
                    continue;
                const QRgb want = expected.image.pixel(x, y);
                forEachDevicePixel({x, y}, screen.ratio, [&](const QPoint &device) {
                    const QRgb got = screen.shown.pixel(device);
                    if (got == want || ++count > 5)
                        return;
                    report += QString::asprintf("window (%d, %d) device (%d, %d): #%06x, "
                                                "expected #%06x; ",
                                                x, y, device.x(), device.y(), got & 0xffffff,
                                                want & 0xffffff)
                                  .toLatin1();
                });
            }
    if (count > 0)
        report += QByteArray::number(count) + " device pixels differ";
    return report;
}

} // namespace

Q_DECLARE_METATYPE(Scene)

class tst_Screen : public QObject {
    Q_OBJECT

private slots:
    void windowShowsTheStatedLayout_data();
    void windowShowsTheStatedLayout();
    void captionsAreDrawnInTheirInkBoxes();
    void edgesOfTheControls_data();
    void edgesOfTheControls();
    void onlyTheFocusedButtonIsDrawnAsTheDefault_data();
    void onlyTheFocusedButtonIsDrawnAsTheDefault();
};

void tst_Screen::windowShowsTheStatedLayout_data() {
    QTest::addColumn<Scene>("scene");
    const Colour K = Colour::Black, G = Colour::Green, R = Colour::Red;
    QTest::newRow("Idle") << Scene{K, K, K, K};
    QTest::newRow("Ready") << Scene{K, K, G, G};
    QTest::newRow("Bus active") << Scene{G, K, G, G};
    QTest::newRow("Green phase") << Scene{G, G, G, G};
    QTest::newRow("Red phase") << Scene{G, R, G, R};
}

// Every pixel of the client area that a stated rule fixes: the pictures 1:1 from their controls'
// top-left pixels, clipped to the controls and lying under the blocks, the panels, the labels'
// boxes in their parents' colour and the window's silver around them.
void tst_Screen::windowShowsTheStatedLayout() {
    QFETCH(Scene, scene);
    TForm1 form;
    const Screen screen = showAndGrab(form, scene);
    QCOMPARE(screen.shown.devicePixelRatio(), wantedRatio());
    QCOMPARE(screen.shown.size(), QSize(713, 337) * screen.ratio);
    const Expected expected = statedClientArea(form, scene);
    const QByteArray report = differences(screen, expected, QRect(0, 0, 713, 337));
    QVERIFY2(report.isEmpty(), report.constData());
}

// The pixels left out above still hold each caption: some of them are far darker than the
// label's background.
void tst_Screen::captionsAreDrawnInTheirInkBoxes() {
    TForm1 form;
    const Screen screen = showAndGrab(form, Scene{});
    const Expected expected = statedClientArea(form, Scene{});
    for (const QRect &ink : expected.inkBoxes) {
        const QRect device(ink.topLeft() * screen.ratio, ink.size() * screen.ratio);
        int darkest = 255;
        for (int y = device.top(); y <= device.bottom(); ++y)
            for (int x = device.left(); x <= device.right(); ++x)
                darkest = std::min(darkest, qGray(screen.shown.pixel(x, y)));
        QVERIFY2(darkest < 64, qPrintable(QString("no ink in %1,%2 %3x%4")
                                              .arg(ink.x())
                                              .arg(ink.y())
                                              .arg(ink.width())
                                              .arg(ink.height())));
    }
}

// What shows on the controls' edges, stated directly in the Red phase: the bus and the readiness
// arrow green, the control arrow red.
enum class Shows { Silver, DeviceFace, Block, Green, Red };
Q_DECLARE_METATYPE(Shows)

void tst_Screen::edgesOfTheControls_data() {
    QTest::addColumn<QRegion>("area"); // window pixels, in client-area coordinates
    QTest::addColumn<Shows>("shows");

    // The bus control stands at (120, 72), 153 x 265; its picture is 151 x 264.
    QTest::newRow("bus control column 151, silver") << QRegion(271, 72, 1, 265) << Shows::Silver;
    QTest::newRow("bus control row 264, silver") << QRegion(121, 336, 151, 1) << Shows::Silver;
    // Column 0 holds the "DB" left tip and the square start of "AB".
    QTest::newRow("bus column 0 under the processor block")
        << QRegion(120, 72, 1, 265) << Shows::Block;
    QTest::newRow("bus control column 152 under the chip block")
        << QRegion(272, 72, 1, 265) << Shows::Block;
    QTest::newRow("DB left head from its 3-row column") << QRegion(121, 97, 1, 3) << Shows::Green;
    QTest::newRow("CB left tip in column 1") << QRegion(121, 135, 1, 1) << Shows::Green;
    QRegion column149Tips;
    for (int row : {26, 63, 85, 135, 157})
        column149Tips += QRect(120 + 149, 72 + row, 1, 1);
    QTest::newRow("DB, CB, AB and branch tips in column 149") << column149Tips << Shows::Green;
    QTest::newRow("decoder output tip in column 148")
        << QRegion(120 + 148, 72 + 218, 1, 1) << Shows::Green;
    QTest::newRow("column 149 beside the decoder output tip")
        << QRegion(120 + 149, 72 + 218, 1, 1) << Shows::Silver;

    // The arrow controls stand at (440, 168) and (440, 264), 129 x 9; their pictures are 129 x 11.
    QTest::newRow("arrow columns 0 and 128 under the chip and device blocks")
        << (QRegion(440, 168, 1, 9) + QRect(568, 168, 1, 9) + QRect(440, 264, 1, 9) +
            QRect(568, 264, 1, 9))
        << Shows::Block;
    QTest::newRow("control arrow head columns 125..127 up to the device block")
        << (QRegion(565, 170, 1, 7) + QRect(566, 171, 1, 5) + QRect(567, 172, 1, 3)) << Shows::Red;
    QTest::newRow("readiness arrow head columns 1..3 from the chip block")
        << (QRegion(441, 268, 1, 3) + QRect(442, 267, 1, 5) + QRect(443, 266, 1, 7))
        << Shows::Green;
    QTest::newRow("arrow rows 9 and 10 cut off")
        << (QRegion(441, 177, 127, 2) + QRect(441, 273, 127, 2)) << Shows::Silver;

    // The disc control stands at (608, 160) on the device block, 65 x 57; its picture 64 x 56.
    QTest::newRow("disc control column 64 and row 56, the block's face")
        << (QRegion(672, 160, 1, 57) + QRect(608, 216, 65, 1)) << Shows::DeviceFace;
    QTest::newRow("disc picture's own silver around the disc")
        << (QRegion(608, 160, 64, 7) + QRect(608, 212, 64, 4) + QRect(608, 160, 7, 56) +
            QRect(666, 160, 6, 56))
        << Shows::Silver;
}

void tst_Screen::edgesOfTheControls() {
    QFETCH(QRegion, area);
    QFETCH(Shows, shows);
    TForm1 form;
    const Scene redPhase{Colour::Green, Colour::Red, Colour::Green, Colour::Red};
    const Screen screen = showAndGrab(form, redPhase);
    QCOMPARE(screen.shown.devicePixelRatio(), wantedRatio());

    Expected expected = statedClientArea(form, redPhase); // Shows::Block: the stated panel
    if (shows != Shows::Block) {
        const QRgb colour = shows == Shows::Silver ? stated::silver
                            : shows == Shows::DeviceFace
                                ? QGuiApplication::palette().color(QPalette::Button).rgb()
                            : shows == Shows::Green ? stated::green
                                                    : stated::red;
        expected.image.fill(colour);
    }
    const QByteArray report = differences(screen, expected, area);
    QVERIFY2(report.isEmpty(), report.constData());
}

// A button is drawn as the default button while it has the focus, and only then, so the look tells
// a keyboard user which button Enter presses. Each button is compared with a push button of the
// same box, caption, font and colours drawn by the style, as the default or not.
void tst_Screen::onlyTheFocusedButtonIsDrawnAsTheDefault_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("Start focused") << "Button1";
    QTest::newRow("Stop focused") << "Button2";
    QTest::newRow("the spin box focused") << "SpinEdit1";
}

void tst_Screen::onlyTheFocusedButtonIsDrawnAsTheDefault() {
    QFETCH(QString, focus);
    TForm1 form;
    showAndGrab(form, Scene{});
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget *focused = form.findChild<QWidget *>(focus);
    focused->setFocus(Qt::TabFocusReason);
    QVERIFY(focused->hasFocus());

    const auto drawnByTheStyle = [](TButton *button, bool asDefault) {
        QPushButton plain(button->text(), button->parentWidget());
        plain.setGeometry(button->geometry());
        plain.setAutoDefault(true);
        plain.setDefault(asDefault);
        plain.setFocusPolicy(Qt::NoFocus);
        return plain.grab().toImage();
    };
    for (TButton *button : {form.Button1, form.Button2}) {
        const bool asDefault = button == focused;
        const QImage shown = button->grab().toImage();
        QVERIFY2(shown == drawnByTheStyle(button, asDefault),
                 qPrintable(button->text() + (asDefault ? " is not drawn as the default"
                                                        : " is drawn as the default")));
        // The two looks differ, or the comparison above proves nothing.
        QVERIFY(shown != drawnByTheStyle(button, !asDefault));
    }
}

QTEST_MAIN(tst_Screen)

#include "tst_screen.moc"
