#include "edit/session/editsessioncontroller.h"

#include "app/applog.h"
#include "app/localizedtext.h"
#include "audio/audiooutputdevice.h"
#include "audio/audioroutingconfig.h"
#include "audio/editpfloutput.h"
#include "edit/widgets/editpanel.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemaction.h"
#include "playlistview/widgets/playlistpanel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cmath>

Q_LOGGING_CATEGORY(lcEditSession, "orvane.edit.session")

namespace {

constexpr int kTickIntervalMs = 33;
constexpr qint64 kScanLogLimitBytes = 1024 * 1024;

} // namespace

PlaylistItemSettings mergeEditSettings(const PlaylistItemSettings& current, const PlaylistItemSettings& base,
                                       const PlaylistItemSettings& staged)
{
    PlaylistItemSettings result = current;
    const auto take = [](auto& out, const auto& baseValue, const auto& stagedValue) {
        if (!(stagedValue == baseValue))
            out = stagedValue;
    };
    take(result.inPointMs, base.inPointMs, staged.inPointMs);
    take(result.outPointMs, base.outPointMs, staged.outPointMs);
    take(result.startMode, base.startMode, staged.startMode);
    take(result.endMode, base.endMode, staged.endMode);
    for (auto member : {&PlaylistItemSettings::fadeIn, &PlaylistItemSettings::fadeOut,
                        &PlaylistItemSettings::endCrossfade}) {
        take((result.*member).enabled, (base.*member).enabled, (staged.*member).enabled);
        take((result.*member).durationMs, (base.*member).durationMs, (staged.*member).durationMs);
    }
    take(result.gotoTargetItemId, base.gotoTargetItemId, staged.gotoTargetItemId);
    take(result.repeatCount, base.repeatCount, staged.repeatCount);
    take(result.repeatEndMode, base.repeatEndMode, staged.repeatEndMode);
    take(result.nominalVolumeTenthsDb, base.nominalVolumeTenthsDb, staged.nominalVolumeTenthsDb);
    take(result.nominalAudioDelayFrames, base.nominalAudioDelayFrames, staged.nominalAudioDelayFrames);
    take(result.channelTrimTenthsDb, base.channelTrimTenthsDb, staged.channelTrimTenthsDb);
    take(result.audioChannelMask, base.audioChannelMask, staged.audioChannelMask);
    take(result.aspectMode, base.aspectMode, staged.aspectMode);
    take(result.thumbnailPositionMs, base.thumbnailPositionMs, staged.thumbnailPositionMs);
    take(result.showStartMs, base.showStartMs, staged.showStartMs);
    take(result.showEndMs, base.showEndMs, staged.showEndMs);
    take(result.rowTiming, base.rowTiming, staged.rowTiming);
    take(result.rowStartMs, base.rowStartMs, staged.rowStartMs);
    take(result.rowLength, base.rowLength, staged.rowLength);
    return result;
}

double nominalVolumeGain(int tenthsDb)
{
    if (tenthsDb < -959)
        return 0.0;
    return std::pow(10.0, double(tenthsDb) / 200.0);
}

QString editScanLogPath()
{
    QString folder = currentLogDirectory();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/logs");
    return QDir(folder).filePath(QStringLiteral("orvane-edit-scan.log"));
}

void appendEditScanLog(const QString& text)
{
    const QString path = editScanLogPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo(path).size() >= kScanLogLimitBytes) {
        const QString older = path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(path, older);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    file.write((QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + text + QLatin1Char('\n'))
                   .toUtf8());
}

