#pragma once

// The controls of one deck's group box in the multi-output window (owned through the Qt
// parent tree; all are children of the group box).

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace plovis {

class NdiDestinationCombo;

struct MultiOutputDeckControls
{
    QCheckBox* enabledCheck = nullptr;
    QComboBox* targetCombo = nullptr;  // hidden
    QStackedWidget* targetStack = nullptr;
    QComboBox* screenCombo = nullptr;
    QLabel* scalingLabel = nullptr;
    QComboBox* scalingCombo = nullptr;
    QLabel* ndiLabel = nullptr;
    NdiDestinationCombo* ndiCombo = nullptr;
    QCheckBox* audioEnabledCheck = nullptr;
    QComboBox* audioDeviceCombo = nullptr;
    QCheckBox* syncCheck = nullptr;
    QTableWidget* rowsTable = nullptr;  // hidden
    QPushButton* assignButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* takeButton = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* pauseButton = nullptr;
    QPushButton* blackButton = nullptr;
    QLabel* statusLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* displayLabel = nullptr;
    QLabel* audioLabel = nullptr;
    QGroupBox* groupBox = nullptr;
};

} // namespace plovis
