/*
 * Joins this PC's playout, playlist, selection, switcher and operations to the peer PC. A local
 * operation passes filterRequest(), runs, and is then handed to the coordinator with the context
 * noted before it ran; in the other direction runOperation(), applyProject(), followState() and
 * cueStandby() bring what the peer did or has into the local objects. What this code runs through
 * runLocalAction() carries the source "Sync", which keeps it from being sent back. applyEnabled()
 * loads the settings and starts or stops link, coordinator and transfer together, and shutdown()
 * ends them once and for good. The banner and status texts are drawn from one snapshot made in
 * constDisplayState().
 */
#include "sync/runtime/syncruntime.h"

#include "app/applog.h"
#include "app/localizedtext.h"
#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "playlist/playlistdocumentreader.h"
#include "playlist/playlistdocumentwriter.h"
#include "playlist/playlistmodel.h"
#include "playout/playoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "switcher/switchercontroller.h"
#include "sync/syncclock.h"
#include "sync/syncfolder.h"
#include "sync/syncnumbers.h"
#include "sync/synckeystore.h"
#include "sync/syncrole.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaEnum>

#include <algorithm>
#include <cmath>
#include <utility>

namespace plovis::sync {

namespace {

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

// Heading of the messages shown to the operator. It is not the operation source "Sync", which is
// spelled differently and compared exactly.
const QString kSource = QStringLiteral("SYNC");

// Comparison key for paths: dot segments and doubled slashes are resolved and case is folded, so
// "C:/Media/x/../A.mp4" and "c:/media/a.mp4" compare equal. Use it for comparing, not for opening
// files.
QString cleanedLower(const QString& path)
{
    return QDir::cleanPath(path).toCaseFolded();
}

// Counterpart of actionKeyName() for names that come from the peer. An unknown name gives no
// value, and so does a key whose number lies outside 0 to actionCount - 1, so the cast below
// yields an action that operations can index.
std::optional<Action> actionFromKey(const QString& name)
{
    const QMetaEnum meta = QMetaEnum::fromType<Action>();
    bool ok = false;
    const int value = meta.keyToValue(name.toLatin1().constData(), &ok);
    if (!ok || value < 0 || value >= ControllerOperations::actionCount)
        return std::nullopt;
    return static_cast<Action>(value);
}

} // namespace

// The link is built first because the coordinator and the transfer both take it in their
// constructors. transferHooks() runs before this body does, which works because it only builds
// closures that read the members when they are called.
SyncRuntime::SyncRuntime(const Dependencies& deps, QObject* parent, Hooks hooks)
    : QObject(parent)
    , dependencies(deps)
    , loadHooks(std::move(hooks))
    , link_()
    , coordinator_(this, &link_)
    , transfer_(link_, transferHooks())
{
    // Guarded copies beside the plain pointers in dependencies. Code that can run during a late
    // teardown, such as shutdown() and setFollowing(), goes through these and finds null once the
    // object is gone.
    operationsGuard = dependencies.operations;
    switcherGuard = dependencies.switcher;
    // Drives followPendingTake() while a mirrored TAKE waits for its deck. The precise timer type
    // keeps the short interval from being stretched by Qt's coarse timer tolerance.
    pendingTakeTimer.setInterval(kPendingTakePollMs);
    pendingTakeTimer.setTimerType(Qt::PreciseTimer);
    connect(&pendingTakeTimer, &QTimer::timeout, this, &SyncRuntime::followPendingTake);
    // Hooks the caller left empty get the real settings, key and clock functions. After this point
    // all three can be called without a check.
    if (!loadHooks.loadSettings)
        loadHooks.loadSettings = [] { return loadSyncSettings(); };
    if (!loadHooks.loadKey)
        loadHooks.loadKey = [] { return loadSyncKey(); };
    if (!loadHooks.clock)
        loadHooks.clock = [] { return syncClockMs(); };

    if (ControllerOperations* operations = dependencies.operations) {
        // The filter is asked before an operation runs, and false refuses it. The closure holds
        // this object, so shutdown() has to take it out again.
        operations->setRequestFilter([this](Action action, const char* source) { return filterRequest(action, source); });
        connect(operations, &ControllerOperations::operationAboutToExecute, this,
                [this, operations](Action, const QVariantList&, const QString& source) {
                    // The context must be noted before the operation runs, because the operation
                    // may change the selection: a TAKE has to name the clip that was selected when
                    // it began. Nested operations are left out so that they do not overwrite the
                    // context of the outer one, and operations from the peer need none.
                    if (operations->nestingDepth() == 0 && source != QLatin1String("Sync")) {
                        pendingOpContext = operationContext();
                        pendingOpContext.insert(SyncCoordinator::kOperationStartedAtKey, QString::number(syncClockMs()));
                    }
                });
        connect(operations, &ControllerOperations::operationExecuted, this,
                [this](Action action, const QVariantList& arguments, const QString& source, bool topLevel) {
                    // Nested operations are not sent, since the peer gets the outer one and runs
                    // it itself. Operations with the source "Sync" came from this synchronisation
                    // and would otherwise go back and forth between the two PCs.
                    if (!topLevel || source == QLatin1String("Sync") || !syncOn() || shutDown)
                        return;
                    // A TAKE that waits here for its CUE starts its clip later than it began: that
                    // time would start the follower's clip ahead of this one.
                    QJsonObject context = pendingOpContext;
                    if (action == Action::TakeSelectedOnAir && dependencies.playout
                        && dependencies.playout->pendingManualTake())
                        context.remove(SyncCoordinator::kOperationStartedAtKey);
                    coordinator_.sendOperation(actionKeyName(action), arguments, context);
                });
    }
    if (ProgramPlayoutController* playout = dependencies.playout) {
        // currentState() reports this remembered value, and followState() relies on it to decide
        // whether a toggle is needed.
        connect(playout, &ProgramPlayoutController::ftbChanged, this, [this](bool active) { ftbActive = active; });
        connect(playout, &ProgramPlayoutController::onAirChanged, this, [this](bool onAir) {
            if (!syncOn() || shutDown)
                return;
            // The coordinator hears of the change first. Once the output is off air the transfer
            // looks for missing files again, because its isOnAir and isFileOnAir hooks depend on
            // what is on air.
            coordinator_.localOnAirChanged(onAir);
            if (!onAir)
                transfer_.scanMissing();
        });
    }
    if (plovis::SwitcherController* switcher = dependencies.switcher) {
        connect(switcher, &plovis::SwitcherController::remoteTakeRequested, this, [this] {
            if (syncOn() && !shutDown)
                coordinator_.forwardSwitcherTake();
        });
    }
    if (PlayoutSelection* selection = dependencies.playlistPanel) {
        // Passes the newly selected clip on as the standby item; the receiving end of this is
        // cueStandby().
        connect(selection, &PlayoutSelection::selectionChanged, this, [this, selection] {
            if (syncOn() && !shutDown)
                coordinator_.sendStandby(selection->selectedItemId());
        });
    }
    connectEngine();
}

// shutdown() returns at once when it has run before, so an explicit call ahead of destruction does
// no harm.
SyncRuntime::~SyncRuntime()
{
    shutdown();
}

// The hooks read settings and the playlist at each call, so a new sync folder or a changed project
// counts without rebuilding the transfer.
SyncMediaTransfer::Hooks SyncRuntime::transferHooks()
{
    SyncMediaTransfer::Hooks hooks;
    hooks.syncRoot = [this] { return settings.syncRoot; };
    // The leader's files of clips that keep their own while in use come too, so that they are
    // here when the clips are free.
    hooks.projectFiles = [this] { return projectMediaFiles() + leaderFilesKept; };
    hooks.servableFiles = [this] { return servableMediaFiles(); };
    hooks.isOnAir = [this] { return dependencies.playlistModel && dependencies.playlistModel->onAirItemId() != 0; };
    // An on-air id of 0 means that nothing is on air. The paths are compared through
    // cleanedLower(), so another spelling of the same path still counts as the file on air.
    hooks.isFileOnAir = [this](const QString& path) {
        PlaylistModel* model = dependencies.playlistModel;
        if (!model || model->onAirItemId() == 0)
            return false;
        const std::optional<PlaylistItem> item = model->item(model->onAirItemId());
        return item && cleanedLower(item->filePath) == cleanedLower(path);
    };
    return hooks;
}

// The files this PC wants to have, in playlist order and with repeats when several clips share a
// file. Unlike servableMediaFiles(), it includes clips that the peer named, since those are the
// ones that may have to be fetched.
QStringList SyncRuntime::projectMediaFiles() const
{
    QStringList files;
    if (!dependencies.playlistModel)
        return files;
    const PlaylistDocument document = dependencies.playlistModel->toDocument();
    for (const PlaylistItem& item : document.items) {
        if (item.sourceType == PlaylistSourceType::File && !item.filePath.isEmpty())
            files.append(item.filePath);
    }
    return files;
}

// A peer holding the pass phrase may name any path of this machine in its project: only the
// media this machine's operator put in the project is served, never a file the peer named (the
// mark is saved with the project) and never the program's own files.
QStringList SyncRuntime::servableMediaFiles() const
{
    // Starts empty and adds a file only after it has passed all the checks below, so a missing
    // model or a doubtful item leads to fewer files served, not more.
    QStringList files;
    if (!dependencies.playlistModel)
        return files;
    const QString settingsFolder = QFileInfo(settingsFilePath()).absolutePath();
    const QString logFolder = currentLogDirectory();
    // The slash added to the folder keeps neighbours apart: with the folder "/data/log",
    // "/data/log/a.txt" is inside but "/data/logos/a.mp4" is not. An empty folder name matches
    // nothing; without that check an empty name would resolve to the current directory.
    const auto inside = [](const QString& path, const QString& folder) {
        if (folder.isEmpty())
            return false;
        const QString root = cleanedLower(QFileInfo(folder).absoluteFilePath());
        const QString file = cleanedLower(path);
        return file == root || file.startsWith(root + QLatin1Char('/'));
    };
    const PlaylistDocument document = dependencies.playlistModel->toDocument();
    for (const PlaylistItem& item : document.items) {
        // The type comes from this machine's own look at the file; a file it could not tell as
        // media is not served.
        if (item.sourceType != PlaylistSourceType::File || item.filePath.isEmpty() || item.peerNamed
            || item.mediaType == PlaylistMediaType::Unknown)
            continue;
        // The check needs the absolute form, because a relative path would not begin with the
        // folder's name. The list still gets the path as the project spells it.
        const QString path = QFileInfo(item.filePath).absoluteFilePath();
        if (inside(path, settingsFolder) || inside(path, logFolder))
            continue;
        files.append(item.filePath);
    }
    return files;
}

// The connections are collected so that shutdown() can cut them before it stops the engine. A new
// connection to the link, the coordinator or the transfer belongs in this list too, or stopping
// could still call back into this object.
void SyncRuntime::connectEngine()
{
    engineConnections << connect(&coordinator_, &SyncCoordinator::notice, this, [this](const QString& text, bool warning) {
        if (!dependencies.userInfo)
            return;
        if (warning)
            dependencies.userInfo->showWarning(kSource, text, QString());
        else
            dependencies.userInfo->showSuccess(kSource, text, QString());
    });
    // The banner is worked out afresh from a full snapshot, so the signals carry no state of their
    // own and their order does not matter. The same goes for the other handlers here that call
    // applySyncBanner().
    engineConnections << connect(&coordinator_, &SyncCoordinator::modeChanged, this, [this] { applySyncBanner(); });
    engineConnections << connect(&coordinator_, &SyncCoordinator::statusChanged, this, [this] { applySyncBanner(); });
    engineConnections << connect(&coordinator_, &SyncCoordinator::leaderFailure, this, &SyncRuntime::onLeaderFailure);
    engineConnections << connect(&coordinator_, &SyncCoordinator::demotedByPeer, this, [this](const QString&) {
        if (dependencies.userInfo)
            dependencies.userInfo->showWarning(kSource, demotedText(), QString());
        applySyncBanner();
    });
    engineConnections << connect(&coordinator_, &SyncCoordinator::readinessChanged, this, [this] { applySyncBanner(); });
    // Lets the display tell a peer that was lost from one that has not been there yet.
    // applyEnabled() clears it on each restart of the link.
    engineConnections << connect(&link_, &SyncLink::peerConnected, this, [this] {
        peerSeen = true;
        applySyncBanner();
    });
    engineConnections << connect(&link_, &SyncLink::peerLost, this, [this](const QString&) { applySyncBanner(); });
    engineConnections << connect(&link_, &SyncLink::statusChanged, this, [this](const QString&) { applySyncBanner(); });
    // Files that could not be asked for earlier get another chance when the state of the media
    // channel changes.
    engineConnections << connect(&link_, &SyncLink::mediaChannelChanged, this, [this] { transfer_.scanMissing(); });
    engineConnections << connect(&transfer_, &SyncMediaTransfer::progressChanged, this, [this] { applySyncBanner(); });
    engineConnections << connect(&transfer_, &SyncMediaTransfer::fileReady, this, &SyncRuntime::onMediaReady);
    engineConnections << connect(&transfer_, &SyncMediaTransfer::transferError, this, &SyncRuntime::onTransferError);
}

// The name, not the number, of the action goes to the peer and is read back by actionFromKey().
// Renaming an enum key therefore changes what the two PCs say to each other.
QString SyncRuntime::actionKeyName(Action action)
{
    const char* key = QMetaEnum::fromType<Action>().valueToKey(static_cast<int>(action));
    return key ? QString::fromLatin1(key) : QString();
}

// The id travels as text because a JSON number is held as a double, which is exact only up to
// 2^53: 9007199254740993 would arrive as 9007199254740992. An id of 0 means no selection, and
// runOperation() refuses a TAKE that carries it.
QJsonObject SyncRuntime::operationContext() const
{
    const quint64 selected = dependencies.playlistPanel ? dependencies.playlistPanel->selectedItemId() : 0;
    return QJsonObject{{QStringLiteral("selected"), QString::number(selected)}};
}

// ---- settings ----

void SyncRuntime::applyEnabled()
{
    // May be called again at any time before shutdown(). It either finds nothing to change and
    // refreshes the banner, or stops everything and starts from the new settings; there is no
    // partial update.
    if (shutDown)
        return;
    const SyncSettings previous = settings;
    settings = loadHooks.loadSettings();
    SyncSecret newKey = loadHooks.loadKey();
    // Must be compared before the next line moves newKey away. A changed pass phrase alone is
    // reason enough to restart the link.
    const bool keyUnchanged = newKey == key;
    key = std::move(newKey);

    // The comparison with link_.isRunning() forces a restart when the link's real state does not
    // match the setting, even though the settings themselves have not changed.
    if (settings == previous && link_.isRunning() == settings.enabled && keyUnchanged) {
        applySyncBanner();
        return;
    }

    // The transfer and the coordinator both use the link, so they stop before it does.
    transfer_.stop();
    coordinator_.stop();
    link_.stop();
    peerSeen = false;
    // The switcher gets its new role before the link is tried; if the start fails, the role is
    // taken back further down.
    applySwitcherRole();

    if (!settings.enabled) {
        // Releases the switcher from following the peer, as no coordinator will be running to do
        // so later.
        setFollowing(false);
        qInfo().noquote() << "SYNC disabled";
        applySyncBanner();
        return;
    }

    // The loss timeout is five times the send interval, so one or two late sends do not count as a
    // lost peer.
    SyncLinkConfig config;
    config.role = settings.role;
    config.peerHost = settings.peerHost;
    config.port = settings.port;
    config.key = key;
    config.lossTimeoutMs = 500;
    config.sendIntervalMs = 100;
    config.busyLimitMs = 3000;

    QString error;
    bool started = false;
    QString folderReason;
    // The folder is checked first and the link starts only when the folder exists or could be
    // made, so a failure here leaves no link running. Each of the three failing paths fills error
    // for the message below.
    if (settings.syncRoot.isEmpty())
        error = QStringLiteral("No sync folder is set.");
    else if (!makeSyncFolder(settings.syncRoot, &folderReason))
        error = QStringLiteral("The sync folder %1 cannot be created: %2")
                    .arg(QDir::toNativeSeparators(settings.syncRoot), folderReason);
    else
        started = link_.start(config, &error);

    if (!started) {
        qWarning().noquote() << "SYNC could not start:" << error;
        if (dependencies.userInfo)
            dependencies.userInfo->showError(kSource, QStringLiteral("Redundancy could not start."), error);
        // In memory only: the settings file still says on, so the next apply tries again.
        settings.enabled = false;
        // settings.enabled is now false, so this call sets the switcher's role to None again.
        applySwitcherRole();
    } else {
        // Role and limits are set before the coordinator starts, so the transfer is ready by the
        // time the coordinator begins to work with the peer.
        transfer_.setRole(settings.role);
        transfer_.setLimits(syncTransferLimits(settings));
        coordinator_.start(settings.role);
        qInfo().noquote() << "SYNC enabled role=" << syncRoleName(settings.role) << "peer=" << settings.peerHost
                          << "port=" << settings.port;
    }
    applySyncBanner();
}

// Enabled is tested first because settings.role keeps its value while sync is off. Only a
// secondary with automatic switching passes on real input numbers; the other cases pass 0 for
// both.
void SyncRuntime::applySwitcherRole()
{
    plovis::SwitcherController* switcher = switcherGuard.data();
    if (!switcher)
        return;
    if (!settings.enabled)
        switcher->setRedundancyRole(plovis::SwitcherRedundancyRole::None, 0, 0);
    else if (settings.role == SyncRole::Primary)
        switcher->setRedundancyRole(plovis::SwitcherRedundancyRole::Primary, 0, 0);
    else if (settings.autoSwitcher)
        switcher->setRedundancyRole(plovis::SwitcherRedundancyRole::Secondary, settings.primaryInput,
                                    settings.secondaryInput);
    else
        switcher->setRedundancyRole(plovis::SwitcherRedundancyRole::Secondary, 0, 0);
}

// ---- request filter and guards ----

bool SyncRuntime::filterRequest(Action action, const char* source)
{
    // With sync off or after shutdown() everything is let through. Otherwise the coordinator
    // decides from the action's name and its source, and a null source is treated as an empty one.
    if (!syncOn() || shutDown)
        return true;
    const QString name = actionKeyName(action);
    const QString sourceText = QString::fromUtf8(source ? source : "");
    if (coordinator_.allowsLocalOperation(name, sourceText))
        return true;
    refuseLocal(action, name, sourceText);
    return false;
}

void SyncRuntime::refuseLocal(Action, const QString& actionName, const QString& source)
{
    // Each refusal is logged, but the operator sees at most one message per interval, so a key
    // held down does not fill the message area. A lastRefusalNoticeMs of 0 means that none has
    // been shown yet, so the first refusal is shown whatever the clock says.
    const qint64 now = loadHooks.clock();
    if (dependencies.userInfo && (lastRefusalNoticeMs == 0 || now - lastRefusalNoticeMs > kRefusalNoticeIntervalMs)) {
        lastRefusalNoticeMs = now;
        if (coordinator_.isDemoted())
            dependencies.userInfo->showWarning(kSource, demotedText(), QString());
        else
            dependencies.userInfo->showWarning(kSource, LocalizedText("sync.locked"), QString());
    }
    qInfo().noquote() << "SYNC refused local operation" << actionName << "source=" << source;
}

// Tells the start-up code whether this PC's part is settled. With sync on it stays undecided while
// the coordinator is Disabled or Standalone; with sync off it is decided at once and not
// following. Either pointer may be null.
void SyncRuntime::startupRole(bool* decided, bool* following) const
{
    const SyncCoordinator::Mode mode = coordinator_.mode();
    if (decided)
        *decided = !(syncOn() && (mode == SyncCoordinator::Disabled || mode == SyncCoordinator::Standalone));
    if (following)
        *following = isFollowing();
}

// Asks the coordinator's mode, not the flag that setFollowing() stores. HandingOver does not count
// as following.
bool SyncRuntime::isFollowing() const
{
    const SyncCoordinator::Mode mode = coordinator_.mode();
    return syncOn() && (mode == SyncCoordinator::Following || mode == SyncCoordinator::Recovering);
}

// Merging the peer's project changes the model as well; applyingPeerProject keeps that change from
// being announced as one made here.
void SyncRuntime::notifyProjectChanged()
{
    if (syncOn() && !applyingPeerProject && !shutDown)
        coordinator_.projectChanged();
}

// Refuses only when this PC was demoted and the peer is still in charge, which includes the moment
// of handing over. An ordinary follower gets true here.
bool SyncRuntime::allowProjectChange()
{
    if (!syncOn() || !coordinator_.isDemoted())
        return true;
    const SyncCoordinator::Mode mode = coordinator_.mode();
    if (mode != SyncCoordinator::Following && mode != SyncCoordinator::Recovering
        && mode != SyncCoordinator::HandingOver)
        return true;
    qInfo().noquote() << "SYNC refused a project change: the other PC leads after a takeover";
    if (dependencies.userInfo)
        dependencies.userInfo->showWarning(kSource, LocalizedText("sync.demoted.project_locked"), demotedText());
    return false;
}

bool SyncRuntime::libraryTake(quint64 clipId)
{
    // Library takes do not pass through ControllerOperations, so this method checks permission and
    // informs the peer itself. On refusal filterRequest() is called for its notice and its log
    // line, with the nearest ordinary action; its answer is not used.
    if (syncOn() && !coordinator_.allowsLocalOperation(QStringLiteral("LibraryTake"), QStringLiteral("UI"))) {
        filterRequest(Action::TakeSelectedOnAir, "UI");
        return false;
    }
    // The time is noted before the clip is taken, so that the peer also makes up for the time the
    // take itself needs. Nothing is sent when the take fails.
    const QJsonObject context{{SyncCoordinator::kOperationStartedAtKey, QString::number(syncClockMs())}};
    if (!dependencies.playout || !dependencies.playout->takeFillerItem(clipId))
        return false;
    if (syncOn() && !shutDown)
        coordinator_.sendOperation(QStringLiteral("LibraryTake"), {QVariant::fromValue<quint64>(clipId)}, context);
    return true;
}

void SyncRuntime::libraryReturn()
{
    // Works like libraryTake(), but sends an empty context: a return names no clip and carries no
    // start time.
    if (syncOn() && !coordinator_.allowsLocalOperation(QStringLiteral("LibraryReturn"), QStringLiteral("UI"))) {
        filterRequest(Action::OffAir, "UI");
        return;
    }
    if (!dependencies.playout || !dependencies.playout->returnFromFiller())
        return;
    if (syncOn() && !shutDown)
        coordinator_.sendOperation(QStringLiteral("LibraryReturn"), {}, QJsonObject());
}

void SyncRuntime::shutdown()
{
    if (shutDown)
        return;
    // Set first, because stopping the engine below can call back into this object, and many
    // handlers test this flag. It is not cleared again, so applyEnabled() has no effect
    // afterwards.
    shutDown = true;
    pendingTakeTimer.stop();
    pendingTakeClip = 0;
    pendingTakeStartGiven = false;
    // The operations object may outlive this one and would otherwise go on calling a filter that
    // points to freed memory.
    if (operationsGuard)
        operationsGuard->setRequestFilter({});
    // The connections go before the engine stops, so that signals sent while stopping no longer
    // reach the banner or the user messages.
    for (const QMetaObject::Connection& connection : std::as_const(engineConnections))
        disconnect(connection);
    engineConnections.clear();
    transfer_.stop();
    coordinator_.stop();
    link_.stop();
}

// ---- host operations ----

SyncPlayState SyncRuntime::currentState()
{
    // Snapshot of this PC's playout, read afresh on each call; followState() and
    // startAtLeaderPosition() also measure against it. It copes with missing model, playout or
    // panel by leaving neutral values.
    SyncPlayState state;
    PlaylistModel* model = dependencies.playlistModel;
    ProgramPlayoutController* playout = dependencies.playout;
    state.item = model ? model->onAirItemId() : 0;
    const bool loaded = playout && playout->programDeckClip().loadedClip() != nullptr;
    if (playout) {
        // A negative presented position means that none is known yet. The deck's own position then
        // stands in while a clip is loaded, and -1 is reported otherwise, which followState()
        // takes as a reason not to seek.
        state.pos = playout->presentedPositionMs();
        if (state.pos < 0)
            state.pos = loaded ? playout->onAirPositionMs() : -1;
        state.play = loaded && playout->isOnAirPlaying();
        state.rate = playout->currentPlaybackRate();
    }
    state.ftb = ftbActive;
    state.sel = dependencies.playlistPanel ? dependencies.playlistPanel->selectedItemId() : 0;
    state.cue = state.sel != 0 && playout && playout->isSelectedClipStandbyReady();
    // Three files queued and one coming in count as 4. The percentage stays at -1 unless a file
    // with a known size is coming in, which also avoids a division by zero; 350 of 1000 bytes give
    // 35.
    state.xfer = transfer_.queuedCount() + (transfer_.hasIncoming() ? 1 : 0);
    state.xferPct = -1;
    if (transfer_.hasIncoming() && transfer_.incomingSize() > 0)
        state.xferPct = int(std::clamp<qint64>(transfer_.incomingReceived() * 100 / transfer_.incomingSize(), 0, 100));
    state.epoch = playout ? playout->outputEpoch() : 0;
    bool timed = false;
    // Only a file that is not a still image can have a timed position, and the playout must
    // confirm it. A live source or a still picture reports false.
    if (model && state.item != 0 && playout) {
        const std::optional<PlaylistItem> item = model->item(state.item);
        timed = item && item->sourceType == PlaylistSourceType::File
            && item->mediaType != PlaylistMediaType::StillImage && playout->isOnAirPositionTimed();
    }
    state.timed = timed;
    state.stall = playout && playout->isProgramStalled();
    state.render = isAudioOnly() || (playout && playout->isRenderFresh());
    // An output that is merely not open still counts as good; only the failed status text makes
    // this false. The text is a key compared literally, so it must match the one the playout
    // reports.
    state.audio = playout
        && (playout->isProgramAudioOutputOpen()
            || playout->programAudioOutputStatusText() != QLatin1String("settings.output.failed"));
    state.switcher = switcherReady();
    // With several outputs in a row the position and the play state come from the row's own clock
    // and replace those of the single clip set above. With no item or no row duration rowClk is
    // false, and outside this mode it stays unset.
    if (isMulti()) {
        if (state.item == 0 || !playout || playout->multiRowDurationMs() <= 0) {
            state.rowClk = false;
        } else {
            state.rowClk = true;
            state.pos = playout->onAirElapsedMs();
            state.play = playout->isOnAirRunning();
        }
    }
    // A negative age means that there was no correction, and the field is then left unset.
    if (const qint64 age = coordinator_.msSinceLastCorrection(); age >= 0)
        state.seekAge = age;
    return state;
}

QByteArray SyncRuntime::serializeProject()
{
    if (!dependencies.playlistModel)
        return {};
    return serializePlaylistDocument(dependencies.playlistModel->toDocument(), false);
}

// False has two meanings here. If parsing or merging fails, the project is as it was; if a clip in
// use kept its own file, the merge has taken place all the same, and only the revision must not be
// counted as reached.
bool SyncRuntime::applyProject(const QByteArray& document, QString* error)
{
    QString parseError;
    const std::optional<PlaylistDocument> parsed = parsePlaylistDocument(document, &parseError);
    if (!parsed) {
        if (error)
            *error = parseError;
        return false;
    }
    PlaylistModel* model = dependencies.playlistModel;
    if (!model) {
        if (error)
            *error = QStringLiteral("no playlist model");
        return false;
    }
    // The old value is put back, not plain false, so a call made from within another merge does
    // not end the outer one's protection too early.
    const bool wasApplying = applyingPeerProject;
    applyingPeerProject = true;
    QString mergeError;
    // The merge marks the files the peer's project brought; a refused merge changes nothing.
    const bool merged = model->applySyncedDocument(*parsed, &mergeError);
    applyingPeerProject = wasApplying;
    if (!merged) {
        if (error)
            *error = mergeError;
        return false;
    }
    // Sent once in the life of this object, on the secondary only, and even when a clip kept its
    // own file below.
    if (settings.role == SyncRole::Secondary && !projectReplacedSent) {
        projectReplacedSent = true;
        emit projectReplaced();
    }
    // A clip in use here keeps its own file through the merge. The project then is not the
    // leader's: the revision is not taken, so this side is not in step (the leader's readiness
    // says "project") and asks again every 2 s, and the merge that finds the clip free gives it
    // the leader's file, fetched meanwhile.
    const QString kept = noteFilesKeptInUse(*parsed);
    model->requestMediaAvailabilityCheck();
    // Must come after noteFilesKeptInUse(), which fills leaderFilesKept: the projectFiles hook
    // adds that list, and a scan made earlier would miss the leader's files for clips in use.
    transfer_.scanMissing();
    if (!kept.isEmpty()) {
        if (error)
            *error = kept;
        return false;
    }
    return true;
}

QString SyncRuntime::noteFilesKeptInUse(const PlaylistDocument& document)
{
    // Expects the merge to be done: a clip whose path still differs from the leader's is one that
    // kept its own file. The list is rebuilt on each call, so files of clips that have become free
    // drop out. applyProject() has already made sure there is a model.
    leaderFilesKept.clear();
    QString first;
    int count = 0;
    for (const PlaylistItem& incoming : document.items) {
        if (incoming.sourceType != PlaylistSourceType::File)
            continue;
        const std::optional<PlaylistItem> local = dependencies.playlistModel->item(incoming.id);
        const QString leaderFile = QFileInfo(incoming.filePath).absoluteFilePath();
        if (!local || local->filePath == leaderFile)
            continue;
        leaderFilesKept.append(leaderFile);
        // The text names only the first such clip and counts the others: three clips give the
        // first one's text plus "(and 2 more)". An empty result means that nothing was kept.
        if (count++ == 0)
            first = QStringLiteral("clip %1 is in use here and keeps %2, not the leader's %3")
                        .arg(incoming.id)
                        .arg(QFileInfo(local->filePath).fileName(), QFileInfo(leaderFile).fileName());
    }
    if (count > 1)
        first += QStringLiteral(" (and %1 more)").arg(count - 1);
    if (count > 0)
        qInfo().noquote() << "SYNC project held back:" << first;
    return first;
}

// Carries out an operation the peer sent. True means that it was accepted, which for a TAKE can
// still mean waiting for its deck; followPendingTake() then finishes the job.
bool SyncRuntime::runOperation(const QString& action, const QVariantList& arguments, const QJsonObject& context)
{
    ProgramPlayoutController* playout = dependencies.playout;
    // Noted before any work, so that selecting, cueing and taking here all count as delay to be
    // made up for.
    const qint64 takeBeganAt = syncClockMs();
    if (action == QLatin1String("LibraryTake")) {
        const quint64 clip = arguments.isEmpty() ? 0 : arguments.first().toULongLong();
        if (clip == 0 || !playout || !playout->takeFillerItem(clip))
            return false;
        startAtLeaderPosition(context, takeBeganAt, clip);
        return true;
    }
    if (action == QLatin1String("LibraryReturn"))
        return playout && playout->returnFromFiller();
    // A name this program does not know is refused, not guessed. The two library names were
    // handled above because they are not looked up as actions.
    const std::optional<Action> value = actionFromKey(action);
    if (!value)
        return false;
    if (*value == Action::TakeSelectedOnAir) {
        // TAKE acts on the selected clip, so the clip the peer had selected is selected here
        // first. Missing or unreadable text leaves ok false and 0 fails as well, so this PC's own
        // selection is not put on air by mistake.
        bool ok = false;
        const quint64 clip = context.value(QStringLiteral("selected")).toString().toULongLong(&ok);
        if (!ok || clip == 0 || !selectItemForSync(clip)) {
            qWarning().noquote() << "SYNC cannot select item" << (ok ? clip : 0) << "for TAKE";
            return false;
        }
        // A CUE that became ready since the last ON AIR poll is seen now, so the TAKE does not
        // wait for the next one.
        if (playout && !playout->isSelectedClipStandbyReady())
            playout->pollOnAir();
        // A ready deck of a TAKE that came in a little late is moved to where the leader's clip
        // will be before it plays, not sought once it plays; one late by a seek's stand-still
        // or more is sought after the TAKE as before.
        const bool startGiven = playout && playout->isSelectedClipStandbyReady()
            && isBelowTakeCatchUp(context, takeBeganAt)
            && startWaitingTakeAtLeaderPosition(context, takeBeganAt, clip, kReadyTakeStartToleranceMs);
        // When the TAKE is refused, the start position given to the deck is withdrawn; otherwise
        // it could apply to a later TAKE of the same clip.
        if (!runLocalAction(*value, arguments)) {
            if (startGiven)
                playout->setPendingTakeStart(clip, {});
            return false;
        }
        // The TAKE is waiting for its CUE, so all that is needed later is stored for the timer.
        // When a start was already given, the second call is skipped and the first one with its
        // tolerance stays in force.
        if (playout && playout->pendingManualTake() == clip) {
            pendingTakeClip = clip;
            pendingTakeBeganAt = takeBeganAt;
            pendingTakeContext = context;
            pendingTakeStartGiven = startGiven || startWaitingTakeAtLeaderPosition(context, takeBeganAt, clip);
            pendingTakeTimer.start();
            return true;
        }
        // Here the clip is already on air. If its deck was not placed beforehand, it can only be
        // sought now.
        if (!startGiven)
            startAtLeaderPosition(context, takeBeganAt, clip);
        return true;
    }
    return runLocalAction(*value, arguments);
}

// Ends in one of three ways: the TAKE is no longer pending, the wait has lasted
// kPendingTakeWaitMs, or there is nothing left to follow. After the first two, a clip without a
// given start is still brought to the leader's position.
void SyncRuntime::followPendingTake()
{
    ProgramPlayoutController* playout = dependencies.playout;
    if (!playout || shutDown || pendingTakeClip == 0) {
        pendingTakeTimer.stop();
        return;
    }
    playout->pollOnAir();
    if (playout->pendingManualTake() == pendingTakeClip
        && syncSaturatedSub(syncClockMs(), pendingTakeBeganAt) < kPendingTakeWaitMs)
        return;
    pendingTakeTimer.stop();
    // Clip and flag are cleared as they are read, before the seek below, so a further tick or a
    // new TAKE finds no old state. After a timeout startAtLeaderPosition() checks for itself
    // whether the clip is on air.
    const quint64 clip = std::exchange(pendingTakeClip, 0);
    if (!std::exchange(pendingTakeStartGiven, false))
        startAtLeaderPosition(pendingTakeContext, pendingTakeBeganAt, clip);
}

// The leader's clip runs on while this TAKE waits for its deck: the deck starts where the
// leader's clip has come to by the time it plays, set while it stands, so the picture never
// jumps.
bool SyncRuntime::startWaitingTakeAtLeaderPosition(const QJsonObject& context, qint64 takeBeganAt, quint64 clip,
                                                    qint64 toleranceMs)
{
    ProgramPlayoutController* playout = dependencies.playout;
    PlaylistModel* model = dependencies.playlistModel;
    // Without an elapsed time from the peer there is nothing to aim at, and rows are not placed
    // this way. False tells the caller that no start was set, so it can fall back on seeking after
    // the TAKE.
    const QJsonValue sent = context.value(SyncCoordinator::kOperationElapsedKey);
    if (!playout || !model || !sent.isDouble() || isMulti())
        return false;
    const std::optional<PlaylistItem> item = model->item(clip);
    // A clip that starts paused stands at its In point on the leader too: its deck stays there.
    if (!item || item->settings.startMode != PlaylistStartMode::Play)
        return false;
    // The peer's value is limited to 0 to kMaxTravelMs, so a negative or huge number cannot throw
    // the start off.
    const qint64 sentMs = std::llround(std::clamp(sent.toDouble(), 0.0, double(SyncCoordinator::kMaxTravelMs)));
    const qint64 inPointMs = item->settings.inPointMs;
    // A taken clip starts at rate 1.
    playout->setPendingTakeStart(
        clip,
        [sentMs, inPointMs, takeBeganAt] {
            // Worked out when the playout asks, not when the function is handed over, so the
            // waiting time is included. With an In point of 2000, 300 ms on arrival and 150 ms
            // waited here, the deck starts at 2450. Only plain numbers are captured, so it does
            // not depend on this object.
            const qint64 hereMs = std::clamp<qint64>(syncSaturatedSub(syncClockMs(), takeBeganAt), 0, SyncCoordinator::kMaxTravelMs);
            return inPointMs + sentMs + hereMs;
        },
        toleranceMs);
    return true;
}

// The leader's TAKE began less than a seek's stand-still ago (a taken clip starts at rate 1).
bool SyncRuntime::isBelowTakeCatchUp(const QJsonObject& context, qint64 takeBeganAt) const
{
    // Decides whether a late TAKE is placed before it plays or sought afterwards. Both delays are
    // limited and added, and the coordinator answers 0 or less when a seek is not worth it.
    // Without an elapsed time the answer is false and no early start is set.
    const QJsonValue sent = context.value(SyncCoordinator::kOperationElapsedKey);
    if (!sent.isDouble())
        return false;
    const double sentMs = std::clamp(sent.toDouble(), 0.0, double(SyncCoordinator::kMaxTravelMs));
    const qint64 hereMs = std::clamp<qint64>(syncSaturatedSub(syncClockMs(), takeBeganAt), 0, SyncCoordinator::kMaxTravelMs);
    return coordinator_.takeCatchUpMs(std::llround(sentMs) + hereMs) <= 0;
}

// The leader's clip has been playing since its TAKE began: the mirrored TAKE arrived that long
// after it (the context's elapsed time, projected by the coordinator) and took its own time
// here. A TAKE that late enough to be worth a seek's own stand-still starts the clip that far
// in (the coordinator decides); one that waited for its CUE was started in step by its deck.
void SyncRuntime::startAtLeaderPosition(const QJsonObject& context, qint64 takeBeganAt, quint64 clip)
{
    ProgramPlayoutController* playout = dependencies.playout;
    PlaylistModel* model = dependencies.playlistModel;
    const QJsonValue sent = context.value(SyncCoordinator::kOperationElapsedKey);
    // Does nothing unless this very clip is on air and playing. That also covers a TAKE that gave
    // up waiting or was overtaken by another clip.
    if (!playout || !model || !sent.isDouble() || isMulti() || model->onAirItemId() != clip || !playout->isOnAirPlaying())
        return;
    const std::optional<PlaylistItem> item = model->item(clip);
    if (!item)
        return;
    const double sentMs = std::clamp(sent.toDouble(), 0.0, double(SyncCoordinator::kMaxTravelMs));
    const qint64 hereMs = std::clamp<qint64>(syncSaturatedSub(syncClockMs(), takeBeganAt), 0, SyncCoordinator::kMaxTravelMs);
    // A rate that is zero, negative or not finite is replaced by 1, so the sum below stays usable.
    const SyncPlayState local = currentState();
    const double rate = std::isfinite(local.rate) && local.rate > 0 ? local.rate : 1.0;
    // Delay in real time turned into clip time: 300 ms on the way and 200 ms here at rate 1.5 make
    // 750 ms of clip. The coordinator then says how much of that to catch up, and the In point is
    // added, since positions count from the start of the file.
    const qint64 elapsedMs = std::llround((sentMs + double(hereMs)) * rate);
    const qint64 catchUpMs = coordinator_.takeCatchUpMs(elapsedMs);
    if (catchUpMs <= 0)
        return;
    const qint64 target = item->settings.inPointMs + catchUpMs;
    qInfo().noquote() << "SYNC starting the taken clip at the leader's position:" << target << "ms (" << elapsedMs
                      << "ms after its TAKE)";
    runLocalAction(Action::ProgramSeek, {QVariant::fromValue<qint64>(target)});
}

bool SyncRuntime::runLocalAction(Action action, const QVariantList& arguments)
{
    ControllerOperations* operations = operationsGuard.data();
    if (!operations)
        return false;
    // Marks the action as coming from the peer for as long as the scope lives. The handlers set up
    // in the constructor skip this source, so nothing run here is mirrored back. Anything but
    // Invoked counts as failed.
    OperationSourceScope scope("Sync");
    return operations->execute(action, arguments).status == Status::Invoked;
}

bool SyncRuntime::selectItemForSync(quint64 clipId)
{
    PlaylistModel* model = dependencies.playlistModel;
    if (!model)
        return false;
    const std::optional<PlaylistItem> item = model->item(clipId);
    if (!item)
        return false;
    // A clip that is already selected needs no action. Otherwise its playlist must be made active
    // first, and the selection is tried only when that works.
    if (dependencies.playlistPanel && dependencies.playlistPanel->selectedItemId() == clipId)
        return true;
    if (item->playlistNumber == model->activePlaylistNumber() || model->setActivePlaylist(item->playlistNumber))
        return runLocalAction(Action::SelectItem, {QVariant::fromValue<qulonglong>(clipId)});
    return false;
}

void SyncRuntime::followState(const SyncPlayState& target)
{
    // Brings this PC to the target with as few actions as possible, in one of three cases: same
    // clip, another clip, or nothing on air. The local state is read once, so the steps compare
    // with what was true before the first of them.
    const SyncPlayState local = currentState();
    PlaylistModel* model = dependencies.playlistModel;
    ProgramPlayoutController* playout = dependencies.playout;
    // The action is a toggle, so it may run only when the two sides differ.
    if (local.ftb != target.ftb)
        runLocalAction(Action::ToggleFtb);
    if (target.item != 0 && target.item == local.item) {
        // Rates are floating-point numbers, so a difference of up to 0.001 counts as equal.
        if (std::abs(target.rate - local.rate) > 0.001)
            runLocalAction(Action::ProgramPlaybackRate, {QVariant::fromValue<double>(target.rate)});
        // A row's elapsed time and a clip's position are different clocks, so positions are
        // compared only when both sides use the same one. Differences up to 40 ms are left alone:
        // 10030 against 10000 stays, 10050 is sought.
        const bool targetRow = target.rowClk.value_or(false);
        if (targetRow == local.rowClk.value_or(false) && target.pos >= 0 && local.pos >= 0
            && std::abs(target.pos - local.pos) > 40) {
            if (targetRow) {
                if (playout)
                    playout->seekMultiRow(target.pos);
            } else {
                runLocalAction(Action::ProgramSeek, {QVariant::fromValue<qint64>(target.pos)});
            }
        }
        if (target.play != local.play)
            runLocalAction(target.play ? Action::ProgramPlay : Action::ProgramPause);
    } else if (target.item != 0) {
        if (!model)
            return;
        // A clip that is not in the project here is skipped without touching what is on air.
        const std::optional<PlaylistItem> item = model->item(target.item);
        if (!item)
            return;
        // Library clips are taken directly by id. Others have to be selected first, and if that
        // fails no TAKE runs, as it would put another clip on air.
        if (model->isLibraryPlaylist(item->playlistNumber)) {
            if (playout)
                playout->takeFillerItem(target.item);
        } else if (selectItemForSync(target.item)) {
            runLocalAction(Action::TakeSelectedOnAir);
        }
    } else if (local.item != 0) {
        // Returning from a library clip may bring the earlier clip back on air, so the model is
        // asked again instead of using local.item, and that clip is taken off as well.
        if (playout && playout->isOnAirFromFillerLibrary())
            playout->returnFromFiller();
        if (model && model->onAirItemId() != 0)
            runLocalAction(Action::OffAir);
    }
}

void SyncRuntime::setFollowing(bool value)
{
    following = value;
    // The coordinator's stop calls this; the switcher may be gone by a late teardown.
    if (switcherGuard)
        switcherGuard->setFollowingPeer(value);
    applySyncBanner();
}

void SyncRuntime::selectSwitcherInput(int role)
{
    plovis::SwitcherController* switcher = dependencies.switcher;
    if (!settings.autoSwitcher || !switcher)
        return;
    // In this role the peer operates the switcher, so the request ends here with a log line.
    if (switcher->redundancyRole() == plovis::SwitcherRedundancyRole::Primary) {
        qInfo().noquote() << "SYNC switcher input: the secondary PC controls the switcher";
        return;
    }
    // The role arrives as the number of a SyncRole; any value other than Secondary selects the
    // primary's input.
    const int input = role == int(SyncRole::Secondary) ? settings.secondaryInput : settings.primaryInput;
    const bool taken = switcher->requestRedundancyInput(input);
    qInfo().noquote() << "SYNC switcher input" << input << (taken ? "requested" : "not available");
}

void SyncRuntime::remoteSwitcherTake()
{
    ControllerOperations* operations = operationsGuard.data();
    if (!operations)
        return;
    // The source is "Switcher", not "Sync", on purpose of effect: the TAKE then counts as one made
    // on this PC, so it passes the request filter and is mirrored to the peer like the operator's
    // own.
    OperationSourceScope scope("Switcher");
    const bool invoked = operations->execute(Action::TakeSelectedOnAir, {}).status == Status::Invoked;
    qInfo().noquote() << "SYNC switcher take from the secondary" << (invoked ? "executed" : "blocked");
}

QString SyncRuntime::syncRoot()
{
    return settings.syncRoot;
}

void SyncRuntime::cueStandby(quint64 clipId)
{
    PlayoutSelection* selection = dependencies.playlistPanel;
    PlaylistModel* model = dependencies.playlistModel;
    // An unchanged selection is left alone, which also spares the peer a needless standby message.
    // Items of dedicated playlists are not made standby, and a failed selection is only logged
    // because nothing on air depends on it.
    if (!selection || !model || selection->selectedItemId() == clipId)
        return;
    const std::optional<PlaylistItem> item = model->item(clipId);
    if (!item || model->isDedicatedPlaylist(item->playlistNumber))
        return;
    if (!selectItemForSync(clipId))
        qInfo().noquote() << "SYNC could not make item" << clipId << "the standby item yet";
}

bool SyncRuntime::isAudioOnly()
{
    // Without a query set, the answer is false. isMulti() follows the same rule.
    return audioOnlyQuery ? audioOnlyQuery() : false;
}

void SyncRuntime::applyPeerAudioOnly(bool audioOnly)
{
    // Only announces the peer's setting; whoever is connected to the signal has to apply it. The
    // same holds for applyPeerMulti().
    emit peerAudioOnlyReceived(audioOnly);
}

bool SyncRuntime::isMulti()
{
    return multiQuery ? multiQuery() : false;
}

void SyncRuntime::applyPeerMulti(bool multi)
{
    emit peerMultiReceived(multi);
}

bool SyncRuntime::switcherReady() const
{
    // Only a secondary that operates the switcher itself can report it as not ready. Every other
    // set-up answers true, so a PC without that duty does not look faulty to its peer.
    plovis::SwitcherController* switcher = dependencies.switcher;
    if (syncOn() && settings.autoSwitcher && switcher
        && switcher->redundancyRole() == plovis::SwitcherRedundancyRole::Secondary)
        return switcher->isReady();
    return true;
}

// ---- messages and texts ----

void SyncRuntime::onLeaderFailure(const QString& problemId, bool tookOver)
{
    if (dependencies.userInfo) {
        // The message is about the other PC, so the name shown is that of the role this PC does
        // not have.
        const QString peer = syncRoleDisplayName(settings.role == SyncRole::Primary ? SyncRole::Secondary : SyncRole::Primary);
        const LocalizedText text = tookOver ? LocalizedText("sync.health.took_over").arg(peer).arg(healthText(problemId))
                                            : LocalizedText("sync.health.not_followed").arg(peer).arg(healthText(problemId));
        dependencies.userInfo->showWarning(kSource, text, QString());
    }
    applySyncBanner();
}

void SyncRuntime::onMediaReady(const QString& localPath)
{
    // The model still regards the clip's file as missing until it looks again, so the check is
    // requested here.
    qInfo().noquote() << "SYNC media ready" << QDir::toNativeSeparators(localPath);
    if (dependencies.playlistModel)
        dependencies.playlistModel->requestMediaAvailabilityCheck();
}

void SyncRuntime::onTransferError(const QString& localPath, const QString& detail)
{
    if (!dependencies.userInfo)
        return;
    // Backslashes are turned first, because fileName() looks for forward slashes: "D:\Sync\a.mp4"
    // is shown as "a.mp4".
    const QString name = QFileInfo(QString(localPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    dependencies.userInfo->showWarning(kSource, QStringLiteral("Media transfer failed: %1").arg(name), detail);
}

QString SyncRuntime::healthText(const QString& problemId) const
{
    return syncHealthText(problemId);
}

QString SyncRuntime::readinessText() const
{
    return syncReadinessText(constDisplayState());
}

QString SyncRuntime::asyncReasonsText() const
{
    return syncAsyncReasonsText(coordinator_.currentFollowerStatus());
}

QString SyncRuntime::demotedText() const
{
    return syncDemotedText(settings.role);
}

SyncDisplayState SyncRuntime::constDisplayState() const
{
    // Adds what the coordinator does not know to its part of the snapshot. canTakeBack keeps its
    // default of false here; displayState() fills it in, so texts made from this snapshot must not
    // depend on it.
    SyncDisplayState state = syncDisplayState(coordinator_, syncOn(), settings.role);
    state.peerSeen = peerSeen;
    state.linkConnected = link_.isConnected();
    state.peerKeyMismatch = link_.peerKeyMismatch();
    // The host name is filled in only when its look-up failed, so an empty text means that there
    // is no such problem to show.
    if (link_.peerUnresolved())
        state.unresolvedPeer = settings.peerHost.trimmed();
    state.filesToReceive = transfer_.queuedCount() + (transfer_.hasIncoming() ? 1 : 0);
    return state;
}

SyncDisplayState SyncRuntime::displayState()
{
    SyncDisplayState state = constDisplayState();
    state.canTakeBack = syncOn() && coordinator_.canTakeBack();
    return state;
}

QString SyncRuntime::syncStatusText() const
{
    // The full name is needed: inside the class the plain name means this member function, which
    // would hide the free one.
    return plovis::sync::syncStatusText(constDisplayState());
}

QString SyncRuntime::transferStatusText() const
{
    return syncTransferStatusText(constDisplayState());
}

} // namespace plovis::sync
