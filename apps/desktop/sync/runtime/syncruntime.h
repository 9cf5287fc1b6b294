#pragma once

// The sync link's facade inside the controller program: owns the link, the coordinator and the
// media transfer, implements SyncHost over the controller's operations, playlist model,
// selection, playout and switcher, filters the operator's requests while this machine follows
// and mirrors its actions while it leads. The rest of the program reaches the link only through
// this object and its coordinator accessor.
//
// GUI thread only: the link's heartbeat thread reaches it through the link's queued signals.

#include "sync/runtime/syncdisplay.h"
#include "sync/synccoordinator.h"
#include "sync/synchost.h"
#include "sync/synclink.h"
#include "sync/syncmediatransfer.h"
#include "sync/syncsecret.h"
#include "sync/syncsettings.h"

#include "operations/controlleroperations.h"
#include "switcher/switchercontroller.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class PlaylistModel;
struct PlaylistDocument;
class PlayoutSelection;
class ProgramPlayoutController;
class UserInfoCenter;

namespace plovis::sync {

class SyncRuntime : public QObject, public SyncHost
{
    Q_OBJECT

public:
    static constexpr qint64 kRefusalNoticeIntervalMs = 2000;

    // Non-owning; each must outlive the runtime. operations and playout are required.
    struct Dependencies
    {
        ControllerOperations* operations = nullptr;
        PlaylistModel* playlistModel = nullptr;
        // The playlist selection (the playlist panel's in the program); null skips selection
        // and standby.
        PlayoutSelection* playlistPanel = nullptr;
        ProgramPlayoutController* playout = nullptr;
        plovis::SwitcherController* switcher = nullptr;
        UserInfoCenter* userInfo = nullptr;
    };

    // Where applyEnabled reads the settings and the key; empty members read the settings file
    // and the protected key store. Two runtimes in one process (tests) give each its own.
    struct Hooks
    {
        std::function<SyncSettings()> loadSettings;
        std::function<SyncSecret()> loadKey;
        // The clock of the refusal notices; syncClockMs when empty.
        std::function<qint64()> clock;
    };

    SyncRuntime(const Dependencies& dependencies, QObject* parent = nullptr, Hooks hooks = {});
    ~SyncRuntime() override;

    std::function<bool()> audioOnlyQuery;
    std::function<bool()> multiQuery;

    // Re-reads the settings and the key; starts, restarts or stops the link. An apply that
    // changes nothing restarts nothing.
    void applyEnabled();
    // Once; the destructor calls it too.
    void shutdown();

    void startupRole(bool* decided, bool* following) const;
    bool isFollowing() const;
    // Sync is on in the settings in force (false after a failed start until the next apply).
    bool isEnabled() const { return settings.enabled; }
    void notifyProjectChanged();
    bool allowProjectChange();
    bool libraryTake(quint64 clipId);
    void libraryReturn();

    SyncCoordinator& coordinator() { return coordinator_; }
    const SyncCoordinator& coordinator() const { return coordinator_; }
    SyncLink& link() { return link_; }
    SyncMediaTransfer& transfer() { return transfer_; }
    const SyncSettings& currentSettings() const { return settings; }
    // Sync on and the link started.
    bool isRunning() const { return settings.enabled && link_.isRunning(); }
    bool isShutDown() const { return shutDown; }

    bool filterRequest(ControllerOperations::Action action, const char* source);
    QJsonObject operationContext() const;
    static QString actionKeyName(ControllerOperations::Action action);

    // Texts shared with the status displays.
    QString healthText(const QString& problemId) const;
    QString readinessText() const;
    QString asyncReasonsText() const;
    QString demotedText() const;
    // The one-line status of the settings page's live line and the tooltips, e.g.
    // "SYNC lead (Primary)  |  Settings synced · Media synced · Standby synced  |  Takeover: OK".
    QString syncStatusText() const;
    // What is in step and what is still being copied, joined by " · "; empty when nothing is.
    QString transferStatusText() const;
    // The snapshot the footer and the banner are drawn from.
    SyncDisplayState displayState();
    bool peerWasSeen() const { return peerSeen; }

