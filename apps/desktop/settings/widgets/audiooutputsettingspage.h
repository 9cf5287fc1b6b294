#pragma once

// The audio output page of the settings dialog: the ON AIR and EDIT PFL devices, what the ON AIR
// output does when its device is missing or the default device changes, the state of the ON AIR
// output, and the unit, reference level and sound pressure of every level meter. Every control
// stores at once through the audio accessors; a stored device is announced with the two signals
// and applied by the dialog's owner. Device ids and names come from outside and are shown as
// plain text. GUI thread only.

#include "audio/audiooutputdevice.h"

#include <QList>
#include <QString>
#include <QWidget>

class AudioOutputDeviceMonitor;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QVBoxLayout;

class AudioOutputSettingsPage : public QWidget
{
    Q_OBJECT

public:
    // listProgram: the device list program of the page's own monitor (empty: the default one).
    explicit AudioOutputSettingsPage(QWidget* parent = nullptr, const QString& listProgram = QString());

    // Re-reads both stored device ids and refills the boxes.
    void reloadAudioOutputSelection();
    // Both boxes filled from the monitor's current list; the state lines renewed.
    void refreshAudioOutputDevices();
    // The device the ON AIR output uses now and the text id of its apply state; the state lines
    // change only when either differs from the last call.
    void setActiveOutputDevices(const QString& programDeviceId, const QString& applyStatusTextId);
    void refreshAudioOutputState();
    // The two check boxes and the device ids from the store (the caller blocks the signals).
    void reloadFromSettings();
    void retranslateUi();

    AudioOutputDeviceMonitor* deviceMonitor() const { return monitor_; }
    QComboBox* programDeviceBox() const { return programBox_; }
    QComboBox* pflDeviceBox() const { return pflBox_; }

signals:
    void programOutputDeviceChanged(const QString& id);
    void editPflOutputDeviceChanged(const QString& id);

private:
    void buildDeviceCard(QVBoxLayout* pageLayout);
    void buildMeterCard(QVBoxLayout* pageLayout);
    void saveOutputDeviceSelection(bool program);
    void saveCheckBox(QCheckBox* box, bool on, bool (*write)(bool));
    void saveLevelDisplay();
    void setError(bool failed);

    AudioOutputDeviceMonitor* monitor_ = nullptr;
    QString storedProgramId_;
    QString storedPflId_;
    QString activeProgramId_;
    QString applyStatusId_;

    QLabel* programLabel_ = nullptr;
    QComboBox* programBox_ = nullptr;
    QLabel* pflLabel_ = nullptr;
    QComboBox* pflBox_ = nullptr;
    QCheckBox* fallback_ = nullptr;
    QCheckBox* follow_ = nullptr;
    QLabel* followDescription_ = nullptr;
    QLabel* sameDeviceWarning_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* error_ = nullptr;
    QComboBox* unitBox_ = nullptr;
    QComboBox* alignmentBox_ = nullptr;
    QLabel* splLabel_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    QLabel* alignmentLabel_ = nullptr;
    QLabel* meterDescription_ = nullptr;
    QDoubleSpinBox* splBox_ = nullptr;
    QLabel* meterError_ = nullptr;
};
