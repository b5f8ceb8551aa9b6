#pragma once

#include <QObject>
#include <qt_windows.h>

#include <functional>

class QWinEventNotifier;

// Waits, in the event loop, for the event that a console event sets (consoleEvents), and tells it
// as a call, so that the program can end the way closing its window ends it. Watches nothing when
// there is no event.
class ConsoleEventWatcher : public QObject {
    Q_OBJECT
public:
    ConsoleEventWatcher(HANDLE event, std::function<void()> ended, QObject *parent = nullptr);

private:
    std::function<void()> ended_;
    QWinEventNotifier *notifier_ = nullptr;
};
