#include "platform/accessibility/TImageAccessible.h"

#include "platform/controls/TImage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

// Four places change at each phase at most, so this keeps them to 16 events a second.
constexpr int holdBackMs = 250;

// The pictures at the same place as `image`, itself included, in creation order.
std::vector<TImage *> place(const TImage *image) {
    std::vector<TImage *> found;
    const QObject *parent = image->parent();
    if (!parent)
        return {const_cast<TImage *>(image)};
    for (QObject *child : parent->children())
        if (auto *sibling = qobject_cast<TImage *>(child))
            if (sibling->geometry() == image->geometry() &&
                sibling->accessibleName() == image->accessibleName())
                found.push_back(sibling);
    return found;
}

// What the place shows now: the description of its first visible picture.
QString placeColour(const std::vector<TImage *> &pictures) {
    for (const TImage *picture : pictures)
        if (picture->visible())
            return picture->accessibleDescription();
    return pictures.front()->accessibleDescription();
}

// The places changed since the last report, each by the picture that stands for it, with the
// colour listeners were last told. It lives as long as the application object, so no report is
// left for after it is gone.
class PendingColours : public QObject {
public:
    static PendingColours &instance() {
        static QPointer<PendingColours> pending;
        if (!pending)
            pending = new PendingColours(QCoreApplication::instance());
        return *pending;
    }

    void changed(TImage *image) {
        const std::vector<TImage *> pictures = place(image);
        TImage *first = pictures.front();
        for (const Entry &entry : entries_)
            if (entry.place == first)
                return;
        // The change has just happened, so the colour told is that of the picture that left.
        const QString told =
            image->visible() ? otherColour(pictures, image) : image->accessibleDescription();
        entries_.push_back({first, told});
        if (!timer_.isActive())
            timer_.start();
    }

private:
    struct Entry {
        QPointer<TImage> place;
        QString told;
    };

    explicit PendingColours(QObject *application)
        : QObject(application) {
        timer_.setSingleShot(true);
        timer_.setInterval(holdBackMs);
        connect(&timer_, &QTimer::timeout, this, [this] { report(); });
    }

    static QString otherColour(const std::vector<TImage *> &pictures, const TImage *shown) {
        for (const TImage *picture : pictures)
            if (picture != shown && picture->visible())
                return picture->accessibleDescription();
        return {};
    }

    void report() {
        const std::vector<Entry> entries = std::exchange(entries_, {});
        for (const Entry &entry : entries) {
            if (!entry.place || placeColour(place(entry.place)) == entry.told)
                continue;
            QAccessibleEvent event(entry.place.data(), QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

    std::vector<Entry> entries_;
    QTimer timer_;
};

} // namespace

TImageAccessible::TImageAccessible(TImage *image)
    : QAccessibleWidget(image, QAccessible::Graphic) {}

QString TImageAccessible::text(QAccessible::Text kind) const {
    if (kind != QAccessible::Description)
        return QAccessibleWidget::text(kind);
    const std::vector<TImage *> pictures = place(static_cast<const TImage *>(widget()));
    return pictures.front() == widget() ? placeColour(pictures) : widget()->accessibleDescription();
}

QAccessible::State TImageAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (place(static_cast<const TImage *>(widget())).front() != widget())
        state.invisible = true;
    return state;
}

void TImageAccessible::visibilityChanged(TImage *image) {
    if (QAccessible::isActive())
        PendingColours::instance().changed(image);
}
