#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

// What Qt tells of a spin button is cut to what a reader needs, so that stepping never drowns
// it: a step is one value change; while a key or an arrow button repeats, a value change is
// passed on at most every 250 ms, and the last one always; a text change that the value tells
// (the text reads as a number) is dropped; caret moves and selections are weighed once the
// event that made them is done, and told only if the caret or selection ended up elsewhere
// while the text and the focus stayed.
class SpinEditNews : public QObject {
public:
    // Puts itself in front of whatever Qt hands its accessibility events to; once is enough.
    static void install();

private:
    // What listeners last had of the spin button.
    struct Seen {
        QString text;
        int caret = 0;
        int selectionStart = 0;
        int selectionEnd = 0;
        bool focused = false;
    };

    explicit SpinEditNews(QObject *application);
    static SpinEditNews *instance();
    static void handle(QAccessibleEvent *event);
    static Seen read(QAccessibleInterface *spin);
    bool passes(QAccessibleEvent *event, QAccessibleInterface *spin);
    void valueChanged();
    void tellValue();
    void settle();

    QPointer<QObject> spin_;
    Seen told_;
    bool valuePending_ = false;
    bool caretPending_ = false;
    bool selectionPending_ = false;
    QTimer quiet_;
    QTimer settle_;
};
