#include "hostservices/networktimeclock.h"
#include "maincontroller.h"

#include "controller/closerequestsignals.h"
#include "controller/controllerdiagnostics.h"
#include "controller/controllerlayout.h"
#include "controller/controllerlog.h"
#include "controller/editsessionwiring.h"
#include "edit/session/editsessioncontroller.h"
#include "controller/playlistcontrols.h"
#include "controller/playlistexchange.h"
#include "controller/settingsexchange.h"
#include "controller/playlistremoval.h"
#include "app/widgets/userinfobar.h"
#include "controller/controllermenus.h"
#include "controller/controllernumpadentry.h"
#include "controller/footerstatus.h"
#include "sync/widgets/syncfooterpresenter.h"
#include "controller/restartoffers.h"
#include "controller/settingsopening.h"
#include "settings/widgets/controllersettingsdialog.h"
#include "controller/macrobindings.h"
#include "controller/macrocontrol.h"
#include "controller/macroeditoropening.h"
#include "controller/mastercliplimit.h"
#include "controller/mediaintake.h"
#include "controller/medialibraryintegration.h"
#include "controller/multioutputintegration.h"
#include "controller/networkvideointegration.h"
#include "controller/onairoptions.h"
#include "addons/addonrestart.h"
#include "controller/orderlyshutdown.h"
#include "controller/panelplayoutselection.h"
#include "audio/audioroutingconfig.h"
#include "audio/devices/audiooutputcoordinator.h"
#include "edit/widgets/editpanel.h"
#include "controller/playlistoptions.h"
#include "platform/performance/performancemode.h"
#include "controller/editmenus.h"
#include "controller/playoutmenus.h"
#include "controller/playoutwiring.h"
#include "controller/previewoutputs.h"
#include "controller/projectsession.h"
#include "controller/shutdowndeadline.h"
#include "controller/startupprojectchoice.h"
#include "controller/midicontrol.h"
#include "controller/streamdeckcontrol.h"
#include "controller/previewguides.h"
#include "controller/viewmenuintegration.h"

#include "app/backgroundioqueue.h"
#include "app/settingsstore.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/userinfocenter.h"
#include "media/mediafactscache.h"
#include "media/mediaimportqueue.h"
#include "multioutput/ndioutputregistry.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "operations/controlleroperations.h"
#include "operations/widgets/controllershortcuts.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistformatting.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "switcher/switchercontroller.h"
#include "sync/runtime/syncruntime.h"
#include "video/programgpuoutput.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// How often a close asked for by a signal waits one turn for open dialogs to be dismissed.
constexpr int kModalDismissAttempts = 50;

} // namespace

// The composition root. Members follow the creation order; components of subsystems that this
// build does not have are absent, and every step that would use them is skipped. The concern
// objects (shutdown, projects, start-up choice, menus) hold the state their own files describe.
class MainController::Impl : public QObject
{
public:
    Impl(QWidget* programVideoWindow, QWidget* controllerWindow, bool programOutput4k,
         plovis::UiLanguageManager* languageManager);
    ~Impl() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool programBackendStarted() const { return playout && playout->isBackendStarted(); }
    PlaylistModel* model() const { return playlistModel; }

private:
    void createConcerns();
    void applySwitcherSettings(plovis::SwitcherControlSettings settings);
    void buildMenus();
    void createSettingsExchange();
    void initializeMacros();
    void createMidi();
    void createStreamDeck();
    void bindOwnActions();
    void connectTeardown();
    void requestCloseFromSystem(int attemptsLeft);
    void buildRestartOffers();
    void createSyncRuntime();
    DriftFollowReader driftFollowReader() const;
    OutputTapReader outputTapReader() const;
    QString operationContextText() const;

