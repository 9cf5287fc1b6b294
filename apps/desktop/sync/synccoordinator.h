#pragma once

// Decides at every moment which of the two machines leads (plays ON AIR under operator control)
// and which follows (mirrors the leader's project, standby and ON AIR playout so that it can
// take over without a break). The primary is the preferred leader: after a failure the
// secondary leads until the primary is back and in step, and then hands the lead back.
//
// Reacts to the link (peer connected and lost, control messages, heartbeats), to the operator
// (take back) and to the local playout (ON AIR changes); acts on the controller only through
// SyncHost. Holds the host and the link without owning either; both outlive it.
//
// GUI thread only: the link signals there, both timers are GUI-thread timers and the runtime
// calls in from GUI-thread slots. Times are ms of the sync clock (never 0, so 0 is "not set").

#include "sync/leadermonitor.h"
#include "sync/synchost.h"
#include "sync/synclinkport.h"
#include "sync/syncplaystate.h"
#include "sync/syncrole.h"
#include "sync/takeoverreadiness.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace plovis::sync {

class SyncCoordinator : public QObject
{
    Q_OBJECT

public:
    enum Mode : qint32 { Disabled = 0, Standalone, Leading, Following, Recovering, HandingOver };
    Q_ENUM(Mode)

    using Clock = std::function<qint64()>;

    static constexpr int kProjectSendDelayMs = 250;
    static constexpr int kHandoverAckMs = 1500;
    static constexpr qint64 kRowInStepWaitMs = 5000;
    static constexpr qint64 kOnAirGraceMs = 800;
    static constexpr qint64 kFollowerOffsetToleranceMs = 200;
    static constexpr qint64 kNeedProjectIntervalMs = 2000;
    static constexpr qint64 kReadyInStepMs = 1000;
    static constexpr qint64 kReadyDriftMs = 150;
    static constexpr qint64 kTimelineSettleMs = 400;
    static constexpr qint64 kPlayingToleranceMs = 120;
    static constexpr qint64 kPausedToleranceMs = 40;
    static constexpr int kDriftSamplesToCorrect = 3;
    static constexpr qint64 kLargeDriftMs = 1000;
    static constexpr qint64 kCorrectionHoldWindowMs = 10000;
    static constexpr qint64 kSeekMeasureAfterMs = 1000;
    // A landed seek is measured when it is off by less than a large drift (a larger one says
    // the clip moved, not how seeks land); one measurement moves the lead by at most
    // kMaxSeekLeadStepMs, and the lead stays within 0..kMaxSeekLeadMs, so one bad seek cannot
    // run it away while a machine whose seeks all land late learns it in a few corrections.
    static constexpr qint64 kSeekLandedWithinMs = kLargeDriftMs;
    static constexpr qint64 kMaxSeekLeadStepMs = 400;
    static constexpr qint64 kMaxSeekLeadMs = 1000;
    // A picture moves as the clock does while it plays and stands while paused. A step between
    // two heartbeats that is off by more than kMotionSlackMs (a frame at 25 fps plus the
    // sampling) is a stand-still after a start or a seek, or a jump: the drift it shows is not
    // where the picture will run, so none is read until both pictures move again. A picture
    // that stands longer than kLandingWaitMs is taken as it is (a stalled follower is still
    // corrected).
    static constexpr qint64 kMotionSlackMs = 50;
    static constexpr qint64 kLandingWaitMs = 3000;
    static constexpr qint64 kStandbySettleMs = 300;
    static constexpr qint64 kStandbyCueIntervalMs = 500;
    // Peer numbers are bounded before any arithmetic: the travel of a heartbeat counts at most
    // the link's busy limit, positions stay below about 31 years, and the rate the follower is
    // told is one the ON AIR playout offers.
    static constexpr qint64 kMaxTravelMs = 3000;
    static constexpr qint64 kMaxPositionMs = qint64(1) << 40;
    static constexpr double kMinFollowRate = 0.5;
    static constexpr double kMaxFollowRate = 3.0;
    // Hello key: this machine lost its peer and its operator has since run an ON AIR action.
    static inline const QString kActedAloneKey = QStringLiteral("actedAlone");

    SyncCoordinator(SyncHost* host, SyncLinkPort* link, QObject* parent = nullptr);
    ~SyncCoordinator() override;

    // The clock of every time here; syncClockMs unless a test sets another.
    void setClock(Clock clock);

    void start(SyncRole role);
    void stop();
    void localOnAirChanged(bool onAir);
    // The primary's operator asks to lead again now; only while canTakeBack.
    void requestTakeBack();
    bool canTakeBack();
    // A TAKE was pressed on this machine's video switcher.
    void forwardSwitcherTake();
    // "secondary leading rtt=2ms (leader output frozen)"
    QString statusText() const;
    // ms since the last playout correction, -1 when there was none.
    qint64 msSinceLastCorrection() const;

