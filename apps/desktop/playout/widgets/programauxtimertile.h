#pragma once

// The timer tile of one extra output of the MULTI mode (OUT 2 or OUT 3) on the ON AIR panel
// ("programAuxTimer2" / "programAuxTimer3"): the OUT tag, the clip (SOLO, fault), the time in
// the ON AIR time mode with frame steps, and a progress bar in the tile's colour. Created and
// laid out by ProgramPanel, which hands it the main controller's records and the time mode. GUI
// thread only.

#include "edit/widgets/hardwarepanelwidget.h"
#include "media/sourcetimecode.h"
#include "playout/programtimedisplay.h"

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;

// What the main controller reports of one extra output of the MULTI mode (OUT 2 or OUT 3) for
// its timer tile. Times are milliseconds; -1 when unavailable.
struct AuxTimerInfo
{
    bool enabled = false;      // switched on in the multi-output settings
    bool hasClip = false;      // its deck holds a paused, playing or ended clip
    QString clipName;          // playlist number and clip name
    qint64 positionMs = -1;    // from the clip's In point
    qint64 durationMs = -1;    // In to Out
    bool solo = false;
    QString sourcePath;        // for the source timecode
    qint64 filePositionMs = -1; // in the file's own timeline
    ProgramInOutRange range;   // In and Out in the file's timeline
    bool fault = false;        // the deck is in its error state
    QString errorText;
    QString withoutPlace;      // why the output shows its picture nowhere; empty when it does

    friend bool operator==(const AuxTimerInfo&, const AuxTimerInfo&) = default;
};

class ProgramAuxTimerTile : public HardwarePanelWidget
{
    Q_OBJECT

public:
    // index 0 = OUT 2, 1 = OUT 3; colour: the tag and the played part of the bar.
    ProgramAuxTimerTile(int index, const QColor& colour, QWidget* parent);
    ~ProgramAuxTimerTile() override;

    // An unchanged record redraws nothing.
    void setInfo(const AuxTimerInfo& info);
    const AuxTimerInfo& info() const { return info_; }
    // Redraws in the ON AIR time mode given (0 remaining, 1 elapsed, 2 source timecode), which
    // later records and timecode answers use too; the texts follow the current language.
    void refresh(int timeMode);

signals:
    void frameStepRequested(int frames);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateDisplay();

    QLabel* clipLabel = nullptr;
    QLabel* valueLabel = nullptr;
    QWidget* progressBar = nullptr;
    QPushButton* frameSteps[2] = {};
    AuxTimerInfo info_;
    int timeMode_ = DeckTimeRemaining;
    // The file whose source timecode was last asked for, and its answer.
    QString timecodePath;
    plovis::SourceTimecodeInfo timecodeInfo;
};
