#include "multioutput/widgets/multioutputwindow.h"

#include "app/widgets/nditrademarknotice.h"
#include "app/widgets/uimetrics.h"
#include "audio/audiooutputdevice.h"
#include "audio/audiooutputdevicemonitor.h"
#include "multioutput/ndioutputregistry.h"
#include "multioutput/widgets/auxoutputdeck.h"
#include "multioutput/widgets/multioutputassignments.h"
#include "multioutput/widgets/multioutputdeckcolumns.h"
#include "multioutput/widgets/multioutputfollow.h"
#include "multioutput/widgets/multioutputkeystones.h"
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
    , deckColumns(std::make_unique<MultiOutputDeckColumns>(*this))
    , keystones(std::make_unique<MultiOutputKeystones>(*this))
    , follow(std::make_unique<MultiOutputFollow>(*this))
    , assignments(std::make_unique<MultiOutputAssignments>(*this))
{
    setObjectName(QStringLiteral("multiOutputWindow"));
    setAttribute(Qt::WA_StyledBackground);

    const NdiOutputRegistry registry = loadNdiOutputs();
    for (int i = 0; i < kDeckCount; ++i)
        ndiOutputNames[i] = registry.effectiveAssignedName(kFirstDeckNdiSource + i);
    ndiOutputsEnabled = registry.enabled;

    for (int i = 0; i < kDeckCount; ++i) {
        decks[i] = new AuxOutputDeck(i, this);
        connect(decks[i], &AuxOutputDeck::stateChanged, this, [this] { deckColumns->updateStatus(); });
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
        assignments->rebuildIndex();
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
    keystones->buildWindow();
    auto* columnsLayout = new QVBoxLayout;
    columnsLayout->setSpacing(uiScaled(10));
    for (int i = 0; i < kDeckCount; ++i) {
        if (QGroupBox* box = deckColumns->buildColumn(i)) {
            if (!deckColumns->controls(i).groupBox)
                deckColumns->controls(i).groupBox = box;
            columnsLayout->addWidget(box);
        }
    }
    layout->addLayout(columnsLayout);
    layout->addStretch(1);
    layout->addWidget(createNdiTrademarkNotice(this));

    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this] { keystones->refreshScreenTable(); });
    // The removed screen is still listed while its signal is delivered.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this,
            [this] { QTimer::singleShot(0, this, [this] { keystones->refreshScreenTable(); }); });

    connect(modeCheck, &QCheckBox::toggled, this, [this] {
        if (!updatingControls)
            applyFromControls();
    });
    connect(deviceMonitor, &AudioOutputDeviceMonitor::devicesChanged, this, [this] { deckColumns->loadFromConfig(); });

    followTimer = new QTimer(this);
    followTimer->setInterval(kFollowIntervalMs);
    connect(followTimer, &QTimer::timeout, this, [this] { follow->step(); });
    followTimer->start();
    refreshTimer = new QTimer(this);
    refreshTimer->setInterval(kRefreshIntervalMs);
    connect(refreshTimer, &QTimer::timeout, this, [this] { periodicRefresh(); });
    refreshTimer->start();

    assignments->projectChanged();
    refreshOccupiedScreens();
    retranslate();
    deckColumns->loadFromConfig();
    keystones->refreshMainScreen();
    keystones->applyProgramKeystones();
    applyDeckConfigs();
    keystones->refreshScreenTable();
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
    keystones->deleteWindow();
}

void MultiOutputWindow::retranslate()
{
    setWindowTitle(qtTrId("multi_output.window_title"));
    if (modeCheck)
        modeCheck->setText(qtTrId("multi_output.mode"));
    if (mainTitleLabel)
        mainTitleLabel->setText(qtTrId("multi_output.main_title"));
    if (mainScreenLabel) {
        const QString& mainScreenName = keystones->mainScreenName();
        const QString screen = mainScreenName.isEmpty() ? QString(QChar(0x2014)) : mainScreenName;
        mainScreenLabel->setText(qtTrId("multi_output.main_hint_window") + QLatin1Char('\n')
                                 + qtTrId("multi_output.main_screen").arg(screen));
    }
    keystones->retranslate();
    for (int i = 0; i < kDeckCount; ++i)
        deckColumns->retranslate(i);
    deckColumns->updateStatus();
    // The assign bar's texts are rewritten only when forced.
    assignments->forceBarRewrite();
    assignments->refreshAssignBar();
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
    deckColumns->updateStatus();
    keystones->refreshScreenTable();
    assignments->refreshAssignBar();
    if (hooks.refreshViews)
        hooks.refreshViews();
}

