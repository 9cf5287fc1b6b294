/*
 * Connects the Stream Deck controller to the operator's actions. Of the four callbacks it hands
 * over, one builds a snapshot of the ON AIR, standby and fader state, and the others turn key and
 * dial events into shortcuts or operations under one source name. The panels are looked up through
 * guarded pointers on each call, so a destroyed panel leads to default values or no action instead
 * of a stale access.
 */
#include "controller/streamdeckcontrol.h"

#include "edit/widgets/editpanel.h"
#include "operations/controlleroperations.h"
#include "operations/operationsourcescope.h"
#include "operations/widgets/controllershortcuts.h"
#include "playlist/playlistmodel.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/widgets/programpanel.h"
#include "streamdeck/streamdeckcontroller.h"
#include "streamdeck/streamdeckhid.h"

#include <QFileInfo>

namespace {

constexpr char kSource[] = "STREAMDECK";
// Below -20.0 dB a dial tick moves 3.0 dB, else 1.0 dB (tenths of a dB).
constexpr int kQuietLevel = -200;
constexpr int kQuietStep = 30;
constexpr int kStep = 10;

} // namespace

StreamDeckControl::StreamDeckControl(Services services)
    : StreamDeckControl(std::move(services), plovis::streamDeck::createHidBackend())
{
}

StreamDeckControl::StreamDeckControl(Services services, std::unique_ptr<plovis::streamDeck::Backend> backend)
    : services_(std::move(services))
{
    // The callbacks capture this and read services_, which is initialised before controller_ and
    // destroyed after it. Keep that member order.
    controller_ = std::make_unique<plovis::StreamDeckController>(
        std::move(backend),
        plovis::StreamDeckCallbacks{[this] { return buildStreamDeckState(); },
                                    [this](const QString& id) { triggerStreamDeckAction(id); },
                                    [this](const QString& id, int steps) { stepStreamDeckVolume(id, steps); },
                                    [this](const QString& id) { resetStreamDeckVolume(id); }});
    controller_->reloadSettings();
}

StreamDeckControl::~StreamDeckControl()
{
    // Stops the controller while all members are still alive, so a callback arriving during the
    // stop still finds services_.
    stop();
}

void StreamDeckControl::reloadSettings()
{
    if (controller_)
        controller_->reloadSettings();
}

void StreamDeckControl::stop()
{
    if (controller_)
        controller_->stop();
}

plovis::streamDeck::DeckState StreamDeckControl::buildStreamDeckState() const
{
    plovis::streamDeck::DeckState state;
    ProgramPanel* onAirPanel = services_.programPanel.data();
    PlaylistPanel* playlistPanel = services_.playlistPanel.data();
    // The state is all or nothing here: during shutdown, or with either panel gone, the caller
    // gets a default DeckState.
    if (shuttingDown() || !onAirPanel || !playlistPanel)
        return state;
    state.onAir = onAirPanel->hasMedia();
    state.onAirPlaying = onAirPanel->isPlayActive();
    state.ftbActive = onAirPanel->isFtbActive();
    state.itemMuted = onAirPanel->isItemMuted();
    if (state.onAir)
        state.onAirName = onAirPanel->onAirFileName();
    state.remainingMs = state.onAir ? onAirPanel->onAirRemainingMs() : -1;
    state.itemVolume = onAirPanel->itemFaderValue();
    state.masterVolume = onAirPanel->masterFaderValue();
    // Without an edit panel this reads 0, the same as a fader standing at 0.0 dB.
    state.editVolume = services_.editPanel ? services_.editPanel->nominalFaderValue() : 0;
    // An item id of 0 counts as no selection, which leaves the standby fields at their defaults.
    if (const std::optional<PlaylistItem> selected = playlistPanel->selectedItemInfo(); selected && selected->id != 0) {
        state.standbyName = selected->displayName.isEmpty() ? QFileInfo(selected->filePath).fileName()
                                                            : selected->displayName;
        // Ready needs both tests: the cue may belong to another item than the selected one, and
        // that item's Ready must not show here.
        state.standbyReady = selected->id == services_.playlistModel->cueItemId()
            && services_.playlistModel->cueState() == PlaylistCueState::Ready;
    }
    return state;
}

void StreamDeckControl::triggerStreamDeckAction(const QString& actionId)
{
    // Fetched on each call because the getter may give null before the shortcuts exist or after
    // they are gone.
    ControllerShortcuts* shortcuts = services_.shortcuts ? services_.shortcuts() : nullptr;
    if (shuttingDown() || !shortcuts)
        return;
    if (!shortcuts->trigger(actionId, kSource))
        qWarning("STREAMDECK unknown action %s", qUtf8Printable(actionId));
}

void StreamDeckControl::stepStreamDeckVolume(const QString& dialId, int steps)
{
    ProgramPanel* onAirPanel = services_.programPanel.data();
    if (shuttingDown() || steps == 0 || !onAirPanel)
        return;
    // Left unset on purpose: each branch that goes on assigns it, and an unknown dial, or
    // EditVolume without its panel, returns.
    ControllerOperations::Action action;
    int level = 0;
    if (dialId == QLatin1String("ItemVolume")) {
        action = ControllerOperations::Action::AdjustItemVolume;
        level = onAirPanel->itemFaderValue();
    } else if (dialId == QLatin1String("MasterVolume")) {
        action = ControllerOperations::Action::AdjustMasterVolume;
        level = onAirPanel->masterFaderValue();
    } else if (dialId == QLatin1String("EditVolume") && services_.editPanel) {
        action = ControllerOperations::Action::AdjustEditVolume;
        level = services_.editPanel->nominalFaderValue();
    } else {
        return;
    }
    // The level before the move sets the step for all ticks of the event. At -230, four ticks give
    // 30 * 4 = 120, or 12.0 dB up, though the move crosses -200; at exactly -200, two ticks down
    // give -20, or 2.0 dB.
    const int step = (level < kQuietLevel ? kQuietStep : kStep) * steps;
    services_.operations->executeFrom(kSource, action, step);
}

void StreamDeckControl::resetStreamDeckVolume(const QString& dialId)
{
    // Unlike a step, a reset needs no current level, so no panel is looked up here.
    if (shuttingDown())
        return;
    ControllerOperations::Action action;
    if (dialId == QLatin1String("ItemVolume"))
        action = ControllerOperations::Action::ResetItemVolume;
    else if (dialId == QLatin1String("MasterVolume"))
        action = ControllerOperations::Action::ResetMasterVolume;
    else if (dialId == QLatin1String("EditVolume"))
        action = ControllerOperations::Action::ResetEditVolume;
    else
        return;
    // A named local, so that the source scope lasts until execute has returned.
    const OperationSourceScope scope(kSource);
    services_.operations->execute(action, {});
}
