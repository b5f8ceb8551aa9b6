// The window in a real X server and window manager at the text densities that desktops set for
// 100, 125, 150, 175 and 200 % (Xft.dpi 96, 120, 144, 168 and 192, in the X resources before the
// program starts), at two that whole device pixels leave at a half (201 and 275), and at a scale
// factor a user forces (QT_SCALE_FACTOR): where the window opens,
// the density the form saw, and the pictures as the screen itself shows them.
#include "RescaledLayout.h"
#include "StatedPictures.h"
#include "Unit1.h"
#include "X11Tools.h"
#include "platform/application/TApplication.h"

#include <QScreen>
#include <QtTest>

#include <algorithm>
#include <set>

namespace {

struct Run {
    int xftDpi;
    QSize screen;           // device pixels
    QByteArray scaleFactor; // forced by the user; empty if not
    qreal ratio;            // device pixels per window pixel
    int pixelsPerInch;      // what the form sees
    QRect outer;            // window pixels, frame and caption bar included
    QSize extent;           // the client area's content: 713 x 337 unless rescaled
};

const Run runs[] = {
    {96, {1024, 768}, "", 1, 96, {192, 107, 744, 405}, {713, 337}},
    {120, {1024, 768}, "", 1, 120, {192, 107, 744, 405}, {878, 415}},
    {144, {1024, 768}, "", 1, 144, {192, 107, 744, 405}, {1097, 518}},
    // Whole device pixels only: 1.75 stays 1, and the form rescales its controls by 22/13.
    {168, {1920, 1080}, "", 1, 168, {192, 107, 744, 405}, {1207, 570}},
    // 960 x 540 window pixels: the stored box fits.
    {192, {1920, 1080}, "", 2, 96, {192, 107, 744, 405}, {713, 337}},
    // 2.09 and 2.86 become 2; the form reads the 100.5 and 137.5 dpi left over rounded, 101 and
    // 138, and rescales by 14/13 and 19/13.
    {201, {1920, 1080}, "", 2, 101, {192, 107, 744, 405}, {768, 363}},
    {275, {1920, 1080}, "", 2, 138, {192, 107, 744, 405}, {1042, 493}},
    // 640 x 512 window pixels: too narrow, so the window starts at the left edge; its bottom
    // edge ends exactly on the screen's.
    {192, {1280, 1024}, "", 2, 96, {0, 107, 744, 405}, {713, 337}},
    // 819 x 614 window pixels: moved left until its right edge is on the screen.
    {96, {1024, 768}, "1.25", 1.25, 96, {75, 107, 744, 405}, {713, 337}},
};

const Run *thisRun() {
    const QByteArray screen = qgetenv("XVFB_SCREEN");
    for (const Run &run : runs)
        if (qEnvironmentVariableIntValue("XFT_DPI") == run.xftDpi &&
            screen == QByteArray::number(run.screen.width()) + 'x' +
                          QByteArray::number(run.screen.height()) &&
            qgetenv("QT_SCALE_FACTOR") == run.scaleFactor)
            return &run;
    return nullptr;
}

using Colour = TForm1::Colour;
using Histogram = QMap<QRgb, int>;

QRgb rgb(Colour colour) {
    return colour == Colour::Black   ? stated::black
           : colour == Colour::Green ? stated::green
                                     : stated::red;
}

struct Scene {
    Colour bus, control, readiness, disc;
};

// A picture where the layout puts it: its control's box in the client area, and what lies above
// it there (the blocks over the ends of the pictures standing on the window).
struct Placed {
    const char *name;
    QRect control;
    QImage picture;
    QRegion covered;

    QRect pictureBox() const { return control & picture.rect().translated(control.topLeft()); }
    QRegion visible() const { return QRegion(pictureBox()) - covered; }
};

QList<Placed> placedPictures(const Scene &scene, int pixelsPerInch) {
    const auto box = [&](const char *name) { return rescaledBox(name, pixelsPerInch); };
    const QRegion blocks = QRegion(box("Panel1")) + box("Panel2") + box("Panel3");
    return {
        {"bus", box("main_black"), stated::bus(rgb(scene.bus)), blocks},
        {"control arrow", box("arow_black_r"), stated::controlArrow(rgb(scene.control)), blocks},
        {"readiness arrow", box("arow_green_l"), stated::readinessArrow(rgb(scene.readiness)),
         blocks},
        {"disc",
         box("red_circle").translated(box("Panel3").topLeft()),
         stated::disc(rgb(scene.disc)),
         {}},
    };
}

// What the screen shows of a picture's box, in device pixels, once the window has scrolled it
// into view. The tests grab until the screen shows what they expect and judge the grab that did:
// QTRY_* would grab once more after success, and could catch a repaint under way.
struct Shot {
    QImage image;
    QRect box; // the picture's box in the client area, window pixels
    qreal ratio;

