/*
 * Steps one deck's clip through its phases and answers what follows each pass. The usual order is
 * load, start, then completePass at the end of each pass until it answers something other than
 * Repeat. After load, the model record is fetched again by the snapshot's ID whenever a setting is
 * needed. The pass count links the methods: completePass raises it, endActionOf compares it with
 * the repeat count, and load, clear and a replay from Held set it to zero.
 */
#include "playlist/deckclipstate.h"

#include "playlist/playlistmodel.h"

PlaylistEndMode endActionAfterRepeats(PlaylistRepeatEndMode repeatEndMode)
{
    switch (repeatEndMode) {
    case PlaylistRepeatEndMode::Stop:
        return PlaylistEndMode::Stop;
    case PlaylistRepeatEndMode::Pause:
        return PlaylistEndMode::Pause;
    case PlaylistRepeatEndMode::Next:
        return PlaylistEndMode::Next;
    case PlaylistRepeatEndMode::Goto:
        return PlaylistEndMode::Goto;
    }
    return PlaylistEndMode::Pause;
}

DeckClipState::DeckClipState(PlaylistModel* model)
    : m_model(model)
{
}

bool DeckClipState::load(quint64 itemId)
{
    const std::optional<PlaylistItem> item =
        (m_model && itemId != 0) ? m_model->item(itemId) : std::nullopt;
    if (!item || item->filePath.isEmpty()) {
        m_snapshot.reset();
        m_completedPasses = 0;
        m_phase = DeckClipPhase::Invalid;
        return false;
    }
    m_snapshot = DeckClipSnapshot{item->id, item->filePath, item->settings.inPointMs,
                                  item->settings.outPointMs};
    m_completedPasses = 0;
    m_phase = DeckClipPhase::Loaded;
    return true;
}

std::optional<PlaylistStartMode> DeckClipState::start()
{
    if (m_phase != DeckClipPhase::Loaded)
        return std::nullopt;
    const std::optional<PlaylistItem> item = lookUp();
    if (!item) {
        // The snapshot stays, so loadedClip still tells what had been loaded.
        m_phase = DeckClipPhase::Invalid;
        return std::nullopt;
    }
    m_phase = DeckClipPhase::Playing;
    return item->settings.startMode;
}

// A vanished clip gives no answer here but leaves the phase at Playing; completePass is what turns
// it Invalid.
std::optional<PlaylistEndMode> DeckClipState::endAction() const
{
    if (m_phase != DeckClipPhase::Playing)
        return std::nullopt;
    const std::optional<PlaylistItem> item = lookUp();
    if (!item)
        return std::nullopt;
    return endActionOf(*item);
}

std::optional<PlaylistEndMode> DeckClipState::completePass()
{
    if (m_phase != DeckClipPhase::Playing)
        return std::nullopt;
    const std::optional<PlaylistItem> item = lookUp();
    if (!item) {
        m_phase = DeckClipPhase::Invalid;
        return std::nullopt;
    }
    // Must come before the count is raised, because endActionOf adds the running pass itself. With
    // repeatCount 3 the counts 0 and 1 give Repeat and 2 gives the repeat end mode; raising first
    // would end the clip after two passes.
    const PlaylistEndMode action = endActionOf(*item);
    // The last counted pass is counted too, so repeatPass shows it once the clip is held.
    if (item->settings.endMode == PlaylistEndMode::Repeat
        && m_completedPasses < kMaxCompletedPasses)
        ++m_completedPasses;
    // Next and Goto also end in Held; moving to another clip is left to the caller.
    m_phase = action == PlaylistEndMode::Repeat ? DeckClipPhase::Playing : DeckClipPhase::Held;
    return action;
}

bool DeckClipState::hold()
{
    if (!isArmed())
        return false;
    m_phase = DeckClipPhase::Held;
    return true;
}

// The model is not consulted, so a clip that has vanished is noticed only when the pass completes.
bool DeckClipState::replay()
{
    if (!m_snapshot)
        return false;
    switch (m_phase) {
    case DeckClipPhase::Held:
        // Playing again after a stop starts the repeats afresh; after Completed they carry on.
        m_completedPasses = 0;
        m_phase = DeckClipPhase::Playing;
        return true;
    case DeckClipPhase::Loaded:
    case DeckClipPhase::Playing:
    case DeckClipPhase::Completed:
        m_phase = DeckClipPhase::Playing;
        return true;
    case DeckClipPhase::Idle:
    case DeckClipPhase::Invalid:
        break;
    }
    return false;
}

// The pass count is kept, unlike in load.
bool DeckClipState::rearm()
{
    if (!isArmed())
        return false;
    m_phase = DeckClipPhase::Loaded;
    return true;
}

void DeckClipState::markCompleted()
{
    if (m_snapshot)
        m_phase = DeckClipPhase::Completed;
}

void DeckClipState::invalidate()
{
    m_phase = DeckClipPhase::Invalid;
}

void DeckClipState::clear()
{
    m_snapshot.reset();
    m_completedPasses = 0;
    m_phase = DeckClipPhase::Idle;
}

int DeckClipState::repeatPass() const
{
    if (!m_snapshot)
        return 0;
    // During the third pass two are completed and the answer is 3; if hold interrupts that pass it
    // drops to 2. A clip that does not repeat shows 1 while Playing and 0 once held, since its
    // passes are not counted.
    switch (m_phase) {
    case DeckClipPhase::Playing:
        return qMin(m_completedPasses + 1, kMaxCompletedPasses);
    case DeckClipPhase::Held:
    case DeckClipPhase::Completed:
        return m_completedPasses;
    case DeckClipPhase::Idle:
    case DeckClipPhase::Loaded:
    case DeckClipPhase::Invalid:
        break;
    }
    return 0;
}

const DeckClipSnapshot* DeckClipState::loadedClip() const
{
    return m_snapshot ? &*m_snapshot : nullptr;
}

std::optional<PlaylistItem> DeckClipState::lookUp() const
{
    if (!m_model || !m_snapshot)
        return std::nullopt;
    return m_model->item(m_snapshot->id);
}

// The comparison is >= because the repeat count can be lowered during playback: with three passes
// done and the count cut from 5 to 2, 3 + 1 >= 2 ends the clip with the running pass.
PlaylistEndMode DeckClipState::endActionOf(const PlaylistItem& item) const
{
    const PlaylistItemSettings& settings = item.settings;
    // repeatCount is the total number of passes; 0 repeats without end.
    if (settings.endMode == PlaylistEndMode::Repeat && settings.repeatCount != 0
        && m_completedPasses + 1 >= settings.repeatCount)
        return endActionAfterRepeats(settings.repeatEndMode);
    return settings.endMode;
}

// The snapshot alone is not enough, as it can outlive the change to Invalid.
bool DeckClipState::isArmed() const
{
    return m_snapshot && m_phase != DeckClipPhase::Idle && m_phase != DeckClipPhase::Invalid;
}
