#include "playout/widgets/programpanel.h"

#include "app/localizedtext.h"
#include "app/widgets/rangemarkerslider.h"
#include "app/widgets/uimetrics.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/panelstyle.h"
#include "playout/widgets/programaudiostrip.h"
#include "playout/widgets/programmonitorviews.h"
#include "playout/widgets/programpanel_p.h"
#include "playout/widgets/programtimemodule.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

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

} // namespace programpanel_detail

namespace {

constexpr double kRateTolerance = 0.0001;

// A QPushButton with the text added to the layout (which parents it to the layout's widget).
QPushButton* addTextButton(QBoxLayout* layout, const QString& text)
{
    auto* button = new QPushButton(text);
    layout->addWidget(button);
    return button;
}

QString upper(const char* id)
{
    return qtTrId(id).toUpper();
}

struct RateButton
{
    double rate;
    const char* objectName;
};

const RateButton kRateButtons[] = {
    {0.5, "programPlaybackRate050Button"},  {0.75, "programPlaybackRate075Button"},
    {1.0, "programPlaybackRate100Button"},  {1.25, "programPlaybackRate125Button"},
    {1.5, "programPlaybackRate150Button"},  {2.0, "programPlaybackRate200Button"},
    {3.0, "programPlaybackRate300Button"},
};

const QColor kAuxTileColours[2] = {QColor("#E8A93A"), QColor("#9B7BFF")};

} // namespace

