/*
 * Links the playlist, program panel, playout and edit session with the MULTI OUTPUT window and the
 * audio channel window. Both windows are created on demand and receive a struct of callbacks,
 * through which they query and drive the rest of the controller. Playlist column 0 stands for OUT
 * 1, while columns 1 and 2 map to decks 0 and 1, so code here converts with column - 1 or deck +
 * 1. Once the MULTI OUTPUT window exists, the multi-row cells, menus and two monitor timers are
 * set up; a mode change then passes through updateVideoOutputModeButtons, which starts or stops
 * the timers. The slower timer rebuilds each deck's monitor state and flags the active decks, and
 * the faster one copies pictures for the flagged decks.
 */
#include "controller/multioutputintegration.h"

#include "app/localizedtext.h"
#include "app/widgets/userinfocenter.h"
#include "audio/audiooutputdevice.h"
#include "audio/widgets/audiochannelwindow.h"
#include "controller/actions/controlleractions.h"
#include "controller/clipinfopanel.h"
#include "controller/controllerlog.h"
#include "edit/multirowcontext.h"
#include "edit/session/editsessioncontroller.h"
#include "edit/widgets/editpanel.h"
#include "multioutput/combinedtiming.h"
#include "multioutput/deckfollowplan.h"
#include "multioutput/multioutputhooks.h"
#include "multioutput/ndioutputregistry.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "operations/controlleroperations.h"
#include "playlist/deckclipstate.h"
#include "playlist/playlistmodel.h"
#include "media/playlistthumbnailstore.h"
#include "playlistview/widgets/multirowcell.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/playoutbackend.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "video/dualdeckbackend.h"
#include "video/programgpuoutput.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

namespace {

// The state pass runs every 100 ms and the picture copy every 20 ms, so about five copies fall
// between two state passes.
constexpr int kMonitorRefreshMs = 100;
constexpr int kMonitorFrameMs = 20;

// Returns 0 for a missing model, for id 0 and for an id the model no longer knows, so menu and
// monitor titles can be built without a separate check.
int itemRowNumber(const PlaylistModel* model, quint64 itemId)
{
    if (!model || itemId == 0)
        return 0;
    const std::optional<PlaylistItem> item = model->item(itemId);
    return item ? item->row : 0;
}

// Ended counts as showing, so a deck whose clip has run out keeps its monitor picture and times.
// Idle and Error do not count.
bool deckShowsClip(plovis::AuxOutputDeck::State state)
{
    using State = plovis::AuxOutputDeck::State;
    return state == State::Paused || state == State::Playing || state == State::Ended;
}

} // namespace

// The pointers are copied from the member services, not from the parameter, which has been moved
// from by then. Members are initialised in declaration order, so services has to stay declared
// before them in the class.
MultiOutputIntegration::MultiOutputIntegration(Services services_, QObject* parent)
    : QObject(parent)
    , services(std::move(services_))
    , controllerWindow(services.controllerWindow)
    , programWindow(services.programWindow)
    , playlistPanel(services.playlistPanel)
    , programPanel(services.programPanel)
{
    // An NDI destination changed on the NDI page or in a deck's destination list: OUT 2 and
    // OUT 3 take their new senders at once, not only after a restart.
    connect(plovis::NdiOutputsNotifier::instance(), &plovis::NdiOutputsNotifier::changed, this, [this] {
        if (multiOutputWindow)
            multiOutputWindow->reloadNdiAssignments();
    });
}

MultiOutputIntegration::~MultiOutputIntegration()
{
    // The providers and the windows' hooks capture this object: none may run afterwards, also
    // when the controller window outlives the controller.
    if (multiRowUiReady) {
        playlist_view::setMultiRowCellProvider({});
        playlist_view::setMultiOutputLabelProvider({});
    }
    // data() gives null for a window that has already been destroyed, for example along with the
    // controller window, and deleting null does nothing.
    delete multiOutputWindow.data();
    delete audioChannelWindow.data();
}

plovis::MultiOutputWindow* MultiOutputIntegration::window() const
{
    return multiOutputWindow.data();
}

// Asks the callback afresh on each call instead of keeping the pointer. The result is null when
// the callback is unset or there is no playout at the moment, so callers test it each time.
ProgramPlayoutController* MultiOutputIntegration::playout() const
{
    return services.playout ? services.playout() : nullptr;
}

void MultiOutputIntegration::scheduleWindowCreation()
{
    // A zero timer fires once control is back in the event loop, after the current call chain has
    // finished. With this object as context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] { ensureMultiOutputWindow(); });
}