    QPointer<QWidget> programWindow;
    QPointer<QWidget> controllerWindow;
    BackgroundIoQueue* ioQueue = nullptr;
    std::unique_ptr<OrderlyShutdown> shutdown;
    std::unique_ptr<ProjectSession> projects;
    std::unique_ptr<PlaylistExchange> playlistExchange;
    std::unique_ptr<SettingsExchange> settingsExchange;
    plovis::UiLanguageManager* languageManager = nullptr;
    std::unique_ptr<StartupProjectChoice> startupChoice;
    std::unique_ptr<ControllerMenus> menus;
    std::unique_ptr<EditMenus> editMenus;
    std::unique_ptr<PlayoutMenus> playoutMenus;
    std::unique_ptr<ViewMenuIntegration> viewMenu;
    std::unique_ptr<PreviewGuides> previewGuides;
    std::unique_ptr<PreviewOutputs> previewOutputs;
    std::unique_ptr<ControllerDiagnostics> diagnostics;
    ControllerOperations* operations = nullptr;
    UserInfoCenter* userInfoCenter = nullptr;
    PlaylistModel* playlistModel = nullptr;
    MediaImportQueue* mediaImportQueue = nullptr;
    // Before the playout: the ON AIR audio takes the NDI taps when it is built.
    std::unique_ptr<NetworkVideoIntegration> networkVideo;
    QPointer<EditPanel> editPanel;
    QPointer<PlaylistPanel> playlistPanel;
    QPointer<ProgramPanel> programPanel;
    std::unique_ptr<EditSessionWiring> edit;
    std::unique_ptr<PlayoutSelection> playoutSelection;
    std::unique_ptr<PlayoutWiring> playout;
    plovis::SwitcherController* switcher = nullptr;
    QPointer<plovis::sync::SyncRuntime> syncRuntime;
    std::unique_ptr<OnAirOptions> onAirOptions;
    std::unique_ptr<PlaylistOptions> playlistOptions;
    MacroBindings* macros = nullptr;
    std::unique_ptr<MacroControl> macroControl;
    std::unique_ptr<MacroEditorOpening> macroEditor;
    MasterClipLimit* masterClipLimit = nullptr;
    std::unique_ptr<PlaylistControls> playlistControls;
    std::unique_ptr<PlaylistRemoval> playlistRemoval;
    std::unique_ptr<MediaIntake> mediaIntake;
    std::unique_ptr<MultiOutputIntegration> multiOutput;
    std::unique_ptr<MediaLibraryIntegration> mediaLibrary;
    std::unique_ptr<SettingsOpening> settings;
    std::unique_ptr<ControllerShortcuts> shortcuts;
    std::unique_ptr<MidiControl> midi;
    std::unique_ptr<StreamDeckControl> streamDeck;
    std::unique_ptr<CloseRequestSignals> closeSignals;
    RestartOffers* restartOffers = nullptr;
    QVBoxLayout* rootLayout = nullptr;
    QPointer<QMenuBar> menuBar;
};

