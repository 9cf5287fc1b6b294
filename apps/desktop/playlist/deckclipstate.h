#pragma once

// Sequencing of the clip on one playout deck: what was loaded, which pass runs, and what happens
// when a pass ends (repeat, or the clip's End Mode). The ON AIR playout holds one instance for the
// PROGRAM deck and one for the DSK layer, both reading the one PlaylistModel. GUI thread only.
//
// The loaded file and its In/Out points are frozen at load; Start Mode, End Mode, repeat count and
// repeat end mode are read live from the model, so a change while the clip plays takes effect at
// the end of the running pass.

#include "playlist/playlisttypes.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <optional>

class PlaylistModel;

enum class DeckClipPhase : qint32 {
    Idle = 0,       // nothing loaded
    Loaded = 1,     // loaded, not yet started
    Playing = 2,    // a pass runs
    Held = 3,       // stopped after a non-repeating pass or a playback fault; still loaded
    Completed = 4,  // the deck is done with the clip
    Invalid = 5,    // loading failed, or the clip vanished from the model
};

// What a deck loaded, copied from the clip record at load.
struct DeckClipSnapshot {
    quint64 id = 0;
    QString filePath;  // never empty
    qint64 inPointMs = 0;
    std::optional<qint64> outPointMs;

    friend bool operator==(const DeckClipSnapshot&, const DeckClipSnapshot&) = default;
};

// The end action once a clip's repeats are used up; an unknown value pauses.
PlaylistEndMode endActionAfterRepeats(PlaylistRepeatEndMode repeatEndMode);

class DeckClipState {
public:
    static constexpr int kMaxCompletedPasses = 9999;

    // `model` may be null and may be destroyed first: the clip then reads as absent.
    explicit DeckClipState(PlaylistModel* model);

    // A plain member of its owner; never copied.
    DeckClipState(const DeckClipState&) = delete;
    DeckClipState& operator=(const DeckClipState&) = delete;

    // Replaces whatever was loaded, in any phase: Loaded on success; Invalid without a snapshot
    // when the model is gone, the ID is 0 or the clip is missing or has no file.
    bool load(quint64 itemId);
    // Loaded only: Playing with the clip's current Start Mode, or Invalid when the clip is gone.
    std::optional<PlaylistStartMode> start();
    // Playing only: what the running pass will end with, without changing anything.
    std::optional<PlaylistEndMode> endAction() const;
    // A pass has ended. Playing only: Playing again for Repeat, else Held; Invalid (and no
    // answer) when the clip is gone.
    std::optional<PlaylistEndMode> completePass();
    bool hold();
    bool replay();
    bool rearm();
    void markCompleted();
    // Keeps the snapshot.
    void invalidate();
    void clear();

    DeckClipPhase phase() const { return m_phase; }
    // The running pass while Playing (1-based), the passes done when Held or Completed, else 0;
    // never above kMaxCompletedPasses.
    int repeatPass() const;
    // Null when nothing is loaded; valid until the next load or clear.
    const DeckClipSnapshot* loadedClip() const;

private:
    // The loaded clip's current record; empty without a model or a snapshot, or when it is gone.
    std::optional<PlaylistItem> lookUp() const;
    PlaylistEndMode endActionOf(const PlaylistItem& item) const;
    bool isArmed() const;

    QPointer<PlaylistModel> m_model;  // not owned
    DeckClipPhase m_phase = DeckClipPhase::Idle;
    std::optional<DeckClipSnapshot> m_snapshot;
    int m_completedPasses = 0;  // passes ended under End Mode Repeat, 0..kMaxCompletedPasses
};

Q_DECLARE_METATYPE(DeckClipPhase)
