#pragma once

// The "SYNC rejected connection from" warning, bounded: at most one line a second per address
// and at most kMaxLinesPerSecond lines a second in all, each ending in "count N", the refusals
// from that address since its previous line, so that a connection storm from another host
// cannot fill the log. Remembers at most kMaxAddresses addresses (the oldest is forgotten
// first). The same bound serves other refusal lines in a form of their own, for example one
// line per address and reason every ten seconds for the handshakes a peer keeps failing.
// GUI thread.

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

    // "SYNC rejected connection from %1 (%2)", once a second per address.
    SyncRejectLog() = default;
    // Lines of this form (%1 the address, %2 why), at most one per intervalMs for each address,
    // or for each address and reason.
    enum class Key { Address, AddressAndReason };
    SyncRejectLog(const QString& format, qint64 intervalMs, Key key);

    // One refused connection at nowMs; why is for example "already connected" or "not the
    // configured peer". Returns whether a line was written.
    bool reject(const QHostAddress& address, const QString& why, qint64 nowMs);

private:
    struct Entry
    {
        qint64 lastLineMs = 0;
        int unreported = 0;  // refusals since the last line
    };
    QString format = QStringLiteral("SYNC rejected connection from %1 (%2)");
    qint64 intervalMs = kIntervalMs;
    Key key = Key::Address;
    QHash<QString, Entry> entries;
    qint64 budgetStartMs = 0;
    int budgetLines = 0;
};

} // namespace plovis::sync
