#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Reads, from the event loop, the pipe into which a session's end is written
// (sessionEndSignals), and tells it as a call, so that the program can end the way closing its
// window ends it. Watches nothing when there is no pipe.
class SessionEndWatcher : public QObject {
    Q_OBJECT
public:
    SessionEndWatcher(int pipeReadEnd, std::function<void()> ended, QObject *parent = nullptr);

private:
    void signalled();

    int pipeReadEnd_;
    std::function<void()> ended_;
    QSocketNotifier *notifier_ = nullptr;
};
