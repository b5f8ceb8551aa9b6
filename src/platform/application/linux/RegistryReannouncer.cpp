#include "platform/application/linux/RegistryReannouncer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>

namespace {

// The name under which Qt's bridge keeps its connection to the accessibility bus.
const QString accessibilityBus = QStringLiteral("a11y");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");

} // namespace

RegistryReannouncer::RegistryReannouncer(QObject *parent)
    : QObject(parent) {
    QAccessible::installActivationObserver(this);
}

RegistryReannouncer::~RegistryReannouncer() {
    QAccessible::removeActivationObserver(this);
}

void RegistryReannouncer::accessibilityActiveChanged(bool active) {
    if (!active || registryWatcher_)
        return;
    // Told once the bridge has connected, just before it announces the application itself.
    const QDBusConnection bus(accessibilityBus);
    if (!bus.isConnected())
        return;
    registryWatcher_ =
        new QDBusServiceWatcher(registry, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(registryWatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                registryChanged(newOwner);
            });
}

void RegistryReannouncer::registryChanged(const QString &newOwner) {
    if (newOwner.isEmpty()) {
        registryWasGone_ = true;
        return;
    }
    if (!registryWasGone_)
        return;
    registryWasGone_ = false;
    // What the bridge itself sends: the registry's socket is asked to embed the application's
    // root, named by the connection that serves it. The answer is not waited for.
    QDBusConnection bus(accessibilityBus);
    QDBusArgument plug;
    plug.beginStructure();
    plug << bus.baseService() << QDBusObjectPath(rootPath);
    plug.endStructure();
    QDBusMessage embed =
        QDBusMessage::createMethodCall(registry, rootPath, "org.a11y.atspi.Socket", "Embed");
    embed << QVariant::fromValue(plug);
    bus.send(embed);
}
