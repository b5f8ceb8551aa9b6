// The window's layout as loaded: every component's kind, parent, place, caption, font, stacking
// and the keyboard's tab chain.
#include "Unit1.h"
#include "platform/application/TApplication.h"
#include "platform/layout/DensityRule.h"
#include "platform/layout/FormLoader.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QtTest>

// Loads one form and compares what it finds there with the stored figures written out here as
// tables. All the form tests share that form, and Qt Test runs the slots in the order declared, so
// those that need it as loaded come first and the two that resize and show it come after them.
// Most data rows carry an object's name as their tag, by which the test looks the object up. The
// last tests leave the form alone and call the scaling functions directly, with sizes and
// densities chosen to meet the rounding cases.
class tst_Layout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void components_data();
    void components();
    void labelsSizeToTheirText_data();
    void labelsSizeToTheirText();
    void windowFontHasTheLayoutsTextHeight();
    void referencesAreTheNamedComponents();
    void timersAreDisabledAt400();
    void spinBoxShowsItsValue();
    void windowedControlsLieAboveLabelsAndPictures();
    void tabChainGoesStartStopSpinBox();
    void windowSettings();
    void scrolledExtentIsTheControlsExtent();
    void scrollBarsShowWhileTheClientIsSmaller_data();
    void scrollBarsShowWhileTheClientIsSmaller();
    void controlsStayPutInALargeWindow();
    void roundingIsHalvesAwayFromZero_data();
    void roundingIsHalvesAwayFromZero();
    void rescaledBoxesStayAdjacent();
    void densityScalesTheWindowFontFirst_data();
    void densityScalesTheWindowFontFirst();

private:
    // Owned by this test: created once in initTestCase and deleted in cleanupTestCase, which runs
    // inside qExec and so while main's application object still lives, as widgets need. Changes
    // made to it by one test stay for the next.
    TForm1 *form = nullptr;
};

// The form is built but not shown, so until the scroll bar test shows it isVisible() is false for
// all its widgets. The tests before that ask isHidden() or isVisibleTo(form) instead.
void tst_Layout::initTestCase() {
    form = new TForm1;
}

void tst_Layout::cleanupTestCase() {
    delete form;
}

namespace {

// Turns a widget's parent into the name the data rows use. The client area counts as the window
// itself, and a parent without an object name is reported as the top panel. The widget must have a
// parent.
QString parentName(const QWidget *widget, const TForm1 *form) {
    const QWidget *parent = widget->parentWidget();
    if (parent == form->clientArea())
        return QStringLiteral("window");
    return parent->objectName().isEmpty() ? QStringLiteral("Top panel") : parent->objectName();
}

// The top panel has no object name, so findChild cannot ask for it; it is recognised as the
// nameless panel directly on the client area. Null if there is none, which components() reports as
// a failed row.
QWidget *topPanel(const TForm1 *form) {
    for (auto *panel : form->clientArea()->findChildren<TPanel *>(Qt::FindDirectChildrenOnly))
        if (panel->objectName().isEmpty())
            return panel;
    return nullptr;
}

} // namespace

