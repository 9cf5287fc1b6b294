/*
 * Shows the audio column of the programme panel: an item (CLIP) and a master fader with meters,
 * mutes, delays, timed fades and a limiter button. Requests from buttons, fader gestures and other
 * sources meet in ControllerOperations, whose handlers, installed by installOperationBindings,
 * move the widgets; the widgets' change signals then report gains and mutes outward. A single
 * animation serves all four manual fades, with manualFadeTarget and manualFadeButton saying what
 * it moves. itemFaderTouched decides whether the clip's automatic fade may still move the item
 * fader. The set... methods bring state in from outside.
 */
#include "playout/widgets/programaudiostrip.h"

#include "app/levelclamp.h"
#include "app/localizedtext.h"
#include "app/widgets/uimetrics.h"
#include "audio/widgets/audiofaderwidget.h"
#include "audio/widgets/audiometerwidget.h"
#include "edit/widgets/audiodelaycontrol.h"
#include "edit/widgets/hardwarepanelwidget.h"
#include "edit/widgets/panelstyle.h"
#include "playout/widgets/programpanel_p.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QMouseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>

using namespace programpanel_detail;

namespace {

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
    // Style sheet rules that select on a dynamic property are not evaluated again when the
    // property changes, so the widget has to be repolished. Doing it after the loop covers all the
    // changed properties at once.
    if (changed)
        repolishWidget(widget);
}

} // namespace

ProgramAudioStrip::ProgramAudioStrip(QWidget* parent, ControllerOperations* operations)
    : HardwarePanelWidget(1, parent)
    , operations(operations)
{
    // The order matters: connectControls connects to the widgets made by build and to the
    // animation, so both have to exist first. The operation bindings are not installed here;
    // installOperationBindings is a separate step, and until it has run the fade and master mute
    // buttons have no click handler.
    build();
    // The manual fades run on this animation.
    manualFadeAnimation = new QVariantAnimation(this);
    manualFadeAnimation->setObjectName(QStringLiteral("programManualFadeAnimation"));
    // Linear in gain, since the animated value is the gain and not the fader position.
    manualFadeAnimation->setEasingCurve(QEasingCurve::Linear);
    connectControls();
}

ProgramAudioStrip::~ProgramAudioStrip() = default;

