#include "controller/settingsopening.h"

#include "addons/widgets/addonrestartrequest.h"
#include "audio/widgets/audiochannelwindow.h"
#include "controller/controllerlog.h"
#include "controller/multioutputintegration.h"
#include "controller/onairoptions.h"
#include "controller/playlistoptions.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "operations/controlleroperations.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/widgets/programpanel.h"
#include "settings/widgets/controllersettingsdialog.h"
#include "sync/runtime/syncruntime.h"
#include "sync/widgets/syncsettingspage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

SettingsOpening::SettingsOpening(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , controllerWindow_(services_.controllerWindow)
    , playlistPanel_(services_.playlistPanel)
    , programPanel_(services_.programPanel)
{
}

void SettingsOpening::setSyncRuntime(plovis::sync::SyncRuntime* runtime)
{
    syncRuntime_ = runtime;
}

ControllerSettingsDialog* SettingsOpening::openDialog() const
{
    return dialog_.data();
}

bool SettingsOpening::isOpenOrPending() const
{
    return dialog_ || pending_ || running_;
}

void SettingsOpening::connectRequests()
{
    if (ControllerOperations* operations = services_.operations) {
        operations->setGuard<>(ControllerOperations::Action::OpenSettings, this, [this] {
            return controllerWindow_ && !(services_.shutdownStarted && services_.shutdownStarted())
                   && !isOpenOrPending();
        });
        operations->bind<>(ControllerOperations::Action::OpenSettings, this,
                           [this] { queueShowSettings(QString(), -1); });
    }
    if (programPanel_) {
        connect(programPanel_, &ProgramPanel::channelMixerRequested, this,
                [this] { queueShowSettings(QStringLiteral("audio_channels"), 0); });
        connect(programPanel_, &ProgramPanel::videoOutputRequested, this,
                [this] { queueShowSettings(QStringLiteral("multi_output"), -1); });
        // The colour stored from the panel shows in an open dialog at once; the options object's
        // own connection, made earlier, has stored it by now.
        connect(programPanel_, &ProgramPanel::playerBackgroundRequested, this, [this] {
            if (dialog_)
                dialog_->reloadFromSettings();
        });
    }
}

void SettingsOpening::requestPage(const QString& pageId)
{
    queueShowSettings(pageId, -1);
}

void SettingsOpening::queueShowSettings(const QString& pageId, int tab)
{
    if (isOpenOrPending())
        return;
    pending_ = true;
    QTimer::singleShot(0, this, [this, pageId, tab] {
        pending_ = false;
        if (services_.shutdownStarted && services_.shutdownStarted())
            return;
        showSettings(pageId, tab);
    });
}

void SettingsOpening::lend(ControllerSettingsDialog* dialog, QList<HostedWindow>& lent, QWidget* window,
                           const QString& pageId, const char* textId, const QString& afterPageId)
{
    if (!window)
        return;
    lent.append({window, window->parentWidget(), window->windowFlags()});
    window->hide();
    dialog->addHostedPage(pageId, textId, window, afterPageId);
}

void SettingsOpening::showSettings(const QString& pageId, int tab)
{
    if (!controllerWindow_ || dialog_ || running_)
        return;
    running_ = true;
    QElapsedTimer elapsed;
    elapsed.start();
    if (services_.midiSettingsMode)
        services_.midiSettingsMode(true);
    const qint64 midiMs = elapsed.elapsed();

    auto* dialog = new ControllerSettingsDialog(services_.switcher, services_.languageManager, controllerWindow_);
    const qint64 dialogMs = elapsed.elapsed() - midiMs;
    if (playlistPanel_) {
        connect(dialog, &ControllerSettingsDialog::audioThumbnailPreferenceChanged, playlistPanel_.data(),
                &PlaylistPanel::setPreferAudioAlbumArt);
    }
    services_.dialogWiring.wire(dialog);
    // The sync page's live line is the runtime's status; its Apply makes the runtime take the new
    // settings (the link restarts only when they changed).
    if (SyncSettingsPage* page = dialog->syncPage(); page && syncRuntime_) {
        page->setLiveStatusProvider([runtime = syncRuntime_] { return runtime ? runtime->syncStatusText() : QString(); });
        connect(page, &SyncSettingsPage::settingsApplied, syncRuntime_.data(),
                &plovis::sync::SyncRuntime::applyEnabled);
    }
    // The add-on page's Restart: handed over, the dialog is accepted and the window closes.
    connect(dialog, &ControllerSettingsDialog::addonRestartRequested, this, [this, dialog] {
        runAddonRestartRequest({dialog, controllerWindow_, services_.shutdownStarted, QString(),
                                QCoreApplication::arguments().mid(1), QString(), services_.confirmClose,
                                services_.beginShutdown});
    });
    // The View menu's controls on the video output page; they die with the dialog.
    if (services_.videoOutputControls)
        dialog->setVideoOutputControls(services_.videoOutputControls(dialog));
    dialog->setProjectAudioOnly(services_.projectAudioOnly && services_.projectAudioOnly());

    QList<HostedWindow> lent;
    MultiOutputIntegration* multiOutput = services_.multiOutput;
    if (multiOutput) {
        multiOutput->ensureMultiOutputWindow();
        lend(dialog, lent, multiOutput->ensureAudioChannelWindow(), QStringLiteral("audio_channels"),
             QT_TRID_NOOP("settings.navigation.audio_channels"), QStringLiteral("audio_output"));
        plovis::MultiOutputWindow* window = multiOutput->window();
        lend(dialog, lent, window, QStringLiteral("multi_output"), QT_TRID_NOOP("settings.navigation.multi_output"),
             QStringLiteral("video_output"));
        lend(dialog, lent, window ? window->keystoneWindow() : nullptr, QStringLiteral("keystone"),
             QT_TRID_NOOP("settings.navigation.keystone"), QStringLiteral("multi_output"));
        if (tab >= 0) {
            if (plovis::AudioChannelWindow* channels = multiOutput->ensureAudioChannelWindow())
                channels->setCurrentTab(tab);
        }
    }
    QPointer<QWidget> previewPage = previewOutputPage_ ? previewOutputPage_(dialog) : nullptr;
    if (previewPage) {
        dialog->addHostedPage(QStringLiteral("preview_output"), QT_TRID_NOOP("settings.navigation.preview_output"),
                              previewPage, QStringLiteral("keystone"));
    }
    if (pageId == QLatin1String("audio_output"))
        dialog->showAudioOutputPage();
    else if (!pageId.isEmpty())
        dialog->selectPage(pageId);
    if (services_.applySwitcherSettings) {
        connect(dialog, &ControllerSettingsDialog::switcherControlSettingsChanged, this,
                [this](const plovis::SwitcherControlSettings& settings) { services_.applySwitcherSettings(settings); });
    }

    dialog_ = dialog;
    qCInfo(lcController).noquote() << "SETTINGS_OPEN_TIMING midiMs=" << midiMs << "dialogMs=" << dialogMs
                                   << "totalMs=" << elapsed.elapsed();
    // The dialog may go with its parent while it runs (a window closed under it): guarded from
    // before the run, since a pointer to a deleted dialog cannot be guarded afterwards.
    const QPointer<ControllerSettingsDialog> guarded(dialog);
    dialog->exec();
    dialog_.clear();

    if (guarded)
        guarded->releaseHostedPages();
    for (const HostedWindow& record : std::as_const(lent)) {
        if (!record.window)
            continue;
        record.window->setParent(record.previousParent ? record.previousParent.data() : nullptr,
                                 record.previousFlags);
        record.window->hide();
    }
    if (guarded)
        applyPageStates(*guarded);
    delete previewPage.data();
    if (guarded)
        delete guarded.data();
    // Leaving settings mode reads the MIDI settings again.
    if (services_.midiSettingsMode)
        services_.midiSettingsMode(false);
    running_ = false;
}

void SettingsOpening::applyPageStates(const ControllerSettingsDialog& dialog)
{
    if (services_.playlistOptions) {
        services_.playlistOptions->applyPlaylistSettings(
            {dialog.playlistEditOnSelection(), dialog.playlistAutoSelectNext(), dialog.playlistPreferAlbumArt()});
    }
    if (services_.onAirOptions) {
        OnAirSettingsValues values;
        values.allowSameItemRetake = dialog.onAirAllowSameItemRetake();
        values.showPlaybackRateControls = dialog.onAirShowPlaybackRateControls();
        values.disableFtbButton = dialog.onAirDisableFtbButton();
        values.toggleMode = dialog.onAirToggleModeChecked();
        services_.onAirOptions->applyOnAirSettings(values);
    }
    if (services_.applySwitcherSettings)
        services_.applySwitcherSettings(dialog.switcherSettingsFromPage());
}
