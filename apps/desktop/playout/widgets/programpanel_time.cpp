// The time side of ProgramPanel that stays with the panel: file label, seek bar and END MODE
// text; the times themselves are the time module's. GUI thread only.

#include "playout/widgets/programpanel.h"

#include "app/widgets/rangemarkerslider.h"
#include "edit/widgets/panelstyle.h"
#include "playout/widgets/programpanel_p.h"
#include "playout/widgets/programtimemodule.h"

#include <QLabel>

#include <algorithm>

using namespace programpanel_detail;

// A new file ends any error shown for the previous one. The time module gets the path before its
// refresh, so the times are redrawn for the new source.
void ProgramPanel::setFile(const QString& name, const QString& path)
{
    fileName_ = name;
    filePath_ = path;
    hasError_ = false;
    errorText_.clear();
    timeModule->setSourcePath(path);
    updateFileLabel();
    timeModule->refresh();
}

// Covers the file, its error and the source path only. Seek bar position, range markers and END
// MODE keep their values until their own setters or clear calls run.
void ProgramPanel::clearFile()
{
    fileName_.clear();
    filePath_.clear();
    timeModule->clearSourcePath();
    hasError_ = false;
    errorText_.clear();
    updateFileLabel();
}

// The file name is kept, so the label can name the failed file and clearError() can bring the
// plain name back. The flag alone marks the error, so an empty text still shows as one.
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

// Seek bar and time module each keep their own position, so both must be told; updating one alone
// would let the counters and the bar drift apart.
void ProgramPanel::setPositionMs(qint64 ms)
{
    seekBar->setPositionMs(ms);
    timeModule->setPositionMs(ms);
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

void ProgramPanel::setRemainingMs(qint64 ms) { timeModule->setRemainingMs(ms); }

void ProgramPanel::setTotalDurationMs(qint64 ms) { timeModule->setTotalDurationMs(ms); }

void ProgramPanel::setTotalInfinite() { timeModule->setTotalInfinite(); }

void ProgramPanel::clearTotalDuration() { timeModule->clearTotalDuration(); }

void ProgramPanel::setInOutRange(const ProgramInOutRange& range) { timeModule->setInOutRange(range); }

void ProgramPanel::loadRemainingTotalMode() { timeModule->loadRemainingTotalMode(); }

void ProgramPanel::loadTimeMode()
{
    // Must come first: updateAuxTimers() reads the mode back from the time module.
    timeModule->loadTimeMode();
    updateAuxTimers();
}

// The settings and the pass are stored, not just the finished text, so the label can be rebuilt
// when a describer is installed later. A negative pass count becomes 0.
void ProgramPanel::setEndMode(const PlaylistItemSettings& settings, int passCount)
{
    endModeSettings_ = settings;
    hasEndMode_ = true;
    endModePass_ = std::max(passCount, 0);
    updateEndModeLabel();
}

void ProgramPanel::clearEndMode()
{
    // The stored settings stay behind but are not read while this flag is false.
    hasEndMode_ = false;
    endModePass_ = 0;
    updateEndModeLabel();
}

void ProgramPanel::setEndModeDescriber(EndModeDescriber describer)
{
    endModeDescriber_ = std::move(describer);
    updateEndModeLabel();
}

void ProgramPanel::setPreviewCounterMode(int mode) { timeModule->setPreviewCounterMode(mode); }

int ProgramPanel::previewCounterMode() const { return timeModule->previewCounterMode(); }

qint64 ProgramPanel::seekBarPositionMs() const
{
    return seekBar->positionMs();
}

bool ProgramPanel::isSeekBarDragging() const
{
    return seekBar->isSliderDown();
}

bool ProgramPanel::isRemainingTotalMode() const { return timeModule->isRemainingTotalMode(); }

bool ProgramPanel::needsTotalDuration() const { return timeModule->needsTotalDuration(); }

QList<PreviewCounter> ProgramPanel::previewCounters() const { return timeModule->previewCounters(); }

int ProgramPanel::timeMode() const { return timeModule->timeMode(); }

const plovis::SourceTimecodeInfo& ProgramPanel::sourceTimecodeInfo() const { return timeModule->sourceTimecodeInfo(); }

// An error takes precedence over the file name, and a missing name over the normal display. With
// "a.mov" loaded, an error gives the error text with that name and a tooltip holding the message;
// once cleared, the label is "a.mov" with its path as tooltip.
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
    // Style sheet rules on a dynamic property are not evaluated again when the property changes,
    // so the label has to be repolished after this.
    fileLabel->setProperty("fault", hasError_);
    repolishWidget(fileLabel);
}

void ProgramPanel::updateEndModeLabel()
{
    if (!endModeValue)
        return;
    QString text = QStringLiteral("\u2014");
    // Both parts are needed: without an end mode there is nothing to describe, and calling an
    // empty std::function would throw. In either case the dash stays.
    if (hasEndMode_ && endModeDescriber_)
        text = endModeDescriber_(endModeSettings_, endModePass_).toUpper();
    setTextIfChanged(endModeValue, text);
    setAccessibleNameIfChanged(endModeValue, tr1("program.end_mode.accessible", text));
}
