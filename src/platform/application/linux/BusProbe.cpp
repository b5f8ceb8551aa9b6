/*
 * Finds out whether a D-Bus bus can be reached and answers, speaking just enough of the protocol
 * over a non-blocking Unix socket. The constructor connects, authenticates and says Hello; call()
 * then works only while the state is Answers, and a call without a reply turns it to Silent.
 * Received bytes gather in received_, from whose front first the authentication line and then
 * whole messages are cut. The waits in poll share the one deadline given to the constructor,
 * rather than having one each.
 */
#include "platform/application/linux/BusProbe.h"

#include <QByteArrayList>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A `unix:` entry of a D-Bus address as a socket address (a path, or a name in the abstract
// namespace) and its length; nothing for the kinds of entry that are not checked.
std::optional<std::pair<sockaddr_un, socklen_t>> socketAddress(const QByteArray &entry) {
    if (!entry.startsWith("unix:"))
        return std::nullopt;
    for (const QByteArray &pair : entry.mid(5).split(',')) {
        // Other keys are passed over: in "unix:guid=ab,path=/tmp/bus" the first pair is skipped
        // and the second gives /tmp/bus.
        const QByteArray key = pair.left(pair.indexOf('='));
        if (key != "path" && key != "abstract")
            continue;
        const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(key.size() + 1));
        sockaddr_un address{};
        const std::size_t offset = key == "abstract" ? 1 : 0;
        // Leaves room for the zero that ends a path; an abstract name has its zero in front
        // instead, hence the offset of 1.
        if (offset + std::size_t(value.size()) >= sizeof address.sun_path)
            return std::nullopt;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + offset, value.constData(), std::size_t(value.size()));
        // Every byte within the length belongs to an abstract name, so trailing zeros would name a
        // different socket. A name of 10 bytes gets the offset of sun_path plus 11.
        const socklen_t length =
            offset ? socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(value.size()))
                   : socklen_t(sizeof address);
        return std::pair{address, length};
    }
    return std::nullopt;
}

// The message's wire format, little-endian: the fixed header, the header fields (each a code and
// a variant, aligned to 8), then the body, aligned to 8.
enum Field : char {
    Path = 1,
    Interface = 2,
    Member = 3,
    ReplySerial = 5,
    Destination = 6,
    Signature = 8
};
enum Type : char { MethodCall = 1, MethodReturn = 2, Error = 3 };
constexpr int fixedHeader = 16;

// Alignment is counted from the start of the array. That also suits a body built on its own,
// because the body is joined to the message at a multiple of 8.
void pad(QByteArray &bytes, int alignment) {
    while (bytes.size() % alignment != 0)
        bytes.append('\0');
}

void appendUint(QByteArray &bytes, quint32 value) {
    pad(bytes, 4);
    const quint32 little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), 4);
}

void appendString(QByteArray &bytes, const QByteArray &text) {
    appendUint(bytes, quint32(text.size()));
    bytes.append(text).append('\0');
}

void appendField(QByteArray &bytes, Field code, char type, const QByteArray &value) {
    pad(bytes, 8);
    bytes.append(code).append('\1').append(type).append('\0');
    // A signature has a length of one byte and needs no alignment, unlike strings and paths with
    // their aligned four-byte length.
    if (type == 'g')
        bytes.append(char(value.size())).append(value).append('\0');
    else
        appendString(bytes, value);
}

QByteArray methodCall(quint32 serial, const char *destination, const char *path,
                      const char *interface, const char *member, const QByteArray &argument) {
    QByteArray body;
    // Null means no argument, and then no signature field either; an empty string that is not null
    // is sent as an argument.
    if (!argument.isNull())
        appendString(body, argument);
    // Little-endian, method call, no flags, protocol version 1. The length is given because the
    // literal contains a zero byte.
    QByteArray message("l\1\0\1", 4);
    appendUint(message, quint32(body.size()));
    appendUint(message, serial);
    appendUint(message, 0); // the fields' length, filled in below
    appendField(message, Path, 'o', path);
    appendField(message, Interface, 's', interface);
    appendField(message, Member, 's', member);
    appendField(message, Destination, 's', destination);
    if (!argument.isNull())
        appendField(message, Signature, 'g', "s");
    // Measured before the padding, which the fields' length must not include. For Hello without an
    // argument the fields end at 125, so the length is 109 and the padding brings the message to
    // 128.
    const quint32 fieldsLength = qToLittleEndian(quint32(message.size() - fixedHeader));
    std::memcpy(message.data() + 12, &fieldsLength, 4);
    pad(message, 8);
    return message + body;
}