void MultiOutputIntegration::ensureMultiOutputWindow()
{
    // Repeated calls do nothing once the window exists. Without playout or a model the method
    // returns with no window, which is why callers test multiOutputWindow again afterwards.
    if (multiOutputWindow || !playout() || !services.model)
        return;
    // Several hooks below capture this raw pointer, so the model must outlive the window that
    // holds them.
    PlaylistModel* model = services.model;

    plovis::MultiOutputHooks hooks;
    hooks.rows = [this] {
        QList<plovis::MultiOutputHooks::Row> rows;
        PlaylistModel* m = services.model;
        const int playlist = m->activePlaylistNumber();
        const int count = m->itemCount(playlist);
        rows.reserve(count);
        for (int r = 0; r < count; ++r) {
            const quint64 id = m->itemIdAt(playlist, r);
            rows.append({id, clipDisplayName(m, id)});
        }
        return rows;
    };
    hooks.onAirItemId = [model] { return model->onAirItemId(); };
    hooks.isOnAirPlaying = [this] { return isOnAirClipPlaying(); };
    // The engine's position is preferred while the program deck has a clip loaded. If there is no
    // such clip, or the engine reports a negative value, the panel's seek bar position is used,
    // and -1 means that no position is known.
    hooks.onAirPositionMs = [this]() -> qint64 {
        ProgramPlayoutController* p = playout();
        if (!p)
            return -1;
        if (p->programDeckClip().loadedClip()) {
            const qint64 position = p->playoutBackend().engine().onAirPositionMs();
            if (position >= 0)
                return position;
        }
        return programPanel ? programPanel->seekBarPositionMs() : -1;
    };
    // An unknown item gives 0, the same answer as a clip that starts at the beginning of its
    // media.
    hooks.itemInPointMs = [model](quint64 itemId) -> qint64 {
        const std::optional<PlaylistItem> item = model->item(itemId);
        return item ? item->settings.inPointMs : 0;
    };
    hooks.setProgramKeystone = [this](const KeystoneHomography& matrix, bool enabled) {
        if (ProgramPlayoutController* p = playout())
            p->playoutBackend().engine().setProgramKeystone(matrix, enabled);
    };
    hooks.setProgramTestPattern = [this](bool on) {
        if (ProgramPlayoutController* p = playout())
            p->playoutBackend().engine().setProgramTestPattern(on);
    };
    hooks.setOutputKeystone = [this](int output, const KeystoneHomography& matrix, bool enabled) {
        if (ProgramPlayoutController* p = playout())
            p->playoutBackend().engine().setOutputKeystone(output, matrix, enabled);
    };
    hooks.setOutputTestPattern = [this](int output, bool on) {
        if (ProgramPlayoutController* p = playout())
            p->playoutBackend().engine().setOutputTestPattern(output, on);
    };
    hooks.programScreenName = [this] {
        QScreen* screen = programWindow ? programWindow->screen() : nullptr;
        return screen ? screen->name() : QString();
    };
    hooks.controllerScreenName = [this] {
        QScreen* screen = controllerWindow ? controllerWindow->screen() : nullptr;
        return screen ? screen->name() : QString();
    };
    // Unlike programScreenName, this gives a name only while the program window is visible; a
    // hidden window still belongs to a screen but shows nothing there.
    hooks.programOutputScreenName = [this] {
        QScreen* screen = programWindow && programWindow->isVisible() ? programWindow->screen() : nullptr;
        return screen ? screen->name() : QString();
    };
    hooks.projectPath = [this] { return services.projectPath ? services.projectPath() : QString(); };
    hooks.selectedItemId = [this]() -> quint64 { return playlistPanel ? playlistPanel->selectedItemId() : 0; };
    // Only file entries have a path to offer; other source types and unknown items give an empty
    // string.
    hooks.itemFilePath = [model](quint64 itemId) {
        const std::optional<PlaylistItem> item = model->item(itemId);
        return item && item->sourceType == PlaylistSourceType::File ? item->filePath : QString();
    };
    hooks.refreshViews = [this] {
        if (playlistPanel)
            playlistPanel->repaintItems();
        updateVideoOutputModeButtons();
    };
    hooks.model = model;
    hooks.addMediaItem = services.addMediaItem;
    // The answer comes from looking the item up again after the request, not from the callback.
    // True means the item is no longer in the model, also when it was not there to begin with; a
    // removal that did not happen gives false.
    hooks.removeItem = [this, model](quint64 itemId) {
        if (services.removeItem)
            services.removeItem(itemId);
        return !model->item(itemId).has_value();
    };
    // The new mode passed in is ignored, because updateVideoOutputModeButtons works out the active
    // mode itself, including the audio-only state of the project.
    hooks.multiDeckModeChanged = [this](bool) {
        updateVideoOutputModeButtons();
        if (multiModeChanged)
            multiModeChanged();
    };
    hooks.itemPlayableMs = [this, model](quint64 itemId) -> qint64 {
        return clipPlayLengthMs(model, playlistPanel ? playlistPanel->thumbnails() : nullptr, itemId);
    };
    hooks.onAirElapsedMs = [this]() -> qint64 {
        ProgramPlayoutController* p = playout();
        return p ? p->onAirElapsedMs() : -1;
    };
    hooks.isOnAirRunning = [this] {
        ProgramPlayoutController* p = playout();
        return p && p->isOnAirRunning();
    };
    hooks.nextItemId = [this] { return nextItemId(); };

    // The member must be set before the calls below, since setupMultiRowUi and
    // updateVideoOutputModeButtons both read it.
    multiOutputWindow = new plovis::MultiOutputWindow(std::move(hooks), controllerWindow);
    qCInfo(lcController, "MULTI OUTPUT window created");

    if (playlistPanel) {
        // The provider holds a guarded copy of the window pointer, so a repaint after the window
        // is gone gets an empty label list instead of following a dangling pointer.
        playlist_view::setMultiOutputLabelProvider([window = multiOutputWindow](quint64 itemId) {
            return window ? window->outputLabelsForItem(itemId) : QStringList();
        });
        playlistPanel->repaintItems();
    }
    // applyProjectAudioOnly reaches only a window that already exists, so a new window has to take
    // the project's present state here.
    multiOutputWindow->setSuspended(services.projectAudioOnly && services.projectAudioOnly());
    if (ProgramPlayoutController* p = playout()) {
        // The window is the context object of this connection, so the connection ends when the
        // window is destroyed.
        connect(p, &ProgramPlayoutController::onAirChanged, multiOutputWindow.data(), [this] {
            if (multiOutputWindow)
                multiOutputWindow->followOnAirEntry();
        });
    }
    // The order matters: setupMultiRowUi creates the monitor timers, and
    // updateVideoOutputModeButtons then starts them if multi mode is already active. The other way
    // round they would stay stopped until the next mode update.
    setupMultiRowUi();
    updateVideoOutputModeButtons();
}

