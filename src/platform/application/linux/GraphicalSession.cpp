#include "platform/application/linux/GraphicalSession.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// As Qt's X platform opens it: the same library, the same reading of DISPLAY and its
// authorisation.
bool xDisplayOpens() {
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool opens = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return opens;
}

// A Wayland compositor's socket, named by WAYLAND_DISPLAY inside XDG_RUNTIME_DIR or by a path of
// its own. Unset, it does not count: a shell over ssh may share the runtime directory of a
// desktop session it cannot show windows in.
bool waylandDisplayOpens() {
    if (qEnvironmentVariableIsSet("WAYLAND_SOCKET"))
        return true;
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    if (name.isEmpty())
        return false;
    QByteArray path = name;
    if (!name.startsWith('/')) {
        const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
        if (runtimeDir.isEmpty())
            return false;
        path = runtimeDir + '/' + name;
    }
    sockaddr_un address{};
    if (std::size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool opens =
        connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return opens;
}

// The platforms Qt will try, in its order: the user's choice, or X and Wayland as Qt itself
// picks between them.
QList<QByteArray> platformsToTry() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen.isEmpty())
        return {"xcb", "wayland"};
    QList<QByteArray> names;
    for (const QByteArray &entry : chosen.split(';'))
        names.append(entry.split(':').first().trimmed()); // without the platform's options
    return names;
}

QByteArray shown(const char *variable) {
    const QByteArray value = qgetenv(variable);
    return variable + (value.isEmpty() ? QByteArray(" is not set") : " is " + value);
}

} // namespace

namespace graphicalSession {

void endUnlessADisplayOpens(const char *program) {
    for (const QByteArray &platform : platformsToTry()) {
        if (platform == "xcb") {
            if (xDisplayOpens())
                return;
        } else if (platform.startsWith("wayland")) {
            if (waylandDisplayOpens())
                return;
        } else {
            return; // offscreen, vnc, eglfs...: needs neither, and is Qt's to set up
        }
    }
    std::fprintf(stderr, "%s: needs a graphical session, and no display opens (%s, %s)\n", program,
                 shown("DISPLAY").constData(), shown("WAYLAND_DISPLAY").constData());
    std::exit(noDisplayExitCode);
}

} // namespace graphicalSession
