#pragma once

// The sync clock: milliseconds of one process-wide monotonic timer, started on the first call,
// plus 1 so that it is never 0 (0 means "never" in the link's records). Every time of the sync
// link comes from it. Any thread.

#include <QtGlobal>

namespace plovis::sync {

qint64 syncClockMs();

} // namespace plovis::sync