// The row's tag is the object name that components() looks up. Boxes are relative to the parent:
// Label3 at 56 in Panel3, which starts at 568, lies at 624 in the window.
void tst_Layout::components_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("box"); // labels: stored left and top; their size is tested apart
    QTest::addColumn<QString>("caption");

    const QString image = "TImage", label = "TLabel", panel = "TPanel", button = "TButton";
    // Neighbouring boxes share one column. The bus covers columns 120 to 272, while Panel1 ends at
    // 16 + 105 - 1 = 120 and Panel2 begins at 272; the arrows at 440 to 568 meet Panel2 and Panel3
    // in the same way. Pictures with equal boxes are the states of one indicator, stacked.
    QTest::newRow("main_black") << image << "window" << QRect(120, 72, 153, 265) << "";
    QTest::newRow("main_green") << image << "window" << QRect(120, 72, 153, 265) << "";
    QTest::newRow("arow_black_r") << image << "window" << QRect(440, 168, 129, 9) << "";
    QTest::newRow("arow_green_r") << image << "window" << QRect(440, 168, 129, 9) << "";
    QTest::newRow("arow_red_r") << image << "window" << QRect(440, 168, 129, 9) << "";
    QTest::newRow("arow_black_l") << image << "window" << QRect(440, 264, 129, 9) << "";
    QTest::newRow("arow_green_l") << image << "window" << QRect(440, 264, 129, 9) << "";
    QTest::newRow("Label13") << label << "window" << QRect(456, 144, 0, 0) << "\"Управление\"";
    QTest::newRow("Label14") << label << "window" << QRect(456, 240, 0, 0) << "\"Готовность\"";
    QTest::newRow("Panel1") << panel << "window" << QRect(16, 72, 105, 265) << "";
    QTest::newRow("Label1") << label << "Panel1" << QRect(32, 112, 0, 0) << "CPU";
    QTest::newRow("Panel2") << panel << "window" << QRect(272, 72, 169, 265) << "";
    QTest::newRow("Label2") << label << "Panel2" << QRect(64, 24, 0, 0) << "PPI";
    QTest::newRow("Label4") << label << "Panel2" << QRect(56, 56, 0, 0) << "I8255";
    QTest::newRow("Label5") << label << "Panel2" << QRect(8, 16, 0, 0) << "D";
    QTest::newRow("Label6") << label << "Panel2" << QRect(8, 56, 0, 0) << "WR";
    QTest::newRow("Label7") << label << "Panel2" << QRect(8, 80, 0, 0) << "RD";
    QTest::newRow("Label8") << label << "Panel2" << QRect(8, 128, 0, 0) << "A1";
    QTest::newRow("Label9") << label << "Panel2" << QRect(8, 152, 0, 0) << "A0";
    QTest::newRow("Label10") << label << "Panel2" << QRect(8, 208, 0, 0) << "CS";
    QTest::newRow("Label11") << label << "Panel2" << QRect(120, 88, 0, 0) << "PC(4)";
    QTest::newRow("Label12") << label << "Panel2" << QRect(120, 192, 0, 0) << "PC(0)";
    QTest::newRow("Panel3") << panel << "window" << QRect(568, 72, 145, 265) << "";
    QTest::newRow("Label3") << label << "Panel3" << QRect(56, 24, 0, 0) << "OBJ";
    QTest::newRow("black_circle") << image << "Panel3" << QRect(40, 88, 65, 57) << "";
    QTest::newRow("green_circle") << image << "Panel3" << QRect(40, 88, 65, 57) << "";
    QTest::newRow("red_circle") << image << "Panel3" << QRect(40, 88, 65, 57) << "";
    QTest::newRow("Button1") << button << "Panel3" << QRect(24, 200, 41, 41) << "Start";
    QTest::newRow("Button2") << button << "Panel3" << QRect(80, 200, 41, 41) << "Stop";
    // This tag is no object name; components() and parentName() both use it for the nameless
    // panel, so the three spellings must agree.
    QTest::newRow("Top panel") << panel << "window" << QRect(16, 16, 697, 33) << "";
    QTest::newRow("Label15") << label << "Top panel" << QRect(296, 8, 0, 0)
                             << "Скорость обмена данных с объектом ";
    QTest::newRow("SpinEdit1") << "TSpinEdit"
                               << "Top panel" << QRect(592, 8, 57, 22) << "";
}

