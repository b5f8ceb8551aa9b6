#include "platform/application/linux/AccessibilityFlagsWatcher.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <algorithm>

namespace {

const QString launcher = QStringLiteral("org.a11y.Bus");
const QString launcherPath = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QStringList flags = {QStringLiteral("IsEnabled"), QStringLiteral("ScreenReaderEnabled")};

// The bridge's own object that reads the flags and connects to the accessibility bus, and the
// two things it does when the launcher appears: read the flags (and connect, if one is on), and,
// once connected, tell the bridge that it may start.
const char *readFlags = "serviceRegistered";
const char *connectToBus = "connectA11yBus";

QPointer<QObject> &bridgeConnection() {
    static QPointer<QObject> connection;
    return connection;
}

// The bridge makes that object without a parent, so it is known only by what it makes: a child
// (its watcher of the launcher) added to an object that can read the flags. Looked for only
// until the event loop starts; the bridge is made long before, with the first control.
class BridgeSpotter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::ChildAdded &&
            watched->metaObject()->indexOfMethod("serviceRegistered()") >= 0 &&
            watched->metaObject()->indexOfMethod("connectA11yBus(QString)") >= 0) {
            bridgeConnection() = watched;
            QCoreApplication::instance()->removeEventFilter(this);
        }
        return false;
    }
};

QPointer<BridgeSpotter> &spotter() {
    static QPointer<BridgeSpotter> instance;
    return instance;
}

void lookForBridge() {
    spotter() = new BridgeSpotter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(spotter());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(lookForBridge)

AccessibilityFlagsWatcher::AccessibilityFlagsWatcher(QObject *parent)
    : QObject(parent) {
    delete spotter().data();
    QDBusConnection::sessionBus().connect(
        launcher, launcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), {statusInterface}, QString(), this,
        SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void AccessibilityFlagsWatcher::propertiesChanged(const QString &interfaceName,
                                                  const QVariantMap &changed,
                                                  const QStringList &invalidated) {
    QObject *connection = bridgeConnection();
    const auto isFlag = [](const QString &name) { return flags.contains(name); };
    if (!connection || interfaceName != statusInterface ||
        (std::none_of(changed.keyBegin(), changed.keyEnd(), isFlag) &&
         std::none_of(invalidated.begin(), invalidated.end(), isFlag)))
        return;
    QMetaObject::invokeMethod(connection, readFlags);
    if (QAccessible::isActive())
        return;
    // Where the bus's address was also found on the X display at start, the bridge took itself
    // as connected before it listened to its own news, and only connecting again starts it.
    const QDBusMessage ask = QDBusMessage::createMethodCall(launcher, launcherPath, launcher,
                                                            QStringLiteral("GetAddress"));
    auto *answer = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(ask), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QString> address = *call;
        if (bridgeConnection() && address.isValid() && !QAccessible::isActive())
            QMetaObject::invokeMethod(bridgeConnection(), connectToBus,
                                      Q_ARG(QString, address.value()));
    });
}
