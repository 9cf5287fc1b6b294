/*
 * Keeps the last known state of the shown clip (settings, duration, position, file, source
 * timecode) and spreads it over the modules it builds. State comes in through the setters, which
 * store it first and then call the refresh methods that read the members. Typed times go the other
 * way: a finished edit is parsed and leaves as a request signal, while settings_ stays as it is
 * until setSessionState brings a new one. The deck time text and the show time range are both
 * computed from the snapshot deckTimeState gathers. Levels, lamps and PFL state are passed on to
 * the nominal strip, which keeps them.
 */
#include "edit/widgets/editpanel.h"

#include "edit/edittime.h"
#include "edit/widgets/audiowaveformwidget.h"
#include "edit/widgets/editaudiochannelmodule.h"
#include "edit/widgets/editendmodemodule.h"
#include "edit/widgets/editnominalstrip.h"
#include "edit/widgets/editpanelactions.h"
#include "edit/widgets/editpanelbuilders_p.h"
#include "edit/widgets/editpanelmessages.h"
#include "edit/widgets/editpointsmodule.h"
#include "edit/widgets/editrowtimingmodule.h"
#include "edit/widgets/editstartmodemodule.h"
#include "edit/widgets/edittransportmodule.h"
#include "edit/widgets/minimumclipframe.h"
#include "edit/widgets/monitorglow.h"
#include "edit/widgets/opaquebackdrop.h"
#include "edit/widgets/panelstyle.h"

#include "app/widgets/rangemarkerslider.h"
#include "app/widgets/uimetrics.h"
#include "audio/widgets/audiofaderwidget.h"
#include "audio/widgets/audiometerwidget.h"
#include "media/sourcetimecode.h"
#include "operations/controlleroperations.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Dynamic property holding the text the panel last wrote into a point field. Comparing it with the
// field's content tells a typed change from a mere visit to the field.
constexpr const char* kDisplayedText = "displayedPointText";

} // namespace

