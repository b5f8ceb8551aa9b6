// Paste benchmark: how long the window takes to answer a long paste into the spin box, watched
// from outside: the real program in a private Xvfb with openbox, beside a bare QLineEdit as the
// floor that Qt's own line editing sets. A third program holds the text on the clipboard, as when
// a user copies it elsewhere.
//
// Each run starts the program afresh (for the spin box, with the exchange running), clicks into
// the field, selects all with Ctrl+A and types Ctrl+V through the X server's XTest extension.
// The time is from Ctrl+V until a row of the field, read from the screen, has changed and shows
// no selection any more: the text is in and drawn. Texts are zeros ending in "50", so only the
// whole text reads as 50: half a second after the paste the disc's colour changes about ten
// times in the next half second when it was read whole, and not at all when it was cut.
// Usage: bench_paste [runs] [--program PATH], PATH another build of the program.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (Bool, Status...) would clash with Qt's names.
#include "XSession.h"
#include <X11/keysym.h>

namespace {

using namespace std::chrono_literals;
using bench::Clock;

constexpr unsigned long white = 0xffffff, green = 0x008000, red = 0xff0000;

// A row across the text of a field, in its window, and where to click into that text.
struct Field {
    int left, right, y;
    int clickX;
};
// The spin box's field in the main window's client area, and the disc and Start button there.
constexpr Field spinField{612, 647, 16 + 8 + 11, 16 + 592 + 12};
constexpr int discX = 568 + 40 + 32, discY = 72 + 88 + 29;
constexpr int startX = 568 + 24 + 20, buttonY = 72 + 200 + 20;
// The floor: a line edit alone in its window, as large as the spin box.
constexpr int floorWidth = 57, floorHeight = 22;
constexpr Field floorField{4, floorWidth - 4, floorHeight / 2, 20};

QString pastedText(int length) {
    return QString(length - 2, u'0') + QStringLiteral("50");
}

int holdClipboard(int argc, char **argv, int length) {
    QGuiApplication application(argc, argv);
    QGuiApplication::clipboard()->setText(pastedText(length));
    return application.exec();
}

int showFloor(int argc, char **argv) {
    QApplication application(argc, argv);
    QLineEdit field;
    field.setMaxLength(std::numeric_limits<int>::max());
    field.setText(QStringLiteral("400"));
    field.resize(floorWidth, floorHeight);
    field.show();
    return application.exec();
}

// The row's pixels, or none while the window cannot be read.
std::vector<unsigned long> rowOf(Display *display, Window window, const Field &field) {
    std::vector<unsigned long> row;
    for (int x = field.left; x <= field.right; ++x) {
        const auto pixel = bench::pixelAt(display, window, x, field.y);
        if (!pixel)
            return {};
        row.push_back(*pixel);
    }
    return row;
}

// The selection's colour in a row that shows a selected text: its commonest colour but white.
std::optional<unsigned long> highlightIn(const std::vector<unsigned long> &row) {
    std::map<unsigned long, int> counts;
    for (const unsigned long pixel : row)
        if (pixel != white)
            ++counts[pixel];
    const auto commonest = std::max_element(counts.begin(), counts.end(),
                                            [](auto a, auto b) { return a.second < b.second; });
    if (commonest == counts.end() || commonest->second < 3)
        return std::nullopt;
    return commonest->first;
}

struct Run {
    double answerMs = -1; // negative: the field never answered
    int discChanges = -1; // in half a second, from half a second after the paste
};

Run pasteOnce(bench::Watcher &watcher, const std::vector<std::string> &environment,
              const std::string &program, bool spinBox) {
    const std::vector<std::string> arguments =
        spinBox ? std::vector<std::string>{program} : std::vector<std::string>{program, "--floor"};
    const pid_t pid = bench::spawn(arguments, &environment, true);
    bench::helpers[bench::MeasuredProcess] = pid;
    const auto window = watcher.waitForWindow(pid, Clock::now() + 20s);
    if (!window)
        bench::fail("no window from " + program);
    const Field &field = spinBox ? spinField : floorField;
    Run run;
    std::vector<unsigned long> seen;
    if (spinBox &&
        !watcher.waitForColours(pid, *window, {{discX, discY, 0x000000}}, Clock::now() + 20s, seen))
        bench::fail("the program showed no idle window");
    std::this_thread::sleep_for(300ms);
    // A moment between the steps, as a hand takes: under a window manager the click that
    // activates the window is answered before the keys can reach the field.
    if (spinBox) {
        watcher.clickAt(*window, startX, buttonY);
        std::this_thread::sleep_for(150ms);
    }
    watcher.clickAt(*window, field.clickX, field.y);
    std::this_thread::sleep_for(150ms);
    watcher.pressKeys({XK_a}, XK_Control_L);
    std::this_thread::sleep_for(150ms);
    const std::vector<unsigned long> selected = rowOf(watcher.display(), *window, field);
    const auto highlight = highlightIn(selected);
    if (!highlight) {
        std::fprintf(stderr, "the field showed no selection before the paste\n");
        bench::stop(bench::MeasuredProcess);
        return run;
    }

    const auto pasted = Clock::now();
    watcher.pressKeys({XK_v}, XK_Control_L);
    while (Clock::now() < pasted + 10s) {
        const std::vector<unsigned long> row = rowOf(watcher.display(), *window, field);
        if (!row.empty() && row != selected &&
            std::find(row.begin(), row.end(), *highlight) == row.end()) {
            run.answerMs = std::chrono::duration<double, std::milli>(Clock::now() - pasted).count();
            break;
        }
        std::this_thread::sleep_for(200us);
    }

    if (spinBox && run.answerMs >= 0) {
        std::this_thread::sleep_for(pasted + 500ms - Clock::now());
        unsigned long shown = 0;
        run.discChanges = 0;
        for (const auto end = Clock::now() + 500ms; Clock::now() < end;) {
            const auto pixel = bench::pixelAt(watcher.display(), *window, discX, discY);
            if (pixel && (*pixel == green || *pixel == red) && *pixel != shown) {
                run.discChanges += shown != 0 ? 1 : 0;
                shown = *pixel;
            }
            std::this_thread::sleep_for(500us);
        }
    }
    bench::stop(bench::MeasuredProcess);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

void measure(const std::string &display, const std::string &program, const std::string &self,
             int runs) {
    const std::vector<std::string> environment = bench::childEnvironment(display);
    bench::Watcher watcher(display);
    watcher.startWindowManager(environment);
    const Atom clipboard = XInternAtom(watcher.display(), "CLIPBOARD", False);

    std::printf("Paste into the field, Xvfb with openbox, %d runs; ms from Ctrl+V until the "
                "field shows the text\n",
                runs);
    std::printf("%10s  %22s  %22s  %s\n", "", "spin box in the window", "bare QLineEdit",
                "disc changes in 0.5 s");
    std::printf("%10s  %22s  %22s  %s\n", "characters", "median ms      max ms",
                "median ms      max ms", "(about 10 at 50 ms)");
    for (const int length : {1000, 32000, 100000, 1000000}) {
        bench::helpers[bench::ClipboardProcess] =
            bench::spawn({self, "--hold-clipboard", std::to_string(length)}, &environment, true);
        const auto deadline = Clock::now() + 10s;
        while (XGetSelectionOwner(watcher.display(), clipboard) == None) {
            if (Clock::now() > deadline)
                bench::fail("nothing came to hold the clipboard");
            std::this_thread::sleep_for(10ms);
        }
        std::vector<double> spin, floor;
        std::vector<int> changes;
        for (int i = 0; i < runs; ++i) {
            const Run inSpin = pasteOnce(watcher, environment, program, true);
            const Run inFloor = pasteOnce(watcher, environment, self, false);
            if (inSpin.answerMs >= 0)
                spin.push_back(inSpin.answerMs);
            if (inFloor.answerMs >= 0)
                floor.push_back(inFloor.answerMs);
            changes.push_back(inSpin.discChanges);
        }
        std::sort(changes.begin(), changes.end());
        const auto worst = [](const std::vector<double> &values) {
            return values.empty() ? -1 : *std::max_element(values.begin(), values.end());
        };
        std::printf("%10d  %10.1f %11.1f  %10.1f %11.1f  %d to %d%s\n", length, median(spin),
                    worst(spin), median(floor), worst(floor), changes.front(), changes.back(),
                    int(spin.size()) < runs || int(floor.size()) < runs ? "  (some runs failed)"
                                                                        : "");
        std::fflush(stdout);
        bench::stop(bench::ClipboardProcess);
        const auto released = Clock::now() + 5s;
        while (XGetSelectionOwner(watcher.display(), clipboard) != None && Clock::now() < released)
            std::this_thread::sleep_for(10ms);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 2 && std::strcmp(argv[1], "--hold-clipboard") == 0)
        return holdClipboard(argc, argv, std::atoi(argv[2]));
    if (argc > 1 && std::strcmp(argv[1], "--floor") == 0)
        return showFloor(argc, argv);
    int runs = 5;
    std::string program = HANDSHAKE_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
            program = argv[++i];
        else
            runs = std::max(1, std::atoi(argv[i]));
    }
    const std::string self = argv[0];

    bench::setUp("bench_paste");
    const std::string display = bench::startXServer();
    measure(display, program, self, runs);
    bench::endHelpers();
    return 0;
}
