#pragma once

// What the sync footer, the banner and the status texts show, decided from one plain snapshot
// of the coordinator and the link. Widget-free, so every decision is tested without a link,
// a window or a timer; the footer presenter (sync/widgets) only puts the results on screen.

#include "sync/synccoordinator.h"
#include "sync/syncrole.h"
#include "sync/takeoverreadiness.h"

#include <QString>
#include <QStringList>

namespace plovis::sync {

struct SyncDisplayState
{
    bool enabled = false;  // sync on in the settings in force
    SyncRole role = SyncRole::Primary;
    SyncCoordinator::Mode mode = SyncCoordinator::Disabled;
    bool tookOver = false;
    bool primaryReady = false;
    bool takeBackRequested = false;
    bool takeBackWaitsForRow = false;
    bool peerWaitsForRow = false;
    bool notFollowingLeader = false;
    bool demoted = false;
    bool followerOutOfStep = false;
    QString takeoverReason;
    FollowerStatus followerStatus;
    TakeoverReadiness readiness;
    qint64 msSinceLastCorrection = -1;
    QString coordinatorStatus;  // SyncCoordinator::statusText
    bool canTakeBack = false;
    bool peerSeen = false;       // the peer connected once since the link was last started
    bool linkConnected = false;
    bool peerKeyMismatch = false;  // the peer answered lately, but its pass phrase differs
    QString unresolvedPeer;        // the peer's host name when its look-up found no address
    int filesToReceive = 0;      // queued plus the one coming in
};

// The coordinator's part of the snapshot; the caller adds what the link, the transfer and the
// runtime know (canTakeBack, peerSeen, linkConnected, peerKeyMismatch, unresolvedPeer,
// filesToReceive).
SyncDisplayState syncDisplayState(const SyncCoordinator& coordinator, bool enabled, SyncRole role);

// Lamps: green blinks one second on, one off; yellow half a second; red is steady.
enum class SyncLamp : int { Green = 0, Yellow = 1, Red = 2 };
QString syncLampColor(SyncLamp lamp, qint64 nowMs);
// "<span style="color:#3ddc68">●</span>"
QString syncLampHtml(SyncLamp lamp, qint64 nowMs);

bool syncIsLinkedMode(SyncCoordinator::Mode mode);
// A linked mode with a valid follower status.
bool syncIsLinked(const SyncDisplayState& state);
// A playout correction or the follower's seek within the last 3 s.
bool syncIsSeeking(const SyncDisplayState& state);

struct SyncFooterLamps
{
    SyncLamp primary = SyncLamp::Red;
    SyncLamp secondary = SyncLamp::Red;
    bool operator==(const SyncFooterLamps&) const = default;
};
SyncFooterLamps syncFooterLamps(const SyncDisplayState& state);
// " +12ms", " ±0ms", " −7ms" while linked with an offset; empty otherwise.
QString syncOffsetText(const SyncDisplayState& state);
// Rich text: "SYNC off", or "PRI ● SEC ●" with the offset.
QString syncFooterText(const SyncDisplayState& state, qint64 nowMs);
// Short messages in display order; empty while sync is off.
QStringList syncFooterMessages(const SyncDisplayState& state);
// The width sample: the widest text the footer label shows.
QString syncFooterWidthSample();

enum class SyncBanner : int {
    None,
    PrimaryLost,
    HandoverRow,
    PrimaryReady,
    Demoted,
    LeaderFailed,
    LeaderUnhealthy,
    OutOfStep,
    Recovering,
    TakeBackPending,
    TakeBackRow,
    SecondaryLost,
    KeyMismatch,
};

struct SyncBannerChoice
{
    SyncBanner banner = SyncBanner::None;
    QString text;
    QString colours;  // "background,border,text"
    bool takeBackButton = false;
};
SyncBannerChoice chooseSyncBanner(const SyncDisplayState& state);
// The banner's style sheet for its colours, corner radius and button padding in pixels.
QString syncBannerStyleSheet(const QString& colours, int radius, int buttonPadding);

// Texts shared by the banner, the footer, the tooltips and the settings page.
QString syncHealthText(const QString& problemId);
QString syncReadinessText(const SyncDisplayState& state);
QString syncAsyncReasonsText(const FollowerStatus& status);
QString syncDemotedText(SyncRole role);
QString syncRoleDisplayName(SyncRole role);
QString syncStatusText(const SyncDisplayState& state);
QString syncTransferStatusText(const SyncDisplayState& state);

} // namespace plovis::sync
