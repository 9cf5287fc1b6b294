#pragma once

// The MULTI ROW module of the EDIT panel, shown only for a clip in a MULTI row: the row length
// (LONGEST or OUT 1), the timing (ONCE or REPEAT), the row start and a line of information.
// Hidden when built. GUI thread.

#include "edit/multirowcontext.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "playlist/playlisttypes.h"

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;

class EditRowTimingModule : public HardwarePanelWidget
{
    Q_OBJECT

public:
    explicit EditRowTimingModule(QWidget* parent = nullptr);
    ~EditRowTimingModule() override;

    // The module's own name; the row's texts follow from showRowTiming.
    void retranslateUi();

    QPushButton* longestButton() const { return longestButton_; }
    QPushButton* out1Button() const { return out1Button_; }
    QPushButton* onceButton() const { return onceButton_; }
    QPushButton* repeatButton() const { return repeatButton_; }
    QLabel* lengthLabel() const { return lengthLabel_; }
    QLabel* startLabel() const { return startLabel_; }
    QLineEdit* startField() const { return startField_; }
    QLabel* infoLabel() const { return infoLabel_; }

    // Shows the row's timing for the clip's settings (none: no clip loaded, the defaults apply)
    // and its media duration (-1 unknown). Writes every control with its signals blocked.
    void showRowTiming(const MultiRowContext& context, const std::optional<PlaylistItemSettings>& settings,
                       bool rowEditable, qint64 durationMs);

private:
    QButtonGroup* lengthGroup_ = nullptr;
    QButtonGroup* timingGroup_ = nullptr;
    QPushButton* longestButton_ = nullptr;
    QPushButton* out1Button_ = nullptr;
    QPushButton* onceButton_ = nullptr;
    QPushButton* repeatButton_ = nullptr;
    QLabel* lengthLabel_ = nullptr;
    QLabel* startLabel_ = nullptr;
    QLineEdit* startField_ = nullptr;
    QLabel* infoLabel_ = nullptr;
    QWidget* lengthSelector_ = nullptr;
};
