#include "platform/TimerSource.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>

#include <unordered_map>

namespace {

// The system's timers, precise to the millisecond rather than Qt's default coarse ones.
class SystemTimerSource final : public QObject, public TimerSource {
public:
    using QObject::QObject;

    Id start(int ms, std::function<void()> expired) override {
        const Id id = startTimer(ms, Qt::PreciseTimer);
        if (id != 0)
            handlers_[id] = std::move(expired);
        return id;
    }

    void stop(Id id) override {
        if (handlers_.erase(id) != 0)
            killTimer(id);
    }

protected:
    void timerEvent(QTimerEvent *event) override {
        const auto it = handlers_.find(event->timerId());
        if (it == handlers_.end())
            return;
        // A copy: the handler may stop this very timer and so erase its entry.
        const std::function<void()> expired = it->second;
        expired();
    }

private:
    std::unordered_map<Id, std::function<void()>> handlers_;
};

TimerSource *installed = nullptr;

SystemTimerSource &systemSource() {
    // Owned by the application object, so it lives exactly as long as the event loop's thread.
    static QPointer<SystemTimerSource> source;
    if (!source)
        source = new SystemTimerSource(QCoreApplication::instance());
    return *source;
}

} // namespace

TimerSource &TimerSource::current() {
    return installed ? *installed : systemSource();
}

void TimerSource::setCurrent(TimerSource *source) {
    installed = source;
}