    // The window pixel that a device pixel of the shot shows.
    QPoint windowPixel(int x, int y) const {
        return box.topLeft() + QPoint(int((x + 0.5) / ratio), int((y + 0.5) / ratio));
    }
};

Shot shoot(TForm1 &form, const QRect &box) {
    const QPoint centre = box.center();
    form.ensureVisible(centre.x(), centre.y(), box.width() / 2 + 1, box.height() / 2 + 1);
    QCoreApplication::processEvents();
    const QPoint global = form.clientArea()->mapToGlobal(box.topLeft());
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(),
                                                                      box.width(), box.height());
    return {shot.toImage().convertToFormat(QImage::Format_RGB32), box, shot.devicePixelRatio()};
}

// At a whole ratio every visible picture pixel must be a solid block of its own colour.
QByteArray differences(const Shot &shot, const Placed &placed) {
    QByteArray report;
    int count = 0;
    const QRegion visible = placed.visible();
    for (int y = 0; y < shot.image.height(); ++y)
        for (int x = 0; x < shot.image.width(); ++x) {
            const QPoint at = shot.windowPixel(x, y);
            if (!visible.contains(at))
                continue;
            const QRgb got = shot.image.pixel(x, y);
            const QRgb want = placed.picture.pixel(at - placed.control.topLeft());
            if (got != want && ++count <= 5)
                report += QString::asprintf("%s pixel (%d, %d): #%06x, expected #%06x; ",
                                            placed.name, (at - placed.control.topLeft()).x(),
                                            (at - placed.control.topLeft()).y(), got & 0xffffff,
                                            want & 0xffffff)
                              .toLatin1();
        }
    if (count > 0)
        report += QByteArray::number(count) + " device pixels differ";
    return report;
}

// Colours and their device pixels in the visible part of the picture; at a fractional ratio the
// border rows and columns, which Qt may round either way, are left out.
Histogram histogram(const Shot &shot, const Placed &placed, bool wholeRatio) {
    QRegion visible = placed.visible();
    if (!wholeRatio)
        for (const QRect &rect : placed.visible())
            visible -= QRegion(rect) - rect.adjusted(1, 1, -1, -1);
    Histogram counts;
    for (int y = 0; y < shot.image.height(); ++y)
        for (int x = 0; x < shot.image.width(); ++x)
            if (visible.contains(shot.windowPixel(x, y)))
                ++counts[shot.image.pixel(x, y)];
    return counts;
}

// The widths of the runs of `colour` along device row or column `line` of the shot.
std::set<int> runWidths(const QImage &image, QRgb colour, bool alongRow, int line, int from,
                        int to) {
    std::set<int> widths;
    int run = 0;
    for (int i = from; i <= to + 1; ++i) {
        const bool inside =
            i <= to && (alongRow ? image.pixel(i, line) : image.pixel(line, i)) == colour;
        if (inside) {
            ++run;
        } else if (run > 0) {
            widths.insert(run);
            run = 0;
        }
    }
    return widths;
}

QString joined(const std::set<int> &values) {
    QStringList parts;
    for (int value : values)
        parts << QString::number(value);
    return parts.join('/');
}

void select(TForm1 &form, const Scene &scene) {
    form.Select(TForm1::BusGroup, scene.bus);
    form.Select(TForm1::ControlLineGroup, scene.control);
    form.Select(TForm1::ReadinessLineGroup, scene.readiness);
    form.Select(TForm1::ObjectIndicatorGroup, scene.disc);
}

} // namespace

Q_DECLARE_METATYPE(Scene)

class tst_DensityX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensOnTheScreenAtItsDensity();
    void picturesArePixelExact_data();
    void picturesArePixelExact();
    void busAndDiscShowTheirCheckFigures_data();
    void busAndDiscShowTheirCheckFigures();
    void measured();

private:
    const Run *run = nullptr;
    TForm1 *form = nullptr;
    bool wholeRatio() const { return run->ratio == int(run->ratio); }
    void fitOnTheScreen();
};

void tst_DensityX11::initTestCase() {
    run = thisRun();
    QVERIFY2(run, "no expectations for this XFT_DPI, XVFB_SCREEN and QT_SCALE_FACTOR");
    Application->createForm(form);
    form->showAtDesignedPlace();
    QVERIFY(QTest::qWaitForWindowActive(form, windowManagerWaitMs));
}

