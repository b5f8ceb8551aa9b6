#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <vector>

// What Qt tells of a picture being shown or hidden is told as what a reader sees change: the
// colour of its place, the description of the picture that stands for the place. A place's first
// change after a quiet spell goes out at once, once the handler that made it has returned and
// the window is repainted; further changes within the hold-back time are held and only the last
// state, if it still differs from what listeners heard, goes out when that time is up. So a place
// that changes many times a second costs the bus a few events, one that changes now and then
// costs one event per change and no wake-up of its own, and a reading of it is always true.
class VisibilityNews : public QObject {
public:
    // Puts itself in front of whatever Qt hands its accessibility events to; once is enough.
    static void install();

protected:
    bool event(QEvent *event) override;

private:
    enum class News { None, Now, Held };
    struct Place {
        QPointer<QObject> place;        // the picture that stands for it
        QString told;                   // the colour listeners last heard
        std::optional<qint64> toldAtMs; // when news of it last went out
        News news = News::None;
    };

    explicit VisibilityNews(QObject *application);
    static VisibilityNews *instance();
    static void handle(QAccessibleEvent *event);
    void hold(QObject *place, const QString &told);
    Place &entryFor(QObject *place);
    // Tells the places whose news is of that kind and due; held news not yet due waits on.
    void tell(News news);
    void waitForHeldNews();

    // One entry a place, made at its first change and kept, so telling allocates nothing.
    std::vector<Place> places_;
    QElapsedTimer clock_;
    QTimer heldNews_;
    bool nowPosted_ = false;
};
