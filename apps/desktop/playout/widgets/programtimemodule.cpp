/*
 * Shows the program time panel and builds the rows of the preview counters from the same state.
 * Setters store position, remaining time, total, range and rate, and most then call refresh(),
 * which rewrites the time label first and the counters second. That order matters because one
 * counter row copies its text from the label and title. The time mode and the total toggle choose
 * what the label shows, and both are loaded from stored settings. Clicks on the mode and frame
 * buttons leave the module as signals.
 */
#include "playout/widgets/programtimemodule.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "edit/decktimemode.h"
#include "playout/widgets/programpanel_p.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace programpanel_detail;

ProgramTimeModule::ProgramTimeModule(QWidget* parent)
    : HardwarePanelWidget(0, parent)
{
    // Must come first: the connections below need the widgets created here.
    build();
    connect(totalModeToggle, &QPushButton::toggled, this, [this] { refresh(); });
    // The signal goes out last, so a listener that reads the module back already finds the new
    // mode saved and displayed.
    connect(timeModeButton, &QPushButton::clicked, this, [this] {
        timeMode_ = nextTimecodeDisplayMode(timeMode_);
        saveDeckTimeMode(kDeckName, timeMode_);
        updateTimeModeButton();
        refresh();
        emit timeModeChanged(timeMode_);
    });
    connect(frameBackButton, &QPushButton::clicked, this, [this] { emit frameStepRequested(-1); });
    connect(frameForwardButton, &QPushButton::clicked, this, [this] { emit frameStepRequested(1); });
    // Loaded before the total toggle, because checking the toggle can trigger a refresh that uses
    // timeMode_.
    timeMode_ = loadDeckTimeMode(kDeckName, DeckTimeRemaining);
    updateTimeModeButton();
    loadRemainingTotalMode();
    // Guarantees a first refresh; loading the toggle causes one only if its checked state changes.
    setRemainingMs(0);
}

ProgramTimeModule::~ProgramTimeModule() = default;

