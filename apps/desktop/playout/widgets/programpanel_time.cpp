// The time side of ProgramPanel: file label, seek bar, REMAIN TIMER and Total, In/Out span, END
// MODE text and the counters of the preview outputs. GUI thread only.

#include "playout/widgets/programpanel.h"

#include "app/settingsstore.h"
#include "app/widgets/rangemarkerslider.h"
#include "edit/decktimemode.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/panelstyle.h"
#include "playout/widgets/programpanel_p.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <memory>

using namespace programpanel_detail;

void ProgramPanel::setFile(const QString& name, const QString& path)
{
    fileName_ = name;
    filePath_ = path;
    hasError_ = false;
    errorText_.clear();
    timecodeInfo_ = initSourceTimecodeInfo();
    requestSourceTimecode(path, this, [this, path](const plovis::SourceTimecodeInfo& info) {
        // An answer for a file that is no longer ON AIR is dropped.
        if (filePath_ != path)
            return;
        timecodeInfo_ = info;
        refreshTimeDisplays();
    });
    updateFileLabel();
    refreshTimeDisplays();
}

void ProgramPanel::clearFile()
{
    fileName_.clear();
    filePath_.clear();
    hasError_ = false;
    errorText_.clear();
    updateFileLabel();
}

void ProgramPanel::setError(const QString& text)
{
    hasError_ = true;
    errorText_ = text;
    updateFileLabel();
}

void ProgramPanel::clearError()
{
    hasError_ = false;
    errorText_.clear();
    updateFileLabel();
}

void ProgramPanel::setPositionMs(qint64 ms)
{
    seekBar->setPositionMs(ms);
    positionMs_ = ms;
    // In the remaining mode without a span only the source timecode counter follows the position.
    if (timeMode_ != DeckTimeRemaining || inOutRange_.valid)
        refreshTimeDisplays();
    else if (previewCounterMode_ & PreviewCounterSourceTimecode)
        updatePreviewCounters();
}

void ProgramPanel::setDurationMs(qint64 ms)
{
    seekBar->setDurationMs(ms);
}

void ProgramPanel::setSeekRangeMarkers(qint64 inMs, std::optional<qint64> outMs)
{
    seekBar->setRangeMarkers(inMs, outMs);
}

void ProgramPanel::clearSeekRangeMarkers()
{
    seekBar->clearRangeMarkers();
}

void ProgramPanel::setRemainingMs(qint64 ms)
{
    remainingMs_ = ms;
    refreshTimeDisplays();
}

void ProgramPanel::setTotalDurationMs(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    if (hasTotal_ && totalMs_ == ms && !totalInfinite_)
        return;
    totalMs_ = ms;
    hasTotal_ = true;
    totalInfinite_ = false;
    refreshTimeDisplays();
}

void ProgramPanel::setTotalInfinite()
{
    if (!hasTotal_ && totalInfinite_)
        return;
    hasTotal_ = false;
    totalInfinite_ = true;
    refreshTimeDisplays();
}

void ProgramPanel::clearTotalDuration()
{
    if (!hasTotal_ && !totalInfinite_)
        return;
    hasTotal_ = false;
    totalInfinite_ = false;
    refreshTimeDisplays();
}

void ProgramPanel::setInOutRange(const ProgramInOutRange& range)
{
    if (range == inOutRange_)
        return;
    inOutRange_ = range;
    refreshTimeDisplays();
}

void ProgramPanel::loadRemainingTotalMode()
{
    const std::unique_ptr<QSettings> store = openSettingsFile();
    totalModeButton->setChecked(store->value(QStringLiteral("time/remainingTotal"), false).toBool());
}

void ProgramPanel::loadTimeMode()
{
    timeMode_ = loadDeckTimeMode(kDeckName, DeckTimeRemaining);
    updateTimeModeButton();
    refreshTimeDisplays();
    updateAuxTimer(0);
    updateAuxTimer(1);
}

void ProgramPanel::setEndMode(const PlaylistItemSettings& settings, int passCount)
{
    endModeSettings_ = settings;
    hasEndMode_ = true;
    endModePass_ = std::max(passCount, 0);
    updateEndModeLabel();
}

