#include "playout/widgets/programpanel.h"

#include "app/localizedtext.h"
#include "app/settingsstore.h"
#include "app/widgets/rangemarkerslider.h"
#include "app/widgets/uimetrics.h"
#include "audio/widgets/audiofaderwidget.h"
#include "audio/widgets/audiometerwidget.h"
#include "edit/decktimemode.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/panelstyle.h"
#include "operations/controlleroperations.h"
#include "playout/widgets/programmonitorviews.h"
#include "video/levelclamp.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDebug>
#include <QEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QStackedLayout>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

namespace {

constexpr const char* kDeckName = "onAir";
constexpr double kRateTolerance = 0.0001;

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

// A QPushButton with the text added to the layout (which parents it to the layout's widget).
QPushButton* addTextButton(QBoxLayout* layout, const QString& text)
{
    auto* button = new QPushButton(text);
    layout->addWidget(button);
    return button;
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

// Several properties of one widget with a single repolish, and none when nothing changed.
void setBoolPropertiesIfChanged(QWidget* widget, std::initializer_list<std::pair<const char*, bool>> values)
{
    bool changed = false;
    for (const auto& [name, value] : values) {
        if (!hasBoolProperty(widget, name, value)) {
            widget->setProperty(name, value);
            changed = true;
        }
    }
    if (changed)
        repolishWidget(widget);
}

// Text from outside (file names, paths, error texts) that Qt would take for rich text is shown
// escaped; anything else stays plain.
QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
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

// The small step button beside a duration or delay box: auto-repeat, and reachable by Tab.
QToolButton* makeStepButton(QWidget* parent, const QString& name, Qt::ArrowType arrow)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setProperty("fadeDurationStepButton", true);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(80);
    button->setFixedSize(uiScaledSize(18, 12));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The frame-delay control of a fader column: the "DLY" title (not clickable), the frames box and
// its step buttons, which follow the box's enabled state.
class AudioDelayControl : public QWidget
{
public:
    AudioDelayControl(QWidget* parent, const QString& name)
        : QWidget(parent)
    {
        setObjectName(name + QStringLiteral("Control"));
        title = new QPushButton(QStringLiteral("DLY"), this);
        title->setObjectName(name + QStringLiteral("Title"));
        title->setProperty("programFadeButton", true);
        title->setFocusPolicy(Qt::NoFocus);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        title->setFixedSize(uiScaledSize(34, 24));
        auto* value = new QWidget(this);
        value->setObjectName(name + QStringLiteral("ValueControl"));
        spin = new QSpinBox(value);
        spin->setObjectName(name);
        spin->setProperty("audioDelayControl", true);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        spin->setRange(0, 6);
        spin->setSingleStep(1);
        spin->setKeyboardTracking(false);
        spin->setSuffix(QStringLiteral(" F"));
        spin->setAlignment(Qt::AlignCenter);
        spin->setFixedSize(uiScaledSize(41, 24));
        increase = makeStepButton(value, name + QStringLiteral("IncreaseButton"), Qt::UpArrow);
        decrease = makeStepButton(value, name + QStringLiteral("DecreaseButton"), Qt::DownArrow);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(s(4));
        row->addWidget(title);
        row->addWidget(value);
        auto* valueRow = new QHBoxLayout(value);
        valueRow->setContentsMargins(0, 0, 0, 0);
        valueRow->setSpacing(s(1));
        valueRow->addWidget(spin);
        auto* steps = new QVBoxLayout;
        steps->setContentsMargins(0, 0, 0, 0);
        steps->setSpacing(0);
        steps->addWidget(increase);
        steps->addWidget(decrease);
        valueRow->addLayout(steps);
        value->setFixedSize(increase->width() + spin->width() + s(1), s(24));
        setFixedSize(s(4) + title->width() + value->width(), s(24));
        setFocusProxy(spin);

        connect(increase, &QToolButton::clicked, spin, &QAbstractSpinBox::stepUp);
        connect(decrease, &QToolButton::clicked, spin, &QAbstractSpinBox::stepDown);
        spin->installEventFilter(this);
        updateButtonsEnabled();
    }

    QSpinBox* spinBox() const { return spin; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == spin && event->type() == QEvent::EnabledChange)
            updateButtonsEnabled();
        return QWidget::eventFilter(watched, event);
    }

private:
    void updateButtonsEnabled()
    {
        const bool enabled = spin->isEnabled();
        for (QWidget* button : {static_cast<QWidget*>(increase), static_cast<QWidget*>(decrease),
                                static_cast<QWidget*>(title)})
            button->setEnabled(enabled);
    }

    QPushButton* title = nullptr;
    QSpinBox* spin = nullptr;
    QToolButton* increase = nullptr;
    QToolButton* decrease = nullptr;
};

// The translated name and tooltips of a delay control, found from its frames box.
void configureAudioDelayControl(QSpinBox* spin, const char* textId)
{
    const QString label = qtTrId(textId);
    const QString tip = qtTrId("audio.delay.tooltip");
    const QString name = spin->objectName();
    spin->setAccessibleName(label);
    QWidget* value = spin->parentWidget();
    if (value && value->parentWidget()) {
        if (auto* title = value->parentWidget()->findChild<QPushButton*>(name + QStringLiteral("Title")))
            title->setToolTip(label + QLatin1Char('\n') + tip);
    }
    spin->setToolTip(label + QLatin1Char('\n') + tip);
    if (!value)
        return;
    const std::pair<const char*, const char*> steps[] = {{"IncreaseButton", QT_TRID_NOOP("operator_timer.increase")},
                                                         {"DecreaseButton", QT_TRID_NOOP("operator_timer.decrease")}};
    for (const auto& [suffix, id] : steps) {
        if (auto* button = value->findChild<QToolButton*>(name + QLatin1String(suffix))) {
            const QString text = tr1(id, label);
            button->setAccessibleName(text);
            button->setToolTip(text + QLatin1Char('\n') + tip);
        }
    }
}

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

