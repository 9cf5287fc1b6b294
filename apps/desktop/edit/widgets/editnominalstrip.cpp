/*
 * Shows values pushed in from outside on a fader, a meter, a signal lamp, a PFL button and a delay
 * spin box. The setters first store what they are given, then write it to the controls and build
 * the accessible texts from the stored members. This lets retranslateUi rebuild those texts in a
 * new language without asking for the values again. Where state is written into the fader, the
 * spin box or the PFL button, their signals are blocked, so shown state does not come back as an
 * operator's edit. The constructor builds both layers before its first retranslateUi, which uses
 * the labels and buttons they create.
 */
#include "edit/widgets/editnominalstrip.h"

#include "edit/widgets/audiodelaycontrol.h"
#include "edit/widgets/panelstyle.h"

#include "app/widgets/uimetrics.h"
#include "audio/widgets/audiofaderwidget.h"
#include "audio/widgets/audiometerwidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Used both when the delay control is created and when its texts are renewed, so both steps draw
// on the same text entry.
constexpr const char* kDelayTextId = "audio.delay.nominal";
// Equals the starting levels in the class, so a strip that has had no reading describes the same
// level as one after resetMeters.
constexpr double kSilenceDb = -60.0;

// A reading that is not a number or infinite is silence, never a lit lamp.
double finiteOrSilence(double db)
{
    // NaN gives -60.0. A finite value passes unchanged, also below the floor: -72.5 stays -72.5.
    return std::isfinite(db) ? db : kSilenceDb;
}

} // namespace

EditNominalStrip::EditNominalStrip(AudioFaderWidget* fader, AudioMeterWidget* meter, QWidget* parent)
    : HardwarePanelWidget(0, parent)
    , meter_(meter)
    , fader_(fader)
{
    setObjectName(QStringLiteral("editNominalVolumeStrip"));
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* stack = new QStackedLayout(this);
    // StackAll keeps both layers visible. The default mode would show the current widget and hide
    // the other.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(buildBody(fader, meter));
    QWidget* labelBar = buildLabelBar();
    stack->addWidget(labelBar);
    stack->setAlignment(labelBar, Qt::AlignTop);
    // In StackAll mode the current widget is raised, which puts the label bar above the body that
    // was added first.
    stack->setCurrentWidget(labelBar);
    retranslateUi();
}

EditNominalStrip::~EditNominalStrip() = default;

// Row 0 holds the fader and the meter side by side, row 1 the PFL button across both columns, row
// 2 the delay control. Adding the fader and the meter to these layouts makes them children of the
// strip's columns, so from here on they are destroyed with the strip.
QWidget* EditNominalStrip::buildBody(AudioFaderWidget* fader, AudioMeterWidget* meter)
{
    auto* body = new QWidget(this);
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(uiScaled(5), uiScaled(3), uiScaled(5), uiScaled(4));
    grid->setHorizontalSpacing(uiScaled(1));
    grid->setVerticalSpacing(uiScaled(4));

    auto* faderColumn = new QWidget(body);
    auto* faderLayout = new QVBoxLayout(faderColumn);
    faderLayout->setContentsMargins(0, 0, 0, 0);
    faderLayout->setSpacing(uiScaled(2));
    faderLayout->addWidget(fader, 1);
    grid->addWidget(faderColumn, 0, 0);

    auto* meterColumn = new QWidget(body);
    meterColumn->setFixedWidth(uiScaled(36));
    meterColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The lamp's overlay shares the meter's cell, only as tall as the meter's foot: laid over
    // the bars, it would repaint with every reading.
    auto* meterCell = new QGridLayout(meterColumn);
    meterCell->setContentsMargins(0, 0, 0, 0);
    meterCell->setSpacing(0);
    // The meter fills the column, as in a stack.
    meter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    meterCell->addWidget(meter, 0, 0);
    // Created after the meter has become a child of the same column, so it is stacked above the
    // meter in the cell they share.
    auto* overlay = new QWidget(meterColumn);
    overlay->setObjectName(QStringLiteral("transparentOverlay"));
    auto* overlayLayout = new QVBoxLayout(overlay);
    // The bottom margin lifts the lamp off the meter's foot: 22 for the lamp and 9 below it make
    // the overlay 31 high, before scaling.
    overlayLayout->setContentsMargins(0, 0, 0, uiScaled(9));
    inputSignal_ = new QLabel(QStringLiteral("SIG"), overlay);
    inputSignal_->setObjectName(QStringLiteral("editInputSignal"));
    inputSignal_->setFixedSize(uiScaledSize(36, 22));
    inputSignal_->setAlignment(Qt::AlignCenter);
    inputSignal_->setProperty("signalActive", false);
    inputSignal_->setProperty("signalClipped", false);
    overlayLayout->addWidget(inputSignal_);
    meterCell->addWidget(overlay, 0, 0, Qt::AlignBottom);
    grid->addWidget(meterColumn, 0, 1);

    pflButton_ = new QPushButton(QStringLiteral("PFL"), body);
    pflButton_->setObjectName(QStringLiteral("editPflButton"));
    pflButton_->setCheckable(true);
    pflButton_->setProperty("pflActive", false);
    pflButton_->setFixedHeight(uiScaled(24));
    pflButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(pflButton_, 1, 0, 1, 2);

    auto* delayRow = new QHBoxLayout;
    delayRow->setSpacing(uiScaled(2));
    delayRow->addWidget(buildDelayControl(body));
    grid->addLayout(delayRow, 2, 0, 1, 2, Qt::AlignHCenter);
    return body;
}

