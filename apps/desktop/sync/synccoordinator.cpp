#include "sync/synccoordinator.h"

#include "sync/framecipher.h"
#include "sync/syncactionsets.h"
#include "sync/syncclock.h"
#include "sync/syncmessage.h"
#include "sync/syncnumbers.h"
#include "sync/syncoperationargs.h"
#include "sync/syncprojectpaths.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plovis::sync {

namespace {

const QString kType = QStringLiteral("type");

QJsonObject typed(const char* type)
{
    return QJsonObject{{kType, QString::fromLatin1(type)}};
}

SyncRole otherRole(SyncRole role)
{
    return role == SyncRole::Primary ? SyncRole::Secondary : SyncRole::Primary;
}

bool rowClock(const SyncPlayState& state)
{
    return state.rowClk.value_or(false);
}

// A peer's rate as the playout may run it: not a usable number counts as 1.0, and the rest is
// held to the rates the ON AIR playout offers.
double followRate(double rate)
{
    if (!std::isfinite(rate) || rate <= 0.0)
        return 1.0;
    return std::clamp(rate, SyncCoordinator::kMinFollowRate, SyncCoordinator::kMaxFollowRate);
}

// A peer's position: anything negative is "none", and no value comes near the end of the range,
// so that adding the travel and the seek lead cannot overflow.
qint64 peerPosition(qint64 pos)
{
    return pos < 0 ? -1 : std::min(pos, SyncCoordinator::kMaxPositionMs);
}

// Where a playing clip is after elapsedMs more; the travel counts at most the busy limit.
qint64 projectPosition(qint64 pos, qint64 elapsedMs, double rate)
{
    const qint64 elapsed = std::clamp<qint64>(elapsedMs, 0, SyncCoordinator::kMaxTravelMs);
    return peerPosition(pos) + std::llround(double(elapsed) * followRate(rate));
}

qint64 absMs(qint64 value)
{
    return value == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : std::abs(value);
}

quint64 decimalId(const QJsonValue& value)
{
    bool ok = false;
    const quint64 id = value.toString().toULongLong(&ok, 10);
    return ok ? id : 0;
}

} // namespace

QString syncModeName(SyncCoordinator::Mode mode)
{
    switch (mode) {
    case SyncCoordinator::Disabled:
        return QStringLiteral("disabled");
    case SyncCoordinator::Standalone:
        return QStringLiteral("standalone");
    case SyncCoordinator::Leading:
        return QStringLiteral("leading");
    case SyncCoordinator::Following:
        return QStringLiteral("following");
    case SyncCoordinator::Recovering:
        return QStringLiteral("recovering");
    case SyncCoordinator::HandingOver:
        return QStringLiteral("handing-over");
    }
    return {};
}

SyncCoordinator::SyncCoordinator(SyncHost* host, SyncLinkPort* link, QObject* parent)
    : QObject(parent)
    , host(host)
    , link(link)
    , clock(&syncClockMs)
{
    projectSendTimer.setSingleShot(true);
    projectSendTimer.setInterval(kProjectSendDelayMs);
    handoverAckTimer.setSingleShot(true);
    connect(&projectSendTimer, &QTimer::timeout, this, &SyncCoordinator::flushPendingProject);
    connect(&handoverAckTimer, &QTimer::timeout, this, &SyncCoordinator::handoverAckTimeout);
    connect(link, &SyncLinkPort::peerConnected, this, &SyncCoordinator::sendHello);
    connect(link, &SyncLinkPort::peerLost, this, &SyncCoordinator::handlePeerLost);
    connect(link, &SyncLinkPort::controlMessage, this, &SyncCoordinator::onControlMessage);
    connect(link, &SyncLinkPort::heartbeat, this, &SyncCoordinator::handleHeartbeat);
    link->setHeartbeatPayloadProvider([this] { return heartbeatPayload(); });
}

SyncCoordinator::~SyncCoordinator()
{
    // The link may outlive us and tick once more.
    link->setHeartbeatPayloadProvider({});
}

void SyncCoordinator::setClock(Clock newClock)
{
    clock = newClock ? std::move(newClock) : Clock(&syncClockMs);
}

qint64 SyncCoordinator::now() const
{
    return clock();
}

bool SyncCoordinator::linkConnected() const
{
    return link->isConnected();
}

bool SyncCoordinator::send(const QJsonObject& message)
{
    return link->sendControl(message);
}

void SyncCoordinator::setMode(Mode newMode)
{
    if (newMode == currentMode)
        return;
    qInfo().noquote() << "SYNC mode" << syncModeName(currentMode) << "->" << syncModeName(newMode) << "role="
                      << syncRoleName(ownRole);
    currentMode = newMode;
    if (newMode != Recovering) {
        takeBackRequested = false;
        peerWaitsForRow = false;
    }
    if (newMode != Leading) {
        takeBackWaitsForRow = false;
        rowItem = 0;
        rowSeenAt = 0;
        takeoverReason.clear();
    }
    leaderMonitor.reset();
    notFollowingLeader = false;
    failedCorrections = 0;
    onAirMismatchSince = 0;
    followerStatus = FollowerStatus();
    followerOutOfStep = false;
    standbyMismatchSince = 0;
    outOfStepSince = 0;
    host->setFollowing(currentMode == Following || currentMode == Recovering || currentMode == HandingOver);
    emit modeChanged(currentMode);
    emit statusChanged();
    if (currentMode != Disabled && !linkConnected())
        updateReadiness(SyncPlayState(), SyncPlayState(), now());
}