    remainingModule = buildRemainingModule();
    endModeModule = buildEndModeModule();
    playbackRateModule = buildPlaybackRateModule();
    buildAudioStrip();

    auto* middleRow = new QHBoxLayout;
    middleRow->setContentsMargins(0, 0, 0, 0);
    middleRow->setSpacing(s(12));
    auto* leftColumn = new QVBoxLayout;
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(s(6));
    leftColumn->addWidget(remainingModule);
    for (int index = 0; index < 2; ++index)
        leftColumn->addWidget(buildAuxTimerTile(index, kAuxTileColours[index]));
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
    audioStrip->setMinimumHeight(s(400));
    itemFader->setMinimumHeight(s(250));
    masterFader->setMinimumHeight(s(250));

    // The manual fades of the audio strip run on this animation.
    manualFadeAnimation = new QVariantAnimation(this);
    manualFadeAnimation->setObjectName(QStringLiteral("programManualFadeAnimation"));
    manualFadeAnimation->setEasingCurve(QEasingCurve::Linear);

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

HardwarePanelWidget* ProgramPanel::buildRemainingModule()
{
    auto* module = new HardwarePanelWidget(0, this);
    module->setObjectName(QStringLiteral("programRemainingModule"));
    module->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(module);
    layout->setContentsMargins(scaledMargins(10, 2, 10, 8));
    layout->setSpacing(s(2));

    auto* headerWidget = new QWidget(module);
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
    timeModeButton->setFocusPolicy(Qt::NoFocus);
    header->addWidget(timeModeButton, 0, Qt::AlignVCenter);
    header->addSpacing(s(6));
    totalModeButton = new QPushButton(qtTrId("program.remaining.total_mode"), headerWidget);
    totalModeButton->setObjectName(QStringLiteral("programRemainingTotalModeButton"));
    totalModeButton->setProperty("remainingModeButton", true);
    totalModeButton->setCheckable(true);
    totalModeButton->setFixedSize(uiScaledSize(48, 19));
    header->addWidget(totalModeButton);
    layout->addWidget(headerWidget);

    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(s(4));
    frameBackButton = new QPushButton(QStringLiteral("-1F"), module);
    frameBackButton->setObjectName(QStringLiteral("programFrameBackButton"));
    remainingTimeLabel = new QLabel(module);
    remainingTimeLabel->setObjectName(QStringLiteral("programRemainingTime"));
    remainingTimeLabel->setAlignment(Qt::AlignCenter);
    remainingTimeLabel->setFixedHeight(s(44));
    remainingTimeLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    remainingTimeLabel->setFont(timeFont());
    frameForwardButton = new QPushButton(QStringLiteral("+1F"), module);
    frameForwardButton->setObjectName(QStringLiteral("programFrameForwardButton"));
    for (QPushButton* button : {frameBackButton, frameForwardButton}) {
        button->setFixedSize(uiScaledSize(40, 26));
        button->setEnabled(false);
        setAutoRepeatSteps(button);
    }
    timeRow->addWidget(frameBackButton, 0, Qt::AlignVCenter);
    timeRow->addWidget(remainingTimeLabel, 1);
    timeRow->addWidget(frameForwardButton, 0, Qt::AlignVCenter);
    layout->addLayout(timeRow);
    return module;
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

void ProgramPanel::buildAudioStrip()
{
    audioStrip = new HardwarePanelWidget(1, this);
    audioStrip->setObjectName(QStringLiteral("programMasterAudioStrip"));
    audioStrip->setAttribute(Qt::WA_StyledBackground);
    audioStrip->setFixedWidth(s(224));
    audioStrip->setMinimumHeight(s(400));
    audioStrip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(audioStrip);
    grid->setContentsMargins(scaledMargins(5, 3, 5, 4));
    grid->setHorizontalSpacing(s(4));
    grid->setVerticalSpacing(s(4));

    const auto titleRow = [this](QLabel*& label, const char* name) {
        label = new QLabel(audioStrip);
        label->setObjectName(QLatin1String(name));
        auto* row = new QVBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        addModuleTitleRow(row, label, audioStrip);
        return row;
    };
    // One fader column's fader, meter and the overlay on the meter (SIG or LIM).
    const auto faderGroup = [this](bool item, QWidget* overlayWidget) {
        auto* group = new QWidget(audioStrip);
        group->setObjectName(item ? QStringLiteral("programItemFaderMeterGroup")
                                  : QStringLiteral("programMasterFaderMeterGroup"));
        group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto* row = new QHBoxLayout(group);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(s(8));
        row->setAlignment(Qt::AlignHCenter);
        auto* fader = new AudioFaderWidget(item ? AudioFaderItem : AudioFaderMaster, group);
        fader->setObjectName(item ? QStringLiteral("programItemFader") : QStringLiteral("programMasterFader"));
        fader->setHighlight(true);
        row->addWidget(fader);
        auto* container = new QWidget(group);
        container->setObjectName(item ? QStringLiteral("programItemMeterContainer")
                                      : QStringLiteral("programMasterMeterContainer"));
        container->setFixedWidth(s(36));
        container->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        auto* stack = new QStackedLayout(container);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setStackingMode(QStackedLayout::StackAll);
        auto* meter = new AudioMeterWidget(container);
        meter->setObjectName(item ? QStringLiteral("programItemAudioMeter") : QStringLiteral("programAudioMeter"));
        meter->setExpanding(true);
        meter->setDisplayFlag(true);
        stack->addWidget(meter);
        auto* overlay = new QWidget(container);
        overlay->setObjectName(QStringLiteral("transparentOverlay"));
        auto* overlayLayout = new QVBoxLayout(overlay);
        overlayLayout->setContentsMargins(0, 0, 0, s(9));
        overlayLayout->setSpacing(0);
        overlayLayout->addStretch(0);
        overlayWidget->setParent(overlay);
        overlayWidget->setFixedSize(uiScaledSize(36, 22));
        overlayLayout->addWidget(overlayWidget, 0, Qt::AlignHCenter);
        stack->addWidget(overlay);
        stack->setCurrentWidget(overlay);
        row->addWidget(container);
        return std::tuple{group, fader, meter};
    };

    itemInputSignal = new QLabel(QStringLiteral("SIG"));
    itemInputSignal->setObjectName(QStringLiteral("programItemInputSignal"));
    itemInputSignal->setAlignment(Qt::AlignCenter);
    masterLimitButton = new QPushButton(QStringLiteral("LIM"));
    masterLimitButton->setObjectName(QStringLiteral("programMasterLimitButton"));
    masterLimitButton->setCheckable(true);
    masterLimitButton->setChecked(true);
    masterLimitButton->setContextMenuPolicy(Qt::CustomContextMenu);

    QWidget* itemGroup = nullptr;
    QWidget* masterGroup = nullptr;
    std::tie(itemGroup, itemFader, itemMeter) = faderGroup(true, itemInputSignal);
    std::tie(masterGroup, masterFader, masterMeter) = faderGroup(false, masterLimitButton);

    const auto muteButton = [this](const char* name) {
        auto* button = new QPushButton(audioStrip);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setFixedSize(uiScaledSize(100, 24));
        button->setStyleSheet(QStringLiteral("QPushButton { font-size: 9pt; }"));
        return button;
    };
    masterMuteButton = muteButton("programMasterMute");
    itemMuteButton = muteButton("programItemMute");

    const auto delayControl = [this](const char* name, const char* textId, QSpinBox*& spin) {
        auto* control = new AudioDelayControl(audioStrip, QLatin1String(name));
        spin = control->spinBox();
        configureAudioDelayControl(spin, textId);
        return control;
    };
    QWidget* masterDelayControl = delayControl("programMasterDelaySpin", QT_TRID_NOOP("audio.delay.master"),
                                               masterDelaySpin);
    QWidget* itemDelayControl = delayControl("programItemDelaySpin", QT_TRID_NOOP("audio.delay.item"), itemDelaySpin);
    itemDelaySpin->setEnabled(false);

    auto* separator = new QFrame(audioStrip);
    separator->setObjectName(QStringLiteral("faderSeparator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);

    itemFadeIn = createFadeControl(QStringLiteral("programItemFadeIn"), QStringLiteral("F/I"), audioStrip);
    itemFadeOut = createFadeControl(QStringLiteral("programItemFadeOut"), QStringLiteral("F/O"), audioStrip);
    masterFadeIn = createFadeControl(QStringLiteral("programMasterFadeIn"), QStringLiteral("F/I"), audioStrip);
    masterFadeOut = createFadeControl(QStringLiteral("programMasterFadeOut"), QStringLiteral("F/O"), audioStrip);
    for (const FadeControlWidgets* controls : {&itemFadeIn, &itemFadeOut, &masterFadeIn, &masterFadeOut})
        controls->button->setFixedHeight(s(20));

    grid->addLayout(titleRow(itemFaderLabel, "itemFaderLabel"), 0, 0);
    grid->addWidget(itemGroup, 1, 0);
    grid->addWidget(itemFadeIn.container, 2, 0, Qt::AlignHCenter);
    grid->addWidget(itemFadeOut.container, 3, 0, Qt::AlignHCenter);
    grid->addWidget(separator, 0, 1, 6, 1);
    grid->addLayout(titleRow(masterFaderLabel, "masterFaderLabel"), 0, 2);
    grid->addWidget(masterGroup, 1, 2);
    grid->addWidget(masterFadeIn.container, 2, 2, Qt::AlignHCenter);
    grid->addWidget(masterFadeOut.container, 3, 2, Qt::AlignHCenter);
    grid->addWidget(masterDelayControl, 4, 2, Qt::AlignHCenter);
    grid->addWidget(masterMuteButton, 5, 2, Qt::AlignHCenter);
    grid->addWidget(itemDelayControl, 4, 0, Qt::AlignHCenter);
    grid->addWidget(itemMuteButton, 5, 0, Qt::AlignHCenter);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);

    // Multi-output mode hides the CLIP column.
    const std::function<void(QLayoutItem*)> collect = [&](QLayoutItem* entry) {
        if (QWidget* widget = entry->widget())
            itemColumnWidgets.append(widget);
        else if (QLayout* nested = entry->layout())
            for (int index = 0; index < nested->count(); ++index)
                collect(nested->itemAt(index));
    };
    for (int index = 0; index < grid->count(); ++index) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        if (column == 0 || column == 1)
            collect(grid->itemAt(index));
    }

    for (AudioFaderWidget* fader : {itemFader, masterFader})
        fader->installEventFilter(this);
    for (AudioMeterWidget* meter : {itemMeter, masterMeter})
        meter->installEventFilter(this);
    updateLimitButton();
}

void ProgramPanel::connectAudioStrip()
{
    connect(itemFader, &QSlider::valueChanged, this, [this] { emit itemVolumeChanged(faderGain(itemFader)); });
    connect(masterFader, &QSlider::valueChanged, this, [this] { emit masterVolumeChanged(faderGain(masterFader)); });
    connect(itemMuteButton, &QPushButton::toggled, this, [this](bool checked) {
        itemMuteButton->setProperty("effectivelyMuted", checked);
        itemMuteButton->setProperty("explicitlyMuted", checked);
        repolishWidget(itemMuteButton);
        emit itemMuteChanged(checked);
    });
    connect(masterLimitButton, &QPushButton::toggled, this, [this](bool checked) {
        updateLimitButton();
        emit masterClipLimitChanged(checked, masterClipCeilingDb);
    });
    connect(masterLimitButton, &QWidget::customContextMenuRequested, this, &ProgramPanel::showLimitCeilingMenu);
    connect(masterDelaySpin, &QSpinBox::valueChanged, this, &ProgramPanel::masterDelayChanged);
    connect(itemDelaySpin, &QSpinBox::valueChanged, this, &ProgramPanel::itemDelayChanged);
    connect(manualFadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (manualFadeTarget == ManualFadeTarget::Item)
            setFaderGain(itemFader, value.toDouble());
        else if (manualFadeTarget == ManualFadeTarget::Master)
            setFaderGain(masterFader, value.toDouble());
    });
    connect(manualFadeAnimation, &QVariantAnimation::finished, this, [this] {
        if (manualFadeButton)
            setBoolPropertyIfChanged(manualFadeButton, "active", false);
        manualFadeButton = nullptr;
        manualFadeTarget = ManualFadeTarget::None;
    });
}

// Every source (keys, MIDI, panels, macros, the sync link) reaches the ON AIR transport only
// while the panel's own button would work, and moves the panel's own faders and mutes. The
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

