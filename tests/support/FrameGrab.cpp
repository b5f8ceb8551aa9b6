// Loaded into a program with LD_PRELOAD to see what it paints on Qt's offscreen platform: once
// its window is exposed, the window's frame is saved to $HANDSHAKE_FRAME_FILE and the program is
// asked to quit.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

void saveFrameOnceShown() {
    auto *poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll] {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        const auto shown = std::find_if(windows.begin(), windows.end(),
                                        [](const QWindow *window) { return window->isExposed(); });
        if (shown == windows.end())
            return;
        poll->stop();
        const QPixmap frame = (*shown)->screen()->grabWindow((*shown)->winId());
        frame.save(qEnvironmentVariable("HANDSHAKE_FRAME_FILE"), "PNG");
        QCoreApplication::quit();
    });
    poll->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(saveFrameOnceShown)
