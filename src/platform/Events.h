#pragma once

#include <QObject>

#include <functional>

// An event handler of the form: it is told which object raised the event and returns nothing.
using TNotifyEvent = std::function<void(QObject *Sender)>;
