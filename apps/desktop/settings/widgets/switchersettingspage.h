#pragma once

// The switcher page of the settings dialog: the model, its connection and the follow options,
// stored on every change through the switcher's own settings store, and the connection line.
//
// Owned by ControllerSettingsDialog, which makes the page frame and hands it in; the page builds
// its card and status line into that frame (the widgets belong to the frame's page). The
// switcher controller is not owned and may be null: then the page shows no live state and the
// check button is off. GUI thread only.

#include "switcher/switchercontrolsettings.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class QWidget;

namespace plovis {
class SwitcherController;
}

class SwitcherSettingsPage : public QObject
{
    Q_OBJECT

public:
    // Builds the card and the status line into pageLayout, the layout of page.
    SwitcherSettingsPage(QWidget* page, QVBoxLayout* pageLayout, plovis::SwitcherController* switcher);
    ~SwitcherSettingsPage() override;

    // The stored record shown, once the page is in the dialog's stack.
    void showStoredSettings();
    // The controls' change handlers and the controller's connection line; once, after building.
    void connectControls();
    // The stored record put into the controls, the enable box included (signals held by the caller).
    void reloadFromSettings();

    // The record with the shown controls filed under the shown model (nothing stored).
    plovis::SwitcherControlSettings settingsFromUi() const;
    // The record put into the controls with their change signals held.
    void showSettings(const plovis::SwitcherControlSettings& settings);
    // The record last shown or saved.
    const plovis::SwitcherControlSettings& settings() const { return current_; }
    // The model-dependent labels, help lines, tooltips and model item texts.
    void updateTexts();
    // Every text of the card and the status line (the frame's title is the dialog's).
    void retranslate();
    // The connection line; the slot of the controller's connectionStateChanged.
    void updateConnectionStatus(bool ready, const QString& detail);
    // Stores the page's record; on success announces it and renews the connection line.
    void save();

signals:
    // The page stored this record.
    void settingsStored(plovis::SwitcherControlSettings settings);
    // The check button was pressed; the dialog closes and opens the check window.
    void checkRequested();

private:
    void buildCard(QWidget* page, QVBoxLayout* pageLayout);
    void retranslateFollowTexts();
    void showStateOfController();

    QPointer<plovis::SwitcherController> switcher_;
    plovis::SwitcherControlSettings current_;
    QCheckBox* enabled_ = nullptr;
    QLabel* modelLabel_ = nullptr;
    QComboBox* model_ = nullptr;
    QWidget* transportRow_ = nullptr;
    QLabel* transportLabel_ = nullptr;
    QComboBox* transport_ = nullptr;
    QWidget* lanRow_ = nullptr;
    QFormLayout* lanForm_ = nullptr;
    QLabel* hostLabel_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* password_ = nullptr;
    QWidget* serialRow_ = nullptr;
    QLabel* serialLabel_ = nullptr;
    QLineEdit* serial_ = nullptr;
    QLabel* baudLabel_ = nullptr;
    QComboBox* baud_ = nullptr;
    QWidget* midiRow_ = nullptr;
    QLabel* midiLabel_ = nullptr;
    QSpinBox* midiId_ = nullptr;
    QLabel* help_ = nullptr;
    QLabel* sourceLabel_ = nullptr;
    QSpinBox* source_ = nullptr;
    QCheckBox* takeProgram_ = nullptr;
    QCheckBox* takeOnAir_ = nullptr;
    QCheckBox* ftb_ = nullptr;
    QLabel* connection_ = nullptr;
    QPushButton* check_ = nullptr;
    QLabel* status_ = nullptr;
};
