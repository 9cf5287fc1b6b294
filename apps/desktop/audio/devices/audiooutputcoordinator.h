#pragma once

// AudioOutputCoordinator decides where ON AIR audio and EDIT PFL audio go and tells the operator
// when that is not possible. After every device list run it checks the saved ON AIR and PFL
// devices against the list, falls back to the default device when asked to, reports missing
// devices once per appearance, decides whether a requested PFL may start (asking first when PFL
// would play on the ON AIR device), lets the follower move ON AIR audio to the default device and
// reports a failed ON AIR output. It owns its device monitor (no polling), follower and
// default-device watcher. A lost ON AIR output whose list then fails (the sound server went
// away) is reported once; the list is asked again every second, and the first one that succeeds
// reopens the output and restarts the watcher.
//
// It works on objects it does not own: the playlist model (its media availability check),
// the EDIT session controller (PFL on/off and device), the playout controller (the ON AIR audio
// device) and the message centre. They are reached only through the calls named in Outside,
// filled from the objects by the constructor (every call first checks that its object still
// exists), and through their signals (a build without an EDIT session passes nullptr for it):
//   edit:    pflRequested(bool), pflOutputError(QString); setPflEnabled(bool), setPflDeviceId(QString)
//   playout: programAudioOutputError(QString); setProgramAudioDevice(QString), programAudioDevice(),
//            refreshProgramAudioOutput(), isProgramAudioOutputOpen(), programAudioOutputStatusText()
//   info:    pflSameDeviceDecision(bool); showSuccess, systemWarning, systemError,
//            askPflSameDevice(), dismissQuestion() (withdraws an open question without an answer)
// Created by the main controller with its private object as parent. GUI thread only.

#include "audio/audiooutputdevicemonitor.h"
#include "audio/devices/defaultaudiodevicewatcher.h"
#include "audio/devices/programaudiodevicefollower.h"

#include "app/localizedtext.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

class PlaylistModel;

struct PflSameDeviceCombination
{
    QString pflDeviceId;
    QString programDeviceId;
    QString currentProgramDevice;
    QString defaultDeviceId;

    bool operator==(const PflSameDeviceCombination&) const = default;
};

class AudioOutputCoordinator : public QObject
{
    Q_OBJECT

public:
    // The calls on the outside objects; an empty member does nothing (and reads as empty or false).
    struct Outside
    {
        std::function<void(bool enabled)> setPflEnabled;
        std::function<void(const QString& id)> setPflDeviceId;
        std::function<void(const QString& id)> setProgramAudioDevice;
        std::function<QString()> programAudioDevice;
        std::function<void()> refreshProgramAudioOutput;
        std::function<bool()> isProgramAudioOutputOpen;
        std::function<QString()> programAudioOutputStatusText;
        std::function<void(const QString& source, const LocalizedText& text, const QString& detail)> showSuccess;
        std::function<void(const LocalizedText& text, const QString& detail)> systemWarning;
        std::function<void(const LocalizedText& text, const QString& detail)> systemError;
        std::function<void()> askPflSameDevice;
        std::function<void()> withdrawQuestion;
    };

    // Runs something later on the GUI thread (the follower's 500 ms re-poll).
    using Scheduler = std::function<void(int delayMs, std::function<void()> task)>;

    // Tests replace the device list program, the default-device notifications, the follower's
    // clock and the timer.
    struct Options
    {
        QString listProgram;
        plovis::platform::DefaultDeviceNotificationsFactory notifications;
        ProgramAudioDeviceFollower::Clock clock;
        Scheduler schedule;
    };

    static constexpr int kFollowerRetryMs = 500;
    // While the ON AIR output is lost and the sound server lists nothing, the list is asked again
    // this often; the first list that succeeds reopens the output.
    static constexpr int kServerRetryMs = 1000;
    // A stream moved off its listed ON AIR device is opened there again at most once in this
    // time.
    static constexpr int kMovedBackRepeatMs = 10000;

    template <class EditSession, class Playout, class Info>
    AudioOutputCoordinator(PlaylistModel* model, EditSession* edit, Playout* playout, Info* info,
                           QObject* parent = nullptr, Options options = {});
    template <class Playout, class Info>
    AudioOutputCoordinator(PlaylistModel* model, std::nullptr_t edit, Playout* playout, Info* info,
                           QObject* parent = nullptr, Options options = {});
    ~AudioOutputCoordinator() override;

    // Applies the saved ON AIR and PFL devices again (after a settings import) and lists.
    void reloadSavedOutputs();
    // The settings dialog chose (and stored) a new ON AIR device. No list run.
    void setProgramOutputDevice(const QString& id);
    // The settings dialog chose (and stored) a new PFL device; lists.
    void setEditPflOutputDevice(const QString& id);
    // From now on every handler returns at once; stops the watcher and the monitor.
    void shutdown();
    bool isDeviceListIdle() const;
    // The ON AIR output was lost and the sound server has not listed its devices since.
    bool isWaitingForSoundServer() const { return waitingForServer; }

    AudioOutputDeviceMonitor* deviceMonitor() const { return monitor; }
    ProgramAudioDeviceFollower* deviceFollower() const { return follower; }
    DefaultAudioDeviceWatcher* defaultDeviceWatcher() const { return watcher; }

signals:
    // The fallback changed the saved ON AIR device id (to the default device).
    void savedAudioOutputsChanged();
    // The follower recommends a restart of the ON AIR output.
    void programAudioDeviceChanged(bool followed);

private:
    AudioOutputCoordinator(Outside outside, QObject* parent, Options options);
    template <class Playout, class Info>
    static Outside outsideOf(Playout* playout, Info* info);
    template <class EditSession>
    static Outside withEditCalls(Outside calls, EditSession* edit);
    template <class Playout>
    void connectPlayout(PlaylistModel* model, Playout* playout);
    template <class Info>
    void connectInfo(Info* info);
    void connectFollower();
    void connectPlaylistModel(PlaylistModel* model);

