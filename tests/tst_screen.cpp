// The window as the user sees it: every indicator picture pixel for pixel at its control's
// place, in every scene state. Run at a device pixel ratio of 1 and again with Qt scaling the
// window (QT_SCALE_FACTOR=2), where each picture pixel must become a solid block of its colour.
#include "Unit1.h"
#include "pictures/Pictures.h"

#include <QtTest>

#include <algorithm>

using Colour = TForm1::Colour;

namespace {

struct Scene {
    Colour bus, control, readiness, disc;
};

QRgb rgb(Colour colour) {
    switch (colour) {
    case Colour::Black:
        return pictures::black;
    case Colour::Green:
        return pictures::green;
    case Colour::Red:
        return pictures::red;
    }
    return 0;
}

// A picture as the window should show it, drawn here from the rasters rather than read back from
// the controls, so that a picture bound to the wrong control shows up too.
struct Placed {
    QRect control; // in client-area coordinates
    QImage picture;
    bool onWindow; // placed on the window itself, where the blocks lie above it
};

QList<Placed> placedPictures(const Scene &scene) {
    return {
        {{120, 72, 153, 265}, pictures::bus(rgb(scene.bus)), true},
        {{440, 168, 129, 9}, pictures::controlArrow(rgb(scene.control)), true},
        {{440, 264, 129, 9}, pictures::readinessArrow(rgb(scene.readiness)), true},
        {{568 + 40, 72 + 88, 65, 57}, pictures::disc(rgb(scene.disc)), false},
    };
}

// The processor, chip and device blocks.
const QRect blocks[] = {{16, 72, 105, 265}, {272, 72, 169, 265}, {568, 72, 145, 265}};

bool underABlock(const QPoint &at) {
    return std::any_of(std::begin(blocks), std::end(blocks),
                       [&](const QRect &block) { return block.contains(at); });
}

void select(TForm1 &form, const Scene &scene) {
    form.Select(TForm1::BusGroup, scene.bus);
    form.Select(TForm1::ControlLineGroup, scene.control);
    form.Select(TForm1::ReadinessLineGroup, scene.readiness);
    form.Select(TForm1::ObjectIndicatorGroup, scene.disc);
}

// What the client area shows in the scene, and what it shows with every picture hidden: the
// window's silver, the blocks and their contents, the reference for whatever a picture must not
// cover.
struct Screen {
    QImage shown, behind;
    int ratio; // device pixels per window pixel, each way
};

QImage grabClientArea(TForm1 &form) {
    return form.clientArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void showScene(TForm1 &form, const Scene &scene) {
    form.FormCreate(nullptr);
    select(form, scene);
    form.show();
}

Screen grabScreen(TForm1 &form) {
    Screen screen;
    screen.shown = grabClientArea(form);
    for (TImage *image : form.findChildren<TImage *>())
        image->hide();
    screen.behind = grabClientArea(form);
    screen.ratio = qRound(screen.shown.devicePixelRatio());
    return screen;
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

// The first few device pixels where `actual` differs from `expected`, named by window pixel.
QByteArray differences(const QImage &actual, const QImage &expected, const QRegion &area,
                       int ratio) {
    QByteArray report;
    int count = 0;
    for (const QRect &rect : area)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                forEachDevicePixel({x, y}, ratio, [&](const QPoint &device) {
                    const QRgb got = actual.pixel(device), want = expected.pixel(device);
                    if (got == want || ++count > 5)
                        return;
                    report += QString::asprintf("window (%d, %d) device (%d, %d): #%06x, expected "
                                                "#%06x; ",
                                                x, y, device.x(), device.y(), got & 0xffffff,
                                                want & 0xffffff)
                                  .toLatin1();
                });
    if (count > 0)
        report += QByteArray::number(count) + " device pixels differ";
    return report;
}

} // namespace

Q_DECLARE_METATYPE(Scene)

class tst_Screen : public QObject {
    Q_OBJECT

private slots:
    void windowShowsTheRasters_data();
    void windowShowsTheRasters();
    void edgesOfTheControls_data();
    void edgesOfTheControls();
};

void tst_Screen::windowShowsTheRasters_data() {
    QTest::addColumn<Scene>("scene");
    const Colour K = Colour::Black, G = Colour::Green, R = Colour::Red;
    QTest::newRow("Idle") << Scene{K, K, K, K};
    QTest::newRow("Ready") << Scene{K, K, G, G};
    QTest::newRow("Bus active") << Scene{G, K, G, G};
    QTest::newRow("Green phase") << Scene{G, G, G, G};
    QTest::newRow("Red phase") << Scene{G, R, G, R};
}

// The whole client area equals what lies behind the pictures with the scene's pictures laid on
// it: 1:1 from the control's top-left pixel, clipped to the control, each window pixel a solid
// block of device pixels, except where a block lies above a picture standing on the window.
void tst_Screen::windowShowsTheRasters() {
    QFETCH(Scene, scene);
    TForm1 form;
    showScene(form, scene);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const Screen screen = grabScreen(form);
    QCOMPARE(screen.shown.devicePixelRatio(), wantedRatio());
    QCOMPARE(screen.shown.size(), form.clientArea()->size() * screen.ratio);

    QImage expected = screen.behind;
    for (const Placed &placed : placedPictures(scene)) {
        const QRect drawn =
            placed.control & placed.picture.rect().translated(placed.control.topLeft());
        for (int y = drawn.top(); y <= drawn.bottom(); ++y)
            for (int x = drawn.left(); x <= drawn.right(); ++x) {
                if (placed.onWindow && underABlock({x, y}))
                    continue;
                const QRgb colour = placed.picture.pixel(QPoint(x, y) - placed.control.topLeft());
                forEachDevicePixel({x, y}, screen.ratio, [&](const QPoint &device) {
                    expected.setPixel(device, colour);
                });
            }
    }
    const QByteArray report = differences(
        screen.shown, expected, QRect(QPoint(0, 0), form.clientArea()->size()), screen.ratio);
    QVERIFY2(report.isEmpty(), report.constData());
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
    showScene(form, Scene{Colour::Green, Colour::Red, Colour::Green, Colour::Red});
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const Screen screen = grabScreen(form);
    QCOMPARE(screen.shown.devicePixelRatio(), wantedRatio());

    QImage expected = screen.behind; // Shows::Block: exactly what the block shows there
    if (shows != Shows::Block) {
        const QRgb face = form.Panel3->palette().color(form.Panel3->backgroundRole()).rgb();
        const QRgb colour = shows == Shows::Silver       ? pictures::silver
                            : shows == Shows::DeviceFace ? face
                            : shows == Shows::Green      ? pictures::green
                                                         : pictures::red;
        expected.fill(colour);
    }
    const QByteArray report = differences(screen.shown, expected, area, screen.ratio);
    QVERIFY2(report.isEmpty(), report.constData());
}

QTEST_MAIN(tst_Screen)

#include "tst_screen.moc"