void tst_Layout::components() {
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, box);
    QFETCH(QString, caption);

    const QString name = QTest::currentDataTag();
    // findChild searches all levels, so a control inside a panel is found as well as one directly
    // on the window; its parent is checked separately below.
    QWidget *widget = name == "Top panel" ? topPanel(form) : form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // The class name is that of the object's own class, so a subclass would not pass. A failed
    // QCOMPARE leaves the function, which is why the static_cast to TLabel further down is reached
    // only for a real label.
    QCOMPARE(widget->metaObject()->className(), kind);
    QCOMPARE(parentName(widget, form), parent);
    // isHidden() tells whether the widget itself was hidden, whatever the state of the window. All
    // the pictures of a stack pass, since loading hides none of them.
    QVERIFY(!widget->isHidden());
    QVERIFY(widget->isEnabled());
    // For a label this is the whole check of the box: the 0 x 0 size in its row is a filler and is
    // not compared.
    QCOMPARE(widget->pos(), box.topLeft());
    if (kind == "TLabel") {
        QCOMPARE(static_cast<TLabel *>(widget)->caption(), caption);
        QVERIFY(widget->font().bold());
    } else {
        QCOMPARE(widget->size(), box.size());
        if (auto *button = qobject_cast<TButton *>(widget))
            QCOMPARE(button->text(), caption);
        // Everything but the labels takes the window's font.
        QCOMPARE(widget->font(), form->font());
    }
}

// Widths and heights stored in the layout, against which the size computed from the font in use is
// measured. The tags are again object names.
void tst_Layout::labelsSizeToTheirText_data() {
    QTest::addColumn<int>("storedWidth");
    QTest::addColumn<int>("storedHeight");
    const std::pair<const char *, QSize> labels[] = {
        {"Label1", {42, 24}},   {"Label2", {32, 24}},  {"Label3", {40, 24}},  {"Label4", {50, 24}},
        {"Label5", {12, 16}},   {"Label6", {26, 16}},  {"Label7", {23, 16}},  {"Label8", {19, 16}},
        {"Label9", {19, 16}},   {"Label10", {21, 16}}, {"Label11", {39, 16}}, {"Label12", {39, 16}},
        {"Label13", {104, 16}}, {"Label14", {98, 16}}, {"Label15", {278, 16}}};
    for (const auto &[name, size] : labels)
        QTest::newRow(name) << size.width() << size.height();
}

void tst_Layout::labelsSizeToTheirText() {
    QFETCH(int, storedWidth);
    QFETCH(int, storedHeight);
    auto *label = form->findChild<TLabel *>(QTest::currentDataTag());
    const QFontMetrics metrics(label->font());
    // The trailing space and the quote characters count too.
    QCOMPARE(label->width(), metrics.horizontalAdvance(label->caption()));
    // One line of text high, without margins, just as the width above is the bare advance of the
    // caption.
    QCOMPARE(label->height(), metrics.height());
    // The stand-in fonts have the stored cells, and widths close to the stored ones ("I8255" is
    // the widest apart, 7 pixels wider, still clear of its neighbours).
    QCOMPARE(label->height(), storedHeight);
    // The width may differ because the font may, but within limits: Label4, stored as 50, passes
    // from 45 to 57. The height checked above has no such leeway.
    QVERIFY2(label->width() - storedWidth >= -5 && label->width() - storedWidth <= 7,
             qPrintable(QString("width %1, stored %2").arg(label->width()).arg(storedWidth)));
}

void tst_Layout::windowFontHasTheLayoutsTextHeight() {
    // 13 at 96 dpi: the layout is not rescaled, so every control keeps its stored box.
    QCOMPARE(QFontMetrics(form->font()).height(), 13);
    // The spin caption must stay clear of the spin box it names.
    QVERIFY(form->Label15->geometry().right() < form->SpinEdit1->geometry().left());
}