    bindFaderActions(Action::SetItemVolume, Action::AdjustItemVolume, Action::ResetItemVolume, itemFader);
    bindFaderActions(Action::SetMasterVolume, Action::AdjustMasterVolume, Action::ResetMasterVolume, masterFader);

    bindManualFadeAction(Action::ItemFadeIn, itemFader, itemFadeIn, true, ManualFadeTarget::Item);
    bindManualFadeAction(Action::ItemFadeOut, itemFader, itemFadeOut, false, ManualFadeTarget::Item);
    bindManualFadeAction(Action::MasterFadeIn, masterFader, masterFadeIn, true, ManualFadeTarget::Master);
    bindManualFadeAction(Action::MasterFadeOut, masterFader, masterFadeOut, false, ManualFadeTarget::Master);

    operations->setGuard<bool>(Action::MasterMute, this, [this](bool) { return masterMuteButton->isEnabled(); });
    operations->bind<bool>(Action::MasterMute, this, [this](bool muted) {
        masterMuteButton->setChecked(muted);
        emit masterMuteChanged(muted);
    });
    // The click has toggled the button already; the audio controller answers the request.
    connect(masterMuteButton, &QPushButton::clicked, this, [this](bool checked) {
        if (operations)
            operations->executeValue(Action::MasterMute, checked);
    });