    // SyncHost.
    SyncPlayState currentState() override;
    QByteArray serializeProject() override;
    bool applyProject(const QByteArray& document, QString* error) override;
    bool runOperation(const QString& action, const QVariantList& arguments, const QJsonObject& context) override;
    void followState(const SyncPlayState& target) override;
    void setFollowing(bool following) override;
    void selectSwitcherInput(int role) override;
    void remoteSwitcherTake() override;
    QString syncRoot() override;
    void cueStandby(quint64 clipId) override;
    bool isAudioOnly() override;
    void applyPeerAudioOnly(bool audioOnly) override;
    bool isMulti() override;
    void applyPeerMulti(bool multi) override;

signals:
    void projectReplaced();
    // Something the footer or the banner shows may have changed.
    void displayChanged();
    void peerAudioOnlyReceived(bool audioOnly);
    void peerMultiReceived(bool multi);

private:
    bool syncOn() const { return settings.enabled; }
    bool runLocalAction(ControllerOperations::Action action, const QVariantList& arguments = {});
    bool selectItemForSync(quint64 clipId);
    void startAtLeaderPosition(const QJsonObject& context, qint64 takeBeganAt, quint64 clip);
    bool startWaitingTakeAtLeaderPosition(const QJsonObject& context, qint64 takeBeganAt, quint64 clip,
                                          qint64 toleranceMs = -1);
    bool isBelowTakeCatchUp(const QJsonObject& context, qint64 takeBeganAt) const;
    // A mirrored TAKE that waits for its CUE: the playout reads the CUE's state only at its ON
    // AIR poll (every 100 ms), so the clip would start up to that much after the deck is ready,
    // and stay that far behind the leader's. Until it starts, the poll runs at this pace.
    static constexpr int kPendingTakePollMs = 4;
    static constexpr qint64 kPendingTakeWaitMs = SyncCoordinator::kMaxTravelMs;
    // A ready deck of a mirrored TAKE less behind the leader's clip than a fifth of a 60 fps
    // frame plays at once; one further behind is moved first (the TAKE waits for that).
    static constexpr qint64 kReadyTakeStartToleranceMs = 3;
    void followPendingTake();
    bool switcherReady() const;
    void applySwitcherRole();
    void refuseLocal(ControllerOperations::Action action, const QString& actionName, const QString& source);
    void connectEngine();
    void onLeaderFailure(const QString& problemId, bool tookOver);
    void onMediaReady(const QString& localPath);
    void onTransferError(const QString& localPath, const QString& detail);
    // The footer presenter redraws on displayChanged.
    void applySyncBanner() { emit displayChanged(); }
    SyncDisplayState constDisplayState() const;
    SyncMediaTransfer::Hooks transferHooks();
    // The file paths of the project's file clips, in document order.
    QStringList projectMediaFiles() const;
    // The files the media transfer may give the peer.
    QStringList servableMediaFiles() const;
    // After a merge: why the project is not the leader's (a clip in use that kept its own
    // file), empty when it is; remembers the leader's files of those clips.
    QString noteFilesKeptInUse(const PlaylistDocument& document);

    Dependencies dependencies;
    Hooks loadHooks;
    SyncSettings settings;
    SyncSecret key;
    SyncLink link_;
    SyncCoordinator coordinator_;
    SyncMediaTransfer transfer_;
    bool ftbActive = false;
    bool shutDown = false;
    QPointer<ControllerOperations> operationsGuard;
    QPointer<plovis::SwitcherController> switcherGuard;
    bool following = false;
    bool applyingPeerProject = false;
    bool projectReplacedSent = false;
    bool peerSeen = false;
    qint64 lastRefusalNoticeMs = 0;
    QJsonObject pendingOpContext;
    QTimer pendingTakeTimer;
    quint64 pendingTakeClip = 0;
    qint64 pendingTakeBeganAt = 0;
    QJsonObject pendingTakeContext;
    bool pendingTakeStartGiven = false;
    QStringList leaderFilesKept;
    QList<QMetaObject::Connection> engineConnections;
};

} // namespace plovis::sync
