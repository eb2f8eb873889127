#include "controller/pause.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "platform/tick.h"

void Pause(std::uint32_t ms) {
    PauseOn(ms, &TickCount);
}

void PauseOn(std::uint32_t ms, TickSource tick) {
    const std::uint32_t start = tick();
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    // The timer only wakes the wait at the deadline; a precise timer never fires early, while
    // a coarse one may fire up to 5% before its time.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (;;) {
        const std::uint32_t elapsed = tick() - start;
        if (elapsed >= ms) return;
        wake.start(static_cast<int>(std::min<std::uint32_t>(ms - elapsed, INT_MAX)));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
