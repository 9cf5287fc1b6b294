// The output side of ProgramPanel: the monitor area in SINGLE and MULTI, the output mode buttons,
// the OUT 2 / OUT 3 timer tiles, the media library slot and the background colour button. GUI
// thread only.

#include "playout/widgets/programpanel.h"

#include "app/widgets/uimetrics.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "playout/widgets/programmonitorviews.h"
#include "playout/widgets/programpanel_p.h"
#include "playout/widgets/programtimemodule.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace programpanel_detail;

namespace {

// What an aux timer tile shows as time: text, ending soon and the bar's progress.
struct AuxTimeDisplay
{
    QString text = QStringLiteral("--:--:--.--");
    bool endingSoon = false;
    double progress = 0.0;
};

AuxTimeDisplay auxTimeDisplay(const AuxTimerInfo& info, int timeMode, const plovis::SourceTimecodeInfo& timecode)
{
    AuxTimeDisplay display;
    if (!info.hasClip)
        return display;
    const qint64 position = info.positionMs;
    const qint64 duration = info.durationMs;
    if (timeMode == DeckTimeSourceTimecode && info.filePositionMs >= 0) {
        display.text = formatSmpteTimecode(info.filePositionMs, timecode, true);
        display.endingSoon = info.range.valid && position >= 0 && info.filePositionMs > info.range.outMs;
        if (duration > 0 && position >= 0)
            display.progress = double(std::min(position, duration)) / double(duration);
        return display;
    }
    if (duration <= 0)
        return display;
    if (position < 0) {
        const qint64 before = position == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max()
                                                                             : -position;
        display.text = QStringLiteral("-") + formatPanelTime(before);
        return display;
    }
    const qint64 played = std::min(position, duration);
    display.progress = double(played) / double(duration);
    const bool remaining = timeMode == DeckTimeRemaining;
    if (info.range.valid && info.filePositionMs >= 0) {
        const TimecodeDisplayValue value =
            timecodeDisplayValue(info.filePositionMs, info.range.inMs, info.range.outMs, remaining);
        const QString prefix = value.beforeStart                ? QStringLiteral("-")
                               : value.pastEnd && remaining ? QStringLiteral("+")
                                                            : QString();
        display.text = prefix
            + (remaining ? formatPanelTime(value.valueMs) : formatSmpteTimecode(value.valueMs, timecode, false));
        display.endingSoon = value.pastEnd || (remaining && !value.beforeStart && isEndingSoonMs(value.valueMs));
    } else if (!remaining) {
        display.text = formatSmpteTimecode(played, timecode, false);
    } else {
        display.text = formatPanelTime(duration - played);
        display.endingSoon = isEndingSoonMs(duration - played);
    }
    return display;
}

} // namespace

HardwarePanelWidget* ProgramPanel::buildAuxTimerTile(int index, const QColor& colour)
{
    AuxTimerTile& aux = auxTimers[index];
    aux.tile = new HardwarePanelWidget(0, this);
    aux.tile->setObjectName(QStringLiteral("programAuxTimer%1").arg(index + 2));
    aux.tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(aux.tile);
    layout->setContentsMargins(scaledMargins(10, 4, 10, 6));
    layout->setSpacing(s(2));

    auto* firstRow = new QHBoxLayout;
    firstRow->setSpacing(s(8));
    auto* tag = new QLabel(QStringLiteral("OUT %1").arg(index + 2), aux.tile);
    tag->setObjectName(QStringLiteral("programAuxTimerTag"));
    tag->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(colour.name()));
    firstRow->addWidget(tag);
    aux.clipLabel = new QLabel(aux.tile);
    aux.clipLabel->setObjectName(QStringLiteral("programAuxTimerClip"));
    aux.clipLabel->setTextFormat(Qt::PlainText);
    aux.clipLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    firstRow->addWidget(aux.clipLabel, 1);
    layout->addLayout(firstRow);

    auto* secondRow = new QHBoxLayout;
    secondRow->setSpacing(s(4));
    auto* back = new QPushButton(QStringLiteral("-1F"), aux.tile);
    aux.valueLabel = new QLabel(QStringLiteral("--:--:--.--"), aux.tile);
    aux.valueLabel->setObjectName(QStringLiteral("programAuxTimerValue"));
    aux.valueLabel->setAlignment(Qt::AlignCenter);
    aux.valueLabel->setFont(timeFont());
    aux.valueLabel->setFixedHeight(s(34));
    auto* forward = new QPushButton(QStringLiteral("+1F"), aux.tile);
    for (QPushButton* button : {back, forward}) {
        button->setFixedSize(uiScaledSize(40, 22));
        button->setFocusPolicy(Qt::NoFocus);
        setAutoRepeatSteps(button);
    }
    aux.frameSteps[0] = back;
    aux.frameSteps[1] = forward;
    connect(back, &QPushButton::clicked, this, [this, index] { emit auxFrameStepRequested(index, -1); });
    connect(forward, &QPushButton::clicked, this, [this, index] { emit auxFrameStepRequested(index, 1); });
    secondRow->addWidget(back, 0, Qt::AlignVCenter);
    secondRow->addWidget(aux.valueLabel, 1);
    secondRow->addWidget(forward, 0, Qt::AlignVCenter);
    layout->addLayout(secondRow);

    aux.progressBar = new QWidget(aux.tile);
    aux.progressBar->setFixedHeight(s(4));
    aux.progressBar->setProperty("progress", 0.0);
    aux.progressBar->setProperty("barColor", colour);
    aux.progressBar->installEventFilter(this);
    layout->addWidget(aux.progressBar);
    aux.tile->hide();
    return aux.tile;
}