// Checks the form's members against the object tree from both sides: the member is set and carries
// its own name, and a search for that name finds the very same object. Two members swapped, or a
// second object of the same name found first, would fail. The list holds QObject pointers because
// the timers are not widgets.
void tst_Layout::referencesAreTheNamedComponents() {
    const std::pair<QObject *, const char *> references[] = {{form->Panel1, "Panel1"},
                                                             {form->Panel2, "Panel2"},
                                                             {form->Panel3, "Panel3"},
                                                             {form->Label1, "Label1"},
                                                             {form->Label2, "Label2"},
                                                             {form->Label3, "Label3"},
                                                             {form->Label4, "Label4"},
                                                             {form->Label5, "Label5"},
                                                             {form->Label6, "Label6"},
                                                             {form->Label7, "Label7"},
                                                             {form->Label8, "Label8"},
                                                             {form->Label9, "Label9"},
                                                             {form->Label10, "Label10"},
                                                             {form->Label11, "Label11"},
                                                             {form->Label12, "Label12"},
                                                             {form->main_black, "main_black"},
                                                             {form->main_green, "main_green"},
                                                             {form->arow_black_r, "arow_black_r"},
                                                             {form->arow_green_r, "arow_green_r"},
                                                             {form->arow_red_r, "arow_red_r"},
                                                             {form->arow_black_l, "arow_black_l"},
                                                             {form->arow_green_l, "arow_green_l"},
                                                             {form->Label13, "Label13"},
                                                             {form->Label14, "Label14"},
                                                             {form->Button1, "Button1"},
                                                             {form->Button2, "Button2"},
                                                             {form->black_circle, "black_circle"},
                                                             {form->green_circle, "green_circle"},
                                                             {form->red_circle, "red_circle"},
                                                             {form->Label15, "Label15"},
                                                             {form->SpinEdit1, "SpinEdit1"},
                                                             {form->Timer1, "Timer1"},
                                                             {form->Timer2, "Timer2"},
                                                             {form->Timer3, "Timer3"}};
    for (const auto &[object, name] : references) {
        // Comes first because the next line dereferences the pointer; the name is the failure
        // message, as a null member cannot tell its own.
        QVERIFY2(object, name);
        QCOMPARE(object->objectName(), QString(name));
        QCOMPARE(form->findChild<QObject *>(name), object);
    }
}

// The timers must be off once the form is loaded, so that nothing starts to change before a user
// acts. Their parent is the form, which therefore deletes them with itself.
void tst_Layout::timersAreDisabledAt400() {
    for (const TTimer *timer : {form->Timer1, form->Timer2, form->Timer3}) {
        QVERIFY(!timer->enabled());
        QCOMPARE(timer->interval(), 400u);
        QCOMPARE(timer->parent(), form);
    }
}

void tst_Layout::spinBoxShowsItsValue() {
    QCOMPARE(form->SpinEdit1->text(), QString("400"));
    QCOMPARE(form->SpinEdit1->value(), 400);
    QCOMPARE(form->SpinEdit1->increment(), 10);
    // Both limits are 0 while the value is 400, so equal limits must not clamp it: a range taken
    // literally from 0 to 0 would turn the value into 0.
    QCOMPARE(form->SpinEdit1->minValue(), 0);
    QCOMPARE(form->SpinEdit1->maxValue(), 0);
}

void tst_Layout::windowedControlsLieAboveLabelsAndPictures() {
    // Children are stacked bottom to top in the order of children(); the expected order is the
    // labels and pictures in creation order, then the windowed controls in creation order.
    const auto stack = [](QWidget *parent) {
        QStringList names;
        for (QObject *child : parent->children())
            if (child->isWidgetType())
                names << (child->objectName().isEmpty() ? "Top panel" : child->objectName());
        return names;
    };
    QCOMPARE(stack(form->clientArea()),
             QStringList({"main_black", "main_green", "arow_black_r", "arow_green_r", "arow_red_r",
                          "arow_black_l", "arow_green_l", "Label13", "Label14", "Panel1", "Panel2",
                          "Panel3", "Top panel"}));
    // Creation order alone decides among the three circles, so with all of them visible the red
    // one covers the others.
    QCOMPARE(stack(form->Panel3), QStringList({"Label3", "black_circle", "green_circle",
                                               "red_circle", "Button1", "Button2"}));
}

