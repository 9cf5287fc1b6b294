#pragma once

// Random bytes of the sync link (sender ids, counters, nonces) behind a small interface, so
// that tests can make the source fail or repeat.

#include <QByteArray>

namespace plovis::sync {

class SyncRandomSource
{
public:
    virtual ~SyncRandomSource() = default;
    // Fills count bytes; false when the source failed (the bytes are then undefined).
    virtual bool fill(unsigned char* out, int count) = 0;
};

// The operating system's generator (OpenSSL RAND_bytes). Any thread.
SyncRandomSource& systemSyncRandom();

// count bytes from the source; empty when count is 0 or less (the source is not asked) or when
// the source failed.
QByteArray randomBytes(int count, SyncRandomSource& source = systemSyncRandom());

} // namespace plovis::sync
