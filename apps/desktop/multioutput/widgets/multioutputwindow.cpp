#include "multioutput/widgets/multioutputwindow.h"

#include "addons/widgets/addonruntimestatuswidget.h"
#include "app/widgets/uimetrics.h"
#include "audio/audiooutputdevice.h"
#include "audio/audiooutputdevicemonitor.h"
#include "multioutput/ndioutputregistry.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/multioutputwindow_deckcolumn_p.h"
#include "playlist/playlistmodel.h"


#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace plovis {

namespace {

constexpr int kFollowIntervalMs = 40;
constexpr int kRefreshIntervalMs = 500;
// NDI sources 2 and 3 of the registry are OUT2 and OUT3.
constexpr int kFirstDeckNdiSource = 2;

QFont boldFont(const QFont& font)
{
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    return bold;
}

// What a deck gets while multi-output is off or suspended: no outputs at all.
AuxOutputConfig offDeckConfig()
{
    AuxOutputConfig off;
    off.enabled = false;
    off.target = 0;
    off.screen.clear();
    off.ndiName.clear();
    off.audioDeviceId.clear();
    off.audioEnabled = false;
    off.keystone = KeystoneCorners{};
    off.ndiKeystone = KeystoneCorners{};
    off.sync = true;
    off.scaling = AuxOutputConfig::Scaling::Stretch;
    return off;
}

// The box of output 1 (the ON AIR fullscreen output): its title and the screen it is on.
QGroupBox* buildMainOutputBox(QWidget* parent, const QFont& bold, QLabel*& titleLabel, QLabel*& screenLabel)
{
    auto* box = new QGroupBox(parent);
    auto* row = new QHBoxLayout(box);
    auto* texts = new QVBoxLayout;
    titleLabel = new QLabel(box);
    titleLabel->setFont(bold);
    screenLabel = new QLabel(box);
    screenLabel->setWordWrap(true);
    // It shows a screen name, which comes from the system.
    screenLabel->setTextFormat(Qt::PlainText);
    texts->addWidget(titleLabel);
    texts->addWidget(screenLabel);
    row->addLayout(texts, 1);
    return box;
}

// The deck column's controls into the deck's configuration. The NDI name comes from the
// registry and the keystones from the keystone table, so neither is touched.
void writeDeckControls(const MultiOutputDeckControls& controls, AuxOutputConfig& aux)
{
    if (controls.enabledCheck)
        aux.enabled = controls.enabledCheck->isChecked();
    aux.target = 0;
    if (controls.screenCombo)
        aux.screen = controls.screenCombo->currentData().toString();
    if (controls.scalingCombo) {
        aux.scaling = controls.scalingCombo->currentIndex() == 1 ? AuxOutputConfig::Scaling::Fit
                                                                 : AuxOutputConfig::Scaling::Stretch;
    }
    if (controls.audioEnabledCheck)
        aux.audioEnabled = controls.audioEnabledCheck->isChecked();
    if (controls.audioDeviceCombo)
        aux.audioDeviceId = controls.audioDeviceCombo->currentData().toString();
    if (controls.syncCheck)
        aux.sync = controls.syncCheck->isChecked();
}

} // namespace