void MultiOutputWindow::setOutputScaling(int deckIndex, bool fit)
{
    if (deckIndex < 0 || deckIndex >= kDeckCount)
        return;
    config.aux[deckIndex].scaling = fit ? AuxOutputConfig::Scaling::Fit : AuxOutputConfig::Scaling::Stretch;
    deckColumns->loadFromConfig();
    applyFromControls();
}

void MultiOutputWindow::setOutputScreen(int deckIndex, const QString& screenName)
{
    if (deckIndex < 0 || deckIndex >= kDeckCount)
        return;
    config.aux[deckIndex].screen = screenName;
    deckColumns->loadFromConfig();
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
        keystones->hideWindow();
        hide();
    }
    // Suspension only withholds the configuration from the decks; nothing is saved.
    applyDeckConfigs();
    follow->reloadOnNextStep();
    deckColumns->updateStatus();
    assignments->refreshAssignBar();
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
    follow->reloadOnNextStep();
    assignments->forgetAllSolos();
    deckColumns->updateStatus();
    assignments->refreshAssignBar();
    if (hooks.multiDeckModeChanged)
        hooks.multiDeckModeChanged(mode);
    if (hooks.refreshViews)
        hooks.refreshViews();
}

bool MultiOutputWindow::isMultiDeckActive() const
{
    return config.enabled && config.multiDeckMode && !suspended && !shutDown && anyDeckEnabled();
}

void MultiOutputWindow::shutdown()
{
    shutDown = true;
    followTimer->stop();
    refreshTimer->stop();
    deviceMonitor->shutdown();
    for (AuxOutputDeck* deck : decks)
        deck->stop();
    // The off configuration closes the outputs and hides the full-screen windows now, not when
    // the window is finally deleted.
    applyDeckConfigs();
    keystones->hideWindow();
    hide();
    deckColumns->updateStatus();
}

bool MultiOutputWindow::isControllerScreen(const QString& screenName) const
{
    return !screenName.isEmpty() && screenName == controllerScreen;
}

int MultiOutputWindow::screenUser(int deckIndex, const QString& screenName) const
{
    if (screenName.isEmpty() || screenName == QLatin1String(kNoOutputScreen))
        return kScreenFree;
    if (isControllerScreen(screenName))
        return kScreenOfController;
    // A second full-screen window on the program output's screen would hide it from the audience.
    if (screenName == programOutputScreen)
        return 1;
    for (int other = 0; other < kDeckCount; ++other) {
        if (other != deckIndex && deckHoldsScreen(other, screenName))
            return other + 2;
    }
    return kScreenFree;
}

QString MultiOutputWindow::outputWithoutPlace(int deckIndex) const
{
    if (deckIndex < 0 || deckIndex >= kDeckCount || !ndiOutputNames[deckIndex].isEmpty())
        return {};
    return deckColumns->screenRefusal(deckIndex).trimmed();
}

bool MultiOutputWindow::deckHoldsScreen(int deckIndex, const QString& screenName) const
{
    const AuxOutputConfig& aux = config.aux[deckIndex];
    if (!aux.enabled || aux.screen != screenName || isControllerScreen(screenName) || screenName == programOutputScreen)
        return false;
    // Only the decks before it can take the screen from it.
    for (int before = 0; before < deckIndex; ++before) {
        if (deckHoldsScreen(before, screenName))
            return false;
    }
    return true;
}

bool MultiOutputWindow::refreshOccupiedScreens()
{
    const QString controller = hooks.controllerScreenName ? hooks.controllerScreenName() : QString();
    const QString program = hooks.programOutputScreenName ? hooks.programOutputScreenName() : QString();
    if (controller == controllerScreen && program == programOutputScreen)
        return false;
    controllerScreen = controller;
    programOutputScreen = program;
    return true;
}

QWidget* MultiOutputWindow::keystoneWindow()
{
    keystones->refreshMainScreen();
    keystones->refreshScreenTable();
    return keystones->window();
}

AuxOutputDeck* MultiOutputWindow::outputDeck(int deckIndex) const
{
    return deckIndex >= 0 && deckIndex < kDeckCount ? decks[deckIndex] : nullptr;
}

void MultiOutputWindow::followOnAirEntry()
{
    if (shutDown)
        return;
    follow->step();
}

RowTimeline MultiOutputWindow::combinedTiming(quint64 itemId) const
{
    return follow->combinedTiming(itemId);
}

void MultiOutputWindow::armSoloOut1()
{
    follow->armSoloOut1();
}