MainController::Impl::Impl(QWidget* programVideoWindow, QWidget* controllerWindow_, bool programOutput4k,
                           plovis::UiLanguageManager* languageManager_)
    : programWindow(programVideoWindow)
    , controllerWindow(controllerWindow_)
    , languageManager(languageManager_)
    , operations(new ControllerOperations(this))
    , userInfoCenter(new UserInfoCenter(this))
    , playlistModel(new PlaylistModel(this))
    , mediaImportQueue(new MediaImportQueue(playlistModel, probeMediaDuration, this))
    , networkVideo(std::make_unique<NetworkVideoIntegration>())
    , editPanel(new EditPanel(userInfoCenter, controllerWindow_, operations))
    , playlistPanel(new PlaylistPanel(playlistModel, controllerWindow_, true, userInfoCenter, true, operations))
    , programPanel(new ProgramPanel(controllerWindow_, operations))
{
    qCInfo(lcController, "CONTROLLER created programOutput4k=%s", programOutput4k ? "true" : "false");
    // What the clips' files were found to be in earlier runs, so a project opened again is not
    // decoded again for them.
    if (const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation); !cache.isEmpty())
        MediaFactsCache::openShared(QDir(cache).filePath(QStringLiteral("media-facts.json")));
    // The ON AIR panel's End Mode label speaks the playlist's own words for a clip's end.
    if (programPanel) {
        programPanel->setEndModeDescriber([](const PlaylistItemSettings& settings, int passCount) {
            return playlist_view::endModeSummary(settings, passCount);
        });
    }
    // The EDIT session, then the playout controller with the hook that applies a clip's staged
    // EDIT settings before it goes ON AIR.
    edit = std::make_unique<EditSessionWiring>(
        EditSessionWiring::Services{operations, editPanel, playlistPanel, playlistModel, this});
    playoutSelection = std::make_unique<PanelPlayoutSelection<PlaylistPanel>>(playlistPanel.data());
    // The audio output coordinator switches the session's PFL and picks its device.
    playout = std::make_unique<PlayoutWiring>(PlayoutWiring::Services{programWindow, programPanel,
                                                                      playoutSelection.get(), playlistModel,
                                                                      userInfoCenter, operations, programOutput4k,
                                                                      this, {}, {}, edit->session()});
    playout->setBeforeOnAirHook([this](quint64 itemId) { return edit && edit->applyBeforeOnAir(itemId); });
    playout->applySettings();
    switcher = new plovis::SwitcherController(playout->controller(), this);
    ioQueue = new BackgroundIoQueue(this);
    createSyncRuntime();
    // Stores the default NDI output registry when the settings hold none yet.
    loadNdiOutputs();
    {
        // The playout's claim on the machine (on by default); the summary goes to the log.
        const auto store = openSettingsFile();
        plovis::applyPerformanceMode(plovis::readPrioritizePlayout(*store));
    }

    createConcerns();
    // Once, right after a restart the add-on manager completed: what it did.
    if (const auto notice = addonRestartCompletionNotice(QCoreApplication::arguments().mid(1),
                                                         QCoreApplication::applicationDirPath()))
        userInfoCenter->showSuccess(QStringLiteral("ADDON"), *notice);
    projects->setSyncRuntime(syncRuntime);
    shutdown->setStopSync([this] {
        if (syncRuntime)
            syncRuntime->shutdown();
    });
    // The macro actions; the runner that requests them comes once the menus have their texts.
    macros = new MacroBindings(MacroBindings::Services{operations, playout->controller(), playlistModel}, this);
    macros->bindActions();
    if (programWindow)
        programWindow->installEventFilter(this);
    if (controllerWindow)
        controllerWindow->installEventFilter(this);
    buildMenus();
    initializeMacros();

    projects->clearSavedDocument();
    projects->updateWindowTitle();
    startupChoice->scheduleStartupDecision();
    operations->setRequestContextProvider([this] { return operationContextText(); });
    diagnostics = std::make_unique<ControllerDiagnostics>(ControllerDiagnostics::Services{
        playlistModel, [this] { return playout ? playout->controller() : nullptr; }});
    diagnostics->connectModel();
    diagnostics->connectMenus(menuBar);

    // The panels row and the footer go in below the menu bar made before the menus.
    addPanelsRow(rootLayout, menuBar, editPanel, playlistPanel, programPanel);
    if (rootLayout)
        macroControl->buildMacroStatusBar(rootLayout);
    // The footer shows the centre's messages; the panel's own bar would show them twice.
    if (playlistPanel) {
        if (UserInfoBar* bar = playlistPanel->takeUserInfoBar())
            bar->deleteLater();
    }
    if (controllerWindow) {
        buildRestartOffers();
        QWidget* footer = addFooter(rootLayout, controllerWindow, userInfoCenter);
        addFooterStatusItems(footer, driftFollowReader(), menus->settingsEntry());
        addSyncFooterItems(footer, plovis::sync::SyncFooterPresenter::attach(syncRuntime));
        addSystemLoadIndicators(footer, SystemLoadDetail({outputTapReader(), programMonitorFrameCount, playlistModel}));
    }
    // The diagnostics timer: the settings check (and the one at quit), then the log-failure check.
    auto* diagnosticsTimer = new QTimer(this);
    diagnosticsTimer->setInterval(500);
    diagnostics->connectSettingsChecks(diagnosticsTimer);
    shutdown->setWriteFinalRecords([this] {
        if (diagnostics)
            diagnostics->logSettingsAtQuit();
        MediaFactsCache::shared()->save();
    });
    connect(diagnosticsTimer, &QTimer::timeout, this, LogFailureCheck(userInfoCenter));
    diagnosticsTimer->start();

    // The ON AIR options and the player background, then the panel's colour choice stored back.
    onAirOptions = std::make_unique<OnAirOptions>(
        OnAirOptions::Services{programPanel, playlistPanel, playout->controller(), userInfoCenter});
    onAirOptions->applyStoredSettings();
    onAirOptions->connectPanel();
    playlistOptions = std::make_unique<PlaylistOptions>(PlaylistOptions::Services{playlistPanel, playout->controller()});
    playlistOptions->applyStoredSettings();
    if (programPanel)
        programPanel->setVideoOutputAvailable(!projects->projectAudioOnly());

    // The panel's gestures and the clip actions behind them, before any control that requests them.
    playlistControls = std::make_unique<PlaylistControls>(
        PlaylistControls::Services{operations, playlistModel, playlistPanel, userInfoCenter});
    playlistControls->connectPlaylistControls();
    edit->connectEditControls();
    playlistRemoval = std::make_unique<PlaylistRemoval>(
        PlaylistRemoval::Services{operations, playlistModel, playlistPanel, userInfoCenter, playout->controller(),
                                  edit->unloader(), [this] { return mediaImportQueue->hasPendingImports(); }});
    playlistRemoval->bindActions();
    playout->connectPlaylistPanel(playlistPanel);
    mediaIntake = std::make_unique<MediaIntake>(
        MediaIntake::Services{operations, playlistModel, mediaImportQueue, userInfoCenter, controllerWindow, {}, {}});
    mediaIntake->connectIntake();

    // Output modes from the stored multi-output configuration; the window itself comes up one
    // event-loop turn later.
    multiOutput = std::make_unique<MultiOutputIntegration>(MultiOutputIntegration::Services{
        controllerWindow, programWindow, playlistModel, playlistPanel, programPanel, operations,
        [this] { return playout ? playout->controller() : nullptr; }, [this] { return projects->projectPath(); },
        [this] { return projects->projectAudioOnly(); },
        [this](quint64 itemId) { return playlistRemoval && playlistRemoval->removePlaylistItem(itemId); },
        [this](const QString& path, int playlistNumber, bool interactive) -> quint64 {
            return mediaIntake ? mediaIntake->addMediaItem(path, playlistNumber, interactive) : 0;
        },
        [this] { return edit ? edit->session() : nullptr; }, editPanel});
    multiOutput->updateVideoOutputModeButtons();
    multiOutput->setMultiModeChangedHook([this] {
        if (syncRuntime)
            syncRuntime->notifyProjectChanged();
    });
    multiOutput->scheduleWindowCreation();
    mediaLibrary = std::make_unique<MediaLibraryIntegration>(MediaLibraryIntegration::Services{
        operations, playlistModel, playlistPanel, programPanel, controllerWindow,
        [this] { return playout ? playout->controller() : nullptr; }, mediaIntake.get(),
        [this] { return multiOutput ? multiOutput->window() : nullptr; }, {},
        [this](quint64 itemId) {
            if (EditSessionController* session = edit ? edit->session() : nullptr)
                session->loadItemById(itemId);
        },
        [this] { return syncRuntime.data(); }});
    mediaLibrary->setupMediaLibrary();
    // File > Settings and the ON AIR panel's channel mixer and video output requests open the
    // settings dialog, which borrows the audio channels and multi-output windows.
    settings = std::make_unique<SettingsOpening>(SettingsOpening::Services{
        controllerWindow, languageManager, operations, playlistPanel, programPanel, multiOutput.get(),
        playlistOptions.get(), onAirOptions.get(), [this] { return shutdown && shutdown->isStarted(); },
        [this] { return projects->projectAudioOnly(); },
        SettingsDialogWiring{playlistPanel, programPanel, [this] { return playout ? playout->controller() : nullptr; },
                             [this] { return playout ? playout->audioOutputs() : nullptr; },
                             [this] { return streamDeck ? streamDeck->controller() : nullptr; },
                             [this] {
                                 if (playoutMenus)
                                     playoutMenus->buildTestPatternMenu();
                             },
                             [this] { return midi ? midi->input() : nullptr; },
                             [this] {
                                 if (shortcuts)
                                     shortcuts->reloadBindings();
                             },
                             settingsExchange.get()},
        switcher, [this](QWidget* parent) { return viewMenu->createVideoOutputControls(parent); },
        [this](bool on) {
            if (midi)
                midi->setSettingsMode(on);
        },
        [this](const plovis::SwitcherControlSettings& record) { applySwitcherSettings(record); },
        [this] { return !shutdown || shutdown->confirmClose(); },
        [this] {
            if (shutdown)
                shutdown->beginShutdown();
        }});
    settings->setPreviewOutputPage([this](QWidget* parent) { return previewOutputs->createSettingsPage(parent); });
    settings->setSyncRuntime(syncRuntime);
    settings->connectRequests();
    // The message bar's audio settings link opens the audio output page.
    if (userInfoCenter) {
        connect(userInfoCenter, &UserInfoCenter::audioSettingsRequested, this,
                [this] { settings->requestPage(QStringLiteral("audio_output")); });
    }
    if (programPanel)
        programPanel->setChannelMixerMode(loadAudioRouting().multichannel);

    // Keys come last, once every menu entry they label exists.
    shortcuts = std::make_unique<ControllerShortcuts>(controllerWindow, playlistPanel, programPanel, operations,
                                                      menus->addFileAction(), menus->exitAction(),
                                                      viewMenu->controller());
    new ControllerNumpadEntry(operations, controllerWindow, userInfoCenter, this);
    createMidi();
    createStreamDeck();
    switcher->setControllerOperations(operations);
    connectTeardown();
    closeSignals = std::make_unique<CloseRequestSignals>([this] { requestCloseFromSystem(kModalDismissAttempts); });

    // The LIM control and its lamp, once the panel and the ON AIR engine exist.
    masterClipLimit = new MasterClipLimit(programPanel, MasterClipLimit::engineOf(playout->controller()), this);
    masterClipLimit->applyMasterClipLimit();

    if (playlistPanel)
        playlistPanel->setFocus();
    edit->attachVideoWindow();
    playout->reportBackendState();
}