MultiOutputWindow::MultiOutputWindow(MultiOutputHooks hooks_, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , hooks(std::move(hooks_))
    , config(loadMultiOutputConfig())
{
    setObjectName(QStringLiteral("multiOutputWindow"));
    setAttribute(Qt::WA_StyledBackground);

    const NdiOutputRegistry registry = loadNdiOutputs();
    for (int i = 0; i < kDeckCount; ++i)
        ndiOutputNames[i] = registry.effectiveAssignedName(kFirstDeckNdiSource + i);
    ndiOutputsEnabled = registry.enabled;

    for (int i = 0; i < kDeckCount; ++i) {
        decks[i] = new AuxOutputDeck(i, this);
        connect(decks[i], &AuxOutputDeck::stateChanged, this, [this] { updateDeckStatus(); });
    }

    // The device list is refreshed only when the window is shown; polling would run the list
    // program every second for a window that is mostly hidden.
    deviceMonitor = new AudioOutputDeviceMonitor(this);
    deviceMonitor->setPollInterval(0);

    if (PlaylistModel* model = hooks.model) {
        connect(model, &PlaylistModel::itemAdded, this, [this] { scheduleRefresh(); });
        connect(model, &PlaylistModel::itemRemoved, this, [this] { scheduleRefresh(); });
        connect(model, &PlaylistModel::itemChanged, this, [this] { scheduleRefresh(); });
        connect(model, &PlaylistModel::itemMovedToPlaylist, this, [this] { scheduleRefresh(); });
        connect(model, &PlaylistModel::modelReset, this, [this] { scheduleRefresh(); });
        connect(model, &PlaylistModel::itemSettingsChanged, this, [this] { scheduleRefresh(); });
        rebuildAssignmentIndex();
    }

    auto* layout = new QVBoxLayout(this);
    const int margin = uiScaled(12);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(uiScaled(10));
    modeCheck = new QCheckBox(this);
    modeCheck->setObjectName(QStringLiteral("multiOutputMode"));
    const QFont bold = boldFont(modeCheck->font());
    modeCheck->setFont(bold);
    layout->addWidget(modeCheck);
    layout->addWidget(buildMainOutputBox(this, bold, mainTitleLabel, mainScreenLabel));
    buildKeystoneWindow();
    auto* deckColumns = new QVBoxLayout;
    deckColumns->setSpacing(uiScaled(10));
    for (int i = 0; i < kDeckCount; ++i) {
        if (QGroupBox* box = buildDeckColumn(i)) {
            if (!deckControls[i].groupBox)
                deckControls[i].groupBox = box;
            deckColumns->addWidget(box);
        }
    }
    layout->addLayout(deckColumns);
    layout->addStretch(1);
    layout->addWidget(createNdiTrademarkNotice(this));

    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] { refreshScreenTable(); });
    // The removed screen is still listed while its signal is delivered.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this,
            [this] { QTimer::singleShot(0, this, [this] { refreshScreenTable(); }); });

    connect(modeCheck, &QCheckBox::toggled, this, [this] {
        if (!updatingControls)
            applyFromControls();
    });
    connect(deviceMonitor, &AudioOutputDeviceMonitor::devicesChanged, this, [this] { loadControlsFromConfig(); });

    followTimer = new QTimer(this);
    followTimer->setInterval(kFollowIntervalMs);
    connect(followTimer, &QTimer::timeout, this, [this] { followOnAir(); });
    followTimer->start();
    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kRefreshIntervalMs);
    connect(refreshTimer, &QTimer::timeout, this, [this] { periodicRefresh(); });
    refreshTimer->start();

    projectChanged();
    retranslate();
    loadControlsFromConfig();
    refreshMainScreen();
    applyProgramKeystones();
    applyDeckConfigs();
    refreshScreenTable();
    resize(uiScaledSize(1100, 860));
}

MultiOutputWindow::~MultiOutputWindow()
{
    deviceMonitor->shutdown();
    // The decks die with the window's children, after this body: nothing they emit on the way
    // may reach the half-destroyed window.
    for (AuxOutputDeck* deck : decks) {
        if (deck)
            disconnect(deck, nullptr, this, nullptr);
    }
    // The keystone window is a sibling under the window's parent, but its rows act on this
    // window: it goes with it.
    delete keystoneWin.data();
}

void MultiOutputWindow::retranslate()
{
    setWindowTitle(qtTrId("multi_output.window_title"));
    if (modeCheck)
        modeCheck->setText(qtTrId("multi_output.mode"));
    if (mainTitleLabel)
        mainTitleLabel->setText(qtTrId("multi_output.main_title"));
    if (mainScreenLabel) {
        const QString screen = mainScreenName.isEmpty() ? QString(QChar(0x2014)) : mainScreenName;
        mainScreenLabel->setText(qtTrId("multi_output.main_hint_window") + QLatin1Char('\n')
                                 + qtTrId("multi_output.main_screen").arg(screen));
    }
    if (screensGroup)
        screensGroup->setTitle(qtTrId("multi_output.screens_title"));
    if (screensHintLabel)
        screensHintLabel->setText(qtTrId("multi_output.screens_hint"));
    if (keystoneWin)
        keystoneWin->setWindowTitle(qtTrId("keystone.window_title"));
    refreshScreenTable();
    for (int i = 0; i < kDeckCount; ++i)
        MultiOutputWindowDeckColumn::retranslate(*this, i);
    updateDeckStatus();
    // The assign bar's texts are rewritten only when forced.
    assignments.barItemId = MultiOutputAssignmentState::kNoBarItem;
    refreshAssignBar();
}

void MultiOutputWindow::reloadNdiAssignments()
{
    const NdiOutputRegistry registry = loadNdiOutputs();
    std::array<QString, kDeckCount> names{};
    for (int i = 0; i < kDeckCount; ++i)
        names[i] = registry.effectiveAssignedName(kFirstDeckNdiSource + i);
    if (names == ndiOutputNames && registry.enabled == ndiOutputsEnabled)
        return;
    ndiOutputNames = names;
    ndiOutputsEnabled = registry.enabled;
    applyDeckConfigs();
    updateDeckStatus();
    refreshScreenTable();
    refreshAssignBar();
    if (hooks.refreshViews)
        hooks.refreshViews();
}

void MultiOutputWindow::setOutputScaling(int deckIndex, bool fit)
{
    if (deckIndex < 0 || deckIndex >= kDeckCount)
        return;
    config.aux[deckIndex].scaling = fit ? AuxOutputConfig::Scaling::Fit : AuxOutputConfig::Scaling::Stretch;
    loadControlsFromConfig();
    applyFromControls();
}

