#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Qt's bridge to the desktop's accessibility bus reads the session's accessibility flags
// (org.a11y.Status IsEnabled and ScreenReaderEnabled) once, when it starts or when the bus
// launcher first appears, and never again: a program started while they were off stays unknown
// to a screen reader turned on later. This watches the flags and, when either of them changes,
// has the bridge read them again, just as it does at start; while they stay off it costs
// nothing but the subscription.
class AccessibilityFlagsWatcher : public QObject {
    Q_OBJECT
public:
    explicit AccessibilityFlagsWatcher(QObject *parent = nullptr);

private slots:
    void propertiesChanged(const QString &interfaceName, const QVariantMap &changed,
                           const QStringList &invalidated);
};