void tst_DensityX11::cleanupTestCase() {
    delete form;
}

void tst_DensityX11::opensOnTheScreenAtItsDensity() {
    QCOMPARE(form->devicePixelRatio(), run->ratio);
    QCOMPARE(form->pixelsPerInch(), run->pixelsPerInch);
    QCOMPARE(form->clientArea()->size(), run->extent);
    QTRY_COMPARE(form->frameGeometry(), run->outer);
    // Whole on the screen where it fits; else at least its caption bar, from the top-left.
    const QRect area = form->screen()->availableGeometry();
    if (run->outer.width() <= area.width() && run->outer.height() <= area.height())
        QVERIFY(area.contains(form->frameGeometry()));
    else
        QVERIFY(area.contains(form->frameGeometry().topLeft()));
    const QMargins frame = form->windowHandle()->frameMargins();
    QCOMPARE(form->size(), run->outer.size().shrunkBy(frame));
}

// A window larger than the screen is made to fit it, as a user would, so that scrolling can bring
// every picture onto the screen.
void tst_DensityX11::fitOnTheScreen() {
    const QRect area = form->screen()->availableGeometry();
    if (area.contains(form->frameGeometry()))
        return;
    const QMargins frame = form->windowHandle()->frameMargins();
    form->resize(form->size().boundedTo(area.size().shrunkBy(frame)));
    QTRY_VERIFY(area.contains(form->frameGeometry()));
}

void tst_DensityX11::picturesArePixelExact_data() {
    QTest::addColumn<Scene>("scene");
    const Colour K = Colour::Black, G = Colour::Green, R = Colour::Red;
    // Between them every member of every group.
    QTest::newRow("Idle") << Scene{K, K, K, K};
    QTest::newRow("Green phase") << Scene{G, G, G, G};
    QTest::newRow("Red phase") << Scene{G, R, G, R};
}

// At a whole ratio every visible picture pixel is a solid block of device pixels of its colour;
// at a forced fractional one the picture's own colours are all the screen shows, never a blend.
void tst_DensityX11::picturesArePixelExact() {
    QFETCH(Scene, scene);
    fitOnTheScreen();
    select(*form, scene);
    for (const Placed &placed : placedPictures(scene, run->pixelsPerInch)) {
        if (wholeRatio()) {
            Shot shot;
            QByteArray report;
            QVERIFY2(QTest::qWaitFor([&] {
                         report = differences(shot = shoot(*form, placed.pictureBox()), placed);
                         return report.isEmpty();
                     }),
                     report.constData());
            QCOMPARE(shot.image.size(), placed.pictureBox().size() * run->ratio);
            continue;
        }
        std::set<QRgb> own;
        for (int y = 0; y < placed.picture.height(); ++y)
            for (int x = 0; x < placed.picture.width(); ++x)
                own.insert(placed.picture.pixel(x, y));
        const auto onlyOwnColours = [&] {
            const Histogram shown = histogram(shoot(*form, placed.pictureBox()), placed, false);
            return std::all_of(shown.keyBegin(), shown.keyEnd(),
                               [&](QRgb colour) { return own.count(colour) > 0; });
        };
        QVERIFY2(QTest::qWaitFor(onlyOwnColours), placed.name);
    }
}

void tst_DensityX11::busAndDiscShowTheirCheckFigures_data() {
    QTest::addColumn<Scene>("scene");
    QTest::addColumn<int>("picture"); // in placedPictures()
    QTest::addColumn<Histogram>("counts");
    const Colour K = Colour::Black, G = Colour::Green, R = Colour::Red;
    using namespace stated;
    // The whole pictures; what the blocks cover of them is taken off below.
    QTest::newRow("main_green") << Scene{G, K, K, K} << 0
                                << Histogram{{silver, 34171},  {green, 2780},   {black, 366},
                                             {paleGrey, 2339}, {darkGrey, 117}, {white, 91}};
    QTest::newRow("main_black") << Scene{K, K, K, K} << 0
                                << Histogram{{silver, 34171},
                                             {black, 3146},
                                             {paleGrey, 2339},
                                             {darkGrey, 117},
                                             {white, 91}};
    QTest::newRow("black_circle") << Scene{K, K, K, K} << 3
                                  << Histogram{{silver, 1773}, {black, 1811}};
    QTest::newRow("green_circle") << Scene{K, K, K, G} << 3
                                  << Histogram{{silver, 1773}, {green, 1811}};
    QTest::newRow("red_circle") << Scene{K, K, K, R} << 3 << Histogram{{silver, 1773}, {red, 1811}};
}