    // CLIP MUTE is hidden with the CLIP column in multi-output mode.
    operations->setGuard<>(Action::ToggleItemMute, this,
                           [this] { return itemMuteButton->isEnabled() && !itemMuteButton->isHidden(); });
    operations->bind<>(Action::ToggleItemMute, this, [this] { itemMuteButton->toggle(); });
}

void ProgramPanel::bindFaderActions(ControllerOperations::Action setAction, ControllerOperations::Action adjustAction,
                                    ControllerOperations::Action resetAction, AudioFaderWidget* fader)
{
    // An out-of-range value is refused, not clamped.
    operations->setGuard<int>(setAction, this, [fader](int value) {
        return fader->isEnabled() && value >= fader->minimum() && value <= fader->maximum();
    });
    operations->setGuard<int>(adjustAction, this, [fader](int) { return fader->isEnabled(); });
    operations->setGuard<>(resetAction, this, [fader] { return fader->isEnabled(); });
    operations->bind<int>(setAction, this, [this, fader](int value) {
        onFaderTouched(fader);
        fader->setValue(value);
    });
    operations->bind<int>(adjustAction, this, [this, fader](int delta) {
        onFaderTouched(fader);
        const qint64 sum = qint64(fader->value()) + qint64(delta);
        fader->setValue(int(std::clamp<qint64>(sum, fader->minimum(), fader->maximum())));
    });
    operations->bind<>(resetAction, this, [this, fader] {
        onFaderTouched(fader);
        fader->setValue(0);
    });
    // Operator gestures move the fader only through the request path, so they are refused
    // exactly when any other source would be.
    fader->setValueHandler([this, setAction](int value) {
        if (operations)
            operations->executeValue(setAction, value);
    });
}

