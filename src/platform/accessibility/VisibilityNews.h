#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <vector>

// What Qt tells of a picture being shown or hidden is told as what a reader sees change: the
// colour of its place, the description of the picture that stands for the place. The news is
// held back for a moment, and only a change that still stands is passed on: a place that changes
// many times a second costs the bus a few events, while a reading of it is always true.
class VisibilityNews : public QObject {
public:
    // Puts itself in front of whatever Qt hands its accessibility events to; once is enough.
    static void install();

private:
    struct Entry {
        QPointer<QObject> place; // the picture that stands for it
        QString told;            // the colour listeners last heard
    };

    explicit VisibilityNews(QObject *application);
    static VisibilityNews *instance();
    static void handle(QAccessibleEvent *event);
    void hold(QObject *place, const QString &told);
    void report();

    std::vector<Entry> entries_;
    QTimer timer_;
};