// The sync runtime with the project flags it shares, the peer's flags applied here, and the
// project-send hold until the start-up project is decided (or 30 s have passed). It reads the
// settings on the first turn of the event loop; with the link disabled it stays off.
void MainController::Impl::createSyncRuntime()
{
    plovis::sync::SyncRuntime::Dependencies dependencies;
    dependencies.operations = operations;
    dependencies.playlistModel = playlistModel;
    dependencies.playlistPanel = playoutSelection.get();
    dependencies.playout = playout->controller();
    dependencies.switcher = switcher;
    dependencies.userInfo = userInfoCenter;
    syncRuntime = new plovis::sync::SyncRuntime(dependencies, this);
    syncRuntime->audioOnlyQuery = [this] { return projects && projects->projectAudioOnly(); };
    connect(syncRuntime, &plovis::sync::SyncRuntime::peerAudioOnlyReceived, this, [this](bool audioOnly) {
        if (projects)
            projects->setProjectAudioOnly(audioOnly);
    });
    syncRuntime->multiQuery = [this] { return multiOutput && multiOutput->isMultiModeActive(); };
    connect(syncRuntime, &plovis::sync::SyncRuntime::peerMultiReceived, this, [this](bool multi) {
        if ((shutdown && shutdown->isStarted()) || !multiOutput)
            return;
        multiOutput->applyPeerMultiMode(multi);
    });
    connect(syncRuntime, &plovis::sync::SyncRuntime::projectReplaced, this, [this] {
        if (projects)
            projects->forgetProjectPath();
    });
    QTimer::singleShot(0, syncRuntime, [runtime = syncRuntime.data()] { runtime->applyEnabled(); });
    syncRuntime->coordinator().setProjectSendHeld(true);
    QTimer::singleShot(30000, this, [this] {
        if (syncRuntime)
            syncRuntime->coordinator().setProjectSendHeld(false);
    });
}

