#pragma once

// A primary and a secondary link in one process on 127.0.0.1, with what they signalled kept for
// the test. The secondary may use its own base port, so that a relay and a proxy can sit
// between the two.

#include "sync/synclink.h"

#include <QElapsedTimer>
#include <QList>
#include <QTest>

#include <memory>

namespace plovis::sync::test {

inline SyncSecret linkKey(char fill = 'k')
{
    const QByteArray bytes(32, fill);
    return SyncSecret(bytes.constData(), bytes.size());
}

inline SyncLinkConfig linkConfig(SyncRole role, int port, char keyFill = 'k')
{
    SyncLinkConfig config;
    config.role = role;
    config.peerHost = QStringLiteral("127.0.0.1");
    config.port = port;
    config.key = linkKey(keyFill);
    return config;
}

// Signals of one link, recorded in order.
struct LinkRecorder
{
    SyncLink link;
    QStringList events;  // "connected", "lost:<reason>", "status:<text>", "media"
    QList<QJsonObject> messages;
    QList<QPair<QJsonObject, qint64>> beats;
    int connects = 0;
    int losses = 0;

    LinkRecorder()
    {
        QObject::connect(&link, &SyncLink::peerConnected, [this] { ++connects; events << "connected"; });
        QObject::connect(&link, &SyncLink::peerLost, [this](const QString& reason) {
            ++losses;
            events << "lost:" + reason;
        });
        QObject::connect(&link, &SyncLink::statusChanged, [this](const QString& text) { events << "status:" + text; });
        QObject::connect(&link, &SyncLink::mediaChannelChanged, [this] { events << "media"; });
        QObject::connect(&link, &SyncLink::controlMessage, [this](const QJsonObject& m) { messages << m; });
        QObject::connect(&link, &SyncLink::heartbeat, [this](const QJsonObject& p, qint64 t) {
            if (beats.size() < 10000)
                beats.append({p, t});
        });
    }
    // The link's destructor stops it and may still signal; the lists are gone by then.
    ~LinkRecorder() { QObject::disconnect(&link, nullptr, nullptr, nullptr); }
    LinkRecorder(const LinkRecorder&) = delete;
    LinkRecorder& operator=(const LinkRecorder&) = delete;

    bool mediaUp() const { return link.mediaChannel() && link.mediaChannel()->isEstablished(); }
    QString lastLoss() const
    {
        for (qsizetype i = events.size() - 1; i >= 0; --i) {
            if (events[i].startsWith("lost:"))
                return events[i].mid(5);
        }
        return {};
    }
};

struct LinkPair
{
    LinkRecorder primary, secondary;

    bool start(int primaryPort, int secondaryPort, char primaryKey = 'k', char secondaryKey = 'k')
    {
        QString error;
        if (!primary.link.start(linkConfig(SyncRole::Primary, primaryPort, primaryKey), &error)) {
            qWarning() << "primary:" << error;
            return false;
        }
        if (!secondary.link.start(linkConfig(SyncRole::Secondary, secondaryPort, secondaryKey), &error)) {
            qWarning() << "secondary:" << error;
            return false;
        }
        return true;
    }
    bool connected() const { return primary.link.isConnected() && secondary.link.isConnected(); }
    bool fullyUp() const { return connected() && primary.mediaUp() && secondary.mediaUp(); }
    bool waitFullyUp(int ms) { return QTest::qWaitFor([&] { return fullyUp(); }, ms); }
    // Both on one base port with the same key, and up with both channels within ms.
    bool startFullyUp(int port, int ms) { return start(port, port) && waitFullyUp(ms); }
};

} // namespace plovis::sync::test
