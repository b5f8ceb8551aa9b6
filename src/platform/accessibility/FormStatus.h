#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

class TTimer;

// The form's status line for assistive technology, an object with no look of its own: one short
// sentence saying whether the form's timers run, and with which period. It is read again after
// every delivered event; a changed sentence becomes its accessible name, and the change is told
// once, a moment later (a new period once it has settled), so that a burst of changes (typing a
// number, a held key) is spoken once.
class FormStatus : public QObject {
    Q_OBJECT
public:
    // In `running`, %1 stands for the period in milliseconds.
    FormStatus(QObject *form, QString running, QString stopped);

    // The timers whose being enabled makes the form run.
    void watch(std::vector<const TTimer *> timers, const TTimer *periodTimer);
    // Reads the timers again; called after each delivered event.
    void refresh();

    // The sentence as last told.
    QString sentence() const { return told_; }

private:
    void readTimers();
    QString read() const;
    void tell();

    QString runningWords_;
    QString stoppedWords_;
    std::vector<const TTimer *> timers_;
    const TTimer *periodTimer_ = nullptr;
    bool running_ = false;
    std::uint32_t period_ = 0;
    QString told_;
    QTimer pause_;
};