void SyncCoordinator::start(SyncRole role)
{
    ownRole = role;
    tookOver = false;
    splitAlone = false;
    actedAlone = false;
    helloActedAlone = false;
    demoted = false;
    demotedReason.clear();
    takeoverReason.clear();
    readySent = false;
    primaryReady = false;
    setMode(Standalone);
    if (linkConnected())
        sendHello();
}

void SyncCoordinator::stop()
{
    projectSendTimer.stop();
    handoverAckTimer.stop();
    host->setFollowing(false);
    setMode(Disabled);
    readiness = TakeoverReadiness();
    pendingReadiness = TakeoverReadiness();
    pendingReadinessSince = 0;
    emit readinessChanged();
}

void SyncCoordinator::sendHello()
{
    if (currentMode == Disabled)
        return;
    peerHelloReceived = false;
    readySent = false;
    primaryReady = false;
    timelineMismatchSince = 0;
    driftSamples = 0;
    receivedRevision = 0;
    inStepSince = 0;
    lastLeaderPicture = {};
    lastLocalPicture = {};
    picturesStillSince = 0;
    const SyncPlayState state = host->currentState();
    QJsonObject hello = typed("hello");
    hello.insert(QStringLiteral("role"), syncRoleName(ownRole));
    hello.insert(QStringLiteral("tookOver"), tookOver);
    hello.insert(QStringLiteral("demoted"), demoted);
    hello.insert(QStringLiteral("onAir"), state.item != 0);
    hello.insert(kActedAloneKey, actedAlone);
    helloActedAlone = actedAlone;
    helloSent = send(hello);
}

void SyncCoordinator::receiveHello(const QJsonObject& message)
{
    if (message.value(QStringLiteral("role")).toString() != syncRoleName(otherRole(ownRole)))
        return;
    if (!helloSent)
        sendHello();
    peerHello = message;
    peerHelloReceived = true;
    evaluatePeerHello();
}

void SyncCoordinator::evaluatePeerHello()
{
    // Both sides decide from the same two hellos, so they agree. What an operator chose while
    // the link was down stays: the side whose operator acted leads and the other, whose
    // operator chose nothing, takes its ON AIR state; when both acted, neither is followed.
    // Otherwise the lead is decided as after any connection (a secondary that took over keeps
    // it for a primary that failed or restarted).
    const bool peerActed = peerHello.value(kActedAloneKey).toBool(false);
    if (helloActedAlone && peerActed) {
        keepSplit();
        return;
    }
    const bool actDecides = helloActedAlone != peerActed;
    const bool peerDemoted = peerHello.value(QStringLiteral("demoted")).toBool(false);
    bool peerLeads = false;
    if (actDecides) {
        peerLeads = peerActed;
        if (!peerLeads) {
            demoted = false;
            demotedReason.clear();
        }
        if (ownRole == SyncRole::Secondary)
            tookOver = !peerLeads;
        qInfo().noquote() << "SYNC the" << syncRoleName(peerLeads ? otherRole(ownRole) : ownRole)
                          << "operator acted while the link was down: that PC leads";
    } else if (ownRole == SyncRole::Secondary) {
        if (peerDemoted && !demoted && !tookOver) {
            qWarning().noquote() << "SYNC the primary reports its ON AIR output failed: the secondary leads";
            tookOver = true;
        }
    } else {
        const bool peerTookOver = peerHello.value(QStringLiteral("tookOver")).toBool(false);
        peerLeads = peerTookOver || (demoted && !peerDemoted);
    }
    splitAlone = false;
    actedAlone = false;
    statusDetail.clear();
    if (ownRole == SyncRole::Secondary) {
        setMode(tookOver ? Leading : Following);
    } else {
        setMode(peerLeads ? Recovering : Leading);
        if (peerLeads && !demoted && !actDecides) {
            emit notice(QStringLiteral("Secondary is leading. Taking its project and ON AIR state; the primary "
                                       "leads again when the secondary goes OFF AIR."),
                        false);
        }
    }
    if (actDecides) {
        host->selectSwitcherInput(int(peerLeads ? otherRole(ownRole) : ownRole));
        emit notice(peerLeads ? QStringLiteral("The link is back. The other PC's operator acted while it was down, so "
                                               "the other PC leads and this PC takes its ON AIR state.")
                              : QStringLiteral("The link is back. This PC's operator acted while it was down, so this "
                                               "PC keeps the lead and the other PC follows."),
                    false);
    }
    if (currentMode == Leading)
        sendProject();
}

void SyncCoordinator::keepSplit()
{
    // Following either side would undo what the other's operator chose: both keep their own ON
    // AIR and their keys. Restarting sync on one of them (its hello then reports nothing done
    // alone) links the pair with the other leading.
    qWarning().noquote() << "SYNC both operators acted while the link was down: each PC keeps its own ON AIR";
    statusDetail = QStringLiteral("both operators acted while the link was down");
    emit statusChanged();
    emit notice(QStringLiteral("The link is back, but both operators acted while it was down. Each PC keeps its own "
                               "ON AIR and its keys; turn redundancy off and on again on the PC that should follow."),
                true);
}

