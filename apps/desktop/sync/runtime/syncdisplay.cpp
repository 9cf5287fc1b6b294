/*
 * Turns the state of the link into what the operator sees: two footer lamps with an offset, footer
 * messages, one banner and a status line. syncDisplayState() copies the coordinator's state once,
 * and the other functions work from that copy or from plain values, so texts and lamps built from
 * the same copy agree. They share the tests syncIsLinked() and syncIsSeeking(), which decide
 * whether the follower's status may be used and whether a recent seek excuses a deviation.
 * Blinking is computed from the time passed in, so nothing here keeps a timer or changing state.
 */
#include "sync/runtime/syncdisplay.h"

#include "app/localizedtext.h"

#include <iterator>

namespace plovis::sync {

namespace {

constexpr qint64 kSeekShownMs = 3000;
// The comparison is strict: an offset of exactly 33 ms still counts as in step, 34 ms does not.
constexpr quint64 kLargeOffsetMs = 33;

// Each set is background, border and text colour in this order; syncBannerStyleSheet() splits it
// at the commas and relies on the positions.
const QString kRed = QStringLiteral("#4a0e0e,#ff4040,#ffd0d0");
const QString kTeal = QStringLiteral("#0e3a2a,#2BD1BE,#c8fff4");
const QString kBlue = QStringLiteral("#0e2a4a,#40a0ff,#d0e8ff");
const QString kAmber = QStringLiteral("#3a2a08,#f0a020,#ffd98a");

// Without overflow for the most negative offset a peer could report.
quint64 magnitude(qint64 value)
{
    // For -5 the conversion gives 2^64 - 5, and subtracting that from 0 wraps round to 5; unsigned
    // wrapping is well defined, negating the lowest qint64 is not.
    return value < 0 ? 0 - quint64(value) : quint64(value);
}

// The peer answers but cannot be linked: said instead of a bare "not connected".
bool keysDiffer(const SyncDisplayState& state)
{
    return state.enabled && state.peerKeyMismatch && !state.linkConnected;
}

// Nothing is tried until the next start: said instead of a bare "not connected".
bool peerNotFound(const SyncDisplayState& state)
{
    return state.enabled && !state.unresolvedPeer.isEmpty() && !state.linkConnected;
}

bool inSeekWindow(qint64 ageMs)
{
    // A negative age shows no seek; 0 to 2999 ms does, 3000 ms no longer.
    return ageMs >= 0 && ageMs < kSeekShownMs;
}

QString mediaWaitText(const FollowerStatus& status)
{
    // A negative percentage means there is none to show, whereas 0 is shown as a real value.
    if (status.xferPct < 0)
        return LocalizedText("sync.footer.media_wait_plain").arg(qint32(status.media)).text();
    return LocalizedText("sync.footer.media_wait").arg(qint32(status.media)).arg(qint32(status.xferPct)).text();
}

const char* modeStatusId(SyncCoordinator::Mode mode)
{
    // Without a default case the compiler can warn about a mode that has no text; such a mode
    // would read as disabled.
    switch (mode) {
    case SyncCoordinator::Disabled:
        break;
    case SyncCoordinator::Standalone:
        return "sync.status.standalone";
    case SyncCoordinator::Leading:
        return "sync.status.leading";
    case SyncCoordinator::Following:
        return "sync.status.following";
    case SyncCoordinator::Recovering:
        return "sync.status.recovering";
    case SyncCoordinator::HandingOver:
        return "sync.status.handing_over";
    }
    return "sync.status.disabled";
}

SyncBannerChoice banner(SyncBanner kind, const char* textId, const QString& colours)
{
    // The take-back button starts hidden for every banner; chooseSyncBanner() decides about it
    // once the banner is known.
    return {kind, LocalizedText(textId).text(), colours, false};
}

} // namespace

// Only the coordinator's own knowledge is filled in. linkConnected, peerSeen, peerKeyMismatch,
// unresolvedPeer, filesToReceive and canTakeBack keep their defaults, so the caller must set them
// afterwards for the messages and banners that depend on them.
SyncDisplayState syncDisplayState(const SyncCoordinator& coordinator, bool enabled, SyncRole role)
{
    SyncDisplayState state;
    state.enabled = enabled;
    state.role = role;
    state.mode = coordinator.mode();
    state.tookOver = coordinator.hasTakenOver();
    state.primaryReady = coordinator.isPrimaryReady();
    state.takeBackRequested = coordinator.isTakeBackRequested();
    state.takeBackWaitsForRow = coordinator.takeBackWaitsForNextRow();
    state.peerWaitsForRow = coordinator.peerWaitsForNextRow();
    state.notFollowingLeader = coordinator.isNotFollowingLeader();
    state.demoted = coordinator.isDemoted();
    state.followerOutOfStep = coordinator.isFollowerOutOfStep();
    state.takeoverReason = coordinator.currentTakeoverReason();
    state.followerStatus = coordinator.currentFollowerStatus();
    state.readiness = coordinator.takeoverReadiness();
    state.msSinceLastCorrection = coordinator.msSinceLastCorrection();
    state.coordinatorStatus = coordinator.statusText();
    return state;
}

QString syncLampColor(SyncLamp lamp, qint64 nowMs)
{
    switch (lamp) {
    case SyncLamp::Green:
        // The parity of the elapsed periods picks bright or dark, so lamps of one colour drawn
        // with the same time blink together. At 1700 ms green is in period 1 and dark; yellow,
        // with periods of 500 ms, is in period 3 and dark too.
        return (nowMs / 1000) % 2 == 0 ? QStringLiteral("#3ddc68") : QStringLiteral("#1f5f33");
    case SyncLamp::Yellow:
        return (nowMs / 500) % 2 == 0 ? QStringLiteral("#ffd60a") : QStringLiteral("#6b5a00");
    case SyncLamp::Red:
        // Red does not blink, so that it differs from the other two by more than its colour.
        break;
    }
    return QStringLiteral("#ff3b30");
}

QString syncLampHtml(SyncLamp lamp, qint64 nowMs)
{
    return QStringLiteral("<span style=\"color:%1\">\u25CF</span>").arg(syncLampColor(lamp, nowMs));
}

bool syncIsLinkedMode(SyncCoordinator::Mode mode)
{
    return mode == SyncCoordinator::Leading || mode == SyncCoordinator::Following
        || mode == SyncCoordinator::Recovering || mode == SyncCoordinator::HandingOver;
}

bool syncIsLinked(const SyncDisplayState& state)
{
    // A linked mode alone is not enough: before a valid follower status has arrived, its project,
    // media and standby fields say nothing.
    return syncIsLinkedMode(state.mode) && state.followerStatus.valid;
}

bool syncIsSeeking(const SyncDisplayState& state)
{
    if (!state.enabled)
        return false;
    // Either source is enough: the coordinator's last correction or the seek age in the follower's
    // status, which counts only while that status is valid.
    return inSeekWindow(state.msSinceLastCorrection)
        || (state.followerStatus.valid && inSeekWindow(state.followerStatus.seekAge));
}

SyncFooterLamps syncFooterLamps(const SyncDisplayState& state)
{
    const FollowerStatus& status = state.followerStatus;
    // These values stand when the machines are not linked: this machine is shown as working and
    // the other as absent.
    SyncLamp own = SyncLamp::Green;
    SyncLamp other = SyncLamp::Red;
    if (syncIsLinked(state)) {
        const bool largeOffset = status.hasOffset && magnitude(status.offsetMs) > kLargeOffsetMs;
        const bool catchingUp = state.mode == SyncCoordinator::Recovering || state.mode == SyncCoordinator::HandingOver;
        // Every condition must hold for green. Unknown readiness does not count against the
        // follower, but a known reason does, and a recent seek or an offset above the limit turns
        // the lamp yellow even though nothing has failed.
        const bool inStep = !state.followerOutOfStep && !catchingUp && status.project && status.media <= 0
            && status.standby && status.onAir && !syncIsSeeking(state) && !largeOffset
            && (!state.readiness.known || state.readiness.reasons == 0);
        if (inStep) {
            other = SyncLamp::Green;
        } else {
            const SyncLamp lamp = state.followerOutOfStep ? SyncLamp::Red : SyncLamp::Yellow;
            // The lamp belongs to the machine that follows: the other one while this one leads,
            // this one while it follows. While recovering or handing over the roles are in motion,
            // so both lamps show it.
            if (state.mode == SyncCoordinator::Leading) {
                other = lamp;
            } else if (state.mode == SyncCoordinator::Following) {
                own = lamp;
                other = SyncLamp::Green;
            } else {
                own = other = lamp;
            }
        }
    }
    // Up to here the lamps are relative to this machine; now they are put in the fixed order
    // primary, secondary. A secondary that follows with 3 media files outstanding has own yellow
    // and other green, which gives primary green and secondary yellow.
    if (state.role == SyncRole::Primary)
        return {own, other};
    return {other, own};
}

QString syncOffsetText(const SyncDisplayState& state)
{
    const FollowerStatus& status = state.followerStatus;
    if (!syncIsLinked(state) || !status.hasOffset)
        return {};
    // The sign is chosen separately because magnitude() drops it: -12 gives a true minus sign and
    // 12, and 0 gives a plus-minus sign.
    const QString sign = status.offsetMs > 0 ? QStringLiteral("+")
        : status.offsetMs == 0              ? QStringLiteral("\u00B1")
                                            : QStringLiteral("\u2212");
    return QStringLiteral(" %1%2ms").arg(sign).arg(magnitude(status.offsetMs));
}

QString syncFooterText(const SyncDisplayState& state, qint64 nowMs)
{
    if (!state.enabled)
        return LocalizedText("sync.status.disabled").text();
    const SyncFooterLamps lamps = syncFooterLamps(state);
    // The result is HTML because of the lamp spans, so the translated role names are escaped;
    // otherwise a < or & in a translation would be read as markup.
    return LocalizedText("sync.footer.role_primary").text().toHtmlEscaped() + QLatin1Char(' ')
        + syncLampHtml(lamps.primary, nowMs) + QLatin1Char(' ')
        + LocalizedText("sync.footer.role_secondary").text().toHtmlEscaped() + QLatin1Char(' ')
        + syncLampHtml(lamps.secondary, nowMs) + syncOffsetText(state);
}

QStringList syncFooterMessages(const SyncDisplayState& state)
{
    QStringList messages;
    if (!state.enabled)
        return messages;
    const FollowerStatus& status = state.followerStatus;
    // Several messages can apply at once, and they are listed in the order of these tests; unlike
    // the banner, none hides another.
    if (syncIsSeeking(state))
        messages << LocalizedText("sync.footer.seek").text();
    if (state.followerOutOfStep)
        messages << LocalizedText("sync.footer.async").text();
    if (syncIsLinked(state)) {
        if (!status.project)
            messages << LocalizedText("sync.footer.project_wait").text();
        if (status.media > 0)
            messages << mediaWaitText(status);
        if (!status.standby)
            messages << LocalizedText("sync.footer.standby_wait").text();
    } else if (state.mode == SyncCoordinator::Disabled || state.mode == SyncCoordinator::Standalone) {
        // Outside a linked mode the follower's status is not consulted, so the count of files
        // still to receive is the only progress to show.
        if (state.filesToReceive > 0)
            messages << LocalizedText("sync.status.transfer").arg(qint32(state.filesToReceive)).text();
    } else {
        // Reached in a linked mode whose follower status is not valid yet.
        messages << LocalizedText("sync.footer.waiting_peer").text();
    }
    if (keysDiffer(state))
        messages << LocalizedText("sync.footer.key_mismatch").text();
    if (peerNotFound(state))
        messages << LocalizedText("sync.footer.peer_unresolved").text();
    if (state.readiness.known && state.readiness.reasons != 0)
        messages << LocalizedText("sync.footer.takeover_ng").text();
    return messages;
}

QString syncFooterWidthSample()
{
    // Plain characters stand in for the HTML lamps, since markup would be measured as text. The
    // sample leaves room for a four-digit offset, so the footer need not change width as the
    // number changes.
    return LocalizedText("sync.footer.role_primary").text() + QStringLiteral(" \u25CF ")
        + LocalizedText("sync.footer.role_secondary").text() + QStringLiteral(" \u25CF \u22129999ms");
}

SyncBannerChoice chooseSyncBanner(const SyncDisplayState& state)
{
    SyncBannerChoice choice;
    if (!state.enabled)
        return choice;
    const bool secondary = state.role == SyncRole::Secondary;
    // The banners name the other machine, hence the opposite role.
    const QString peerName = syncRoleDisplayName(secondary ? SyncRole::Primary : SyncRole::Secondary);
    // The first match wins, so the order of the branches is their priority; a key mismatch comes
    // last and shows only when nothing else applies. The three Recovering branches also depend on
    // it: the first takes the case without a take-back request, the second a request that waits
    // for a row, and the third what is left. Moving the third one up would hide the second.
    if (secondary && state.tookOver && state.mode == SyncCoordinator::Standalone)
        choice = banner(SyncBanner::PrimaryLost, "sync.banner.primary_lost", kRed);
    else if (secondary && (state.takeBackWaitsForRow || state.peerWaitsForRow))
        choice = banner(SyncBanner::HandoverRow, "sync.banner.handover_row", kTeal);
    else if (secondary && state.primaryReady)
        choice = banner(SyncBanner::PrimaryReady, "sync.banner.ready", kTeal);
    else if (state.demoted && !state.takeBackRequested)
        choice = {SyncBanner::Demoted, syncDemotedText(state.role), kRed, false};
    else if (state.mode == SyncCoordinator::Leading && !state.takeoverReason.isEmpty())
        choice = {SyncBanner::LeaderFailed,
                  LocalizedText("sync.banner.leader_failed").arg(peerName).arg(syncHealthText(state.takeoverReason)).text(),
                  kRed, false};
    else if (state.notFollowingLeader)
        choice = {SyncBanner::LeaderUnhealthy, LocalizedText("sync.banner.leader_unhealthy").arg(peerName).text(), kRed,
                  false};
    else if (state.followerOutOfStep)
        choice = {SyncBanner::OutOfStep,
                  LocalizedText("sync.banner.async").arg(syncAsyncReasonsText(state.followerStatus)).text(), kRed, false};
    else if (state.mode == SyncCoordinator::Recovering && !state.takeBackRequested)
        choice = banner(SyncBanner::Recovering, "sync.banner.recovering", kBlue);
    else if (state.mode == SyncCoordinator::Recovering && (state.takeBackWaitsForRow || state.peerWaitsForRow))
        choice = banner(SyncBanner::TakeBackRow, "sync.banner.take_back_row", kBlue);
    else if (state.mode == SyncCoordinator::Recovering)
        choice = banner(SyncBanner::TakeBackPending, "sync.banner.take_back_pending", kBlue);
    else if (!secondary && state.peerSeen && !state.linkConnected)
        // Never hidden by the pass phrase: the footer message names that beside it.
        choice = banner(SyncBanner::SecondaryLost, "sync.banner.secondary_lost", kAmber);
    else if (keysDiffer(state))
        choice = banner(SyncBanner::KeyMismatch, "sync.banner.key_mismatch", kAmber);
    // Decided after the chain because each branch sets the button to false. Only two banners offer
    // it, and only while a take-back is possible and not already requested, so the operator cannot
    // ask twice.
    choice.takeBackButton = (choice.banner == SyncBanner::Recovering || choice.banner == SyncBanner::Demoted)
        && state.canTakeBack && !state.takeBackRequested;
    return choice;
}

QString syncBannerStyleSheet(const QString& colours, int radius, int buttonPadding)
{
    static const QString kTemplate = QStringLiteral(
        "#syncBanner { background: %1; border: 1px solid %2; border-radius: %4px; }"
        "#syncBannerLabel { color: %3; font-weight: 700; background: transparent; border: none; padding: 0; }"
        "#syncTakeBackButton { color: %3; background: transparent; border: 1px solid %2; border-radius: %4px; "
        "padding: 0 %5px; font-weight: 700; }"
        "#syncTakeBackButton:hover { background: %2; color: %1; }");
    // The three parts fill %1 to %3. The button's hover rule swaps the border and background
    // colours, so both need enough contrast with each other.
    const QStringList parts = colours.split(QLatin1Char(','));
    // A list with too few colours yields empty values instead of an access past its end.
    const auto part = [&parts](int i) { return i < parts.size() ? parts.at(i).trimmed() : QString(); };
    // The colours go in together in one call. After that each arg() fills the lowest marker left,
    // so the radius (%4) must come before the padding (%5).
    return kTemplate.arg(part(0), part(1), part(2)).arg(radius).arg(buttonPadding);
}

QString syncHealthText(const QString& problemId)
{
    // These IDs must match the strings of leaderProblemName(); a changed spelling there would show
    // the bare ID to the operator.
    if (problemId == QLatin1String("stalled"))
        return LocalizedText("sync.health.stalled").text();
    if (problemId == QLatin1String("frozen"))
        return LocalizedText("sync.health.frozen").text();
    if (problemId == QLatin1String("jumping"))
        return LocalizedText("sync.health.jumping").text();
    // An unknown reason is shown as it stands rather than lost.
    return problemId;
}

QString syncReadinessText(const SyncDisplayState& state)
{
    const TakeoverReadiness& readiness = state.readiness;
    if (!state.enabled || !readiness.known)
        return {};
    if (readiness.reasons == 0)
        return LocalizedText("sync.readiness.ok").text();
    // The position in this table is the bit number in readiness.reasons, so entries must not be
    // reordered and a new reason bit needs its entry at the same index. Reasons of 5 have bits 0
    // and 2 set and name the peer and the media.
    static const char* const ids[] = {
        "sync.readiness.peer",     "sync.reason.project",     "sync.reason.media",
        "sync.readiness.standby",  "sync.reason.on_air",      "sync.readiness.switcher",
        "sync.readiness.render",   "sync.readiness.audio",    "sync.readiness.demoted",
    };
    QStringList parts;
    for (int bit = 0; bit < int(std::size(ids)); ++bit) {
        if (readiness.reasons & (1u << bit))
            parts << LocalizedText(ids[bit]).text();
    }
    return LocalizedText("sync.readiness.not_ready").arg(parts.join(QStringLiteral(", "))).text();
}

QString syncAsyncReasonsText(const FollowerStatus& status)
{
    // Lists the causes for the out-of-step banner; a missing standby is not among them, although
    // it does turn the footer lamp yellow.
    QStringList parts;
    if (!status.project)
        parts << LocalizedText("sync.reason.project").text();
    if (status.media > 0)
        parts << LocalizedText("sync.reason.media").text();
    if (!status.onAir)
        parts << LocalizedText("sync.reason.on_air").text();
    return parts.join(QStringLiteral(", "));
}

QString syncDemotedText(SyncRole role)
{
    return role == SyncRole::Secondary ? LocalizedText("sync.demoted.secondary").text()
                                       : LocalizedText("sync.demoted.primary").text();
}

QString syncRoleDisplayName(SyncRole role)
{
    return role == SyncRole::Primary ? LocalizedText("settings.sync.role.primary").text()
                                     : LocalizedText("settings.sync.role.secondary").text();
}

QString syncStatusText(const SyncDisplayState& state)
{
    if (!state.enabled)
        return LocalizedText("sync.status.disabled").text();
    // The mode and role are always present; each later part is added with its own separator only
    // when it has text, so no separator is left dangling.
    QString text = LocalizedText(modeStatusId(state.mode)).text() + QStringLiteral(" (%1)").arg(syncRoleDisplayName(state.role));
    const QString separator = QStringLiteral("  |  ");
    if (keysDiffer(state))
        text += separator + LocalizedText("sync.status.key_mismatch").text();
    // The status line names the peer that was not found, while the footer message only says that
    // there is one.
    if (peerNotFound(state))
        text += separator + LocalizedText("sync.status.peer_unresolved").arg(state.unresolvedPeer).text();
    if (const QString transfer = syncTransferStatusText(state); !transfer.isEmpty())
        text += separator + transfer;
    if (const QString readiness = syncReadinessText(state); !readiness.isEmpty())
        text += separator + readiness;
    return text;
}

QString syncTransferStatusText(const SyncDisplayState& state)
{
    const FollowerStatus& status = state.followerStatus;
    QStringList parts;
    if (state.followerOutOfStep)
        parts << LocalizedText("sync.footer.async").text();
    // Unlike the footer messages, which report only what is still missing, this also states what
    // is complete, so a linked pair always gets project, media and standby parts.
    if (syncIsLinked(state)) {
        parts << LocalizedText(status.project ? "sync.footer.project_ok" : "sync.footer.project_wait").text();
        parts << (status.media <= 0 ? LocalizedText("sync.footer.media_ok").text() : mediaWaitText(status));
        parts << LocalizedText(status.standby ? "sync.footer.standby_ok" : "sync.footer.standby_wait").text();
    } else if (syncIsLinkedMode(state.mode)) {
        parts << LocalizedText("sync.footer.waiting_peer").text();
    } else if (state.filesToReceive > 0) {
        parts << LocalizedText("sync.status.transfer").arg(qint32(state.filesToReceive)).text();
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

} // namespace plovis::sync