void MainController::Impl::createConcerns()
{
    const auto shutdownStarted = [this] { return shutdown && shutdown->isStarted(); };
    const auto audioOnlyChanged = [this](bool audioOnly) {
        if (networkVideo)
            networkVideo->setProjectAudioOnly(audioOnly);
        if (programPanel)
            programPanel->setVideoOutputAvailable(!audioOnly);
        if (multiOutput)
            multiOutput->applyProjectAudioOnly(audioOnly);
        if (viewMenu)
            viewMenu->setProjectAudioOnly(audioOnly);
        if (previewOutputs)
            previewOutputs->setProjectAudioOnly(audioOnly);
        if (ControllerSettingsDialog* dialog = settings ? settings->openDialog() : nullptr)
            dialog->setProjectAudioOnly(audioOnly);
        applySwitcherSettings(plovis::SwitcherController::loadSettings());
    };
    projects = std::make_unique<ProjectSession>(ProjectSession::Services{
        controllerWindow, playlistModel, userInfoCenter, ioQueue, shutdownStarted, audioOnlyChanged,
        [this] {
            if (multiOutput)
                multiOutput->contentReplaced();
        },
        [this] {
            if (multiOutput)
                multiOutput->projectOpened();
        },
        [this](const QString& path) {
            if (multiOutput)
                multiOutput->projectSaved(path);
        },
        [this](quint64 itemId) {
            ProgramPlayoutController* controller = playout ? playout->controller() : nullptr;
            return !controller || controller->releaseClipForDeletion(itemId);
        },
        [this] { return mediaImportQueue->hasPendingImports(); }, edit->unloader()});
    shutdown = std::make_unique<OrderlyShutdown>(OrderlyShutdown::Services{
        programWindow, controllerWindow, operations, playlistModel, ioQueue,
        [this] { return projects->confirmUnsavedProject(); }, [this] { projects->abandonPendingRestore(); },
        [this] { projects->savePreviousSession(); },
        [this] {
            if (playout && playout->controller())
                playout->controller()->shutdown();
        },
        [this] { return !playout || !playout->controller() || playout->controller()->isShutdownConfirmed(); },
        [this] {
            if (AudioOutputCoordinator* audio = playout ? playout->audioOutputs() : nullptr)
                audio->shutdown();
        },
        [this] {
            AudioOutputCoordinator* audio = playout ? playout->audioOutputs() : nullptr;
            return !audio || audio->isDeviceListIdle();
        },
        [this] { mediaImportQueue->shutdown(); }, [this] { return mediaImportQueue->isIdle(); },
        [this] {
            if (switcher)
                switcher->shutdown();
        },
        [this] { return !switcher || switcher->isWorkerStopped(); },
        [this] {
            if (edit)
                edit->shutdown();
        },
        [this] { return !edit || edit->isShutDown(); },
        [this] {
            if (edit)
                edit->finalShutdown();
        }});
    // The runtime goes first in the destructor; a teardown after that finds nothing to stop.
    shutdown->setNetworkVideo(
        [this] {
            if (networkVideo)
                networkVideo->stop();
        },
        [this] { return !networkVideo || networkVideo->isWorkerFinished(); });
    shutdown->setStopExtraOutputs([this] {
        if (plovis::MultiOutputWindow* window = multiOutput ? multiOutput->window() : nullptr)
            window->shutdown();
    });
    networkVideo->setProjectAudioOnly(projects->projectAudioOnly());
    startupChoice = std::make_unique<StartupProjectChoice>(
        StartupProjectChoice::Services{controllerWindow, projects.get(), shutdownStarted});
}