void ProgramPanel::bindManualFadeAction(ControllerOperations::Action action, AudioFaderWidget* fader,
                                        FadeControlWidgets& controls, bool fadeIn, ManualFadeTarget target)
{
    FadeControlWidgets* record = &controls;
    connect(controls.durationSpinBox, &QDoubleSpinBox::valueChanged, this,
            [record](double value) { record->durationSeconds = value; });
    // No guard: a fade starts even while its fader is disabled. A CLIP fade in goes to the clip's
    // own level as it is when the request runs.
    operations->bind<>(action, this, [this, fader, record, fadeIn, target] {
        const double targetGain = !fadeIn ? 0.0 : target == ManualFadeTarget::Item ? itemBaseGain : 1.0;
        startManualFade(fader, record->button, record->durationSeconds, targetGain, target);
    });
    connect(controls.button, &QPushButton::clicked, this, [this, action] {
        if (operations)
            operations->executeValue(action);
    });
}

ProgramPanel::FadeControlWidgets ProgramPanel::createFadeControl(const QString& prefix, const QString& buttonText,
                                                                 QWidget* parent)
{
    FadeControlWidgets controls;
    controls.container = new QWidget(parent);
    controls.container->setObjectName(prefix + QStringLiteral("Control"));
    controls.container->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(controls.container);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(s(4));
    controls.button = new QPushButton(buttonText, controls.container);
    controls.button->setObjectName(prefix + QStringLiteral("Button"));
    controls.button->setProperty("programFadeButton", true);
    controls.button->setFixedSize(uiScaledSize(34, 24));
    row->addWidget(controls.button);

    auto* group = new QWidget(controls.container);
    group->setObjectName(prefix + QStringLiteral("DurationControl"));
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* groupRow = new QHBoxLayout(group);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->setSpacing(s(1));
    controls.durationSpinBox = new QDoubleSpinBox(group);
    controls.durationSpinBox->setObjectName(prefix + QStringLiteral("DurationSpinBox"));
    controls.durationSpinBox->setProperty("fadeDurationSpinBox", true);
    controls.durationSpinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    controls.durationSpinBox->setDecimals(1);
    controls.durationSpinBox->setRange(0.1, 60.0);
    controls.durationSpinBox->setSingleStep(0.1);
    controls.durationSpinBox->setValue(3.0);
    controls.durationSpinBox->setSuffix(QStringLiteral(" s"));
    controls.durationSpinBox->setFixedSize(uiScaledSize(41, 24));
    controls.durationSpinBox->setKeyboardTracking(false);
    groupRow->addWidget(controls.durationSpinBox);
    auto* steps = new QWidget(group);
    steps->setFixedSize(uiScaledSize(18, 24));
    auto* stepColumn = new QVBoxLayout(steps);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    stepColumn->setSpacing(0);
    const auto stepButton = [&](const QString& name, Qt::ArrowType arrow) {
        QToolButton* button = makeStepButton(steps, name, arrow);
        stepColumn->addWidget(button);
        return button;
    };
    controls.increaseButton = stepButton(prefix + QStringLiteral("DurationIncreaseButton"), Qt::UpArrow);
    controls.decreaseButton = stepButton(prefix + QStringLiteral("DurationDecreaseButton"), Qt::DownArrow);
    groupRow->addWidget(steps);
    group->setFixedSize(s(41) + s(18) + s(1), s(24));
    row->addWidget(group);
    controls.container->setFixedSize(s(34) + group->width() + s(4), s(24));
    QDoubleSpinBox* spin = controls.durationSpinBox;
    connect(controls.increaseButton, &QToolButton::clicked, spin, &QAbstractSpinBox::stepUp);
    connect(controls.decreaseButton, &QToolButton::clicked, spin, &QAbstractSpinBox::stepDown);
    return controls;
}

