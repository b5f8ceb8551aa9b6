#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <vector>

class TImage;
class TTimer;

// The form's status line for assistive technology, an object with no look of its own: one short
// sentence saying whether the form's timers run, with which period, or that they stand still
// (a period of 0 never expires); and the scene, each place of pictures with the colour it shows.
// It is read again after every delivered event. A changed sentence becomes its accessible name
// and is told once, a moment later (a new period once it has settled), so that a burst of
// changes (typing a number, a held key) is spoken once. At a period long enough to say it, each
// change of the scene is told too, once, naming the places that changed and their colour. Only
// news of a change is told, and only while the form is the active window; what is not told then
// is dropped, as the reader speaks the window anew when the student comes back to it.
class FormStatus : public QObject {
    Q_OBJECT
public:
    struct Words {
        QString running; // %1 stands for the period in milliseconds
        QString stopped;
        QString stalled; // running with a period of 0
        QString change;  // %1 for the places, %2 for their colour
        QString also;    // between two places of one change
        QString between; // between two changes of one piece of news
    };
    // A place of pictures: what the news calls it, and its pictures.
    struct Place {
        QString name;
        std::vector<const TImage *> pictures;
    };
    // The shortest period at which the scene's changes are told, in milliseconds: the longest
    // change ("Управление и устройство: красный") takes about 2.5 s at a screen reader's default
    // rate, and at the start two changes come 400 ms apart.
    static constexpr std::uint32_t toldPeriodMs = 3500;

    FormStatus(QObject *form, Words words);

    // The timers whose being enabled makes the form run, and the places of the scene.
    void watch(std::vector<const TTimer *> timers, const TTimer *periodTimer,
               std::vector<Place> places = {});
    // Reads the timers and the scene again; called after each delivered event.
    void refresh();

    // The sentence as last told.
    QString sentence() const { return told_; }
    // The news as last told: the sentence, a change of the scene, or both.
    QString news() const { return news_; }
    // Every place with the colour it shows now.
    QString scene() const;

private:
    void readTimers();
    QString read() const;
    std::vector<QString> colours() const;
    QString changes(const std::vector<QString> &before, const std::vector<QString> &now) const;
    bool tellsScene() const;
    void tell();

    Words words_;
    std::vector<const TTimer *> timers_;
    const TTimer *periodTimer_ = nullptr;
    std::vector<Place> places_;
    bool running_ = false;
    std::uint32_t period_ = 0;
    QString told_;
    QString news_;
    std::vector<QString> sceneTold_;
    QTimer pause_;
};
