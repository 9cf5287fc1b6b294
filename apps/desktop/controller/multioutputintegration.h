#pragma once

// The multi-output concern of the composition root: creates the multi-output window one
// event-loop turn after start-up, hands it its hooks into the model, the ON AIR engine and the
// panels, turns the playlist panel into its multi-row form and the ON AIR panel into its MULTI
// layout while multi-deck mode is active, and forwards the ON AIR panel's extra-output controls
// to the decks. Owned by MainController::Impl; GUI thread only.

#include "edit/multirowcontext.h"
#include "multioutput/rowtimeline.h"
#include "playlist/playlisttypes.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class ControllerOperations;
class EditPanel;
class EditSessionController;
class PlaylistModel;
class PlaylistPanel;
class ProgramPanel;
class UserInfoCenter;
class ProgramPlayoutController;
class QMenu;
class QPoint;
class QTimer;
class QWidget;

namespace plovis {
class AudioChannelWindow;
class MultiOutputWindow;
}

// The EDIT clip's MULTI row: its row's timeline and the row's clips (OUT 1, OUT 2, OUT 3; 0 for
// an empty cell). Absent when the row has no extra clip.
std::optional<MultiRowContext> editMultiRowContext(const PlaylistItem& edit, const plovis::RowTimeline& timeline,
                                                   const std::array<quint64, 3>& rowClips);

class MultiOutputIntegration : public QObject
{
public:
    struct Services
    {
        QWidget* controllerWindow = nullptr;
        QWidget* programWindow = nullptr;
        PlaylistModel* model = nullptr;
        PlaylistPanel* playlistPanel = nullptr;
        ProgramPanel* programPanel = nullptr;
        ControllerOperations* operations = nullptr;
        std::function<ProgramPlayoutController*()> playout;
        std::function<QString()> projectPath;
        std::function<bool()> projectAudioOnly;
        // The controller's own removal (with its ON AIR refusal); true when it removed the clip.
        std::function<bool(quint64 itemId)> removeItem;
        // The controller's media intake: a cell's file becomes a clip of that playlist (0: none).
        std::function<quint64(const QString& path, int playlistNumber, bool interactive)> addMediaItem;
        // The EDIT session behind the audio channels window's EDIT column; null without one.
        std::function<EditSessionController*()> editSession;
        // Shows the MULTI row of the EDIT clip; may be null.
        QPointer<EditPanel> editPanel;
    };

    explicit MultiOutputIntegration(Services services, QObject* parent = nullptr);
    ~MultiOutputIntegration() override;

    // Queues the window's creation for the next event-loop turn.
    void scheduleWindowCreation();
    void ensureMultiOutputWindow();
    // Shows, raises and activates the window (created when needed); the settings entry point.
    void showMultiOutputWindow();
    plovis::MultiOutputWindow* window() const;

    // The audio channels window (created on first use), shown on the given tab (0 mixer, 1
    // routing); the settings entry point of the ON AIR panel's channel mixer button.
    plovis::AudioChannelWindow* ensureAudioChannelWindow();
    void showAudioChannelWindow(int tab);

    bool isMultiModeActive() const;
    void updateVideoOutputModeButtons();
    // The leading PC's MULTI mode, from the sync link: creates the window when MULTI is on and
    // switches its mode when it differs.
    void applyPeerMultiMode(bool multi);
    // Called after every change of the window's MULTI mode (the sync runtime sends the project).
    void setMultiModeChangedHook(std::function<void()> hook) { multiModeChanged = std::move(hook); }

    // The project's audio-only flag changed: the extra outputs are suspended while it is set.
    void applyProjectAudioOnly(bool audioOnly);
    void projectOpened();
    void contentReplaced();
    void projectSaved(const QString& path);
    void retranslate();

    // Testing.
    QString columnTitle(int column) const;

private:
    std::function<void()> multiModeChanged;
    void setupMultiRowUi();
    void connectProgramPanel();
    void showMultiRowCellMenu(quint64 rowItemId, int column, const QPoint& globalPosition);
    void addMultiRowMenuTitle(QMenu* menu, int column, quint64 rowItemId, quint64 cellItemId);
    void extendClipMenu(QMenu* menu, quint64 itemId);
    void refreshMonitors();
    // The EDIT clip's MULTI row for the EDIT panel (absent outside a MULTI row).
    void refreshEditRowInfo();
    // Loads a clip into EDIT when the session exists.
    void openInEdit(quint64 itemId);
    void copyMonitorFrames();
    // A clip is loaded on the ON AIR deck and plays.
    bool isOnAirClipPlaying() const;
    bool outputEnabled(int deck) const;
    quint64 nextItemId() const;
    ProgramPlayoutController* playout() const;

    Services services;
    QPointer<QWidget> controllerWindow;
    QPointer<QWidget> programWindow;
    QPointer<PlaylistPanel> playlistPanel;
    QPointer<ProgramPanel> programPanel;
    QPointer<plovis::MultiOutputWindow> multiOutputWindow;
    QPointer<plovis::AudioChannelWindow> audioChannelWindow;
    QTimer* multiRowRefreshTimer = nullptr;
    QTimer* auxMonitorFrameTimer = nullptr;
    std::array<bool, 2> extraOutputFlags{};
    QSet<quint64> multiRowCells;
    int multiRowTick = 0;
    bool multiRowUiReady = false;
};