// --- Monitor area --------------------------------------------------------------------------

QWidget* ProgramPanel::onAirMonitorContainer() const
{
    return onAirMonitor;
}

void ProgramPanel::layoutMonitorArea()
{
    const QSize full = uiScaledSize(592, 333);
    if (!multiOutputMode_) {
        onAirMonitor->setFixedSize(full);
        onAirMonitor->move(0, 0);
        for (AuxMonitorView* view : auxMonitors)
            view->hide();
        quadLegend->hide();
        return;
    }
    const QSize half(full.width() / 2, full.height() / 2);
    onAirMonitor->setFixedSize(half);
    onAirMonitor->move(0, 0);
    auxMonitors[0]->setGeometry(QRect(QPoint(half.width(), 0), half));
    auxMonitors[1]->setGeometry(QRect(QPoint(0, half.height()), half));
    for (AuxMonitorView* view : auxMonitors)
        view->show();
    quadLegend->setGeometry(QRect(QPoint(half.width(), half.height()), half));
    quadLegend->show();
    quadLegend->raise();
}

void ProgramPanel::setMultiOutputMode(bool multi)
{
    if (multi == multiOutputMode_)
        return;
    multiOutputMode_ = multi;
    layoutMonitorArea();
    if (playbackRateModule)
        playbackRateModule->setVisible(!multi);
    if (mediaLibraryPanel_)
        mediaLibraryPanel_->setVisible(!multi);
    for (QWidget* widget : itemColumnWidgets)
        widget->setVisible(!multi);
    if (audioStrip) {
        const int stripWidth = s(multi ? 118 : 224);
        audioStrip->setFixedWidth(stripWidth);
        if (ftbActionPanel)
            ftbActionPanel->setFixedWidth(stripWidth);
    }
    for (const AuxTimerTile& aux : auxTimers)
        aux.tile->setVisible(multi);
    timeModule->setOut1TagVisible(multi);
    updateAuxTimers();
    update();
}

void ProgramPanel::setChannelMixerMode(bool multichannel)
{
    if (channelMixerButton)
        channelMixerButton->setText(multichannel ? QStringLiteral("16CH") : QStringLiteral("2CH"));
}

void ProgramPanel::setVideoOutputAvailable(bool available)
{
    videoOutputAvailable_ = available;
    if (videoOutputButton) {
        videoOutputButton->setEnabled(available);
        updateVideoOutputToolTip();
    }
    updateVideoOutputButtons(multiOutputShown_);
}

void ProgramPanel::updateVideoOutputToolTip()
{
    videoOutputButton->setToolTip(qtTrId(videoOutputAvailable_ ? QT_TRID_NOOP("video_output.single_tooltip")
                                                               : QT_TRID_NOOP("project.audio_only_note")));
}

void ProgramPanel::setMultiOutputAvailable(bool available)
{
    multiOutputAvailable_ = available;
    updateVideoOutputButtons(multiOutputShown_);
}

void ProgramPanel::updateVideoOutputButtons(bool multi)
{
    multiOutputShown_ = multi;
    if (!multiOutputButton || !videoOutputButton)
        return;
    multiOutputButton->setVisible(videoOutputAvailable_ && multiOutputAvailable_);
    // With video but without MULTI there is nothing to choose; an audio-only project always
    // shows its "AUDIO" output.
    videoOutputButton->setVisible(!videoOutputAvailable_ || multiOutputAvailable_);
    videoOutputButton->setText(videoOutputAvailable_ ? QStringLiteral("SINGLE") : QStringLiteral("AUDIO"));
    videoOutputButton->setChecked(!(videoOutputAvailable_ && multi));
    multiOutputButton->setChecked(videoOutputAvailable_ && multi);
}

void ProgramPanel::setAuxMonitorInfo(int index, const AuxTimerInfo& info)
{
    if (index < 0 || index > 1 || info == auxTimers[index].info)
        return;
    auxTimers[index].info = info;
    updateAuxTimer(index);
}

AuxTimerInfo ProgramPanel::auxMonitorInfo(int index) const
{
    return index >= 0 && index <= 1 ? auxTimers[index].info : AuxTimerInfo{};
}

void ProgramPanel::updateAuxTimers()
{
    updateAuxTimer(0);
    updateAuxTimer(1);
}