// Reads the message in `bytes` as its sender's byte order has it.
class Reader {
public:
    explicit Reader(const QByteArray &bytes)
        : bytes_(bytes)
        , big_(bytes.startsWith('B')) {}

    // Past the end (a malformed message) reads as zeros.
    quint32 uintAt(qsizetype offset) const {
        quint32 value = 0;
        for (int i = 0; i < 4; ++i)
            value |= quint32(quint8(byteAt(offset + i))) << (big_ ? 8 * (3 - i) : 8 * i);
        return value;
    }
    char byteAt(qsizetype offset) const {
        return offset >= 0 && offset < bytes_.size() ? bytes_.constData()[offset] : '\0';
    }
    // Rounds up: 125 aligned to 8 gives 132 / 8 * 8 = 128, while 128 stays as it is.
    static qsizetype aligned(qsizetype offset, int alignment) {
        return (offset + alignment - 1) / alignment * alignment;
    }
    qsizetype fieldsEnd() const { return fixedHeader + uintAt(12); }
    qsizetype bodyStart() const { return aligned(fieldsEnd(), 8); }
    // Depends on the fixed header alone, so it can be asked as soon as the first 16 bytes are
    // there.
    qsizetype length() const { return bodyStart() + uintAt(4); }
    char type() const { return byteAt(1); }

    // The header's reply serial and body signature.
    void fields(quint32 &replySerial, QByteArray &signature) const {
        for (qsizetype at = fixedHeader; at < fieldsEnd();) {
            const char code = byteAt(at);
            const int typeLength = quint8(byteAt(at + 1));
            const char type = byteAt(at + 2);
            // Past the code, the length of the type, the type and its closing zero: a field at 16
            // with a type of one letter has its value from 20 on.
            qsizetype value = at + 3 + typeLength;
            if (type == 'g') {
                const int size = quint8(byteAt(value));
                if (code == Signature)
                    signature = bytes_.mid(value + 1, size);
                value += 1 + size + 1;
            } else if (type == 'u') {
                value = aligned(value, 4);
                if (code == ReplySerial)
                    replySerial = uintAt(value);
                value += 4;
            } else { // 's' or 'o'
                value = aligned(value, 4);
                value += 4 + uintAt(value) + 1;
            }
            at = aligned(value, 8);
        }
    }

    // The first argument: a string, or a boolean.
    QByteArray firstArgument(const QByteArray &signature) const {
        if (signature.startsWith('s'))
            return bytes_.mid(bodyStart() + 4, uintAt(bodyStart()));
        if (signature.startsWith('b'))
            return uintAt(bodyStart()) ? "true" : "false";
        return {};
    }

private:
    // A reference, so the array must outlive the reader, and what is appended to it later can be
    // read too.
    const QByteArray &bytes_;
    bool big_;
};

} // namespace

BusProbe::BusProbe(const QByteArray &address, QDeadlineTimer deadline)
    : deadline_(deadline) {
    // Entries are tried in order until one opens. An entry of a kind that is not checked ends the
    // search, since a client might still connect through it.
    for (const QByteArray &entry : address.split(';')) {
        if (!socketAddress(entry)) {
            state_ = State::Unchecked;
            return;
        }
        if (open(entry))
            break;
    }
    if (state_ == State::Unreachable)
        return;
    // Hello has to be the first call on a bus connection; the bus serves no other before it.
    if (!authenticate() ||
        !call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "Hello"))
        state_ = State::Silent;
}

