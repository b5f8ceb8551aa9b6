#include "platform/accessibility/FormStatus.h"

#include "platform/controls/TImage.h"
#include "platform/timers/TTimer.h"

#include <QAccessible>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// Starting or stopping, and a change of the scene, are told a moment later, once, however many
// events they took. A new period waits until the typing or stepping has settled: each change
// starts the wait anew, so "100" typed at a usual pace is told once, and a held arrow key once
// it is let go.
constexpr int pauseMs = 200;
constexpr int settleMs = 600;

// A place's name inside a list of them, where only the first begins with a capital.
QString inList(const QString &name) {
    if (name.size() < 2 || !name.at(1).isLower())
        return name;
    return name.at(0).toLower() + name.mid(1);
}

} // namespace

FormStatus::FormStatus(QObject *form, Words words)
    : QObject(form)
    , words_(std::move(words)) {
    setObjectName(QStringLiteral("status"));
    told_ = read();
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &FormStatus::tell);
}

void FormStatus::watch(std::vector<const TTimer *> timers, const TTimer *periodTimer,
                       std::vector<Place> places) {
    timers_ = std::move(timers);
    periodTimer_ = periodTimer;
    places_ = std::move(places);
    readTimers();
    told_ = read();
    sceneTold_ = colours();
}

void FormStatus::refresh() {
    const bool wasRunning = running_;
    const std::uint32_t oldPeriod = period_;
    readTimers();
    if (running_ != wasRunning)
        pause_.start(pauseMs);
    else if (period_ != oldPeriod)
        pause_.start(settleMs);
    // While its changes are not told, the scene told is the scene shown, so that the first
    // change told names only what that change did. Nobody listening, nothing is read.
    if (!QAccessible::isActive())
        sceneTold_.clear();
    else if (!tellsScene())
        sceneTold_ = colours();
    else if (!pause_.isActive() && colours() != sceneTold_)
        pause_.start(pauseMs);
}

void FormStatus::readTimers() {
    running_ = std::any_of(timers_.begin(), timers_.end(),
                           [](const TTimer *timer) { return timer->enabled(); });
    period_ = periodTimer_ ? periodTimer_->interval() : 0;
}

bool FormStatus::tellsScene() const {
    return running_ && period_ >= toldPeriodMs;
}

QString FormStatus::read() const {
    if (!running_)
        return words_.stopped;
    if (period_ == 0 && !words_.stalled.isEmpty())
        return words_.stalled;
    return words_.running.isEmpty() ? QString() : words_.running.arg(period_);
}

std::vector<QString> FormStatus::colours() const {
    std::vector<QString> shown;
    for (const Place &place : places_) {
        const auto visible = std::find_if(place.pictures.begin(), place.pictures.end(),
                                          [](const TImage *picture) { return picture->visible(); });
        const TImage *picture = visible != place.pictures.end() ? *visible : place.pictures.front();
        shown.push_back(picture->accessibleDescription());
    }
    return shown;
}

QString FormStatus::scene() const {
    const std::vector<QString> shown = colours();
    QStringList parts;
    for (std::size_t i = 0; i < places_.size(); ++i)
        parts << words_.change.arg(places_[i].name, shown[i]);
    return parts.join(words_.between);
}

QString FormStatus::changes(const std::vector<QString> &before,
                            const std::vector<QString> &now) const {
    // The places that changed, grouped by their new colour, each group in the places' order.
    std::vector<std::pair<QString, QStringList>> groups;
    for (std::size_t i = 0; i < places_.size() && i < before.size(); ++i) {
        if (before[i] == now[i])
            continue;
        const auto group = std::find_if(groups.begin(), groups.end(),
                                        [&](const auto &found) { return found.first == now[i]; });
        if (group == groups.end())
            groups.push_back({now[i], {places_[i].name}});
        else
            group->second << inList(places_[i].name);
    }
    QStringList parts;
    for (const auto &[colour, names] : groups)
        parts << words_.change.arg(names.join(words_.also), colour);
    return parts.join(words_.between);
}

void FormStatus::tell() {
    const QString sentence = read();
    const bool renamed = sentence != told_;
    const bool started = renamed && told_ == words_.stopped;
    QString change;
    if (QAccessible::isActive()) {
        const std::vector<QString> now = colours();
        if (tellsScene() && !sceneTold_.empty())
            change = changes(sceneTold_, now);
        sceneTold_ = now;
    }
    told_ = sentence;
    // What Start changed says that the exchange runs.
    QStringList parts;
    if (renamed && !(started && !change.isEmpty()))
        parts << sentence;
    if (!change.isEmpty())
        parts << change;
    if (parts.isEmpty())
        return;
    news_ = parts.join(words_.between);
    if (!QAccessible::isActive())
        return;
    if (renamed) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    const auto *form = qobject_cast<const QWidget *>(parent());
    if (form && !form->isActiveWindow())
        return;
    // The line is read where it stands; its notice is what a screen reader speaks on its own.
    if (QAccessibleInterface *notice = QAccessible::queryAccessibleInterface(this)->child(0)) {
        QAccessibleEvent shown(notice, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
}
