#include "sync/synclink.h"

#include "sync/heartbeatpump.h"
#include "sync/syncclock.h"
#include "sync/synckeys.h"
#include "sync/syncnumbers.h"
#include "sync/syncpeeraddress.h"
#include "sync/syncsettings.h"

#include <QDebug>
#include <QHostInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <limits>
#include <utility>

namespace plovis::sync {

namespace {

std::atomic<bool> heartbeatStartFault{false};

SyncRole oppositeOf(SyncRole role)
{
    return role == SyncRole::Primary ? SyncRole::Secondary : SyncRole::Primary;
}

} // namespace

quint16 syncUdpPort(SyncRole role, int basePort)
{
    return quint16(role == SyncRole::Primary ? basePort : basePort + 2);
}

SyncLink::SyncLink(QObject* parent)
    : SyncLinkPort(parent)
{
    payloadTimer = new QTimer(this);
    payloadTimer->setTimerType(Qt::PreciseTimer);
    connect(payloadTimer, &QTimer::timeout, this, &SyncLink::publishHeartbeatPayload);
    reconnectTimer = new QTimer(this);
    reconnectTimer->setInterval(kReconnectMs);
    connect(reconnectTimer, &QTimer::timeout, this, &SyncLink::connectToPeer);
    keyMismatchTimer = new QTimer(this);
    keyMismatchTimer->setSingleShot(true);
    keyMismatchTimer->setInterval(kKeyMismatchShownMs);
    connect(keyMismatchTimer, &QTimer::timeout, this, [this] {
        keyMismatch = false;
        if (running && !connected)
            emit statusChanged(QStringLiteral("waiting for peer"));
    });

    heartbeatThread.setObjectName(QStringLiteral("Orvane sync heartbeat"));
    pump = new HeartbeatPump;
    // Both run on the heartbeat thread: they only post to this thread, where the generation
    // decides whether the report still belongs to the current connection.
    pump->setCallbacks(
        [this](quint64 reportGeneration, const QJsonObject& payload, qint64 peerSentMs) {
            QMetaObject::invokeMethod(
                this,
                [this, reportGeneration, payload, peerSentMs] {
                    if (connected && generation == reportGeneration)
                        emit heartbeat(payload, peerSentMs);
                },
                Qt::QueuedConnection);
        },
        [this](quint64 reportGeneration, const QString& reason) {
            QMetaObject::invokeMethod(
                this,
                [this, reportGeneration, reason] {
                    if (connected && generation == reportGeneration)
                        handlePeerLost(reason);
                },
                Qt::QueuedConnection);
        });
    pump->moveToThread(&heartbeatThread);
    startHeartbeatThread();
}

SyncLink::~SyncLink()
{
    stop();
    if (heartbeatThread.isRunning())
        QMetaObject::invokeMethod(pump, [this] { delete pump; }, Qt::BlockingQueuedConnection);
    else
        delete pump; // its thread never ran, so nothing of the pump runs anywhere
    pump = nullptr;
    heartbeatThread.quit();
    heartbeatThread.wait();
    payloadProvider = nullptr;
}

void SyncLink::setHeartbeatStartFaultForTesting(bool fail)
{
    heartbeatStartFault.store(fail);
}

bool SyncLink::startHeartbeatThread()
{
    if (heartbeatThread.isRunning())
        return true;
    if (!heartbeatStartFault.load())
        heartbeatThread.start(QThread::TimeCriticalPriority);
    // QThread::start only warns when the system gives no thread; every call into the pump
    // waits on that thread, so nothing may be asked of it then.
    if (heartbeatThread.isRunning())
        return true;
    qWarning().noquote() << "SYNC the heartbeat thread could not start";
    return false;
}

bool SyncLink::fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    stop();
    return false;
}

