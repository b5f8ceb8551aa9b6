#include "platform/application/linux/SessionBusCheck.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int answerTimeoutMs = 1000;

enum class Bus { Answers, Silent, Unreachable };

// A `unix:` entry of a D-Bus address as a socket address (a path, or a name in the abstract
// namespace); nothing for the kinds of entry that are not checked.
std::optional<sockaddr_un> socketAddress(const QByteArray &entry) {
    if (!entry.startsWith("unix:"))
        return std::nullopt;
    for (const QByteArray &pair : entry.mid(5).split(',')) {
        const QByteArray key = pair.left(pair.indexOf('='));
        if (key != "path" && key != "abstract")
            continue;
        const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(key.size() + 1));
        sockaddr_un address{};
        const std::size_t offset = key == "abstract" ? 1 : 0;
        if (offset + std::size_t(value.size()) >= sizeof address.sun_path)
            return std::nullopt;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + offset, value.constData(), std::size_t(value.size()));
        return address;
    }
    return std::nullopt;
}

// Connects and begins authentication as every client does (a zero byte, then AUTH), which a
// bus answers at once with the mechanisms it offers.
Bus probe(const sockaddr_un &address, QDeadlineTimer deadline) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Bus::Unreachable;
    const socklen_t length =
        address.sun_path[0]
            ? socklen_t(sizeof address)
            : socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(address.sun_path + 1));
    Bus bus = Bus::Unreachable;
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        // A full backlog: no one is taking connections, and a client would wait there.
        if (errno == EAGAIN)
            bus = Bus::Silent;
    } else {
        static const char greeting[] = "\0AUTH\r\n";
        if (send(fd, greeting, sizeof greeting - 1, MSG_NOSIGNAL) > 0) {
            bus = Bus::Silent;
            pollfd reply{fd, POLLIN, 0};
            int ready = 0;
            while ((ready = poll(&reply, 1, int(deadline.remainingTime()))) < 0 && errno == EINTR) {
            }
            // An answer, or a refusal: either way no client waits on it.
            if (ready > 0)
                bus = Bus::Answers;
        }
    }
    close(fd);
    return bus;
}

// The bus a client would reach: the first entry of the address that connects.
Bus sessionBus() {
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty() && qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        address = "unix:path=" + qgetenv("XDG_RUNTIME_DIR") + "/bus";
    const QDeadlineTimer deadline(answerTimeoutMs);
    for (const QByteArray &entry : address.split(';')) {
        const std::optional<sockaddr_un> socket = socketAddress(entry);
        if (!socket)
            return Bus::Answers; // a kind of address this does not check: left to the client
        if (const Bus bus = probe(*socket, deadline); bus != Bus::Unreachable)
            return bus;
    }
    return Bus::Unreachable;
}

} // namespace

namespace sessionBusCheck {

void goOnWithoutASilentBus(const char *program) {
    if (sessionBus() != Bus::Silent)
        return;
    std::fprintf(stderr,
                 "%s: the session bus does not answer; going on without it, and so without "
                 "accessibility\n",
                 program);
    // An address of no known kind: every connection to it fails at once, and no bus is
    // launched in its place.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qunsetenv("AT_SPI_BUS_ADDRESS");
}

} // namespace sessionBusCheck