void SyncCoordinator::onControlMessage(const QJsonObject& message)
{
    if (currentMode == Disabled)
        return;
    const QString type = message.value(kType).toString();
    const bool secondary = ownRole == SyncRole::Secondary;
    const bool follows = currentMode == Following || currentMode == Recovering;
    if (type == QLatin1String("hello")) {
        receiveHello(message);
    } else if (type == QLatin1String("project")) {
        if (follows)
            applyPeerProject(message);
    } else if (type == QLatin1String("needProject")) {
        if (currentMode == Leading || currentMode == HandingOver)
            sendProject();
    } else if (type == QLatin1String("standby")) {
        if (follows)
            receiveStandby(message);
    } else if (type == QLatin1String("op")) {
        if (follows)
            receiveOperation(message);
    } else if (type == QLatin1String("remoteTake")) {
        if (currentMode == Leading)
            host->remoteSwitcherTake();
    } else if (type == QLatin1String("takeBack")) {
        if (secondary && currentMode == Leading)
            receiveTakeBack();
    } else if (type == QLatin1String("takeBackWaiting")) {
        if (!secondary && currentMode == Recovering) {
            peerWaitsForRow = true;
            emit statusChanged();
        }
    } else if (type == QLatin1String("ready")) {
        if (secondary && currentMode == Leading)
            receiveReady();
    } else if (type == QLatin1String("handover")) {
        if (!secondary && currentMode == Recovering)
            acceptHandover();
    } else if (type == QLatin1String("handoverAck")) {
        if (secondary && currentMode == HandingOver)
            receiveHandoverAck();
    } else if (type == QLatin1String("takeover")) {
        if (currentMode == Leading || currentMode == HandingOver)
            handleTakeoverByPeer(message.value(QStringLiteral("reason")).toString());
    }
}

void SyncCoordinator::handlePeerLost(const QString& reason)
{
    if (currentMode == Disabled)
        return;
    helloSent = false;
    peerHelloReceived = false;
    handoverAckTimer.stop();
    statusDetail = reason;
    const Mode oldMode = currentMode;
    if (oldMode != Standalone)
        splitAlone = true;
    setMode(Standalone);
    updateReadiness(SyncPlayState(), SyncPlayState(), now());
    const bool wasFollowing = oldMode == Following || oldMode == Recovering;
    if (ownRole == SyncRole::Secondary && (wasFollowing || oldMode == HandingOver)) {
        tookOver = true;
        emit statusChanged();
        host->selectSwitcherInput(int(SyncRole::Secondary));
        emit notice(QStringLiteral("PRIMARY LOST - the secondary continues on its own (%1).").arg(reason), true);
    } else if (ownRole == SyncRole::Primary && wasFollowing) {
        host->selectSwitcherInput(int(SyncRole::Primary));
        emit notice(QStringLiteral("SECONDARY LOST - the primary continues on its own (%1).").arg(reason), true);
    } else {
        emit notice(QStringLiteral("Sync peer lost (%1).").arg(reason), true);
    }
}

void SyncCoordinator::handleTakeoverByPeer(const QString& problemId)
{
    qWarning().noquote() << "SYNC the other PC took over: this PC's ON AIR output was reported" << problemId;
    handoverAckTimer.stop();
    demoted = true;
    demotedReason = problemId;
    readySent = false;
    primaryReady = false;
    statusDetail = QStringLiteral("output ") + problemId + QStringLiteral(", the other PC took over");
    if (ownRole == SyncRole::Secondary) {
        tookOver = false;
        setMode(Following);
    } else {
        setMode(Recovering);
    }
    host->selectSwitcherInput(int(otherRole(ownRole)));
    emit demotedByPeer(problemId);
    emit statusChanged();
}

void SyncCoordinator::sendTakeover(const QString& problemId)
{
    qWarning().noquote() << "SYNC taking over from the leader: its ON AIR output is" << problemId;
    QJsonObject message = typed("takeover");
    message.insert(QStringLiteral("reason"), problemId);
    message.insert(QStringLiteral("role"), syncRoleName(ownRole));
    if (send(message)) {
        if (ownRole == SyncRole::Secondary)
            tookOver = true;
        readySent = false;
        primaryReady = false;
        statusDetail = QStringLiteral("leader output ") + problemId;
        setMode(Leading);
        takeoverReason = problemId;
        host->selectSwitcherInput(int(ownRole));
        sendProject();
        emit leaderFailure(problemId, true);
    } else {
        qWarning().noquote() << "SYNC takeover message not sent; waiting for the connection loss";
    }
    emit statusChanged();
}

bool SyncCoordinator::canTakeBack()
{
    if (ownRole != SyncRole::Primary || currentMode != Recovering || !linkConnected())
        return false;
    const SyncPlayState state = host->currentState();
    return !state.stall.value_or(false) && state.render.value_or(true);
}

void SyncCoordinator::sendReadyWhenInStep()
{
    if (ownRole != SyncRole::Primary || currentMode != Recovering || readySent)
        return;
    if (demoted && !takeBackRequested)
        return;
    readySent = send(typed("ready"));
    if (readySent && takeBackRequested)
        send(typed("takeBack"));
}

void SyncCoordinator::requestTakeBack()
{
    if (!canTakeBack())
        return;
    takeBackRequested = true;
    qInfo().noquote() << "SYNC primary asked to lead again now (ready sent:" << readySent << ")";
    if (readySent)
        send(typed("takeBack"));
    emit statusChanged();
}

void SyncCoordinator::receiveReady()
{
    primaryReady = true;
    emit statusChanged();
    emit notice(QStringLiteral("Primary is back and in step. It takes over when the secondary goes OFF AIR."), false);
    if (host->currentState().item == 0)
        startHandover();
}

void SyncCoordinator::localOnAirChanged(bool onAir)
{
    if (!onAir && ownRole == SyncRole::Secondary && currentMode == Leading && primaryReady)
        startHandover();
}

void SyncCoordinator::receiveTakeBack()
{
    primaryReady = true;
    const SyncPlayState state = host->currentState();
    if (state.item != 0 && host->isMulti()) {
        takeBackWaitsForRow = true;
        rowItem = state.item;
        rowSeenAt = 0;
        qInfo().noquote() << "SYNC take back waits for the next MULTI row (ON AIR item" << state.item << ")";
        send(typed("takeBackWaiting"));
        emit notice(QStringLiteral("The primary operator asked to lead again. Handing over at the start of the next "
                                   "row."),
                    false);
        emit statusChanged();
    } else {
        emit notice(QStringLiteral("The primary operator asked to lead again. Handing over now."), false);
        startHandover();
    }
}

