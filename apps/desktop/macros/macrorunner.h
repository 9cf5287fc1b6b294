#pragma once

// Runs one macro of the playlist document at a time, step by step, against the live playout.
// Every step action is a macro action of ControllerOperations executed with the source "Macro";
// the playout controller answers through finishRequest, interrupt and fail. A 25 ms precise poll
// paces the steps, watches the clock (a gap over 2 s between polls, whatever held the runner up,
// a jump of the wall clock against the monotonic one, a time-zone change pause the macro) and
// times requests out after 30 s. Any other source about to run an ON AIR, audio or macro action, and any
// outside change of a clip the macro refers to, pauses it; a replaced document fails it.
//
// The runner's texts are bilingual literals used whatever the UI language. GUI thread only;
// every connection is direct and re-entrant calls from inside `execute` are expected.

#include "macros/macropreflight.h"
#include "operations/controlleroperations.h"
#include "playlist/macrorecords.h"
#include "playlist/playlisttypes.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class PlaylistModel;

// Time sources of the runner; an empty member falls back to the system date-time or the
// runner's own monotonic timer.
struct MacroClockHooks
{
    std::function<QDateTime()> currentDateTime;
    std::function<qint64()> elapsedMs;
};

class MacroRunner : public QObject
{
    Q_OBJECT

public:
    enum class State { Stopped = 0, Running = 1, Waiting = 2, Paused = 3, Completed = 4, Error = 5 };
    Q_ENUM(State)

    static constexpr int kPollIntervalMs = 25;
    static constexpr qint64 kRequestTimeoutMs = 30000;
    static constexpr qint64 kLateToleranceMs = 1000;
    static constexpr qint64 kMaximumPollGapMs = 2000;
    static constexpr qint64 kMaximumClockSkewMs = 1000;
    static constexpr int kMaximumLogLines = 500;

    MacroRunner(PlaylistModel* model, ControllerOperations* operations, MacroClockHooks hooks,
                QObject* parent = nullptr);
    ~MacroRunner() override;

    // False and nothing changed while active; false in Error when the start checks list issues.
    bool start(const MacroDefinition& macro);
    // The issues that keep a macro from starting, in step order; empty when it may start
    // (MacroPreflight).
    QStringList preflightMacro(const MacroDefinition& macro) const;
    // Applies a clip settings patch at once for the editor, with the source "MacroEditor";
    // refused while a macro is active.
    bool applyItemSettingsNow(quint64 itemId, const QJsonObject& settingsPatch, QString* error = nullptr);

    // Whether the step may act now; cue, take and itemSettings steps look at their clip.
    bool checkStepTarget(const MacroStep& step, QString* error, bool checkSettings) const;
    // The deadline of the take at `index` (a take with requireReady runs only within 1 s after
    // it); invalid when it has none.
    static QDateTime scheduledTakeTime(const MacroDefinition& macro, int index);

    bool isActive() const;
    State state() const { return state_; }
    int currentStepIndex() const { return currentIndex_; }
    MacroDefinition macro() const { return macro_; }
    QStringList logLines() const { return logLines_; }
    qint64 remainingWaitMs() const;
    QString stateText() const;

signals:
    void stateChanged();
    void progressChanged();
    void logAdded(QString line);

public slots:
    void pause();
    void resume();
    void stop();
    void poll();
    void finishRequest(quint64 requestId, bool success, QString detail);
    void interrupt(QString reason);
    void fail(QString reason);
    // The playout's reason for refusing the pending request, given while the request is made;
    // it follows "Playout request rejected" in the message.
    void noteRequestRefusal(quint64 requestId, QString reason);
    // Nothing in the program calls this: the playout controller reports selection-driven
    // standby changes itself through its intervention signal.
    void selectionChanged();

private:
    QDateTime currentDateTime() const;
    qint64 elapsedMs() const;
    void setState(State state);
    void dispatchStep();
    // The poll runs every 25 ms; a delay or waitUntil also gets a single shot on its due time,
    // which polls then, and the end of a wait a shot at once, which dispatches the next step.
    void armDueTimer();
    void completeStep();
    void cancelRequests();
    void appendLog(const QString& text);
    void snapshotReferencedItems();
    bool isReferencedItem(quint64 itemId) const;
    void onReferencedItemChanged(quint64 itemId);
    void onOperationAboutToExecute(ControllerOperations::Action action, const QVariantList& arguments,
                                   const QString& source);
    ControllerOperations::Status executeMacroAction(ControllerOperations::Action action,
                                                    const QVariantList& arguments);

    QPointer<PlaylistModel> model_;
    QPointer<ControllerOperations> operations_;
    std::function<QDateTime()> currentDateTimeHook_;
    std::function<qint64()> elapsedMsHook_;
    QElapsedTimer monotonicTimer_;
    QTimer pollTimer_;
    QTimer dueTimer_;
    MacroDefinition macro_;
    State state_ = State::Stopped;
    State resumeState_ = State::Running;
    int currentIndex_ = -1;
    quint64 requestCounter_ = 0;
    quint64 pendingRequestId_ = 0;
    qint64 requestStartedMs_ = 0;
    qint64 delayDeadlineMs_ = 0;
    qint64 pausedRemainingMs_ = 0;
    bool dispatched_ = false;
    bool dispatching_ = false;
    bool ownChange_ = false;
    bool manualWaitPending_ = false;
    QDateTime lastWallClock_;
    qint64 lastPollMs_ = 0;
    QHash<quint64, PlaylistItem> snapshot_;
    MacroPreflight preflight_;
    QString message_;
    QString requestRefusal_;
    QStringList logLines_;
};