void ProgramPanel::retranslateFadeControl(const FadeControlWidgets& controls, const QString& targetName,
                                          const QString& fadeName)
{
    const QString name = QStringLiteral("%1 %2").arg(targetName, fadeName);
    controls.button->setAccessibleName(name);
    controls.button->setToolTip(name);
    const QString spinName =
        substitutePlaceMarkers(qtTrId("program.manual_fade_duration.accessible"), {targetName, fadeName});
    controls.durationSpinBox->setAccessibleName(spinName);
    const QString increase = tr1(QT_TRID_NOOP("edit.duration.increase.accessible"), spinName);
    controls.increaseButton->setAccessibleName(increase);
    controls.increaseButton->setToolTip(increase);
    const QString decrease = tr1(QT_TRID_NOOP("edit.duration.decrease.accessible"), spinName);
    controls.decreaseButton->setAccessibleName(decrease);
    controls.decreaseButton->setToolTip(decrease);
}

void ProgramPanel::startManualFade(AudioFaderWidget* fader, QPushButton* button, double seconds, double targetGain,
                                   ManualFadeTarget target)
{
    stopManualFade();
    manualFadeTarget = target;
    manualFadeButton = button;
    setBoolPropertyIfChanged(button, "active", true);
    if (target == ManualFadeTarget::Item)
        itemFaderTouched = true;
    const double clamped = std::isnan(seconds) ? 0.1 : std::clamp(seconds, 0.1, 60.0);
    manualFadeAnimation->setDuration(int(std::lround(clamped * 1000.0)));
    manualFadeAnimation->setStartValue(faderGain(fader));
    manualFadeAnimation->setEndValue(targetGain);
    manualFadeAnimation->start();
}

void ProgramPanel::stopManualFade()
{
    if (manualFadeAnimation)
        manualFadeAnimation->stop();
    if (manualFadeButton)
        setBoolPropertyIfChanged(manualFadeButton, "active", false);
    manualFadeTarget = ManualFadeTarget::None;
    manualFadeButton = nullptr;
}

void ProgramPanel::showLimitCeilingMenu(const QPoint& position)
{
    QMenu menu(this);
    const auto sameCeiling = [](double a, double b) {
        a += 100.0;
        b += 100.0;
        return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
    };
    for (const double ceiling : {0.0, -0.5, -1.0, -2.0, -3.0, -6.0}) {
        QAction* action = menu.addAction(tr1(QT_TRID_NOOP("program.limit.ceiling"), QString::number(ceiling, 'f', 1)));
        action->setCheckable(true);
        action->setChecked(sameCeiling(ceiling, masterClipCeilingDb));
        action->setData(ceiling);
    }
    QAction* chosen = menu.exec(masterLimitButton->mapToGlobal(position));
    if (!chosen)
        return;
    masterClipCeilingDb = chosen->data().toDouble();
    updateLimitButton();
    emit masterClipLimitChanged(masterLimitButton->isChecked(), masterClipCeilingDb);
}

void ProgramPanel::onFaderTouched(AudioFaderWidget* fader)
{
    stopManualFade();
    if (fader == itemFader)
        itemFaderTouched = true;
}

void ProgramPanel::updateLimitButton()
{
    if (!masterLimitButton)
        return;
    const bool checked = masterLimitButton->isChecked();
    const bool limiting = checked && masterLimitButton->property("limiting").toBool();
    const char* colours = limiting ? "background: #B8741A; color: white;"
                          : checked ? "background: #1F4D33; color: #3DDC84;"
                                    : "background: #2C3038; color: #9AA0A6;";
    masterLimitButton->setStyleSheet(
        QStringLiteral("QPushButton { %1 font-weight: bold; font-size: 10px; padding: 0 0 1px 0; border: none; }")
            .arg(QLatin1String(colours)));
    const QString text = tr1(checked ? QT_TRID_NOOP("program.limit.tooltip_on") : QT_TRID_NOOP("program.limit.tooltip_off"),
                             QString::number(masterClipCeilingDb, 'f', 1));
    masterLimitButton->setToolTip(text);
    masterLimitButton->setAccessibleName(text);
}