void ProgramTimeModule::build()
{
    setObjectName(QStringLiteral("programRemainingModule"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaledMargins(10, 2, 10, 8));
    layout->setSpacing(s(2));

    auto* headerWidget = new QWidget(this);
    headerWidget->setObjectName(QStringLiteral("programRemainingHeader"));
    headerWidget->setFixedHeight(s(22));
    auto* header = new QHBoxLayout(headerWidget);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    remainingTitle = new QLabel(qtTrId("program.remaining.title"), headerWidget);
    remainingTitle->setObjectName(QStringLiteral("programControlModuleTitle"));
    remainingTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    remainingTitle->setFixedHeight(s(16));
    header->addWidget(remainingTitle, 0, Qt::AlignVCenter);
    header->addSpacing(s(10));
    out1TimerTag = new QLabel(QStringLiteral("OUT 1"), headerWidget);
    out1TimerTag->setObjectName(QStringLiteral("programOut1TimerTag"));
    out1TimerTag->setStyleSheet(QStringLiteral("color:#2BD1BE;font-weight:bold;"));
    out1TimerTag->hide();
    header->addWidget(out1TimerTag, 0, Qt::AlignVCenter);
    header->addStretch(1);
    timeModeButton = new QPushButton(headerWidget);
    timeModeButton->setObjectName(QStringLiteral("programTimeModeButton"));
    timeModeButton->setProperty("remainingModeButton", true);
    timeModeButton->setFixedSize(uiScaledSize(64, 22));
    // Clicking the mode button leaves the keyboard focus where it was.
    timeModeButton->setFocusPolicy(Qt::NoFocus);
    header->addWidget(timeModeButton, 0, Qt::AlignVCenter);
    header->addSpacing(s(6));
    totalModeToggle = new QPushButton(qtTrId("program.remaining.total_mode"), headerWidget);
    totalModeToggle->setObjectName(QStringLiteral("programRemainingTotalModeButton"));
    totalModeToggle->setProperty("remainingModeButton", true);
    totalModeToggle->setCheckable(true);
    totalModeToggle->setFixedSize(uiScaledSize(48, 19));
    header->addWidget(totalModeToggle);
    layout->addWidget(headerWidget);

    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(s(4));
    frameBackButton = new QPushButton(QStringLiteral("-1F"), this);
    frameBackButton->setObjectName(QStringLiteral("programFrameBackButton"));
    remainingTimeLabel = new QLabel(this);
    remainingTimeLabel->setObjectName(QStringLiteral("programRemainingTime"));
    remainingTimeLabel->setAlignment(Qt::AlignCenter);
    remainingTimeLabel->setFixedHeight(s(44));
    remainingTimeLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    remainingTimeLabel->setFont(timeFont());
    frameForwardButton = new QPushButton(QStringLiteral("+1F"), this);
    frameForwardButton->setObjectName(QStringLiteral("programFrameForwardButton"));
    // Both step buttons stay disabled until setHasMedia(true).
    for (QPushButton* button : {frameBackButton, frameForwardButton}) {
        button->setFixedSize(uiScaledSize(40, 26));
        button->setEnabled(false);
        setAutoRepeatSteps(button);
    }
    timeRow->addWidget(frameBackButton, 0, Qt::AlignVCenter);
    timeRow->addItem(new FixedTimeLabelItem(remainingTimeLabel));
    // addItem() takes no stretch factor, so it is set by index. With the back button and the label
    // item in the row, count() is 2 and the label is index 1.
    timeRow->setStretch(timeRow->count() - 1, 1);
    timeRow->addWidget(frameForwardButton, 0, Qt::AlignVCenter);
    layout->addLayout(timeRow);
}

QWidget* ProgramTimeModule::totalModeButton() const
{
    return totalModeToggle;
}

QWidget* ProgramTimeModule::timeLabel() const
{
    return remainingTimeLabel;
}

// Drops the previous file's timecode info before asking for the new one, so old values are not
// applied to the new path. The reset must stay ahead of the request, or it could overwrite an
// answer.
void ProgramTimeModule::setSourcePath(const QString& path)
{
    sourcePath_ = path;
    timecodeInfo_ = initSourceTimecodeInfo();
    requestSourceTimecode(path, this, [this, path](const plovis::SourceTimecodeInfo& info) {
        // An answer for a file that is no longer ON AIR is dropped.
        if (sourcePath_ != path)
            return;
        timecodeInfo_ = info;
        refresh();
    });
}

// Also makes a pending timecode answer for the old path fail the comparison in setSourcePath().
// The label and counters keep their text until the next refresh.
void ProgramTimeModule::clearSourcePath()
{
    sourcePath_.clear();
}

void ProgramTimeModule::setHasMedia(bool hasMedia)
{
    hasMedia_ = hasMedia;
    for (QPushButton* button : {frameBackButton, frameForwardButton})
        button->setEnabled(hasMedia);
    refresh();
}

void ProgramTimeModule::setPlaybackRate(double rate)
{
    playbackRate_ = rate;
    refresh();
}

void ProgramTimeModule::setPositionMs(qint64 ms)
{
    positionMs_ = ms;
    // In the remaining mode without a span only the source timecode counter follows the position.
    if (timeMode_ != DeckTimeRemaining || inOutRange_.valid)
        refresh();
    else if (previewCounterMode_ & PreviewCounterSourceTimecode)
        updatePreviewCounters();
}

void ProgramTimeModule::setRemainingMs(qint64 ms)
{
    remainingMs_ = ms;
    refresh();
}

// A negative length is stored as 0 and still counts as a known total: -5 gives totalMs_ 0 with
// hasTotal_ true. The early return needs the same finite total, so a switch back from infinite
// still refreshes.
void ProgramTimeModule::setTotalDurationMs(qint64 ms)
{
    ms = std::max<qint64>(ms, 0);
    if (hasTotal_ && totalMs_ == ms && !totalInfinite_)
        return;
    totalMs_ = ms;
    hasTotal_ = true;
    totalInfinite_ = false;
    refresh();
}

// hasTotal_ and totalInfinite_ together encode known, infinite or unknown; the three total setters
// never leave both true.
void ProgramTimeModule::setTotalInfinite()
{
    if (!hasTotal_ && totalInfinite_)
        return;
    hasTotal_ = false;
    totalInfinite_ = true;
    refresh();
}

// totalMs_ keeps its last value, so it means something only while hasTotal_ is true.
void ProgramTimeModule::clearTotalDuration()
{
    if (!hasTotal_ && !totalInfinite_)
        return;
    hasTotal_ = false;
    totalInfinite_ = false;
    refresh();
}

void ProgramTimeModule::setInOutRange(const ProgramInOutRange& range)
{
    if (range == inOutRange_)
        return;
    inOutRange_ = range;
    refresh();
}

// setChecked() emits toggled only on a change, and that signal does the refresh. With no stored
// value the toggle ends up unchecked.
void ProgramTimeModule::loadRemainingTotalMode()
{
    const std::unique_ptr<QSettings> store = openSettingsFile();
    totalModeToggle->setChecked(store->value(QStringLiteral("time/remainingTotal"), false).toBool());
}

// Reads the stored mode again without emitting timeModeChanged, unlike a click on the button.
void ProgramTimeModule::loadTimeMode()
{
    timeMode_ = loadDeckTimeMode(kDeckName, DeckTimeRemaining);
    updateTimeModeButton();
    refresh();
}

// The mode is a set of bits, one for each counter row. Clearing the cache and signalling here is
// what tells listeners about mode 0, since updatePreviewCounters() returns at once for it. The new
// mode is stored first, so a listener calling previewCounters() already gets the new rows.
void ProgramTimeModule::setPreviewCounterMode(int mode)
{
    if (mode == previewCounterMode_)
        return;
    previewCounterMode_ = mode;
    previewCounters_.clear();
    emit previewCountersChanged();
    updatePreviewCounters();
}

void ProgramTimeModule::setOut1TagVisible(bool visible)
{
    out1TimerTag->setVisible(visible);
}

bool ProgramTimeModule::isRemainingTotalMode() const
{
    return totalModeToggle->isChecked();
}

// The toggle counts even while it is disabled by another time mode, because it keeps its checked
// state.
bool ProgramTimeModule::needsTotalDuration() const
{
    return isRemainingTotalMode() || (previewCounterMode_ & PreviewCounterTotal);
}

ProgramTimeState ProgramTimeModule::timeState() const
{
    ProgramTimeState state;
    state.hasMedia = hasMedia_;
    state.hasFilePath = !sourcePath_.isEmpty();
    state.positionMs = positionMs_;
    state.remainingMs = remainingMs_;
    state.totalMs = totalMs_;
    state.hasTotal = hasTotal_;
    state.totalInfinite = totalInfinite_;
    state.inOutRange = inOutRange_;
    state.playbackRate = playbackRate_;
    return state;
}

// Builds the rows afresh on each call, in a fixed order: source timecode, remaining, total, panel
// timer. A row with nothing to show keeps its place with a dash placeholder, so the row count
// depends on the mode alone.
QList<PreviewCounterRow> ProgramTimeModule::previewCounters() const
{
    QList<PreviewCounterRow> counters;
    const ProgramTimeState state = timeState();
    if (previewCounterMode_ & PreviewCounterSourceTimecode) {
        PreviewCounterRow counter{QStringLiteral("TC"), QStringLiteral("--:--:--:--"), false};
        if (hasMedia_ && !sourcePath_.isEmpty()) {
            counter.value = formatSmpteTimecode(positionMs_, timecodeInfo_, true);
            // Flags a position beyond the out point, not at it: with outMs 5000, position 5000 is
            // not flagged and 5001 is.
            counter.endingSoon = inOutRange_.valid && positionMs_ > inOutRange_.outMs;
        }
        counters.append(counter);
    }
    if (previewCounterMode_ & PreviewCounterRemaining) {
        // Passing false asks for the remaining time whatever the panel's total toggle says.
        const RemainingDisplay display = remainingDisplay(state, false);
        counters.append({qtTrId("preview.counter.remain"), display.text, display.endingSoon});
    }
    if (previewCounterMode_ & PreviewCounterTotal) {
        PreviewCounterRow counter{qtTrId("preview.counter.total"), QStringLiteral("--:--:--.--"), false};
        if (hasTotal_ || totalInfinite_) {
            const RemainingDisplay display = remainingDisplay(state, true);
            counter.value = display.text;
            counter.endingSoon = display.endingSoon;
        }
        counters.append(counter);
    }
    if (previewCounterMode_ & PreviewCounterPanelTimer) {
        PreviewCounterRow counter;
        // This row mirrors the panel by reading the title, text and endingSoon property back from
        // the widgets, so updateRemainingTime() has to run before it.
        counter.label = remainingTitle->text();
        if (timeMode_ == DeckTimeRemaining && isRemainingTotalMode() && (hasTotal_ || totalInfinite_))
            counter.label += QStringLiteral(" (") + qtTrId("preview.counter.total") + QStringLiteral(")");
        counter.value = remainingTimeLabel->text();
        counter.endingSoon = remainingTimeLabel->property("endingSoon").toBool();
        counters.append(counter);
    }
    return counters;
}

// Signals only when a row differs from the cached list, so frequent position updates that leave
// the rows unchanged stay silent.
void ProgramTimeModule::updatePreviewCounters()
{
    if (previewCounterMode_ == 0)
        return;
    const QList<PreviewCounterRow> counters = previewCounters();
    if (counters == previewCounters_)
        return;
    previewCounters_ = counters;
    emit previewCountersChanged();
}

void ProgramTimeModule::refresh()
{
    updateRemainingTime();
    updatePreviewCounters();
}

// Elapsed and source timecode need both media and a path; without them those modes fall through to
// the remaining display below.
void ProgramTimeModule::updateRemainingTime()
{
    if (timeMode_ != DeckTimeRemaining && hasMedia_ && !sourcePath_.isEmpty()) {
        const ProgramTimeState state = timeState();
        QString text;
        bool endingSoon = false;
        // With an active range, elapsed time is computed relative to the in and out points, and a
        // minus sign marks a position before the start.
        if (state.rangeActive() && timeMode_ == DeckTimeElapsed) {
            const TimecodeDisplayValue value =
                timecodeDisplayValue(positionMs_, inOutRange_.inMs, inOutRange_.outMs, false);
            text = (value.beforeStart ? QStringLiteral("-") : QString())
                + formatSmpteTimecode(value.valueMs, timecodeInfo_, false);
            endingSoon = value.pastEnd;
        } else {
            // Handles source timecode, and elapsed time without an active range. The last argument
            // is true for source timecode only.
            text = formatSmpteTimecode(positionMs_, timecodeInfo_, timeMode_ == DeckTimeSourceTimecode);
            endingSoon = state.rangeActive() && inOutRange_.outMs < positionMs_;
        }
        setTextIfChanged(remainingTimeLabel, text);
        setBoolPropertyIfChanged(remainingTimeLabel, "endingSoon", endingSoon);
        return;
    }
    // Total mode takes effect only once a total is known or infinite; until then the label shows
    // the ordinary remaining time.
    const bool showTotal = isRemainingTotalMode() && (hasTotal_ || totalInfinite_);
    const RemainingDisplay display = remainingDisplay(timeState(), showTotal);
    setTextIfChanged(remainingTimeLabel, display.text);
    setAccessibleNameIfChanged(remainingTimeLabel,
                               tr1(showTotal ? "program.remaining.total_accessible" : "program.remaining.accessible",
                                   display.text));
    // previewCounters() reads this property back for the panel timer row, so its name must match
    // there.
    setBoolPropertyIfChanged(remainingTimeLabel, "endingSoon", display.endingSoon);
}

void ProgramTimeModule::updateTimeModeButton()
{
    // Both tables are indexed by the time mode, so their order must follow its values. They hold
    // ids, not translated text, and qtTrId() looks them up on each call, which lets
    // retranslateUi() reuse this method.
    static const char* const buttonTexts[] = {QT_TRID_NOOP("deck.time.mode.remaining"),
                                              QT_TRID_NOOP("deck.time.mode.elapsed"),
                                              QT_TRID_NOOP("deck.time.mode.source_tc")};
    static const char* const titles[] = {QT_TRID_NOOP("program.remaining.title"),
                                         QT_TRID_NOOP("program.time.title.elapsed"),
                                         QT_TRID_NOOP("program.time.title.source_tc")};
    // Keeps the index inside the tables: a mode of 7 reads entry 2 and -1 reads entry 0. timeMode_
    // itself is not changed.
    const int mode = std::clamp(timeMode_, 0, 2);
    timeModeButton->setText(qtTrId(buttonTexts[mode]));
    timeModeButton->setToolTip(qtTrId("deck.time.mode.tooltip"));
    remainingTitle->setText(qtTrId(titles[mode]));
    totalModeToggle->setEnabled(timeMode_ == DeckTimeRemaining);
    frameBackButton->setToolTip(qtTrId("deck.frame_back.tooltip"));
    frameBackButton->setAccessibleName(qtTrId("deck.frame_back.tooltip"));
    frameForwardButton->setToolTip(qtTrId("deck.frame_forward.tooltip"));
    frameForwardButton->setAccessibleName(qtTrId("deck.frame_forward.tooltip"));
}

void ProgramTimeModule::retranslateUi()
{
    totalModeToggle->setText(qtTrId("program.remaining.total_mode"));
    totalModeToggle->setAccessibleName(qtTrId("program.remaining.total_mode.accessible"));
    totalModeToggle->setToolTip(qtTrId("program.remaining.total_mode.tooltip"));
    setAccessibleName(qtTrId("program.remaining.panel_accessible"));
    remainingTitle->setText(qtTrId("program.remaining.title"));
    updateTimeModeButton(); // the title of the current time mode
    // Comes after the titles are set, because the panel timer row copies the title and the other
    // counter labels are translated while the rows are built.
    refresh();
}
