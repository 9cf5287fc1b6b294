#include "playout/widgets/programpanel.h"

#include "app/localizedtext.h"
#include "audio/onair/programaudiocontroller.h"
#include "app/widgets/rangemarkerslider.h"
#include "app/widgets/uimetrics.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/opaquebackdrop.h"
#include "edit/widgets/panelstyle.h"
#include "playout/widgets/programactionrow.h"
#include "playout/widgets/programaudiostrip.h"
#include "playout/widgets/programdskrow.h"
#include "playout/widgets/programendmodemodule.h"
#include "playout/widgets/programfilelabel.h"
#include "playout/widgets/programheaderrow.h"
#include "playout/widgets/programmonitorarea.h"
#include "playout/widgets/programpanel_p.h"
#include "playout/widgets/programplaybackratemodule.h"
#include "playout/widgets/programtimemodule.h"

#include <algorithm>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace programpanel_detail;

namespace programpanel_detail {

int s(int px)
{
    return uiScaled(px);
}

QString tr1(const char* id, const QString& argument)
{
    return substitutePlaceMarkers(qtTrId(id), {argument});
}

QMargins scaledMargins(int left, int top, int right, int bottom)
{
    return QMargins(s(left), s(top), s(right), s(bottom));
}

// The module title row: title label, then a rule filling the rest of the row.
void addModuleTitleRow(QBoxLayout* moduleLayout, QLabel* title, QWidget* parent)
{
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setFixedHeight(s(16));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(s(8));
    row->addWidget(title);
    auto* rule = new QFrame(parent);
    rule->setObjectName(QStringLiteral("programControlModuleRule"));
    rule->setFixedHeight(1);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(rule, 1, Qt::AlignVCenter);
    moduleLayout->addLayout(row);
}

ModuleFrame buildModuleFrame(QWidget* module, const QString& objectName, const QString& titleText)
{
    module->setObjectName(objectName);
    module->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(module);
    layout->setContentsMargins(scaledMargins(10, 6, 10, 8));
    layout->setSpacing(s(5));
    auto* title = new QLabel(titleText, module);
    title->setObjectName(QStringLiteral("programControlModuleTitle"));
    addModuleTitleRow(layout, title, module);
    return {layout, title};
}

QHBoxLayout* buildActionSubPanel(QWidget* subPanel, const QString& objectName, QSizePolicy::Policy width,
                                 const QMargins& margins)
{
    subPanel->setObjectName(objectName);
    subPanel->setAttribute(Qt::WA_StyledBackground);
    subPanel->setSizePolicy(width, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(subPanel);
    layout->setContentsMargins(margins);
    return layout;
}

QFont timeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(uiScale() * 22);
    font.setWeight(QFont::DemiBold);
    return font;
}

void setAutoRepeatSteps(QPushButton* button)
{
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(80);
}

void setTextIfChanged(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

void setAccessibleNameIfChanged(QWidget* widget, const QString& name)
{
    if (widget->accessibleName() != name)
        widget->setAccessibleName(name);
}

bool hasBoolProperty(const QWidget* widget, const char* name, bool value)
{
    const QVariant current = widget->property(name);
    return current.isValid() && current.toBool() == value;
}

void setBoolPropertyIfChanged(QWidget* widget, const char* name, bool value)
{
    if (hasBoolProperty(widget, name, value))
        return;
    widget->setProperty(name, value);
    repolishWidget(widget);
}

QPushButton* addTextButton(QBoxLayout* layout, const QString& text)
{
    auto* button = new QPushButton(text);
    layout->addWidget(button);
    return button;
}

QString upperTrId(const char* id)
{
    return qtTrId(id).toUpper();
}

} // namespace programpanel_detail

namespace {

const QColor kAuxTileColours[2] = {QColor("#E8A93A"), QColor("#9B7BFF")};

} // namespace

ProgramPanel::ProgramPanel(QWidget* parent, ControllerOperations* operations)
    : QWidget(parent)
    , operations(operations ? operations : new ControllerOperations(this))
{
    setObjectName(QStringLiteral("programControlPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(s(616));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    monitorArea = std::make_unique<ProgramMonitorArea>(this);
    headerRow = std::make_unique<ProgramHeaderRow>(this, [this] { return multiOutputMode_; });
    fileLabel = new ProgramFileLabel(this);

    actionRow = std::make_unique<ProgramActionRow>(this);

    seekBar = new RangeMarkerSlider(this);
    seekBar->setObjectName(QStringLiteral("programSeekBar"));
    seekBar->setAccessibleName(qtTrId("program.seek.accessible"));
    seekBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    timeModule = new ProgramTimeModule(this);
    endModeModule = new ProgramEndModeModule(this);
    playbackRateModule = new ProgramPlaybackRateModule(this);
    audioStrip = new ProgramAudioStrip(this, this->operations);

    auto* middleRow = new QHBoxLayout;
    middleRow->setContentsMargins(0, 0, 0, 0);
    middleRow->setSpacing(s(12));
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(s(6));
    leftColumn->addWidget(timeModule);
    for (int index = 0; index < 2; ++index) {
        auxTimers[index] = new ProgramAuxTimerTile(index, kAuxTileColours[index], this);
        connect(auxTimers[index], &ProgramAuxTimerTile::frameStepRequested, this,
                [this, index](int frames) { emit auxFrameStepRequested(index, frames); });
        leftColumn->addWidget(auxTimers[index]);
    }
    leftColumn->addWidget(endModeModule);
    leftColumn->addWidget(playbackRateModule);
    mediaLibrarySlot = new QVBoxLayout;
    mediaLibrarySlot->setContentsMargins(0, 0, 0, 0);
    mediaLibrarySlot->addStretch(1);
    leftColumn->addLayout(mediaLibrarySlot, 1);
    middleRow->addLayout(leftColumn, 1);
    auto* audioColumn = new QVBoxLayout;
    audioColumn->setContentsMargins(0, 0, 0, 0);
    audioColumn->setSpacing(s(6));
    audioColumn->addWidget(audioStrip, 1);
    middleRow->addLayout(audioColumn, 0);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(scaledMargins(12, 12, 12, 12));
    mainLayout->setSpacing(s(6));
    mainLayout->addLayout(headerRow->layout());
    mainLayout->addWidget(monitorArea->quad());
    mainLayout->addWidget(fileLabel);
    mainLayout->addWidget(seekBar);
    mainLayout->addLayout(middleRow, 1);
    mainLayout->addWidget(actionRow->widget());
    mainLayout->activate();
    audioStrip->settleMinimumHeights();

    connectControls();
    connectAudioStrip();
    installOperationBindings();
    applyTabOrder();

    setPlaybackState(false, false);
    setFtbActive(false);
    actionRow->dsk()->refresh();
    retranslateUi();
    setMasterMuteState(false, isMasterFaderAtMinimum());
    resetMeters();
    makeButtonsTabFocusOnly(this);
    // The widgets every ON AIR poll repaints paint alone, over a picture of the panel under them.
    for (QWidget* polled : {static_cast<QWidget*>(seekBar), timeModule->timeLabel()})
        new OpaqueBackdrop(polled);
}

ProgramPanel::~ProgramPanel() = default;

ControllerOperations* ProgramPanel::controllerOperations() const
{
    return operations;
}

void ProgramPanel::connectControls()
{
    connect(headerRow.get(), &ProgramHeaderRow::channelMixerRequested, this, &ProgramPanel::channelMixerRequested);
    connect(headerRow.get(), &ProgramHeaderRow::videoOutputRequested, this, &ProgramPanel::videoOutputRequested);
    connect(headerRow.get(), &ProgramHeaderRow::videoOutputModeRequested, this,
            &ProgramPanel::videoOutputModeRequested);
    connect(headerRow.get(), &ProgramHeaderRow::playerBackgroundRequested, this,
            &ProgramPanel::playerBackgroundRequested);
    connect(playbackRateModule, &ProgramPlaybackRateModule::rateRequested, this, &ProgramPanel::playbackRateRequested);

    connect(timeModule, &ProgramTimeModule::previewCountersChanged, this, &ProgramPanel::previewCountersChanged);
    connect(timeModule, &ProgramTimeModule::timeModeChanged, this, &ProgramPanel::updateAuxTimers);
    clearEndMode();
    setPlaybackRate(1.0);
    setPlaybackRateEnabled(false);

    connect(actionRow.get(), &ProgramActionRow::offAirRequested, this, &ProgramPanel::offAirRequested);
    connect(actionRow.get(), &ProgramActionRow::playRequested, this, &ProgramPanel::playRequested);
    connect(actionRow.get(), &ProgramActionRow::pauseRequested, this, &ProgramPanel::pauseRequested);
    connect(timeModule, &ProgramTimeModule::frameStepRequested, this, &ProgramPanel::frameStepRequested);
    connect(actionRow.get(), &ProgramActionRow::ftbRequested, this, &ProgramPanel::ftbRequested);
    connect(actionRow->dsk(), &ProgramDskRow::toggleRequested, this, &ProgramPanel::dskToggleRequested);
    connect(actionRow->dsk(), &ProgramDskRow::playRequested, this, &ProgramPanel::dskPlayRequested);
    connect(actionRow->dsk(), &ProgramDskRow::pauseRequested, this, &ProgramPanel::dskPauseRequested);
    // The slider announces a move before it takes the new value: seek to the moved-to position,
    // not to the one the bar still holds.
    connect(seekBar, &QSlider::sliderMoved, this,
            [this](int position) { emit seekRequested(seekBar->msForSliderValue(position)); });
    connect(seekBar, &QSlider::sliderReleased, this, [this] { emit seekRequested(seekBar->positionMs()); });
}

void ProgramPanel::applyTabOrder()
{
    QWidget::setTabOrder(seekBar, timeModule->totalModeButton());
    QWidget* previous = timeModule->totalModeButton();
    for (QPushButton* button : playbackRateModule->buttons()) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    // The audio strip's faders, mutes and fade controls come in here.
    for (QWidget* next : actionRow->buttons()) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

// --- Transport, FTB, DSK and speed ---------------------------------------------------------

void ProgramPanel::setTransportShortcutText(const QString& keys) { actionRow->setTransportShortcutText(keys); }

QString ProgramPanel::transportShortcutText() const { return actionRow->transportShortcutText(); }

bool ProgramPanel::hasMedia() const { return actionRow->hasMedia(); }

void ProgramPanel::setPlaybackState(bool hasMedia, bool playing)
{
    actionRow->setPlaybackState(hasMedia, playing);
    audioStrip->setItemDelayEnabled(hasMedia);
    timeModule->setHasMedia(hasMedia);
}

bool ProgramPanel::isPlayActive() const { return actionRow->isPlayActive(); }

void ProgramPanel::setOffAirButtonVisible(bool visible) { actionRow->setOffAirButtonVisible(visible); }

void ProgramPanel::setFtbActive(bool active) { actionRow->setFtbActive(active); }

bool ProgramPanel::isFtbActive() const { return actionRow->isFtbActive(); }

void ProgramPanel::setFtbPanelVisible(bool visible) { actionRow->setFtbPanelVisible(visible); }

bool ProgramPanel::isFtbPanelVisible() const { return actionRow->isFtbPanelVisible(); }

void ProgramPanel::setDskState(int state, const QString& itemName, const QString& error)
{
    actionRow->dsk()->setState(state, itemName, error);
}

void ProgramPanel::setDskOn(bool on) { actionRow->dsk()->setOn(on); }

void ProgramPanel::setDskQueued(bool queued) { actionRow->dsk()->setQueued(queued); }

void ProgramPanel::setDskTransport(bool playing, bool enabled) { actionRow->dsk()->setTransport(playing, enabled); }

void ProgramPanel::setDskSelectable(bool selectable) { actionRow->dsk()->setSelectable(selectable); }

void ProgramPanel::setPlaybackRate(double rate)
{
    if (playbackRateModule->setRate(rate))
        timeModule->setPlaybackRate(rate);
}

double ProgramPanel::playbackRate() const
{
    return playbackRateModule->rate();
}

void ProgramPanel::setPlaybackRateEnabled(bool enabled)
{
    playbackRateModule->setButtonsEnabled(enabled);
}

void ProgramPanel::setPlaybackRateModuleVisible(bool visible)
{
    playbackRateModule->setVisible(visible);
}

// --- Time display, seek bar and END MODE ---------------------------------------------------

void ProgramPanel::setFile(const QString& name, const QString& path)
{
    timeModule->setSourcePath(path);
    fileLabel->setFile(name, path);
    update(); // the ON AIR glow follows the file
    timeModule->refresh();
}

void ProgramPanel::clearFile()
{
    timeModule->clearSourcePath();
    fileLabel->clearFile();
    update();
}

void ProgramPanel::setError(const QString& text)
{
    fileLabel->setError(text);
    update();
}

void ProgramPanel::clearError()
{
    fileLabel->clearError();
    update();
}

void ProgramPanel::setPositionMs(qint64 ms)
{
    seekBar->setPositionMs(ms);
    timeModule->setPositionMs(ms);
}

void ProgramPanel::setDurationMs(qint64 ms) { seekBar->setDurationMs(ms); }

void ProgramPanel::setSeekRangeMarkers(qint64 inMs, std::optional<qint64> outMs)
{
    seekBar->setRangeMarkers(inMs, outMs);
}

void ProgramPanel::clearSeekRangeMarkers() { seekBar->clearRangeMarkers(); }

void ProgramPanel::setRemainingMs(qint64 ms) { timeModule->setRemainingMs(ms); }

void ProgramPanel::setTotalDurationMs(qint64 ms) { timeModule->setTotalDurationMs(ms); }

void ProgramPanel::setTotalInfinite() { timeModule->setTotalInfinite(); }

void ProgramPanel::clearTotalDuration() { timeModule->clearTotalDuration(); }

void ProgramPanel::setInOutRange(const ProgramInOutRange& range) { timeModule->setInOutRange(range); }

void ProgramPanel::loadRemainingTotalMode() { timeModule->loadRemainingTotalMode(); }

void ProgramPanel::loadTimeMode()
{
    timeModule->loadTimeMode();
    updateAuxTimers();
}

void ProgramPanel::setEndMode(const PlaylistItemSettings& settings, int passCount)
{
    endModeModule->setEndMode(settings, passCount);
}

void ProgramPanel::clearEndMode() { endModeModule->clearEndMode(); }

void ProgramPanel::setEndModeDescriber(EndModeDescriber describer) { endModeModule->setDescriber(std::move(describer)); }

void ProgramPanel::setPreviewCounterMode(int mode) { timeModule->setPreviewCounterMode(mode); }

int ProgramPanel::previewCounterMode() const { return timeModule->previewCounterMode(); }

qint64 ProgramPanel::seekBarPositionMs() const { return seekBar->positionMs(); }

QString ProgramPanel::onAirFileName() const
{
    return fileLabel->shownFileName();
}

qint64 ProgramPanel::onAirRemainingMs() const
{
    if (!hasMedia())
        return -1;
    if (const std::optional<qint64> end = seekBar->outMarkerMs())
        return std::max<qint64>(0, *end - seekBar->positionMs());
    return timeModule->remainingMs();
}

bool ProgramPanel::isSeekBarDragging() const { return seekBar->isSliderDown(); }

bool ProgramPanel::isRemainingTotalMode() const { return timeModule->isRemainingTotalMode(); }

bool ProgramPanel::needsTotalDuration() const { return timeModule->needsTotalDuration(); }

QList<PreviewCounterRow> ProgramPanel::previewCounters() const { return timeModule->previewCounters(); }

int ProgramPanel::timeMode() const { return timeModule->timeMode(); }

const plovis::SourceTimecodeInfo& ProgramPanel::sourceTimecodeInfo() const { return timeModule->sourceTimecodeInfo(); }

// --- Monitor area, outputs and background colour -------------------------------------------

QWidget* ProgramPanel::onAirMonitorContainer() const { return monitorArea->onAirMonitor(); }

void ProgramPanel::repaintOnAirMonitor()
{
    if (QWidget* monitor = onAirMonitorContainer())
        monitor->update();
}

void ProgramPanel::forwardPlayoutRequests(QObject* receiver, std::function<void(qint64)> seek,
                                          std::function<void(int)> frameStep, std::function<void(double)> rate)
{
    connect(this, &ProgramPanel::seekRequested, receiver, std::move(seek));
    connect(this, &ProgramPanel::frameStepRequested, receiver, std::move(frameStep));
    connect(this, &ProgramPanel::playbackRateRequested, receiver, std::move(rate));
}

std::unique_ptr<ProgramAudioController> ProgramPanel::createAudioController(ProgramAudioBackend* backend)
{
    return std::make_unique<ProgramAudioController>(backend, this);
}

double ProgramPanel::itemGain() const { return ProgramPanelAudio::itemGain(); }

int ProgramPanel::itemDelayFrames() const { return ProgramPanelAudio::itemDelayFrames(); }

double ProgramPanel::setItemFaderValue(int value) { return ProgramPanelAudio::setItemFaderValue(value); }

void ProgramPanel::setItemDelayFrames(int frames) { ProgramPanelAudio::setItemDelayFrames(frames); }

void ProgramPanel::applyItemFadeLevel(double fraction) { ProgramPanelAudio::applyItemFadeLevel(fraction); }

void ProgramPanel::layoutMonitorArea() { monitorArea->layout(multiOutputMode_); }

void ProgramPanel::setMultiOutputMode(bool multi)
{
    if (multi == multiOutputMode_)
        return;
    multiOutputMode_ = multi;
    layoutMonitorArea();
    playbackRateModule->setVisible(!multi);
    if (mediaLibraryPanel_)
        mediaLibraryPanel_->setVisible(!multi);
    // The FTB panel below keeps the strip's width.
    actionRow->setFtbPanelWidth(audioStrip->setMultiOutputLayout(multi));
    for (ProgramAuxTimerTile* tile : auxTimers)
        tile->setVisible(multi);
    timeModule->setOut1TagVisible(multi);
    updateAuxTimers();
    update();
}

void ProgramPanel::setChannelMixerMode(bool multichannel) { headerRow->setChannelMixerMode(multichannel); }

void ProgramPanel::setVideoOutputAvailable(bool available) { headerRow->setVideoOutputAvailable(available); }

bool ProgramPanel::isVideoOutputAvailable() const { return headerRow->isVideoOutputAvailable(); }

void ProgramPanel::setMultiOutputAvailable(bool available) { headerRow->setMultiOutputAvailable(available); }

bool ProgramPanel::isMultiOutputAvailable() const { return headerRow->isMultiOutputAvailable(); }

void ProgramPanel::updateVideoOutputButtons(bool multi) { headerRow->updateVideoOutputButtons(multi); }

void ProgramPanel::setAuxMonitorInfo(int index, const AuxTimerInfo& info)
{
    if (index >= 0 && index <= 1)
        auxTimers[index]->setInfo(info);
}

AuxTimerInfo ProgramPanel::auxMonitorInfo(int index) const
{
    return index >= 0 && index <= 1 ? auxTimers[index]->info() : AuxTimerInfo{};
}

void ProgramPanel::updateAuxTimers()
{
    for (ProgramAuxTimerTile* tile : auxTimers)
        tile->refresh(timeModule->timeMode());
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
    if (multiOutputMode_)
        monitorArea->setAuxFrame(index, frame, playing);
}

void ProgramPanel::setFtbCoverage(double coverage) { monitorArea->setFtbCoverage(coverage); }

QIcon ProgramPanel::makeColorSwatchIcon(const QColor& color) { return ProgramHeaderRow::makeColorSwatchIcon(color); }

void ProgramPanel::setBackgroundColor(const QColor& color) { headerRow->setBackgroundColor(color); }

QColor ProgramPanel::backgroundColor() const { return headerRow->backgroundColor(); }

// --- Events and texts ----------------------------------------------------------------------

void ProgramPanel::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
    if (!monitorArea || !fileLabel || !fileLabel->hasFile())
        return;
    QWidget* target = monitorArea->glowTarget(multiOutputMode_);
    const QRectF area(target->mapTo(this, QPoint(0, 0)), target->size());
    paintPanelGlow(painter, area, QColor("#ed555c"));
}

void ProgramPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void ProgramPanel::retranslateUi()
{
    headerRow->retranslateUi();
    actionRow->retranslateUi();
    seekBar->setAccessibleName(qtTrId("program.seek.accessible"));

    timeModule->retranslateUi();
    endModeModule->retranslateUi();
    playbackRateModule->retranslateUi();
    audioStrip->retranslateUi();

    fileLabel->refresh();
    update(); // the ON AIR glow follows the file
    // The aux tiles' own texts ("Output off", "No clip (black)") follow the language too.
    updateAuxTimers();
}

// --- Audio strip ---------------------------------------------------------------------------

void ProgramPanel::connectAudioStrip()
{
    connect(audioStrip, &ProgramAudioStrip::itemVolumeChanged, this, &ProgramPanel::itemVolumeChanged);
    connect(audioStrip, &ProgramAudioStrip::masterVolumeChanged, this, &ProgramPanel::masterVolumeChanged);
    connect(audioStrip, &ProgramAudioStrip::masterClipLimitChanged, this, &ProgramPanel::masterClipLimitChanged);
    connect(audioStrip, &ProgramAudioStrip::itemDelayChanged, this, &ProgramPanel::itemDelayChanged);
    connect(audioStrip, &ProgramAudioStrip::masterDelayChanged, this, &ProgramPanel::masterDelayChanged);
    connect(audioStrip, &ProgramAudioStrip::masterMuteChanged, this, &ProgramPanel::masterMuteChanged);
    connect(audioStrip, &ProgramAudioStrip::itemMuteChanged, this, &ProgramPanel::itemMuteChanged);
}

// Every source (keys, MIDI, panels, macros, the sync link) reaches the ON AIR transport only
// while the panel's own button would work; the strip binds its faders, fades and mutes. The
// operations keep the first installation of each slot; once the panel is gone every function
// installed here answers Unavailable.
void ProgramPanel::installOperationBindings()
{
    using Action = ControllerOperations::Action;
    const auto hasMediaGuard = [this] { return actionRow->hasMedia(); };
    operations->setGuard<>(Action::OffAir, this, hasMediaGuard);
    operations->setGuard<>(Action::ToggleFtb, this, [this] { return actionRow->isFtbPanelVisible(); });
    // The condition under which the DSK row enables its toggle.
    operations->setGuard<>(Action::ToggleDsk, this, [this] { return actionRow->dsk()->canToggle(); });
    for (const Action action : {Action::ProgramPlay, Action::ProgramPause, Action::ProgramTogglePlayback})
        operations->setGuard<>(action, this, hasMediaGuard);
    audioStrip->installOperationBindings();
}
