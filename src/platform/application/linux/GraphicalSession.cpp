#include "platform/application/linux/GraphicalSession.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

const QByteArray xPlatform = "xcb";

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

bool isWayland(const QByteArray &platform) {
    return platform.startsWith("wayland");
}

// One entry of the list Qt tries: the platform's name, as Qt reads it, and the entry with the
// platform's options, as Qt is to be given it.
struct Entry {
    QByteArray platform;
    QByteArray asGiven;
};

// The platforms Qt will try, in its order: the user's list, or as Debian's Qt picks (its default
// is X): Wayland first when the session says it is one, then X.
QList<Entry> platformsToTry() {
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    if (chosen.isEmpty()) {
        QList<Entry> order;
        if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
            qgetenv("XDG_SESSION_TYPE") == "wayland")
            order.append(Entry{"wayland", "wayland"});
        order.append(Entry{xPlatform, xPlatform});
        return order;
    }
    QList<Entry> entries;
    for (const QByteArray &entry : chosen.split(';')) {
        const QByteArray platform = entry.split(':').first().trimmed().toLower();
        if (!platform.isEmpty())
            entries.append(Entry{platform, entry});
    }
    return entries;
}

// Where Qt looks for its platform plugins: the folder named for them alone, the folders named for
// all plugins, Qt's own, and the program's.
QStringList pluginFolders() {
    QStringList folders;
    if (const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.isEmpty())
        folders.append(own);
    QStringList roots = qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts);
    roots.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    roots.append(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    for (const QString &root : roots)
        folders.append(root + QStringLiteral("/platforms"));
    return folders;
}

// A plugin's file is named for its platform, with a variant after a dash where there are several
// (Wayland's are libqwayland-egl.so and libqwayland-generic.so).
bool installed(const QByteArray &platform) {
    const QString stem = QStringLiteral("libq") + QString::fromLatin1(platform);
    for (const QString &folder : pluginFolders()) {
        const QDir dir(folder);
        if (dir.exists(stem + QStringLiteral(".so")) ||
            !dir.entryList({stem + QStringLiteral("-*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// Offscreen, vnc, eglfs and the like need neither display, and are Qt's to set up.
bool displayOpens(const QByteArray &platform) {
    if (platform == xPlatform)
        return xDisplayOpens();
    if (isWayland(platform))
        return waylandDisplayOpens();
    return true;
}

QByteArray notInstalled(const QByteArray &platform) {
    if (isWayland(platform))
        return "Qt's Wayland platform is not installed (the package qt6-wayland brings it)";
    if (platform == xPlatform)
        return "Qt's X platform is not installed";
    return "Qt has no platform \"" + platform + "\"";
}

QByteArray noDisplay(const QByteArray &platform) {
    return isWayland(platform) ? "no Wayland display opens" : "no X display opens";
}

// Why the platform cannot show the window; empty if it can.
QByteArray whyNot(const QByteArray &platform) {
    if (!installed(platform))
        return notInstalled(platform);
    if (!displayOpens(platform))
        return noDisplay(platform);
    return {};
}

QByteArray shown(const char *variable) {
    const QByteArray value = qgetenv(variable);
    return variable + (value.isEmpty() ? QByteArray(" is not set") : " is " + value);
}

QByteArray described(const QByteArray &platform) {
    if (platform == xPlatform)
        return "the X display (" + shown("DISPLAY") + ")";
    if (isWayland(platform))
        return "the Wayland display (" + shown("WAYLAND_DISPLAY") + ")";
    return "Qt's platform \"" + platform + "\"";
}

} // namespace

namespace graphicalSession {

void choosePlatformOrEnd(const char *program) {
    QList<Entry> candidates = platformsToTry();
    // X as the last resort, where the session has one: Qt itself would not go on to it.
    if (std::none_of(candidates.cbegin(), candidates.cend(),
                     [](const Entry &entry) { return entry.platform == xPlatform; }))
        candidates.append(Entry{xPlatform, xPlatform});
    QByteArrayList reasons;
    for (const Entry &entry : candidates) {
        const QByteArray reason = whyNot(entry.platform);
        if (reason.isEmpty()) {
            if (reasons.isEmpty())
                return;
            // Straight to the one that works, without Qt's own warnings on the way.
            qputenv("QT_QPA_PLATFORM", entry.asGiven);
            std::fprintf(stderr, "%s: %s; using %s instead\n", program,
                         reasons.join("; ").constData(), described(entry.platform).constData());
            return;
        }
        if (!reasons.contains(reason))
            reasons.append(reason);
    }
    std::fprintf(stderr, "%s: needs a graphical session, and none opens: %s (%s, %s)\n", program,
                 reasons.join("; ").constData(), shown("DISPLAY").constData(),
                 shown("WAYLAND_DISPLAY").constData());
    std::exit(noDisplayExitCode);
}

} // namespace graphicalSession
