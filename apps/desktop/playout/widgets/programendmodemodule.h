#pragma once

// The END MODE module of the ON AIR panel ("programEndModeModule"): the End Mode of the ON AIR
// clip with its current repeat pass, in the playlist's words (the describer the main controller
// installs through ProgramPanel). "—" while no clip is ON AIR. GUI thread only.

#include "edit/widgets/hardwarepanelwidget.h"
#include "playlist/playlisttypes.h"

#include <functional>

class QLabel;

class ProgramEndModeModule : public HardwarePanelWidget
{
    Q_OBJECT

public:
    using Describer = std::function<QString(const PlaylistItemSettings& settings, int passCount)>;

    explicit ProgramEndModeModule(QWidget* parent);

    void setEndMode(const PlaylistItemSettings& settings, int passCount);
    void clearEndMode();
    void setDescriber(Describer describer);
    void retranslateUi();

private:
    void updateLabel();

    QLabel* title = nullptr;
    QLabel* value = nullptr;
    PlaylistItemSettings settings;
    bool hasEndMode = false;
    int pass = 0;
    Describer describer;
};
