// Pictures stacked in one box, as the indicator groups stack them: what the window's backing store
// shows after their visibility changes, which of them gets painted, and which takes a click.
#include "platform/controls/TImage.h"

#include <QtTest>

namespace {

constexpr QRgb parentColour = qRgb(192, 192, 192), bottomColour = qRgb(0, 128, 0),
               topColour = qRgb(255, 0, 0);
// The box is a pixel wider and higher than the pictures; that strip always shows the parent.
const QRect box(10, 10, 9, 9);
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

    // What the window system was last given, not a fresh rendering of the widgets.
    QImage onScreen() const {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

class tst_Image : public QObject {
    Q_OBJECT

private slots:
    void repaintShowsTheTopmostVisiblePicture_data();
    void repaintShowsTheTopmostVisiblePicture();
    void smallerPictureLeavesTheParentsColourAround();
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
    QCOMPARE(QColor(screen.pixel(centre)), QColor(shown));
    QCOMPARE(QColor(screen.pixel(uncovered)), QColor(parentColour));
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
    QCOMPARE(QColor(stack.onScreen().pixel(uncovered)), QColor(topColour));
    stack.top->setPicture(solid(topColour));
    QCoreApplication::processEvents();
    const QImage screen = stack.onScreen();
    QCOMPARE(QColor(screen.pixel(centre)), QColor(topColour));
    // Neither the old picture nor the one under it shows beside the new one.
    QCOMPARE(QColor(screen.pixel(uncovered)), QColor(parentColour));
}

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    tst_Image test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_image.moc"
