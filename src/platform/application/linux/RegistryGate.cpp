#include "platform/application/linux/RegistryGate.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

// The name under which Qt's bridge keeps its connection to the accessibility bus.
const QString accessibilityBus = QStringLiteral("a11y");

// Well under a second, so that a registry that is merely slow is not passed over for long.
constexpr int answerTimeoutMs = 500;
constexpr int askAgainMs = 1000;

} // namespace

RegistryGate::RegistryGate(QObject *parent)
    : QObject(parent)
    , askAgain_(new QTimer(this)) {
    askAgain_->setSingleShot(true);
    askAgain_->setInterval(askAgainMs);
    connect(askAgain_, &QTimer::timeout, this, &RegistryGate::askRegistry);
    QAccessible::installActivationObserver(this);
}

RegistryGate::~RegistryGate() {
    QAccessible::removeActivationObserver(this);
}

void RegistryGate::accessibilityActiveChanged(bool active) {
    if (holding_ || letGo_)
        return;
    if (!active) {
        held_ = false; // turned off by the session meanwhile: nothing to turn on later
        return;
    }
    if (QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration())
        bridge_ = platform->accessibility();
    if (!bridge_ || !QDBusConnection(accessibilityBus).isConnected())
        return; // then its announcement fails at once, and waits for nothing
    // Called from inside the bridge's turning on, before it announces the application: left off,
    // it announces nothing yet.
    holding_ = true;
    bridge_->setActive(false);
    holding_ = false;
    held_ = true;
    askRegistry();
}

void RegistryGate::askRegistry() {
    // The first of the bridge's own questions, which the registry answers at once when it runs.
    const QDBusMessage question = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("GetRegisteredEvents"));
    auto *answer = new QDBusPendingCallWatcher(
        QDBusConnection(accessibilityBus).asyncCall(question, answerTimeoutMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                // An error other than silence (no registry to be started, say) comes as fast to the
                // bridge.
                if (call->isError() && (call->error().type() == QDBusError::NoReply ||
                                        call->error().type() == QDBusError::Timeout))
                    askAgain_->start();
                else
                    registryAnswered();
            });
}

void RegistryGate::registryAnswered() {
    if (!held_)
        return;
    letGo_ = true;
    // The bridge's own way of being turned on, as when the session turns accessibility on.
    QMetaObject::invokeMethod(dynamic_cast<QObject *>(bridge_), "enabledChanged",
                              Q_ARG(bool, true));
}