// Returns the whole control for the layout and keeps its inner spin box in delaySpin_, which the
// other methods write to.
QWidget* EditNominalStrip::buildDelayControl(QWidget* parent)
{
    plovis::AudioDelayControl* control =
        createAudioDelayControl(parent, QStringLiteral("editNominalDelaySpin"), kDelayTextId);
    delaySpin_ = control->spinBox();
    // Stays disabled until showNominal reports an editable clip.
    delaySpin_->setEnabled(false);
    return control;
}

QWidget* EditNominalStrip::buildLabelBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("transparentOverlay"));
    // The bar covers the top of the body, so without this it would take mouse events meant for the
    // widgets beneath it.
    bar->setAttribute(Qt::WA_TransparentForMouseEvents);
    bar->setFixedHeight(uiScaled(20));
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(bar);
    // Thin side margins: the label's words need nearly the strip's whole width.
    layout->setContentsMargins(uiScaled(2), uiScaled(3), uiScaled(2), 0);
    layout->setSpacing(uiScaled(8));
    label_ = new QLabel(bar);
    label_->setObjectName(QStringLiteral("editNominalVolumeLabel"));
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setFixedHeight(uiScaled(16));
    // With the Ignored policy the text's own width does not count in the layout, so a longer
    // translation cannot widen the strip.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    label_->setMinimumWidth(0);
    layout->addWidget(label_, 1);
    return bar;
}


// Rebuilds the texts from the stored members and changes no state. It uses the label, lamp, spin
// box and button unchecked, so both build methods must have run.
void EditNominalStrip::retranslateUi()
{
    setAccessibleName(qtTrId("edit.nominal_strip.accessible"));
    label_->setText(qtTrId("edit.nominal_volume"));
    inputSignal_->setAccessibleName(qtTrId("edit.input_signal.accessible"));
    configureAudioDelayControl(delaySpin_, kDelayTextId);
    updateMeterDescription();
    updateInputDescription();
    updatePflTexts();
}

// The peaks also feed the accessible description, the RMS values go to the meter alone. A left
// peak of -12.34 with a NaN right peak reaches the meter as -12.34 and -60, and is described as
// -12.3 and -60.0.
void EditNominalStrip::setLevels(double peakLeftDb, double peakRightDb, bool clipping, double rmsLeftDb,
                                 double rmsRightDb)
{
    peakLeftDb_ = finiteOrSilence(peakLeftDb);
    peakRightDb_ = finiteOrSilence(peakRightDb);
    rmsLeftDb_ = finiteOrSilence(rmsLeftDb);
    rmsRightDb_ = finiteOrSilence(rmsRightDb);
    clipping_ = clipping;
    meter_->setLevels(peakLeftDb_, peakRightDb_, clipping_, rmsLeftDb_, rmsRightDb_);
    updateMeterDescription();
}

// The value is not stored, as no text here is built from it.
void EditNominalStrip::setLoudness(double value)
{
    meter_->setLoudness(std::isfinite(value) ? value : kSilenceDb);
}

