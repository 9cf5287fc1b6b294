#include "sync/syncclock.h"

#include <QElapsedTimer>

namespace plovis::sync {

qint64 syncClockMs()
{
    // Thread-safe initialisation of a function-local static.
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed() + 1;
}

} // namespace plovis::sync