void ProgramPanel::clearEndMode()
{
    hasEndMode_ = false;
    endModePass_ = 0;
    updateEndModeLabel();
}

void ProgramPanel::setEndModeDescriber(EndModeDescriber describer)
{
    endModeDescriber_ = std::move(describer);
    updateEndModeLabel();
}

void ProgramPanel::setPreviewCounterMode(int mode)
{
    if (mode == previewCounterMode_)
        return;
    previewCounterMode_ = mode;
    previewCounters_.clear();
    emit previewCountersChanged();
    updatePreviewCounters();
}

qint64 ProgramPanel::seekBarPositionMs() const
{
    return seekBar->positionMs();
}

bool ProgramPanel::isSeekBarDragging() const
{
    return seekBar->isSliderDown();
}

bool ProgramPanel::isRemainingTotalMode() const
{
    return totalModeButton && totalModeButton->isChecked();
}

bool ProgramPanel::needsTotalDuration() const
{
    return isRemainingTotalMode() || (previewCounterMode_ & PreviewCounterTotal);
}

ProgramTimeState ProgramPanel::timeState() const
{
    ProgramTimeState state;
    state.hasMedia = hasMedia_;
    state.hasFilePath = !filePath_.isEmpty();
    state.positionMs = positionMs_;
    state.remainingMs = remainingMs_;
    state.totalMs = totalMs_;
    state.hasTotal = hasTotal_;
    state.totalInfinite = totalInfinite_;
    state.inOutRange = inOutRange_;
    state.playbackRate = playbackRate_;
    return state;
}

QList<PreviewCounter> ProgramPanel::previewCounters() const
{
    QList<PreviewCounter> counters;
    const ProgramTimeState state = timeState();
    if (previewCounterMode_ & PreviewCounterSourceTimecode) {
        PreviewCounter counter{QStringLiteral("TC"), QStringLiteral("--:--:--:--"), false};
        if (hasMedia_ && !filePath_.isEmpty()) {
            counter.value = formatSmpteTimecode(positionMs_, timecodeInfo_, true);
            counter.endingSoon = inOutRange_.valid && positionMs_ > inOutRange_.outMs;
        }
        counters.append(counter);
    }
    if (previewCounterMode_ & PreviewCounterRemaining) {
        const RemainingDisplay display = remainingDisplay(state, false);
        counters.append({qtTrId("preview.counter.remain"), display.text, display.endingSoon});
    }
    if (previewCounterMode_ & PreviewCounterTotal) {
        PreviewCounter counter{qtTrId("preview.counter.total"), QStringLiteral("--:--:--.--"), false};
        if (hasTotal_ || totalInfinite_) {
            const RemainingDisplay display = remainingDisplay(state, true);
            counter.value = display.text;
            counter.endingSoon = display.endingSoon;
        }
        counters.append(counter);
    }
    if (previewCounterMode_ & PreviewCounterPanelTimer) {
        PreviewCounter counter;
        counter.label = remainingTitle ? remainingTitle->text() : QString();
        if (timeMode_ == DeckTimeRemaining && isRemainingTotalMode() && (hasTotal_ || totalInfinite_))
            counter.label += QStringLiteral(" (") + qtTrId("preview.counter.total") + QStringLiteral(")");
        counter.value = remainingTimeLabel->text();
        counter.endingSoon = remainingTimeLabel->property("endingSoon").toBool();
        counters.append(counter);
    }
    return counters;
}

void ProgramPanel::updatePreviewCounters()
{
    if (previewCounterMode_ == 0)
        return;
    const QList<PreviewCounter> counters = previewCounters();
    if (counters == previewCounters_)
        return;
    previewCounters_ = counters;
    emit previewCountersChanged();
}

void ProgramPanel::refreshTimeDisplays()
{
    updateRemainingTime();
    updatePreviewCounters();
}

