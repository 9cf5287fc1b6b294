#include "controller/settingsdialogwiring.h"

#include "audio/devices/audiooutputcoordinator.h"
#include "controller/settingsexchange.h"
#include "hostservices/networktimeclock.h"
#include "midi/midicontrolinput.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "settings/widgets/controllersettingsdialog.h"
#include "streamdeck/streamdeckcontroller.h"

#include <QPointer>
#include <QTimer>

void SettingsDialogWiring::wire(ControllerSettingsDialog* dialog) const
{
    if (!dialog)
        return;
    QPointer<plovis::StreamDeckController> deck(streamDeck ? streamDeck() : nullptr);
    dialog->setStreamDeckController(deck);
    QObject::connect(dialog, &ControllerSettingsDialog::streamDeckSettingsChanged, dialog, [deck] {
        if (deck)
            deck->reloadSettings();
    });
    if (testPatternsChanged)
        QObject::connect(dialog, &ControllerSettingsDialog::testPatternsChanged, dialog, testPatternsChanged);
    QPointer<plovis::MidiControlInput> midi(midiInput ? midiInput() : nullptr);
    dialog->setMidiControlInput(midi);
    QObject::connect(dialog, &ControllerSettingsDialog::midiSettingsChanged, dialog, [midi] {
        if (midi)
            midi->reloadSettings();
    });
    if (reloadShortcuts)
        QObject::connect(dialog, &ControllerSettingsDialog::shortcutsChanged, dialog, reloadShortcuts);
    if (SettingsExchange* exchange = settingsExchange) {
        QObject::connect(dialog, &ControllerSettingsDialog::exportSettingsRequested, exchange,
                         &SettingsExchange::exportSettingsToFile);
        QObject::connect(dialog, &ControllerSettingsDialog::importSettingsRequested, exchange,
                         &SettingsExchange::importSettingsFromDialog);
        QObject::connect(dialog, &ControllerSettingsDialog::settingsReplaced, exchange,
                         &SettingsExchange::applyImportedSettings);
    }
    QPointer<PlaylistPanel> playlist(playlistPanel);
    QPointer<ProgramPanel> program(programPanel);
    QObject::connect(dialog, &ControllerSettingsDialog::timeSettingsChanged, dialog,
                     [playlist, program](bool remainingDefaultChanged) {
                         if (playlist)
                             playlist->applyClockSettings();
                         if (remainingDefaultChanged && program)
                             program->loadRemainingTotalMode();
                     });
    if (plovis::NetworkTimeClock* clock = playlist ? playlist->networkTimeClock() : nullptr) {
        dialog->setTimeSyncInProgress(clock->isSynchronizing(), QString());
        QObject::connect(dialog, &ControllerSettingsDialog::timeSynchronizationRequested, clock,
                         &plovis::NetworkTimeClock::synchronize);
        QObject::connect(clock, &plovis::NetworkTimeClock::synchronizationStarted, dialog,
                         [dialog] { dialog->setTimeSyncInProgress(true, QString()); });
        QObject::connect(clock, &plovis::NetworkTimeClock::synchronizationFinished, dialog,
                         [dialog, clock](bool succeeded) {
                             const char* textId = succeeded              ? "clock.sync.succeeded"
                                                  : clock->isSynchronized() ? "clock.sync.failed_keep_time"
                                                                            : "clock.sync.failed_local_time";
                             dialog->setTimeSyncInProgress(false, qtTrId(textId));
                         });
    }

    if (AudioOutputCoordinator* outputs = audioOutputs ? audioOutputs() : nullptr) {
        QObject::connect(dialog, &ControllerSettingsDialog::programOutputDeviceChanged, outputs,
                         &AudioOutputCoordinator::setProgramOutputDevice);
        QObject::connect(dialog, &ControllerSettingsDialog::editPflOutputDeviceChanged, outputs,
                         &AudioOutputCoordinator::setEditPflOutputDevice);
        QObject::connect(outputs, &AudioOutputCoordinator::savedAudioOutputsChanged, dialog,
                         &ControllerSettingsDialog::reloadAudioOutputSelection);
    }

    const std::function<ProgramPlayoutController*()> playoutOf = playout;
    const auto refresh = [dialog, playoutOf] {
        if (ProgramPlayoutController* controller = playoutOf ? playoutOf() : nullptr)
            dialog->setActiveOutputDevices(controller->programAudioDevice(), controller->programAudioOutputStatusText());
    };
    refresh();
    auto* timer = new QTimer(dialog);
    timer->setInterval(kOutputRefreshMs);
    QObject::connect(timer, &QTimer::timeout, dialog, refresh);
    timer->start();
}
