#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

// What Qt tells of a picture being shown or hidden is held back for a moment, and only a change
// that still stands is passed on: a picture that changes many times a second costs the bus a
// few events, while a reading of its state is always true.
class VisibilityNews : public QObject {
public:
    // Puts itself in front of whatever Qt hands its accessibility events to; once is enough.
    static void install();

private:
    struct Entry {
        QPointer<QObject> picture;
        bool toldVisible; // what listeners last heard
    };

    explicit VisibilityNews(QObject *application);
    static VisibilityNews *instance();
    static void handle(QAccessibleEvent *event);
    void hold(QObject *picture, bool toldVisible);
    void report();

    std::vector<Entry> entries_;
    QTimer timer_;
};
