#pragma once

// The controls of the settings dialog's switcher page and the record they show; private to the
// dialog's sources. The widgets belong to the page's card.

#include "settings/widgets/controllersettingsdialog.h"
#include "switcher/switchercontrolsettings.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QWidget;

struct ControllerSettingsDialog::SwitcherPage
{
    plovis::SwitcherControlSettings current;
    QCheckBox* enabled = nullptr;
    QLabel* modelLabel = nullptr;
    QComboBox* model = nullptr;
    QWidget* transportRow = nullptr;
    QLabel* transportLabel = nullptr;
    QComboBox* transport = nullptr;
    QWidget* lanRow = nullptr;
    QFormLayout* lanForm = nullptr;
    QLabel* hostLabel = nullptr;
    QLineEdit* host = nullptr;
    QLabel* portLabel = nullptr;
    QSpinBox* port = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* password = nullptr;
    QWidget* serialRow = nullptr;
    QLabel* serialLabel = nullptr;
    QLineEdit* serial = nullptr;
    QLabel* baudLabel = nullptr;
    QComboBox* baud = nullptr;
    QWidget* midiRow = nullptr;
    QLabel* midiLabel = nullptr;
    QSpinBox* midiId = nullptr;
    QLabel* help = nullptr;
    QLabel* sourceLabel = nullptr;
    QSpinBox* source = nullptr;
    QCheckBox* takeProgram = nullptr;
    QCheckBox* takeOnAir = nullptr;
    QCheckBox* ftb = nullptr;
    QLabel* connection = nullptr;
    QPushButton* check = nullptr;
    QLabel* status = nullptr;
};
