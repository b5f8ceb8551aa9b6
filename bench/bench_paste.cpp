// Paste benchmark: how long a long paste into the spin box holds up the event loop, in the real
// main window on the display it is given (run it under Xvfb or on a desktop), beside a bare
// QLineEdit as the floor that Qt's own line editing sets.
//
// Each run starts from the field showing "400", all selected, with the text on the clipboard;
// then Ctrl+V is typed through the X server's XTest extension, as a keyboard types it, and a
// 1 ms beat on the loop shows the longest the loop was held from then until the text is in the
// field and drawn. Texts are zeros ending in "50"; median and worst of the runs are printed.
// Usage: bench_paste [runs]
//
// The last column is one layout of the whole text as a single line in the field's font, with no
// widget: what a field pays after every change if it lays out its whole text.
//
// The last column pastes the same text from another program, which holds it on the clipboard:
// the text then comes through the X server, in Qt's clipboard code, before the field sees it.
//
// After that, with the text in the focused field, the same beat shows how long each blink of the
// caret holds the loop.
#include "Unit1.h"
#include "platform/application/TApplication.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QProcess>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

// Last: Xlib's macros (KeyPress, None...) would clash with Qt's names.
#include "XSession.h"
#include <X11/keysym.h>

namespace {

// The longest wait between two beats of a 1 ms timer, from start() on.
class LoopWatch {
public:
    LoopWatch() {
        beat_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&beat_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, (now - last_) / 1e6);
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        beat_.start(1);
    }
    double longestMs() const { return longest_; }

private:
    QTimer beat_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    double longest_ = 0;
};

// Runs the event loop until `done` holds, at most `ms` milliseconds; false if it never did.
template <typename Done> bool runUntil(Done done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Makes `window` the active window with `focus` focused, as the window manager sees it too.
void activate(QWidget *window, QWidget *focus) {
    window->activateWindow();
    window->raise();
    runUntil([&] { return window->isActiveWindow(); }, 5000);
    focus->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
}

QString pastedText(int length) {
    return QString(length - 2, u'0') + QStringLiteral("50");
}

// Another program holding the text on the clipboard: this one started again to do only that, so
// that each paste fetches the text through the X server as a paste from elsewhere does.
class ClipboardHolder {
public:
    ClipboardHolder(const QString &self, int length) {
        holder_.start(self, {QStringLiteral("--hold-clipboard"), QString::number(length)});
        holder_.waitForReadyRead(10000);
        runUntil([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 5000);
    }
    ~ClipboardHolder() {
        holder_.terminate();
        holder_.waitForFinished(5000);
    }

private:
    QProcess holder_;
};

int holdClipboard(int argc, char **argv, int length) {
    QGuiApplication application(argc, argv);
    QGuiApplication::clipboard()->setText(pastedText(length));
    std::printf("holding\n");
    std::fflush(stdout);
    return application.exec();
}

// Types Ctrl+V into `window`, whose focused control shows `editor`'s text, with `length`
// characters on the clipboard; returns the longest the loop waited until the text was in and
// drawn.
template <typename Editor>
double pasteMs(bench::Watcher &keyboard, QWidget *window, Editor *editor, int length) {
    editor->setText(QStringLiteral("400"));
    editor->selectAll();
    window->repaint();
    QCoreApplication::processEvents();
    LoopWatch watch;
    watch.start();
    keyboard.pressKeys({XK_v}, XK_Control_L);
    if (!runUntil([&] { return editor->text().size() == length; }, 10000)) {
        std::fprintf(stderr, "the paste of %d characters did not arrive whole: %lld\n", length,
                     static_cast<long long>(editor->text().size()));
        return NAN;
    }
    // Past the repaint that the change asked for.
    QEventLoop settle;
    QTimer::singleShot(30, &settle, &QEventLoop::quit);
    settle.exec();
    return watch.longestMs();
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

// Runs the event loop for `ms` milliseconds; returns the longest a 1 ms beat waited.
double longestWaitMs(int ms) {
    LoopWatch watch;
    watch.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return watch.longestMs();
}

struct Figures {
    double median = 0, max = 0;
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
    if (argc > 2 && std::strcmp(argv[1], "--hold-clipboard") == 0)
        return holdClipboard(argc, argv, std::atoi(argv[2]));
    TApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    bench::Watcher keyboard(qgetenv("DISPLAY").toStdString());
    Application->createForm(Form1);
    Form1->showAtDesignedPlace();
    QLineEdit bare;
    bare.setMaxLength(std::numeric_limits<int>::max());
    bare.setGeometry(Form1->geometry().translated(0, Form1->height() + 40).adjusted(0, 0, 0, -360));
    bare.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    std::printf("%10s  %22s  %22s  %22s  %22s\n", "", "spin box in the window", "bare QLineEdit",
                "whole text laid out", "spin box, from elsewhere");
    std::printf("%10s%s%s%s%s\n", "characters", "   median ms      max ms",
                "   median ms      max ms", "   median ms      max ms", "   median ms      max ms");
    for (const int length : {1000, 32000, 100000, 1000000}) {
        const QString text = pastedText(length);
        QGuiApplication::clipboard()->setText(text);
        runUntil([&] { return QGuiApplication::clipboard()->text() == text; }, 5000);
        activate(Form1, Form1->SpinEdit1);
        QLineEdit *field = Form1->SpinEdit1->editor();
        const Figures spin = measure(runs, [&] { return pasteMs(keyboard, Form1, field, length); });
        activate(&bare, &bare);
        const Figures floor =
            measure(runs, [&] { return pasteMs(keyboard, &bare, &bare, length); });
        const Figures layout = measure(runs, [&] { return layoutMs(text, field->font()); });
        Figures elsewhere;
        {
            const ClipboardHolder holder(QCoreApplication::applicationFilePath(), length);
            activate(Form1, Form1->SpinEdit1);
            elsewhere = measure(runs, [&] { return pasteMs(keyboard, Form1, field, length); });
        }
        std::printf("%10d  %10.1f %11.1f  %10.1f %11.1f  %10.1f %11.1f  %10.1f %11.1f\n", length,
                    spin.median, spin.max, floor.median, floor.max, layout.median, layout.max,
                    elsewhere.median, elsewhere.max);
    }

    // The caret blinks only in the focused field of the active window.
    activate(Form1, Form1->SpinEdit1);
    std::printf("\nwith the text in the focused field, its caret blinking:\n");
    std::printf("%10s  %22s\n", "characters", "longest wait in 3 s ms");
    for (const int length : {3, 32000, 100000, 1000000}) {
        Form1->SpinEdit1->setText(pastedText(length));
        std::printf("%10d  %22.1f\n", length, longestWaitMs(3000));
    }
    if (!Form1->SpinEdit1->hasFocus())
        std::fprintf(stderr, "the field did not get the focus, so its caret did not blink\n");
    return 0;
}
