#pragma once

// The "SYNC rejected connection from" warning, bounded: at most one line a second per address
// and at most kMaxLinesPerSecond lines a second in all, each ending in "count N", the refusals
// from that address since its previous line, so that a connection storm from another host cannot fill the log. Remembers at
// most kMaxAddresses addresses (the oldest is forgotten first). GUI thread.

#include <QHash>
#include <QHostAddress>
#include <QString>

namespace plovis::sync {

class SyncRejectLog
{
public:
    static constexpr qint64 kIntervalMs = 1000;
    static constexpr int kMaxAddresses = 64;
    static constexpr int kMaxLinesPerSecond = 10;

    // One refused connection at nowMs; why is "already connected" or "not the configured
    // peer". Returns whether a line was written.
    bool reject(const QHostAddress& address, const QString& why, qint64 nowMs);

private:
    struct Entry
    {
        qint64 lastLineMs = 0;
        int unreported = 0;  // refusals since the last line
    };
    QHash<QString, Entry> entries;
    qint64 budgetStartMs = 0;
    int budgetLines = 0;
};

} // namespace plovis::sync
