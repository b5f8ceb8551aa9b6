// Paste benchmark: how long a long paste into the spin box holds up the event loop, in the real
// main window on the display it is given (run it under Xvfb or on a desktop), beside a bare
// QLineEdit as the floor that Qt's line editing itself sets.
//
// Each run starts from the field showing "400", all selected, with the text on the clipboard;
// the clock then runs from Ctrl+V (sent to the focused control as a keyboard would) through the
// change handler and the window's repaint, which is when the loop is free again. Texts are zeros
// ending in "50"; median and worst of the runs are printed. Usage: bench_paste [runs]
#include "Unit1.h"
#include "platform/TApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Pastes `text` into `field` (the control with the focus, which hands keys to `editor`) and
// returns the milliseconds until `window` has repainted.
double pasteMs(QWidget *field, QLineEdit *editor, QWidget *window, const QString &text) {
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

    std::printf("%10s  %22s  %22s\n", "", "spin box in the window", "bare QLineEdit");
    std::printf("%10s  %10s %11s  %10s %11s\n", "characters", "median ms", "max ms", "median ms",
                "max ms");
    for (const int length : {32000, 100000, 1000000}) {
        const QString text = QString(length - 2, u'0') + QStringLiteral("50");
        Form1->SpinEdit1->setFocus(Qt::OtherFocusReason);
        const Figures spin = measure(runs, [&] {
            return pasteMs(Form1->SpinEdit1, Form1->SpinEdit1->editor(), Form1, text);
        });
        bare.setFocus(Qt::OtherFocusReason);
        const Figures floor = measure(runs, [&] { return pasteMs(&bare, &bare, &bare, text); });
        std::printf("%10d  %10.1f %11.1f  %10.1f %11.1f\n", length, spin.median, spin.max,
                    floor.median, floor.max);
    }
    return 0;
}