    // The local project changed (not by applying the peer's): sent 250 ms after the last change.
    void projectChanged();
    // Holds project sending while the start-up project loads; a release sends what is pending.
    void setProjectSendHeld(bool held);
    // The selected standby clip changed on this machine.
    void sendStandby(quint64 clipId);
    // A top-level operator action ran here (not one the link itself ran).
    void sendOperation(const QString& action, const QVariantList& arguments, const QJsonObject& context);
    // The leader's context of an operation carries when the action began on its clock
    // ("at", decimal); the follower's host receives instead how long ago that was here
    // ("elapsedMs", 0..kMaxTravelMs), so that a taken clip starts where the leader's is now.
    static inline const QString kOperationStartedAtKey = QStringLiteral("at");
    static inline const QString kOperationElapsedKey = QStringLiteral("elapsedMs");
    QJsonObject projectedOperationContext(const QJsonObject& context) const;
    // How far past its In point a mirrored clip should start when its TAKE ran behindMs after
    // the leader's; 0 leaves it where it starts. A seek pays a stand-still of its own (130 to
    // 430 ms measured on the ON AIR deck), so a TAKE less late than kTakeCatchUpMinMs is left
    // as it is: the seek would put it further behind. A later one is aimed past the leader by
    // the learned seek lead.
    static constexpr qint64 kTakeCatchUpMinMs = 500;
    qint64 takeCatchUpMs(qint64 behindMs) const;
    // The request filter's question before a local action runs.
    bool allowsLocalOperation(const QString& action, const QString& source) const;
    static bool isMirroredAction(const QString& action);

    // The object put under "p" of every heartbeat.
    QJsonObject heartbeatPayload();

    // Rating of the follower's step and the takeover readiness.
    void evaluateFollower(const SyncPlayState& follower, qint64 sentLocalMs);
    void evaluateOwnStep(const SyncPlayState& leader, const SyncPlayState& local, qint64 driftMs, bool mismatch);
    void setFollowerStatus(const FollowerStatus& status, bool outOfStep);
    void updateReadiness(const SyncPlayState& follower, const SyncPlayState& leader, qint64 now);
    void setReadiness(const TakeoverReadiness& readiness);
    void checkRowHandover(quint64 onAirItem, qint64 now);

    // The lead moves to this machine because the leader's output failed.
    void sendTakeover(const QString& problemId);
    // A recovering primary in step for 1000 ms announces it.
    void sendReadyWhenInStep();

    // Status display.
    Mode mode() const { return currentMode; }
    SyncRole role() const { return ownRole; }
    bool hasTakenOver() const { return tookOver; }
    // The peer was lost and the operator here ran an ON AIR action since; the next hello says so.
    bool hasActedAlone() const { return actedAlone; }
    bool isDemoted() const { return demoted; }
    bool isPrimaryReady() const { return primaryReady; }
    bool isTakeBackRequested() const { return takeBackRequested; }
    bool takeBackWaitsForNextRow() const { return takeBackWaitsForRow; }
    bool peerWaitsForNextRow() const { return peerWaitsForRow; }
    bool isNotFollowingLeader() const { return notFollowingLeader; }
    bool isFollowerOutOfStep() const { return followerOutOfStep; }
    const FollowerStatus& currentFollowerStatus() const { return followerStatus; }
    const TakeoverReadiness& takeoverReadiness() const { return readiness; }
    const QString& currentTakeoverReason() const { return takeoverReason; }
    const QString& currentDemotedReason() const { return demotedReason; }
    const QString& currentStatusDetail() const { return statusDetail; }
    quint64 sentProjectRevision() const { return sentRevision; }
    quint64 receivedProjectRevision() const { return receivedRevision; }
    bool isHandoverAckPending() const { return handoverAckTimer.isActive(); }
    bool isProjectSendPending() const { return projectSendTimer.isActive(); }

signals:
    void modeChanged(plovis::sync::SyncCoordinator::Mode mode);
    void statusChanged();
    void notice(const QString& text, bool warning);
    void leaderFailure(const QString& problemId, bool tookOver);
    void demotedByPeer(const QString& problemId);
    void readinessChanged();

public slots:
    // Connected to the link in the constructor; public so that tests can drive them.
    void sendHello();
    void handlePeerLost(const QString& reason);
    void onControlMessage(const QJsonObject& message);
    void handleHeartbeat(const QJsonObject& payload, qint64 peerSentMs);
    void flushPendingProject();
    void handoverAckTimeout();

public:
    void sendProject();
    void applyPeerProject(const QJsonObject& message);
    // Every non-empty "filePath" string as a sync path (toPeer) or as a local path; empty when
    // the document does not parse or a path cannot be placed here.
    QByteArray rewritePaths(const QByteArray& document, bool toPeer) const;

private:
    void setMode(Mode newMode);
    void receiveHello(const QJsonObject& message);
    void evaluatePeerHello();
    void keepSplit();
    void handleTakeoverByPeer(const QString& problemId);
    void receiveReady();
    void receiveTakeBack();
    void startHandover();
    void acceptHandover();
    void receiveHandoverAck();
    bool send(const QJsonObject& message);
    bool linkConnected() const;
    qint64 now() const;
    bool primaryInStep() const;
    void followLeader(const QJsonObject& payload, qint64 peerSentMs);
    void checkLeaderHealth(const QJsonObject& payload, const SyncPlayState& leader, const SyncPlayState& local,
                           qint64 peerSentMs, qint64 now);
    QString takeoverRefusal(const QJsonObject& payload, const SyncPlayState& leader, const SyncPlayState& local) const;
    // One side's picture at one heartbeat (local time, stream ms, clip, playing).
    struct PictureSample
    {
        qint64 at = 0;
        qint64 pos = -1;
        quint64 item = 0;
        bool play = false;
    };
    static bool movedWithTheClock(const PictureSample& before, const PictureSample& now, double rate);
    bool picturesLanded(const SyncPlayState& leader, qint64 leaderAt, const SyncPlayState& local, qint64 now);
    void correctPlayout(const SyncPlayState& leader, const SyncPlayState& local, qint64 leaderNow, qint64 driftMs,
                        bool timelineMismatch, bool rowMismatch, bool landed, qint64 now);
    void measureLandedSeek(const SyncPlayState& leader, qint64 leaderNow, qint64 localPos, qint64 driftMs,
                           bool rowMismatch, qint64 now);
    void followStandby(const SyncPlayState& leader, const SyncPlayState& local, qint64 now);
    void receiveStandby(const QJsonObject& message);
    void receiveOperation(const QJsonObject& message);
    std::optional<qint64> operationAgeMs(const QJsonObject& context) const;
    void updateReadyCountdown(const SyncPlayState& leader, qint64 driftMs, bool mismatch, qint64 now);