void MultiOutputIntegration::showMultiOutputWindow()
{
    ensureMultiOutputWindow();
    if (!multiOutputWindow)
        return;
    multiOutputWindow->show();
    multiOutputWindow->raise();
    multiOutputWindow->activateWindow();
}

// Creates the window on first use and returns the same one afterwards. Playout and the edit
// session are not needed for this, because each hook looks them up when called and has a fallback
// for their absence.
plovis::AudioChannelWindow* MultiOutputIntegration::ensureAudioChannelWindow()
{
    if (audioChannelWindow)
        return audioChannelWindow;
    plovis::AudioChannelWindow::Hooks hooks;
    const auto edit = [this]() -> EditSessionController* {
        return services.editSession ? services.editSession() : nullptr;
    };
    hooks.editChannelTrims = [edit]() -> std::optional<plovis::AudioChannelWindow::Trims> {
        EditSessionController* session = edit();
        const QList<int> trims = session ? session->channelTrims() : QList<int>();
        // A list of any other length, including the empty one used when there is no session, means
        // that there are no trims to show. The check also keeps the copy below within the
        // fixed-size array.
        if (trims.size() != plovis::AudioChannelWindow::kChannels)
            return std::nullopt;
        plovis::AudioChannelWindow::Trims result{};
        std::copy(trims.begin(), trims.end(), result.begin());
        return result;
    };
    hooks.editTrimsEditable = [edit] {
        EditSessionController* session = edit();
        return session && session->channelTrimsEditable();
    };
    hooks.setEditChannelTrim = [this, edit](int channel, int tenthsDb) {
        EditSessionController* session = edit();
        // A trim the session does not accept returns false here, before the ON AIR mix is touched.
        if (!session || !session->setChannelTrim(channel, tenthsDb))
            return false;
        // The clip may be ON AIR: its trims reach the ON AIR mix at once too.
        if (ProgramPlayoutController* p = playout())
            p->applyOnAirChannelMatrix();
        return true;
    };
    hooks.editChannelPeaks = [edit] {
        EditSessionController* session = edit();
        return session ? session->channelPeaksDb() : plovis::AudioChannelWindow::Peaks{};
    };
    hooks.editMediaChannels = [edit] {
        EditSessionController* session = edit();
        return session ? session->sourceChannels() : 0;
    };
    hooks.onAirChannelPeaks = [this] {
        ProgramPlayoutController* p = playout();
        return p ? p->playoutBackend().engine().onAirChannelLevels() : plovis::AudioChannelWindow::Peaks{};
    };
    hooks.onAirMediaChannels = [this] {
        ProgramPlayoutController* p = playout();
        return p ? p->onAirInputChannelCount() : 0;
    };
    // Each receiver is optional, so the edit session and the program panel still take the new
    // routing when there is no playout. For playout, the engine gets the routing first and the
    // channel matrix is applied again after it.
    hooks.applyRouting = [this, edit](const plovis::AudioRoutingConfig& routing) {
        if (ProgramPlayoutController* p = playout()) {
            p->playoutBackend().engine().applyAudioRouting(routing);
            p->applyOnAirChannelMatrix();
        }
        if (EditSessionController* session = edit())
            session->applyAudioRouting(routing);
        if (programPanel)
            programPanel->setChannelMixerMode(routing.multichannel);
    };
    hooks.currentProgramDeviceId = [] { return programOutputDeviceId(); };
    // Video output counts as allowed when the audio-only callback is unset.
    hooks.videoOutputAllowed = [this] { return !(services.projectAudioOnly && services.projectAudioOnly()); };
    audioChannelWindow = new plovis::AudioChannelWindow(std::move(hooks), controllerWindow);
    return audioChannelWindow;
}

void MultiOutputIntegration::showAudioChannelWindow(int tab)
{
    plovis::AudioChannelWindow* window = ensureAudioChannelWindow();
    if (!window)
        return;
    // A negative tab keeps the page that was last open.
    if (tab >= 0)
        window->setCurrentTab(tab);
    window->show();
    window->raise();
    window->activateWindow();
}

// Picks the clip expected next: the cue first, then the prepared standby, then the playlist
// selection. A candidate is passed over when it is 0 or is the clip already on air. With clip 7 on
// air and also cued, and clip 9 on standby, the result is 9. A result of 0 means that there is no
// candidate.
quint64 MultiOutputIntegration::nextItemId() const
{
    ProgramPlayoutController* p = playout();
    if (!p || !services.model)
        return 0;
    const quint64 onAir = services.model->onAirItemId();
    const quint64 cue = services.model->cueItemId();
    if (cue != 0 && cue != onAir)
        return cue;
    if (const auto& standby = p->preparedStandbyRequest(); standby && standby->itemId != 0 && standby->itemId != onAir)
        return standby->itemId;
    if (playlistPanel) {
        const quint64 selected = playlistPanel->selectedItemId();
        if (selected != 0 && selected != onAir)
            return selected;
    }
    return 0;
}

// The deck index is checked before it is used on the aux array; anything but 0 or 1 counts as off.
// An output is on only when both the overall switch and its own switch are set.
bool MultiOutputIntegration::outputEnabled(int deck) const
{
    if (!multiOutputWindow || deck < 0 || deck > 1)
        return false;
    const MultiOutputConfig& config = multiOutputWindow->configuration();
    return config.enabled && config.aux[deck].enabled;
}

