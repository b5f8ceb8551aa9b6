// The yardsticks for the start-up benchmark: the least a Qt Widgets program does to put a window
// on the screen, and to put one bold word in it. It opens where and as large as the main window
// does before a window manager has framed it, so that both programs fill the same pixels.
//
//   bench_minimal_window [--bold-label]
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(744, 405);
    window.move(192, 107);
    if (argc > 1 && std::strcmp(argv[1], "--bold-label") == 0) {
        // The face and size of the main window's large captions.
        auto *label = new QLabel(QStringLiteral("PPI"), &window);
        QFont font(QStringLiteral("DejaVu Sans Condensed"));
        font.setPixelSize(20);
        font.setBold(true);
        label->setFont(font);
        label->move(16, 16);
    }
    window.show();
    return application.exec();
}