    SyncHost* host;
    SyncLinkPort* link;
    Clock clock;
    SyncRole ownRole = SyncRole::Primary;
    Mode currentMode = Disabled;
    bool tookOver = false;
    // Since the peer was lost from a linked mode and until the next hello settles the pair: a
    // deliberate ON AIR action of this operator meanwhile (actedAlone) is never undone by the
    // returning peer. helloActedAlone is what this connection's own hello said.
    bool splitAlone = false;
    bool actedAlone = false;
    bool helloActedAlone = false;
    bool helloSent = false;
    bool peerHelloReceived = false;
    QJsonObject peerHello;
    bool readySent = false;
    bool primaryReady = false;
    quint64 sentRevision = 0;
    quint64 receivedRevision = 0;
    bool projectDirty = false;
    QTimer projectSendTimer;
    QTimer handoverAckTimer;
    qint64 timelineMismatchSince = 0;
    qint32 driftSamples = 0;
    qint64 lastCorrectionAt = 0;
    qint64 needProjectSince = 0;
    qint64 inStepSince = 0;
    qint32 timelineSettleMs = 400;
    qint32 correctionIntervalMs = 1500;
    QString statusDetail;
    FollowerStatus followerStatus;
    bool followerOutOfStep = false;
    qint64 outOfStepSince = 0;
    qint64 standbyMismatchSince = 0;
    qint64 lastStandbyCueAt = 0;
    bool takeBackRequested = false;
    LeaderMonitor leaderMonitor;
    bool notFollowingLeader = false;
    bool demoted = false;
    QString demotedReason;
    QString takeoverReason;
    TakeoverReadiness readiness;
    TakeoverReadiness pendingReadiness;
    qint64 pendingReadinessSince = 0;
    qint32 readinessLossDebounceMs = 700;
    qint64 onAirMismatchSince = 0;
    bool projectSendHeld = false;
    bool takeBackWaitsForRow = false;
    quint64 rowItem = 0;
    qint64 rowSeenAt = 0;
    bool peerWaitsForRow = false;
    qint32 failedCorrections = 0;
    qint64 lastDriftCorrectionAt = 0;
    qint64 seekLeadMs = 0;
    qint64 seekIssuedAt = 0;
    qint32 landedSeeks = 0;
    PictureSample lastLeaderPicture;
    PictureSample lastLocalPicture;
    qint64 picturesStillSince = 0;
    // The revision a too large project was last reported for, so the log says it once.
    quint64 tooLargeRevision = 0;
};

// "disabled", "standalone", "leading", "following", "recovering", "handing-over"; empty for
// anything else.
QString syncModeName(SyncCoordinator::Mode mode);

} // namespace plovis::sync