BusProbe::~BusProbe() {
    if (fd_ >= 0)
        close(fd_);
}

// The entry must be one that socketAddress can read, as the constructor makes sure. True means the
// search is over, even where the state is Silent.
bool BusProbe::open(const QByteArray &entry) {
    const auto [address, length] = *socketAddress(entry);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0)
        return false;
    if (connect(fd_, reinterpret_cast<const sockaddr *>(&address), length) == 0 ||
        errno == EINPROGRESS) {
        state_ = State::Answers;
        return true;
    }
    // A full backlog: no one is taking connections, and a client would wait there.
    if (errno == EAGAIN) {
        state_ = State::Silent;
        return true;
    }
    close(fd_);
    fd_ = -1;
    return false;
}

// As every client begins: a zero byte, then the EXTERNAL mechanism with our user id; a bus that
// takes it answers OK.
bool BusProbe::authenticate() {
    if (state_ != State::Answers)
        return false;
    // The decimal digits are sent as hex of their characters: user id 1000 becomes 31303030.
    const QByteArray uid = QByteArray::number(getuid()).toHex();
    if (!send(QByteArray("\0AUTH EXTERNAL ", 15) + uid + "\r\n"))
        return false;
    for (;;) {
        const qsizetype end = received_.indexOf("\r\n");
        if (end >= 0) {
            const bool accepted = received_.startsWith("OK ");
            received_.remove(0, end + 2);
            return accepted && send("BEGIN\r\n");
        }
        // Asking for one byte more than is there waits for whatever comes next, as the line's
        // length is not known.
        if (!receive(received_.size() + 1))
            return false;
    }
}

bool BusProbe::send(const QByteArray &bytes) {
    for (qsizetype sent = 0; sent < bytes.size();) {
        // May take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a closed connection
        // an error here instead of a SIGPIPE that would end the program.
        const ssize_t written =
            ::send(fd_, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd ready{fd_, POLLOUT, 0};
        // Zero means that the deadline has passed. An interrupted poll gives -1 and goes round
        // again with the time that remains.
        if (poll(&ready, 1, int(deadline_.remainingTime())) == 0)
            return false;
    }
    return true;
}

// May read more than was asked for; the surplus stays in received_ for the next message.
bool BusProbe::receive(qsizetype enough) {
    while (received_.size() < enough) {
        char buffer[4096];
        const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        if (got > 0) {
            received_.append(buffer, got);
            continue;
        }
        // Zero bytes mean that the bus has closed the connection.
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, int(deadline_.remainingTime())) == 0)
            return false;
    }
    return true;
}

std::optional<QByteArray> BusProbe::call(const char *destination, const char *path,
                                         const char *interface, const char *member,
                                         const QByteArray &argument) {
    if (state_ != State::Answers)
        return std::nullopt;
    const quint32 serial = ++serial_;
    std::optional<QByteArray> reply;
    if (send(methodCall(serial, destination, path, interface, member, argument)))
        reply = replyTo(serial);
    // An error reply is a reply too: its first argument is returned like a result, and the state
    // stays Answers.
    if (!reply)
        state_ = State::Silent;
    return reply;
}

// Passes over signals (NameAcquired comes after Hello) and other replies.
std::optional<QByteArray> BusProbe::replyTo(quint32 serial) {
    for (;;) {
        if (!receive(fixedHeader))
            return std::nullopt;
        const Reader header(received_);
        // The header reader sees the bytes added here, but its length was worked out before, from
        // the first 16.
        if (!receive(header.length()))
            return std::nullopt;
        const Reader message(received_);
        quint32 replySerial = 0;
        QByteArray signature;
        message.fields(replySerial, signature);
        // Taken before the message is removed below, because the reader looks into received_
        // itself.
        const QByteArray argument = message.firstArgument(signature);
        const bool answer =
            replySerial == serial && (message.type() == MethodReturn || message.type() == Error);
        // Removes just this message, wanted or not, so that the next one starts at the front.
        received_.remove(0, message.length());
        if (answer)
            return argument;
    }
}