void MultiOutputIntegration::setupMultiRowUi()
{
    // The flag makes this a one-time setup, as a second run would double every connection and
    // create the timers again. It is set only after the window and both panels are known to exist,
    // so a call that comes too early can be repeated later.
    if (multiRowUiReady || !multiOutputWindow || !playlistPanel || !programPanel)
        return;
    multiRowUiReady = true;

    // Called with the row's item id and a column. Columns other than 1 and 2 get a default cell,
    // since they belong to no deck.
    playlist_view::setMultiRowCellProvider([this](quint64 rowItemId, int column) {
        plovis::MultiRowCell cell;
        if (!multiOutputWindow || (column != 1 && column != 2))
            return cell;
        const int deck = column - 1;
        // The solo mark is filled in before the check for an assigned clip, so it is also returned
        // for a row whose cell is empty. Id 0 is excluded because soloRowItemId gives 0 when no
        // solo is running, which would otherwise match.
        if (multiOutputWindow->soloRowItemId(deck) == rowItemId && rowItemId != 0) {
            cell.solo = true;
            const plovis::AuxOutputDeck* auxDeck = multiOutputWindow->outputDeck(deck);
            const qint64 position = auxDeck ? auxDeck->positionMs() : -1;
            cell.soloLabel = position >= 0 ? QStringLiteral("SOLO %1").arg(formatShortDuration(position))
                                           : QStringLiteral("SOLO");
        }
        const quint64 clip = multiOutputWindow->assignedItem(deck, rowItemId);
        if (clip == 0)
            return cell;
        PlaylistModel* model = services.model;
        PlaylistThumbnailStore* store = playlistPanel ? playlistPanel->thumbnails() : nullptr;
        cell.assigned = true;
        cell.offline = model && model->isItemOffline(clip);
        cell.edit = model && model->editItemId() == clip;
        if (store) {
            // multiRowCells remembers clips whose thumbnail has been requested, so that repaints
            // do not request it again while it is pending. The id is inserted before the request,
            // so a signal raised during the call already finds the entry to remove.
            if (!store->hasThumbnail(clip) && !multiRowCells.contains(clip)) {
                multiRowCells.insert(clip);
                store->showThumbnail(clip);
            }
            cell.thumbnail = store->thumbnail(clip);
        }
        // An offline clip is not shown as loading, even if the store still has a request open for
        // it.
        cell.loading = !cell.offline && store && store->isThumbnailLoading(clip);
        return cell;
    });

    if (PlaylistThumbnailStore* store = playlistPanel->thumbnails()) {
        connect(store, &PlaylistThumbnailStore::thumbnailChanged, this, [this](quint64 itemId) {
            multiRowCells.remove(itemId);
            if (playlistPanel && playlistPanel->isMultiRowMode())
                playlistPanel->repaintItems();
        });
        // Forgetting a dropped thumbnail lets the next paint of its cell request it again.
        connect(store, &PlaylistThumbnailStore::thumbnailDropped, this,
                [this](quint64 itemId) { multiRowCells.remove(itemId); });
    }
    connect(playlistPanel.data(), &PlaylistPanel::cellEditRequested, this, [this](quint64 rowItemId, int column) {
        if (!multiOutputWindow || (column != 1 && column != 2))
            return;
        const int deck = column - 1;
        // A filled cell opens its clip in EDIT; an empty one asks for a file.
        if (const quint64 cellItemId = multiOutputWindow->assignedItem(deck, rowItemId))
            openInEdit(cellItemId);
        else
            multiOutputWindow->chooseFileForOutputDeck(deck, rowItemId);
    });
    connect(playlistPanel.data(), &PlaylistPanel::cellContextMenuRequested, this,
            [this](quint64 rowItemId, int column, QPoint position) { showMultiRowCellMenu(rowItemId, column, position); });
    playlistPanel->setMultiRowMenuHandler([this](QMenu* menu, quint64 itemId) { extendClipMenu(menu, itemId); });

    connectProgramPanel();
    if (ProgramPlayoutController* p = playout()) {
        // Gives playout the timing of a whole row, with the clips of the other outputs, and not
        // just that of the OUT 1 clip. An empty timeline is returned once the window is gone.
        p->setRowTimelineProvider([window = multiOutputWindow](quint64 itemId) {
            return window ? window->combinedTiming(itemId) : plovis::RowTimeline{};
        });
        // The same coverage value goes to both decks and to the panel, so the extra outputs fade
        // together with the program.
        connect(p, &ProgramPlayoutController::ftbCoverageChanged, this, [this](double coverage) {
            if (multiOutputWindow) {
                for (int deck = 0; deck < 2; ++deck) {
                    if (plovis::AuxOutputDeck* auxDeck = multiOutputWindow->outputDeck(deck))
                        auxDeck->setFadeLevel(coverage);
                }
            }
            if (programPanel)
                programPanel->setFtbCoverage(coverage);
        });
    }

    // The timers are only created here. updateVideoOutputModeButtons starts and stops them, so
    // they use no time outside multi mode. The picture timer is precise because Qt's default timer
    // type may drift by some percent of the interval.
    auxMonitorFrameTimer = new QTimer(this);
    auxMonitorFrameTimer->setTimerType(Qt::PreciseTimer);
    auxMonitorFrameTimer->setInterval(kMonitorFrameMs);
    connect(auxMonitorFrameTimer, &QTimer::timeout, this, [this] { copyMonitorFrames(); });
    multiRowRefreshTimer = new QTimer(this);
    multiRowRefreshTimer->setInterval(kMonitorRefreshMs);
    connect(multiRowRefreshTimer, &QTimer::timeout, this, [this] { refreshMonitors(); });
}

