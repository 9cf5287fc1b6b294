/*
 * Turns operator input on the EDIT controls into the panel's request signals. The constructor
 * wires the controls once; after that, data runs one way, from control through handler to signal.
 * PFL and volume pass through ControllerOperations, so a click, a fader move and any other caller
 * of these actions meet the same checks. Several handlers listen to signals that also fire when
 * code writes the control, so state must be shown with signals blocked or it comes back as a
 * request.
 */
#include "edit/widgets/editpanelactions.h"

#include "audio/widgets/audiofaderwidget.h"
#include "app/widgets/rangemarkerslider.h"
#include "edit/widgets/buttonflash.h"
#include "edit/widgets/editaudiochannelmodule.h"
#include "edit/widgets/editendmodemodule.h"
#include "edit/widgets/editnominalstrip.h"
#include "edit/widgets/editpanel.h"
#include "edit/widgets/editpanelbuilders_p.h"
#include "edit/widgets/editpointsmodule.h"
#include "edit/widgets/editrowtimingmodule.h"
#include "edit/widgets/editstartmodemodule.h"
#include "edit/widgets/edittransportmodule.h"
#include "edit/widgets/panelstyle.h"
#include "operations/controlleroperations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

using Action = ControllerOperations::Action;

// Transport buttons in glyph order: start, In, rewind, pause, play, forward, Out, end.
enum TransportButton { JumpStart, JumpIn, Rewind, Pause, Play, Forward, JumpOut, JumpEnd };

// Seconds to ms, half away from zero: 32.3 s is 32300 ms, not 32299.
qlonglong durationMs(double seconds)
{
    // llround has no defined result for NaN or infinity, so those become 0 ms.
    return std::isfinite(seconds) ? std::llround(seconds * 1000.0) : 0;
}

// One wheel notch is 120 eighths of a degree.
constexpr int kWheelNotch = 120;

} // namespace

// The panel, as QObject parent, deletes this object. The control pointers are used without a null
// check, so they must be set before construction.
EditPanelActions::EditPanelActions(EditPanel* panel, const Controls& controls, ControllerOperations* operations)
    : QObject(panel)
    , panel_(panel)
    , controls_(controls)
    , operations_(operations)
{
    connectTransport();
    connectPoints();
    connectModes();
    connectRowAndAudio();
    bindOperations();
    // The filter sits on the monitor because createEditMonitor makes the video surface inside it
    // transparent for mouse events.
    controls_.monitor->installEventFilter(this);
}

EditPanelActions::~EditPanelActions() = default;

void EditPanelActions::connectTransport()
{
    EditTransportModule* transport = controls_.transport;
    const std::pair<TransportButton, void (EditPanel::*)()> jumps[] = {
        {JumpStart, &EditPanel::jumpToStartRequested},
        {JumpIn, &EditPanel::jumpToInRequested},
        {JumpOut, &EditPanel::jumpToOutRequested},
        {JumpEnd, &EditPanel::jumpToEndRequested},
    };
    // Before C++20 a lambda cannot capture a structured binding by name, hence request = request.
    // The flash confirms the click, not that the jump took place.
    for (const auto& [index, request] : jumps) {
        QPushButton* button = transport->transportButton(index);
        connect(button, &QPushButton::clicked, panel_, [this, button, request = request] {
            emit(panel_->*request)();
            flashButton(button);
        });
    }
    const std::pair<TransportButton, void (EditPanel::*)()> scans[] = {
        {Rewind, &EditPanel::scanBackwardRequested},
        {Forward, &EditPanel::scanForwardRequested},
    };
    // A scan lasts while the button is held, hence pressed and released instead of clicked. Qt
    // also emits released when the pointer is dragged off the held button, so the scan stops there
    // too.
    for (const auto& [index, request] : scans) {
        QPushButton* button = transport->transportButton(index);
        connect(button, &QPushButton::pressed, panel_, [this, button, request = request] {
            emit(panel_->*request)();
            setActiveProperty(button, true);
        });
        connect(button, &QPushButton::released, panel_, [this, button] {
            emit panel_->scanStopRequested();
            setActiveProperty(button, false);
        });
    }
    connect(transport->transportButton(Play), &QPushButton::clicked, panel_, &EditPanel::playRequested);
    connect(transport->transportButton(Pause), &QPushButton::clicked, panel_, &EditPanel::pauseRequested);
    // sliderMoved is emitted only while the handle is held down, so playback moving the bar does
    // not become a seek. The release sends the final position, even after a press without a drag.
    connect(controls_.seekBar, &QSlider::sliderMoved, panel_,
            [this](int) { emit panel_->seekRequested(controls_.seekBar->positionMs()); });
    connect(controls_.seekBar, &QSlider::sliderReleased, panel_,
            [this] { emit panel_->seekRequested(controls_.seekBar->positionMs()); });
    connect(controls_.applyButton, &QPushButton::clicked, panel_, &EditPanel::applyRequested);
}

