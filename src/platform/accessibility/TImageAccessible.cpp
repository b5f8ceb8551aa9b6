#include "platform/accessibility/TImageAccessible.h"

#include "platform/controls/TImage.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <utility>
#include <vector>

namespace {

// Four pictures change at each phase at most, so this keeps them to 16 events a second.
constexpr int holdBackMs = 250;

// The pictures changed since the last report, each with the state listeners were last told.
// It lives as long as the application object, so no report is left for after it is gone.
class PendingVisibility : public QObject {
public:
    static PendingVisibility &instance() {
        static QPointer<PendingVisibility> pending;
        if (!pending)
            pending = new PendingVisibility(QCoreApplication::instance());
        return *pending;
    }

    void changed(TImage *image) {
        for (const Entry &entry : entries_)
            if (entry.image == image)
                return;
        entries_.push_back({image, !image->visible()});
        if (!timer_.isActive())
            timer_.start();
    }

private:
    struct Entry {
        QPointer<TImage> image;
        bool told;
    };

    explicit PendingVisibility(QObject *application)
        : QObject(application) {
        timer_.setSingleShot(true);
        timer_.setInterval(holdBackMs);
        connect(&timer_, &QTimer::timeout, this, [this] { report(); });
    }

    void report() {
        const std::vector<Entry> entries = std::exchange(entries_, {});
        for (const Entry &entry : entries) {
            if (!entry.image || entry.image->visible() == entry.told)
                continue;
            QAccessibleEvent event(entry.image.data(), entry.image->visible()
                                                           ? QAccessible::ObjectShow
                                                           : QAccessible::ObjectHide);
            QAccessible::updateAccessibility(&event);
        }
    }

    std::vector<Entry> entries_;
    QTimer timer_;
};

} // namespace

TImageAccessible::TImageAccessible(TImage *image)
    : QAccessibleWidget(image, QAccessible::Graphic) {}

QAccessible::State TImageAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (!static_cast<const TImage *>(widget())->visible())
        state.invisible = true;
    return state;
}

void TImageAccessible::visibilityChanged(TImage *image) {
    if (QAccessible::isActive())
        PendingVisibility::instance().changed(image);
}
