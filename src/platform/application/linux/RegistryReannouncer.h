#pragma once

#include <QAccessible>
#include <QObject>

class QDBusServiceWatcher;

// Qt announces the application to the desktop's accessibility registry once, when its bridge
// connects to the accessibility bus; a registry started again later (after a crash, say) never
// hears of it, and a screen reader no longer finds the program. This announces it again, on
// Qt's own connection, each time the registry's name comes back on that bus after it was gone.
class RegistryReannouncer : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit RegistryReannouncer(QObject *parent = nullptr);
    ~RegistryReannouncer() override;

private:
    void accessibilityActiveChanged(bool active) override;
    void registryChanged(const QString &newOwner);

    QDBusServiceWatcher *registryWatcher_ = nullptr;
    // The first registry may only start once Qt's announcement reaches it; that one knows us.
    bool registryWasGone_ = false;
};