// An audio-only project drives no switcher: the record goes on with switching off.
void MainController::Impl::applySwitcherSettings(plovis::SwitcherControlSettings record)
{
    if (!switcher)
        return;
    if (projects && projects->projectAudioOnly())
        record.enabled = false;
    switcher->applySettings(record);
}

// The one macro runner; orderly shutdown and teardown stop it, playlist restores wait for it.
void MainController::Impl::initializeMacros()
{
    macroControl = std::make_unique<MacroControl>(
        MacroControl::Services{controllerWindow, playlistModel, operations, userInfoCenter, playlistPanel, macros,
                               languageManager},
        this);
    shutdown->setStopMacros([this] {
        if (macroControl)
            macroControl->stopMacros();
    });
    projects->setMacroRefusal([this] { return macroControl && macroControl->refuseWhileMacroRuns(); });
    // On Air > Macro Editor…, the one place a macro is started from.
    macroEditor = std::make_unique<MacroEditorOpening>(MacroEditorOpening::Services{
        controllerWindow, playoutMenus ? playoutMenus->onAirMenu() : nullptr, playlistModel, macroControl->runner(),
        languageManager,
        [panel = playlistPanel]() -> plovis::NetworkTimeClock* { return panel ? panel->networkTimeClock() : nullptr; },
        [this] {
            if (projects)
                projects->saveCurrentProject();
        },
        [this](int playlistNumber) {
            if (mediaIntake)
                mediaIntake->showAddFilesDialogFor(playlistNumber);
        }});
    macroEditor->addMenuEntry();
}

// The MIDI input, once every action its bindings run is bound.
void MainController::Impl::createMidi()
{
    midi = std::make_unique<MidiControl>(MidiControl::Services{
        operations, programPanel, editPanel, [this] { return shortcuts.get(); },
        [this] { return shutdown && shutdown->isStarted(); }});
    shutdown->setStopMidi([this] {
        if (midi)
            midi->stop();
    });
}

// The panels' backend and controller, once every action their keys run is bound.
void MainController::Impl::createStreamDeck()
{
    streamDeck = std::make_unique<StreamDeckControl>(StreamDeckControl::Services{
        operations, playlistModel, programPanel, editPanel, playlistPanel, [this] { return shortcuts.get(); },
        [this] { return shutdown && shutdown->isStarted(); }});
    shutdown->setStopStreamDeck([this] {
        if (streamDeck)
            streamDeck->stop();
    });
}

void MainController::Impl::buildMenus()
{
    if (controllerWindow) {
        rootLayout = createRootLayout(controllerWindow);
        menuBar = createMenuBar(controllerWindow);
    }
    playlistExchange = std::make_unique<PlaylistExchange>(PlaylistExchange::Services{
        controllerWindow, playlistModel, projects.get(), ioQueue, userInfoCenter,
        [this] { return mediaImportQueue->hasPendingImports(); }, {}, {}});
    createSettingsExchange();
    menus = std::make_unique<ControllerMenus>(ControllerMenus::Services{
        menuBar, controllerWindow, operations, userInfoCenter, projects.get(), startupChoice.get(), languageManager,
        ioQueue, [this] { projects->updateWindowTitle(); }, [this] { playlistExchange->requestExport(); },
        [this] { playlistExchange->requestImport(); }, [this] { settingsExchange->requestExport(); },
        [this] { settingsExchange->requestImport(); }});
    menus->buildFileMenu();
    bindOwnActions();
    editMenus = std::make_unique<EditMenus>(EditMenus::Services{menuBar, operations, [this] {
        EditSessionController* session = edit ? edit->session() : nullptr;
        return session ? session->currentSettings() : std::nullopt;
    }});
    editMenus->buildEditMenu();
    // The playlist panel's own menu sits between Edit and On Air; the panel keeps it.
    if (menuBar && playlistPanel) {
        if (auto* playlistMenu = playlistPanel->findChild<QMenu*>(QStringLiteral("playlistMenu")))
            menuBar->addMenu(playlistMenu);
    }
    playoutMenus = std::make_unique<PlayoutMenus>(PlayoutMenus::Services{menuBar, operations, [this](const QString& path) {
        if (mediaIntake)
            mediaIntake->addMediaFiles({path}, false, 0);
    }});
    playoutMenus->buildOnAirMenu();
    // The View menu follows On Air; the extra outputs' window comes later and is asked for lazily.
    viewMenu = std::make_unique<ViewMenuIntegration>(
        ViewMenuIntegration::Services{menuBar, programWindow, controllerWindow, operations, playlistModel,
                                      userInfoCenter,
                                      [this] { return multiOutput ? multiOutput->window() : nullptr; }},
        this);
    viewMenu->setProjectAudioOnly(projects->projectAudioOnly());
    previewGuides = std::make_unique<PreviewGuides>(PreviewGuides::Services{menuBar, editPanel, programPanel}, this);
    shutdown->setStopPreviewGuides([this] {
        if (previewGuides)
            previewGuides->stopOverlays();
    });
    previewOutputs = std::make_unique<PreviewOutputs>(
        PreviewOutputs::Services{controllerWindow, [this] { return playout ? playout->controller() : nullptr; },
                                 projects->projectAudioOnly()},
        this);
    previewGuides->connectHooks({[this](int mask) {
                                     if (previewOutputs)
                                         previewOutputs->setGuideMask(mask);
                                 },
                                 [this](const QList<PreviewCounterRow>& rows) {
                                     if (previewOutputs)
                                         previewOutputs->setOnAirCounters(rows);
                                 }});
    shutdown->setStopPreviewOutput([this] {
        if (previewOutputs)
            previewOutputs->shutdown();
    });
    menus->retranslateMenus();
    playoutMenus->addTestPatternMenu();
    menus->buildHelpMenu();
    menus->retranslateMenus();
}

