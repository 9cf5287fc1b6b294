#pragma once

// The NDI page of the settings dialog: the master switch, the named destinations (add, rename,
// remove), the destination of each of the four pictures, the ON AIR variants and fill format,
// and the live state of every sender. It keeps no settings of its own: each action loads the
// registry or the "networkVideo/" keys, changes them and stores them at once. A store that fails
// is said on the ON AIR status line until the next one succeeds. GUI thread only.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
struct NdiOutputRegistry;
struct ProgramNdiStatus;

namespace plovis {
class AddonRuntimeStatusWidget;
class NdiDestinationCombo;
}

class NetworkVideoSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit NetworkVideoSettingsPage(QWidget* parent = nullptr);
    ~NetworkVideoSettingsPage() override;

    // Every control refilled from the store; stores nothing.
    void reload();
    void retranslate();
    // The id of the destination list's current entry, empty when none.
    QString selectedOutputId() const;
    // Enabling and visibility of the controls from the stored registry and the page's boxes.
    void updateControls();
    QTimer* statusTimer() { return &statusTimer_; }

public slots:
    // The source rows and the ON AIR status line from the runtime's state; a label whose text
    // would not change is left alone. The 500 ms timer's slot.
    void updateStatus();

private:
    void refreshOutputList();
    void loadOutputSelection();
    // Stores the "networkVideo/" keys from the registry and the ON AIR boxes; false when the
    // store refused them.
    bool applySettings();
    void updateSourceStates(const NdiOutputRegistry& registry, const ProgramNdiStatus& program);
    void setOutputEnabled(bool enabled);
    void addOutput();
    void renameOutput();
    void removeOutput();
    void storeDestinations(const NdiOutputRegistry& registry);
    void noteFailedStore();
    // The registry was stored (here or elsewhere): every control follows it.
    void followRegistry();

    QLabel* description_ = nullptr;
    plovis::AddonRuntimeStatusWidget* runtimeStatus_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    QLabel* enableNote_ = nullptr;
    QLabel* listNote_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* inUseHint_ = nullptr;
    QLabel* assignNote_ = nullptr;
    std::array<QLabel*, 4> sourceLabels_{};
    std::array<plovis::NdiDestinationCombo*, 4> destinations_{};
    std::array<QLabel*, 4> sourceStates_{};
    QLabel* outputsCaption_ = nullptr;
    std::array<QCheckBox*, 4> variants_{};  // composite, fill, key, alpha
    QToolButton* details_ = nullptr;
    QWidget* detailsBox_ = nullptr;
    QLabel* fillFormatLabel_ = nullptr;
    QComboBox* fillFormat_ = nullptr;
    QLabel* alphaHelp_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer statusTimer_;
    bool storeFailed_ = false;
};

// The title of the lowest source (0 ON AIR .. 3 OUT3) sending to the destination id; empty for
// an empty id or a destination no source uses.
QString ndiOutputUserTitle(const NdiOutputRegistry& registry, const QString& destinationId);

// Whether name (already trimmed) may be the name of a destination: 1 to 200 UTF-16 units, and
// no other destination (excludedId aside) whose name, with or without one of the sender
// suffixes " Fill", " Key", " Alpha" on either side, equals it in any letter case.
bool isAcceptableNdiOutputName(const NdiOutputRegistry& registry, const QString& name, const QString& excludedId);

// Asks for a destination name (initial text given) until an acceptable one is entered, warning
// after each refusal and asking again with the refused text. Empty when cancelled.
QString promptNdiOutputName(QWidget* parent, const NdiOutputRegistry& registry, const QString& initial,
                            const QString& excludedId);