bool SyncCoordinator::primaryInStep() const
{
    return followerStatus.valid && followerStatus.onAir && followerStatus.project && followerStatus.media <= 0;
}

void SyncCoordinator::checkRowHandover(quint64 onAirItem, qint64 now)
{
    if (!takeBackWaitsForRow || ownRole != SyncRole::Secondary || currentMode != Leading)
        return;
    if (onAirItem != 0) {
        if (onAirItem == rowItem)
            return;
        if (rowSeenAt == 0)
            rowSeenAt = now;
        if (!primaryInStep()) {
            if (now - rowSeenAt <= kRowInStepWaitMs)
                return;
            qInfo().noquote() << "SYNC take back: primary not in step at the start of row" << onAirItem
                              << "- waiting for the next row";
            rowItem = onAirItem;
            rowSeenAt = 0;
            return;
        }
        qInfo().noquote() << "SYNC handing over at the start of MULTI row" << onAirItem;
    }
    takeBackWaitsForRow = false;
    startHandover();
}

void SyncCoordinator::startHandover()
{
    if (currentMode != Leading || !linkConnected())
        return;
    flushPendingProject();
    setMode(HandingOver);
    send(typed("handover"));
    handoverAckTimer.start(kHandoverAckMs);
}

void SyncCoordinator::acceptHandover()
{
    demoted = false;
    demotedReason.clear();
    setMode(Leading);
    readySent = false;
    send(typed("handoverAck"));
    host->selectSwitcherInput(int(SyncRole::Primary));
    sendProject();
    emit notice(QStringLiteral("The primary leads again."), false);
}

void SyncCoordinator::receiveHandoverAck()
{
    handoverAckTimer.stop();
    tookOver = false;
    primaryReady = false;
    setMode(Following);
    host->selectSwitcherInput(int(SyncRole::Primary));
    emit notice(QStringLiteral("The primary leads again. The secondary follows."), false);
}

void SyncCoordinator::handoverAckTimeout()
{
    if (currentMode != HandingOver)
        return;
    qWarning().noquote() << "SYNC handover was not acknowledged; the secondary keeps leading";
    setMode(linkConnected() ? Leading : Standalone);
}

void SyncCoordinator::forwardSwitcherTake()
{
    if (currentMode != Following && currentMode != Recovering)
        return;
    qInfo().noquote() << "SYNC switcher take forwarded to the leading PC";
    send(typed("remoteTake"));
}

QString SyncCoordinator::statusText() const
{
    QString text = syncRoleName(ownRole) + QLatin1Char(' ') + syncModeName(currentMode);
    if (linkConnected()) {
        const qint64 rtt = link->bestRttMs();
        if (rtt >= 0)
            text += QStringLiteral(" rtt=%1ms").arg(rtt);
    }
    if (!statusDetail.isEmpty())
        text += QStringLiteral(" (") + statusDetail + QLatin1Char(')');
    return text;
}

qint64 SyncCoordinator::msSinceLastCorrection() const
{
    if (lastCorrectionAt == 0)
        return -1;
    return std::max<qint64>(0, now() - lastCorrectionAt);
}

// ---- project and operation mirroring ----

void SyncCoordinator::projectChanged()
{
    if (currentMode != Leading && currentMode != HandingOver)
        return;
    projectDirty = true;
    projectSendTimer.start();
}

void SyncCoordinator::setProjectSendHeld(bool held)
{
    if (held == projectSendHeld)
        return;
    projectSendHeld = held;
    qInfo().noquote() << "SYNC project sending" << (held ? "held until the startup project is loaded" : "released");
    if (!held && projectDirty && (currentMode == Leading || currentMode == HandingOver))
        sendProject();
}

void SyncCoordinator::flushPendingProject()
{
    if (projectDirty)
        sendProject();
}

void SyncCoordinator::sendProject()
{
    projectSendTimer.stop();
    if (projectSendHeld) {
        projectDirty = true;
        return;
    }
    projectDirty = false;
    if (currentMode != Leading && currentMode != HandingOver)
        return;
    const QByteArray doc = rewritePaths(host->serializeProject(), true);
    if (doc.isEmpty())
        return;
    const quint64 revision = sentRevision + 1;
    QJsonObject message = typed("project");
    message.insert(QStringLiteral("rev"), QString::number(revision));
    message.insert(QStringLiteral("doc"), QString::fromUtf8(doc));
    writeProjectAudioOnly(message, host->isAudioOnly());
    writeProjectMulti(message, host->isMulti());
    // A project beyond one frame would fail to send without a word while the follower asks for
    // it every 2 s; say so once and keep the revision, so the follower is not told of a project
    // it can never get.
    if (encodeSyncMessage(message).size() > FrameCipher::kMaxPlaintextBytes) {
        if (tooLargeRevision != revision) {
            tooLargeRevision = revision;
            qWarning().noquote() << QStringLiteral("SYNC project too large to send (%1 bytes)").arg(doc.size());
        }
        statusDetail = QStringLiteral("project too large to send");
        emit statusChanged();
        return;
    }
    sentRevision = revision;
    if (statusDetail == QLatin1String("project too large to send")) {
        statusDetail.clear();
        emit statusChanged();
    }
    send(message);
}