bool SyncLink::start(const SyncLinkConfig& newConfig, QString* error)
{
    stop();
    if (newConfig.key.size() != kSyncKeyBytes)
        return fail(error, QStringLiteral("Set the sync passphrase."));
    if (newConfig.peerHost.trimmed().isEmpty())
        return fail(error, QStringLiteral("Set the peer address."));
    if (newConfig.port < kMinSyncPort || newConfig.port > kMaxSyncPort)
        return fail(error, QStringLiteral("Use a port between 1024 and 65530."));
    // Tried again at each start: threads may have come back since the link was made.
    if (!startHeartbeatThread())
        return fail(error, QStringLiteral("The heartbeat thread could not start: the system has no thread to spare."));

    config = newConfig;
    authenticatedPeer.clear();
    running = true;
    resolvePeer();

    bool bound = false;
    QString bindError;
    const quint16 udpPort = syncUdpPort(config.role, config.port);
    QMetaObject::invokeMethod(
        pump, [&] { bound = pump->bind(udpPort, &bindError); }, Qt::BlockingQueuedConnection);
    if (!bound)
        return fail(error, bindError);

    if (config.role == SyncRole::Secondary) {
        reconnectTimer->start();
        QTimer::singleShot(0, this, &SyncLink::connectToPeer);
    } else {
        controlServer = new QTcpServer(this);
        mediaServer = new QTcpServer(this);
        if (!controlServer->listen(QHostAddress::Any, quint16(config.port))
            || !mediaServer->listen(QHostAddress::Any, quint16(config.port + 1)))
            return fail(error, QStringLiteral("TCP port %1/%2 is in use.").arg(config.port).arg(config.port + 1));
        connect(controlServer, &QTcpServer::newConnection, this,
                [this] { acceptPending(controlServer, SyncChannelPurpose::Control); });
        connect(mediaServer, &QTcpServer::newConnection, this,
                [this] { acceptPending(mediaServer, SyncChannelPurpose::Media); });
    }
    emit statusChanged(QStringLiteral("waiting for peer"));
    return true;
}

void SyncLink::stop()
{
    const bool wasConnected = connected;
    running = false;
    connected = false;
    ++generation;
    ++lookupGeneration;
    if (lookupId >= 0) {
        QHostInfo::abortHostLookup(lookupId);
        lookupId = -1;
    }
    payloadTimer->stop();
    reconnectTimer->stop();
    keyMismatchTimer->stop();
    keyMismatch = false;
    unresolved = false;
    if (control)
        control->closeChannel(QStringLiteral("stopped"));
    if (media)
        media->closeChannel(QStringLiteral("stopped"));
    for (QList<QPointer<SecureChannel>>* pending : {&pendingControl, &pendingMedia}) {
        for (const QPointer<SecureChannel>& channel : std::exchange(*pending, {})) {
            if (channel)
                channel->closeChannel(QStringLiteral("stopped"));
        }
    }
    control = nullptr;
    media = nullptr;
    delete controlServer;
    controlServer = nullptr;
    delete mediaServer;
    mediaServer = nullptr;
    if (pump && heartbeatThread.isRunning())
        QMetaObject::invokeMethod(pump, [this] { pump->teardown(); }, Qt::BlockingQueuedConnection);
    config.key.clear();
    if (wasConnected)
        emit peerLost(QStringLiteral("stopped"));
}

void SyncLink::resolvePeer()
{
    peerAddresses.clear();
    pump->setPeerAddresses({});
    const QString host = config.peerHost.trimmed();
    QHostAddress literal;
    if (literal.setAddress(host)) {
        peerAddresses = {literal};
        pump->setPeerAddresses(peerAddresses);
        return;
    }
    const quint64 thisLookup = ++lookupGeneration;
    lookupId = QHostInfo::lookupHost(host, this, [this, thisLookup](const QHostInfo& info) {
        handleHostLookup(info, thisLookup);
    });
}

void SyncLink::handleHostLookup(const QHostInfo& info, quint64 thisLookup)
{
    if (!running || thisLookup != lookupGeneration)
        return;
    lookupId = -1;
    peerAddresses = info.addresses();
    pump->setPeerAddresses(peerAddresses);
    if (peerAddresses.isEmpty()) {
        const QString host = config.peerHost.trimmed();
        qWarning().noquote() << "SYNC cannot resolve" << host + QStringLiteral(":") << info.errorString();
        unresolved = true;
        emit statusChanged(QStringLiteral("cannot resolve %1").arg(host));
    }
}

void SyncLink::connectToPeer()
{
    if (!running || config.role != SyncRole::Secondary || peerAddresses.isEmpty())
        return;
    if (!control) {
        auto* socket = new QTcpSocket(this);
        attachChannel(socket, true, SyncChannelPurpose::Control);
        socket->connectToHost(peerAddresses.first(), quint16(config.port));
    }
    if (connected && !media) {
        auto* socket = new QTcpSocket(this);
        attachChannel(socket, true, SyncChannelPurpose::Media);
        socket->connectToHost(peerAddresses.first(), quint16(config.port + 1));
    }
}