int ProgramPanel::itemFaderValue() const { return itemFader->value(); }
int ProgramPanel::masterFaderValue() const { return masterFader->value(); }
double ProgramPanel::itemGain() const { return itemMuteButton->isChecked() ? 0.0 : faderGain(itemFader); }
double ProgramPanel::masterGain() const { return faderGain(masterFader); }
bool ProgramPanel::isItemMuted() const { return itemMuteButton->isChecked(); }
bool ProgramPanel::isMasterFaderAtMinimum() const { return masterFader->value() == masterFader->minimum(); }
int ProgramPanel::itemDelayFrames() const { return itemDelaySpin->value(); }

double ProgramPanel::setItemFaderValue(int value)
{
    if (manualFadeTarget == ManualFadeTarget::Item)
        stopManualFade();
    itemFaderTouched = false;
    itemFader->setValue(value);
    itemBaseGain = faderGain(itemFader);
    return itemBaseGain;
}

void ProgramPanel::applyItemFadeLevel(double fraction)
{
    if (itemFaderTouched)
        return;
    setFaderGain(itemFader, clampUnit(fraction) * itemBaseGain);
}

void ProgramPanel::setItemDelayFrames(int frames)
{
    const QSignalBlocker blocker(itemDelaySpin);
    itemDelaySpin->setValue(frames);
}

void ProgramPanel::setMasterMuteState(bool explicitlyMuted, bool effectivelyMuted)
{
    masterMuteButton->setChecked(explicitlyMuted);
    setBoolPropertiesIfChanged(masterMuteButton, {{"effectivelyMuted", effectivelyMuted},
                                                  {"explicitlyMuted", explicitlyMuted}});
}

void ProgramPanel::setMasterLimiter(bool enabled, double ceilingDb)
{
    masterClipCeilingDb = std::isnan(ceilingDb) ? -12.0 : std::clamp(ceilingDb, -12.0, 0.0);
    {
        const QSignalBlocker blocker(masterLimitButton);
        masterLimitButton->setChecked(enabled);
    }
    updateLimitButton();
}

void ProgramPanel::setLimiterActive(bool limiting)
{
    if (masterLimitButton->property("limiting").toBool() == limiting)
        return;
    masterLimitButton->setProperty("limiting", limiting);
    updateLimitButton();
}

bool ProgramPanel::setItemMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb,
                                      double rmsRightDb)
{
    return itemMeter->setLevels(peakLeftDb, peakRightDb, clip != 0, rmsLeftDb, rmsRightDb);
}

bool ProgramPanel::setMasterMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb,
                                        double rmsRightDb)
{
    return masterMeter->setLevels(peakLeftDb, peakRightDb, clip != 0, rmsLeftDb, rmsRightDb);
}

void ProgramPanel::setMeterLoudness(double itemLoudness, double masterLoudness)
{
    itemMeter->setLoudness(itemLoudness);
    masterMeter->setLoudness(masterLoudness);
}

void ProgramPanel::resetMeters()
{
    itemMeter->reset();
    masterMeter->reset();
    setInputSignal(false, false);
}