    void handleProgramAudioOutputError(const QString& detail);
    void handlePflOutputError(const QString& message);
    void checkOutputs(bool success);
    void retryListLater();
    void handlePflRequested(bool enabled);
    void handlePflSameDeviceDecision(bool accepted);
    void clearPendingPflState();
    void announceOutputSelection(bool isProgram, const QString& id);
    void reportFailedList(const std::optional<QString>& pflError, const std::optional<QString>& programError,
                          const std::optional<QString>& pflRequest);
    ProgramOutputSettings currentProgramOutputSettings() const;

    void setPflEnabled(bool enabled);
    QString currentProgramDevice() const;
    void warn(const LocalizedText& text, const QString& detail = QString());
    void fail(const LocalizedText& text, const QString& detail = QString());

    Outside outside;
    AudioOutputDeviceMonitor* monitor = nullptr;
    ProgramAudioDeviceFollower* follower = nullptr;
    DefaultAudioDeviceWatcher* watcher = nullptr;
    QSet<QString> reportedProblems;
    QString lastFailureKey;
    std::optional<QString> pflRequest;
    std::optional<PflSameDeviceCombination> pendingConfirmation;
    std::optional<PflSameDeviceCombination> acceptedCombination;
    std::optional<QString> pflError;
    std::optional<QString> programError;
    QString lastProgramDevice;
    bool shutDown = false;
    bool waitingForServer = false;
    bool serverRetryScheduled = false;
    QElapsedTimer sinceMovedBack;
    Scheduler schedule;
};

template <class EditSession>
AudioOutputCoordinator::Outside AudioOutputCoordinator::withEditCalls(Outside calls, EditSession* edit)
{
    if (edit) {
        QPointer<EditSession> e(edit);
        calls.setPflEnabled = [e](bool enabled) { if (e) e->setPflEnabled(enabled); };
        calls.setPflDeviceId = [e](const QString& id) { if (e) e->setPflDeviceId(id); };
    }
    return calls;
}

template <class Playout, class Info>
AudioOutputCoordinator::Outside AudioOutputCoordinator::outsideOf(Playout* playout, Info* info)
{
    Outside calls;
    if (playout) {
        QPointer<Playout> p(playout);
        calls.setProgramAudioDevice = [p](const QString& id) { if (p) p->setProgramAudioDevice(id); };
        calls.programAudioDevice = [p] { return p ? QString(p->programAudioDevice()) : QString(); };
        calls.refreshProgramAudioOutput = [p] { if (p) p->refreshProgramAudioOutput(); };
        calls.isProgramAudioOutputOpen = [p] { return p && p->isProgramAudioOutputOpen(); };
        calls.programAudioOutputStatusText = [p] { return p ? QString(p->programAudioOutputStatusText()) : QString(); };
    }
    if (info) {
        QPointer<Info> i(info);
        calls.showSuccess = [i](const QString& source, const LocalizedText& text, const QString& detail) {
            if (i) i->showSuccess(source, text, detail);
        };
        calls.systemWarning = [i](const LocalizedText& text, const QString& detail) { if (i) i->systemWarning(text, detail); };
        calls.systemError = [i](const LocalizedText& text, const QString& detail) { if (i) i->systemError(text, detail); };
        calls.askPflSameDevice = [i] { if (i) i->askPflSameDevice(); };
        calls.withdrawQuestion = [i] { if (i) i->dismissQuestion(); };
    }
    return calls;
}

template <class Playout>
void AudioOutputCoordinator::connectPlayout(PlaylistModel* model, Playout* playout)
{
    connectPlaylistModel(model);
    if (playout)
        connect(playout, &Playout::programAudioOutputError, this, &AudioOutputCoordinator::handleProgramAudioOutputError);
    connect(monitor, &AudioOutputDeviceMonitor::refreshed, this, &AudioOutputCoordinator::checkOutputs);
}

template <class Info>
void AudioOutputCoordinator::connectInfo(Info* info)
{
    if (info)
        connect(info, &Info::pflSameDeviceDecision, this, &AudioOutputCoordinator::handlePflSameDeviceDecision);
}

template <class EditSession, class Playout, class Info>
AudioOutputCoordinator::AudioOutputCoordinator(PlaylistModel* model, EditSession* edit, Playout* playout, Info* info,
                                               QObject* parent, Options options)
    : AudioOutputCoordinator(withEditCalls(outsideOf(playout, info), edit), parent, std::move(options))
{
    // The delegated constructor made the follower and watcher connections and started the
    // watcher; the outside signals follow in their order.
    connectPlayout(model, playout);
    if (edit) {
        connect(edit, &EditSession::pflRequested, this, &AudioOutputCoordinator::handlePflRequested);
        connect(edit, &EditSession::pflOutputError, this, &AudioOutputCoordinator::handlePflOutputError);
    }
    connectInfo(info);
}

template <class Playout, class Info>
AudioOutputCoordinator::AudioOutputCoordinator(PlaylistModel* model, std::nullptr_t, Playout* playout, Info* info,
                                               QObject* parent, Options options)
    : AudioOutputCoordinator(outsideOf(playout, info), parent, std::move(options))
{
    connectPlayout(model, playout);
    connectInfo(info);
}
