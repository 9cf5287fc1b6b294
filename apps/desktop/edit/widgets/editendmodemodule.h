#pragma once

// The END MODE module of the EDIT panel: what happens at the clip's Out point (STOP, PAUSE,
// REPEAT, NEXT, GOTO), the fade-out, the end crossfade, the GOTO destination and the repeat
// options. The panel writes the controls with their signals blocked. GUI thread.

#include "edit/widgets/editpanelbuilders_p.h"
#include "edit/widgets/hardwarepanelwidget.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class EditEndModeModule : public HardwarePanelWidget
{
    Q_OBJECT

public:
    explicit EditEndModeModule(QWidget* parent = nullptr);
    ~EditEndModeModule() override;

    void retranslateUi();

    // PlaylistEndMode order: stop, pause, repeat, next, goto.
    QPushButton* modeButton(int endMode) const { return modeButtons_[endMode]; }
    QButtonGroup* group() const { return group_; }
    const FadeControls& fadeOut() const { return fadeOut_; }
    const FadeControls& crossfade() const { return crossfade_; }
    QLabel* gotoLabel() const { return gotoLabel_; }
    QComboBox* gotoList() const { return gotoList_; }
    QSpinBox* repeatCount() const { return repeatCount_; }
    const StepControlParts& repeatCountStep() const { return repeatCountStep_; }
    QComboBox* repeatEndModeList() const { return repeatEndModeList_; }

private:
    QHBoxLayout* buildGotoRow();
    QHBoxLayout* buildRepeatRow();

    QLabel* title_ = nullptr;
    QButtonGroup* group_ = nullptr;
    QPushButton* modeButtons_[5] = {};
    FadeControls fadeOut_;
    FadeControls crossfade_;
    QLabel* gotoLabel_ = nullptr;
    QComboBox* gotoList_ = nullptr;
    QLabel* repeatOptionLabel_ = nullptr;
    QLabel* repeatCountLabel_ = nullptr;
    QSpinBox* repeatCount_ = nullptr;
    StepControlParts repeatCountStep_;
    QLabel* repeatEndModeLabel_ = nullptr;
    QComboBox* repeatEndModeList_ = nullptr;
};
