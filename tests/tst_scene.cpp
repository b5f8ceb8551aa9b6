// The scene: which member of each indicator group shows, from start-up on.
#include "Unit1.h"
#include "pictures/Pictures.h"
#include "platform/application/TApplication.h"

#include <QtTest>

using Colour = TForm1::Colour;
using Group = TForm1::IndicatorGroup;
// QTest keeps each table cell in a QVariant, so both column types must be registered before
// addColumn() and QFETCH can use them.
Q_DECLARE_METATYPE(const Group *)
Q_DECLARE_METATYPE(Colour)

namespace {

// The order here sets the order of the names visibleMembers() returns, so every expected list
// below must follow it: bus, control line, readiness line, disc.
const Group *const groups[] = {&TForm1::BusGroup, &TForm1::ControlLineGroup,
                               &TForm1::ReadinessLineGroup, &TForm1::ObjectIndicatorGroup};

// A group holds pointers to members of TForm1, not to images, so one static group serves any form.
// A colour the group lacks is a null pointer and is left out of the list.
QList<TImage *> members(TForm1 &form, const Group &group) {
    QList<TImage *> list;
    for (TImage *TForm1::*member : {group.black, group.green, group.red})
        if (member)
            list << form.*member;
    return list;
}

// The names of the visible members, one per group when the scene is sound.
QStringList visibleMembers(TForm1 &form) {
    // Nothing is assumed about the count: a group with two visible members adds two names and one
    // with none adds nothing, so a broken scene changes the list's length as well as its contents.
    QStringList names;
    for (const Group *group : groups)
        for (TImage *image : members(form, *group))
            if (image->visible())
                names << image->objectName();
    return names;
}

// QStringList comparison is ordered, so these names stand in the order of the groups array.
const QStringList idle{"main_black", "arow_black_r", "arow_black_l", "black_circle"};

} // namespace

// Each test builds its own form, so no selection carries over from one test to the next.
class tst_Scene : public QObject {
    Q_OBJECT

private slots:
    void loadingLeavesEveryPictureVisible();
    void formCreateMakesTheSceneIdle();
    void selectShowsOneMemberOfTheGroupOnly_data();
    void selectShowsOneMemberOfTheGroupOnly();
    void restoreIdleOnIdleChangesNothing();
    void firstFrameOnScreenIsIdle();
};

void tst_Scene::loadingLeavesEveryPictureVisible() {
    TForm1 form;
    // Four groups of three colour slots make 12, and two slots are null, which leaves 10.
    // FormCreate has not run here, so nothing has been hidden yet.
    QCOMPARE(visibleMembers(form).size(), 10);
}

void tst_Scene::formCreateMakesTheSceneIdle() {
    TForm1 form;
    form.FormCreate(&form);
    QCOMPARE(visibleMembers(form), idle);
}

void tst_Scene::selectShowsOneMemberOfTheGroupOnly_data() {
    QTest::addColumn<const Group *>("group");
    QTest::addColumn<Colour>("colour");
    QTest::addColumn<QStringList>("scene");
    QTest::newRow("bus green") << &TForm1::BusGroup << Colour::Green
                               << QStringList{"main_green", "arow_black_r", "arow_black_l",
                                              "black_circle"};
    // Selecting black must bring the scene back to idle even when the group was green just before.
    QTest::newRow("bus black") << &TForm1::BusGroup << Colour::Black << idle;
    QTest::newRow("control green")
        << &TForm1::ControlLineGroup << Colour::Green
        << QStringList{"main_black", "arow_green_r", "arow_black_l", "black_circle"};
    QTest::newRow("control red") << &TForm1::ControlLineGroup << Colour::Red
                                 << QStringList{"main_black", "arow_red_r", "arow_black_l",
                                                "black_circle"};
    QTest::newRow("readiness green")
        << &TForm1::ReadinessLineGroup << Colour::Green
        << QStringList{"main_black", "arow_black_r", "arow_green_l", "black_circle"};
    QTest::newRow("disc green") << &TForm1::ObjectIndicatorGroup << Colour::Green
                                << QStringList{"main_black", "arow_black_r", "arow_black_l",
                                               "green_circle"};
    QTest::newRow("disc red") << &TForm1::ObjectIndicatorGroup << Colour::Red
                              << QStringList{"main_black", "arow_black_r", "arow_black_l",
                                             "red_circle"};
}

void tst_Scene::selectShowsOneMemberOfTheGroupOnly() {
    QFETCH(const Group *, group);
    QFETCH(Colour, colour);
    QFETCH(QStringList, scene);
    TForm1 form;
    form.FormCreate(&form);
    // From every colour of the group to the one selected, twice over: selecting is idempotent.
    for (TImage *TForm1::*from : {group->black, group->green, group->red}) {
        // This check must come before the mapping below, where a null pointer could match an
        // absent colour.
        if (!from)
            continue;
        // Select() takes a colour, so the member pointer is turned back into one by finding which
        // slot it came from.
        form.Select(*group, from == group->black   ? Colour::Black
                            : from == group->green ? Colour::Green
                                                   : Colour::Red);
        form.Select(*group, colour);
        form.Select(*group, colour);
        QCOMPARE(visibleMembers(form), scene);
    }
}

void tst_Scene::restoreIdleOnIdleChangesNothing() {
    TForm1 form;
    form.FormCreate(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // QImage equality also compares size and format, so both images are created alike.
    QImage before(form.size(), QImage::Format_RGB32), after(form.size(), QImage::Format_RGB32);
    form.render(&before);
    form.RestoreIdle();
    QCOMPARE(visibleMembers(form), idle);
    form.render(&after);
    QCOMPARE(after, before);
}

void tst_Scene::firstFrameOnScreenIsIdle() {
    // Record every picture that is shown in a box being painted, from start-up until the window
    // has been shown. A group's box is painted by one of its members for all of them.
    struct PaintLog : QObject {
        QStringList painted;
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() != QEvent::Paint)
                return false;
            const auto *box = static_cast<QWidget *>(watched);
            for (const TImage *image :
                 box->parentWidget()->findChildren<TImage *>(Qt::FindDirectChildrenOnly))
                if (image->geometry() == box->geometry() && image->visible() &&
                    !painted.contains(image->objectName()))
                    painted << image->objectName();
            // Returning false lets the paint event go on to the picture, so logging does not alter
            // what is drawn.
            return false;
        }
    } log;

    TForm1 *form = nullptr;
    Application->createForm(form);
    for (TImage *image : form->findChildren<TImage *>())
        image->installEventFilter(&log);
    QImage firstFrame;
    // The zero timer fires only once run() is processing events, so the lambda works on a form
    // started the way the program starts it.
    QTimer::singleShot(0, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(form));
        firstFrame = form->grab().toImage();
        form->close();
    });
    QCOMPARE(Application->run(), 0);

    // Paint order between the groups is not part of the check, so both lists are sorted first. A
    // picture that was visible during even one early paint stays in the log and fails the
    // comparison.
    log.painted.sort();
    QStringList expected = idle;
    expected.sort();
    QCOMPARE(log.painted, expected);
    // The disc shows black at its centre on the frame grabbed.
    const QPoint discCentre = QPoint(568 + 40 + 32, 72 + 88 + 29) * firstFrame.devicePixelRatio();
    // pixel() counts device pixels: the centre is (640, 189) at ratio 1 and (1280, 378) at ratio
    // 2.
    QCOMPARE(QColor(firstFrame.pixel(discCentre)), QColor(pictures::black));
}

int main(int argc, char *argv[]) {
    // Qt picks its platform plugin while the application object is constructed, so this must be
    // set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    tst_Scene test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scene.moc"
