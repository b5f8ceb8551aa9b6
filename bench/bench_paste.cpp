// Paste benchmark: how long a long paste into the spin box holds up the event loop, in the real
// main window on the display it is given (run it under Xvfb or on a desktop), beside a bare
// QLineEdit as the floor that Qt's line editing itself sets.
//
// Each run starts from the field showing "400", all selected, with the text on the clipboard;
// the clock then runs from Ctrl+V (sent to the focused control as a keyboard would) through the
// change handler and the window's repaint, which is when the loop is free again. Texts are zeros
// ending in "50"; median and worst of the runs are printed. Usage: bench_paste [runs]
//
// The last column is one layout of the text as a single line in the field's font, with no widget:
// a line edit lays out its whole text after every change, so no field built on one can stall
// less than that.
//
// After that, with the text in the focused field, a 1 ms beat on the loop shows how long each
// blink of the caret holds the loop, since a line edit repaints its whole text for it.
#include "Unit1.h"
#include "platform/EditField.h"
#include "platform/TApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Pastes `text` into `field` (the control with the focus, which hands keys to `editor`) and
// returns the milliseconds until `window` has repainted.
template <typename Editor>
double pasteMs(QWidget *field, Editor *editor, QWidget *window, const QString &text) {
    editor->setText(QStringLiteral("400"));
    QGuiApplication::clipboard()->setText(text);
    while (QGuiApplication::clipboard()->text() != text)
        QCoreApplication::processEvents();
    window->repaint();
    QCoreApplication::processEvents();
    editor->selectAll();
    QElapsedTimer clock;
    clock.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QCoreApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::sendEvent(field, &release);
    window->repaint();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (editor->text() != text)
        std::fprintf(stderr, "the paste of %lld characters was not taken whole: %lld\n",
                     static_cast<long long>(text.size()),
                     static_cast<long long>(editor->text().size()));
    return ms;
}

double layoutMs(const QString &text, const QFont &font) {
    QElapsedTimer clock;
    clock.start();
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return clock.nsecsElapsed() / 1e6;
}

// Runs the event loop for `ms` milliseconds with a 1 ms beat; returns the longest the beat waited.
double longestWaitMs(int ms) {
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, (now - last) / 1e6);
        last = now;
    });
    beat.start(1);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return longest;
}

struct Figures {
    double median, max;
};

template <typename Run> Figures measure(int runs, Run run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

} // namespace

int main(int argc, char **argv) {
    TApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    Application->createForm(Form1);
    Form1->showAtDesignedPlace();
    QLineEdit bare;
    bare.setMaxLength(std::numeric_limits<int>::max());
    bare.setGeometry(Form1->geometry().translated(0, Form1->height() + 40).adjusted(0, 0, 0, -360));
    bare.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    std::printf("%10s  %22s  %22s  %22s\n", "", "spin box in the window", "bare QLineEdit",
                "text laid out once");
    std::printf("%10s%s%s%s\n", "characters", "   median ms      max ms",
                "   median ms      max ms", "   median ms      max ms");
    for (const int length : {32000, 100000, 1000000}) {
        const QString text = QString(length - 2, u'0') + QStringLiteral("50");
        Form1->SpinEdit1->setFocus(Qt::OtherFocusReason);
        const Figures spin = measure(runs, [&] {
            return pasteMs(Form1->SpinEdit1, Form1->SpinEdit1->editor(), Form1, text);
        });
        bare.setFocus(Qt::OtherFocusReason);
        const Figures floor = measure(runs, [&] { return pasteMs(&bare, &bare, &bare, text); });
        const QFont font = Form1->SpinEdit1->editor()->font();
        const Figures layout = measure(runs, [&] { return layoutMs(text, font); });
        std::printf("%10d  %10.1f %11.1f  %10.1f %11.1f  %10.1f %11.1f\n", length, spin.median,
                    spin.max, floor.median, floor.max, layout.median, layout.max);
    }

    // The caret blinks only in the active window.
    Form1->activateWindow();
    for (int i = 0; i < 200 && !Form1->isActiveWindow(); ++i)
        longestWaitMs(10);
    Form1->SpinEdit1->setFocus(Qt::OtherFocusReason);
    std::printf("\nwith the text in the focused field, its caret blinking:\n");
    std::printf("%10s  %22s\n", "characters", "longest wait in 3 s ms");
    for (const int length : {3, 32000, 100000, 1000000}) {
        Form1->SpinEdit1->setText(QString(length - 2, u'0') + QStringLiteral("50"));
        std::printf("%10d  %22.1f\n", length, longestWaitMs(3000));
    }
    if (!Form1->SpinEdit1->hasFocus())
        std::fprintf(stderr, "the field did not get the focus, so its caret did not blink\n");
    return 0;
}
