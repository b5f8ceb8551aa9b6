#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A colour seen on the screen, or due there, and when: what the tests that watch the exchange from
// outside compare.
struct Change {
    qint64 ms; // since the click on Start
    QString colour;
};

// The changes as a failure message shows them: "green at 0, green at 400, ...".
inline QString describe(const QList<Change> &changes) {
    QStringList parts;
    for (const Change &change : changes)
        parts << QString("%1 at %2").arg(change.colour).arg(change.ms);
    return parts.join(", ");
}
