#pragma once

// The controller's trail in the application log, so that a show can be followed afterwards:
// ITEM records of every clip when it is added, replaced, reset or changed (a burst of changes to
// one clip gives one record 250 ms after its last change), "ITEM added / removed / replaced",
// STATE for the ON AIR, CUE, EDIT and DSK clips, MENU for every menu entry chosen, and the
// DEBUG snapshot when Debug Mode is switched on, and SETTINGS with the transferable settings
// whenever they changed (checked every diagnostics tick, and once more at quit). Records are Qt info messages of the default
// category composed by Qt's debug stream (text values quoted and escaped, so a name with quotes
// or a line feed stays one record). Nothing here changes program state.
//
// Owned by MainController::Impl; GUI thread only.

#include "playlist/playlisttypes.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>

class PlaylistModel;
class ProgramPlayoutController;
class QAction;
class QMenuBar;
class QTimer;

// The ITEM record's text for a clip.
QString itemRecordText(const PlaylistItem& item);

class ControllerDiagnostics : public QObject
{
public:
    static constexpr int kItemRecordQuietMs = 250;

    struct Services
    {
        PlaylistModel* model = nullptr;
        // The playout controller, when there is one (the OUTPUT line's device and status).
        std::function<ProgramPlayoutController*()> playout;
    };

    explicit ControllerDiagnostics(Services services, QObject* parent = nullptr);
    ~ControllerDiagnostics() override;

    // The model's clip and state signals, in the order the records must come out.
    void connectModel();
    // The Debug Mode entry below the menu bar, and MENU records on every entry there now.
    void connectMenus(QMenuBar* menuBar);

    void logItemRecord(quint64 itemId) const;
    void scheduleItemRecord(quint64 itemId);
    void dropItemRecordTimer(quint64 itemId);
    void logAllItemRecords() const;
    void logItemAdded(quint64 itemId) const;
    void logItemRemoved(quint64 itemId, int previousRow) const;
    void logItemReplaced(quint64 itemId) const;
    // tag: "ON_AIR", "CUE", "EDIT" or "DSK".
    void logStateRecord(const char* tag, quint64 previousItemId, quint64 currentItemId) const;
    void logMenuRecord(const QAction* action, bool checked) const;
    void logDebugSnapshot(bool checked) const;
    // SETTINGS and the settings file's transferable settings as compact JSON (secrets redacted),
    // when they differ from `remembered`, which then takes them.
    void logSettingsIfChanged(QJsonObject& remembered) const;
    // The check on every tick of the timer, and once more at quit (logSettingsAtQuit, also on
    // aboutToQuit) with a snapshot of its own that the ticks never update, so quitting always
    // writes the settings of that moment.
    void connectSettingsChecks(QTimer* diagnosticsTimer);
    void logSettingsAtQuit() { logSettingsIfChanged(quitSettings); }

    // Clips with a pending or spent debounce timer (each kept for the clip's next change).
    qsizetype itemTimerCount() const { return itemLogTimers.size(); }
    bool hasPendingItemRecord(quint64 itemId) const;

private:
    Services services;
    QHash<quint64, QTimer*> itemLogTimers;
    QJsonObject tickSettings;
    QJsonObject quitSettings;
};