void SyncCoordinator::applyPeerProject(const QJsonObject& message)
{
    const quint64 rev = decimalId(message.value(QStringLiteral("rev")));
    const QByteArray doc = rewritePaths(message.value(QStringLiteral("doc")).toString().toUtf8(), false);
    QString error;
    if (!doc.isEmpty() && host->applyProject(doc, &error)) {
        receivedRevision = rev;
        needProjectSince = 0;
        // The reason an earlier project was held back no longer holds.
        if (statusDetail.startsWith(QLatin1String("project not applied: ")))
            statusDetail.clear();
        if (ownRole == SyncRole::Secondary) {
            host->applyPeerAudioOnly(readProjectAudioOnly(message));
            if (const auto multi = readProjectMulti(message))
                host->applyPeerMulti(*multi);
        }
    } else {
        qWarning().noquote() << "SYNC could not apply the peer project:" << error;
        statusDetail = QStringLiteral("project not applied: ") + error;
    }
    emit statusChanged();
}

void SyncCoordinator::sendStandby(quint64 clipId)
{
    if (currentMode != Leading && currentMode != HandingOver)
        return;
    flushPendingProject();
    QJsonObject message = typed("standby");
    message.insert(QStringLiteral("item"), QString::number(clipId));
    send(message);
}

void SyncCoordinator::receiveStandby(const QJsonObject& message)
{
    const quint64 item = decimalId(message.value(QStringLiteral("item")));
    standbyMismatchSince = 0;
    if (item != 0 && item != host->currentState().sel) {
        lastStandbyCueAt = now();
        host->cueStandby(item);
    }
}

bool SyncCoordinator::isMirroredAction(const QString& action)
{
    return mirroredProgramActions().contains(action);
}

void SyncCoordinator::sendOperation(const QString& action, const QVariantList& arguments, const QJsonObject& context)
{
    if (currentMode == Standalone && splitAlone && !actedAlone && isMirroredAction(action)) {
        actedAlone = true;
        qInfo().noquote() << "SYNC operator action while the link is down:" << action
                          << "(the returning peer does not undo it)";
    }
    if (currentMode != Leading || !isMirroredAction(action))
        return;
    const auto args = encodeOperationArgs(arguments);
    if (!args) {
        qWarning().noquote() << "SYNC cannot send arguments of" << action;
        return;
    }
    flushPendingProject();
    QJsonObject message = typed("op");
    message.insert(QStringLiteral("action"), action);
    message.insert(QStringLiteral("args"), *args);
    message.insert(QStringLiteral("ctx"), context);
    send(message);
}

// How long ago, on this clock, the leader ran the operation; none without a usable time.
std::optional<qint64> SyncCoordinator::operationAgeMs(const QJsonObject& context) const
{
    bool ok = false;
    const qint64 startedAt = context.value(kOperationStartedAtKey).toString().toLongLong(&ok, 10);
    if (!ok || startedAt <= 0)
        return std::nullopt;
    return syncSaturatedSub(now(), link->peerToLocalMs(startedAt));
}

QJsonObject SyncCoordinator::projectedOperationContext(const QJsonObject& context) const
{
    QJsonObject projected = context;
    projected.remove(kOperationElapsedKey);
    if (const std::optional<qint64> elapsed = operationAgeMs(context))
        projected.insert(kOperationElapsedKey, double(std::clamp<qint64>(*elapsed, 0, kMaxTravelMs)));
    return projected;
}

qint64 SyncCoordinator::takeCatchUpMs(qint64 behindMs) const
{
    if (behindMs < kTakeCatchUpMinMs)
        return 0;
    return std::min(behindMs, kMaxTravelMs) + seekLeadMs;
}

void SyncCoordinator::receiveOperation(const QJsonObject& message)
{
    const QString action = message.value(QStringLiteral("action")).toString();
    auto arguments = decodeOperationArgs(message.value(QStringLiteral("args")).toArray());
    // The playout takes any positive rate, and one far outside its buttons' range (1e308) brings
    // GStreamer down: a peer's rate is held to that range here, as in the heartbeat.
    if (action == QLatin1String("ProgramPlaybackRate") && arguments && !arguments->isEmpty()
        && arguments->first().metaType().id() == QMetaType::Double) {
        const double rate = arguments->first().toDouble();
        if (std::isfinite(rate) && rate > 0.0)
            (*arguments)[0] = QVariant(followRate(rate));
    }
    if (isMirroredAction(action) && arguments) {
        const QJsonObject context = message.value(QStringLiteral("ctx")).toObject();
        // A control connection that stalled while the heartbeats went on delivers operations
        // long after the heartbeat has brought this playout where the leader's is: running a
        // stale TAKE, toggle or seek would only undo that.
        // Before the first round trip the peer's clock is not known here, and neither is the age.
        const std::optional<qint64> ageMs = link->bestRttMs() >= 0 ? operationAgeMs(context) : std::nullopt;
        if (ageMs && *ageMs > kMaxTravelMs && heartbeatCorrectedActions().contains(action)) {
            qInfo().noquote() << "SYNC skipped" << action << "that arrived" << *ageMs
                              << "ms after the leader ran it (playout is corrected from the heartbeat)";
            return;
        }
        if (!host->runOperation(action, *arguments, projectedOperationContext(context)))
            qWarning().noquote() << "SYNC follower could not run" << action << "(playout is corrected from the heartbeat)";
    } else {
        qWarning().noquote() << "SYNC ignored operation" << action;
    }
}

bool SyncCoordinator::allowsLocalOperation(const QString& action, const QString& source) const
{
    if (source == QLatin1String("Sync"))
        return true;
    if (currentMode != Following && currentMode != Recovering && currentMode != HandingOver)
        return true;
    return followerLocalActions().contains(action);
}

QByteArray SyncCoordinator::rewritePaths(const QByteArray& document, bool toPeer) const
{
    return rewriteProjectPaths(document, toPeer, ownRole, host->syncRoot());
}

// ---- heartbeat ----