ProgramPanel::ProgramPanel(QWidget* parent, ControllerOperations* operations)
    : QWidget(parent)
    , operations(operations ? operations : new ControllerOperations(this))
    , onAirMonitor(new QWidget)
{
    setObjectName(QStringLiteral("programControlPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(s(616));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    buildMonitorArea();
    QHBoxLayout* header = buildHeaderRow();

    fileLabel = new QLabel(qtTrId("program.file.none"), this);
    fileLabel->setObjectName(QStringLiteral("onAirFileLabel"));
    // File names come from outside: never rich text.
    fileLabel->setTextFormat(Qt::PlainText);
    fileLabel->setAccessibleName(qtTrId("program.file.none_accessible"));
    fileLabel->setAlignment(Qt::AlignCenter);
    fileLabel->setMinimumHeight(s(22));
    fileLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    buildActionPanels();

    seekBar = new RangeMarkerSlider(this);
    seekBar->setObjectName(QStringLiteral("programSeekBar"));
    seekBar->setAccessibleName(qtTrId("program.seek.accessible"));
    seekBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    timeModule = new ProgramTimeModule(this);
    endModeModule = buildEndModeModule();
    playbackRateModule = buildPlaybackRateModule();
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
    effectsActionPanel->hide();
    auto* audioColumn = new QVBoxLayout;
    audioColumn->setContentsMargins(0, 0, 0, 0);
    audioColumn->setSpacing(s(6));
    audioColumn->addWidget(audioStrip, 1);
    middleRow->addLayout(audioColumn, 0);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(scaledMargins(12, 12, 12, 12));
    mainLayout->setSpacing(s(6));
    mainLayout->addLayout(header);
    mainLayout->addWidget(quadMonitor);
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
    updateDskButton();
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

void ProgramPanel::buildMonitorArea()
{
    quadMonitor = new QWidget(this);
    quadMonitor->setObjectName(QStringLiteral("onAirQuadMonitor"));
    quadMonitor->setAttribute(Qt::WA_NativeWindow);
    quadMonitor->setAutoFillBackground(true);
    QPalette black = quadMonitor->palette();
    black.setColor(QPalette::Window, Qt::black);
    quadMonitor->setPalette(black);
    quadMonitor->setFixedSize(uiScaledSize(592, 333));
    quadMonitor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    onAirMonitor->setParent(quadMonitor);
    onAirMonitor->setObjectName(QStringLiteral("onAirMonitor"));
    onAirMonitor->setAttribute(Qt::WA_NativeWindow);
    onAirMonitor->setFixedSize(uiScaledSize(592, 333));
    onAirMonitor->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    onAirMonitor->move(0, 0);
    onAirMonitor->winId(); // the engine presents into this handle from the start

    for (int index = 0; index < 2; ++index) {
        auxMonitors[index] = new AuxMonitorView(index + 1, quadMonitor);
        auxMonitors[index]->setObjectName(QStringLiteral("onAirAuxMonitor%1").arg(index + 2));
        auxMonitors[index]->hide();
    }
    quadLegend = new QuadLegend(quadMonitor);
    quadLegend->setObjectName(QStringLiteral("onAirQuadLegend"));
    quadLegend->setAttribute(Qt::WA_NativeWindow);
    quadLegend->hide();
}

QHBoxLayout* ProgramPanel::buildHeaderRow()
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(2, 0, 2, 0);
    header->setSpacing(s(6));
    sectionTitle = new QLabel(qtTrId("program.section"), this);
    sectionTitle->setObjectName(QStringLiteral("programSectionTitle"));
    header->addWidget(sectionTitle);
    header->addStretch(1);

    channelMixerButton = new QPushButton(QStringLiteral("2CH"), this);
    channelMixerButton->setObjectName(QStringLiteral("programChannelMixerButton"));
    channelMixerButton->setProperty("remainingModeButton", true);
    channelMixerButton->setFixedSize(uiScaledSize(44, 22));
    header->addWidget(channelMixerButton);

    auto* modeGroup = new QWidget(this);
    modeGroup->setObjectName(QStringLiteral("programVideoModeGroup"));
    auto* modeLayout = new QHBoxLayout(modeGroup);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    multiOutputButton = new QPushButton(QStringLiteral("MULTI"), modeGroup);
    multiOutputButton->setObjectName(QStringLiteral("programMultiOutputButton"));
    videoOutputButton = new QPushButton(QStringLiteral("SINGLE"), modeGroup);
    videoOutputButton->setObjectName(QStringLiteral("programVideoOutputButton"));
    for (QPushButton* button : {multiOutputButton, videoOutputButton}) {
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(uiScaledSize(60, 22));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        button->hide();
        modeLayout->addWidget(button);
    }
    header->addWidget(modeGroup);

    backgroundColorButton = new QToolButton(this);
    backgroundColorButton->setObjectName(QStringLiteral("programBackgroundColorButton"));
    backgroundColorButton->setFixedSize(uiScaledSize(42, 22));
    backgroundColorButton->setIconSize(uiScaledSize(32, 12));
    backgroundColorButton->setFocusPolicy(Qt::StrongFocus);
    backgroundColorButton->setPopupMode(QToolButton::InstantPopup);
    backgroundColorMenu = new QMenu(backgroundColorButton);
    backgroundColorMenu->setObjectName(QStringLiteral("programBackgroundColorMenu"));
    backgroundTitleAction = backgroundColorMenu->addAction(QString());
    backgroundTitleAction->setObjectName(QStringLiteral("programBackgroundColorTitle"));
    backgroundTitleAction->setEnabled(false);
    QFont bold = backgroundTitleAction->font();
    bold.setBold(true);
    backgroundTitleAction->setFont(bold);
    for (const QColor& preset : {QColor(Qt::black), QColor("#00ff00"), QColor("#0000ff"), QColor(Qt::white)}) {
        QAction* action = backgroundColorMenu->addAction(makeColorSwatchIcon(preset), QString());
        action->setCheckable(true);
        action->setData(preset);
        connect(action, &QAction::triggered, this, [this, preset] {
            updateBackgroundColorButton();
            emit playerBackgroundRequested(preset);
        });
        backgroundPresetActions.append(action);
    }
    backgroundOtherAction = backgroundColorMenu->addAction(QString());
    connect(backgroundOtherAction, &QAction::triggered, this, &ProgramPanel::chooseOtherBackgroundColor);
    backgroundColorButton->setMenu(backgroundColorMenu);
    header->addWidget(backgroundColorButton);
    return header;
}

void ProgramPanel::buildActionPanels()
{
    actionPanel = new QWidget(this);
    actionPanel->setObjectName(QStringLiteral("programActionPanel"));
    actionPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* actionLayout = new QHBoxLayout(actionPanel);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(s(6));

    effectsActionPanel = new QWidget(this);
    effectsActionPanel->setObjectName(QStringLiteral("programEffectsActionPanel"));
    effectsActionPanel->setAttribute(Qt::WA_StyledBackground);
    effectsActionPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* effectsLayout = new QHBoxLayout(effectsActionPanel);
    effectsLayout->setContentsMargins(scaledMargins(10, 6, 10, 6));
    effectsLayout->setSpacing(s(6));
    effectsLayout->setAlignment(Qt::AlignHCenter);
    dskOnButton = addTextButton(effectsLayout, QStringLiteral("DSK"));
    dskOnButton->setObjectName(QStringLiteral("dskOnButton"));
    dskPlayButton = addTextButton(effectsLayout, upper("common.play"));
    dskPlayButton->setObjectName(QStringLiteral("dskPlayButton"));
    dskPauseButton = addTextButton(effectsLayout, upper("common.pause"));
    dskPauseButton->setObjectName(QStringLiteral("dskPauseButton"));
    for (QPushButton* button : {dskOnButton, dskPlayButton, dskPauseButton})
        button->setFixedSize(uiScaledSize(100, 24));
    dskOnButton->setCheckable(true);
    dskOnButton->setProperty("modeButton", true);

    transportActionPanel = new QWidget(actionPanel);
    transportActionPanel->setObjectName(QStringLiteral("programTransportActionPanel"));
    transportActionPanel->setAttribute(Qt::WA_StyledBackground);
    transportActionPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* transportLayout = new QHBoxLayout(transportActionPanel);
    transportLayout->setContentsMargins(scaledMargins(10, 12, 10, 12));
    transportLayout->setSpacing(s(6));
    offAirButton = addTextButton(transportLayout, qtTrId("program.off_air"));
    offAirButton->setObjectName(QStringLiteral("offAirButton"));
    playButton = addTextButton(transportLayout, upper("common.play"));
    playButton->setObjectName(QStringLiteral("programPlayButton"));
    pauseButton = addTextButton(transportLayout, upper("common.pause"));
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
}

HardwarePanelWidget* ProgramPanel::buildEndModeModule()
{
    auto* module = new HardwarePanelWidget(0, this);
    module->setObjectName(QStringLiteral("programEndModeModule"));
    module->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(module);
    layout->setContentsMargins(scaledMargins(10, 6, 10, 8));
    layout->setSpacing(s(5));
    endModeTitle = new QLabel(qtTrId("edit.end_mode.title"), module);
    endModeTitle->setObjectName(QStringLiteral("programControlModuleTitle"));
    addModuleTitleRow(layout, endModeTitle, module);
    endModeValue = new QLabel(module);
    endModeValue->setObjectName(QStringLiteral("programEndModeValue"));
    endModeValue->setTextFormat(Qt::PlainText);
    endModeValue->setAlignment(Qt::AlignCenter);
    endModeValue->setMinimumHeight(s(30));
    endModeValue->setWordWrap(true);
    endModeValue->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(endModeValue);
    return module;
}

HardwarePanelWidget* ProgramPanel::buildPlaybackRateModule()
{
    auto* module = new HardwarePanelWidget(0, this);
    module->setObjectName(QStringLiteral("programPlaybackRateModule"));
    module->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(module);
    layout->setContentsMargins(scaledMargins(10, 6, 10, 8));
    layout->setSpacing(s(5));
    playbackRateTitle = new QLabel(module);
    playbackRateTitle->setObjectName(QStringLiteral("programControlModuleTitle"));
    addModuleTitleRow(layout, playbackRateTitle, module);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(s(8));
    row->setAlignment(Qt::AlignHCenter);
    for (const RateButton& entry : kRateButtons) {
        auto* button = new QPushButton(QString::number(entry.rate, 'g', 6), module);
        button->setObjectName(QString::fromLatin1(entry.objectName));
        button->setProperty("playbackRateButton", true);
        button->setProperty("modeButton", true);
        button->setProperty("playbackRate", entry.rate);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedSize(uiScaledSize(38, 20));
        row->addWidget(button, 1);
        const double rate = entry.rate;
        connect(button, &QPushButton::clicked, this, [this, rate] {
            if (std::abs(playbackRate_ - rate) >= kRateTolerance)
                emit playbackRateRequested(rate);
        });
        playbackRateButtons.append(button);
    }
    layout->addLayout(row);
    return module;
}

void ProgramPanel::connectControls()
{
    connect(channelMixerButton, &QPushButton::clicked, this, &ProgramPanel::channelMixerRequested);
    for (QPushButton* button : {multiOutputButton, videoOutputButton})
        connect(button, &QWidget::customContextMenuRequested, this, &ProgramPanel::videoOutputRequested);
    connect(multiOutputButton, &QPushButton::clicked, this, [this] {
        multiOutputButton->setChecked(multiOutputMode_);
        emit videoOutputModeRequested(true);
    });
    connect(videoOutputButton, &QPushButton::clicked, this, [this] {
        videoOutputButton->setChecked(!multiOutputMode_);
        emit videoOutputModeRequested(false);
    });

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
    connect(dskOnButton, &QPushButton::clicked, this, &ProgramPanel::dskToggleRequested);
    connect(dskPlayButton, &QPushButton::clicked, this, &ProgramPanel::dskPlayRequested);
    connect(dskPauseButton, &QPushButton::clicked, this, &ProgramPanel::dskPauseRequested);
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
    for (QPushButton* button : playbackRateButtons) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    // The audio strip's faders, mutes and fade controls come in here.
    const QList<QWidget*> actions{dskOnButton, dskPlayButton, dskPauseButton, offAirButton,
                                  playButton,  pauseButton,   ftbButton};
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
    dskState_ = state;
    dskItemName_ = itemName;
    dskError_ = error;
    updateDskButton();
}

void ProgramPanel::setDskOn(bool on)
{
    dskOn_ = on;
    if (!on)
        dskPlaying_ = false;
    updateDskButton();
}

void ProgramPanel::setDskQueued(bool queued)
{
    dskQueued_ = queued;
    updateDskButton();
}

void ProgramPanel::setDskTransport(bool playing, bool enabled)
{
    dskPlaying_ = playing;
    dskTransportEnabled_ = enabled;
    updateDskButton();
}

void ProgramPanel::setDskSelectable(bool selectable)
{
    dskSelectable_ = selectable;
    updateDskButton();
}

void ProgramPanel::updateDskButton()
{
    dskOnButton->setEnabled(dskOn_ || dskState_ == 1 || dskSelectable_);
    dskOnButton->setChecked(dskOn_);
    dskOnButton->setText(QStringLiteral("DSK"));
    for (QPushButton* button : {dskPlayButton, dskPauseButton}) {
        button->setVisible(dskOn_);
        button->setEnabled(dskOn_ && dskTransportEnabled_);
    }
    setActiveProperty(dskPlayButton, dskOn_ && dskPlaying_);
    setActiveProperty(dskPauseButton, dskOn_ && !dskPlaying_);

    QString toolTip;
    QString accessible;
    const bool failed = dskState_ == 3 && !dskError_.isEmpty();
    if (dskOn_) {
        toolTip = qtTrId("program.dsk.off_tooltip");
        accessible = qtTrId("program.dsk.on_accessible");
    } else if (dskState_ == 1 && dskQueued_) {
        toolTip = tr1("program.dsk.queued_tooltip", dskItemName_);
        accessible = qtTrId("program.dsk.queued_accessible");
    } else if (dskState_ == 1) {
        toolTip = tr1("program.dsk.preparing_tooltip", dskItemName_);
        accessible = qtTrId("program.dsk.preparing_accessible");
    } else if (failed && dskSelectable_) {
        toolTip = tr1("program.dsk.error_tooltip", dskError_);
        accessible = tr1("program.dsk.retry_accessible", dskError_);
    } else if (failed) {
        toolTip = tr1("program.dsk.error_tooltip", dskError_);
        accessible = tr1("program.dsk.select_accessible", dskError_);
    } else if (dskSelectable_) {
        toolTip = qtTrId("program.dsk.send_tooltip");
        accessible = qtTrId("program.dsk.inactive_ready_accessible");
    } else {
        toolTip = qtTrId("program.dsk.select_tooltip");
        accessible = qtTrId("program.dsk.inactive_accessible");
    }
    // Clip names and error texts come from outside: shown as plain text.
    dskOnButton->setToolTip(plainToolTip(toolTip));
    dskOnButton->setAccessibleName(accessible);
}

void ProgramPanel::setPlaybackRate(double rate)
{
    if (!std::isfinite(rate) || rate <= 0.0)
        return;
    playbackRate_ = rate;
    for (QPushButton* button : playbackRateButtons) {
        if (std::abs(button->property("playbackRate").toDouble() - rate) < kRateTolerance)
            button->setChecked(true);
    }
    timeModule->setPlaybackRate(rate);
}

void ProgramPanel::setPlaybackRateEnabled(bool enabled)
{
    for (QPushButton* button : playbackRateButtons)
        button->setEnabled(enabled);
}

void ProgramPanel::setPlaybackRateModuleVisible(bool visible)
{
    playbackRateModule->setVisible(visible);
}

// --- Events and texts ----------------------------------------------------------------------

void ProgramPanel::paintEvent(QPaintEvent* event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
    if (!onAirMonitor || fileName_.isEmpty())
        return;
    QWidget* target = multiOutputMode_ && quadMonitor ? quadMonitor : onAirMonitor;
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
    backgroundTitleAction->setText(qtTrId("settings.background.color"));
    static const char* const presets[] = {QT_TRID_NOOP("settings.background.black"),
                                          QT_TRID_NOOP("settings.background.green"),
                                          QT_TRID_NOOP("settings.background.blue"),
                                          QT_TRID_NOOP("settings.background.white")};
    for (int i = 0; i < backgroundPresetActions.size(); ++i)
        backgroundPresetActions[i]->setText(qtTrId(presets[i]));
    backgroundOtherAction->setText(qtTrId("settings.background.other"));
    backgroundColorMenu->setTitle(qtTrId("settings.category.player_background"));
    updateBackgroundColorButton();

    if (auto* title = findChild<QLabel*>(QStringLiteral("programSectionTitle")))
        title->setText(qtTrId("program.section"));
    const std::pair<const char*, const char*> panels[] = {
        {"programActionPanel", QT_TRID_NOOP("program.actions.accessible")},
        {"programEffectsActionPanel", QT_TRID_NOOP("program.effects.accessible")},
        {"programTransportActionPanel", QT_TRID_NOOP("program.transport.accessible")},
        {"programFtbActionPanel", QT_TRID_NOOP("program.ftb.accessible")}};
    for (const auto& [name, id] : panels) {
        if (auto* widget = findChild<QWidget*>(QLatin1String(name)))
            widget->setAccessibleName(qtTrId(id));
    }
    // Set at construction; they follow the language too.
    channelMixerButton->setToolTip(qtTrId("audio_channels.button_tooltip"));
    multiOutputButton->setToolTip(qtTrId("video_output.multi_tooltip"));
    updateVideoOutputToolTip();

    offAirButton->setText(qtTrId("program.off_air"));
    ftbButton->setText(QStringLiteral("FTB"));
    dskOnButton->setText(QStringLiteral("DSK"));
    dskPlayButton->setText(upper("common.play"));
    dskPauseButton->setText(upper("common.pause"));
    dskPlayButton->setAccessibleName(qtTrId("program.dsk.play.tooltip"));
    dskPlayButton->setToolTip(qtTrId("program.dsk.play.tooltip"));
    dskPauseButton->setAccessibleName(qtTrId("program.dsk.pause.tooltip"));
    dskPauseButton->setToolTip(qtTrId("program.dsk.pause.tooltip"));
    pauseButton->setText(upper("common.pause"));
    playButton->setText(upper("common.play"));
    offAirButton->setAccessibleName(qtTrId("program.off_air.accessible"));
    ftbButton->setAccessibleName(qtTrId("program.ftb.accessible"));
    pauseButton->setAccessibleName(qtTrId("program.pause.accessible"));
    playButton->setAccessibleName(qtTrId("program.play.accessible"));
    seekBar->setAccessibleName(qtTrId("program.seek.accessible"));

    timeModule->retranslateUi();
    endModeModule->setAccessibleName(qtTrId("program.end_mode.panel_accessible"));
    if (auto* title = endModeModule->findChild<QLabel*>(QStringLiteral("programControlModuleTitle")))
        title->setText(qtTrId("edit.end_mode.title"));
    playbackRateModule->setAccessibleName(qtTrId("program.playback_rate.panel_accessible"));
    playbackRateTitle->setText(qtTrId("program.playback_rate.title"));
    for (QPushButton* button : playbackRateButtons) {
        const QString name = tr1("program.playback_rate.button.accessible", button->text());
        button->setAccessibleName(name);
        button->setToolTip(name);
    }
    audioStrip->retranslateUi();

    if (transportShortcutText_.isEmpty())
        playButton->setToolTip(qtTrId("program.play.tooltip"));
    else
        setTransportShortcutText(transportShortcutText_);
    updateFileLabel();
    updateEndModeLabel();
    updateDskButton();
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
    // The condition under which updateDskButton enables the DSK button.
    operations->setGuard<>(Action::ToggleDsk, this, [this] { return dskOn_ || dskState_ == 1 || dskSelectable_; });
    for (const Action action : {Action::ProgramPlay, Action::ProgramPause, Action::ProgramTogglePlayback})
        operations->setGuard<>(action, this, hasMediaGuard);
    audioStrip->installOperationBindings();
}
