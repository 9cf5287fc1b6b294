#include "playout/widgets/programpanel.h"

#include "app/localizedtext.h"
#include "app/widgets/rangemarkerslider.h"
#include "app/widgets/uimetrics.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/panelstyle.h"
#include "playout/widgets/programaudiostrip.h"
#include "playout/widgets/programdskrow.h"
#include "playout/widgets/programendmodemodule.h"
#include "playout/widgets/programfilelabel.h"
#include "playout/widgets/programheaderrow.h"
#include "playout/widgets/programmonitorarea.h"
#include "playout/widgets/programpanel_p.h"
#include "playout/widgets/programplaybackratemodule.h"
#include "playout/widgets/programtimemodule.h"

#include <QEvent>
#include <QFontDatabase>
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

// Text from outside (file names, paths, error texts) that Qt would take for rich text is shown
// escaped; anything else stays plain.
QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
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

    QWidget* actionPanel = buildActionPanels();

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
    mainLayout->addWidget(actionPanel);
    mainLayout->activate();
    audioStrip->settleMinimumHeights();

    connectControls();
    connectAudioStrip();
    installOperationBindings();
    applyTabOrder();

    setPlaybackState(false, false);
    setFtbActive(false);
    dskRow->refresh();
    retranslateUi();
    setMasterMuteState(false, isMasterFaderAtMinimum());
    resetMeters();
    makeButtonsTabFocusOnly(this);
}

ProgramPanel::~ProgramPanel() = default;

ControllerOperations* ProgramPanel::controllerOperations() const
{
    return operations;
}

