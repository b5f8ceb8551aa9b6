// The yardstick for the start-up benchmark: the least a Qt Widgets program does to put a window
// on the screen. It opens where and as large as the main window does before a window manager has
// framed it, so that both programs fill the same pixels.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(744, 405);
    window.move(192, 107);
    window.show();
    return application.exec();
}