// Settings export and import, and the re-application after an import or a reset: each step
// reaches its component only once that exists (the menus come before most of them).
void MainController::Impl::createSettingsExchange()
{
    SettingsExchange::Reapply steps;
    steps.testPatternMenu = [this] {
        if (playoutMenus)
            playoutMenus->buildTestPatternMenu();
    };
    steps.outputDisplay = [this] {
        if (viewMenu)
            viewMenu->reloadOutputDisplaySetting();
    };
    steps.networkVideo = [this] {
        applyLegacyNetworkVideoKeysToNdiRegistry();
        if (networkVideo)
            networkVideo->applyStoredSettings();
    };
    steps.clockSettings = [this] {
        if (playlistPanel)
            playlistPanel->applyClockSettings();
    };
    steps.timeMode = [this] {
        if (programPanel)
            programPanel->loadTimeMode();
    };
    steps.shortcuts = [this] {
        if (shortcuts)
            shortcuts->reloadBindings();
    };
    steps.midi = [this] {
        if (midi)
            midi->reloadSettings();
    };
    steps.streamDeck = [this] {
        if (streamDeck)
            streamDeck->reloadSettings();
    };
    steps.playerBackground = [this] {
        if (onAirOptions)
            onAirOptions->applyPlayerBackground();
    };
    steps.skin = [] {
        QString error;
        const bool applied = applyControllerSkin(qApp, defaultControllerSkinKey(), &error);
        if (!applied)
            qCWarning(lcController).noquote() << "SETTINGS skin not applied:" << error;
        return applied;
    };
    steps.playlistSettings = [this] {
        if (playlistOptions)
            playlistOptions->applyStoredSettings();
    };
    steps.onAirSettings = [this] {
        if (onAirOptions)
            onAirOptions->applyStoredSettings();
    };
    steps.switcherSettings = [this] { applySwitcherSettings(plovis::SwitcherController::loadSettings()); };
    steps.audioOutputs = [this] {
        if (AudioOutputCoordinator* audio = playout ? playout->audioOutputs() : nullptr)
            audio->reloadSavedOutputs();
    };
    settingsExchange = std::make_unique<SettingsExchange>(SettingsExchange::Services{
        controllerWindow, userInfoCenter, languageManager,
        [this] { return settings ? settings->openDialog() : nullptr; }, std::move(steps), {}, {}});
}

// The resume banner below the menu bar with the GPU and ON AIR audio offers; Restart relaunches
// from the completed shutdown.
void MainController::Impl::buildRestartOffers()
{
    restartOffers = new RestartOffers(
        RestartOffers::Services{controllerWindow, rootLayout, playlistModel,
                                [this] { return shutdown && shutdown->isStarted(); },
                                [this] { return projects->confirmUnsavedProject(); },
                                [this] { return projects->projectPath(); },
                                [this] {
                                    shutdown->requestRelaunch();
                                    shutdown->beginShutdown();
                                },
                                {},
                                {},
                                playlistPanel ? playlistPanel->networkTimeClock() : nullptr},
        this);
    restartOffers->buildResumeBanner();
    shutdown->setRelaunchProgram([this] { RestartOffers::relaunchThisProgram(projects->projectPath()); });
    if (AudioOutputCoordinator* audio = playout->audioOutputs()) {
        connect(audio, &AudioOutputCoordinator::programAudioDeviceChanged, restartOffers,
                &RestartOffers::offerRestartAfterAudioChange);
    }
}

DriftFollowReader MainController::Impl::driftFollowReader() const
{
    return [guarded = QPointer<ProgramPlayoutController>(playout->controller())]() -> std::optional<DriftFollowStatus> {
        if (!guarded)
            return std::nullopt;
        return guarded->playoutBackend().engine().driftFollowStatus();
    };
}

