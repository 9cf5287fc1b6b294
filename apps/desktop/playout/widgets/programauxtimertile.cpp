/*
 * Turns the last record and time mode handed in into the tile's clip text, time, ending-soon mark
 * and bar. setInfo() and refresh() store their input and then run updateDisplay(), which works
 * from the stored state and leaves the time arithmetic to auxTimeDisplay(). A change of source
 * path also starts a timecode request, whose answer runs updateDisplay() again. The bar is a plain
 * widget: its progress and colour sit in dynamic properties, and eventFilter() paints it from
 * them.
 */
#include "playout/widgets/programauxtimertile.h"

#include "app/levelclamp.h"
#include "app/widgets/uimetrics.h"
#include "playout/widgets/programpanel_p.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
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

// Picks the time text by mode and falls back where data is missing. Without a range, 15000 ms into
// a 60000 ms clip gives progress 0.25 and 45000 ms remaining; at 61000 ms the position is held to
// the duration, so progress stays 1.0 and the remaining time 0.
AuxTimeDisplay auxTimeDisplay(const AuxTimerInfo& info, int timeMode, const plovis::SourceTimecodeInfo& timecode)
{
    AuxTimeDisplay display;
    if (!info.hasClip)
        return display;
    const qint64 position = info.positionMs;
    const qint64 duration = info.durationMs;
    // Without a file position this mode falls through to the branches below, where it reads as
    // elapsed time because only DeckTimeRemaining counts as remaining.
    if (timeMode == DeckTimeSourceTimecode && info.filePositionMs >= 0) {
        display.text = formatSmpteTimecode(info.filePositionMs, timecode, true);
        // Source timecode warns only past the Out point, not during the last seconds before it.
        display.endingSoon = info.range.valid && position >= 0 && info.filePositionMs > info.range.outMs;
        if (duration > 0 && position >= 0)
            display.progress = double(std::min(position, duration)) / double(duration);
        return display;
    }
    // A zero or unknown duration keeps the dashes, and the divisions below never see zero.
    if (duration <= 0)
        return display;
    if (position < 0) {
        // The smallest qint64 has no positive counterpart, so negating it would overflow; the
        // largest value stands in. A position of -2000 shows "-" and 2000 ms, with the bar empty.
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
        // Before the In point both modes get a minus; past the Out point only remaining time gets
        // a plus, while ending soon is set there in both modes.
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

ProgramAuxTimerTile::ProgramAuxTimerTile(int index, const QColor& colour, QWidget* parent)
    : HardwarePanelWidget(0, parent)
{
    setObjectName(QStringLiteral("programAuxTimer%1").arg(index + 2));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaledMargins(10, 4, 10, 6));
    layout->setSpacing(s(2));

    auto* firstRow = new QHBoxLayout;
    firstRow->setSpacing(s(8));
    auto* tag = new QLabel(QStringLiteral("OUT %1").arg(index + 2), this);
    tag->setObjectName(QStringLiteral("programAuxTimerTag"));
    tag->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;").arg(colour.name()));
    firstRow->addWidget(tag);
    clipLabel = new QLabel(this);
    clipLabel->setObjectName(QStringLiteral("programAuxTimerClip"));
    clipLabel->setTextFormat(Qt::PlainText);
    // The ignored width hint keeps a long clip name from widening the tile; the label takes what
    // the tag leaves over.
    clipLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    firstRow->addWidget(clipLabel, 1);
    layout->addLayout(firstRow);

    auto* secondRow = new QHBoxLayout;
    secondRow->setSpacing(s(4));
    auto* back = new QPushButton(QStringLiteral("-1F"), this);
    valueLabel = new QLabel(QStringLiteral("--:--:--.--"), this);
    valueLabel->setObjectName(QStringLiteral("programAuxTimerValue"));
    valueLabel->setAlignment(Qt::AlignCenter);
    valueLabel->setFont(timeFont());
    valueLabel->setFixedHeight(s(34));
    auto* forward = new QPushButton(QStringLiteral("+1F"), this);
    for (QPushButton* button : {back, forward}) {
        button->setFixedSize(uiScaledSize(40, 22));
        button->setFocusPolicy(Qt::NoFocus);
        setAutoRepeatSteps(button);
    }
    frameSteps[0] = back;
    frameSteps[1] = forward;
    connect(back, &QPushButton::clicked, this, [this] { emit frameStepRequested(-1); });
    connect(forward, &QPushButton::clicked, this, [this] { emit frameStepRequested(1); });
    secondRow->addWidget(back, 0, Qt::AlignVCenter);
    secondRow->addItem(new FixedTimeLabelItem(valueLabel));
    // addItem() takes no stretch, so it is set afterwards on the item just added: with two items
    // in the row that is index 1. It must stay directly after the addItem() call.
    secondRow->setStretch(secondRow->count() - 1, 1);
    secondRow->addWidget(forward, 0, Qt::AlignVCenter);
    layout->addLayout(secondRow);

    progressBar = new QWidget(this);
    progressBar->setFixedHeight(s(4));
    // updateDisplay() compares against this property and eventFilter() reads it back, so the name
    // must match in all three places.
    progressBar->setProperty("progress", 0.0);
    progressBar->setProperty("barColor", colour);
    progressBar->installEventFilter(this);
    layout->addWidget(progressBar);
    hide();
}

ProgramAuxTimerTile::~ProgramAuxTimerTile() = default;

void ProgramAuxTimerTile::setInfo(const AuxTimerInfo& info)
{
    // A language or mode change leaves the record equal and would stop here; refresh() redraws
    // without comparing.
    if (info == info_)
        return;
    info_ = info;
    updateDisplay();
}

void ProgramAuxTimerTile::refresh(int timeMode)
{
    timeMode_ = timeMode;
    updateDisplay();
}

void ProgramAuxTimerTile::updateDisplay()
{
    if (timecodePath != info_.sourcePath) {
        // Stored before the request: a cached answer calls updateDisplay() from inside it, and
        // that nested call must find the path already current or it would ask again.
        timecodePath = info_.sourcePath;
        // Until the answer comes, the new file must not be shown with the previous file's
        // timecode.
        timecodeInfo = initSourceTimecodeInfo();
        const QString path = timecodePath;
        // A cached answer arrives before this returns; a late one for another file is dropped.
        requestSourceTimecode(path, this, [this, path](const plovis::SourceTimecodeInfo& answer) {
            if (timecodePath != path)
                return;
            timecodeInfo = answer;
            updateDisplay();
        });
    }
    const AuxTimerInfo& info = info_;

    // The first matching case wins: an enabled output with both a placement reason and a fault
    // shows the reason as its text, while the tooltip and the fault property below still carry the
    // fault.
    QString clip = !info.enabled                ? qtTrId("multi_output.timer.off")
                   : !info.withoutPlace.isEmpty() ? info.withoutPlace
                   : info.fault                   ? tr1("program.error.file_label", info.clipName)
                   : info.hasClip ? info.clipName
                                  : qtTrId("multi_output.timer.black");
    if (info.solo)
        clip.prepend(QStringLiteral("SOLO  "));
    setTextIfChanged(clipLabel, clip);
    const QString toolTip = info.fault ? plainToolTip(info.errorText) : QString();
    if (clipLabel->toolTip() != toolTip)
        clipLabel->setToolTip(toolTip);
    setBoolPropertyIfChanged(clipLabel, "fault", info.fault);

    const AuxTimeDisplay display = auxTimeDisplay(info, timeMode_, timecodeInfo);
    setTextIfChanged(valueLabel, display.text);
    setAccessibleNameIfChanged(valueLabel, tr1("program.remaining.accessible", display.text));
    setBoolPropertyIfChanged(valueLabel, "endingSoon", display.endingSoon);
    valueLabel->setEnabled(info.hasClip);
    for (QPushButton* button : frameSteps)
        button->setEnabled(info.hasClip);
    // The bar has no text to compare, so it is repainted only when the fraction differs from the
    // one last stored.
    if (progressBar->property("progress").toDouble() != display.progress) {
        progressBar->setProperty("progress", display.progress);
        progressBar->update();
    }
}

bool ProgramAuxTimerTile::eventFilter(QObject* watched, QEvent* event)
{
    // Only the bar's paint event is taken over; its other events go to the base class.
    if (watched != progressBar || event->type() != QEvent::Paint)
        return HardwarePanelWidget::eventFilter(watched, event);
    // Track, then the played part in the tile's colour.
    QPainter painter(progressBar);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#2A3440"));
    const double radius = progressBar->height() / 2.0;
    painter.drawRoundedRect(QRectF(progressBar->rect()), radius, radius);
    const double progress = clampUnit(progressBar->property("progress").toDouble());
    // At zero only the track shows; at 0.25 a bar 200 pixels wide gets a played part of 50.
    if (progress > 0.0) {
        painter.setBrush(progressBar->property("barColor").value<QColor>());
        painter.drawRoundedRect(QRectF(0, 0, progressBar->width() * progress, progressBar->height()), radius, radius);
    }
    // The event counts as handled, so the bar's own paint handling does not run after this.
    return true;
}
