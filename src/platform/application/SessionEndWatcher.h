#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// Turns the signals by which the end of a session reaches a program (SIGTERM at log-off or
// shutdown, SIGHUP when its terminal goes away, SIGINT for Ctrl+C) into a call from the event
// loop, so that the program can end the way closing its window ends it. The signal handler only
// writes to a pipe; the event loop reads it. One watcher at a time; destroying it restores the
// signals' default actions.
class SessionEndWatcher : public QObject {
    Q_OBJECT
public:
    SessionEndWatcher(std::function<void()> ended, QObject *parent = nullptr);
    ~SessionEndWatcher() override;

    // False when the pipe could not be made; the signals then keep their default actions.
    bool watching() const { return notifier_ != nullptr; }

private:
    void signalled();

    std::function<void()> ended_;
    int pipe_[2] = {-1, -1};
    QSocketNotifier *notifier_ = nullptr;
};
