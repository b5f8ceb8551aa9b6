#include "platform/application/linux/SessionBusCheck.h"

#include "platform/application/linux/BusProbe.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>

#include <cstdio>
#include <cstdlib>

#include <xcb/xcb.h>

namespace {

constexpr int answerTimeoutMs = 1000;

const char *const busDaemon = "org.freedesktop.DBus";
const char *const busPath = "/org/freedesktop/DBus";
const char *const launcher = "org.a11y.Bus";

// The session bus as a client would reach it.
QByteArray sessionBusAddress() {
    QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty() && qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        address = "unix:path=" + qgetenv("XDG_RUNTIME_DIR") + "/bus";
    return address;
}

// Where the accessibility bus launcher leaves the bus's address for programs on this X display,
// which Qt's X platform reads.
QByteArray xRootAccessibilityBus() {
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    QByteArray address;
    if (xcb_connection_has_error(connection) == 0) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, 10, "AT_SPI_BUS"), nullptr);
        if (atom && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t *property = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, 1024),
                nullptr);
            if (property)
                address = QByteArray(static_cast<const char *>(xcb_get_property_value(property)),
                                     xcb_get_property_value_length(property));
            free(property);
        }
        free(atom);
    }
    xcb_disconnect(connection);
    return address;
}

// Which bus is silent, if one is: empty when every bus Qt would wait on answers.
QByteArray silentBus() {
    const QDeadlineTimer deadline(answerTimeoutMs);
    QByteArrayList accessibilityBuses;
    if (const QByteArray chosen = qgetenv("AT_SPI_BUS_ADDRESS"); !chosen.isEmpty())
        accessibilityBuses.append(chosen); // Qt then asks the session bus nothing
    BusProbe session(sessionBusAddress(), deadline);
    if (session.state() == BusProbe::State::Silent)
        return "the session bus";
    if (session.state() == BusProbe::State::Answers && accessibilityBuses.isEmpty()) {
        // Qt's own first question.
        const std::optional<QByteArray> launched =
            session.call(busDaemon, busPath, busDaemon, "NameHasOwner", launcher);
        if (!launched)
            return "the session bus";
        if (*launched == "true") {
            const std::optional<QByteArray> address =
                session.call(launcher, "/org/a11y/bus", launcher, "GetAddress");
            if (!address)
                return "the accessibility bus's launcher";
            accessibilityBuses.append(*address);
        }
        if (const QByteArray onTheDisplay = xRootAccessibilityBus();
            !onTheDisplay.isEmpty() && !accessibilityBuses.contains(onTheDisplay))
            accessibilityBuses.append(onTheDisplay);
    }
    for (const QByteArray &address : accessibilityBuses) {
        BusProbe accessibility(address, deadline);
        if (accessibility.state() == BusProbe::State::Silent ||
            (accessibility.state() == BusProbe::State::Answers &&
             !accessibility.call(busDaemon, busPath, busDaemon, "GetId")))
            return "the accessibility bus";
    }
    return {};
}

} // namespace

namespace sessionBusCheck {

void goOnWithoutASilentBus(const char *program) {
    const QByteArray silent = silentBus();
    if (silent.isEmpty())
        return;
    std::fprintf(
        stderr, "%s: %s does not answer; going on without %s\n", program, silent.constData(),
        silent == "the session bus" ? "it, and so without accessibility" : "accessibility");
    // An address of no known kind: every connection to it fails at once, and no bus is
    // launched in its place. Qt's bridge, finding no session bus, looks for no accessibility bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qunsetenv("AT_SPI_BUS_ADDRESS");
}

} // namespace sessionBusCheck
