#pragma once

#include <QAccessible>
#include <QObject>

class QPlatformAccessibility;
class QTimer;

// Qt's bridge, when it is first turned on, announces the application to the desktop's
// accessibility registry and asks it which events to send, each time waiting for the answer
// without a time limit of its own (25 s each) on the GUI thread: a registry that is stopped would
// keep the window black and deaf for most of a minute. So the first turning on is held back, the
// bridge left off, until the registry answers a question asked without waiting; then the bridge
// is let go on, and its announcement reaches the registry at once. A registry that never answers
// leaves the program running without accessibility, asked again every second.
class RegistryGate : public QObject, public QAccessible::ActivationObserver {
    Q_OBJECT
public:
    explicit RegistryGate(QObject *parent = nullptr);
    ~RegistryGate() override;

private:
    void accessibilityActiveChanged(bool active) override;
    void askRegistry();
    void registryAnswered();

    QPlatformAccessibility *bridge_ = nullptr;
    QTimer *askAgain_ = nullptr;
    bool held_ = false;
    bool letGo_ = false;
    bool holding_ = false; // while the bridge is turned off again, from inside its turning on
};