void MultiOutputWindow::setOutputScreen(int deckIndex, const QString& screenName)
{
    if (deckIndex < 0 || deckIndex >= kDeckCount)
        return;
    config.aux[deckIndex].screen = screenName;
    loadControlsFromConfig();
    applyFromControls();
}

void MultiOutputWindow::setSuspended(bool on)
{
    if (on == suspended)
        return;
    suspended = on;
    if (on) {
        for (AuxOutputDeck* deck : decks)
            deck->stop();
        if (keystoneWin)
            keystoneWin->hide();
        hide();
    }
    // Suspension only withholds the configuration from the decks; nothing is saved.
    applyDeckConfigs();
    follow.lastOnAirItemId = 0;
    updateDeckStatus();
    refreshAssignBar();
    if (hooks.refreshViews)
        hooks.refreshViews();
}

void MultiOutputWindow::setMultiDeckMode(bool on)
{
    const bool mode = on && config.enabled;
    if (mode == config.multiDeckMode)
        return;
    config.multiDeckMode = mode;
    saveMultiOutputConfig(config);
    if (!mode) {
        for (AuxOutputDeck* deck : decks)
            deck->stop();
    }
    applyDeckConfigs();
    follow.lastOnAirItemId = 0;
    assignments.soloItemId.fill(0);
    updateDeckStatus();
    refreshAssignBar();
    if (hooks.multiDeckModeChanged)
        hooks.multiDeckModeChanged(mode);
    if (hooks.refreshViews)
        hooks.refreshViews();
}

bool MultiOutputWindow::isMultiDeckActive() const
{
    return config.enabled && config.multiDeckMode && !suspended && anyDeckEnabled();
}

QWidget* MultiOutputWindow::keystoneWindow()
{
    refreshMainScreen();
    refreshScreenTable();
    return keystoneWin;
}

AuxOutputDeck* MultiOutputWindow::outputDeck(int deckIndex) const
{
    return deckIndex >= 0 && deckIndex < kDeckCount ? decks[deckIndex] : nullptr;
}

void MultiOutputWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The deck columns are refilled when the monitor reports the new list.
    deviceMonitor->refresh();
    projectChanged();
    refreshDeckTables(true);
    updateDeckStatus();
}

void MultiOutputWindow::applyFromControls()
{
    if (updatingControls)
        return;
    const bool oldMultiDeckMode = config.multiDeckMode;
    // The one check box switches multi-output and multi-deck mode together.
    if (modeCheck && modeCheck->isChecked() != config.enabled) {
        config.enabled = modeCheck->isChecked();
        config.multiDeckMode = config.enabled;
    }
    for (int i = 0; i < kDeckCount; ++i) {
        if (QGroupBox* box = deckControls[i].groupBox)
            box->setEnabled(config.enabled);
        writeDeckControls(deckControls[i], config.aux[i]);
    }

    saveMultiOutputConfig(config);
    applyDeckConfigs();
    follow.lastOnAirItemId = 0;  // the next follow step reloads the decks
    updateDeckStatus();
    refreshScreenTable();
    refreshAssignBar();

    if (config.multiDeckMode != oldMultiDeckMode && hooks.multiDeckModeChanged)
        hooks.multiDeckModeChanged(config.multiDeckMode);
    if (hooks.refreshViews)
        hooks.refreshViews();
}

void MultiOutputWindow::applyDeckConfigs()
{
    for (int i = 0; i < kDeckCount; ++i) {
        // Read when the deck asks, so a change of the setting counts at the next device failure.
        decks[i]->followDefaultCheck = [] { return followDefaultDevice(); };
        decks[i]->configure(effectiveDeckConfig(i));
    }
}

AuxOutputConfig MultiOutputWindow::effectiveDeckConfig(int deckIndex) const
{
    if (!config.enabled || !config.multiDeckMode || suspended)
        return offDeckConfig();
    const AuxOutputConfig& aux = config.aux[deckIndex];
    AuxOutputConfig effective = aux;
    effective.ndiName = ndiOutputNames[deckIndex];
    // The monitor uses the keystone of the screen it is on, the NDI picture the deck's own.
    effective.ndiKeystone = aux.keystone;
    effective.keystone = keystoneForScreen(aux.screen);
    return effective;
}

void MultiOutputWindow::scheduleRefresh()
{
    if (refreshPending)
        return;
    refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending = false;
        rebuildAssignmentIndex();
        refreshDeckTables(true);
        assignments.barItemId = MultiOutputAssignmentState::kNoBarItem;
        refreshAssignBar();
        if (hooks.refreshViews)
            hooks.refreshViews();
    });
}

bool MultiOutputWindow::anyDeckEnabled() const
{
    return config.aux[0].enabled || config.aux[1].enabled;
}

void MultiOutputWindow::periodicRefresh()
{
    refreshMainScreen();
    refreshAssignBar();
    if (!isVisible())
        return;
    refreshDeckTables(false);
    updateDeckStatus();
}

} // namespace plovis