void EditNominalStrip::setInputSignal(bool active, bool clipped)
{
    // Called on every player poll: the lamp is re-polished only when its look changes.
    const bool changed = active != inputActive_ || clipped != inputClipped_
                      || inputSignal_->property("signalActive").toBool() != active;
    inputActive_ = active;
    inputClipped_ = clipped;
    if (!changed)
        return;
    inputSignal_->setProperty("signalActive", active);
    inputSignal_->setProperty("signalClipped", clipped);
    // Qt does not apply style sheet rules again when a dynamic property changes, so the lamp needs
    // this call to take its new look.
    repolishWidget(inputSignal_);
    updateInputDescription();
}

void EditNominalStrip::resetMeters()
{
    meter_->reset();
    // Going through setLevels also brings the stored peaks and the meter's description down to
    // silence, which resetting the meter widget alone would not do.
    setLevels(kSilenceDb, kSilenceDb, false, kSilenceDb, kSilenceDb);
    setInputSignal(false, false);
}

// A volume of -35 means -3.5 dB. The blockers end with the inner block, before the controls are
// enabled or disabled.
void EditNominalStrip::showNominal(int volumeTenthsDb, int delayFrames, bool editable)
{
    {
        const QSignalBlocker faderBlocker(fader_);
        const QSignalBlocker delayBlocker(delaySpin_);
        if (fader_->value() != volumeTenthsDb) {
            fader_->setValue(volumeTenthsDb);
            // No slot connected to the fader runs while its signals are blocked, so the tooltip is
            // refreshed by a direct call.
            fader_->updateToolTip();
        }
        delaySpin_->setValue(delayFrames);
    }
    fader_->setEnabled(editable);
    delaySpin_->setEnabled(editable);
}

// Of the two tooltip members one is filled and the other emptied, and updatePflTexts takes the one
// that has text. A plain string stays in the language it came in.
void EditNominalStrip::setPflState(bool on, bool available, const QString& tooltip)
{
    pflTooltipText_ = {};
    pflTooltip_ = tooltip;
    showPflState(on, available);
}

void EditNominalStrip::setPflState(bool on, bool available, const LocalizedText& tooltip)
{
    pflTooltipText_ = tooltip;
    pflTooltip_.clear();
    showPflState(on, available);
}

// Both overloads end here. The texts are renewed on each call, the button is re-polished when its
// lit state changes.
void EditNominalStrip::showPflState(bool on, bool available)
{
    pflOn_ = on;
    pflAvailable_ = available;
    {
        const QSignalBlocker blocker(pflButton_);
        pflButton_->setChecked(on);
        pflButton_->setEnabled(available);
    }
    updatePflTexts();
    if (pflButton_->property("pflActive").toBool() != on) {
        pflButton_->setProperty("pflActive", on);
        repolishWidget(pflButton_);
    }
}

// Leaves availability and the pflActive look alone. After a toggle to on, the button is checked
// and named as on, but its lit look waits for setPflState.
void EditNominalStrip::showPflToggled(bool on)
{
    pflOn_ = on;
    {
        const QSignalBlocker blocker(pflButton_);
        pflButton_->setChecked(on);
    }
    updatePflTexts();
}

void EditNominalStrip::updateMeterDescription()
{
    const QString description = qtTrId("edit.audio_level.accessible")
                                    .arg(QString::number(peakLeftDb_, 'f', 1), QString::number(peakRightDb_, 'f', 1),
                                         clipping_ ? qtTrId("audio.clipping_suffix") : QString());
    // Levels arrive often and setting a description notifies accessibility clients. Readings of
    // -12.34 and -12.31 both read -12.3, so the second sets nothing.
    if (meter_->accessibleDescription() != description)
        meter_->setAccessibleDescription(description);
}

// Clipping outranks detection: a signal that is both active and clipped is described as clipping.
void EditNominalStrip::updateInputDescription()
{
    inputSignal_->setAccessibleDescription(inputClipped_  ? qtTrId("audio.input.clipping")
                                           : inputActive_ ? qtTrId("audio.input.detected")
                                                          : qtTrId("audio.input.none"));
}

void EditNominalStrip::updatePflTexts()
{
    // The tooltip is the PFL output's own state text, in the language of the moment.
    const QString tooltip = pflTooltipText_.isEmpty() ? pflTooltip_ : pflTooltipText_.text();
    pflButton_->setToolTip(tooltip);
    pflButton_->setAccessibleName(QStringLiteral("PFL %1").arg(pflOn_ ? qtTrId("common.on") : qtTrId("common.off")));
    pflButton_->setAccessibleDescription(tooltip);
}
