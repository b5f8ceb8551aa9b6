#pragma once

#include "Unit1.h"

#include <QHash>
#include <QStringList>

// The colour of the one visible member of a group, or what is wrong with the group: "nothing",
// or the colours of all its visible members joined by '+'.
inline QString visibleColour(TForm1 &form, const TForm1::IndicatorGroup &group) {
    QStringList shown;
    const std::pair<TImage * TForm1::*, const char *> members[] = {
        {group.black, "black"}, {group.green, "green"}, {group.red, "red"}};
    for (const auto &[member, colour] : members)
        if (member && (form.*member)->visible())
            shown << colour;
    return shown.isEmpty() ? QString("nothing") : shown.join('+');
}

// The scene by name ("Idle", "Ready", "Bus active", "Green phase", "Red phase"), or else the
// colour of each group.
inline QString sceneState(TForm1 &form) {
    const QString bus = visibleColour(form, TForm1::BusGroup);
    const QString control = visibleColour(form, TForm1::ControlLineGroup);
    const QString readiness = visibleColour(form, TForm1::ReadinessLineGroup);
    const QString disc = visibleColour(form, TForm1::ObjectIndicatorGroup);
    const QString key = QStringList{bus, control, readiness, disc}.join(' ');
    static const QHash<QString, QString> named{{"black black black black", "Idle"},
                                               {"black black green green", "Ready"},
                                               {"green black green green", "Bus active"},
                                               {"green green green green", "Green phase"},
                                               {"green red green red", "Red phase"}};
    return named.value(
        key,
        QString("bus %1, control %2, readiness %3, disc %4").arg(bus, control, readiness, disc));
}

// The enabled timers by number, such as "1", "2 3", or "-" for none.
inline QString enabledTimers(TForm1 &form) {
    QStringList on;
    if (form.Timer1->enabled())
        on << "1";
    if (form.Timer2->enabled())
        on << "2";
    if (form.Timer3->enabled())
        on << "3";
    return on.isEmpty() ? "-" : on.join(' ');
}