void MultiOutputIntegration::connectProgramPanel()
{
    connect(programPanel.data(), &ProgramPanel::videoOutputModeRequested, this, [this](bool multi) {
        if (!multiOutputWindow)
            return;
        multiOutputWindow->setMultiDeckMode(multi);
        updateVideoOutputModeButtons();
        // Checked after the mode has been switched: if neither extra output is enabled, the window
        // is opened so that one can be set up.
        if (multi && !outputEnabled(0) && !outputEnabled(1))
            showMultiOutputWindow();
    });
    connect(programPanel.data(), &ProgramPanel::auxFrameStepRequested, this, [this](int deck, int frames) {
        if (!multiOutputWindow)
            return;
        if (plovis::AuxOutputDeck* auxDeck = multiOutputWindow->outputDeck(deck))
            auxDeck->stepFrames(frames);
    });
    connect(programPanel.data(), &ProgramPanel::masterMuteChanged, this, [this](bool muted) {
        if (!multiOutputWindow)
            return;
        for (int deck = 0; deck < 2; ++deck) {
            if (plovis::AuxOutputDeck* auxDeck = multiOutputWindow->outputDeck(deck))
                auxDeck->setAudioMuted(muted);
        }
    });
}

// An audio-only project overrules the window's own mode, so this can be false while the
// configuration still has multi-deck mode switched on. A true result also guarantees that
// multiOutputWindow is not null, which refreshEditRowInfo relies on.
bool MultiOutputIntegration::isMultiModeActive() const
{
    const bool audioOnly = services.projectAudioOnly && services.projectAudioOnly();
    return multiOutputWindow && multiOutputWindow->isMultiDeckActive() && !audioOnly;
}

void MultiOutputIntegration::applyPeerMultiMode(bool multi)
{
    // Without a window multi mode cannot be active, so a request to leave it needs no window to be
    // created.
    if (!multi && !multiOutputWindow)
        return;
    ensureMultiOutputWindow();
    // Compares the configured mode, not the active one, so a repeated message from the primary
    // changes nothing even while an audio-only project keeps the mode inactive.
    if (!multiOutputWindow || multiOutputWindow->configuration().multiDeckMode == multi)
        return;
    qCInfo(lcController).noquote() << "SYNC MULTI mode from the primary:" << (multi ? "true" : "false");
    multiOutputWindow->setMultiDeckMode(multi);
    updateVideoOutputModeButtons();
}

// Brings the buttons, playlist columns, timers and edit panel in line with the active mode. It can
// run twice for one change, from the multiDeckModeChanged hook and from the code that set the
// mode, so each step here has to bear repetition.
void MultiOutputIntegration::updateVideoOutputModeButtons()
{
    const bool active = isMultiModeActive();
    if (programPanel) {
        // Before the window exists the configuration is loaded from storage, so the MULTI button
        // can be available already. With the overall switch on and just aux[1] enabled, available
        // is true; with the overall switch off, it is true only if the mode is already active.
        const MultiOutputConfig config = multiOutputWindow ? multiOutputWindow->configuration() : loadMultiOutputConfig();
        const bool available = active || (config.enabled && (config.aux[0].enabled || config.aux[1].enabled));
        programPanel->setMultiOutputAvailable(available);
        programPanel->updateVideoOutputButtons(active);
        programPanel->setMultiOutputMode(active);
        // The program monitor gets the lower rate while the extra monitors need pictures as well.
        setProgramMonitorFrameRate(active ? 10 : 15);
    }
    if (playlistPanel)
        playlistPanel->setMultiRowMode(active, [this](int column) { return columnTitle(column); });
    if (multiRowRefreshTimer && auxMonitorFrameTimer) {
        if (active) {
            multiRowRefreshTimer->start();
            auxMonitorFrameTimer->start();
        } else {
            multiRowRefreshTimer->stop();
            auxMonitorFrameTimer->stop();
        }
    }
    refreshEditRowInfo();
}

// Describes the row around the clip being edited, or gives nothing when the row has no clips
// beyond OUT 1. rowClips must be in the column order of the timeline, because both are read with
// the same index.
std::optional<MultiRowContext> editMultiRowContext(const PlaylistItem& edit, const plovis::RowTimeline& timeline,
                                                   const std::array<quint64, 3>& rowClips)
{
    if (!timeline.hasExtraClips)
        return std::nullopt;
    MultiRowContext row;
    for (std::size_t column = 0; column < rowClips.size(); ++column) {
        const plovis::RowColumnTiming& entry = timeline.columns[column];
        // Takes the longest of the other clips. With lengths of 10000, 25000 and 15000 ms and the
        // OUT 2 clip being edited, the 25000 is skipped and the result is 15000.
        if (entry.present && rowClips[column] != edit.id)
            row.longestOtherMs = std::max(row.longestOtherMs, entry.lengthMs);
    }
    // An OUT 1 clip owns its row and has rowItem 0; a clip on another output carries the id of the
    // row's owner instead.
    row.isOut1 = edit.rowItem == 0;
    row.rowEndsWithOut1 = timeline.out1Ends;
    row.out1LengthMs = timeline.columns[0].lengthMs;
    return row;
}

void MultiOutputIntegration::openInEdit(quint64 itemId)
{
    if (EditSessionController* session = services.editSession ? services.editSession() : nullptr)
        session->loadItemById(itemId);
}