void ProgramPanel::updateRemainingTime()
{
    if (!remainingTimeLabel)
        return;
    if (timeMode_ != DeckTimeRemaining && hasMedia_ && !filePath_.isEmpty()) {
        const ProgramTimeState state = timeState();
        QString text;
        bool endingSoon = false;
        if (state.rangeActive() && timeMode_ == DeckTimeElapsed) {
            const TimecodeDisplayValue value =
                timecodeDisplayValue(positionMs_, inOutRange_.inMs, inOutRange_.outMs, false);
            text = (value.beforeStart ? QStringLiteral("-") : QString())
                + formatSmpteTimecode(value.valueMs, timecodeInfo_, false);
            endingSoon = value.pastEnd;
        } else {
            text = formatSmpteTimecode(positionMs_, timecodeInfo_, timeMode_ == DeckTimeSourceTimecode);
            endingSoon = state.rangeActive() && inOutRange_.outMs < positionMs_;
        }
        setTextIfChanged(remainingTimeLabel, text);
        setBoolPropertyIfChanged(remainingTimeLabel, "endingSoon", endingSoon);
        return;
    }
    const bool showTotal = isRemainingTotalMode() && (hasTotal_ || totalInfinite_);
    const RemainingDisplay display = remainingDisplay(timeState(), showTotal);
    setTextIfChanged(remainingTimeLabel, display.text);
    setAccessibleNameIfChanged(remainingTimeLabel,
                               tr1(showTotal ? "program.remaining.total_accessible" : "program.remaining.accessible",
                                   display.text));
    setBoolPropertyIfChanged(remainingTimeLabel, "endingSoon", display.endingSoon);
}

void ProgramPanel::updateTimeModeButton()
{
    if (!timeModeButton)
        return;
    static const char* const buttonTexts[] = {QT_TRID_NOOP("deck.time.mode.remaining"),
                                              QT_TRID_NOOP("deck.time.mode.elapsed"),
                                              QT_TRID_NOOP("deck.time.mode.source_tc")};
    static const char* const titles[] = {QT_TRID_NOOP("program.remaining.title"),
                                         QT_TRID_NOOP("program.time.title.elapsed"),
                                         QT_TRID_NOOP("program.time.title.source_tc")};
    const int mode = std::clamp(timeMode_, 0, 2);
    timeModeButton->setText(qtTrId(buttonTexts[mode]));
    timeModeButton->setToolTip(qtTrId("deck.time.mode.tooltip"));
    if (remainingTitle)
        remainingTitle->setText(qtTrId(titles[mode]));
    totalModeButton->setEnabled(timeMode_ == DeckTimeRemaining);
    if (frameBackButton) {
        frameBackButton->setToolTip(qtTrId("deck.frame_back.tooltip"));
        frameBackButton->setAccessibleName(qtTrId("deck.frame_back.tooltip"));
        frameForwardButton->setToolTip(qtTrId("deck.frame_forward.tooltip"));
        frameForwardButton->setAccessibleName(qtTrId("deck.frame_forward.tooltip"));
    }
}

void ProgramPanel::updateFileLabel()
{
    update(); // the ON AIR glow follows the file
    if (hasError_) {
        fileLabel->setText(fileName_.isEmpty() ? qtTrId("program.error.label")
                                               : tr1("program.error.file_label", fileName_));
        fileLabel->setToolTip(plainToolTip(errorText_));
        fileLabel->setAccessibleName(tr1("program.error.accessible", errorText_));
    } else if (fileName_.isEmpty()) {
        fileLabel->setText(qtTrId("program.file.none"));
        fileLabel->setToolTip(QString());
        fileLabel->setAccessibleName(qtTrId("program.file.none_accessible"));
    } else {
        fileLabel->setText(fileName_);
        fileLabel->setToolTip(plainToolTip(filePath_));
        fileLabel->setAccessibleName(tr1("program.file.current_accessible", fileName_));
    }
    fileLabel->setProperty("fault", hasError_);
    repolishWidget(fileLabel);
}

void ProgramPanel::updateEndModeLabel()
{
    if (!endModeValue)
        return;
    QString text = QStringLiteral("\u2014");
    if (hasEndMode_ && endModeDescriber_)
        text = endModeDescriber_(endModeSettings_, endModePass_).toUpper();
    setTextIfChanged(endModeValue, text);
    setAccessibleNameIfChanged(endModeValue, tr1("program.end_mode.accessible", text));
}
