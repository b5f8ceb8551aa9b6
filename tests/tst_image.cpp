// Pictures stacked in one box, as the indicator groups stack them: what the window's backing store
// shows after their visibility changes, which of them gets painted, and which takes a click.
#include "platform/controls/TImage.h"

#include <QtTest>

namespace {

constexpr QRgb parentColour = qRgb(192, 192, 192), bottomColour = qRgb(0, 128, 0),
               topColour = qRgb(255, 0, 0);
// The box is a pixel wider and higher than the pictures; that strip always shows the parent.
// Near the window's corner, so that it lies within a grab of a scaled window, which Qt's
// offscreen platform cuts to the window's size in device pixels.
const QRect box(4, 4, 9, 9);
const QPoint centre = box.topLeft() + QPoint(4, 4), uncovered = box.bottomRight();

QImage solid(QRgb colour, QSize size = {8, 8}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Counts the paint events a picture gets.
struct PaintCount : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

struct Stack {
    QWidget window;
    TImage *bottom, *top; // created in this order, so the top one lies above
    PaintCount bottomPaints, topPaints;

    Stack() {
        window.resize(40, 40);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, parentColour);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        for (TImage **image : {&bottom, &top}) {
            *image = new TImage(&window);
            (*image)->setGeometry(box);
        }
        bottom->setPicture(solid(bottomColour));
        top->setPicture(solid(topColour));
        bottom->installEventFilter(&bottomPaints);
        top->installEventFilter(&topPaints);
        window.show();
    }

    // What the window system was last given, not a fresh rendering of the widgets: in device
    // pixels, so on a scaled display each pixel of the window is a block of them.
    QImage onScreen() const {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    int ratio() const { return qRound(window.devicePixelRatioF()); }
    // The colour of the window's pixel, read at the top-left of its block.
    QColor colourAt(const QImage &screen, QPoint pixel) const {
        return QColor(screen.pixel(pixel * ratio()));
    }
};

} // namespace

class tst_Image : public QObject {
    Q_OBJECT

private slots:
    void repaintShowsTheTopmostVisiblePicture_data();
    void repaintShowsTheTopmostVisiblePicture();
    void smallerPictureLeavesTheParentsColourAround();
    void eachPixelShowsAsASolidBlock();
};

void tst_Image::repaintShowsTheTopmostVisiblePicture_data() {
    QTest::addColumn<bool>("bottomVisible");
    QTest::addColumn<bool>("topVisible");
    QTest::addColumn<QRgb>("shown");
    QTest::newRow("both: the top one") << true << true << topColour;
    QTest::newRow("top hidden: the bottom one") << true << false << bottomColour;
    QTest::newRow("bottom hidden: the top one") << false << true << topColour;
    QTest::newRow("both hidden: the parent") << false << false << parentColour;
}

void tst_Image::repaintShowsTheTopmostVisiblePicture() {
    QFETCH(bool, bottomVisible);
    QFETCH(bool, topVisible);
    QFETCH(QRgb, shown);
    Stack stack;
    QVERIFY(QTest::qWaitForWindowExposed(&stack.window));
    // From the state opposite to the one wanted, so every picture that ends visible was hidden
    // on the way and has to come back by the repaint alone.
    stack.bottom->setVisible(!bottomVisible);
    stack.top->setVisible(!topVisible);
    QCoreApplication::processEvents();
    stack.bottom->setVisible(bottomVisible);
    stack.top->setVisible(topVisible);
    stack.bottomPaints.count = stack.topPaints.count = 0;
    QCoreApplication::processEvents();

    const QImage screen = stack.onScreen();
    QCOMPARE(stack.colourAt(screen, centre), QColor(shown));
    QCOMPARE(stack.colourAt(screen, uncovered), QColor(parentColour));
    // Whichever of them is shown, the box is repainted once, by the topmost picture: the one
    // under it is never painted on its own.
    if (bottomVisible || topVisible) {
        QCOMPARE(stack.topPaints.count, 1);
        QCOMPARE(stack.bottomPaints.count, 0);
    }
    // A click goes to the topmost visible picture, or through to the parent.
    QWidget *const clicked = stack.window.childAt(centre);
    QCOMPARE(clicked, topVisible ? stack.top : bottomVisible ? stack.bottom : nullptr);
}

void tst_Image::smallerPictureLeavesTheParentsColourAround() {
    Stack stack;
    stack.top->setPicture(solid(topColour, box.size()));
    QVERIFY(QTest::qWaitForWindowExposed(&stack.window));
    QCOMPARE(stack.colourAt(stack.onScreen(), uncovered), QColor(topColour));
    stack.top->setPicture(solid(topColour));
    QCoreApplication::processEvents();
    const QImage screen = stack.onScreen();
    QCOMPARE(stack.colourAt(screen, centre), QColor(topColour));
    // Neither the old picture nor the one under it shows beside the new one.
    QCOMPARE(stack.colourAt(screen, uncovered), QColor(parentColour));
}

void tst_Image::eachPixelShowsAsASolidBlock() {
    Stack stack;
    QImage checked(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < checked.height(); ++y)
        for (int x = 0; x < checked.width(); ++x)
            checked.setPixel(x, y, (x + y) % 2 ? topColour : bottomColour);
    stack.top->setPicture(checked);
    QVERIFY(QTest::qWaitForWindowExposed(&stack.window));
    // Device pixels to a pixel: 1, or the scale factor the run forces.
    const QImage screen = stack.onScreen();
    const int ratio = stack.ratio();
    QVERIFY(ratio >= 1);
    for (int y = 0; y < checked.height(); ++y)
        for (int x = 0; x < checked.width(); ++x)
            for (int dy = 0; dy < ratio; ++dy)
                for (int dx = 0; dx < ratio; ++dx)
                    QCOMPARE(QColor(screen.pixel((box.x() + x) * ratio + dx,
                                                 (box.y() + y) * ratio + dy)),
                             QColor(checked.pixel(x, y)));
}

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    tst_Image test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_image.moc"
