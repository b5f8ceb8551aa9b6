// The yardsticks for the start-up benchmark: the least a Qt Widgets program does to put a window
// on the screen, to put one bold word in it, and to show text in the three fonts the main window
// uses. It opens where and as large as the main window does before a window manager has framed
// it, so that all programs fill the same pixels.
//
//   bench_minimal_window [--bold-label | --three-fonts]
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

namespace {

// A label in the face, pixel size and weight of one of the main window's fonts.
void addLabel(QWidget *window, const char *text, const char *face, int pixelSize, bool bold,
              QPoint at) {
    auto *label = new QLabel(QString::fromLatin1(text), window);
    QFont font(QString::fromLatin1(face));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferMatch);
    label->setFont(font);
    label->move(at);
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(744, 405);
    window.move(192, 107);
    const char *mode = argc > 1 ? argv[1] : "";
    // The face and size of the main window's large captions, in the same place either way.
    if (std::strcmp(mode, "--bold-label") == 0 || std::strcmp(mode, "--three-fonts") == 0)
        addLabel(&window, "PPI", "DejaVu Sans Condensed", 20, true, {16, 16});
    // Its small captions and its window font.
    if (std::strcmp(mode, "--three-fonts") == 0) {
        addLabel(&window, "PC(4)", "DejaVu Sans Condensed", 14, true, {16, 60});
        addLabel(&window, "Start", "DejaVu Sans", 11, false, {16, 90});
    }
    window.show();
    return application.exec();
}