QJsonObject SyncCoordinator::heartbeatPayload()
{
    SyncPlayState state = host->currentState();
    state.rev = (currentMode == Leading || currentMode == HandingOver) ? sentRevision : receivedRevision;
    state.demoted = demoted ? std::optional<bool>(true) : std::nullopt;
    QJsonObject payload;
    payload.insert(QStringLiteral("mode"), syncModeName(currentMode));
    payload.insert(QStringLiteral("tookOver"), tookOver);
    payload.insert(QStringLiteral("st"), writeSyncStateJson(state));
    return payload;
}

void SyncCoordinator::handleHeartbeat(const QJsonObject& payload, qint64 peerSentMs)
{
    if (currentMode == Leading || currentMode == HandingOver) {
        const SyncPlayState follower = readSyncStateJson(payload.value(QStringLiteral("st")).toObject());
        evaluateFollower(follower, link->peerToLocalMs(peerSentMs));
        return;
    }
    if (currentMode == Following || currentMode == Recovering)
        followLeader(payload, peerSentMs);
}

void SyncCoordinator::followLeader(const QJsonObject& payload, qint64 peerSentMs)
{
    SyncPlayState leader = readSyncStateJson(payload.value(QStringLiteral("st")).toObject());
    leader.pos = peerPosition(leader.pos);
    const SyncPlayState local = host->currentState();
    const qint64 t = now();

    if (leader.rev > receivedRevision) {
        if (needProjectSince == 0)
            needProjectSince = t;
        if (t - needProjectSince > kNeedProjectIntervalMs) {
            needProjectSince = t;
            send(typed("needProject"));
        }
    } else {
        needProjectSince = 0;
    }

    // Where the leader is now, allowing for the time the heartbeat travelled.
    const qint64 leaderNow = (leader.play && leader.pos >= 0)
        ? projectPosition(leader.pos, syncSaturatedSub(t, link->peerToLocalMs(peerSentMs)), leader.rate)
        : leader.pos;
    const bool timelineMismatch = leader.item != local.item || leader.play != local.play || leader.ftb != local.ftb;
    const bool rowMismatch = !timelineMismatch && rowClock(leader) != rowClock(local);
    const qint64 drift = (leaderNow < 0 || local.pos < 0 || rowMismatch) ? 0 : syncSaturatedSub(local.pos, leaderNow);

    const bool landed = picturesLanded(leader, link->peerToLocalMs(peerSentMs), local, t);

    checkLeaderHealth(payload, leader, local, peerSentMs, t);
    if (currentMode != Following && currentMode != Recovering)
        return;
    correctPlayout(leader, local, leaderNow, drift, timelineMismatch, rowMismatch, landed, t);
    followStandby(leader, local, t);
    evaluateOwnStep(leader, local, drift, timelineMismatch || rowMismatch);
    SyncPlayState follower = local;
    if (demoted)
        follower.demoted = true;
    updateReadiness(follower, leader, t);
    updateReadyCountdown(leader, drift, timelineMismatch || rowMismatch, t);
}

// A first picture of a clip has nothing to be compared with and counts as moving.
bool SyncCoordinator::movedWithTheClock(const PictureSample& before, const PictureSample& now, double rate)
{
    if (before.at == 0 || before.item != now.item || before.play != now.play || before.pos < 0 || now.pos < 0)
        return true;
    const qint64 elapsed = syncSaturatedSub(now.at, before.at);
    if (elapsed <= 0 || elapsed > kMaxTravelMs)
        return true;
    const qint64 expected = now.play ? std::llround(double(elapsed) * followRate(rate)) : 0;
    return absMs(syncSaturatedSub(syncSaturatedSub(now.pos, before.pos), expected)) <= kMotionSlackMs;
}

// Whether both pictures run as the clock does (so their difference is where they will stay),
// or have stood or jumped for longer than a landing takes.
bool SyncCoordinator::picturesLanded(const SyncPlayState& leader, qint64 leaderAt, const SyncPlayState& local, qint64 t)
{
    const PictureSample leaderPicture{leaderAt, leader.pos, leader.item, leader.play};
    const PictureSample localPicture{t, local.pos, local.item, local.play};
    const bool moving = movedWithTheClock(lastLeaderPicture, leaderPicture, leader.rate)
        && movedWithTheClock(lastLocalPicture, localPicture, local.rate);
    lastLeaderPicture = leaderPicture;
    lastLocalPicture = localPicture;
    if (moving) {
        picturesStillSince = 0;
        return true;
    }
    if (picturesStillSince == 0)
        picturesStillSince = t;
    return t - picturesStillSince >= kLandingWaitMs;
}