void MultiOutputIntegration::refreshEditRowInfo()
{
    EditPanel* editPanel = services.editPanel;
    if (!editPanel)
        return;
    EditSessionController* session = services.editSession ? services.editSession() : nullptr;
    const quint64 editItemId = session ? session->editItemId() : 0;
    PlaylistModel* model = services.model;
    const std::optional<PlaylistItem> edit = model && editItemId != 0 ? model->item(editItemId) : std::nullopt;
    std::optional<MultiRowContext> context;
    if (edit && isMultiModeActive()) {
        // Finds the row's owner from either kind of clip. Editing clip 42 with rowItem 17
        // describes row 17, while editing clip 17 itself, with rowItem 0, leads to the same row.
        const quint64 rowItemId = edit->rowItem != 0 ? edit->rowItem : edit->id;
        context = editMultiRowContext(*edit, multiOutputWindow->combinedTiming(rowItemId),
                                      {rowItemId, multiOutputWindow->assignedItem(0, rowItemId),
                                       multiOutputWindow->assignedItem(1, rowItemId)});
    }
    // Also called with an empty context, which clears the row details of the clip edited before or
    // of a multi mode that has since ended.
    editPanel->setMultiRowContext(context);
}

QString MultiOutputIntegration::columnTitle(int column) const
{
    if (!multiOutputWindow)
        return {};
    if (column == 0) {
        QScreen* screen = programWindow ? programWindow->screen() : nullptr;
        // indexOf gives -1 for a screen that is not in the list, which leads to the plain PGM
        // title. The first screen, index 0, becomes DISPLAY1.
        const int index = screen ? int(QGuiApplication::screens().indexOf(screen)) : -1;
        return index >= 0 ? QStringLiteral("DISPLAY%1").arg(index + 1) : QStringLiteral("PGM");
    }
    if (column == 1 || column == 2)
        return outputEnabled(column - 1) ? multiOutputWindow->outputTargetSummary(column - 1) : QStringLiteral("OFF");
    return {};
}

void MultiOutputIntegration::addMultiRowMenuTitle(QMenu* menu, int column, quint64 rowItemId, quint64 cellItemId)
{
    const QString cellName = cellItemId != 0 ? clipDisplayName(services.model, cellItemId) : qtTrId("multi_output.cell.empty");
    // The clip name has to be the last argument. Each arg() call scans the text for placeholders
    // again, so a clip named "Take %1" inserted earlier would have its own %1 replaced by the next
    // value.
    QAction* title = menu->addAction(qtTrId("multi_output.menu.title")
                                         .arg(column + 1)
                                         .arg(itemRowNumber(services.model, rowItemId))
                                         .arg(cellName));
    QFont font = title->font();
    font.setWeight(QFont::Bold);
    title->setFont(font);
    // The title and the info lines below it are disabled entries, so they serve as text and cannot
    // be chosen.
    title->setEnabled(false);
    // What the cell's clip is, read afresh each time the menu opens.
    const PlaylistThumbnailStore* store = playlistPanel ? playlistPanel->thumbnails() : nullptr;
    for (const QString& line : formatClipInfoPanel(services.model, store, cellItemId))
        menu->addAction(line)->setEnabled(false);
    menu->addSeparator();
}

void MultiOutputIntegration::showMultiRowCellMenu(quint64 rowItemId, int column, const QPoint& globalPosition)
{
    if (!multiOutputWindow || !playlistPanel || (column != 1 && column != 2))
        return;
    const int deck = column - 1;
    const quint64 cellItemId = multiOutputWindow->assignedItem(deck, rowItemId);
    QMenu menu(playlistPanel);
    menu.setObjectName(QStringLiteral("playlistMultiRowCellMenu"));
    addMultiRowMenuTitle(&menu, column, rowItemId, cellItemId);

    const bool enabled = outputEnabled(deck);
    if (!enabled)
        menu.addAction(qtTrId("multi_output.menu.output_off").arg(column + 1))->setEnabled(false);
    // exec() runs its own event loop, so the window can disappear while the menu is open. The
    // actions therefore hold guarded pointers and test them when triggered.
    QPointer<plovis::MultiOutputWindow> window = multiOutputWindow;
    if (cellItemId != 0) {
        menu.addAction(qtTrId("multi_output.menu.edit"), this, [this, cellItemId] { openInEdit(cellItemId); });
        // Solo is started with the row's id, not the clip's, and is offered only while the output
        // is enabled.
        QAction* solo = menu.addAction(qtTrId("multi_output.menu.solo"), this, [window, deck, rowItemId] {
            if (window)
                window->soloOutputDeck(deck, rowItemId);
        });
        solo->setEnabled(enabled);
    }
    // This entry appears whenever the deck is in solo, also when the solo belongs to another row
    // than the one clicked.
    if (multiOutputWindow->soloRowItemId(deck) != 0) {
        menu.addAction(qtTrId("multi_output.menu.solo_stop"), this, [window, deck] {
            if (window)
                window->clearSolo(deck);
        });
    }
    menu.addSeparator();
    menu.addAction(qtTrId("multi_output.menu.replace"), this, [window, deck, rowItemId] {
        if (window)
            window->chooseFileForOutputDeck(deck, rowItemId);
    });
    // Only a file clip on OUT 1 has a path that can be given to the deck.
    const std::optional<PlaylistItem> rowClip = services.model ? services.model->item(rowItemId) : std::nullopt;
    const QString rowPath = rowClip && rowClip->sourceType == PlaylistSourceType::File ? rowClip->filePath : QString();
    QAction* same = menu.addAction(qtTrId("multi_output.menu.same"), this, [window, deck, rowItemId, rowPath] {
        if (window)
            window->assignItemToOutputDeck(deck, rowItemId, rowPath);
    });
    // An empty path is what the clear action below passes to empty the cell, so this action must
    // stay disabled without a path or it would clear the cell instead of filling it.
    same->setEnabled(!rowPath.isEmpty());
    QAction* clear = menu.addAction(qtTrId("multi_output.menu.clear"), this, [window, deck, rowItemId] {
        if (window)
            window->assignItemToOutputDeck(deck, rowItemId, QString());
    });
    clear->setEnabled(cellItemId != 0);
    menu.addSeparator();
    QPointer<ControllerOperations> operations = services.operations;
    menu.addAction(qtTrId("multi_output.menu.duplicate_row"), this, [operations, rowItemId] {
        if (operations)
            invokeControllerAction(operations, Action::DuplicateItem, rowItemId);
    });
    // True when any clip is on air, not just one of this row. Removing a row from this menu is
    // then disabled, based on the state when the menu was opened.
    const bool onAir = services.model && services.model->onAirItemId() != 0;
    QPointer<QWidget> parentWindow = controllerWindow;
    PlaylistModel* model = services.model;
    QAction* remove = menu.addAction(qtTrId("multi_output.menu.remove_row"), this,
                                     [operations, parentWindow, model, rowItemId] {
        // The row may have been removed while the menu was open, so it is looked up again before
        // the user is asked to confirm.
        if (!operations || !model || !model->item(rowItemId))
            return;
        if (confirmClipRemoval(parentWindow, clipDisplayName(model, rowItemId), false))
            invokeControllerAction(operations, Action::RemoveItem, rowItemId);
    });
    remove->setEnabled(!onAir);
    menu.exec(globalPosition);
}

