#pragma once

// The video output page's controls: what the View menu offers, as form controls (always on
// top, minimise and display of the ON AIR program output window, the maximum output resolution,
// the full-screen aspect ratio, full screen for the controller window). Labels are the View
// menu's own texts; the widget acts only through the controller's operations and the "video/"
// writers, and follows the real window state by a 250 ms poll while it is visible.
//
// Built by ViewMenuController::createVideoOutputControls each time the settings dialog opens;
// dies with the dialog, the controller outlives it. GUI thread only.

#include <QList>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScreen;

namespace plovis {

class ViewMenuController;

class VideoOutputControls : public QWidget
{
public:
    VideoOutputControls(ViewMenuController* controller, QWidget* parent);

    void retranslateVideoOutputControls();
    void refreshVideoOutputControls();

private:
    void buildTree();
    void connectControls();
    void updateResolutionStatus();
    void syncScalingComboBox();
    void syncDisplayList();
    void displayActivated(int index);
    void resolutionChosen();
    void scalingChosen();

    QPointer<ViewMenuController> controller;
    QGroupBox* programGroup = nullptr;
    QCheckBox* alwaysOnTopCheckBox = nullptr;
    QPushButton* minimizeButton = nullptr;
    QLabel* displayLabel = nullptr;
    QComboBox* displayComboBox = nullptr;
    QLabel* resolutionLabel = nullptr;
    QComboBox* resolutionComboBox = nullptr;
    QLabel* resolutionNote = nullptr;
    QLabel* resolutionStatus = nullptr;
    QLabel* scalingLabel = nullptr;
    QComboBox* scalingComboBox = nullptr;
    QLabel* scalingNote = nullptr;
    QLabel* scalingStatus = nullptr;
    QGroupBox* controllerGroup = nullptr;
    QCheckBox* controllerFullScreenCheckBox = nullptr;
    bool startupIs4k = false;
    bool resolutionSaveFailed = false;
    QList<QPointer<QScreen>> listedScreens;
};

} // namespace plovis