void SyncCoordinator::correctPlayout(const SyncPlayState& leader, const SyncPlayState& local, qint64 leaderNow,
                                     qint64 driftMs, bool timelineMismatch, bool rowMismatch, bool landed, qint64 t)
{
    const bool smallDrift = absMs(driftMs) < kLargeDriftMs;
    const qint64 wait = smallDrift ? qint64(correctionIntervalMs) << std::min(failedCorrections, 3)
                                   : qint64(correctionIntervalMs);
    bool timelineCorrection = false;
    bool driftCorrection = false;
    if (notFollowingLeader) {
        timelineMismatchSince = 0;
        driftSamples = 0;
    } else if (timelineMismatch) {
        if (timelineMismatchSince == 0)
            timelineMismatchSince = t;
        timelineCorrection = t - timelineMismatchSince >= timelineSettleMs && t - lastCorrectionAt >= correctionIntervalMs;
        driftSamples = 0;
        seekIssuedAt = 0;
    } else if (!landed) {
        // A picture standing after its start or a seek: its drift is not where it will run, and
        // a seek now would pay a second stand-still on top of the first.
        timelineMismatchSince = 0;
        driftSamples = 0;
    } else {
        timelineMismatchSince = 0;
        measureLandedSeek(leader, leaderNow, local.pos, driftMs, rowMismatch, t);
        const qint64 tolerance = leader.play ? kPlayingToleranceMs : kPausedToleranceMs;
        if (absMs(driftMs) > tolerance) {
            driftSamples = std::min(driftSamples + 1, kDriftSamplesToCorrect);
            driftCorrection = driftSamples >= kDriftSamplesToCorrect && t - lastCorrectionAt >= wait
                && leaderMonitor.problemSince() == 0 && leaderMonitor.problem() == 0;
        } else {
            driftSamples = 0;
        }
    }
    if (!timelineCorrection && !driftCorrection)
        return;

    if (driftCorrection && smallDrift) {
        if (lastDriftCorrectionAt != 0 && t - lastDriftCorrectionAt < wait + kCorrectionHoldWindowMs) {
            ++failedCorrections;
            if (failedCorrections >= 1 && failedCorrections <= 3)
                qInfo().noquote() << "SYNC drift correction did not hold; the next one waits"
                                  << (qint64(correctionIntervalMs) << failedCorrections) << "ms";
        } else {
            failedCorrections = 0;
        }
        lastDriftCorrectionAt = t;
    } else {
        failedCorrections = 0;
    }
    qInfo().noquote() << "SYNC correcting playout: leader item" << leader.item << "pos" << leaderNow << "local item"
                      << local.item << "pos" << local.pos << "lead" << seekLeadMs;
    lastCorrectionAt = t;
    timelineMismatchSince = 0;
    driftSamples = 0;

    SyncPlayState target = leader;
    target.pos = leaderNow;
    target.rate = followRate(leader.rate);
    if (driftCorrection && leader.play && leaderNow >= 0) {
        target.pos = leaderNow + seekLeadMs;
        seekIssuedAt = t;
    } else {
        seekIssuedAt = 0;
    }
    host->followState(target);
    emit statusChanged();
}

// A drift seek measured 1000 ms or more after it was issued, once both pictures move again (where
// it really landed, whatever the stand-still it paid), tells how far seeks land off; the lead
// aims the next ones that much ahead (the first measurement whole, later ones by half, each step
// bounded).
void SyncCoordinator::measureLandedSeek(const SyncPlayState& leader, qint64 leaderNow, qint64 localPos,
                                        qint64 driftMs, bool rowMismatch, qint64 t)
{
    if (seekIssuedAt == 0 || t - seekIssuedAt < kSeekMeasureAfterMs)
        return;
    seekIssuedAt = 0;
    if (!leader.play || rowMismatch || leaderNow < 0 || localPos < 0 || absMs(driftMs) >= kSeekLandedWithinMs)
        return;
    const qint32 measured = landedSeeks;
    landedSeeks = std::min(landedSeeks + 1, 1 << 30);
    const qint64 step = std::clamp<qint64>(measured == 0 ? -driftMs : -driftMs / 2, -kMaxSeekLeadStepMs,
                                           kMaxSeekLeadStepMs);
    seekLeadMs = std::clamp<qint64>(seekLeadMs + step, 0, kMaxSeekLeadMs);
    qInfo().noquote() << "SYNC seek landed" << driftMs << "ms off; lead now" << seekLeadMs << "ms";
}

QString SyncCoordinator::takeoverRefusal(const QJsonObject& payload, const SyncPlayState& leader,
                                         const SyncPlayState& local) const
{
    if (payload.value(QStringLiteral("mode")).toString() != QLatin1String("leading"))
        return QStringLiteral("the other PC is not leading");
    if (demoted)
        return QStringLiteral("this PC's own output failed before");
    if (local.stall.value_or(false) || !local.render.value_or(true))
        return QStringLiteral("this PC's own output does not work");
    if (!(followerStatus.valid && followerStatus.project && local.xfer < 1))
        return QStringLiteral("this PC has not received the project / media yet");
    if (!(local.item == leader.item && local.play))
        return QStringLiteral("this PC is not ON AIR with the same clip");
    return {};
}

void SyncCoordinator::checkLeaderHealth(const QJsonObject& payload, const SyncPlayState& leader,
                                        const SyncPlayState& local, qint64 peerSentMs, qint64 t)
{
    const int problem = leaderMonitor.check(leader, peerSentMs, t);
    if (problem != 0 && !notFollowingLeader) {
        notFollowingLeader = true;
        const QString problemId = leaderProblemName(problem);
        qWarning().noquote() << "SYNC leader output unhealthy:" << problemId << "-" << leaderMonitor.detail();
        const QString reason = takeoverRefusal(payload, leader, local);
        if (reason.isEmpty()) {
            sendTakeover(problemId);
        } else {
            qWarning().noquote() << "SYNC not taking over (" + reason
                    + "); playing on locally without following the leader's position";
            emit leaderFailure(problemId, false);
            emit statusChanged();
        }
    } else if (problem == 0 && notFollowingLeader) {
        notFollowingLeader = false;
        qInfo().noquote() << "SYNC following the leader's position again";
        emit statusChanged();
    }
}

void SyncCoordinator::followStandby(const SyncPlayState& leader, const SyncPlayState& local, qint64 t)
{
    if (leader.sel == 0 || leader.sel == local.sel || local.item != leader.item) {
        standbyMismatchSince = 0;
        return;
    }
    if (standbyMismatchSince == 0) {
        standbyMismatchSince = t;
        return;
    }
    if (t - standbyMismatchSince >= kStandbySettleMs && t - lastStandbyCueAt >= kStandbyCueIntervalMs) {
        lastStandbyCueAt = t;
        qInfo().noquote() << "SYNC following the leader's standby item" << leader.sel;
        host->cueStandby(leader.sel);
    }
}