EditSessionController::EditSessionController(EditPanel* editPanel, PlaylistPanel* playlistPanel, PlaylistModel* model,
                                             QObject* parent, Options options)
    : QObject(parent)
    , editPanel_(editPanel)
    , playlistPanel_(playlistPanel)
    , model_(model)
    , clock_(std::move(options.clock))
{
    if (!clock_) {
        clock_ = [timer = std::make_shared<QElapsedTimer>()] {
            if (!timer->isValid())
                timer->start();
            return timer->elapsed();
        };
    }
    player_ = std::make_unique<EditPlayer>(editPanel ? editPanel->videoSurface() : nullptr);
    pflChannelOffset_ = quint32(loadAudioRouting().pflChannelOffset);

    pflOutput_ = new plovis::EditPflOutput(player_->pflFeed(), this, options.pflProgram);
    connect(pflOutput_, &plovis::EditPflOutput::stateChanged, this,
            [this] { refreshPflButton(pflOutput_->isListening()); });
    if (editPanel_)
        connect(editPanel_, &EditPanel::pflRequested, this, &EditSessionController::pflRequested);
    connect(pflOutput_, &plovis::EditPflOutput::outputError, this, [this](const QString& message) {
        if (editPanel_)
            showError(message);
        emit pflOutputError(message);
    });
    pflOutput_->setDeviceId(editPflOutputDeviceId());
    refreshPflButton(false);

    connectModel();

    tickTimer_.setTimerType(Qt::PreciseTimer);
    tickTimer_.setInterval(kTickIntervalMs);
    connect(&tickTimer_, &QTimer::timeout, this, &EditSessionController::handlePlayerEvent);

    if (player_->isAvailable())
        showInfo(QStringLiteral("EDIT | Select a clip, then click EDIT to load"));
    else
        showError(QStringLiteral("Could not create the EDIT player (ON AIR will continue)"));
}

EditSessionController::~EditSessionController()
{
    finalShutdown();
    // Continuations still waiting are dropped without running.
    unloadContinuations_.clear();
}

// --- Reports ---------------------------------------------------------------------------------

void EditSessionController::showError(const QString& text)
{
    qCInfo(lcEditSession, "EDIT error: %s", qUtf8Printable(text));
    if (editPanel_)
        editPanel_->showStatus(text, true);
}

// The panel does not display information; the log keeps it.
void EditSessionController::showInfo(const QString& text)
{
    qCInfo(lcEditSession, "%s", qUtf8Printable(text));
    if (editPanel_)
        editPanel_->showStatus(text, false);
}

void EditSessionController::postError(const char* textId)
{
    qCInfo(lcEditSession, "EDIT error: %s", textId);
    if (editPanel_)
        editPanel_->postPanelMessage(LocalizedText(textId), true);
}

void EditSessionController::refreshPflButton(bool listening)
{
    if (!editPanel_ || !pflOutput_)
        return;
    editPanel_->setPflState(listening, pflOutput_->canListen() || pflOutput_->deviceId().isEmpty(),
                            pflOutput_->stateText());
}

void EditSessionController::clearSeekState()
{
    pendingSeekMs_.reset();
    heldPositionMs_.reset();
    rewindPositionMs_.reset();
    rewindStartedAtMs_.reset();
    rewindStartMs_ = 0;
    heldPositionTicks_ = 0;
    scanDirection_ = 0;
    resumeAfterScan_ = false;
}

qint64 EditSessionController::nowMs() const
{
    return clock_();
}

// --- Loading ---------------------------------------------------------------------------------

void EditSessionController::loadItem(quint64 itemId, const QString& filePath)
{
    if (shuttingDown_ || pendingUnloadItemId_ != 0 || !editPanel_)
        return;
    if (!player_->isAvailable()) {
        showError(QStringLiteral("The EDIT player is unavailable (ON AIR will continue)"));
        return;
    }
    if (model_ && itemId != 0 && itemId == model_->onAirItemId()) {
        postError("edit.error.on_air_clip");
        return;
    }
    if (filePath.isEmpty() || (model_ && model_->isItemOffline(itemId))) {
        showError(QStringLiteral("The file to load into EDIT could not be found."));
        return;
    }
    if (model_) {
        int aspect = 0;
        if (const std::optional<PlaylistItem> clip = model_->item(itemId)) {
            const int stored = int(clip->settings.aspectMode);
            if (stored == 1 || stored == 2)
                aspect = stored;
        }
        player_->setAspectMode(aspect);
    }
    if (!player_->load(filePath)) {
        editPanel_->setTransportEnabled(player_->isReady());
        showError(QStringLiteral("Failed to load the file into EDIT."));
        return;
    }
    // A clip that was in EDIT is replaced, and its unapplied edits are dropped.
    stagedSettings_.reset();
    baseSettings_.reset();
    offlineReported_ = false;
    editItemId_ = itemId;
    fileName_ = QFileInfo(filePath).fileName();
    if (model_)
        model_->setEditItem(itemId);
    clearSeekState();
    editPanel_->resetTransport();
    editPanel_->setFile(fileName_, QFileInfo(filePath).absoluteFilePath());
    loading_ = true;
    showInfo(QStringLiteral("EDIT loading | %1").arg(fileName_));
    refreshPanel(true);
    tickTimer_.start();
}

