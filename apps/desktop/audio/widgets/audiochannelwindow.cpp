/*
 * Builds the channel window around one Impl that holds the hooks, a copy of the routing and the
 * widgets. Both mixer sections come from the same builder, and their sliders report to
 * trimMoved(), which sends an EDIT trim to its hook but writes an ON AIR trim into the routing
 * copy, saves it and applies it. Values set by code raise the same signal, so updatingUi is set
 * around them to keep them from being sent back. While the window is shown, a timer polls levels
 * and channel counts and, less often, the EDIT trims.
 */
#include "audiochannelwindow_p.h"

#include "app/widgets/uimetrics.h"
#include "audio/audiooutputdevicemonitor.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace plovis {

namespace {

// Slider values and trims are in tenths of a dB: kTrimMax is +12.0 dB, and kTrimOff, the bottom of
// the range, means OFF rather than -60.0 dB.
constexpr int kTrimOff = -600;
constexpr int kTrimMax = 120;
constexpr int kMeterIntervalMs = 50;
// Counted in meter ticks: 10 ticks of 50 ms reread the EDIT trims about twice a second.
constexpr int kEditRefreshTicks = 10;

} // namespace

void setBold(QLabel* label)
{
    QFont font = label->font();
    font.setWeight(QFont::Weight(700));
    label->setFont(font);
}

// --- ChannelMeterBar -----------------------------------------------------------------------

// --- AudioChannelWindow --------------------------------------------------------------------

