#pragma once

// What the EDIT session's concern objects share. EditSessionController owns every part of it,
// creates it (after the player) before its concerns and destroys it after them; each concern
// gets the one EditSessionContext at construction and reaches the EDIT panel, the playlist
// model, the player and the state of the clip in EDIT only through it. The panel and the model
// are guarded pointers and may die first. GUI thread only.

#include <QLoggingCategory>
#include <QPointer>
#include <QString>

#include <functional>

class EditPanel;
class EditPlayer;
class PlaylistModel;

Q_DECLARE_LOGGING_CATEGORY(lcEditSession)

// The clip in EDIT as every concern sees it. Only the controller's loading, unloading and
// shutdown write it (and the tick, which completes a load).
struct EditClipState
{
    quint64 itemId = 0;  // 0: nothing in EDIT
    QString fileName;    // the file name the status texts show
    bool loading = false;
    // Set while an unload waits for a busy player; the tick completes it.
    quint64 pendingUnloadItemId = 0;
    bool shuttingDown = false;
};

struct EditSessionContext
{
    QPointer<EditPanel> panel;
    QPointer<PlaylistModel> model;
    EditPlayer& player;
    EditClipState& clip;
    // Monotonic milliseconds (the session's Options::clock, or a steady clock).
    std::function<qint64()> clock;

    // Reports: every text goes to lcEditSession; errors and status texts also to the panel's
    // status (which shows errors only), textId errors as the panel's translated message.
    void showError(const QString& text) const;
    void showInfo(const QString& text) const;
    void postError(const char* textId) const;
    qint64 nowMs() const { return clock(); }

    // The clip in EDIT is the one ON AIR.
    bool isEditingOnAirClip() const;
    // Nothing in EDIT may change: no model, settings locked in the model, or the clip ON AIR.
    bool isEditLocked() const;
};