// The order matters: the modules come before the columns that lay them out, and all controls
// before the actions and the focus chain that take their pointers.
EditPanel::EditPanel(UserInfoCenter* messages, QWidget* parent, ControllerOperations* operations)
    : QWidget(parent)
    , messages_(std::make_unique<EditPanelMessages>(messages))
{
    // The fader and the meter exist first: the volume actions bound below act on them.
    meter_ = new AudioMeterWidget(this);
    fader_ = new AudioFaderWidget(AudioFaderNominal, this);

    setObjectName(QStringLiteral("editControlPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    monitor_ = createEditMonitor(this, &videoSurface_);
    monitor_->installEventFilter(this);

    meter_->setObjectName(QStringLiteral("editAudioMeter"));
    meter_->installEventFilter(this);
    meter_->setExpanding(true);
    fader_->setObjectName(QStringLiteral("editNominalVolumeFader"));
    fader_->setAccessibleName(qtTrId("audio_fader.nominal_name"));
    // Disabled until setSessionState reports editable settings. The seek bar and the waveform
    // below wait for setTransportEnabled instead.
    fader_->setEnabled(false);
    setFixedWidth(uiScaled(616));

    seekBar_ = new RangeMarkerSlider(this);
    seekBar_->setObjectName(QStringLiteral("editSeekBar"));
    seekBar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    seekBar_->setEnabled(false);
    waveform_ = new AudioWaveformWidget(this);
    waveform_->setEnabled(false);
    connect(waveform_, &AudioWaveformWidget::seekRequested, this, &EditPanel::seekRequested);

    fileLabel_ = new QLabel(qtTrId("program.file.none"), this);
    fileLabel_->setObjectName(QStringLiteral("editFileLabel"));
    fileLabel_->setTextFormat(Qt::PlainText);
    fileLabel_->setAlignment(Qt::AlignCenter);
    fileLabel_->setMinimumHeight(uiScaled(22));
    fileLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fileLabel_->setAccessibleName(qtTrId("edit.file.none_accessible"));

    points_ = new EditPointsModule(this);
    startMode_ = new EditStartModeModule(this);
    endMode_ = new EditEndModeModule(this);
    transport_ = new EditTransportModule(this);
    // A new time mode only changes how the held state is written, so the display is redrawn
    // without waiting for a new position.
    connect(transport_, &EditTransportModule::deckTimeModeChanged, this, &EditPanel::updateTimeDisplay);
    connect(transport_, &EditTransportModule::frameStepRequested, this, &EditPanel::frameStepRequested);
    retranslateTimeControls();
    updateTimeDisplay();
    // Uses points_ unchecked, so it must come after the modules are created.
    setThumbnailState(std::nullopt, false);
    audioChannels_ = new EditAudioChannelModule(this);
    rowTiming_ = new EditRowTimingModule(this);
    // The strip's layouts take over the fader and the meter as children. The panel's pointers stay
    // valid, and the event filter installed on the meter stays in force.
    nominalStrip_ = new EditNominalStrip(fader_, meter_, this);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(uiScaled(2), 0, uiScaled(2), 0);
    header->setSpacing(uiScaled(6));
    sectionTitle_ = new QLabel(this);
    sectionTitle_->setObjectName(QStringLiteral("editSectionTitle"));
    header->addWidget(sectionTitle_);
    header->addStretch(1);
    // The strut keeps the header at least 22 high before scaling, however low the title is.
    header->addStrut(uiScaled(22));

    // Puts the monitor, file label, waveform, seek bar and modules into layouts, so all of them
    // must exist by now.
    QWidget* monitorColumn = buildMonitorColumn();

    applyButton_ = new QPushButton(this);
    applyButton_->setObjectName(QStringLiteral("editApplyButton"));
    applyButton_->setFixedHeight(uiScaled(20));
    applyButton_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyButton_->setProperty("applyPending", false);
    applyButton_->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(uiScaled(12), uiScaled(12), uiScaled(12), uiScaled(12));
    layout->setSpacing(uiScaled(6));
    layout->addLayout(header);
    layout->addWidget(new MinimumClipFrame(monitorColumn, this));
    // The stretch hands the leftover height to the button's cell and the alignment keeps the
    // button at the bottom of it.
    layout->addWidget(applyButton_, 1, Qt::AlignBottom);

    connectTimeEntries();
    // An object passed in stays with its owner. Otherwise the panel makes one as its own child,
    // which goes when the panel goes.
    operations_ = operations ? operations : new ControllerOperations(this);
    // The list copies the pointers as they are at this moment, so a widget created later than this
    // would be handed over as null.
    new EditPanelActions(this,
                         {transport_, points_, startMode_, endMode_, audioChannels_, rowTiming_, nominalStrip_, fader_,
                          seekBar_, monitor_, applyButton_},
                         operations_);
    chainFocusOrder();
    // The widgets every EDIT tick repaints paint alone, over a picture of the panel under them.
    for (QWidget* ticking : {static_cast<QWidget*>(meter_), static_cast<QWidget*>(seekBar_),
                             static_cast<QWidget*>(waveform_), static_cast<QWidget*>(transport_->timeDisplay())})
        new OpaqueBackdrop(ticking);

    retranslateUi();
    makeButtonsTabFocusOnly(this);
    // Lists that cannot be typed into take the focus by Tab alone, so a click or the wheel leaves
    // it where it was. Lists belonging to another window keep their policy, and so do those with
    // NoFocus, which would otherwise become Tab stops.
    for (QComboBox* list : findChildren<QComboBox*>()) {
        if (list->window() == window() && !list->isEditable() && list->focusPolicy() != Qt::NoFocus)
            list->setFocusPolicy(Qt::TabFocus);
    }
}

EditPanel::~EditPanel() = default;

// Stacks the monitor, file label, waveform and seek bar over a row with the modules on the left
// and the nominal strip on the right.
QWidget* EditPanel::buildMonitorColumn()
{
    auto* column = new QWidget(this);
    // The panel's 616 less its two side margins of 12 gives 592, so a change to one of these
    // numbers needs the others changed too.
    column->setFixedWidth(uiScaled(592));
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(monitor_);
    layout->addWidget(fileLabel_);
    layout->addSpacing(uiScaled(5));
    layout->addWidget(waveform_);
    layout->addWidget(seekBar_);
    layout->addSpacing(uiScaled(6));

    auto* below = new QHBoxLayout;
    below->setContentsMargins(0, 0, 0, 0);
    below->setSpacing(uiScaled(14));
    QVBoxLayout* controls = buildControlsColumn();
    // The strip keeps the height of the controls without the MULTI row (hidden by now), also
    // once that module is shown.
    nominalStrip_->setFixedHeight(controls->sizeHint().height());
    below->addLayout(controls, 1);
    below->addWidget(nominalStrip_, 0, Qt::AlignRight | Qt::AlignTop);
    layout->addLayout(below);
    return column;
}

// The order of the list is the order on screen from top to bottom. The layout has no parent yet;
// it gets one when buildMonitorColumn adds it to its row.
QVBoxLayout* EditPanel::buildControlsColumn()
{
    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(uiScaled(2));
    for (QWidget* module : std::initializer_list<QWidget*>{transport_, points_, startMode_, endMode_, audioChannels_,
                                                           rowTiming_})
        controls->addWidget(module);
    // Spare height collects under the modules instead of spreading them apart.
    controls->addStretch(1);
    return controls;
}

// Lists the controls in the order Tab should visit them, then links each to the one before it. Qt
// links widgets of the same window only, so the modules must already sit in the panel.
void EditPanel::chainFocusOrder()
{
    const FadeControls& fadeIn = startMode_->fadeIn();
    const FadeControls& fadeOut = endMode_->fadeOut();
    const FadeControls& crossfade = endMode_->crossfade();
    QList<QWidget*> chain{startMode_->pauseButton(), startMode_->playButton(), fadeIn.check, fadeIn.duration,
                          fadeIn.step.increase, fadeIn.step.decrease};
    for (int mode = 0; mode < 5; ++mode)
        chain << endMode_->modeButton(mode);
    chain << fadeOut.check << fadeOut.duration << fadeOut.step.increase << fadeOut.step.decrease << crossfade.check
          << crossfade.duration << crossfade.step.increase << crossfade.step.decrease << endMode_->gotoList()
          << endMode_->repeatCount() << endMode_->repeatCountStep().increase << endMode_->repeatCountStep().decrease
          << endMode_->repeatEndModeList();
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

// Also gives the section title and the apply button their first texts, since the constructor
// creates both empty. The two updates at the end show the point buttons and the row timing again
// from the held state, after their modules have renewed their own texts.
void EditPanel::retranslateUi()
{
    retranslateTimeControls();
    updateTimeDisplay();
    monitor_->setAccessibleName(qtTrId("edit.monitor_accessible"));
    meter_->setAccessibleName(qtTrId("edit.meter_accessible"));
    seekBar_->setAccessibleName(qtTrId("edit.seek_accessible"));
    updateFileLabel();
    sectionTitle_->setText(qtTrId("edit.section"));
    applyButton_->setText(qtTrId("edit.apply"));
    applyButton_->setToolTip(qtTrId("edit.apply.tooltip"));
    applyButton_->setAccessibleName(qtTrId("edit.apply"));
    // Each module re-reads the state it shows (channels, thumbnail, lists, levels, lamps).
    transport_->retranslateButtons();
    points_->retranslateUi();
    audioChannels_->retranslateUi();
    startMode_->retranslateUi();
    endMode_->retranslateUi();
    nominalStrip_->retranslateUi();
    rowTiming_->retranslateUi();
    updatePointButtons();
    updateRowTiming();
}

bool EditPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The meter would rename itself the stereo meter after the panel named it; it has no
    // other texts, so the panel keeps the change to itself.
    if (watched == meter_ && event->type() == QEvent::LanguageChange)
        return true;
    // Other events, the meter's included, go on as usual. The meter's name in the new language is
    // set by retranslateUi.
    return QWidget::eventFilter(watched, event);
}

void EditPanel::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // Painted on the panel's own surface after its background, so the child widgets still draw
    // over the glow. It is told whether a file is shown, which is why updateFileLabel asks for a
    // repaint.
    paintMonitorGlow(this, videoSurface_, !fileName_.isEmpty());
}

void EditPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

// --- State from the session --------------------------------------------------------------

void EditPanel::setSessionState(const std::optional<PlaylistItemSettings>& settings, bool pointsEditable,
                                bool settingsEditable, const QList<PlaylistItem>& gotoCandidates,
                                const QSet<quint64>& offlineIds)
{
    // The members are set before anything is shown, because the refresh methods at the end read
    // them and not the arguments.
    settings_ = settings;
    pointsEditable_ = pointsEditable;
    settingsEditable_ = settingsEditable;
    // Without a clip the modules show default settings. The point fields and markers below still
    // look at the optional itself, so they go blank instead.
    const PlaylistItemSettings shown = settings.value_or(PlaylistItemSettings{});
    startMode_->showSettings(shown, settingsEditable);
    endMode_->showSettings(shown, settingsEditable, gotoCandidates, offlineIds);
    nominalStrip_->showNominal(shown.nominalVolumeTenthsDb, shown.nominalAudioDelayFrames, settingsEditable);
    for (QWidget* control : std::initializer_list<QWidget*>{points_->setInButton(), points_->setOutButton(),
                                                            points_->inField(), points_->outField()})
        control->setEnabled(pointsEditable);
    if (settings) {
        seekBar_->setRangeMarkers(settings->inPointMs, settings->outPointMs);
        // The seek bar takes the optional out point as it is, while the waveform is given -1 when
        // none is set.
        waveform_->setRangeMarkers(settings->inPointMs, settings->outPointMs.value_or(-1));
    } else {
        seekBar_->clearRangeMarkers();
        waveform_->clearRangeMarkers();
    }
    // A state update can arrive in the middle of typing, so text in a focused field survives it
    // unless the value itself has changed.
    refreshPointTexts(TypedText::Keep);
    updatePointButtons();
    updateTimeDisplay();
    updateRowTiming();
}

// Equal contexts are not enough to return early, the module's visibility must agree as well: a
// first call without a context matches the empty member but still has to hide a visible module.
// isVisibleTo asks about the module within the panel, so the answer does not depend on the panel
// being on screen.
void EditPanel::setMultiRowContext(const std::optional<MultiRowContext>& context)
{
    if (context == multiRowContext_ && rowTiming_->isVisibleTo(this) == context.has_value())
        return;
    multiRowContext_ = context;
    rowTiming_->setVisible(context.has_value());
    updateRowTiming();
}

// Called after a change of context, settings, duration or language, as the row timing is worked
// out from all of these. Without a context there is no row to show.
void EditPanel::updateRowTiming()
{
    if (multiRowContext_)
        rowTiming_->showRowTiming(*multiRowContext_, settings_, settingsEditable_, durationMs_);
}

void EditPanel::setFile(const QString& fileName, const QString& filePath)
{
    fileName_ = fileName;
    filePath_ = filePath;
    // Cleared before the new request, so the previous file's timecode is not shown with the new
    // name while the answer is pending.
    sourceTimecode_ = {};
    waveform_->setSource(filePath);
    // An answer for a file that is no longer shown is dropped.
    requestSourceTimecode(filePath, this, [this, filePath](const plovis::SourceTimecodeInfo& info) {
        if (filePath_ != filePath)
            return;
        sourceTimecode_ = info;
        updateTimeDisplay();
    });
    updateFileLabel();
    updateTimeDisplay();
    // A load replaces the clip: what was typed for the previous one must not be applied to it.
    refreshPointTexts();
}

// Leaves the settings, the duration and the seek bar alone. The duration and the bar are put back
// by resetTransport, the settings by setSessionState.
void EditPanel::clearFile()
{
    fileName_.clear();
    filePath_.clear();
    waveform_->clear();
    positionMs_ = 0;
    sourceTimecode_ = {};
    updateFileLabel();
    updateTimeDisplay();
}

void EditPanel::updateFileLabel()
{
    // The monitor glow follows the file.
    update();
    if (fileName_.isEmpty()) {
        fileLabel_->setText(qtTrId("program.file.none"));
        fileLabel_->setToolTip(QString());
        fileLabel_->setAccessibleName(qtTrId("edit.file.none_accessible"));
        return;
    }
    // File names are shown as they are: "<b>x</b>.mov" is a name, and a tooltip holding
    // markup would be read as rich text.
    fileLabel_->setText(fileName_);
    fileLabel_->setToolTip(plainToolTip(filePath_));
    fileLabel_->setAccessibleName(qtTrId("edit.file.current_accessible").arg(fileName_));
}

// An in point is custom when it is not 0. An out point is custom when it differs from a known
// duration: with a duration of 10000 ms, 8000 is custom and 10000 is not. While the duration is
// negative, thus unknown, no out point counts as custom.
void EditPanel::updatePointButtons()
{
    const bool customIn = settings_ && settings_->inPointMs != 0;
    const bool customOut = settings_ && settings_->outPointMs && durationMs_ >= 0 && *settings_->outPointMs != durationMs_;
    points_->showPointButtons(customIn, customOut);
}

// A negative duration means unknown.
void EditPanel::setDuration(qint64 durationMs)
{
    const bool changed = durationMs != durationMs_;
    durationMs_ = durationMs;
    seekBar_->setDurationMs(durationMs);
    waveform_->setDurationMs(durationMs);
    // The out field, the point buttons and the row timing depend on the duration, so they are
    // redone when it really changes. Repeated reports of the same length skip that work.
    if (changed) {
        refreshPointTexts(TypedText::Keep);
        updatePointButtons();
        updateRowTiming();
    }
    updateTimeDisplay();
}

// The position must be stored before the time display is updated, since that reads the member.
void EditPanel::setPosition(qint64 positionMs)
{
    seekBar_->setPositionMs(positionMs);
    waveform_->setPositionMs(positionMs);
    positionMs_ = positionMs;
    updateTimeDisplay();
}

void EditPanel::setThumbnailState(std::optional<qint64> positionMs, bool enabled)
{
    // Remembered because commitThumbnailText compares the typed text with it, and restores it when
    // the text cannot be read.
    thumbnailPositionMs_ = positionMs;
    points_->showThumbnail(positionMs, enabled);
}

void EditPanel::setApplyState(bool enabled, bool pending)
{
    applyButton_->setEnabled(enabled);
    // A pending change is highlighted only while it can be applied: disabled and pending together
    // show no highlight.
    const bool shown = enabled && pending;
    if (applyButton_->property("applyPending").toBool() != shown) {
        applyButton_->setProperty("applyPending", shown);
        repolishWidget(applyButton_);
    }
}

void EditPanel::setTransportEnabled(bool enabled)
{
    seekBar_->setEnabled(enabled);
    waveform_->setEnabled(enabled);
    transport_->setTransportEnabled(enabled);
}

void EditPanel::setPlaying(bool playing)
{
    transport_->setPlaying(playing);
}

// Sets the duration to unknown, the position to 0 and the meters to silence.
void EditPanel::resetTransport()
{
    setDuration(-1);
    {
        // Moving the bar back to 0 is not a seek by the operator, so its signals are held back for
        // the move.
        const QSignalBlocker blocker(seekBar_);
        setPosition(0);
    }
    resetMeters();
}

void EditPanel::rebuildGotoTargets(quint64 targetId)
{
    endMode_->rebuildGotoTargets(targetId);
}

void EditPanel::updateGotoTargetItem(int comboIndex, const PlaylistItem& clip)
{
    endMode_->updateGotoTargetItem(comboIndex, clip);
}

void EditPanel::setItemOffline(quint64 clipId, bool offline)
{
    endMode_->setItemOffline(clipId, offline);
}

void EditPanel::rebuildRepeatEndModes(int repeatEndMode)
{
    endMode_->rebuildRepeatEndModes(repeatEndMode);
}

void EditPanel::setAudioChannels(int sourceChannels, int channelMask, bool editable)
{
    audioChannels_->setChannels(sourceChannels, channelMask, editable);
}

bool EditPanel::isSeekBarDown() const
{
    return seekBar_->isSliderDown();
}

// In tenths of a dB, the unit in which showNominal sets the fader.
int EditPanel::nominalFaderValue() const
{
    return fader_->value();
}

// --- Meters, PFL and messages --------------------------------------------------------------

void EditPanel::setLevels(double peakLeftDb, double peakRightDb, bool clipping, double rmsLeftDb, double rmsRightDb)
{
    nominalStrip_->setLevels(peakLeftDb, peakRightDb, clipping, rmsLeftDb, rmsRightDb);
}

void EditPanel::setLoudness(double value)
{
    nominalStrip_->setLoudness(value);
}

void EditPanel::setInputSignal(bool active, bool clipped)
{
    nominalStrip_->setInputSignal(active, clipped);
}

void EditPanel::resetMeters()
{
    nominalStrip_->resetMeters();
}

void EditPanel::setPflState(bool on, bool available, const QString& tooltip)
{
    nominalStrip_->setPflState(on, available, tooltip);
}

void EditPanel::setPflState(bool on, bool available, const LocalizedText& tooltip)
{
    nominalStrip_->setPflState(on, available, tooltip);
}

bool EditPanel::isPflAvailable() const
{
    return nominalStrip_->pflAvailable();
}

void EditPanel::showStatus(const QString& text, bool isError)
{
    messages_->showStatus(text, isError);
}

void EditPanel::postPanelMessage(const LocalizedText& text, bool show)
{
    messages_->post(text, show);
}

void EditPanel::setMessageDetail(const QString& detail)
{
    messages_->setDetail(detail);
}

// --- Time displays -----------------------------------------------------------------------

EditDeckTimeState EditPanel::deckTimeState() const
{
    // Gathers all that the time calculations need in one value, so they work without access to the
    // panel. Without a transport module the mode falls back to elapsed time.
    EditDeckTimeState state;
    state.mode = transport_ ? transport_->deckTimeMode() : DeckTimeElapsed;
    state.filePath = filePath_;
    state.durationMs = durationMs_;
    state.positionMs = positionMs_;
    state.settings = settings_;
    state.sourceTimecode = sourceTimecode_;
    return state;
}

// Starts from the same snapshot as the time display, so the seek bar's show time markers rest on
// the same settings and duration.
std::optional<std::pair<qint64, qint64>> EditPanel::showTimeRange() const
{
    return editShowTimeRange(deckTimeState());
}

void EditPanel::retranslateTimeControls()
{
    if (transport_)
        transport_->retranslateTimeControls();
}

void EditPanel::updateTimeDisplay()
{
    if (transport_)
        transport_->showTime(editDeckTimeText(deckTimeState()));
}

// The displayed flag records the text for the later comparison on commit. The row start field is
// written without it, because its commit compares with the settings instead. Signals are blocked
// so that writing a text is not taken for typing.
void EditPanel::writeField(QLineEdit* field, const QString& text, bool displayed)
{
    const QSignalBlocker blocker(field);
    field->setText(text);
    if (displayed)
        field->setProperty(kDisplayedText, text);
}

// The operator is typing in a focused field: a refresh bringing the value the field last showed
// keeps the typed text, and with it a pending input-method composition, which setText would
// cancel even when the committed text is unchanged. A new value replaces the typing.
void EditPanel::writePointField(QLineEdit* field, const QString& text, TypedText typed)
{
    // If A was shown last and the operator has typed B, a refresh bringing A leaves B in place,
    // and one bringing C writes C and records it as displayed. A field that is disabled or has no
    // focus is rewritten in either case.
    if (typed == TypedText::Keep && field->isEnabled() && field->hasFocus()
        && text == field->property(kDisplayedText).toString())
        return;
    writeField(field, text, true);
}

void EditPanel::refreshPointTexts(TypedText typed)
{
    refreshShowTimeFields(typed);
    QString in;
    QString out;
    // Without settings both fields become empty. A missing out point is shown as the end of the
    // clip: with a duration of 90000 ms the out field shows the time for 90000, and while the
    // duration is unknown it stays blank.
    if (settings_) {
        in = formatEditTime(settings_->inPointMs);
        if (settings_->outPointMs)
            out = formatEditTime(*settings_->outPointMs);
        else if (durationMs_ >= 0)
            out = formatEditTime(durationMs_);
    }
    writePointField(points_->inField(), in, typed);
    writePointField(points_->outField(), out, typed);
}

// The text of a show time field holds a time that was set explicitly, the placeholder the one
// calculated for the clip. An empty field therefore means that the calculated time applies.
void EditPanel::refreshShowTimeFields(TypedText typed)
{
    if (!points_)
        return;
    // Without an out point the calculation needs the duration, so both fields are blank and
    // disabled until settings and duration are known.
    const bool valid = settings_ && durationMs_ >= 0;
    std::pair<qint64, qint64> placeholders;
    // The range ends at the out point if there is one, otherwise at the end of the clip.
    if (valid)
        placeholders = showTimeRangeFor(*settings_, settings_->outPointMs.value_or(durationMs_));
    const auto refresh = [&](QLineEdit* field, QPushButton* button, const std::optional<qint64>& value,
                             qint64 placeholder) {
        // A field about to be disabled keeps nothing the operator could no longer commit.
        writePointField(field, valid && value ? formatEditTime(*value) : QString(),
                        valid && settingsEditable_ ? typed : TypedText::Rewrite);
        field->setPlaceholderText(valid ? formatEditTime(placeholder) : QString());
        // The text is written before this. Disabling a focused field moves the focus away, which
        // can end the edit and run commitShowTimeText; by then the field holds the displayed text,
        // so nothing is requested.
        field->setEnabled(valid && settingsEditable_);
        button->setEnabled(valid && settingsEditable_);
        // The button is marked active when its time was set explicitly, not when it is calculated.
        setActiveProperty(button, valid && value.has_value());
    };
    refresh(points_->showStartField(), points_->showStartButton(), valid ? settings_->showStartMs : std::nullopt,
            placeholders.first);
    refresh(points_->showEndField(), points_->showEndButton(), valid ? settings_->showEndMs : std::nullopt,
            placeholders.second);
    const auto range = showTimeRange();
    seekBar_->setShowTimeMarkers(range ? std::optional(range->first) : std::nullopt,
                                 range ? std::optional(range->second) : std::nullopt);
}

// --- Typed times -------------------------------------------------------------------------

void EditPanel::connectTimeEntries()
{
    // QLineEdit reports a finished edit on Return and also on losing the focus, so one entry can
    // be committed twice. The commit methods must therefore accept a text that brings nothing new.
    connect(points_->inField(), &QLineEdit::editingFinished, this, [this] { commitPointText(points_->inField(), true); });
    connect(points_->outField(), &QLineEdit::editingFinished, this,
            [this] { commitPointText(points_->outField(), false); });
    connect(points_->showStartField(), &QLineEdit::editingFinished, this, [this] { commitShowTimeText(true); });
    connect(points_->showEndField(), &QLineEdit::editingFinished, this, [this] { commitShowTimeText(false); });
    connect(points_->thumbnailField(), &QLineEdit::editingFinished, this, &EditPanel::commitThumbnailText);
    connect(rowTiming_->startField(), &QLineEdit::editingFinished, this, &EditPanel::commitRowStartText);
}

// Sends a request when the text was changed, can be read and differs from the current point. In
// the other cases the field is rewritten from the state.
void EditPanel::commitPointText(QLineEdit* field, bool isIn)
{
    const QString text = field->text().trimmed();
    // Tested first because the code below reads settings_ without a check.
    if (!settings_ || !field->isEnabled() || text == field->property(kDisplayedText).toString()) {
        refreshPointTexts();
        return;
    }
    const std::optional<qint64> ms = parseEditTime(text);
    // A missing out point counts as the end of the clip, as the field shows it. With a duration of
    // 90000 ms, typing the time for 90000 requests nothing, and the clip stays without an explicit
    // out point.
    const qint64 current = isIn ? settings_->inPointMs
                                : settings_->outPointMs.value_or(durationMs_ >= 0 ? durationMs_ : 0);
    if (!ms) {
        // An unreadable time (an empty one too) is rewritten from the state, and the operator told.
        refreshPointTexts();
        postInvalidTimeMessage();
        return;
    }
    if (*ms == current) {
        refreshPointTexts();
        return;
    }
    // The field is left as typed. It is rewritten when the session's answer comes in through
    // setSessionState.
    if (isIn)
        emit inPointTimeRequested(*ms);
    else
        emit outPointTimeRequested(*ms);
}

void EditPanel::commitShowTimeText(bool start)
{
    QLineEdit* field = start ? points_->showStartField() : points_->showEndField();
    const QString text = field->text().trimmed();
    if (!settings_ || !field->isEnabled()) {
        refreshShowTimeFields();
        return;
    }
    // This also catches a field that was empty and still is, so the reset below is requested when
    // a shown time has been deleted.
    if (text == field->property(kDisplayedText).toString())
        return;
    if (text.isEmpty()) {
        emit showPointResetRequested(start);
        return;
    }
    if (const std::optional<qint64> ms = parseEditTime(text)) {
        emit showPointTimeRequested(start, *ms);
    } else {
        // The rewrite drops the unreadable text and brings back the time last set, or the
        // placeholder if none was.
        refreshShowTimeFields();
        postInvalidTimeMessage();
    }
}

void EditPanel::postInvalidTimeMessage()
{
    setMessageDetail(qtTrId("edit.time_format.tooltip"));
    postPanelMessage(LocalizedText("edit.time_format.invalid"), true);
}

void EditPanel::commitThumbnailText()
{
    const QString text = points_->thumbnailField()->text().trimmed();
    // Compares with the remembered position: its formatted text if there is one, an empty field if
    // not. An empty text that gets past this line thus means that a position was deleted, which
    // asks for the automatic thumbnail.
    if (thumbnailPositionMs_ ? text == formatEditTime(*thumbnailPositionMs_) : text.isEmpty())
        return;
    if (text.isEmpty()) {
        emit thumbnailAutoRequested();
        return;
    }
    // A text that cannot be read posts no message. The remembered position is shown again and the
    // field stays enabled or disabled as it was.
    if (const std::optional<qint64> ms = parseEditTime(text))
        emit thumbnailPositionRequested(*ms);
    else
        setThumbnailState(thumbnailPositionMs_, points_->thumbnailField()->isEnabled());
}

// Without settings the row start counts as 0.
void EditPanel::commitRowStartText()
{
    QLineEdit* field = rowTiming_->startField();
    const QString text = field->text().trimmed();
    const qint64 rowStartMs = settings_ ? settings_->rowStartMs : 0;
    if (text == formatEditTime(rowStartMs))
        return;
    // A cleared field asks for 0, also when the row start is 0 already, because the empty text
    // differs from the formatted 0.
    if (text.isEmpty()) {
        emit rowStartRequested(0);
        return;
    }
    // Unreadable text requests nothing. After Return the field still has the focus and keeps the
    // text; once the focus has left, the current row start is written back.
    if (const std::optional<qint64> ms = parseEditTime(text)) {
        emit rowStartRequested(*ms);
    } else if (!field->hasFocus()) {
        // The operator may still be correcting the text while the field keeps the focus.
        writeField(field, formatEditTime(rowStartMs), false);
    }
}