OutputTapReader MainController::Impl::outputTapReader() const
{
    return [guarded = QPointer<ProgramPlayoutController>(playout->controller())]() -> std::optional<ProgramOutputTapInfo> {
        if (!guarded)
            return std::nullopt;
        return guarded->playoutBackend().engine().outputTapInfo();
    };
}

// Either window going away (also outside the shutdown) stops the services without asking.
void MainController::Impl::connectTeardown()
{
    const auto teardown = [this] {
        if (shutdown)
            shutdown->prepareTeardown();
    };
    if (controllerWindow)
        connect(controllerWindow, &QObject::destroyed, this, teardown);
    if (programWindow)
        connect(programWindow, &QObject::destroyed, this, teardown);
}

void MainController::Impl::bindOwnActions()
{
    // Exit closes the controller window, which asks the close questions and shuts down.
    operations->bind<>(ControllerOperations::Action::Exit, this, [this] {
        if (controllerWindow)
            controllerWindow->close();
    });
}

MainController::Impl::~Impl()
{
    startShutdownDeadline(kShutdownDeadlineMs);
    if (macroControl)
        macroControl->stopMacros();
    // The editor goes only once the runner has stopped.
    if (macroEditor)
        macroEditor->deleteEditor();
    // Pending clips leave before the session is saved.
    mediaImportQueue->cancelAll();
    projects->savePreviousSession();
    shortcuts.reset();
    shutdown->prepareTeardown();
    // After an orderly shutdown the engine has confirmed its stop already. Otherwise (a window
    // destroyed outside it) the stop is only asked for: the engine finishes it on its own and is
    // freed once it is confirmed, so the GUI thread does not wait for the pipelines here.
    if (playout)
        playout->shutdownStep();
    // After a normal close the window has deleted the panels already.
    delete editPanel.data();
    delete playlistPanel.data();
    delete programPanel.data();
    streamDeck.reset();
    midi.reset();
    closeSignals.reset();
    // Stops the senders; the worker and its threads end on their own.
    networkVideo.reset();
}

QString MainController::Impl::operationContextText() const
{
    return QStringLiteral("playlist=%1 selected=%2 onAir=%3 edit=%4 dsk=%5")
        .arg(playlistModel->activePlaylistNumber())
        .arg(playoutSelection ? playoutSelection->selectedItemId() : 0)
        .arg(playlistModel->onAirItemId())
        .arg(playlistModel->editItemId())
        .arg(playlistModel->dskItemId());
}

// The system asked the program to close (SIGTERM, SIGINT, SIGHUP): the same path as the window's close
// button. Open dialogs are dismissed first, since the window closing under a running dialog
// would delete it; a request while a close is already under way is ignored.
void MainController::Impl::requestCloseFromSystem(int attemptsLeft)
{
    if (!controllerWindow || shutdown->isStarted()) {
        qCInfo(lcController, "SHUTDOWN close request from the system ignored: already closing");
        return;
    }
    // A question left open (also the close button's own) would hold the close for ever.
    QWidget* modal = QApplication::activeModalWidget();
    if ((modal || shutdown->isClosePending()) && attemptsLeft > 0) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else if (modal)
            modal->close();
        QTimer::singleShot(0, this, [this, attemptsLeft] { requestCloseFromSystem(attemptsLeft - 1); });
        return;
    }
    // The system decides: no ON AIR or unsaved-changes question. The previous session keeps the
    // content, as after any close.
    qCInfo(lcController, "SHUTDOWN close requested by the system");
    shutdown->beginShutdown();
}

bool MainController::Impl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && watched == controllerWindow) {
        menus->retranslateMenus();
        if (restartOffers)
            restartOffers->updateResumeBanner();
        editMenus->retranslate();
        playoutMenus->retranslate();
        viewMenu->retranslate();
        previewGuides->retranslate();
        userInfoCenter->refresh();
        if (multiOutput)
            multiOutput->retranslate();
        if (mediaLibrary)
            mediaLibrary->retranslate();
        macroControl->updateMacroStatusBar();
    } else if (event->type() == QEvent::Close && (watched == controllerWindow || watched == programWindow)) {
        if (shutdown->handleClose(static_cast<QCloseEvent*>(event)))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

MainController::MainController(QWidget* programVideoWindow, QWidget* controllerWindow, bool programOutput4k,
                               plovis::UiLanguageManager* languageManager)
    : impl_(std::make_unique<Impl>(programVideoWindow, controllerWindow, programOutput4k, languageManager))
{
}

MainController::~MainController() = default;

bool MainController::isProgramBackendStarted() const
{
    return impl_->programBackendStarted();
}

PlaylistModel* MainController::playlistModel() const
{
    return impl_->model();
}
