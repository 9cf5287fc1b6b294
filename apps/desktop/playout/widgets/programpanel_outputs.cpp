// The output side of ProgramPanel: the monitor area in SINGLE and MULTI, the output mode buttons,
// the records for the OUT 2 / OUT 3 timer tiles, the media library slot and the background
// colour button. GUI thread only.

#include "playout/widgets/programpanel.h"

#include "app/widgets/uimetrics.h"
#include "playout/widgets/programaudiostrip.h"
#include "playout/widgets/programmonitorviews.h"
#include "playout/widgets/programpanel_p.h"
#include "playout/widgets/programtimemodule.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace programpanel_detail;

// --- Monitor area --------------------------------------------------------------------------

QWidget* ProgramPanel::onAirMonitorContainer() const
{
    return onAirMonitor;
}

// Everything derives from one scaled size, so both modes fill the same area. Integer halves round
// down: an unscaled 592 x 333 gives quadrants of 296 x 166, and the last pixel row stays uncovered
// in MULTI. The layout reads multiOutputMode_, which must therefore be set before the call.
void ProgramPanel::layoutMonitorArea()
{
    const QSize full = uiScaledSize(592, 333);
    if (!multiOutputMode_) {
        onAirMonitor->setFixedSize(full);
        onAirMonitor->move(0, 0);
        // The tiles and the legend lie inside the area OUT 1 now fills, so they have to go when it
        // takes the full size.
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
    // The flag starts as false, so a first call with false returns here and lays nothing out. The
    // initial SINGLE geometry needs its own layoutMonitorArea() call.
    if (multi == multiOutputMode_)
        return;
    multiOutputMode_ = multi;
    layoutMonitorArea();
    if (playbackRateModule)
        playbackRateModule->setVisible(!multi);
    // Null until the library arrives, and again if it is destroyed, because the member is a
    // QPointer. A library that arrives later gets its visibility from setMediaLibraryPanel()
    // instead.
    if (mediaLibraryPanel_)
        mediaLibraryPanel_->setVisible(!multi);
    // The FTB panel below keeps the strip's width.
    ftbActionPanel->setFixedWidth(audioStrip->setMultiOutputLayout(multi));
    for (ProgramAuxTimerTile* tile : auxTimers)
        tile->setVisible(multi);
    timeModule->setOut1TagVisible(multi);
    updateAuxTimers();
    update();
}

void ProgramPanel::setChannelMixerMode(bool multichannel)
{
    if (channelMixerButton)
        channelMixerButton->setText(multichannel ? QStringLiteral("16CH") : QStringLiteral("2CH"));
}

// Changes the buttons only. The monitor layout stays as it is, and the last mode passed to
// updateVideoOutputButtons() is applied again under the new availability.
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

// With video and MULTI both available, the two buttons show and exactly one is checked. Without
// video, multi = true still gives a checked "AUDIO" button, since !(false && true) is true, and
// MULTI stays hidden and unchecked.
void ProgramPanel::updateVideoOutputButtons(bool multi)
{
    // Stored ahead of the null check and without regard to availability, so a mode reported early,
    // or during an audio-only project, comes back when the availability setters run this again.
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
    if (index >= 0 && index <= 1)
        auxTimers[index]->setInfo(info);
}

// An index other than 0 or 1 yields a default record, so callers need no range check of their own.
AuxTimerInfo ProgramPanel::auxMonitorInfo(int index) const
{
    return index >= 0 && index <= 1 ? auxTimers[index]->info() : AuxTimerInfo{};
}

// The tiles have no time mode of their own here; they are handed the time module's. Whatever
// changes that mode has to call this afterwards, as loadTimeMode() does.
void ProgramPanel::updateAuxTimers()
{
    for (ProgramAuxTimerTile* tile : auxTimers)
        tile->refresh(timeModule->timeMode());
}

// Passing the same panel again just puts it back into the slot. A different one replaces the
// earlier panel, which is hidden but not deleted and stays with its parent.
void ProgramPanel::setMediaLibraryPanel(QWidget* panel)
{
    if (!mediaLibrarySlot || !panel)
        return;
    // The slot holds only its stretch until the library arrives.
    while (QLayoutItem* item = mediaLibrarySlot->takeAt(0)) {
        if (QWidget* earlier = item->widget(); earlier && earlier != panel)
            earlier->hide();
        // takeAt() hands the layout item to the caller, so it must be freed here. Deleting the
        // item leaves its widget alive.
        delete item;
    }
    mediaLibrarySlot->addWidget(panel, 1);
    mediaLibraryPanel_ = panel;
    // A library that arrives during MULTI stays hidden until setMultiOutputMode(false) shows it.
    panel->setVisible(!multiOutputMode_);
}

void ProgramPanel::setAuxMonitorFrame(int index, const QImage& frame, bool playing)
{
    if (index < 0 || index > 1 || !multiOutputMode_)
        return;
    auxMonitors[index]->setFrame(frame, playing);
}

// Applied in SINGLE too, so the hidden views already carry the current coverage when MULTI brings
// them up in the middle of a fade.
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
    // The pixmap is sized in device pixels, while the drawing below uses logical ones: at ratio
    // 1.5, a 32 x 12 icon gets 48 x 18 pixels. Setting the ratio before the painter opens makes
    // the two agree.
    QPixmap pixmap(int(std::lround(logical.width() * ratio)), int(std::lround(logical.height() * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, which would otherwise show around the arrow.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int swatch = s(22);
    painter.setPen(QColor("#92999f"));
    painter.setBrush(color);
    // The half-pixel inset centres the one-unit outline on whole units, so it is not cut off at
    // the icon's edge.
    painter.drawRect(QRectF(0.5, 0.5, swatch - 1, logical.height() - 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#c8cdd1"));
    const double arrow = s(7);
    // Centres the arrow in the space right of the swatch. Unscaled: (32 - 22 - 7) * 0.5 + 22 =
    // 23.5, so it spans 23.5 to 30.5, and vertically 4 to 8 of 12.
    const double x = (logical.width() - swatch - arrow) * 0.5 + swatch;
    const double y = (logical.height() - (arrow * 0.5 + 0.5)) * 0.5;
    const QPointF triangle[] = {{x, y}, {x + arrow, y}, {x + arrow * 0.5, y + arrow * 0.5 + 0.5}};
    painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
    painter.end();
    return QIcon(pixmap);
}

void ProgramPanel::setBackgroundColor(const QColor& color)
{
    // Going through rgb() drops the alpha and leaves a plain RGB colour, so half-transparent red
    // is stored as opaque red. The preset check marks depend on this, as QColor's == also compares
    // alpha and colour model.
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
        // Keeps the check marks in step with the colour without the actions signalling as if the
        // operator had picked a preset.
        const QSignalBlocker blocker(action);
        action->setChecked(action->data().value<QColor>() == backgroundColor_);
    }
    backgroundOtherAction->setIcon(makeColorSwatchIcon(backgroundColor_));
}

void ProgramPanel::chooseOtherBackgroundColor()
{
    // A cancelled dialog returns an invalid colour and nothing is sent. A chosen one is only
    // requested; the button keeps the old colour until setBackgroundColor() is called.
    const QColor chosen = QColorDialog::getColor(backgroundColor_, this, qtTrId("settings.background.picker"));
    if (chosen.isValid())
        emit playerBackgroundRequested(chosen);
}