void SyncLink::acceptPending(QTcpServer* server, SyncChannelPurpose purpose)
{
    while (server->hasPendingConnections()) {
        QTcpSocket* socket = server->nextPendingConnection();
        if (!socket)
            break;
        // Only an authenticated channel blocks another: a connection still in its handshake
        // may be anybody's at the peer's address.
        QString refusal;
        if (channelFor(purpose) && channelFor(purpose)->isEstablished())
            refusal = QStringLiteral("already connected");
        else if (!isSyncPeerAddress(socket->peerAddress(), peerAddresses))
            refusal = QStringLiteral("not the configured peer");
        if (!refusal.isEmpty()) {
            rejectLog.reject(socket->peerAddress(), refusal, syncClockMs());
            socket->abort();
            socket->deleteLater();
            continue;
        }
        makeRoomForHandshake(purpose);
        attachChannel(socket, false, purpose);
    }
}

QPointer<SecureChannel>& SyncLink::channelFor(SyncChannelPurpose purpose)
{
    return purpose == SyncChannelPurpose::Media ? media : control;
}

QList<QPointer<SecureChannel>>& SyncLink::pendingFor(SyncChannelPurpose purpose)
{
    return purpose == SyncChannelPurpose::Media ? pendingMedia : pendingControl;
}

void SyncLink::makeRoomForHandshake(SyncChannelPurpose purpose)
{
    QList<QPointer<SecureChannel>>& pending = pendingFor(purpose);
    pending.removeAll(nullptr);
    if (pending.size() < kMaxPendingHandshakes)
        return;
    // The oldest that has not yet shown the long-term key gives way. When every one has (each
    // with a hello never seen before, so each the peer's own), the oldest waits longest for an
    // auth the peer sends at once: it has made no progress.
    QPointer<SecureChannel> evicted = pending.constFirst();
    for (const QPointer<SecureChannel>& channel : std::as_const(pending)) {
        if (channel->sessionKey().isEmpty()) {
            evicted = channel;
            break;
        }
    }
    // Its closed signal takes it out of the list.
    evicted->closeChannel(QStringLiteral("superseded by a newer connection"));
}

bool SyncLink::noteAnsweredHello(const QByteArray& nonce)
{
    if (answeredHellos.contains(nonce))
        return false;
    answeredHellos.insert(nonce);
    answeredHelloOrder.append(nonce);
    while (answeredHelloOrder.size() > kAnsweredHelloMemory)
        answeredHellos.remove(answeredHelloOrder.takeFirst());
    return true;
}

void SyncLink::attachChannel(QAbstractSocket* socket, bool initiator, SyncChannelPurpose purpose)
{
    auto* channel = new SecureChannel(socket, initiator, purpose, config.role, config.key, this);
    const QHostAddress from = initiator ? peerAddresses.value(0) : socket->peerAddress();
    channel->setRefusalLog([this, from](const QString& reason) { noteRefusal(from, reason); });
    if (!initiator)
        channel->setHelloCheck([this](const QByteArray& nonce) { return noteAnsweredHello(nonce); });
    if (initiator)
        channelFor(purpose) = channel;
    else
        pendingFor(purpose).append(channel);
    connect(channel, &SecureChannel::establishedChanged, this, [this, channel] { onChannelEstablished(channel); });
    connect(channel, &SecureChannel::closed, this, [this, channel, purpose](const QString& reason) {
        pendingFor(purpose).removeAll(channel);
        if (channel != channelFor(purpose))
            return;
        // A closing channel no longer counts: the next attempt may start at once.
        channelFor(purpose) = nullptr;
        if (purpose == SyncChannelPurpose::Media) {
            // After the channel's close has completed (it still exists, no longer established).
            QMetaObject::invokeMethod(this, [this] { emit mediaChannelChanged(); }, Qt::QueuedConnection);
        } else if (connected) {
            handlePeerLost(QStringLiteral("control channel: ") + reason);
        }
    });
    if (purpose == SyncChannelPurpose::Control) {
        connect(channel, &SecureChannel::message, this, [this, channel](const QJsonObject& message) {
            if (channel == control)
                emit controlMessage(message);
        });
    }
}