void MultiOutputIntegration::extendClipMenu(QMenu* menu, quint64 itemId)
{
    if (!menu || !multiOutputWindow || !playlistPanel || !playlistPanel->isMultiRowMode())
        return;
    // For OUT 1 the row and the cell are the same item, so its id is passed for both.
    addMultiRowMenuTitle(menu, 0, itemId, itemId);
    menu->addAction(qtTrId("multi_output.menu.edit"), this, [this, itemId] { openInEdit(itemId); });
    QPointer<plovis::MultiOutputWindow> window = multiOutputWindow;
    QPointer<ControllerOperations> operations = services.operations;
    menu->addAction(qtTrId("multi_output.menu.solo_out1"), this, [window, operations, itemId] {
        if (!window || !operations)
            return;
        // Solo is armed before the clip is taken, so that it is already in place when the on-air
        // change happens. The take follows only if the selection went through; otherwise it would
        // put on air whatever was selected before.
        window->armSoloOut1();
        if (invokeControllerAction(operations, Action::SelectItem, itemId).status == Status::Invoked)
            operations->execute(Action::TakeSelectedOnAir, {});
    });
    menu->addSeparator();
}

// Builds the monitor details of both decks from scratch on each pass, so no value from the
// previous clip or mode can linger. It also sets extraOutputFlags, which copyMonitorFrames depends
// on.
void MultiOutputIntegration::refreshMonitors()
{
    if (!multiOutputWindow || !programPanel || !services.model)
        return;
    PlaylistModel* model = services.model;
    const quint64 onAir = model->onAirItemId();
    const plovis::RowTimeline timeline = onAir != 0 ? multiOutputWindow->combinedTiming(onAir) : plovis::RowTimeline{};
    ProgramPlayoutController* p = playout();
    const qint64 elapsed = p ? p->onAirElapsedMs() : -1;
    programPanel->setOnAirPlaying(onAir != 0 && isOnAirClipPlaying());
    bool anySolo = false;
    for (int deck = 0; deck < 2; ++deck) {
        plovis::AuxOutputDeck* auxDeck = multiOutputWindow->outputDeck(deck);
        AuxTimerInfo info;
        info.enabled = outputEnabled(deck);
        info.solo = multiOutputWindow->soloRowItemId(deck) != 0;
        anySolo = anySolo || info.solo;
        // A deck in solo is described by its solo row and other decks by the row on air. With row
        // 5 on air and deck 1 playing row 8 in solo, deck 0 looks up its clip in row 5 and deck 1
        // in row 8.
        const quint64 row = info.solo ? multiOutputWindow->soloRowItemId(deck) : onAir;
        const quint64 cell = row != 0 ? multiOutputWindow->assignedItem(deck, row) : 0;
        const std::optional<PlaylistItem> cellClip = cell != 0 ? model->item(cell) : std::nullopt;
        const auto state = auxDeck ? auxDeck->state() : plovis::AuxOutputDeck::State::Idle;
        // An output whose screen another one holds shows its clip nowhere: it is not playing.
        info.withoutPlace = info.enabled ? multiOutputWindow->outputWithoutPlace(deck) : QString();
        // A missing deck was given the state Idle above, so both active and the error case below
        // imply that auxDeck is not null.
        const bool active = info.enabled && info.withoutPlace.isEmpty() && cellClip && deckShowsClip(state);
        const QString title = cellClip ? QStringLiteral("%1  %2").arg(itemRowNumber(model, row)).arg(clipDisplayName(model, cell))
                                       : QString();
        // A deck in error is reported with its clip name and message but is not active, so it gets
        // no times and an empty picture.
        if (info.enabled && info.withoutPlace.isEmpty() && cellClip && state == plovis::AuxOutputDeck::State::Error) {
            info.fault = true;
            info.clipName = title;
            info.errorText = auxDeck->errorText();
        }
        if (active) {
            info.hasClip = true;
            info.sourcePath = auxDeck->sourcePath();
            info.clipName = title;
            // Times are shown relative to the in point. With an in point of 5000, an out point of
            // 65000 and the deck at 20000, the duration is 60000, the position 15000 and the file
            // position 20000. Without an out point the deck's own duration is the end. An end at
            // or before the in point gives a duration of -1, for unknown.
            const qint64 in = cellClip->settings.inPointMs;
            const qint64 end = cellClip->settings.outPointMs ? *cellClip->settings.outPointMs : auxDeck->durationMs();
            info.durationMs = in < end ? end - in : -1;
            const qint64 position = auxDeck->positionMs();
            info.positionMs = position >= 0 ? position - in : -1;
            info.filePositionMs = position;
            const auto& showStart = cellClip->settings.showStartMs;
            const auto& showEnd = cellClip->settings.showEndMs;
            // A missing show bound falls back to the in point or the end, and both are kept inside
            // the clip. For a clip from 5000 to 65000, bounds of 2000 and 90000 become 5000 and
            // 65000. Clamping the stop from start upwards keeps the range from running backwards:
            // 30000 and 10000 give 30000 for both.
            if ((showStart || showEnd) && in < end) {
                const qint64 low = std::max<qint64>(in, 0);
                const qint64 start = std::clamp<qint64>(showStart ? *showStart : in, low, end);
                const qint64 stop = std::clamp<qint64>(showEnd ? *showEnd : end, start, end);
                info.range = ProgramInOutRange{start, stop, true};
            }
            // Only a deck following the row on air is compared with its timeline, as a solo does
            // not run on the on-air time. The timeline counts OUT 1 as column 0, hence deck + 1.
            if (!info.solo && elapsed >= 0 && timeline.columns[deck + 1].present) {
                const plovis::DeckFollowPlan plan = plovis::computeDeckFollowPlan(timeline, deck + 1, elapsed);
                if (plan.endMs > 0 && timeline.columns[deck + 1].lengthMs > 0)
                    info.durationMs = timeline.columns[deck + 1].lengthMs;
                // While the clip loops, is not due to play or has no deck position, the planned
                // position replaces the measured one. A looping clip also loses its show range.
                // The file position set above stays as the deck reported it.
                if (plan.loop || !plan.play || position < 0) {
                    info.positionMs = plan.targetMs;
                    if (plan.loop)
                        info.range = ProgramInOutRange{};
                }
            }
        }
        programPanel->setAuxMonitorInfo(deck, info);
        extraOutputFlags[deck] = active;
        const bool playing = active && state == plovis::AuxOutputDeck::State::Playing;
        // An inactive deck is handed an empty image, which replaces the last picture of a clip
        // that is no longer shown.
        programPanel->setAuxMonitorFrame(deck, active ? auxDeck->grabOutputDeckFrame() : QImage(), playing);
    }
    // Runs on every fifth pass, about twice a second. The counter is raised between the two
    // checks, so the edit panel is refreshed on passes 0, 5 and 10 and the solo labels are
    // repainted on passes 4, 9 and 14, never both in one pass.
    if (multiRowTick % 5 == 0)
        refreshEditRowInfo();
    ++multiRowTick;
    if (multiRowTick % 5 == 0 && anySolo && playlistPanel)
        playlistPanel->repaintItems();
}