QWidget* ProgramPanel::buildActionPanels()
{
    auto* actionPanel = new QWidget(this);
    actionPanel->setObjectName(QStringLiteral("programActionPanel"));
    actionPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* actionLayout = new QHBoxLayout(actionPanel);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(s(6));

    dskRow = std::make_unique<ProgramDskRow>(this);

    auto* transportActionPanel = new QWidget(actionPanel);
    transportActionPanel->setObjectName(QStringLiteral("programTransportActionPanel"));
    transportActionPanel->setAttribute(Qt::WA_StyledBackground);
    transportActionPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* transportLayout = new QHBoxLayout(transportActionPanel);
    transportLayout->setContentsMargins(scaledMargins(10, 12, 10, 12));
    transportLayout->setSpacing(s(6));
    offAirButton = addTextButton(transportLayout, qtTrId("program.off_air"));
    offAirButton->setObjectName(QStringLiteral("offAirButton"));
    playButton = addTextButton(transportLayout, upperTrId("common.play"));
    playButton->setObjectName(QStringLiteral("programPlayButton"));
    pauseButton = addTextButton(transportLayout, upperTrId("common.pause"));
    pauseButton->setObjectName(QStringLiteral("programPauseButton"));

    ftbActionPanel = new QWidget(actionPanel);
    ftbActionPanel->setObjectName(QStringLiteral("programFtbActionPanel"));
    ftbActionPanel->setAttribute(Qt::WA_StyledBackground);
    ftbActionPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* ftbLayout = new QHBoxLayout(ftbActionPanel);
    ftbLayout->setContentsMargins(scaledMargins(10, 12, 10, 12));
    ftbButton = addTextButton(ftbLayout, QStringLiteral("FTB"));
    ftbButton->setObjectName(QStringLiteral("ftbButton"));
    ftbActionPanel->setFixedWidth(s(224));

    for (QPushButton* button : {offAirButton, playButton, pauseButton, ftbButton}) {
        button->setMinimumWidth(s(60));
        button->setFixedHeight(s(24));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    actionLayout->addWidget(transportActionPanel, 1);
    actionLayout->addWidget(ftbActionPanel, 0);
    return actionPanel;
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

    connect(offAirButton, &QPushButton::clicked, this, &ProgramPanel::offAirRequested);
    connect(playButton, &QPushButton::clicked, this, &ProgramPanel::playRequested);
    connect(pauseButton, &QPushButton::clicked, this, &ProgramPanel::pauseRequested);
    connect(timeModule, &ProgramTimeModule::frameStepRequested, this, &ProgramPanel::frameStepRequested);
    connect(ftbButton, &QPushButton::clicked, this, &ProgramPanel::ftbRequested);
    connect(dskRow.get(), &ProgramDskRow::toggleRequested, this, &ProgramPanel::dskToggleRequested);
    connect(dskRow.get(), &ProgramDskRow::playRequested, this, &ProgramPanel::dskPlayRequested);
    connect(dskRow.get(), &ProgramDskRow::pauseRequested, this, &ProgramPanel::dskPauseRequested);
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
    const QList<QWidget*> actions = dskRow->buttons() + QList<QWidget*>{offAirButton, playButton, pauseButton, ftbButton};
    for (QWidget* next : actions) {
        QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

// --- Transport, FTB, DSK and speed ---------------------------------------------------------

void ProgramPanel::setTransportShortcutText(const QString& keys)
{
    transportShortcutText_ = keys;
    pauseButton->setToolTip(tr1("program.pause.shortcut_tooltip", keys));
    playButton->setToolTip(tr1("program.play.shortcut_tooltip", keys));
}

void ProgramPanel::setPlaybackState(bool hasMedia, bool playing)
{
    const bool playActive = hasMedia && playing;
    if (hasMedia != hasMedia_ || playButton->property("active").toBool() != playActive)
        qInfo() << "STATE PROGRAM playback hasMedia=" << hasMedia << "playing=" << playing;
    hasMedia_ = hasMedia;
    for (QPushButton* button : {offAirButton, pauseButton, playButton})
        button->setEnabled(hasMedia);
    audioStrip->setItemDelayEnabled(hasMedia);
    timeModule->setHasMedia(hasMedia);
    setActiveProperty(offAirButton, false);
    setActiveProperty(pauseButton, hasMedia && !playing);
    setActiveProperty(playButton, playActive);
}

bool ProgramPanel::isPlayActive() const
{
    return hasMedia_ && playButton->property("active").toBool();
}

void ProgramPanel::setOffAirButtonVisible(bool visible)
{
    offAirButton->setVisible(visible);
}

void ProgramPanel::setFtbActive(bool active)
{
    if (ftbButton->property("active").toBool() != active)
        qInfo() << "STATE FTB active=" << active;
    setActiveProperty(ftbButton, active);
}

bool ProgramPanel::isFtbActive() const
{
    return ftbButton->property("active").toBool();
}

void ProgramPanel::setFtbPanelVisible(bool visible)
{
    ftbPanelVisible_ = visible;
    ftbActionPanel->setVisible(visible);
}

void ProgramPanel::setDskState(int state, const QString& itemName, const QString& error)
{
    dskRow->setState(state, itemName, error);
}

void ProgramPanel::setDskOn(bool on) { dskRow->setOn(on); }

void ProgramPanel::setDskQueued(bool queued) { dskRow->setQueued(queued); }

void ProgramPanel::setDskTransport(bool playing, bool enabled) { dskRow->setTransport(playing, enabled); }

void ProgramPanel::setDskSelectable(bool selectable) { dskRow->setSelectable(selectable); }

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

bool ProgramPanel::isSeekBarDragging() const { return seekBar->isSliderDown(); }

bool ProgramPanel::isRemainingTotalMode() const { return timeModule->isRemainingTotalMode(); }

bool ProgramPanel::needsTotalDuration() const { return timeModule->needsTotalDuration(); }

QList<PreviewCounter> ProgramPanel::previewCounters() const { return timeModule->previewCounters(); }

int ProgramPanel::timeMode() const { return timeModule->timeMode(); }

const plovis::SourceTimecodeInfo& ProgramPanel::sourceTimecodeInfo() const { return timeModule->sourceTimecodeInfo(); }

// --- Monitor area, outputs and background colour -------------------------------------------

QWidget* ProgramPanel::onAirMonitorContainer() const { return monitorArea->onAirMonitor(); }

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
    ftbActionPanel->setFixedWidth(audioStrip->setMultiOutputLayout(multi));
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
    const std::pair<const char*, const char*> panels[] = {
        {"programActionPanel", QT_TRID_NOOP("program.actions.accessible")},
        {"programEffectsActionPanel", QT_TRID_NOOP("program.effects.accessible")},
        {"programTransportActionPanel", QT_TRID_NOOP("program.transport.accessible")},
        {"programFtbActionPanel", QT_TRID_NOOP("program.ftb.accessible")}};
    for (const auto& [name, id] : panels) {
        if (auto* widget = findChild<QWidget*>(QLatin1String(name)))
            widget->setAccessibleName(qtTrId(id));
    }
    offAirButton->setText(qtTrId("program.off_air"));
    ftbButton->setText(QStringLiteral("FTB"));
    dskRow->retranslateUi();
    pauseButton->setText(upperTrId("common.pause"));
    playButton->setText(upperTrId("common.play"));
    offAirButton->setAccessibleName(qtTrId("program.off_air.accessible"));
    ftbButton->setAccessibleName(qtTrId("program.ftb.accessible"));
    pauseButton->setAccessibleName(qtTrId("program.pause.accessible"));
    playButton->setAccessibleName(qtTrId("program.play.accessible"));
    seekBar->setAccessibleName(qtTrId("program.seek.accessible"));

    timeModule->retranslateUi();
    endModeModule->retranslateUi();
    playbackRateModule->retranslateUi();
    audioStrip->retranslateUi();

    if (transportShortcutText_.isEmpty())
        playButton->setToolTip(qtTrId("program.play.tooltip"));
    else
        setTransportShortcutText(transportShortcutText_);
    fileLabel->refresh();
    update(); // the ON AIR glow follows the file
    dskRow->refresh();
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

int ProgramPanel::itemFaderValue() const { return audioStrip->itemFaderValue(); }

int ProgramPanel::masterFaderValue() const { return audioStrip->masterFaderValue(); }

double ProgramPanel::itemGain() const { return audioStrip->itemGain(); }

double ProgramPanel::masterGain() const { return audioStrip->masterGain(); }

bool ProgramPanel::isItemMuted() const { return audioStrip->isItemMuted(); }

bool ProgramPanel::isMasterFaderAtMinimum() const { return audioStrip->isMasterFaderAtMinimum(); }

int ProgramPanel::itemDelayFrames() const { return audioStrip->itemDelayFrames(); }

double ProgramPanel::setItemFaderValue(int value) { return audioStrip->setItemFaderValue(value); }

void ProgramPanel::applyItemFadeLevel(double fraction) { audioStrip->applyItemFadeLevel(fraction); }

void ProgramPanel::setItemDelayFrames(int frames) { audioStrip->setItemDelayFrames(frames); }

void ProgramPanel::setMasterMuteState(bool explicitlyMuted, bool effectivelyMuted)
{
    audioStrip->setMasterMuteState(explicitlyMuted, effectivelyMuted);
}

void ProgramPanel::setMasterLimiter(bool enabled, double ceilingDb) { audioStrip->setMasterLimiter(enabled, ceilingDb); }

void ProgramPanel::setLimiterActive(bool limiting) { audioStrip->setLimiterActive(limiting); }

bool ProgramPanel::setItemMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb,
                                      double rmsRightDb)
{
    return audioStrip->setItemMeterLevels(peakLeftDb, peakRightDb, clip, rmsLeftDb, rmsRightDb);
}

bool ProgramPanel::setMasterMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb,
                                        double rmsRightDb)
{
    return audioStrip->setMasterMeterLevels(peakLeftDb, peakRightDb, clip, rmsLeftDb, rmsRightDb);
}

void ProgramPanel::setMeterLoudness(double itemLoudness, double masterLoudness)
{
    audioStrip->setMeterLoudness(itemLoudness, masterLoudness);
}

void ProgramPanel::resetMeters() { audioStrip->resetMeters(); }

void ProgramPanel::setInputSignal(bool active, bool clipped) { audioStrip->setInputSignal(active, clipped); }

double ProgramPanel::masterClipCeiling() const { return audioStrip->masterClipCeiling(); }

// Every source (keys, MIDI, panels, macros, the sync link) reaches the ON AIR transport only
// while the panel's own button would work; the strip binds its faders, fades and mutes. The
// operations keep the first installation of each slot; once the panel is gone every function
// installed here answers Unavailable.
void ProgramPanel::installOperationBindings()
{
    using Action = ControllerOperations::Action;
    const auto hasMediaGuard = [this] { return hasMedia_; };
    operations->setGuard<>(Action::OffAir, this, hasMediaGuard);
    operations->setGuard<>(Action::ToggleFtb, this, [this] { return ftbPanelVisible_; });
    // The condition under which the DSK row enables its toggle.
    operations->setGuard<>(Action::ToggleDsk, this, [this] { return dskRow->canToggle(); });
    for (const Action action : {Action::ProgramPlay, Action::ProgramPause, Action::ProgramTogglePlayback})
        operations->setGuard<>(action, this, hasMediaGuard);
    audioStrip->installOperationBindings();
}
