/*
 * Runs X tools as child processes, waiting up to 10 s for each, and polls the window ids xdotool
 * prints until one fits or a deadline passes.
 */
#include "X11Tools.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

QString x11Tool(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString waitForWindow(const QStringList &criteria, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    QString ids;
    while (ids.isEmpty() && !deadline.hasExpired()) {
        ids = x11Tool("xdotool", QStringList{"search", "--onlyvisible"} + criteria);
        if (ids.isEmpty())
            QTest::qWait(50);
    }
    return ids.section('\n', 0, 0);
}

bool waitForKeyboardFocus(const QString &window, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // Asked before the deadline is looked at, so even a timeout of 0 gets one check. Ids are
    // compared as text, so `window` must be written as xdotool prints it.
    while (x11Tool("xdotool", {"getwindowfocus"}) != window) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}
