#include "platform/timers/TimerSource.h"

#include <QCoreApplication>
#include <QPointer>

// The system's timer source, chosen when the program is built: the kernel's timer where there is
// one, Windows's waitable timer where the build asks for it, the event loop's precise timers
// elsewhere.
#if defined(HANDSHAKE_KERNEL_TIMER_SOURCE)
#include "platform/timers/KernelTimerSource.h"
using SystemTimerSource = KernelTimerSource;
#elif defined(HANDSHAKE_WAITABLE_TIMER_SOURCE)
#include "platform/timers/WaitableTimerSource.h"
using SystemTimerSource = WaitableTimerSource;
#else
#include "platform/timers/QtTimerSource.h"
using SystemTimerSource = QtTimerSource;
#endif

TimerSource &TimerSource::system() {
    // Owned by the application object, so it lives exactly as long as the event loop's thread.
    static QPointer<SystemTimerSource> source;
    if (!source)
        source = new SystemTimerSource(QCoreApplication::instance());
    return *source;
}