AudioChannelWindow::AudioChannelWindow(Hooks hooks, QWidget* parent, const QString& deviceListProgram)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      d(std::make_unique<Impl>())
{
    // Window, hooks and routing are set before the pages are built: buildMixerPage() uses window
    // as the context of its connections and reads the ON AIR trims from routing.
    d->window = this;
    d->hooks = std::move(hooks);
    d->routing = loadAudioRouting();

    setObjectName(QStringLiteral("audioChannelWindow"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* layout = new QVBoxLayout(this);
    const int margin = uiScaled(12);
    layout->setContentsMargins(margin, margin, margin, margin);

    d->tabs = new QTabWidget(this);
    d->tabs->setObjectName(QStringLiteral("audioChannelTabs"));
    d->tabs->addTab(d->buildMixerPage(), QString());
    d->routingPage = std::make_unique<AudioRoutingPage>(this, d->hooks, d->routing, d->deviceMonitor);
    d->tabs->addTab(d->routingPage->buildRoutingPage(), QString());
    layout->addWidget(d->tabs);

    d->meterTimer = new QTimer(this);
    d->meterTimer->setInterval(kMeterIntervalMs);
    connect(d->meterTimer, &QTimer::timeout, this, &AudioChannelWindow::runMeterTick);

    d->deviceMonitor = new AudioOutputDeviceMonitor(this, deviceListProgram);
    d->deviceMonitor->setPollInterval(0);
    connect(d->deviceMonitor, &AudioOutputDeviceMonitor::devicesChanged, this, [this] {
        retranslate();
        refreshOutputDevices();
    });

    // Needs both pages, because it writes into their labels. The tabs were added without titles
    // and get them here.
    retranslate();
    resize(uiScaledSize(980, 720));
}

// Monitor and timer are stopped while d still exists: the QWidget base deletes the child objects
// only after d is gone, and both the tick and the devicesChanged handler reach through d.
AudioChannelWindow::~AudioChannelWindow()
{
    d->deviceMonitor->shutdown();
    d->meterTimer->stop();
}

void AudioChannelWindow::retranslate()
{
    setWindowTitle(qtTrId("audio_channels.window_title"));
    d->tabs->setTabText(0, qtTrId("audio_channels.tab.mixer"));
    d->tabs->setTabText(1, qtTrId("audio_channels.tab.routing"));
    d->retranslateMixer();
    d->routingPage->retranslateRouting();
}

void AudioChannelWindow::setCurrentTab(int index)
{
    d->tabs->setCurrentIndex(index);
}

void AudioChannelWindow::refreshOutputDevices()
{
    d->routingPage->refreshOutputDevices();
}

AudioRoutingConfig AudioChannelWindow::routingFromUi() const
{
    return d->routingPage->routingFromUi();
}

AudioRoutingConfig AudioChannelWindow::routingCopy() const
{
    return d->routing;
}

// Dragging can leave the slider between two steps: 7 gives 5, 8 gives 10, and -594 gives -595,
// which is still a level and not OFF.
int AudioChannelWindow::snapTrim(int sliderValue)
{
    if (sliderValue <= -595)
        return kTrimOff;
    return 5 * int(std::lround(double(sliderValue) / 5.0));
}

// Zero gets no sign: 120 gives "+12.0", 0 gives "0.0" and -35 gives "-3.5".
QString AudioChannelWindow::formatTrim(int tenthsDb)
{
    if (tenthsDb <= kTrimOff)
        return qtTrId("audio_channels.off");
    return (tenthsDb > 0 ? QStringLiteral("+") : QString()) + QString::number(double(tenthsDb) / 10.0, 'f', 1);
}

void AudioChannelWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    d->routingPage->refreshMainOutputName();
    d->deviceMonitor->refresh();
    // Read here because tickCount runs on from the last time the window was shown, so the next
    // timed reread can be up to 500 ms away.
    refreshEditTrims();
    d->meterTimer->start();
}

void AudioChannelWindow::hideEvent(QHideEvent* event)
{
    d->meterTimer->stop();
    QWidget::hideEvent(event);
}

void AudioChannelWindow::refreshEditTrims()
{
    const std::optional<Trims> trims = d->hooks.editChannelTrims ? d->hooks.editChannelTrims() : std::nullopt;
    const bool editable = d->hooks.editTrimsEditable ? d->hooks.editTrimsEditable() : false;
    // With no clip the sliders show 0 and are disabled; with a clip that may not be edited they
    // show its trims but stay disabled.
    const bool enabled = editable && trims.has_value();
    // Without the flag, setValue() would reach trimMoved() and send the clip's own trims back to
    // it through the hook.
    d->updatingUi = true;
    for (int i = 0; i < kChannels; ++i) {
        ChannelTrimRow& row = d->editRows[std::size_t(i)];
        // A slider the operator is holding keeps its position, or the timed refresh could move it
        // in mid-drag.
        if (!row.slider->isSliderDown())
            d->setTrimRow(row, trims ? (*trims)[std::size_t(i)] : 0);
        row.slider->setEnabled(enabled);
    }
    d->updatingUi = false;
    d->editReset->setEnabled(enabled);
}

void AudioChannelWindow::runMeterTick()
{
    const int n = d->hooks.editMediaChannels ? d->hooks.editMediaChannels() : 0;
    const int c = d->hooks.onAirMediaChannels ? d->hooks.onAirMediaChannels() : 0;
    const Peaks e = d->hooks.editChannelPeaks ? d->hooks.editChannelPeaks() : Peaks{};
    const Peaks o = d->hooks.onAirChannelPeaks ? d->hooks.onAirChannelPeaks() : Peaks{};
    for (int i = 0; i < kChannels; ++i) {
        const auto k = std::size_t(i);
        // A channel counts as present when its index is below the media's channel count: with 2
        // channels, rows 0 and 1 are live, and rows 2 to 15 get false and a disabled number. The
        // trim sliders do not depend on this count.
        d->editRows[k].meter->setLevel(e[k], i < n);
        d->onAirRows[k].meter->setLevel(o[k], i < c);
        d->editRows[k].numberLabel->setEnabled(i < n);
        d->onAirRows[k].numberLabel->setEnabled(i < c);
    }
    const auto info = [](int channels) {
        return channels < 1 ? qtTrId("audio_channels.no_media")
                            : qtTrId("audio_channels.source_channels").arg(channels);
    };
    d->editInfo->setText(info(n));
    d->onAirInfo->setText(info(c));
    ++d->tickCount;
    if (d->tickCount % kEditRefreshTicks == 0)
        refreshEditTrims();
}

// --- Mixer tab -----------------------------------------------------------------------------

QWidget* AudioChannelWindow::Impl::buildMixerPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(uiScaled(10));
    // Both sections must exist before the code below, since buildSection() fills the rows and the
    // reset buttons it uses.
    layout->addWidget(buildSection(true));
    layout->addWidget(buildSection(false));
    layout->addStretch(1);

    connect(editReset, &QPushButton::clicked, window, [this] {
        if (!hooks.setEditChannelTrim)
            return;
        for (int i = 0; i < kChannels; ++i)
            hooks.setEditChannelTrim(i, 0);
        // Reads the trims back instead of assuming 0, so a refused reset shows the values the clip
        // really has.
        window->refreshEditTrims();
    });
    connect(onAirReset, &QPushButton::clicked, window, [this] {
        routing.masterTrimTenthsDb.fill(0);
        // With the flag set, the 16 rows move without a save for each; the routing is stored and
        // applied once at the end.
        updatingUi = true;
        for (ChannelTrimRow& row : onAirRows)
            setTrimRow(row, 0);
        updatingUi = false;
        storeAndApplyRouting();
    });

    // Without the flag, a stored trim other than 0 would move its slider and write the routing
    // back to the store while the window is still being built.
    updatingUi = true;
    for (int i = 0; i < kChannels; ++i) {
        setTrimRow(editRows[std::size_t(i)], 0); // until the first EDIT refresh
        setTrimRow(onAirRows[std::size_t(i)], routing.masterTrimTenthsDb[std::size_t(i)]);
    }
    updatingUi = false;
    return page;
}