// Per colour, the device pixels on the screen are the check figures' pixels less those the blocks
// cover (the bus picture's column 0 under the processor block, columns 0 and 1 at 168 dpi), times
// the ratio squared.
void tst_DensityX11::busAndDiscShowTheirCheckFigures() {
    QFETCH(Scene, scene);
    QFETCH(int, picture);
    QFETCH(Histogram, counts);
    if (!wholeRatio())
        QSKIP("a fractional ratio gives a picture pixel a varying number of device pixels");
    fitOnTheScreen();
    select(*form, scene);
    const Placed placed = placedPictures(scene, run->pixelsPerInch).at(picture);
    for (const QRect &hidden : QRegion(placed.pictureBox()) & placed.covered)
        for (int y = hidden.top(); y <= hidden.bottom(); ++y)
            for (int x = hidden.left(); x <= hidden.right(); ++x)
                --counts[placed.picture.pixel(QPoint(x, y) - placed.control.topLeft())];
    const int blockArea = int(run->ratio * run->ratio);
    for (int &count : counts)
        count *= blockArea;
    Histogram shown;
    if (!QTest::qWaitFor([&] {
            return (shown = histogram(shoot(*form, placed.pictureBox()), placed, true)) == counts;
        }))
        QCOMPARE(shown, counts); // shows what differs
}

// For the record: what the screen shows in the Red phase at this density.
void tst_DensityX11::measured() {
    const Scene redPhase{Colour::Green, Colour::Red, Colour::Green, Colour::Red};
    fitOnTheScreen();
    select(*form, redPhase);
    QTest::qWait(200);
    QStringList colours;
    QString discRows, busStrokes;
    for (const Placed &placed : placedPictures(redPhase, run->pixelsPerInch)) {
        const Shot shot = shoot(*form, placed.pictureBox());
        const Histogram counts = histogram(shot, placed, true);
        colours << QString("%1 %2").arg(placed.name).arg(counts.size());
        if (QByteArray(placed.name) == "disc") {
            int rows = 0;
            for (int y = 0; y < shot.image.height(); ++y)
                rows +=
                    !runWidths(shot.image, stated::red, true, y, 0, shot.image.width() - 1).empty();
            discRows = QString("%1 rows, %2 pixels").arg(rows).arg(counts.value(stated::red));
        }
        if (QByteArray(placed.name) == "bus") {
            // The third glyph row of every text crosses only one-pixel stems; columns 88..99
            // cross the 3-pixel "DB" and "CB" lines.
            const QRect texts[] = {{67, 14, 13, 8},  {66, 51, 13, 8},  {66, 123, 14, 8},
                                   {21, 164, 13, 8}, {21, 179, 13, 8}, {21, 193, 13, 8},
                                   {21, 210, 13, 8}, {21, 226, 13, 8}, {21, 242, 13, 8},
                                   {51, 180, 13, 8}};
            std::set<int> stems, lines;
            for (const QRect &text : texts)
                for (int y = 0; y < shot.image.height(); ++y)
                    if (shot.windowPixel(0, y).y() - placed.control.top() == text.top() + 2)
                        stems.merge(runWidths(shot.image, stated::black, true, y,
                                              int(text.left() * run->ratio),
                                              int((text.right() + 1) * run->ratio)));
            for (int x = int(88 * run->ratio); x < int(100 * run->ratio); ++x)
                lines.merge(
                    runWidths(shot.image, stated::green, false, x, 0, int(70 * run->ratio)));
            busStrokes = QString("lettering %1, lines %2").arg(joined(stems), joined(lines));
        }
    }
    qInfo("ratio %g, %d dpi seen, outer %d,%d %dx%d, client %dx%d, rescaled %s; disc %s; "
          "colours: %s; bus strokes: %s",
          form->devicePixelRatio(), form->pixelsPerInch(), form->frameGeometry().x(),
          form->frameGeometry().y(), form->frameGeometry().width(), form->frameGeometry().height(),
          form->width(), form->height(),
          form->clientArea()->size() == QSize(713, 337) ? "no" : "yes", qPrintable(discRows),
          qPrintable(colours.join(", ")), qPrintable(busStrokes));
}

int main(int argc, char *argv[]) {
    TApplication application(argc, argv);
    tst_DensityX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_density_x11.moc"
