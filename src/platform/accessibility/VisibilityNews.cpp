#include "platform/accessibility/VisibilityNews.h"

#include "platform/accessibility/TImageAccessible.h"
#include "platform/accessibility/UpdateChain.h"
#include "platform/controls/TImage.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// At most one event a place in this time: four places change at each phase at most, so this
// keeps them to 16 events a second.
constexpr qint64 holdBackMs = 250;

// Asks for the news that goes out at once. Posted at low priority, as Qt posts the window's
// repaint, so it comes after the repaint, in the same turn of the event loop.
const QEvent::Type tellNow = QEvent::Type(QEvent::registerEventType());

} // namespace

void VisibilityNews::install() {
    UpdateLink<handle>::install();
}

VisibilityNews::VisibilityNews(QObject *application)
    : QObject(application) {
    clock_.start();
    heldNews_.setSingleShot(true);
    heldNews_.setTimerType(Qt::PreciseTimer);
    connect(&heldNews_, &QTimer::timeout, this, [this] { tell(News::Held); });
}

// It lives as long as the application object, so no report is left for after it is gone.
VisibilityNews *VisibilityNews::instance() {
    static QPointer<VisibilityNews> news;
    if (!news)
        news = new VisibilityNews(QCoreApplication::instance());
    return news;
}

void VisibilityNews::handle(QAccessibleEvent *event) {
    const QAccessible::Event type = event->type();
    if ((type == QAccessible::ObjectShow || type == QAccessible::ObjectHide) && event->object() &&
        QAccessible::isActive()) {
        if (const auto *picture = qobject_cast<const TImage *>(event->object())) {
            instance()->hold(TImageAccessible::standIn(picture),
                             TImageAccessible::colourBefore(picture));
            return;
        }
    }
    UpdateLink<handle>::passOn(event);
}

bool VisibilityNews::event(QEvent *event) {
    if (event->type() != tellNow)
        return QObject::event(event);
    nowPosted_ = false;
    tell(News::Now);
    return true;
}

VisibilityNews::Place &VisibilityNews::entryFor(QObject *place) {
    for (Place &entry : places_)
        if (entry.place == place)
            return entry;
    return places_.emplace_back(Place{place, {}, std::nullopt, News::None});
}

void VisibilityNews::hold(QObject *place, const QString &told) {
    Place &entry = entryFor(place);
    if (entry.news != News::None)
        return;
    entry.told = told;
    if (!entry.toldAtMs || clock_.elapsed() - *entry.toldAtMs >= holdBackMs) {
        entry.news = News::Now;
        if (!nowPosted_) {
            nowPosted_ = true;
            QCoreApplication::postEvent(this, new QEvent(tellNow), Qt::LowEventPriority);
        }
        return;
    }
    entry.news = News::Held;
    waitForHeldNews();
}

void VisibilityNews::tell(News news) {
    const qint64 now = clock_.elapsed();
    for (Place &entry : places_) {
        if (entry.news != news || (news == News::Held && now - *entry.toldAtMs < holdBackMs))
            continue;
        entry.news = News::None;
        if (!entry.place)
            continue;
        const QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(entry.place);
        if (!iface || iface->text(QAccessible::Description) == entry.told)
            continue;
        entry.toldAtMs = now;
        QAccessibleEvent event(entry.place.data(), QAccessible::DescriptionChanged);
        UpdateLink<handle>::passOn(&event);
    }
    if (news == News::Held)
        waitForHeldNews();
}

void VisibilityNews::waitForHeldNews() {
    std::optional<qint64> due;
    for (const Place &entry : places_)
        if (entry.news == News::Held)
            due =
                std::min(due.value_or(*entry.toldAtMs + holdBackMs), *entry.toldAtMs + holdBackMs);
    if (due)
        heldNews_.start(int(std::max<qint64>(*due - clock_.elapsed(), 0)));
}