void ProgramPanel::setInputSignal(bool active, bool clipped)
{
    inputSignalActive = active;
    inputSignalClipped = clipped;
    // Called from the 16 ms meter poll: restyle only when the indicator changes.
    setBoolPropertiesIfChanged(itemInputSignal, {{"signalActive", active}, {"signalClipped", clipped}});
    const QString description = qtTrId(clipped  ? QT_TRID_NOOP("audio.input.clipping")
                                       : active ? QT_TRID_NOOP("audio.input.detected")
                                                : QT_TRID_NOOP("audio.input.none"));
    if (itemInputSignal->accessibleDescription() != description)
        itemInputSignal->setAccessibleDescription(description);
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

    connect(totalModeButton, &QPushButton::toggled, this, [this] { refreshTimeDisplays(); });
    connect(timeModeButton, &QPushButton::clicked, this, [this] {
        timeMode_ = nextTimecodeDisplayMode(timeMode_);
        saveDeckTimeMode(kDeckName, timeMode_);
        updateTimeModeButton();
        refreshTimeDisplays();
        updateAuxTimer(0);
        updateAuxTimer(1);
    });
    timeMode_ = loadDeckTimeMode(kDeckName, DeckTimeRemaining);
    updateTimeModeButton();
    loadRemainingTotalMode();
    setRemainingMs(0);
    clearEndMode();
    setPlaybackRate(1.0);
    setPlaybackRateEnabled(false);

    connect(offAirButton, &QPushButton::clicked, this, &ProgramPanel::offAirRequested);
    connect(playButton, &QPushButton::clicked, this, &ProgramPanel::playRequested);
    connect(pauseButton, &QPushButton::clicked, this, &ProgramPanel::pauseRequested);
    connect(frameBackButton, &QPushButton::clicked, this, [this] { emit frameStepRequested(-1); });
    connect(frameForwardButton, &QPushButton::clicked, this, [this] { emit frameStepRequested(1); });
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
    QWidget::setTabOrder(seekBar, totalModeButton);
    QWidget* previous = totalModeButton;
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
    for (QPushButton* button : {offAirButton, pauseButton, playButton, frameBackButton, frameForwardButton})
        button->setEnabled(hasMedia);
    itemDelaySpin->setEnabled(hasMedia);
    refreshTimeDisplays();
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
    refreshTimeDisplays();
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

// --- Time display, seek bar and counters ---------------------------------------------------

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
    out1TimerTag->setVisible(multi);
    updateAuxTimer(0);
    updateAuxTimer(1);
    update();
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

    const AuxTimeDisplay display = auxTimeDisplay(info, timeMode_, aux.timecodeInfo);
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

bool ProgramPanel::eventFilter(QObject* watched, QEvent* event)
{
    // A meter names itself generically on a language change, which reaches it after the panel
    // retranslated (children hear of it after their parent): let it, then give back the strip's
    // names.
    if (event->type() == QEvent::LanguageChange && (watched == itemMeter || watched == masterMeter)) {
        watched->event(event);
        retranslateMeterNames();
        return true;
    }
    if (event->type() == QEvent::Paint) {
        for (const AuxTimerTile& aux : auxTimers) {
            if (watched != aux.progressBar)
                continue;
            // Track, then the played part in the tile's colour.
            QWidget* bar = aux.progressBar;
            QPainter painter(bar);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor("#2A3440"));
            const double radius = bar->height() / 2.0;
            painter.drawRoundedRect(QRectF(bar->rect()), radius, radius);
            const double progress = clampUnit(bar->property("progress").toDouble());
            if (progress > 0.0) {
                painter.setBrush(bar->property("barColor").value<QColor>());
                painter.drawRoundedRect(QRectF(0, 0, bar->width() * progress, bar->height()), radius, radius);
            }
            return true;
        }
    }
    // A press or release of the left button on a fader ends a manual fade; the fader handles
    // the event as usual.
    if ((watched == itemFader || watched == masterFader)
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        onFaderTouched(static_cast<AudioFaderWidget*>(watched));
    return QWidget::eventFilter(watched, event);
}

// --- Background colour and texts -----------------------------------------------------------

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

void ProgramPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void ProgramPanel::retranslateMeterNames()
{
    itemMeter->setAccessibleName(qtTrId("program.item_meter.accessible"));
    masterMeter->setAccessibleName(qtTrId("program.master_meter.accessible"));
}

void ProgramPanel::retranslateUi()
{
    updateLimitButton();
    configureAudioDelayControl(itemDelaySpin, "audio.delay.item");
    configureAudioDelayControl(masterDelaySpin, "audio.delay.master");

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
    retranslateMeterNames();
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

    totalModeButton->setText(qtTrId("program.remaining.total_mode"));
    totalModeButton->setAccessibleName(qtTrId("program.remaining.total_mode.accessible"));
    totalModeButton->setToolTip(qtTrId("program.remaining.total_mode.tooltip"));
    remainingModule->setAccessibleName(qtTrId("program.remaining.panel_accessible"));
    if (auto* title = remainingModule->findChild<QLabel*>(QStringLiteral("programControlModuleTitle")))
        title->setText(qtTrId("program.remaining.title"));
    updateTimeModeButton(); // the title of the current time mode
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
    audioStrip->setAccessibleName(qtTrId("program.audio.accessible"));
    itemInputSignal->setText(QStringLiteral("SIG"));
    itemInputSignal->setAccessibleName(qtTrId("program.input_signal.accessible"));
    for (QPushButton* button : {masterMuteButton, itemMuteButton})
        button->setText(qtTrId("program.mute"));
    itemMuteButton->setAccessibleName(qtTrId("program.item_mute.accessible"));
    itemMuteButton->setToolTip(qtTrId("program.item_mute.tooltip"));
    masterMuteButton->setAccessibleName(qtTrId("program.mute.accessible"));
    masterMuteButton->setToolTip(qtTrId("program.mute.tooltip"));
    itemFaderLabel->setText(qtTrId("program.item"));
    masterFaderLabel->setText(qtTrId("program.master"));
    const QString clip = qtTrId("program.item");
    const QString master = qtTrId("program.master");
    const QString fadeIn = qtTrId("edit.fade_in");
    const QString fadeOut = qtTrId("edit.fade_out");
    retranslateFadeControl(itemFadeIn, clip, fadeIn);
    retranslateFadeControl(itemFadeOut, clip, fadeOut);
    retranslateFadeControl(masterFadeIn, master, fadeIn);
    retranslateFadeControl(masterFadeOut, master, fadeOut);

    if (transportShortcutText_.isEmpty())
        playButton->setToolTip(qtTrId("program.play.tooltip"));
    else
        setTransportShortcutText(transportShortcutText_);
    updateFileLabel();
    refreshTimeDisplays();
    updateEndModeLabel();
    updateDskButton();
    setInputSignal(inputSignalActive, inputSignalClipped);
    // The aux tiles' own texts ("Output off", "No clip (black)") follow the language too.
    updateAuxTimer(0);
    updateAuxTimer(1);
}