void ProgramPanel::updateAuxTimer(int index)
{
    if (index < 0 || index > 1 || !auxTimers[index].valueLabel)
        return;
    AuxTimerTile& aux = auxTimers[index];
    if (aux.timecodePath != aux.info.sourcePath) {
        aux.timecodePath = aux.info.sourcePath;
        aux.timecodeInfo = initSourceTimecodeInfo();
        const QString path = aux.timecodePath;
        // A cached answer arrives before this returns; a late one for another file is dropped.
        requestSourceTimecode(path, this, [this, index, path](const plovis::SourceTimecodeInfo& answer) {
            if (auxTimers[index].timecodePath != path)
                return;
            auxTimers[index].timecodeInfo = answer;
            updateAuxTimer(index);
        });
    }
    const AuxTimerInfo& info = aux.info;

    QString clip = !info.enabled ? qtTrId("multi_output.timer.off")
                   : info.fault  ? tr1("program.error.file_label", info.clipName)
                   : info.hasClip ? info.clipName
                                  : qtTrId("multi_output.timer.black");
    if (info.solo)
        clip.prepend(QStringLiteral("SOLO  "));
    setTextIfChanged(aux.clipLabel, clip);
    const QString toolTip = info.fault ? plainToolTip(info.errorText) : QString();
    if (aux.clipLabel->toolTip() != toolTip)
        aux.clipLabel->setToolTip(toolTip);
    setBoolPropertyIfChanged(aux.clipLabel, "fault", info.fault);

    const AuxTimeDisplay display = auxTimeDisplay(info, timeModule->timeMode(), aux.timecodeInfo);
    setTextIfChanged(aux.valueLabel, display.text);
    setAccessibleNameIfChanged(aux.valueLabel, tr1("program.remaining.accessible", display.text));
    setBoolPropertyIfChanged(aux.valueLabel, "endingSoon", display.endingSoon);
    aux.valueLabel->setEnabled(info.hasClip);
    for (QPushButton* button : aux.frameSteps)
        button->setEnabled(info.hasClip);
    if (aux.progressBar->property("progress").toDouble() != display.progress) {
        aux.progressBar->setProperty("progress", display.progress);
        aux.progressBar->update();
    }
}

void ProgramPanel::setMediaLibraryPanel(QWidget* panel)
{
    if (!mediaLibrarySlot || !panel)
        return;
    // The slot holds only its stretch until the library arrives.
    while (QLayoutItem* item = mediaLibrarySlot->takeAt(0)) {
        if (QWidget* earlier = item->widget(); earlier && earlier != panel)
            earlier->hide();
        delete item;
    }
    mediaLibrarySlot->addWidget(panel, 1);
    mediaLibraryPanel_ = panel;
    panel->setVisible(!multiOutputMode_);
}

void ProgramPanel::setAuxMonitorFrame(int index, const QImage& frame, bool playing)
{
    if (index < 0 || index > 1 || !multiOutputMode_)
        return;
    auxMonitors[index]->setFrame(frame, playing);
}

void ProgramPanel::setFtbCoverage(double coverage)
{
    for (AuxMonitorView* view : auxMonitors)
        view->setCoverage(coverage);
}

// --- Background colour ---------------------------------------------------------------------

QIcon ProgramPanel::makeColorSwatchIcon(const QColor& color)
{
    const QSize logical = uiScaledSize(32, 12);
    const double ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int swatch = s(22);
    painter.setPen(QColor("#92999f"));
    painter.setBrush(color);
    painter.drawRect(QRectF(0.5, 0.5, swatch - 1, logical.height() - 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#c8cdd1"));
    const double arrow = s(7);
    const double x = (logical.width() - swatch - arrow) * 0.5 + swatch;
    const double y = (logical.height() - (arrow * 0.5 + 0.5)) * 0.5;
    const QPointF triangle[] = {{x, y}, {x + arrow, y}, {x + arrow * 0.5, y + arrow * 0.5 + 0.5}};
    painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
    painter.end();
    return QIcon(pixmap);
}

void ProgramPanel::setBackgroundColor(const QColor& color)
{
    backgroundColor_ = color.isValid() ? QColor(color.rgb()) : QColor(Qt::black);
    updateBackgroundColorButton();
}

void ProgramPanel::updateBackgroundColorButton()
{
    backgroundColorButton->setIcon(makeColorSwatchIcon(backgroundColor_));
    const QString description =
        qtTrId("settings.category.player_background") + QStringLiteral(" (%1)").arg(backgroundColor_.name().toUpper());
    backgroundColorButton->setToolTip(description);
    backgroundColorButton->setAccessibleName(description);
    for (QAction* action : backgroundPresetActions) {
        const QSignalBlocker blocker(action);
        action->setChecked(action->data().value<QColor>() == backgroundColor_);
    }
    backgroundOtherAction->setIcon(makeColorSwatchIcon(backgroundColor_));
}

void ProgramPanel::chooseOtherBackgroundColor()
{
    const QColor chosen = QColorDialog::getColor(backgroundColor_, this, qtTrId("settings.background.picker"));
    if (chosen.isValid())
        emit playerBackgroundRequested(chosen);
}
