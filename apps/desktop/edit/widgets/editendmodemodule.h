#pragma once

// The END MODE module of the EDIT panel: what happens at the clip's Out point (STOP, PAUSE,
// REPEAT, NEXT, GOTO), the fade-out, the end crossfade, the GOTO destination and the repeat
// options. The panel writes the controls with their signals blocked. GUI thread.

#include "edit/widgets/editpanelbuilders_p.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "playlist/playlisttypes.h"

#include <QList>
#include <QSet>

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

    // The clip's end mode, fade-out, end crossfade, repeat options and GOTO destination, gated by
    // editable and the modes; the candidates and the offline set are kept for the GOTO list.
    void showSettings(const PlaylistItemSettings& settings, bool editable, const QList<PlaylistItem>& gotoCandidates,
                      const QSet<quint64>& offlineIds);
    // The placeholder, then one entry per candidate; selects target or the placeholder.
    void rebuildGotoTargets(quint64 targetId);
    // comboIndex counts the placeholder.
    void updateGotoTargetItem(int comboIndex, const PlaylistItem& clip);
    void setItemOffline(quint64 clipId, bool offline);
    bool isOffline(quint64 clipId) const { return offlineIds_.contains(clipId); }
    // Selects the entry of the shown GOTO destination again (the placeholder when there is
    // none), with the list's signals blocked.
    void restoreGotoSelection();
    // Stop, Pause, Next, GOTO; an unknown mode selects Pause.
    void rebuildRepeatEndModes(int repeatEndMode);
    // "P%1-%2  %3" for a candidate, the names as plain text.
    static QString gotoTargetText(const PlaylistItem& clip);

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

    QList<PlaylistItem> gotoCandidates_;
    QSet<quint64> offlineIds_;
    quint64 gotoTargetId_ = 0;
    int repeatEndMode_ = 1;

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