void ProgramAudioStrip::build()
{
    setObjectName(QStringLiteral("programMasterAudioStrip"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(s(224));
    setMinimumHeight(s(400));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(scaledMargins(5, 3, 5, 4));
    grid->setHorizontalSpacing(s(4));
    grid->setVerticalSpacing(s(4));

    // Creates the label, stores it through the reference in the caller's member and returns the
    // row for the grid. The text stays empty until retranslateUi.
    const auto titleRow = [this](QLabel*& label, const char* name) {
        label = new QLabel(this);
        label->setObjectName(QLatin1String(name));
        auto* row = new QVBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        addModuleTitleRow(row, label, this);
        return row;
    };
    // One fader column's fader, meter and the overlay on the meter (SIG or LIM).
    const auto faderGroup = [this](bool item, QWidget* overlayWidget) {
        auto* group = new QWidget(this);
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
        // StackAll keeps both layers visible at once, where the default mode would show only the
        // current one. The current widget is the topmost, which is why the overlay is made current
        // below: the LIM button has to lie above the meter to be seen and clicked.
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
        // The SIG label and LIM button are created without a parent; from here the overlay owns
        // them.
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
    // Checked before connectControls has run, so the initial state emits no
    // masterClipLimitChanged.
    masterLimitButton->setChecked(true);
    // Makes a right click emit customContextMenuRequested, which opens the ceiling menu.
    masterLimitButton->setContextMenuPolicy(Qt::CustomContextMenu);

    QWidget* itemGroup = nullptr;
    QWidget* masterGroup = nullptr;
    std::tie(itemGroup, itemFader, itemMeter) = faderGroup(true, itemInputSignal);
    std::tie(masterGroup, masterFader, masterMeter) = faderGroup(false, masterLimitButton);

    const auto muteButton = [this](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setFixedSize(uiScaledSize(100, 24));
        button->setStyleSheet(QStringLiteral("QPushButton { font-size: 9pt; }"));
        return button;
    };
    masterMuteButton = muteButton("programMasterMute");
    itemMuteButton = muteButton("programItemMute");

    // Returns the whole control for the grid and hands its spin box out through the reference,
    // because the rest of the class works with the spin box alone.
    const auto delayControl = [this](const char* name, const char* textId, QSpinBox*& spin) {
        plovis::AudioDelayControl* control = createAudioDelayControl(this, QLatin1String(name), textId);
        spin = control->spinBox();
        return control;
    };
    QWidget* masterDelayControl = delayControl("programMasterDelaySpin", QT_TRID_NOOP("audio.delay.master"),
                                               masterDelaySpin);
    QWidget* itemDelayControl = delayControl("programItemDelaySpin", QT_TRID_NOOP("audio.delay.item"), itemDelaySpin);
    // The item delay starts disabled and is opened by setItemDelayEnabled.
    itemDelaySpin->setEnabled(false);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("faderSeparator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);

    itemFadeIn = createFadeControl(QStringLiteral("programItemFadeIn"), QStringLiteral("F/I"));
    itemFadeOut = createFadeControl(QStringLiteral("programItemFadeOut"), QStringLiteral("F/O"));
    masterFadeIn = createFadeControl(QStringLiteral("programMasterFadeIn"), QStringLiteral("F/I"));
    masterFadeOut = createFadeControl(QStringLiteral("programMasterFadeOut"), QStringLiteral("F/O"));
    for (const FadeControlWidgets* controls : {&itemFadeIn, &itemFadeOut, &masterFadeIn, &masterFadeOut})
        controls->button->setFixedHeight(s(20));

    // Grid plan: column 0 is the item, column 1 the separator, column 2 the master. The rows are
    // title, fader with meter, fade in, fade out, delay and mute. The column test further down
    // relies on this, so a widget moved to another column also changes what multi-output mode
    // hides.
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
    // Only the fader row grows with the strip's height; the other rows keep their natural size.
    grid->setRowStretch(1, 1);

    // Multi-output mode hides the CLIP column.
    const std::function<void(QLayoutItem*)> collect = [&](QLayoutItem* entry) {
        // Widgets are taken as they are, since hiding one hides its children too. A layout cannot
        // be hidden itself, so the title row is searched for its widgets. Spacers are neither and
        // are skipped.
        if (QWidget* widget = entry->widget())
            itemColumnWidgets.append(widget);
        else if (QLayout* nested = entry->layout())
            for (int index = 0; index < nested->count(); ++index)
                collect(nested->itemAt(index));
    };
    for (int index = 0; index < grid->count(); ++index) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        // Column 1 is the separator, which would have nothing to separate once the item column is
        // gone. This has to run after everything has been added to the grid, or later widgets
        // would stay visible.
        if (column == 0 || column == 1)
            collect(grid->itemAt(index));
    }

    // eventFilter watches the faders for mouse presses that end a manual fade, and the meters for
    // language changes.
    for (AudioFaderWidget* fader : {itemFader, masterFader})
        fader->installEventFilter(this);
    for (AudioMeterWidget* meter : {itemMeter, masterMeter})
        meter->installEventFilter(this);
    updateLimitButton();
}

void ProgramAudioStrip::connectControls()
{
    // The signals carry the gain, not the fader position. The item's mute is not part of it: a
    // muted item still reports its fader's gain here, while itemGain() returns 0.0.
    connect(itemFader, &QSlider::valueChanged, this, [this] { emit itemVolumeChanged(faderGain(itemFader)); });
    connect(masterFader, &QSlider::valueChanged, this, [this] { emit masterVolumeChanged(faderGain(masterFader)); });
    // Uses toggled, so a click and the ToggleItemMute operation take the same path. For the item,
    // explicit and effective mute are the same thing; the master's can differ, see
    // setMasterMuteState.
    connect(itemMuteButton, &QPushButton::toggled, this, [this](bool checked) {
        itemMuteButton->setProperty("effectivelyMuted", checked);
        itemMuteButton->setProperty("explicitlyMuted", checked);
        repolishWidget(itemMuteButton);
        emit itemMuteChanged(checked);
    });
    // The ceiling goes with every change, so a receiver gets the complete limiter setting from one
    // signal.
    connect(masterLimitButton, &QPushButton::toggled, this, [this](bool checked) {
        updateLimitButton();
        emit masterClipLimitChanged(checked, masterClipCeilingDb);
    });
    connect(masterLimitButton, &QWidget::customContextMenuRequested, this, &ProgramAudioStrip::showLimitCeilingMenu);
    connect(masterDelaySpin, &QSpinBox::valueChanged, this, &ProgramAudioStrip::masterDelayChanged);
    connect(itemDelaySpin, &QSpinBox::valueChanged, this, &ProgramAudioStrip::itemDelayChanged);
    // Moves the fader with setFaderGain and not through the SetItemVolume or SetMasterVolume
    // request: the handlers of those call onFaderTouched, which would stop this very fade at its
    // first step.
    connect(manualFadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (manualFadeTarget == ManualFadeTarget::Item)
            setFaderGain(itemFader, value.toDouble());
        else if (manualFadeTarget == ManualFadeTarget::Master)
            setFaderGain(masterFader, value.toDouble());
    });
    // Runs when a fade reaches its end. Stopping an animation early does not emit finished, so
    // stopManualFade does the same clearing itself. itemFaderTouched is left set, so the automatic
    // clip fade does not take the fader back after a manual one.
    connect(manualFadeAnimation, &QVariantAnimation::finished, this, [this] {
        if (manualFadeButton)
            setBoolPropertyIfChanged(manualFadeButton, "active", false);
        manualFadeButton = nullptr;
        manualFadeTarget = ManualFadeTarget::None;
    });
}

// Other sources (keys, MIDI, panels, macros, the sync link) move the strip's own faders and
// mutes. The operations keep the first installation of each slot; once the strip is gone every
// function installed here answers Unavailable.
void ProgramAudioStrip::installOperationBindings()
{
    using Action = ControllerOperations::Action;
    // Needs operations to be set. Call it once: the button clicks are connected here and in
    // bindManualFadeAction, and a second call would connect them again, so that one click sent two
    // requests.
    bindFaderActions(Action::SetItemVolume, Action::AdjustItemVolume, Action::ResetItemVolume, itemFader);
    bindFaderActions(Action::SetMasterVolume, Action::AdjustMasterVolume, Action::ResetMasterVolume, masterFader);

    bindManualFadeAction(Action::ItemFadeIn, itemFader, itemFadeIn, true, ManualFadeTarget::Item);
    bindManualFadeAction(Action::ItemFadeOut, itemFader, itemFadeOut, false, ManualFadeTarget::Item);
    bindManualFadeAction(Action::MasterFadeIn, masterFader, masterFadeIn, true, ManualFadeTarget::Master);
    bindManualFadeAction(Action::MasterFadeOut, masterFader, masterFadeOut, false, ManualFadeTarget::Master);

    operations->setGuard<bool>(Action::MasterMute, this, [this](bool) { return masterMuteButton->isEnabled(); });
    // setChecked emits toggled but not clicked, and the request below hangs on clicked, so
    // applying a mute here does not send another request.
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
    // toggle() runs the toggled handler from connectControls, which sets the style properties and
    // emits itemMuteChanged; nothing more is needed here.
    operations->bind<>(Action::ToggleItemMute, this, [this] { itemMuteButton->toggle(); });
}

void ProgramAudioStrip::bindFaderActions(ControllerOperations::Action setAction, ControllerOperations::Action adjustAction,
                                    ControllerOperations::Action resetAction, AudioFaderWidget* fader)
{
    // An out-of-range value is refused, not clamped.
    operations->setGuard<int>(setAction, this, [fader](int value) {
        // With a range of -60 to 12, say, a request for 15 is refused and the fader stays where it
        // is. The adjust action differs: from 10, a delta of 5 stops at 12.
        return fader->isEnabled() && value >= fader->minimum() && value <= fader->maximum();
    });
    operations->setGuard<int>(adjustAction, this, [fader](int) { return fader->isEnabled(); });
    operations->setGuard<>(resetAction, this, [fader] { return fader->isEnabled(); });
    operations->bind<int>(setAction, this, [this, fader](int value) {
        // Comes before setValue so that a running fade cannot overwrite the new value at its next
        // step. For the item fader it also shuts out the automatic clip fade.
        onFaderTouched(fader);
        fader->setValue(value);
    });
    operations->bind<int>(adjustAction, this, [this, fader](int delta) {
        onFaderTouched(fader);
        // Summed in 64 bits because delta may be any int: 10 plus 2147483647 would overflow an int
        // before the clamp could limit it.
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

void ProgramAudioStrip::bindManualFadeAction(ControllerOperations::Action action, AudioFaderWidget* fader,
                                        FadeControlWidgets& controls, bool fadeIn, ManualFadeTarget target)
{
    // The lambdas keep this pointer, so controls has to be a member of the strip and not a local
    // copy; the callers pass itemFadeIn and its three siblings.
    FadeControlWidgets* record = &controls;
    connect(controls.durationSpinBox, &QDoubleSpinBox::valueChanged, this,
            [record](double value) { record->durationSeconds = value; });
    // No guard: a fade starts even while its fader is disabled. A CLIP fade in goes to the clip's
    // own level as it is when the request runs.
    operations->bind<>(action, this, [this, fader, record, fadeIn, target] {
        // A fade out ends at gain 0.0. A fade in ends at 1.0 on the master, and on the item at
        // itemBaseGain: a clip set to gain 0.5 comes back to 0.5, not to full level.
        const double targetGain = !fadeIn ? 0.0 : target == ManualFadeTarget::Item ? itemBaseGain : 1.0;
        startManualFade(fader, record->button, record->durationSeconds, targetGain, target);
    });
    // The click only sends the request; the button lights up when the handler above starts the
    // fade.
    connect(controls.button, &QPushButton::clicked, this, [this, action] {
        if (operations)
            operations->executeValue(action);
    });
}

// Builds one fade button with its duration box and two step buttons. The record is returned by
// value and holds only pointers; the widgets belong to the strip through the container. The prefix
// keeps the object names of the four controls apart.
ProgramAudioStrip::FadeControlWidgets ProgramAudioStrip::createFadeControl(const QString& prefix, const QString& buttonText)
{
    FadeControlWidgets controls;
    controls.container = new QWidget(this);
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
    // The same limits as the clamp in startManualFade; change both together.
    controls.durationSpinBox->setRange(0.1, 60.0);
    controls.durationSpinBox->setSingleStep(0.1);
    controls.durationSpinBox->setValue(3.0);
    controls.durationSpinBox->setSuffix(QStringLiteral(" s"));
    // As wide as its widest value with the unit ("60.0 s") in the font it ends up with, which the
    // spin box's own size hint follows; the group and the row take their widths from it.
    controls.durationSpinBox->setFixedHeight(s(24));
    controls.durationSpinBox->setMinimumWidth(s(41));
    controls.durationSpinBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without keyboard tracking the value arrives when the edit is finished. Typing 12.5 therefore
    // does not store 1 or 12 as the duration on the way.
    controls.durationSpinBox->setKeyboardTracking(false);
    groupRow->addWidget(controls.durationSpinBox);
    auto* steps = new QWidget(group);
    steps->setFixedSize(uiScaledSize(18, 24));
    auto* stepColumn = new QVBoxLayout(steps);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    stepColumn->setSpacing(0);
    const auto stepButton = [&](const QString& name, Qt::ArrowType arrow) {
        QToolButton* button = makeFadeDurationStepButton(steps, arrow, name);
        stepColumn->addWidget(button);
        return button;
    };
    controls.increaseButton = stepButton(prefix + QStringLiteral("DurationIncreaseButton"), Qt::UpArrow);
    controls.decreaseButton = stepButton(prefix + QStringLiteral("DurationDecreaseButton"), Qt::DownArrow);
    groupRow->addWidget(steps);
    group->setFixedHeight(s(24));
    row->addWidget(group);
    controls.container->setFixedHeight(s(24));
    QDoubleSpinBox* spin = controls.durationSpinBox;
    // The arrows call the spin box's own steps, so each click moves by 0.1 s within the range and
    // reports through valueChanged like a typed value.
    connect(controls.increaseButton, &QToolButton::clicked, spin, &QAbstractSpinBox::stepUp);
    connect(controls.decreaseButton, &QToolButton::clicked, spin, &QAbstractSpinBox::stepDown);
    return controls;
}

void ProgramAudioStrip::retranslateFadeControl(const FadeControlWidgets& controls, const QString& targetName,
                                               const QString& fadeName)
{
    // The two-argument arg() replaces both places in one pass, so a translated name that happens
    // to contain a place marker is not substituted again.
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

// Fades from where the fader stands now to targetGain. The whole way takes the set time however
// short it is: a fade in from 0.9 to 1.0 lasts as long as one from 0.0.
void ProgramAudioStrip::startManualFade(AudioFaderWidget* fader, QPushButton* button, double seconds, double targetGain,
                                   ManualFadeTarget target)
{
    // There is one animation for all fades, so a running fade ends first and its button goes dark.
    // The target and button have to be set after this call, which clears both, and before start(),
    // because the valueChanged handler picks the fader by the target.
    stopManualFade();
    manualFadeTarget = target;
    manualFadeButton = button;
    setBoolPropertyIfChanged(button, "active", true);
    // A manual item fade counts as a touch: otherwise applyItemFadeLevel would move the same fader
    // against the animation.
    if (target == ManualFadeTarget::Item)
        itemFaderTouched = true;
    // NaN is tested separately because comparisons with it are false and std::clamp would not
    // limit it. The animation takes whole milliseconds: 3.0 s becomes 3000, and the shortest fade
    // is 100.
    const double clamped = std::isnan(seconds) ? 0.1 : std::clamp(seconds, 0.1, 60.0);
    manualFadeAnimation->setDuration(int(std::lround(clamped * 1000.0)));
    manualFadeAnimation->setStartValue(faderGain(fader));
    manualFadeAnimation->setEndValue(targetGain);
    manualFadeAnimation->start();
}

// Leaves the fader at the level the fade had reached. Does no harm when no fade is running, so
// callers need not check first.
void ProgramAudioStrip::stopManualFade()
{
    if (manualFadeAnimation)
        manualFadeAnimation->stop();
    if (manualFadeButton)
        setBoolPropertyIfChanged(manualFadeButton, "active", false);
    manualFadeTarget = ManualFadeTarget::None;
    manualFadeButton = nullptr;
}

void ProgramAudioStrip::showLimitCeilingMenu(const QPoint& position)
{
    QMenu menu(this);
    // A relative comparison of doubles fails around zero, where the tolerance shrinks to nothing,
    // and 0.0 dB is one of the choices. Shifting both by 100 avoids that: 0.0 and -0.5 become 100
    // and 99.5 and differ clearly, while a tiny rounding difference still counts as equal.
    const auto sameCeiling = [](double a, double b) {
        a += 100.0;
        b += 100.0;
        return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
    };
    for (const double ceiling : {0.0, -0.5, -1.0, -2.0, -3.0, -6.0}) {
        QAction* action = menu.addAction(tr1(QT_TRID_NOOP("program.limit.ceiling"), QString::number(ceiling, 'f', 1)));
        action->setCheckable(true);
        // A ceiling set from outside need not be in the list: setMasterLimiter accepts -9.0, for
        // example, and then no entry is ticked.
        action->setChecked(sameCeiling(ceiling, masterClipCeilingDb));
        action->setData(ceiling);
    }
    // exec() blocks in its own event loop until the menu closes and returns null when nothing was
    // chosen, in which case the ceiling stays. The chosen action belongs to the menu, so it is
    // read while the menu is still in scope.
    QAction* chosen = menu.exec(masterLimitButton->mapToGlobal(position));
    if (!chosen)
        return;
    masterClipCeilingDb = chosen->data().toDouble();
    updateLimitButton();
    // Emitted by hand, as choosing a ceiling does not toggle the button. The limiter's on or off
    // state is passed on unchanged.
    emit masterClipLimitChanged(masterLimitButton->isChecked(), masterClipCeilingDb);
}

// Marks an intervention by the operator or another source. Only one manual fade can run, so
// touching either fader ends it, whichever fader it was moving.
void ProgramAudioStrip::onFaderTouched(AudioFaderWidget* fader)
{
    stopManualFade();
    if (fader == itemFader)
        itemFaderTouched = true;
}

void ProgramAudioStrip::updateLimitButton()
{
    if (!masterLimitButton)
        return;
    const bool checked = masterLimitButton->isChecked();
    // Limiting shows only while the limiter is on. The property may stay true with the button off,
    // and the active look then returns as soon as it is switched on again. A property never set
    // reads as false.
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

int ProgramAudioStrip::itemFaderValue() const { return itemFader->value(); }

int ProgramAudioStrip::masterFaderValue() const { return masterFader->value(); }

// A muted item counts as gain 0.0 whatever its fader says; masterGain() takes no notice of the
// master mute.
double ProgramAudioStrip::itemGain() const { return itemMuteButton->isChecked() ? 0.0 : faderGain(itemFader); }

double ProgramAudioStrip::masterGain() const { return faderGain(masterFader); }

bool ProgramAudioStrip::isItemMuted() const { return itemMuteButton->isChecked(); }

bool ProgramAudioStrip::isMasterFaderAtMinimum() const { return masterFader->value() == masterFader->minimum(); }

int ProgramAudioStrip::itemDelayFrames() const { return itemDelaySpin->value(); }

// Sets the clip's own level, which fades start from and return to. It ends a manual fade of the
// item but leaves one on the master running.
double ProgramAudioStrip::setItemFaderValue(int value)
{
    if (manualFadeTarget == ManualFadeTarget::Item)
        stopManualFade();
    // Gives the fader back to the automatic clip fade, which a touch had shut out.
    itemFaderTouched = false;
    itemFader->setValue(value);
    // Read back from the fader and not computed from value, because the fader limits the value to
    // its range: a value above the maximum gives the gain of the maximum.
    itemBaseGain = faderGain(itemFader);
    return itemBaseGain;
}

// Follows the clip's automatic fade. The level is worked out from itemBaseGain each time and not
// from the fader's present gain, so repeated calls do not compound: with a base of 0.8, a fraction
// of 0.5 gives 0.4 however often it is sent.
void ProgramAudioStrip::applyItemFadeLevel(double fraction)
{
    if (itemFaderTouched)
        return;
    setFaderGain(itemFader, clampUnit(fraction) * itemBaseGain);
}

void ProgramAudioStrip::setItemDelayFrames(int frames)
{
    // Blocked so that a delay set from outside is not reported back as itemDelayChanged.
    const QSignalBlocker blocker(itemDelaySpin);
    itemDelaySpin->setValue(frames);
}

void ProgramAudioStrip::setMasterMuteState(bool explicitlyMuted, bool effectivelyMuted)
{
    // Sends no request, because only clicked is connected for this button. The check mark follows
    // the explicit mute alone; effectivelyMuted goes only to the style, so the button can look
    // muted without being pressed.
    masterMuteButton->setChecked(explicitlyMuted);
    setBoolPropertiesIfChanged(masterMuteButton, {{"effectivelyMuted", effectivelyMuted},
                                                  {"explicitlyMuted", explicitlyMuted}});
}

void ProgramAudioStrip::setMasterLimiter(bool enabled, double ceilingDb)
{
    // NaN becomes -12.0, the lowest ceiling allowed; other values are held between -12.0 and 0.0,
    // so 3.0 becomes 0.0 and -20.0 becomes -12.0.
    masterClipCeilingDb = std::isnan(ceilingDb) ? -12.0 : std::clamp(ceilingDb, -12.0, 0.0);
    {
        // Blocking keeps masterClipLimitChanged from answering a setting that came from outside.
        // The toggled handler does not run either, so updateLimitButton has to be called below.
        const QSignalBlocker blocker(masterLimitButton);
        masterLimitButton->setChecked(enabled);
    }
    updateLimitButton();
}

void ProgramAudioStrip::setLimiterActive(bool limiting)
{
    // Setting a style sheet is costly, so an unchanged state stops here.
    if (masterLimitButton->property("limiting").toBool() == limiting)
        return;
    masterLimitButton->setProperty("limiting", limiting);
    updateLimitButton();
}

bool ProgramAudioStrip::setItemMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb,
                                      double rmsRightDb)
{
    return itemMeter->setLevels(peakLeftDb, peakRightDb, clip != 0, rmsLeftDb, rmsRightDb);
}

bool ProgramAudioStrip::setMasterMeterLevels(double peakLeftDb, double peakRightDb, int clip, double rmsLeftDb,
                                        double rmsRightDb)
{
    return masterMeter->setLevels(peakLeftDb, peakRightDb, clip != 0, rmsLeftDb, rmsRightDb);
}

void ProgramAudioStrip::setMeterLoudness(double itemLoudness, double masterLoudness)
{
    itemMeter->setLoudness(itemLoudness);
    masterMeter->setLoudness(masterLoudness);
}

void ProgramAudioStrip::resetMeters()
{
    itemMeter->reset();
    masterMeter->reset();
    // Also clears the remembered signal state, so a later retranslateUi does not bring the old
    // indication back.
    setInputSignal(false, false);
}

void ProgramAudioStrip::setInputSignal(bool active, bool clipped)
{
    // Remembered so that retranslateUi can call this again with the same state and get the
    // description in the new language.
    inputSignalActive = active;
    inputSignalClipped = clipped;
    // Called from the 16 ms meter poll: restyle only when the indicator changes.
    setBoolPropertiesIfChanged(itemInputSignal, {{"signalActive", active}, {"signalClipped", clipped}});
    // Clipping takes precedence over a detected signal, and "none" is used only when both are
    // false.
    const QString description = qtTrId(clipped  ? QT_TRID_NOOP("audio.input.clipping")
                                       : active ? QT_TRID_NOOP("audio.input.detected")
                                                : QT_TRID_NOOP("audio.input.none"));
    if (itemInputSignal->accessibleDescription() != description)
        itemInputSignal->setAccessibleDescription(description);
}

void ProgramAudioStrip::retranslateMeterNames()
{
    itemMeter->setAccessibleName(qtTrId("program.item_meter.accessible"));
    masterMeter->setAccessibleName(qtTrId("program.master_meter.accessible"));
}

void ProgramAudioStrip::settleMinimumHeights()
{
    setMinimumHeight(s(400));
    itemFader->setMinimumHeight(s(250));
    masterFader->setMinimumHeight(s(250));
}

int ProgramAudioStrip::setMultiOutputLayout(bool multi)
{
    // Hiding the mute button here also makes the guard of ToggleItemMute refuse, since it asks
    // isHidden(). That is true only for a widget hidden itself, so a hidden parent does not block
    // the operation.
    for (QWidget* widget : itemColumnWidgets)
        widget->setVisible(!multi);
    const int stripWidth = s(multi ? 118 : 224);
    setFixedWidth(stripWidth);
    // Returned so that the caller can match other widgets to the new width without repeating the
    // numbers.
    return stripWidth;
}

void ProgramAudioStrip::setItemDelayEnabled(bool enabled)
{
    itemDelaySpin->setEnabled(enabled);
}

bool ProgramAudioStrip::eventFilter(QObject* watched, QEvent* event)
{
    // A meter names itself generically on a language change, which reaches it after the panel
    // retranslated (children hear of it after their parent): let it, then give back the strip's
    // names.
    if (event->type() == QEvent::LanguageChange && (watched == itemMeter || watched == masterMeter)) {
        // Calls the meter's event() directly, which bypasses the event filters, so this does not
        // come back here. Returning true then keeps Qt from delivering the event a second time,
        // which would restore the generic name.
        watched->event(event);
        retranslateMeterNames();
        return true;
    }
    // A press or release of the left button on a fader ends a manual fade; the fader handles
    // the event as usual.
    if ((watched == itemFader || watched == masterFader)
        && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        onFaderTouched(static_cast<AudioFaderWidget*>(watched));
    // Mouse events go on from here to the fader. It asks for its new value through the handler set
    // in bindFaderActions, by which time the fade has already stopped.
    return HardwarePanelWidget::eventFilter(watched, event);
}

// Sets the texts and names that depend on the language, including those build left empty. It can
// be called again at any time after construction, since it only reads state and writes labels.
void ProgramAudioStrip::retranslateUi()
{
    // The limiter's tooltip contains the current ceiling and on or off state, so it is rebuilt
    // from them and not just translated.
    updateLimitButton();
    configureAudioDelayControl(itemDelaySpin, "audio.delay.item");
    configureAudioDelayControl(masterDelaySpin, "audio.delay.master");
    retranslateMeterNames();
    setAccessibleName(qtTrId("program.audio.accessible"));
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
    // Replays the stored state: the style properties are unchanged and cause no repolish, but the
    // description is compared with the new translation and replaced.
    setInputSignal(inputSignalActive, inputSignalClipped);
}
