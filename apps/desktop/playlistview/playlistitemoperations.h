#pragma once

// The clip and playlist actions of ControllerOperations that any control may request (Start and
// End Mode, the fade and crossfade flags, colour, display name, separator, copy and paste of a
// clip's state; create, activate and rename a playlist), bound to PlaylistModel edits. Also the
// readiness test the playout, EDIT and main controllers ask before they use a clip.
//
// Owned by the playlist panel (QObject child); model and operations stay the caller's and must
// outlive the bindings' use or be gone together with them. GUI thread only: construct it on the
// thread of `operations`, otherwise nothing is bound. Once this object is destroyed its bindings
// answer Unavailable; a second instance on the same ControllerOperations binds nothing (the first
// binding of an action stays).

#include "playlist/playlisttypes.h"
#include "playlistview/playlistitemaction.h"

#include <QObject>

#include <optional>

class ControllerOperations;
class PlaylistModel;

// What Copy State takes from a clip and Paste State writes back: these five and nothing else.
struct CopiedItemState {
    PlaylistStartMode startMode = PlaylistStartMode::Pause;
    PlaylistEndMode endMode = PlaylistEndMode::Pause;
    bool fadeInEnabled = false;
    bool fadeOutEnabled = false;
    bool endCrossfadeEnabled = false;

    friend bool operator==(const CopiedItemState&, const CopiedItemState&) = default;
};

class PlaylistItemOperations : public QObject
{
    Q_OBJECT

public:
    PlaylistItemOperations(PlaylistModel* model, ControllerOperations* operations, QObject* parent);

    // False, after emitting actionBlocked(action), while the model analyses the clip; true
    // otherwise (also for ID 0 and unknown IDs).
    bool ensureItemReady(quint64 itemId, PlaylistItemAction action);
    // Takes the clip's state as the copied state, replacing an earlier one; true on success.
    bool copyItemState(quint64 itemId);
    // Writes the copied state over the clip's settings; true when the model accepted them. The
    // copied state stays for further pastes.
    bool pasteItemState(quint64 itemId);
    bool hasCopiedState() const { return copied.has_value(); }
    std::optional<CopiedItemState> copiedState() const { return copied; }

signals:
    // Only from ensureItemReady, just before it answers false.
    void actionBlocked(PlaylistItemAction action);

private:
    enum class FadeFlag { FadeIn, FadeOut, EndCrossfade };

    void bindPlaylistActions(ControllerOperations* operations);
    void bindSettingsActions(ControllerOperations* operations);
    void bindClipActions(ControllerOperations* operations);
    void bindFadeAction(ControllerOperations* operations, int action, FadeFlag flag);

    bool activatePlaylistAt(int position);
    bool createAndActivatePlaylist();
    // Copies the clip's settings, lets `edit` change one field and stores them; false while the
    // clip is analysed, for an unknown clip, or when the model refuses.
    template <typename Edit>
    bool editSettings(quint64 itemId, Edit&& edit);

    PlaylistModel* model = nullptr;
    std::optional<CopiedItemState> copied;
};