// Follows Qt's focus chain, which is a ring through all the widgets of the window, once round from
// the Start button, and keeps those the Tab key would stop at.
void tst_Layout::tabChainGoesStartStopSpinBox() {
    QStringList chain;
    QWidget *widget = form->Button1;
    do {
        // Leaves out widgets that Tab passes over, that hand their focus to another, or that would
        // stay hidden when the form shows. isVisibleTo(form) is needed because the form itself is
        // not shown yet.
        if (widget->focusPolicy() & Qt::TabFocus && !widget->focusProxy() &&
            widget->isVisibleTo(form)) {
            QWidget *stop = widget;
            // Climbs from the widget that takes the focus to the control lying directly on a
            // panel, so that an inner part of the spin box is listed as SpinEdit1. A control with
            // two separate stops would appear twice and fail the comparison.
            while (stop->parentWidget() && !qobject_cast<TPanel *>(stop->parentWidget()))
                stop = stop->parentWidget();
            chain << stop->objectName();
        }
        widget = widget->nextInFocusChain();
    } while (widget != form->Button1);
    QCOMPARE(chain, QStringList({"Button1", "Button2", "SpinEdit1"}));
    // The focus widget is remembered inside the window before it is shown, so Start has the
    // keyboard from the beginning.
    QCOMPARE(form->focusWidget(), form->Button1);
    // A panel taking the focus on a click would draw it away from the control being used.
    for (QWidget *panel :
         {static_cast<QWidget *>(form->Panel1), static_cast<QWidget *>(form->Panel2),
          static_cast<QWidget *>(form->Panel3), topPanel(form)})
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
}

void tst_Layout::windowSettings() {
    QCOMPARE(form->windowTitle(), QString("Form1"));
    QCOMPARE(form->designedFrame(), QRect(192, 107, 744, 405));
    QCOMPARE(form->clientArea()->palette().color(QPalette::Window), QColor(192, 192, 192));
    // The viewport is checked too, because it is what shows around the client area when the window
    // is larger than the controls' extent.
    QCOMPARE(form->viewport()->palette().color(QPalette::Window), QColor(192, 192, 192));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);
    QCOMPARE(form->focusPolicy(), Qt::NoFocus);
}

// The extent reaches to the furthest right and bottom edges of the controls: 568 + 145 = 713 and
// 72 + 265 = 337. No margin is added, and the scroll bar rows below are built around these two
// numbers.
void tst_Layout::scrolledExtentIsTheControlsExtent() {
    QCOMPARE(form->clientArea()->size(), QSize(713, 337));
}

void tst_Layout::scrollBarsShowWhileTheClientIsSmaller_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::newRow("exactly the extent") << QSize(713, 337) << false << false;
    QTest::newRow("stored size") << QSize(742, 380) << false << false;
    // One bar takes room from the other direction, so both show together at the edge.
    QTest::newRow("one pixel narrower") << QSize(712, 337) << true << true;
    QTest::newRow("one pixel lower") << QSize(713, 336) << true << true;
    QTest::newRow("both smaller") << QSize(712, 336) << true << true;
    // The horizontal bar takes some of the height, but 500 leaves well over the 337 needed, so no
    // second bar follows. The next row is the same case turned round, with 900 against 713.
    QTest::newRow("narrow but tall") << QSize(600, 500) << true << false;
    QTest::newRow("low but wide") << QSize(900, 200) << false << true;
}

// The rows use the same form one after another, so a bar left by one row has to go again where the
// next has no need of it.
void tst_Layout::scrollBarsShowWhileTheClientIsSmaller() {
    QFETCH(QSize, client);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    form->resize(client);
    // A bar counts as visible only in a shown window, and the layout that decides on the bars is
    // settled by events; hence show and processEvents before the checks.
    form->show();
    QCoreApplication::processEvents();
    QCOMPARE(form->horizontalScrollBar()->isVisible(), horizontal);
    QCOMPARE(form->verticalScrollBar()->isVisible(), vertical);
    // Keeps the scroll bar out of the tab chain even while it shows; the chain test ran with the
    // window not yet shown.
    QCOMPARE(form->horizontalScrollBar()->focusPolicy() & Qt::TabFocus, 0);
}

// A larger window must neither stretch, move nor centre the controls. The client area stays at the
// origin and the rest is filled by the background.
void tst_Layout::controlsStayPutInALargeWindow() {
    form->resize(1600, 1000);
    form->show();
    QCoreApplication::processEvents();
    QCOMPARE(form->Panel3->geometry(), QRect(568, 72, 145, 265));
    QCOMPARE(form->clientArea()->pos(), QPoint(0, 0));
    QImage frame(form->size(), QImage::Format_RGB32);
    // Renders the form into an image, so the result does not depend on the screen's size. Of the
    // points below, (713, 337) is the first pixel beyond both edges of the extent and (1599, 999)
    // the window's last.
    form->render(&frame);
    // Beyond the controls the window shows silver, right and below.
    for (const QPoint point :
         {QPoint(1000, 100), QPoint(100, 900), QPoint(1599, 999), QPoint(713, 337)})
        QCOMPARE(QColor(frame.pixel(point)), QColor(192, 192, 192));
}

