#include "platform/accessibility/VisibilityNews.h"

#include "platform/accessibility/TImageAccessible.h"
#include "platform/accessibility/UpdateChain.h"
#include "platform/controls/TImage.h"

#include <QCoreApplication>

#include <utility>

namespace {

// Four pictures change at each phase at most, so this keeps them to 16 events a second.
constexpr int holdBackMs = 250;

QAccessible::UpdateHandler &previousHandler() {
    static QAccessible::UpdateHandler previous = nullptr;
    return previous;
}

} // namespace

void VisibilityNews::install() {
    static const bool installed = [] {
        previousHandler() = QAccessible::installUpdateHandler(handle);
        return true;
    }();
    (void)installed;
}

VisibilityNews::VisibilityNews(QObject *application)
    : QObject(application) {
    timer_.setSingleShot(true);
    timer_.setInterval(holdBackMs);
    connect(&timer_, &QTimer::timeout, this, [this] { report(); });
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
    passOn(previousHandler(), event);
}

void VisibilityNews::hold(QObject *place, const QString &told) {
    for (const Entry &entry : entries_)
        if (entry.place == place)
            return;
    entries_.push_back({place, told});
    if (!timer_.isActive())
        timer_.start();
}

void VisibilityNews::report() {
    const std::vector<Entry> entries = std::exchange(entries_, {});
    for (const Entry &entry : entries) {
        if (!entry.place)
            continue;
        const QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(entry.place);
        if (!iface || iface->text(QAccessible::Description) == entry.told)
            continue;
        QAccessibleEvent event(entry.place.data(), QAccessible::DescriptionChanged);
        passOn(previousHandler(), &event);
    }
}
