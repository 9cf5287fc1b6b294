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

SyncRejectLog::SyncRejectLog(const QString& formatIn, qint64 intervalIn, Key keyIn)
    : format(formatIn)
    , intervalMs(intervalIn)
    , key(keyIn)
{
}

bool SyncRejectLog::reject(const QHostAddress& address, const QString& why, qint64 nowMs)
{
    const QString addressText = keyOf(address);
    const QString entryKey = key == Key::Address ? addressText : addressText + QLatin1Char('\n') + why;
    auto it = entries.find(entryKey);
    if (it == entries.end()) {
        if (entries.size() >= kMaxAddresses) {
            auto oldest = entries.begin();
            for (auto e = entries.begin(); e != entries.end(); ++e) {
                if (e->lastLineMs < oldest->lastLineMs)
                    oldest = e;
            }
            entries.erase(oldest);
        }
        it = entries.insert(entryKey, Entry{nowMs - intervalMs, 0});
    }
    ++it->unreported;
    if (nowMs - it->lastLineMs < intervalMs)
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
    qWarning().noquote() << format.arg(addressText, why) << "count" << count;
    return true;
}

} // namespace plovis::sync
