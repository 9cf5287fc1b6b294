#pragma once

// The START MODE module of the EDIT panel: PAUSE or PLAY when the clip goes ON AIR, the aspect
// mode, and the fade-in. The panel writes the controls with their signals blocked. GUI thread.

#include "edit/widgets/editpanelbuilders_p.h"
#include "edit/widgets/hardwarepanelwidget.h"

struct PlaylistItemSettings;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;

class EditStartModeModule : public HardwarePanelWidget
{
    Q_OBJECT

public:
    explicit EditStartModeModule(QWidget* parent = nullptr);
    ~EditStartModeModule() override;

    void retranslateUi();
    // The clip's start mode, fade-in and aspect; every control enabled only when editable.
    void showSettings(const PlaylistItemSettings& settings, bool editable);

    QPushButton* pauseButton() const { return pauseButton_; }
    QPushButton* playButton() const { return playButton_; }
    QButtonGroup* group() const { return group_; }
    QLabel* aspectLabel() const { return aspectLabel_; }
    QComboBox* aspectList() const { return aspectList_; }
    const FadeControls& fadeIn() const { return fadeIn_; }

private:
    QLabel* title_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QPushButton* pauseButton_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QLabel* aspectLabel_ = nullptr;
    QComboBox* aspectList_ = nullptr;
    FadeControls fadeIn_;
};