void SyncLink::onChannelEstablished(SecureChannel* channel)
{
    const SyncChannelPurpose purpose = channel->purpose();
    QPointer<SecureChannel>& slot = channelFor(purpose);
    if (!channel->isInitiator()) {
        pendingFor(purpose).removeAll(channel);
        if (slot && slot != channel && slot->isEstablished()) {
            channel->closeChannel(QStringLiteral("already connected"));
            return;
        }
        slot = channel;
        // The first to authenticate wins; the other handshakes of this purpose give way.
        const QList<QPointer<SecureChannel>> others = std::exchange(pendingFor(purpose), {});
        for (const QPointer<SecureChannel>& other : others) {
            if (other)
                other->closeChannel(QStringLiteral("another connection authenticated first"));
        }
    } else if (slot != channel) {
        return;
    }
    if (purpose == SyncChannelPurpose::Control)
        onControlEstablished(channel);
    else
        emit mediaChannelChanged();
}

void SyncLink::noteRefusal(const QHostAddress& from, const QString& reason)
{
    refusalLog.reject(from, reason, syncClockMs());
    if (reason != SecureChannel::kWrongKeyReason || connected)
        return;
    if (!authenticatedPeer.isNull() && !from.isEqual(authenticatedPeer, QHostAddress::TolerantConversion))
        return;
    const bool already = keyMismatch;
    keyMismatch = true;
    keyMismatchTimer->start();
    if (!already && running && !connected)
        emit statusChanged(QStringLiteral("keys differ"));
}

void SyncLink::onControlEstablished(SecureChannel* channel)
{
    if (!control || control != channel || !control->isEstablished())
        return;
    HeartbeatParams params;
    params.udpKey = deriveUdpKey(control->sessionKey());
    params.peerPort = syncUdpPort(oppositeOf(config.role), config.port);
    params.peerAddress = control->peerAddress();
    authenticatedPeer = params.peerAddress;
    params.sendIntervalMs = config.sendIntervalMs;
    params.lossTimeoutMs = config.lossTimeoutMs;
    params.busyLimitMs = config.busyLimitMs;

    connected = true;
    ++generation;
    lastTickMs = 0;
    keyMismatch = false;
    keyMismatchTimer->stop();
    publishHeartbeatPayload();
    const quint64 thisGeneration = generation;
    QMetaObject::invokeMethod(
        pump, [this, thisGeneration, params] { pump->start(thisGeneration, params); }, Qt::QueuedConnection);
    payloadTimer->start(qMax(1, config.sendIntervalMs));
    qInfo().noquote() << "SYNC peer connected" << syncRoleName(oppositeOf(config.role));
    emit peerConnected();
    emit statusChanged(QStringLiteral("connected"));
    if (config.role == SyncRole::Secondary)
        connectToPeer();
}

void SyncLink::handlePeerLost(const QString& reason)
{
    if (!connected)
        return;
    connected = false;
    ++generation;
    payloadTimer->stop();
    // Only what answers after the loss may say that the pass phrase differs.
    keyMismatch = false;
    keyMismatchTimer->stop();
    QMetaObject::invokeMethod(pump, [this] { pump->stop(); }, Qt::QueuedConnection);
    if (control)
        control->closeChannel(reason);
    if (media)
        media->closeChannel(reason);
    qWarning().noquote() << "SYNC peer lost:" << reason;
    emit peerLost(reason);
    emit statusChanged(QStringLiteral("peer lost"));
}

void SyncLink::publishHeartbeatPayload()
{
    if (!connected)
        return;
    const qint64 now = syncClockMs();
    if (lastTickMs != 0 && now - lastTickMs > kBusyTickMs)
        qInfo().noquote() << "SYNC controller busy for" << now - lastTickMs << "ms (heartbeat kept by its own thread)";
    lastTickMs = now;
    pump->setPayload(payloadProvider ? payloadProvider() : QJsonObject());
}

bool SyncLink::sendControl(const QJsonObject& message)
{
    if (!connected || !control)
        return false;
    return control->send(message);
}

qint64 SyncLink::bestRttMs() const
{
    return pump->bestRttMs();
}

qint64 SyncLink::offsetMs() const
{
    return pump->offsetMs();
}

qint64 SyncLink::peerToLocalMs(qint64 peerMs) const
{
    // Both come from the peer's numbers: saturate rather than overflow.
    return syncSaturatedSub(peerMs, pump->offsetMs());
}

void SyncLink::setHeartbeatPayloadProvider(std::function<QJsonObject()> provider)
{
    payloadProvider = std::move(provider);
}

} // namespace plovis::sync