void EditPanelActions::connectPoints()
{
    EditPointsModule* points = controls_.points;
    connect(points->setInButton(), &QPushButton::clicked, panel_, &EditPanel::setInRequested);
    connect(points->setOutButton(), &QPushButton::clicked, panel_, &EditPanel::setOutRequested);
    connect(points->showStartButton(), &QPushButton::clicked, panel_,
            [this] { emit panel_->showPointCurrentRequested(true); });
    connect(points->showEndButton(), &QPushButton::clicked, panel_,
            [this] { emit panel_->showPointCurrentRequested(false); });
    connect(points->thumbnailCurrentButton(), &QPushButton::clicked, panel_, &EditPanel::thumbnailCurrentRequested);
    connect(points->thumbnailAutoButton(), &QPushButton::clicked, panel_, &EditPanel::thumbnailAutoRequested);
}

// The mode buttons are heard through clicked, which setChecked does not emit. The lists and the
// spin box are heard through change signals, which code triggers too, so fill them with signals
// blocked.
void EditPanelActions::connectModes()
{
    EditStartModeModule* startMode = controls_.startMode;
    connect(startMode->pauseButton(), &QPushButton::clicked, panel_,
            [this] { emit panel_->startModeRequested(PlaylistStartMode::Pause); });
    connect(startMode->playButton(), &QPushButton::clicked, panel_,
            [this] { emit panel_->startModeRequested(PlaylistStartMode::Play); });
    connect(startMode->aspectList(), &QComboBox::currentIndexChanged, panel_, [this] {
        emit panel_->aspectModeRequested(PlaylistAspectMode(controls_.startMode->aspectList()->currentData().toInt()));
    });
    connectFade(startMode->fadeIn(), &EditPanel::fadeInRequested);

    EditEndModeModule* endMode = controls_.endMode;
    // Relies on the end modes running without gaps from 0 to Goto and on modeButton using the same
    // numbers. A mode added after Goto needs a new bound.
    for (int mode = 0; mode <= int(PlaylistEndMode::Goto); ++mode) {
        connect(endMode->modeButton(mode), &QPushButton::clicked, panel_,
                [this, mode] { emit panel_->endModeRequested(PlaylistEndMode(mode)); });
    }
    connect(endMode->gotoList(), &QComboBox::currentIndexChanged, this, &EditPanelActions::requestGotoTarget);
    // Count and end mode travel as one request, so this handler and the next each read the other
    // half from its control. Changing the count to 3 sends 3 with the end mode now selected.
    connect(endMode->repeatCount(), &QSpinBox::valueChanged, panel_, [this](int count) {
        const QVariant endModeData = controls_.endMode->repeatEndModeList()->currentData();
        emit panel_->repeatOptionsRequested(count, PlaylistRepeatEndMode(endModeData.toInt()));
    });
    connect(endMode->repeatEndModeList(), &QComboBox::currentIndexChanged, panel_, [this](int index) {
        const QVariant endModeData = controls_.endMode->repeatEndModeList()->itemData(index);
        emit panel_->repeatOptionsRequested(controls_.endMode->repeatCount()->value(),
                                            PlaylistRepeatEndMode(endModeData.toInt()));
    });
    connectFade(endMode->fadeOut(), &EditPanel::fadeOutRequested);
    connectFade(endMode->crossfade(), &EditPanel::endCrossfadeRequested);
}

// Both signals send switch and duration together, so a duration changed while the box is off goes
// out with false.
void EditPanelActions::connectFade(const FadeControls& fade, void (EditPanel::*request)(bool, qlonglong))
{
    QCheckBox* check = fade.check;
    QDoubleSpinBox* duration = fade.duration;
    QWidget* durationControl = fade.step.control;
    connect(check, &QCheckBox::toggled, panel_, [this, check, duration, durationControl, request](bool checked) {
        // toggled can also come from code while the box is disabled, so checked alone must not
        // enable the duration.
        durationControl->setEnabled(check->isEnabled() && checked);
        emit(panel_->*request)(checked, durationMs(duration->value()));
    });
    // createFadeControls turns keyboard tracking off, so typing 12.5 sends one request for 12500
    // ms at the end of the entry, not one per digit.
    connect(duration, &QDoubleSpinBox::valueChanged, panel_,
            [this, check, request](double seconds) { emit(panel_->*request)(check->isChecked(), durationMs(seconds)); });
}

