#pragma once

// The restart offers of the controller window: after a resume from sleep, a change of the
// display configuration (both from the power and display monitor, which this object owns), a
// loss of the GPU that feeds the ON AIR output or a change of the ON AIR audio device, the
// resume banner "resumeBanner" directly below the menu bar (index 0 of the root layout) names
// the reason and offers Restart and Later.
// Restart asks while a clip is ON AIR, offers to save the project and starts the orderly
// shutdown with a relaunch request; the completed shutdown then calls relaunchProgram, which
// starts this program again on the same project, told to wait for this process to end.
//
// Owned by MainController::Impl; the banner is a child of the controller window and dies with
// it (every offer is then ignored). The GPU check timer (10 s) is this object's child. The
// other components are reached only through the calls in Services. GUI thread only.

#include "hostservices/widgets/powerresumemonitor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class PlaylistModel;
namespace plovis {
class NetworkTimeClock;
}
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The arguments of the new instance: the old ones without the program, every "--wait-pid" and
// "--open-project" (with its value, or in "=" form) and every "--addon-restart…" dropped, then
// "--wait-pid" with pid and, when a project is open, "--open-project" with its path.
QStringList relaunchArguments(const QStringList& argumentsWithoutProgram, qint64 pid, const QString& projectPath);

class RestartOffers : public QObject
{
public:
    struct Services
    {
        QPointer<QWidget> controllerWindow;
        QVBoxLayout* rootLayout = nullptr;  // the window's main layout; the banner goes first
        QPointer<PlaylistModel> playlistModel;
        std::function<bool()> shutdownStarted;
        std::function<bool()> confirmUnsavedProject;
        std::function<QString()> projectPath;  // empty when no project is open
        // Sets the shutdown's relaunch request, then begins the orderly shutdown.
        std::function<void()> beginShutdownWithRelaunch;
        // The GPU loss text at most once per process (reportGpuLoss when empty).
        std::function<QString()> gpuLoss;
        // The clocks of the monitor's suspend gap check (the system's when empty).
        plovis::PowerMonitorSources monitorSources;
        // Synchronised again after every resume (the playlist panel's; none without one).
        QPointer<plovis::NetworkTimeClock> networkClock;
    };

    static constexpr int kGpuLossCheckIntervalMs = 10000;

    explicit RestartOffers(Services services, QObject* parent = nullptr);
    ~RestartOffers() override;

    // Once: builds the hidden banner, inserts it into the root layout, creates the power and
    // display monitor and starts the GPU check.
    void buildResumeBanner();
    // The reason text by precedence and the buttons (hidden after Later); also on a language change.
    void updateResumeBanner();
    // The 10 s check: a GPU loss that reportGpuLoss has not told before is offered.
    void offerRestartAfterGpuLoss();
    // A resume from sleep: the resume message, unless a GPU or audio reason stays in force.
    void offerRestartAfterResume();
    // A display change: the display message, unless another reason is on show.
    void offerRestartAfterDisplayChange();
    // The ON AIR audio device changed (AudioOutputCoordinator::programAudioDeviceChanged);
    // followed: ON AIR audio moved on to the new default device.
    void offerRestartAfterAudioChange(bool followed);
    // Later: the banner stays with its postponed text and without buttons until the next offer.
    void postponeRestart();
    // Restart: the ON AIR question, the unsaved-project question, then the shutdown.
    void requestPowerRestart();

    // Starts the program file with relaunchArguments from the working directory, detached. On
    // failure a warning and a modal message box; the caller's shutdown ends as usual.
    static bool relaunchProgram(const QString& program, const QStringList& arguments);
    // The running program again, with this process's arguments and the given project.
    static bool relaunchThisProgram(const QString& projectPath);

    QWidget* banner() const { return resumeBanner; }
    plovis::PowerResumeMonitor* resumeMonitor() const { return resumeMonitor_; }
    QTimer* gpuLossCheckTimer() { return &gpuLossCheckTimer_; }

private:
    bool offersIgnored() const;
    void showBanner();

    Services services;
    QPointer<QWidget> resumeBanner;
    QPointer<QLabel> resumeMessageLabel;
    QPointer<QPushButton> resumeRestartButton;
    QPointer<QPushButton> resumeLaterButton;
    QTimer gpuLossCheckTimer_;
    plovis::PowerResumeMonitor* resumeMonitor_ = nullptr;
    bool resumeRestartPostponed = false;
    bool resumeDisplayChanged = false;
    bool resumeGpuLost = false;
    bool resumeAudioChanged = false;
    bool resumeAudioFollowed = false;
};
