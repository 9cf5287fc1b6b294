#pragma once

// The one way the controller program ends. A close of either top-level window is intercepted
// (handleClose): the operator confirms while a clip is ON AIR and may save unsaved project
// changes, then beginShutdown stops every input and worker in a fixed order and saves the
// previous session, and a 25 ms poll waits until every worker is idle, finishes the log and
// closes the controller window, which ends the event loop. prepareTeardown is the short form
// without questions or waiting, run when the composition root or a window is destroyed.
// A service whose callbacks are left empty (a root without it, as in tests) is skipped.
//
// Created and used by MainController::Impl on the GUI thread.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class BackgroundIoQueue;
class ControllerOperations;
class MediaThumbnailer;
class PlaylistModel;
class QCloseEvent;
class QWidget;

class OrderlyShutdown : public QObject
{
public:
    struct Services
    {
        QPointer<QWidget> programWindow;
        QPointer<QWidget> controllerWindow;
        ControllerOperations* operations = nullptr; // owned by the composition root, outlives this
        PlaylistModel* playlistModel = nullptr;     // likewise
        BackgroundIoQueue* ioQueue = nullptr;       // likewise
        // The project questions and the restore pipeline (projects and restore).
        std::function<bool()> confirmUnsavedProject;
        std::function<void()> abandonPendingRestore;
        std::function<void()> savePreviousSession;
        // The program playout: told to shut down on the first poll tick (and by prepareTeardown;
        // safe to repeat), and confirmed stopped before the poll may finish.
        std::function<void()> shutdownPlayout;
        std::function<bool()> isPlayoutShutdownConfirmed;
        // Audio output management: stopped when the shutdown begins (and by prepareTeardown);
        // its device list run must have ended before the poll may finish.
        std::function<void()> shutdownAudioOutputs;
        std::function<bool()> isAudioDeviceListIdle;
        // The media import queue: refuses and cancels everything when the shutdown begins; its
        // probe thread must have returned before the poll may finish.
        std::function<void()> shutdownImports;
        std::function<bool()> isImportQueueIdle;
        // The switcher: shut down with the other services (never waited for there); its worker
        // thread must have ended before the poll may finish.
        std::function<void()> shutdownSwitcher;
        std::function<bool()> isSwitcherWorkerStopped;
        // The EDIT session: told to shut down on the first poll tick right after the playout,
        // released for good by prepareTeardown; its player and PFL output must have ended
        // before the poll may finish.
        std::function<void()> shutdownEditSession;
        std::function<bool()> isEditSessionShutDown;
        std::function<void()> finalShutdownEditSession;
    };

    explicit OrderlyShutdown(Services services);
    ~OrderlyShutdown() override;

    // A close event of a watched top-level window. True when the event was consumed (ignored);
    // false lets the window close, which happens only once the shutdown is complete.
    bool handleClose(QCloseEvent* event);

    // The questions a close asks (a clip ON AIR, unsaved project changes); true when the operator
    // lets the program end, and at once once the shutdown has started. A close arriving while
    // they are open is ignored.
    bool confirmClose();

    // Starts the orderly shutdown; only the first call has an effect.
    void beginShutdown();
    // Stops the services again without asking or waiting; safe to repeat, also after beginShutdown.
    void prepareTeardown();

    // The program that runs once the shutdown has completed, when a relaunch was requested.
    void setRelaunchProgram(std::function<void()> relaunch) { relaunchProgram = std::move(relaunch); }
    // Stops the macro runner: when the shutdown begins and in every teardown.
    void setStopMacros(std::function<void()> stop) { stopMacros = std::move(stop); }
    // Stops the sync link (once; later calls do nothing): first when the shutdown begins and in
    // every teardown, so the peer is told before anything else stops. Unset without sync.
    void setStopSync(std::function<void()> stop) { stopSync = std::move(stop); }
    // Stops Stream Deck control for good: when the shutdown begins and in every teardown.
    void setStopMidi(std::function<void()> stop) { stopMidi = std::move(stop); }
    void setStopStreamDeck(std::function<void()> stop) { stopStreamDeck = std::move(stop); }
    // The preview output: shut down when the shutdown begins and in every teardown.
    void setStopPreviewOutput(std::function<void()> stop) { stopPreviewOutput = std::move(stop); }
    // The extra outputs OUT2 and OUT3: stopped for good when the shutdown begins and in every
    // teardown, so no full-screen output outlives the orderly part.
    void setStopExtraOutputs(std::function<void()> stop) { stopExtraOutputs = std::move(stop); }
    // The network video: stopped when the shutdown begins (and by prepareTeardown); its worker
    // must have ended before the poll may finish.
    void setNetworkVideo(std::function<void()> stop, std::function<bool()> workerFinished)
    {
        stopNetworkVideo = std::move(stop);
        isNetworkVideoWorkerFinished = std::move(workerFinished);
    }
    // The preview guide overlays: stopped with the previews (and by prepareTeardown).
    void setStopPreviewGuides(std::function<void()> stop) { stopPreviewGuides = std::move(stop); }
    // The run's last records, written once every worker is idle, right before the log finishes
    // (the event loop, and with it aboutToQuit, ends only after the log has).
    void setWriteFinalRecords(std::function<void()> write) { writeFinalRecords = std::move(write); }
    // Before beginShutdown: the completed poll starts the program again.
    void requestRelaunch() { relaunchRequested = true; }
    bool isRelaunchRequested() const { return relaunchRequested; }

    bool isStarted() const { return shutdownStarted; }
    bool isComplete() const { return shutdownComplete; }
    // True while a close is being asked about (the questions of handleClose are open).
    bool isClosePending() const { return closePending; }

private:
    void pollShutdown();
    bool workersIdle();
    bool confirmQuitWhileOnAir();

    Services services;
    QTimer shutdownPollTimer;
    bool shutdownStarted = false;
    bool shutdownServicesStopped = false;
    // Every thumbnailer told to shut down; the poll waits for each one that still exists.
    QList<QPointer<MediaThumbnailer>> shutdownThumbnailers;
    bool playoutStopLogged = false;
    bool editStopLogged = false;
    bool shutdownComplete = false;
    bool closePending = false;
    bool relaunchRequested = false;
    std::function<void()> relaunchProgram;
    std::function<void()> writeFinalRecords;
    std::function<void()> stopMacros;
    std::function<void()> stopSync;
    std::function<void()> stopMidi;
    std::function<void()> stopStreamDeck;
    std::function<void()> stopPreviewOutput;
    std::function<void()> stopExtraOutputs;
    std::function<void()> stopNetworkVideo;
    std::function<void()> stopPreviewGuides;
    std::function<bool()> isNetworkVideoWorkerFinished;
    bool networkVideoStopLogged = false;
};

// Test seam: an extra condition the poll waits for (a stand-in for a worker that never becomes
// idle). Empty by default; set before the shutdown begins.
void setShutdownIdleCheckForTests(std::function<bool()> isIdle);