void EditSessionController::loadItemById(quint64 itemId)
{
    if (!model_)
        return;
    const std::optional<PlaylistItem> clip = model_->item(itemId);
    if (!clip || clip->sourceType != PlaylistSourceType::File)
        return;
    if (playlistPanel_ && !playlistPanel_->ensureItemReady(itemId, PlaylistItemAction::Edit))
        return;
    loadItem(itemId, clip->filePath);
}

void EditSessionController::loadSelectedItem()
{
    if (!playlistPanel_)
        return;
    const std::optional<PlaylistItem> clip = playlistPanel_->selectedItemInfo();
    if (!clip || clip->id == 0)
        return;
    if (!playlistPanel_->ensureItemReady(clip->id, PlaylistItemAction::Edit))
        return;
    if (clip->sourceType != PlaylistSourceType::File)
        return;
    loadItem(clip->id, clip->filePath);
}

bool EditSessionController::unloadItem(quint64 itemId)
{
    if (itemId == 0 || itemId != editItemId_)
        return true;
    if (!player_->unload()) {
        // While the player is busy requestUnload waits for it; only an idle refusal is news.
        if (editPanel_ && !player_->isBusy())
            showError(QStringLiteral("Could not unload the item from EDIT."));
        return false;
    }
    loading_ = false;
    tickTimer_.stop();
    clearSeekState();
    eosGraceTicks_ = 0;
    stagedSettings_.reset();
    baseSettings_.reset();
    editItemId_ = 0;
    fileName_.clear();
    if (model_)
        model_->clearEditItem();
    if (editPanel_) {
        editPanel_->clearFile();
        editPanel_->setTransportEnabled(false);
        editPanel_->setDuration(-1);
        editPanel_->setPosition(0);
        editPanel_->setSessionState(std::nullopt, false, false, {}, {});
        resetMeters();
        showInfo(QStringLiteral("EDIT unloaded."));
    }
    return true;
}

bool EditSessionController::requestUnload(quint64 itemId, std::function<void()> continuation)
{
    if (shuttingDown_ || itemId == 0 || itemId != editItemId_)
        return false;
    if (pendingUnloadItemId_ != 0) {
        unloadContinuations_.push_back(std::move(continuation));
        return true;
    }
    if (unloadItem(itemId))
        return false;
    if (!player_->isBusy())
        return false;
    if (editPanel_)
        editPanel_->setTransportEnabled(false);
    updatePanel();
    pendingUnloadItemId_ = itemId;
    unloadContinuations_.push_back(std::move(continuation));
    tickTimer_.start();
    return true;
}

bool EditSessionController::resetEditor()
{
    if (shuttingDown_)
        return false;
    if (requestUnload(editItemId_, [this] { resetEditor(); }))
        return true;
    if (!unloadItem(editItemId_))
        return false;
    setPflEnabled(false);
    emit pflRequested(false);
    return true;
}

// --- Staging and applying --------------------------------------------------------------------

bool EditSessionController::stageSettings(const PlaylistItemSettings& settings)
{
    if (!model_)
        return false;
    const std::optional<PlaylistItem> stored = model_->item(editItemId_);
    if (!stored)
        return false;
    if (settings == stored->settings) {
        stagedSettings_.reset();
        baseSettings_.reset();
    } else {
        baseSettings_ = stored->settings;
        stagedSettings_ = settings;
    }
    updatePanel();
    return true;
}

std::optional<PlaylistItem> EditSessionController::effectiveSettings() const
{
    if (!model_ || editItemId_ == 0)
        return std::nullopt;
    std::optional<PlaylistItem> clip = model_->item(editItemId_);
    if (clip && stagedSettings_ && baseSettings_)
        clip->settings = mergeEditSettings(clip->settings, *baseSettings_, *stagedSettings_);
    return clip;
}

std::optional<PlaylistItemSettings> EditSessionController::currentSettings() const
{
    if (const std::optional<PlaylistItem> clip = effectiveSettings())
        return clip->settings;
    return std::nullopt;
}

