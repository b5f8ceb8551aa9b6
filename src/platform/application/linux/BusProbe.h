#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <optional>

// A D-Bus connection made by hand, before Qt starts, to find out whether a bus answers before a
// deadline: it connects to the first entry of the address that connects, authenticates, says
// Hello, and makes method calls one at a time, each waited for until the deadline at most. A bus
// that answers the authentication but not a call is as silent as one that answers nothing.
class BusProbe {
public:
    enum class State { Answers, Silent, Unreachable, Unchecked };

    BusProbe(const QByteArray &address, QDeadlineTimer deadline);
    ~BusProbe();
    BusProbe(const BusProbe &) = delete;
    BusProbe &operator=(const BusProbe &) = delete;

    // Unreachable when nothing listens at the address (a client fails at once), Silent once the
    // bus has left something unanswered until the deadline; Unchecked for an address of a kind
    // not checked here (tcp:, autolaunch:...), which is left to the client.
    State state() const { return state_; }

    // The reply's first argument, a string or a boolean ("true", "false"), or an error's
    // message; nothing when the bus stays silent, which it then is from now on, or was not
    // reached.
    std::optional<QByteArray> call(const char *destination, const char *path, const char *interface,
                                   const char *member, const QByteArray &argument = {});

private:
    bool open(const QByteArray &entry);
    bool authenticate();
    bool send(const QByteArray &bytes);
    // Reads until the buffer holds `enough` bytes, or the deadline passes.
    bool receive(qsizetype enough);
    std::optional<QByteArray> replyTo(quint32 serial);

    QDeadlineTimer deadline_;
    int fd_ = -1;
    State state_ = State::Unreachable;
    QByteArray received_;
    quint32 serial_ = 0;
};