// Fills either the EDIT or the ON AIR members of Impl, as edit selects. It connects the sliders
// but not the reset button, because the two resets work differently and are connected in
// buildMixerPage().
QWidget* AudioChannelWindow::Impl::buildSection(bool edit)
{
    auto* section = new QWidget;
    section->setObjectName(edit ? QStringLiteral("audioChannelEditSection") : QStringLiteral("audioChannelOnAirSection"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(section);
    title->setObjectName(QStringLiteral("audioChannelSectionTitle"));
    setBold(title);
    auto* info = new QLabel(section);
    info->setObjectName(edit ? QStringLiteral("audioChannelEditInfo") : QStringLiteral("audioChannelOnAirInfo"));
    auto* reset = new QPushButton(section);
    reset->setObjectName(edit ? QStringLiteral("audioChannelEditReset") : QStringLiteral("audioChannelOnAirReset"));
    header->addWidget(title);
    header->addSpacing(uiScaled(12));
    header->addWidget(info, 1);
    header->addWidget(reset);
    layout->addLayout(header);
    (edit ? editTitle : onAirTitle) = title;
    (edit ? editInfo : onAirInfo) = info;
    (edit ? editReset : onAirReset) = reset;

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(uiScaled(6));
    grid->setVerticalSpacing(uiScaled(2));
    const QString prefix = edit ? QStringLiteral("edit") : QStringLiteral("onAir");
    auto& rows = edit ? editRows : onAirRows;
    for (int i = 0; i < kChannels; ++i) {
        ChannelTrimRow& row = rows[std::size_t(i)];
        row.numberLabel = new QLabel(QString::number(i + 1), section);
        row.numberLabel->setAlignment(Qt::AlignCenter);
        row.numberLabel->setObjectName(QStringLiteral("%1ChannelNumber%2").arg(prefix).arg(i + 1));

        auto* holder = new QWidget(section);
        auto* holderLayout = new QHBoxLayout(holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        holderLayout->setSpacing(uiScaled(2));
        row.slider = new QSlider(Qt::Vertical, holder);
        row.slider->setObjectName(QStringLiteral("%1ChannelTrim%2").arg(prefix).arg(i + 1));
        row.slider->setRange(kTrimOff, kTrimMax);
        // The keyboard steps of 0.5 dB and 3 dB stay on multiples of 5; a drag may stop in
        // between, which trimMoved() rounds.
        row.slider->setSingleStep(5);
        row.slider->setPageStep(30);
        row.slider->setMinimumHeight(uiScaled(120));
        row.meter = new ChannelMeterBar(holder);
        row.meter->setObjectName(QStringLiteral("%1ChannelMeter%2").arg(prefix).arg(i + 1));
        holderLayout->addWidget(row.slider);
        holderLayout->addWidget(row.meter);

        row.valueLabel = new QLabel(section);
        row.valueLabel->setAlignment(Qt::AlignCenter);
        row.valueLabel->setMinimumWidth(uiScaled(40));
        row.valueLabel->setObjectName(QStringLiteral("%1ChannelValue%2").arg(prefix).arg(i + 1));
        row.valueLabel->setToolTip(qtTrId("audio_channels.reset"));

        grid->addWidget(row.numberLabel, 0, i, Qt::AlignHCenter);
        grid->addWidget(holder, 1, i, Qt::AlignHCenter);
        grid->addWidget(row.valueLabel, 2, i, Qt::AlignHCenter);
        // The section and channel are captured by value, since both locals are gone by the time a
        // slider moves.
        connect(row.slider, &QSlider::valueChanged, window, [this, edit, i](int value) { trimMoved(edit, i, value); });
    }
    layout->addLayout(grid);
    return section;
}

// Callers set updatingUi first. The text is set separately because setValue() emits nothing when
// the value is unchanged, as with a new slider already at 0. It comes last because trimMoved()
// writes the snapped text when the slider does move: a trim of 7 then reads "+0.7", not "+0.5".
void AudioChannelWindow::Impl::setTrimRow(ChannelTrimRow& row, int tenthsDb)
{
    row.slider->setValue(tenthsDb);
    row.valueLabel->setText(formatTrim(tenthsDb));
}

void AudioChannelWindow::Impl::trimMoved(bool edit, int channel, int value)
{
    // Only the trim is snapped, not the slider: dragged to 8 it stays there, while the label reads
    // "+1.0" and 10 is passed on. An EDIT slider moves onto its trim at a refresh after it is
    // released.
    const int trim = snapTrim(value);
    auto& rows = edit ? editRows : onAirRows;
    rows[std::size_t(channel)].valueLabel->setText(formatTrim(trim));
    // Changes made by code still update the label above, but go no further.
    if (updatingUi)
        return;
    if (edit) {
        // A refused trim comes back with the next EDIT refresh.
        if (hooks.setEditChannelTrim)
            hooks.setEditChannelTrim(channel, trim);
        return;
    }
    // Runs for each value the slider reports, so one drag can store and apply the routing many
    // times.
    routing.masterTrimTenthsDb[std::size_t(channel)] = trim;
    storeAndApplyRouting();
}

void AudioChannelWindow::Impl::storeAndApplyRouting()
{
    // The sound follows the trims even when the store cannot be written; the operator then
    // learns from the log that they will not survive a restart (once per run of failures).
    const bool saved = saveAudioRouting(routing);
    if (!saved && !trimSaveFailed)
        qWarning() << "AUDIO_ROUTING the ON AIR master trims could not be saved";
    trimSaveFailed = !saved;
    // Passes on the whole routing, not only the trims, exactly as it was handed to the store
    // above.
    if (hooks.applyRouting)
        hooks.applyRouting(routing);
}

// The channel info texts are not set here, because runMeterTick() rewrites them on each tick.
void AudioChannelWindow::Impl::retranslateMixer()
{
    editTitle->setText(qtTrId("audio_channels.edit_section"));
    onAirTitle->setText(qtTrId("audio_channels.onair_section"));
    editReset->setText(qtTrId("audio_channels.reset"));
    onAirReset->setText(qtTrId("audio_channels.reset"));
    for (auto* rows : {&editRows, &onAirRows}) {
        for (ChannelTrimRow& row : *rows)
            row.valueLabel->setToolTip(qtTrId("audio_channels.reset"));
    }
}

} // namespace plovis