void EditPanelActions::connectRowAndAudio()
{
    EditRowTimingModule* row = controls_.rowTiming;
    connect(row->longestButton(), &QPushButton::clicked, panel_,
            [this] { emit panel_->rowLengthRequested(PlaylistRowLength::Longest); });
    connect(row->out1Button(), &QPushButton::clicked, panel_,
            [this] { emit panel_->rowLengthRequested(PlaylistRowLength::Out1); });
    connect(row->onceButton(), &QPushButton::clicked, panel_,
            [this] { emit panel_->rowTimingRequested(PlaylistRowTiming::Once); });
    connect(row->repeatButton(), &QPushButton::clicked, panel_,
            [this] { emit panel_->rowTimingRequested(PlaylistRowTiming::Repeat); });

    // Channel numbers start at 0 in the request too: the last box sends 15.
    for (int channel = 0; channel < 16; ++channel) {
        connect(controls_.audioChannels->channel(channel), &QCheckBox::toggled, panel_,
                [this, channel](bool checked) { emit panel_->audioChannelEnabledRequested(channel, checked); });
    }
    connect(controls_.nominalStrip->delaySpin(), &QSpinBox::valueChanged, panel_, &EditPanel::nominalDelayRequested);
}

void EditPanelActions::bindOperations()
{
    EditNominalStrip* strip = controls_.nominalStrip;
    AudioFaderWidget* fader = controls_.fader;

    operations_->setGuard<>(Action::TogglePfl, panel_, [strip] { return strip->pflAvailable(); });
    operations_->bind<>(Action::TogglePfl, panel_, [this, strip] {
        // The new state derives from the strip, not from the button, which a click has already
        // flipped but another caller has not. The strip is updated before the signal, so an answer
        // from the session can still overwrite it.
        const bool on = !strip->pflOn();
        strip->showPflToggled(on);
        emit panel_->pflRequested(on);
    });
    // The click has toggled the button already; the handler sets it to the new PFL state.
    connect(strip->pflButton(), &QPushButton::clicked, panel_, [this] { operations_->execute(Action::TogglePfl, {}); });

    // Out-of-range values are refused, not clamped; adjustments and the reset go through the
    // set request, so they are refused exactly when it is.
    operations_->bind<int>(Action::SetEditVolume, panel_, [fader](int value) {
        if (!fader->isEnabled() || value < fader->minimum() || value > fader->maximum())
            return false;
        // The fader's valueChanged sends the request. Setting the value it already has succeeds
        // but emits nothing.
        fader->setValue(value);
        return true;
    });
    operations_->bind<int>(Action::AdjustEditVolume, panel_, [this, fader](int step) {
        // The sum is made in 64 bits because an int could overflow. A step past the end stops
        // there: at 95 with a maximum of 100, a step of 10 gives 100.
        const qint64 target = std::clamp<qint64>(qint64(fader->value()) + qint64(step), fader->minimum(), fader->maximum());
        return operations_->executeValue(Action::SetEditVolume, int(target));
    });
    operations_->bind<>(Action::ResetEditVolume, panel_,
                        [this] { return operations_->executeValue(Action::SetEditVolume, 0); });
    fader->setValueHandler([this](int value) { operations_->executeValue(Action::SetEditVolume, value); });
    // The volume request is emitted here alone, for any value change, so showing a loaded clip's
    // volume needs the fader's signals blocked.
    connect(fader, &QSlider::valueChanged, panel_, &EditPanel::nominalVolumeRequested);
}

void EditPanelActions::requestGotoTarget(int index)
{
    // Qt reports index -1 when the list is emptied or loses its selection.
    if (index < 0)
        return;
    EditEndModeModule* endMode = controls_.endMode;
    const quint64 clipId = endMode->gotoList()->itemData(index).value<quint64>();
    // An offline clip cannot be the destination: the list goes back to the current one.
    if (endMode->isOffline(clipId)) {
        endMode->restoreGotoSelection();
        return;
    }
    emit panel_->gotoTargetRequested(clipId);
}

bool EditPanelActions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != controls_.monitor)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Leave) {
        // Part of a notch from an earlier visit must not count towards a step when the pointer
        // returns.
        wheelRemainder_ = 0;
    } else if (event->type() == QEvent::Wheel) {
        const int angle = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Horizontal scrolling has no y angle and is passed on, as is the wheel while the seek bar
        // is disabled.
        if (!controls_.seekBar->isEnabled() || angle == 0)
            return false;
        // Wheeling up steps back; partial notches add up until a Leave.
        const qint64 total = qint64(angle) + wheelRemainder_;
        // Division cuts towards zero, so the remainder keeps its sign and stays below 120 in size.
        // With two events of 80, the first gives no step and keeps 80; the second makes 160, which
        // is one step with 40 left, and requests -1 frame.
        const qint64 steps = total / kWheelNotch;
        wheelRemainder_ = int(total - steps * kWheelNotch);
        event->accept();
        if (steps != 0)
            emit panel_->frameStepRequested(int(-steps));
        // Consumed even without a whole step, so a partial notch does not also scroll a parent
        // widget.
        return true;
    }
    return false;
}
