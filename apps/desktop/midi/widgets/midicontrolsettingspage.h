#pragma once

// The MIDI page of the settings dialog: the input device, MIDI control on or off, one Note or CC
// binding per bindable action (typed in or learnt from the controller), the CC mode, pickup,
// reverse and range of the three volume actions, and Save of the whole "midi/control" value
// through the whole-settings path. The page edits its own copy; only the device choice reaches
// the attached input before Save, so that MIDI Learn hears the chosen port while the input is in
// settings mode. Device names and status texts come from outside and are shown as plain text.
// GUI thread only.

#include <QJsonObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace plovis {

class MidiControlInput;
class MidiDeviceDiscovery;
struct MidiInputDevice;

class MidiControlSettingsPage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDisplayPeriodMs = 33;
    static constexpr int kNoteHoldMs = 1000;
    static constexpr int kDiscoveryPollMs = 50;

    explicit MidiControlSettingsPage(QWidget* parent = nullptr);
    ~MidiControlSettingsPage() override;

    // Re-reads "midi/control"; unsaved edits go.
    void loadSettings();
    // Attaches an input (null: none); its status and messages show on the page.
    void setInput(MidiControlInput* input);
    void save();

    // Tests: the monotonic milliseconds the note hold and the display period read (empty: the
    // steady clock); the bindings being edited.
    void setClock(std::function<qint64()> nowMs);
    QJsonObject workingBindings() const { return bindings; }

signals:
    void saved();

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString currentActionId() const;
    void endLearning();
    void refreshDevices();
    void pollDeviceDiscovery();
    void populateDevices(const std::vector<MidiInputDevice>& devices);
    void onDeviceChanged();
    void updateStatus();
    void refreshBindingsTable();
    void loadEditor();
    QStringList applyEditor(bool learned);
    QJsonObject editorBinding(const QString& type) const;
    void setLearning(bool checked);
    void onMidiReceived(const QString& type, int channel, int number, int value, bool pressed);
    void showPendingReceived();
    void setSettingsStatus(const QString& text, bool error);
    void retranslate();
    qint64 now() const;

    QPointer<MidiControlInput> input;
    std::shared_ptr<MidiDeviceDiscovery> discovery;
    QStringList actionIds;
    QJsonObject bindings;
    QTimer receivedDisplayTimer;
    QTimer discoveryTimer;
    QString pendingReceivedText;
    QString learnKind = QStringLiteral("note");
    std::optional<qint64> noteHeldSince;
    std::optional<qint64> displayDueAt;
    std::function<qint64()> clock;
    bool updatingEditor = false;
    bool learning = false;

    QLabel* title = nullptr;
    QLabel* description = nullptr;
    QCheckBox* enabledBox = nullptr;
    QLabel* deviceLabel = nullptr;
    QComboBox* deviceCombo = nullptr;
    QPushButton* refreshButton = nullptr;
    QLabel* connectionStatus = nullptr;
    QLabel* lastReceived = nullptr;
    QTableWidget* table = nullptr;
    QComboBox* typeCombo = nullptr;
    QSpinBox* channelBox = nullptr;
    QSpinBox* numberBox = nullptr;
    QPushButton* learnButton = nullptr;
    QPushButton* clearButton = nullptr;
    QComboBox* ccModeCombo = nullptr;
    QCheckBox* pickupBox = nullptr;
    QCheckBox* reverseBox = nullptr;
    QLabel* rangeLabel = nullptr;
    QDoubleSpinBox* minimumBox = nullptr;
    QDoubleSpinBox* maximumBox = nullptr;
    QLabel* settingsStatus = nullptr;
    QPushButton* saveButton = nullptr;
};

} // namespace plovis