// Expected results of value * num / den, with the exact quotient beside the row. Integer division
// would cut -13.75 to -13, and adding a half before rounding down would turn -19.5 into -19, so
// the negative rows tell these methods apart.
void tst_Layout::roundingIsHalvesAwayFromZero_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("num");
    QTest::addColumn<int>("den");
    QTest::addColumn<int>("rounded");
    QTest::newRow("-11 at 120 dpi") << -11 << 120 << 96 << -14;   // -13.75
    QTest::newRow("half up") << 13 << 3 << 2 << 20;               // 19.5
    QTest::newRow("half down, negative") << -13 << 3 << 2 << -20; // -19.5
    QTest::newRow("below half") << 10 << 16 << 13 << 12;          // 12.31
    QTest::newRow("unchanged") << 713 << 13 << 13 << 713;
}

void tst_Layout::roundingIsHalvesAwayFromZero() {
    QFETCH(int, value);
    QFETCH(int, num);
    QFETCH(int, den);
    QFETCH(int, rounded);
    QCOMPARE(scaleRounded(value, num, den), rounded);
}

void tst_Layout::rescaledBoxesStayAdjacent() {
    // The bus control's last column lies under the chip block's first column; edges scaled
    // on their own keep that one-column overlap instead of opening a gap.
    const QRect bus = scaleBox({120, 72, 153, 265}, 17, 13);
    const QRect chip = scaleBox({272, 72, 169, 265}, 17, 13);
    QCOMPARE(bus, QRect(157, 94, 200, 347));
    QCOMPARE(bus.right(), chip.left());
}

// The font height is scaled by the density over the stored 96: 11 * 120 / 96 = 13.75 gives 14.
void tst_Layout::densityScalesTheWindowFontFirst_data() {
    QTest::addColumn<int>("pixelsPerInch");
    QTest::addColumn<int>("fontHeight");
    QTest::newRow("96 dpi: as stored") << 96 << 11;
    QTest::newRow("120 dpi") << 120 << 14;
    QTest::newRow("144 dpi") << 144 << 17; // 16.5 rounds away from zero
}

void tst_Layout::densityScalesTheWindowFontFirst() {
    QFETCH(int, pixelsPerInch);
    QFETCH(int, fontHeight);
    const TFont stored{"MS Sans Serif", 11, false, "DejaVu Sans", 11};
    // The settings hold a pointer to the font, so it has to outlive them. They describe a layout
    // made at 96 dpi with a text height of 13.
    const FormSettings settings{.caption = "",
                                .outerFrame = {},
                                .colour = {},
                                .font = &stored,
                                .pixelsPerInch = 96,
                                .textHeight = 13,
                                .onCreate = nullptr};
    const DensityAdaptation adapted = adaptToDensity(settings, pixelsPerInch);
    QCOMPARE(adapted.windowFont.height, fontHeight);
    // The new text height is measured from the scaled font, not computed from the old one, so it
    // depends on the font found. That is why above 96 dpi the test asks only for more than 13.
    QCOMPARE(adapted.textHeight, QFontMetrics(adapted.windowFont.toQFont()).height());
    if (pixelsPerInch == 96)
        QCOMPARE(adapted.textHeight, 13); // so nothing is rescaled
    else
        QVERIFY(adapted.textHeight > 13);
}

// The program's own application object: it brings the fonts where the system has none.
int main(int argc, char *argv[]) {
    // Must exist before the tests create fonts or widgets. The value qExec returns becomes the
    // exit code, which is not zero when a test fails.
    TApplication application(argc, argv);
    tst_Layout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_layout.moc"