void MultiOutputWindow::assignItemToOutputDeck(int deckIndex, quint64 mainItemId, const QString& path)
{
    assignments->assign(deckIndex, mainItemId, path);
}

void MultiOutputWindow::chooseFileForOutputDeck(int deckIndex, quint64 mainItemId)
{
    assignments->chooseFile(deckIndex, mainItemId);
}

quint64 MultiOutputWindow::assignedItem(int deckIndex, quint64 mainItemId) const
{
    return assignments->assignedItem(deckIndex, mainItemId);
}

qint64 MultiOutputWindow::assignedInPointMs(int deckIndex, quint64 mainItemId) const
{
    return assignments->assignedInPointMs(deckIndex, mainItemId);
}

QString MultiOutputWindow::assignedChannelTrims(int deckIndex, quint64 mainItemId) const
{
    return assignments->assignedChannelTrims(deckIndex, mainItemId);
}

void MultiOutputWindow::refreshAssignments()
{
    assignments->refresh();
}

QWidget* MultiOutputWindow::createAssignBar(QWidget* parent)
{
    return assignments->createAssignBar(parent);
}

void MultiOutputWindow::buildPlaylistMultiOutputMenu(QMenu* menu, quint64 itemId)
{
    assignments->buildPlaylistMenu(menu, itemId);
}

QStringList MultiOutputWindow::outputLabelsForItem(quint64 itemId) const
{
    return assignments->outputLabelsForItem(itemId);
}

QString MultiOutputWindow::outputTargetSummary(int deckIndex) const
{
    return assignments->outputTargetSummary(deckIndex);
}

void MultiOutputWindow::soloOutputDeck(int deckIndex, quint64 mainItemId)
{
    assignments->solo(deckIndex, mainItemId);
}

void MultiOutputWindow::clearSolo(int deckIndex)
{
    assignments->clearSolo(deckIndex);
}

quint64 MultiOutputWindow::soloRowItemId(int deckIndex) const
{
    return assignments->soloRowItemId(deckIndex);
}

void MultiOutputWindow::projectChanged()
{
    assignments->projectChanged();
}

void MultiOutputWindow::retireLegacyMultiOutputFile(const QString& savedProjectPath)
{
    assignments->retireLegacyMultiOutputFile(savedProjectPath);
}

void MultiOutputWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The deck columns are refilled when the monitor reports the new list.
    deviceMonitor->refresh();
    assignments->projectChanged();
    assignments->refreshDeckTables(true);
    deckColumns->updateStatus();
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
        if (QGroupBox* box = deckColumns->controls(i).groupBox)
            box->setEnabled(config.enabled);
        writeDeckControls(deckColumns->controls(i), config.aux[i]);
    }

    saveMultiOutputConfig(config);
    applyDeckConfigs();
    follow->reloadOnNextStep();  // the next follow step reloads the decks
    // A screen one deck takes is no longer offered to the other.
    deckColumns->refreshScreenMarks();
    deckColumns->updateStatus();
    keystones->refreshScreenTable();
    assignments->refreshAssignBar();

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
    if (!config.enabled || !config.multiDeckMode || suspended || shutDown)
        return offDeckConfig();
    const AuxOutputConfig& aux = config.aux[deckIndex];
    AuxOutputConfig effective = aux;
    // A full-screen output on a screen another output uses would cover the controller and its
    // dialogs or the program output: the deck gets no window there (its NDI picture still runs);
    // the column says why.
    if (screenUser(deckIndex, aux.screen) != kScreenFree)
        effective.screen = QString::fromLatin1(kNoOutputScreen);
    effective.ndiName = ndiOutputNames[deckIndex];
    // The monitor uses the keystone of the screen it is on, the NDI picture the deck's own.
    effective.ndiKeystone = aux.keystone;
    effective.keystone = keystones->keystoneForScreen(aux.screen);
    return effective;
}

void MultiOutputWindow::scheduleRefresh()
{
    if (refreshPending)
        return;
    refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending = false;
        assignments->rebuildIndex();
        assignments->refreshDeckTables(true);
        assignments->forceBarRewrite();
        assignments->refreshAssignBar();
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
    keystones->refreshMainScreen();
    // The controller window may have moved to another screen, the program output been shown.
    if (refreshOccupiedScreens()) {
        deckColumns->loadFromConfig();
        applyDeckConfigs();
        deckColumns->updateStatus();
    }
    assignments->refreshAssignBar();
    if (!isVisible())
        return;
    assignments->refreshDeckTables(false);
    deckColumns->updateStatus();
}

} // namespace plovis
