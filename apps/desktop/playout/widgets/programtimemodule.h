#pragma once

// The REMAIN TIMER module of the ON AIR panel ("programRemainingModule"): title, OUT 1 tag, time
// mode button, Total toggle, the large time label and the frame steps. It holds the ON AIR
// clip's time state (position, remaining, Total, In/Out span, source timecode, time mode) and
// computes the counters of the preview outputs from it. Created and laid out by ProgramPanel,
// which forwards the playout controller's time setters to it. Times in milliseconds. GUI thread
// only.

#include "edit/widgets/hardwarepanelwidget.h"
#include "media/sourcetimecode.h"
#include "playout/programtimedisplay.h"

#include <QList>
#include <QString>

class QLabel;
class QPushButton;

class ProgramTimeModule : public HardwarePanelWidget
{
    Q_OBJECT

public:
    explicit ProgramTimeModule(QWidget* parent);
    ~ProgramTimeModule() override;

    // The ON AIR file whose source timecode the times use (asked for here; the answer refreshes
    // the times, the caller refreshes them once it is done).
    void setSourcePath(const QString& path);
    void clearSourcePath();
    // Read from the panel's transport state.
    void setHasMedia(bool hasMedia);
    void setPlaybackRate(double rate);

    void setPositionMs(qint64 ms);
    void setRemainingMs(qint64 ms);
    void setTotalDurationMs(qint64 ms);
    void setTotalInfinite();
    void clearTotalDuration();
    void setInOutRange(const ProgramInOutRange& range);
    void loadRemainingTotalMode();
    void loadTimeMode();
    void setPreviewCounterMode(int mode);
    int previewCounterMode() const { return previewCounterMode_; }
    // The "OUT 1" tag beside the title, shown in MULTI mode.
    void setOut1TagVisible(bool visible);

    bool isRemainingTotalMode() const;
    // The time left that the playout last gave.
    qint64 remainingMs() const { return remainingMs_; }
    bool needsTotalDuration() const;
    QList<PreviewCounterRow> previewCounters() const;
    // 0 remaining, 1 elapsed, 2 source timecode.
    int timeMode() const { return timeMode_; }
    const plovis::SourceTimecodeInfo& sourceTimecodeInfo() const { return timecodeInfo_; }
    // The module's one stop in the panel's tab order.
    QWidget* totalModeButton() const;
    // "programRemainingTime", which the ON AIR poll rewrites.
    QWidget* timeLabel() const;

    // The time label and the preview counters from the current state.
    void refresh();
    // Texts, tooltips and accessible names in the current language.
    void retranslateUi();

signals:
    void previewCountersChanged();
    void frameStepRequested(int frameCount);
    // The operator chose another time mode (already saved).
    void timeModeChanged(int mode);

private:
    void build();
    void updateTimeModeButton();
    void updateRemainingTime();
    void updatePreviewCounters();
    ProgramTimeState timeState() const;

    QLabel* remainingTitle = nullptr;
    QLabel* out1TimerTag = nullptr;
    QPushButton* timeModeButton = nullptr;
    QPushButton* totalModeToggle = nullptr;
    QLabel* remainingTimeLabel = nullptr;
    QPushButton* frameBackButton = nullptr;
    QPushButton* frameForwardButton = nullptr;

    int timeMode_ = DeckTimeRemaining;
    bool hasMedia_ = false;
    double playbackRate_ = 1.0;
    QString sourcePath_;
    plovis::SourceTimecodeInfo timecodeInfo_;
    qint64 positionMs_ = 0;
    qint64 remainingMs_ = 0;
    qint64 totalMs_ = 0;
    bool hasTotal_ = false;
    bool totalInfinite_ = false;
    ProgramInOutRange inOutRange_;
    int previewCounterMode_ = 0;
    QList<PreviewCounterRow> previewCounters_;
};
