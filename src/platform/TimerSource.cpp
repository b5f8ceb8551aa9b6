#include "platform/TimerSource.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <cstdint>
#include <unordered_map>

#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// The system's timers: one kernel timer each, read through the event loop. They keep time to a
// fraction of a millisecond, where the event loop's own timers round every wait up to the next
// whole millisecond and so make each phase of the exchange half a millisecond late on average.
class SystemTimerSource final : public QObject, public TimerSource {
public:
    using QObject::QObject;

    Id start(int ms, std::function<void()> expired) override {
        const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd < 0)
            return 0;
        const timespec period{ms / 1000, (ms % 1000) * 1'000'000L};
        const itimerspec schedule{period, period};
        if (timerfd_settime(fd, 0, &schedule, nullptr) != 0) {
            close(fd);
            return 0;
        }
        const Id id = nextId_++;
        auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this, id] { expire(id); });
        countdowns_[id] = {fd, notifier, std::move(expired)};
        return id;
    }

    void stop(Id id) override {
        const auto it = countdowns_.find(id);
        if (it == countdowns_.end())
            return;
        // The notifier may be the one whose signal is being handled: let it go once that is over.
        it->second.notifier->setEnabled(false);
        it->second.notifier->deleteLater();
        close(it->second.fd);
        countdowns_.erase(it);
    }

    ~SystemTimerSource() override {
        for (const auto &[id, countdown] : countdowns_)
            close(countdown.fd);
    }

private:
    struct Countdown {
        int fd;
        QSocketNotifier *notifier;
        std::function<void()> expired;
    };

    void expire(Id id) {
        const auto it = countdowns_.find(id);
        if (it == countdowns_.end())
            return;
        // Expiries missed while the loop was busy count as one, as a late timer message would.
        std::uint64_t expirations = 0;
        if (read(it->second.fd, &expirations, sizeof expirations) != sizeof expirations)
            return;
        // A copy: the handler may stop this very timer and so erase its entry.
        const std::function<void()> expired = it->second.expired;
        expired();
    }

    std::unordered_map<Id, Countdown> countdowns_;
    Id nextId_ = 1;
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
