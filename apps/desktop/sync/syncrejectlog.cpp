#include "sync/syncrejectlog.h"

#include <QDebug>

namespace plovis::sync {

namespace {

// One spelling per peer: a v4-mapped address is the IPv4 address it carries.
QString keyOf(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

} // namespace

bool SyncRejectLog::reject(const QHostAddress& address, const QString& why, qint64 nowMs)
{
    const QString key = keyOf(address);
    auto it = entries.find(key);
    if (it == entries.end()) {
        if (entries.size() >= kMaxAddresses) {
            auto oldest = entries.begin();
            for (auto e = entries.begin(); e != entries.end(); ++e) {
                if (e->lastLineMs < oldest->lastLineMs)
                    oldest = e;
            }
            entries.erase(oldest);
        }
        it = entries.insert(key, Entry{nowMs - kIntervalMs, 0});
    }
    ++it->unreported;
    if (nowMs - it->lastLineMs < kIntervalMs)
        return false;
    if (nowMs - budgetStartMs >= kIntervalMs) {
        budgetStartMs = nowMs;
        budgetLines = 0;
    }
    if (budgetLines >= kMaxLinesPerSecond)
        return false;
    ++budgetLines;
    const int count = it->unreported;
    it->unreported = 0;
    it->lastLineMs = nowMs;
    qWarning().noquote() << "SYNC rejected connection from" << key << QStringLiteral("(%1)").arg(why)
                         << "count" << count;
    return true;
}

} // namespace plovis::sync