bool EditSessionController::hasPendingChanges() const
{
    if (!model_ || !stagedSettings_)
        return false;
    const std::optional<PlaylistItem> stored = model_->item(editItemId_);
    const std::optional<PlaylistItem> effective = effectiveSettings();
    return stored && effective && !(stored->settings == effective->settings);
}

bool EditSessionController::isEditingOnAirClip() const
{
    return model_ && editItemId_ != 0 && editItemId_ == model_->onAirItemId();
}

bool EditSessionController::isEditLocked() const
{
    return !model_ || model_->isItemSettingsLocked(editItemId_) || isEditingOnAirClip();
}

void EditSessionController::applySettings()
{
    if (shuttingDown_ || !editPanel_ || !model_ || pendingUnloadItemId_ != 0 || loading_)
        return;
    if (isEditingOnAirClip()) {
        postError("edit.error.on_air_clip");
        updatePanel();
        return;
    }
    const std::optional<PlaylistItem> stored = model_->item(editItemId_);
    const std::optional<PlaylistItem> effective = effectiveSettings();
    if (!stored || !effective || !player_->isReady()) {
        postError("edit.error.media_not_loaded");
        return;
    }
    if (effective->settings == stored->settings) {
        stagedSettings_.reset();
        baseSettings_.reset();
        resetEditor();
        return;
    }
    const bool pointsChanged = effective->settings.inPointMs != stored->settings.inPointMs
                               || effective->settings.outPointMs != stored->settings.outPointMs;
    if (model_->setItemSettings(editItemId_, effective->settings)) {
        stagedSettings_.reset();
        baseSettings_.reset();
        resetEditor();
        return;
    }
    postError(pointsChanged && model_->areItemPointsLocked(editItemId_) ? "edit.error.apply_points_locked"
                                                                          : "edit.error.apply_failed");
    updatePanel();
}

bool EditSessionController::autoApplySettings()
{
    if (model_) {
        const std::optional<PlaylistItem> stored = model_->item(editItemId_);
        const std::optional<PlaylistItem> effective = effectiveSettings();
        if (stored && effective && !(stored->settings == effective->settings)) {
            const char* failure = nullptr;
            if (!model_->setItemSettings(editItemId_, effective->settings)) {
                failure = "edit.error.apply_failed";
                if (model_->areItemPointsLocked(editItemId_)) {
                    PlaylistItemSettings keptPoints = effective->settings;
                    keptPoints.inPointMs = stored->settings.inPointMs;
                    keptPoints.outPointMs = stored->settings.outPointMs;
                    failure = model_->setItemSettings(editItemId_, keptPoints) ? "edit.error.auto_apply_points"
                                                                                : "edit.error.apply_failed";
                }
            }
            if (failure && editPanel_)
                postError(failure);
        }
    }
    stagedSettings_.reset();
    baseSettings_.reset();
    return resetEditor();
}

bool EditSessionController::applyBeforeOnAir(quint64 itemId)
{
    if (shuttingDown_ || itemId == 0 || itemId != editItemId_ || pendingUnloadItemId_ != 0)
        return false;
    autoApplySettings();
    return true;
}

// --- Window, PFL, shutdown -------------------------------------------------------------------

void EditSessionController::attachVideoWindow()
{
    player_->setWindowHandle();
}

void EditSessionController::setPflEnabled(bool enabled)
{
    if (!shuttingDown_ && pflOutput_)
        pflOutput_->setEnabled(enabled);
}

void EditSessionController::setPflDeviceId(const QString& deviceId)
{
    if (!shuttingDown_ && pflOutput_)
        pflOutput_->setDeviceId(deviceId);
}

void EditSessionController::shutdown()
{
    if (shuttingDown_)
        return;
    shuttingDown_ = true;
    qCInfo(lcEditSession, "EDIT session shutting down");
    if (pflOutput_)
        pflOutput_->shutdown();
    tickTimer_.stop();
    clearSeekState();
    eosGraceTicks_ = 0;
    if (model_)
        model_->clearEditItem();
    player_->shutdown();
}

bool EditSessionController::isShutDown() const
{
    return player_->isShutdownComplete() && (!pflOutput_ || pflOutput_->isShutDown());
}

void EditSessionController::finalShutdown()
{
    shutdown();
    player_->shutdownAndCheck();
}