// Playout's own playing state is not enough here: the program deck must also have a clip loaded.
bool MultiOutputIntegration::isOnAirClipPlaying() const
{
    ProgramPlayoutController* p = playout();
    return p && p->programDeckClip().loadedClip() && p->isOnAirPlaying();
}

void MultiOutputIntegration::copyMonitorFrames()
{
    if (!multiOutputWindow || !programPanel)
        return;
    for (int deck = 0; deck < 2; ++deck) {
        // The flag dates from the last refreshMonitors pass and can be up to one of its intervals
        // old, so the deck is fetched and tested again and its state is read anew.
        if (!extraOutputFlags[deck])
            continue;
        if (plovis::AuxOutputDeck* auxDeck = multiOutputWindow->outputDeck(deck))
            programPanel->setAuxMonitorFrame(deck, auxDeck->grabOutputDeckFrame(),
                                             auxDeck->state() == plovis::AuxOutputDeck::State::Playing);
    }
}

// The argument goes only to the window. The buttons and the multi mode are worked out from the
// projectAudioOnly callback, so that callback must already report the new state when this is
// called.
void MultiOutputIntegration::applyProjectAudioOnly(bool audioOnly)
{
    if (multiOutputWindow)
        multiOutputWindow->setSuspended(audioOnly);
    updateVideoOutputModeButtons();
    // The routing page's device lists follow the outputs the project now uses.
    if (audioChannelWindow)
        audioChannelWindow->refreshOutputDevices();
}

void MultiOutputIntegration::projectOpened()
{
    // A window created later does not miss this, as it can ask for the current project through its
    // projectPath hook.
    if (multiOutputWindow)
        multiOutputWindow->projectChanged();
}

void MultiOutputIntegration::contentReplaced()
{
    if (multiOutputWindow)
        multiOutputWindow->refreshAssignments();
}

void MultiOutputIntegration::projectSaved(const QString& path)
{
    if (multiOutputWindow)
        multiOutputWindow->retireLegacyMultiOutputFile(path);
}

// Only windows that already exist are updated; none is created for a language change.
void MultiOutputIntegration::retranslate()
{
    if (multiOutputWindow)
        multiOutputWindow->retranslate();
    if (audioChannelWindow)
        audioChannelWindow->retranslate();
    if (playlistPanel)
        playlistPanel->repaintItems();
}