void SyncCoordinator::updateReadyCountdown(const SyncPlayState& leader, qint64 driftMs, bool mismatch, qint64 t)
{
    if (currentMode != Recovering)
        return;
    if (!mismatch && absMs(driftMs) <= kReadyDriftMs && receivedRevision != 0 && receivedRevision >= leader.rev) {
        if (inStepSince == 0)
            inStepSince = t;
        if (t - inStepSince >= kReadyInStepMs)
            sendReadyWhenInStep();
    } else {
        inStepSince = 0;
    }
}

// ---- follower step status and takeover readiness ----

void SyncCoordinator::evaluateFollower(const SyncPlayState& follower, qint64 sentLocalMs)
{
    const SyncPlayState local = host->currentState();
    const qint64 t = now();
    FollowerStatus status;
    status.valid = true;
    status.project = !projectDirty && follower.rev >= sentRevision;
    status.media = follower.xfer;
    status.xferPct = follower.xferPct;
    status.seekAge = follower.seekAge.value_or(-1);
    status.standby = !(local.sel != 0 && (follower.sel != local.sel || (local.cue && !follower.cue)));
    status.onAir = follower.item == local.item && follower.play == local.play && follower.ftb == local.ftb
        && rowClock(follower) == rowClock(local);
    const qint64 followerPos = peerPosition(follower.pos);
    if (status.onAir && local.item != 0 && followerPos >= 0 && local.pos >= 0) {
        const qint64 position = follower.play ? projectPosition(followerPos, syncSaturatedSub(t, sentLocalMs), follower.rate)
                                              : followerPos;
        status.hasOffset = true;
        status.offsetMs = syncSaturatedSub(position, local.pos);
        status.onAir = absMs(status.offsetMs) <= kFollowerOffsetToleranceMs;
    }

    bool outOfStep = false;
    if (local.item != 0 && !(status.project && status.media <= 0 && status.onAir)) {
        if (outOfStepSince == 0)
            outOfStepSince = t;
        outOfStep = followerOutOfStep || t - outOfStepSince >= kOnAirGraceMs;
    } else {
        outOfStepSince = 0;
    }
    setFollowerStatus(status, outOfStep);
    updateReadiness(follower, local, t);
    checkRowHandover(local.item, t);
}

void SyncCoordinator::evaluateOwnStep(const SyncPlayState& leader, const SyncPlayState& local, qint64 driftMs,
                                      bool mismatch)
{
    FollowerStatus status;
    status.valid = true;
    status.project = receivedRevision != 0 && receivedRevision >= leader.rev;
    status.media = local.xfer;
    status.xferPct = local.xferPct;
    status.seekAge = -1;
    status.standby = !(leader.sel != 0 && (leader.sel != local.sel || (leader.cue && !local.cue)));
    if (mismatch) {
        status.onAir = false;
    } else {
        status.onAir = absMs(driftMs) <= kFollowerOffsetToleranceMs;
        status.hasOffset = leader.item != 0 && leader.pos >= 0 && local.pos >= 0;
        status.offsetMs = status.hasOffset ? driftMs : 0;
    }
    setFollowerStatus(status, false);
}

void SyncCoordinator::setFollowerStatus(const FollowerStatus& status, bool outOfStep)
{
    if (status == followerStatus && outOfStep == followerOutOfStep)
        return;
    if (outOfStep != followerOutOfStep) {
        qInfo().noquote() << "SYNC"
                          << (outOfStep ? "ON AIR while the follower is NOT in step" : "follower in step again")
                          << "project=" << status.project << "media=" << status.media << "standby=" << status.standby
                          << "onAir=" << status.onAir;
    }
    followerStatus = status;
    followerOutOfStep = outOfStep;
    emit statusChanged();
}

void SyncCoordinator::updateReadiness(const SyncPlayState& follower, const SyncPlayState& leader, qint64 t)
{
    if (currentMode == Disabled)
        return;
    bool onAirOk = true;
    if (followerStatus.onAir || !followerStatus.valid) {
        onAirMismatchSince = 0;
    } else {
        if (onAirMismatchSince == 0)
            onAirMismatchSince = t;
        onAirOk = t - onAirMismatchSince < kOnAirGraceMs;
    }
    ReadinessInput input;
    input.linkUp = linkConnected() && currentMode != Standalone;
    input.statusValid = followerStatus.valid;
    input.project = followerStatus.project;
    input.media = followerStatus.media;
    input.standby = followerStatus.standby;
    input.onAirOk = onAirOk;
    input.follower = follower;
    input.leader = leader;
    setReadiness(TakeoverReadiness{true, readinessReasons(input)});
}

void SyncCoordinator::setReadiness(const TakeoverReadiness& r)
{
    if (r == readiness) {
        pendingReadinessSince = 0;
        return;
    }
    const qint64 t = now();
    if (!r.isOk() && readiness.known && !(r.reasons & ReadinessPeer)) {
        if (pendingReadinessSince == 0 || !(r == pendingReadiness)) {
            pendingReadiness = r;
            pendingReadinessSince = t;
            return;
        }
        if (t - pendingReadinessSince < readinessLossDebounceMs)
            return;
    }
    pendingReadinessSince = 0;
    readiness = r;
    if (r.isOk())
        qInfo().noquote() << "SYNC takeover readiness: OK";
    else
        qInfo().noquote() << "SYNC takeover readiness: NOT READY" << readinessReasonNames(r.reasons).join(", ");
    emit readinessChanged();
    emit statusChanged();
}

} // namespace plovis::sync
