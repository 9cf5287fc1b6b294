// The multi-output window as a whole: the mode check box, multi-deck mode, suspension, the NDI
// name reload, the coalesced model refresh and the configuration each deck is given. The window
// is built through its real constructor; its decks are recording stand-ins.

#include "fakeauxoutputdeck.h"

#include "app/settingsstore.h"
#include "app/uilanguagemanager.h"
#include "audio/audiooutputdevicemonitor.h"
#include "multioutput/multioutputconfig.h"
#include "multioutput/ndioutputregistry.h"
#include "multioutput/widgets/multioutputassignments.h"
#include "multioutput/widgets/multioutputfollow.h"
#include "multioutput/widgets/multioutputkeystones.h"
#include "playlist/playlistmodel.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <memory>

namespace plovis {

struct MultiOutputWindowTestAccess
{
    static MultiOutputConfig& config(MultiOutputWindow& w) { return w.config; }
    static AuxOutputConfig effective(const MultiOutputWindow& w, int i) { return w.effectiveDeckConfig(i); }
    static std::array<QString, 2>& ndiNames(MultiOutputWindow& w) { return w.ndiOutputNames; }
    static bool& ndiEnabled(MultiOutputWindow& w) { return w.ndiOutputsEnabled; }
    static std::array<quint64, 2>& solo(MultiOutputWindow& w) { return w.assignments->state.soloItemId; }
    static quint64& lastOnAirItemId(MultiOutputWindow& w) { return w.follow->follow.lastOnAirItemId; }
    static KeystoneCorners keystoneForScreen(const MultiOutputWindow& w, const QString& s)
    {
        return w.keystones->keystoneForScreen(s);
    }
    static QLabel* mainScreenLabel(const MultiOutputWindow& w) { return w.mainScreenLabel; }
    static QString& mainScreenName(MultiOutputWindow& w) { return w.keystones->mainScreen; }
    static QTimer* followTimer(const MultiOutputWindow& w) { return w.followTimer; }
    static QTimer* refreshTimer(const MultiOutputWindow& w) { return w.refreshTimer; }
    static AudioOutputDeviceMonitor* monitor(const MultiOutputWindow& w) { return w.deviceMonitor; }
};

} // namespace plovis

using plovis::MultiOutputWindow;
using plovis::MultiOutputWindowTestAccess;
using Access = MultiOutputWindowTestAccess;

namespace {

struct HookLog
{
    QList<bool> modeChanges;
    int refreshViews = 0;
};

plovis::MultiOutputHooks recordingHooks(const std::shared_ptr<HookLog>& log, PlaylistModel* model = nullptr)
{
    plovis::MultiOutputHooks hooks;
    hooks.multiDeckModeChanged = [log](bool active) { log->modeChanges << active; };
    hooks.refreshViews = [log] { ++log->refreshViews; };
    hooks.model = model;
    return hooks;
}

// The configuration store is built separately; until it is there, nothing is stored.
bool configurationStoreWorks()
{
    return !multiOutputConfigToJson(MultiOutputConfig{}).isEmpty();
}

bool storedConfigurationExists()
{
    return openSettingsFile()->contains(QStringLiteral("multiOutput/config"));
}

AuxOutputConfig offConfig()
{
    AuxOutputConfig off;
    off.enabled = false;
    off.sync = true;
    off.scaling = AuxOutputConfig::Scaling::Stretch;
    return off;
}

plovis::KeystoneCorners shiftedKeystone(double dx)
{
    plovis::KeystoneCorners k;
    for (QPointF& p : k.corners)
        p.rx() += dx;
    return k;
}

// A window with recording decks, its mode check box and the hook log; calls so far are dropped.
struct Fixture
{
    std::shared_ptr<HookLog> log = std::make_shared<HookLog>();
    std::unique_ptr<MultiOutputWindow> window;
    std::array<FakeAuxOutputDeck*, 2> decks{};
    QCheckBox* modeCheck = nullptr;

    explicit Fixture(PlaylistModel* model = nullptr)
        : window(std::make_unique<MultiOutputWindow>(recordingHooks(log, model)))
    {
        decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        modeCheck = window->findChild<QCheckBox*>(QStringLiteral("multiOutputMode"));
        clear();
    }

    void clear()
    {
        for (FakeAuxOutputDeck* deck : decks)
            deck->calls.clear();
        log->modeChanges.clear();
        log->refreshViews = 0;
    }

    bool noDeckCalls() const { return decks[0]->calls.isEmpty() && decks[1]->calls.isEmpty(); }
};

} // namespace

class TestMultiOutputWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<plovis::UiLanguageManager> language;

private slots:
    void initTestCase()
    {
        language = std::make_unique<plovis::UiLanguageManager>(qApp);
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
    }

    void init()
    {
        // Every test starts from a settings file without multi-output or NDI values.
        QFile::remove(settingsFilePath());
    }

    void constructionSetsUpTheWindow()
    {
        Fixture f;
        MultiOutputWindow& w = *f.window;
        QCOMPARE(w.objectName(), QStringLiteral("multiOutputWindow"));
        QVERIFY(w.isWindow());
        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(w.testAttribute(Qt::WA_StyledBackground));
        QVERIFY(f.modeCheck);
        QVERIFY(f.modeCheck->font().bold());
        QVERIFY(!f.modeCheck->isChecked());
        QVERIFY(w.findChild<QLabel*>(QStringLiteral("ndiTrademarkNotice")));
        QCOMPARE(Access::followTimer(w)->interval(), 40);
        QVERIFY(Access::followTimer(w)->isActive());
        QCOMPARE(Access::refreshTimer(w)->interval(), 500);
        QVERIFY(Access::refreshTimer(w)->isActive());
        QCOMPARE(Access::monitor(w)->pollIntervalMs(), 0);
        // Building the window stores nothing.
        QVERIFY(!storedConfigurationExists());
    }

    void textsFollowTheLanguageAndTheMainScreen()
    {
        Fixture f;
        MultiOutputWindow& w = *f.window;
        const QString hint = QStringLiteral(
            "Output 1 is the ON AIR fullscreen output. Keystone: Settings > Keystone.\nFullscreen output is on: ");
        Access::mainScreenName(w).clear();
        w.retranslate();
        QCOMPARE(w.windowTitle(), QStringLiteral("Multi-Output"));
        QCOMPARE(f.modeCheck->text(), QStringLiteral("Use multi-output (outputs 2 and 3; off: both are off)"));
        QCOMPARE(Access::mainScreenLabel(w)->text(), hint + QChar(0x2014));

        // A screen name is shown as it is, never as markup.
        Access::mainScreenName(w) = QStringLiteral("<b>HDMI-1</b>");
        w.retranslate();
        QCOMPARE(Access::mainScreenLabel(w)->text(), hint + QStringLiteral("<b>HDMI-1</b>"));
        QCOMPARE(Access::mainScreenLabel(w)->textFormat(), Qt::PlainText);

        QVERIFY(language->setLanguage(plovis::UiLanguage::Japanese));
        w.retranslate();
        QVERIFY(language->setLanguage(plovis::UiLanguage::English));
        QCOMPARE(w.windowTitle(), QStringLiteral("マルチ出力"));
        QVERIFY(Access::mainScreenLabel(w)->text().endsWith(QStringLiteral("：<b>HDMI-1</b>")));
    }

    void tickingModeCheckSwitchesMultiDeckModeOn()
    {
        Fixture f;
        f.modeCheck->setChecked(true);
        const MultiOutputConfig& config = f.window->configuration();
        QVERIFY(config.enabled);
        QVERIFY(config.multiDeckMode);
        QCOMPARE(f.log->modeChanges, QList<bool>{true});
        QCOMPARE(f.log->refreshViews, 1);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(f.decks[i]->calls, QStringList{QStringLiteral("configure enabled=0")});
            QCOMPARE(f.decks[i]->lastConfig, Access::effective(*f.window, i));
            if (auto* box = f.window->findChild<QGroupBox*>(QStringLiteral("multiOutputColumn%1").arg(i + 2)))
                QVERIFY(box->isEnabled());
        }
    }

    void untickingModeCheckSwitchesBothOff()
    {
        Fixture f;
        f.modeCheck->setChecked(true);
        f.window->setOutputScreen(0, QStringLiteral("HDMI-1"));
        QCOMPARE(f.decks[0]->lastConfig.screen, QStringLiteral("HDMI-1"));
        f.clear();

        f.modeCheck->setChecked(false);
        const MultiOutputConfig& config = f.window->configuration();
        QVERIFY(!config.enabled);
        QVERIFY(!config.multiDeckMode);
        QCOMPARE(f.log->modeChanges, QList<bool>{false});
        QCOMPARE(f.log->refreshViews, 1);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(f.decks[i]->calls, QStringList{QStringLiteral("configure enabled=0")});
            QCOMPARE(f.decks[i]->lastConfig, offConfig());
            if (auto* box = f.window->findChild<QGroupBox*>(QStringLiteral("multiOutputColumn%1").arg(i + 2)))
                QVERIFY(!box->isEnabled());
        }
        // The deck's own settings stay for the next time multi-output is switched on.
        QCOMPARE(config.aux[0].screen, QStringLiteral("HDMI-1"));
    }

    void untickingWithMultiDeckModeAlreadyOffReportsNoModeChange()
    {
        Fixture f;
        f.modeCheck->setChecked(true);
        f.window->setMultiDeckMode(false);
        QVERIFY(f.window->configuration().enabled);
        QVERIFY(f.modeCheck->isChecked());
        f.clear();

        f.modeCheck->setChecked(false);
        QVERIFY(!f.window->configuration().enabled);
        QVERIFY(f.log->modeChanges.isEmpty());
        QCOMPARE(f.log->refreshViews, 1);
    }

    void modeCheckSavesTheConfiguration()
    {
        QVERIFY2(configurationStoreWorks(), "the configuration store did not keep the configuration");
        Fixture f;
        f.modeCheck->setChecked(true);
        MultiOutputConfig stored = loadMultiOutputConfig();
        QVERIFY(stored.enabled);
        QVERIFY(stored.multiDeckMode);
        f.modeCheck->setChecked(false);
        stored = loadMultiOutputConfig();
        QVERIFY(!stored.enabled);
        QVERIFY(!stored.multiDeckMode);
    }

    void storedMultiDeckModeIsAppliedAndUntickedOff()
    {
        QVERIFY2(configurationStoreWorks(), "the configuration store did not keep the configuration");
        MultiOutputConfig config;
        config.enabled = true;
        config.multiDeckMode = true;
        config.aux[1].enabled = true;
        config.aux[1].screen = QStringLiteral("HDMI-2");
        saveMultiOutputConfig(config);

        Fixture f;
        QVERIFY(f.modeCheck->isChecked());
        QVERIFY(f.window->isMultiDeckActive());
        QVERIFY(f.decks[1]->lastConfig.enabled);
        QCOMPARE(f.decks[1]->lastConfig.screen, QStringLiteral("HDMI-2"));

        f.modeCheck->setChecked(false);
        QCOMPARE(f.log->modeChanges, QList<bool>{false});
        QCOMPARE(f.decks[1]->lastConfig, offConfig());
        QVERIFY(!loadMultiOutputConfig().multiDeckMode);
        QVERIFY(!loadMultiOutputConfig().enabled);
        QVERIFY(loadMultiOutputConfig().aux[1].enabled);
    }

    void multiDeckModeCannotBeSwitchedOnWhileDisabled()
    {
        Fixture f;
        const MultiOutputConfig before = f.window->configuration();
        f.window->setMultiDeckMode(true);
        QCOMPARE(f.window->configuration(), before);
        QVERIFY(f.noDeckCalls());
        QVERIFY(f.log->modeChanges.isEmpty());
        QCOMPARE(f.log->refreshViews, 0);
        QVERIFY(!storedConfigurationExists());
    }

    void multiDeckModeWithTheCurrentValueDoesNothing()
    {
        Fixture f;
        f.modeCheck->setChecked(true);
        f.clear();
        f.window->setMultiDeckMode(true);
        QVERIFY(f.noDeckCalls());
        QVERIFY(f.log->modeChanges.isEmpty());
        QCOMPARE(f.log->refreshViews, 0);
    }

    void multiDeckModeOffStopsBothDecksAndEndsSolos()
    {
        Fixture f;
        f.modeCheck->setChecked(true);
        Access::solo(*f.window) = {11, 12};
        Access::lastOnAirItemId(*f.window) = 42;
        f.clear();

        f.window->setMultiDeckMode(false);
        QVERIFY(f.window->configuration().enabled);
        QVERIFY(!f.window->configuration().multiDeckMode);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(f.decks[i]->calls,
                     (QStringList{QStringLiteral("stop"), QStringLiteral("configure enabled=0")}));
            QCOMPARE(f.decks[i]->lastConfig, offConfig());
            QCOMPARE(f.window->soloRowItemId(i), quint64(0));
        }
        QCOMPARE(Access::lastOnAirItemId(*f.window), quint64(0));
        QCOMPARE(f.log->modeChanges, QList<bool>{false});
        QCOMPARE(f.log->refreshViews, 1);
        if (configurationStoreWorks())
            QVERIFY(!loadMultiOutputConfig().multiDeckMode);

        // Back on: the decks get their configuration again, without a stop.
        f.clear();
        f.window->setMultiDeckMode(true);
        QCOMPARE(f.log->modeChanges, QList<bool>{true});
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(f.decks[i]->calls, QStringList{QStringLiteral("configure enabled=0")});
            QCOMPARE(f.decks[i]->lastConfig, Access::effective(*f.window, i));
        }
    }

    void suspendStopsAndHidesOnceAndResumeReapplies()
    {
        Fixture f;
        f.modeCheck->setChecked(true);
        f.window->setOutputScreen(0, QStringLiteral("HDMI-1"));
        f.window->show();
        QWidget* keystones = f.window->keystoneWindow();
        if (keystones)
            keystones->show();
        const MultiOutputConfig before = f.window->configuration();
        Access::lastOnAirItemId(*f.window) = 42;
        f.clear();

        f.window->setSuspended(true);
        QVERIFY(f.window->isSuspended());
        QVERIFY(!f.window->isVisible());
        if (keystones)
            QVERIFY(!keystones->isVisible());
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(f.decks[i]->calls,
                     (QStringList{QStringLiteral("stop"), QStringLiteral("configure enabled=0")}));
            QCOMPARE(f.decks[i]->lastConfig, offConfig());
        }
        QCOMPARE(Access::lastOnAirItemId(*f.window), quint64(0));
        QCOMPARE(f.log->refreshViews, 1);
        QCOMPARE(f.window->configuration(), before);

        f.clear();
        f.window->setSuspended(true);
        QVERIFY(f.noDeckCalls());
        QCOMPARE(f.log->refreshViews, 0);

        f.window->setSuspended(false);
        QVERIFY(!f.window->isSuspended());
        QVERIFY(!f.window->isVisible());
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(f.decks[i]->calls, QStringList{QStringLiteral("configure enabled=0")});
            QCOMPARE(f.decks[i]->lastConfig, Access::effective(*f.window, i));
        }
        QCOMPARE(f.decks[0]->lastConfig.screen, QStringLiteral("HDMI-1"));
        QCOMPARE(f.log->refreshViews, 1);
        QCOMPARE(f.window->configuration(), before);
    }

    // The program is ending: both decks stop and close their outputs at once, and nothing the
    // operator or the follow step does afterwards starts them again.
    void shutdownStopsBothDecksForGood()
    {
        Fixture f;
        f.modeCheck->setChecked(true);
        f.window->setOutputScreen(0, QString::fromLatin1(kNoOutputScreen));
        Access::config(*f.window).aux[0].enabled = true;
        Access::config(*f.window).aux[1].enabled = true;
        f.window->show();
        QVERIFY(f.window->isMultiDeckActive());
        f.clear();

        f.window->shutdown();
        QVERIFY(f.window->isShutDown());
        QVERIFY(!f.window->isVisible());
        QVERIFY(!f.window->isMultiDeckActive());
        QVERIFY(!Access::followTimer(*f.window)->isActive());
        QVERIFY(!Access::refreshTimer(*f.window)->isActive());
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(f.decks[i]->calls, (QStringList{QStringLiteral("stop"), QStringLiteral("configure enabled=0")}));
            QCOMPARE(f.decks[i]->lastConfig, offConfig());
        }

        f.clear();
        f.window->shutdown();
        f.window->setSuspended(true);
        f.window->setSuspended(false);
        f.modeCheck->setChecked(false);
        f.modeCheck->setChecked(true);
        Access::lastOnAirItemId(*f.window) = 42;
        f.window->followOnAirEntry();
        for (int i = 0; i < 2; ++i) {
            QVERIFY(!f.decks[i]->calls.filter(QStringLiteral("configure")).isEmpty());
            QVERIFY2(f.decks[i]->calls.filter(QStringLiteral("load")).isEmpty(), qPrintable(f.decks[i]->calls.join(u',')));
            QCOMPARE(f.decks[i]->lastConfig, offConfig());
        }
    }

    void multiDeckActiveNeedsEveryCondition()
    {
        Fixture f;
        MultiOutputWindow& w = *f.window;
        f.modeCheck->setChecked(true);
        QVERIFY(!w.isMultiDeckActive());  // no deck enabled
        Access::config(w).aux[1].enabled = true;
        QVERIFY(w.isMultiDeckActive());
        w.setSuspended(true);
        QVERIFY(!w.isMultiDeckActive());
        w.setSuspended(false);
        QVERIFY(w.isMultiDeckActive());
        w.setMultiDeckMode(false);
        QVERIFY(!w.isMultiDeckActive());
    }

    void ndiReloadWithoutDifferenceReappliesNothing()
    {
        Fixture f;
        f.modeCheck->setChecked(true);
        f.clear();
        f.window->reloadNdiAssignments();
        QVERIFY(f.noDeckCalls());
        QCOMPARE(f.log->refreshViews, 0);
    }

    void ndiReloadWithADifferenceReappliesBothDecks_data()
    {
        QTest::addColumn<int>("staleName");  // -1: the enabled flag is stale instead
        QTest::newRow("OUT2 name") << 0;
        QTest::newRow("OUT3 name") << 1;
        QTest::newRow("enabled flag") << -1;
    }

    void ndiReloadWithADifferenceReappliesBothDecks()
    {
        QFETCH(int, staleName);
        Fixture f;
        f.modeCheck->setChecked(true);
        const NdiOutputRegistry registry = loadNdiOutputs();
        if (staleName >= 0)
            Access::ndiNames(*f.window)[staleName] = QStringLiteral("Old name");
        else
            Access::ndiEnabled(*f.window) = !registry.enabled;
        f.clear();

        f.window->reloadNdiAssignments();
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(Access::ndiNames(*f.window)[i], registry.effectiveAssignedName(i + 2));
            QCOMPARE(f.decks[i]->calls, QStringList{QStringLiteral("configure enabled=0")});
            QCOMPARE(f.decks[i]->lastConfig.ndiName, registry.effectiveAssignedName(i + 2));
        }
        QCOMPARE(Access::ndiEnabled(*f.window), registry.enabled);
        QCOMPARE(f.log->refreshViews, 1);

        f.clear();
        f.window->reloadNdiAssignments();
        QVERIFY(f.noDeckCalls());
    }

    void modelSignalsOfOneTurnCauseOneRefresh()
    {
        PlaylistModel model;
        Fixture f(&model);
        for (int i = 0; i < 3; ++i) {
            emit model.itemAdded(100 + i);
            emit model.itemChanged(100 + i);
            emit model.itemSettingsChanged(100 + i, PlaylistItemSettings{});
        }
        emit model.modelReset();
        QCOMPARE(f.log->refreshViews, 0);
        QTRY_COMPARE(f.log->refreshViews, 1);
        QCoreApplication::processEvents();
        QCOMPARE(f.log->refreshViews, 1);

        emit model.itemRemoved(100, 0);
        QTRY_COMPARE(f.log->refreshViews, 2);
    }

    void outOfRangeDeckIndexIsIgnored_data()
    {
        QTest::addColumn<int>("deckIndex");
        QTest::addColumn<bool>("scaling");
        QTest::newRow("screen of deck 2") << 2 << false;
        QTest::newRow("screen of deck -1") << -1 << false;
        QTest::newRow("scaling of deck 2") << 2 << true;
        QTest::newRow("scaling of deck -1") << -1 << true;
    }

    void outOfRangeDeckIndexIsIgnored()
    {
        QFETCH(int, deckIndex);
        QFETCH(bool, scaling);
        Fixture f;
        f.modeCheck->setChecked(true);
        const MultiOutputConfig before = f.window->configuration();
        f.clear();
        if (scaling)
            f.window->setOutputScaling(deckIndex, true);
        else
            f.window->setOutputScreen(deckIndex, QStringLiteral("HDMI-1"));
        QCOMPARE(f.window->configuration(), before);
        QVERIFY(f.noDeckCalls());
        QCOMPARE(f.log->refreshViews, 0);
    }

    void outputScalingIsStoredAndApplied()
    {
        Fixture f;
        f.modeCheck->setChecked(true);
        f.clear();
        f.window->setOutputScaling(1, true);
        QCOMPARE(f.window->configuration().aux[1].scaling, AuxOutputConfig::Scaling::Fit);
        QCOMPARE(f.decks[1]->lastConfig.scaling, AuxOutputConfig::Scaling::Fit);
        QCOMPARE(f.log->refreshViews, 1);
        if (configurationStoreWorks())
            QCOMPARE(loadMultiOutputConfig().aux[1].scaling, AuxOutputConfig::Scaling::Fit);
    }

    void deckMonitorTakesTheScreenKeystoneAndNdiTheDeckKeystone()
    {
        Fixture f;
        MultiOutputWindow& w = *f.window;
        f.modeCheck->setChecked(true);
        const plovis::KeystoneCorners screenKeystone = shiftedKeystone(0.1);
        const plovis::KeystoneCorners deckKeystone = shiftedKeystone(-0.2);
        Access::config(w).screenKeystones.insert(QStringLiteral("HDMI-1"), screenKeystone);
        Access::config(w).aux[0].keystone = deckKeystone;
        Access::ndiNames(w)[0] = QStringLiteral("Stage left");
        w.setOutputScreen(0, QStringLiteral("HDMI-1"));

        const AuxOutputConfig& deck0 = f.decks[0]->lastConfig;
        QCOMPARE(deck0.ndiKeystone, deckKeystone);
        QCOMPARE(deck0.ndiName, QStringLiteral("Stage left"));
        QCOMPARE(deck0.screen, QStringLiteral("HDMI-1"));
        QCOMPARE(f.decks[1]->lastConfig.ndiKeystone, plovis::KeystoneCorners{});
        QCOMPARE(w.configuration().aux[0].keystone, deckKeystone);
        // With multi-deck mode off every keystone is withheld.
        w.setMultiDeckMode(false);
        QCOMPARE(f.decks[0]->lastConfig, offConfig());
        w.setMultiDeckMode(true);

        QVERIFY2(Access::keystoneForScreen(w, QStringLiteral("HDMI-1")) == screenKeystone,
                 "the screen's keystone was not found in the keystone table");
        QCOMPARE(f.decks[0]->lastConfig.keystone, screenKeystone);
        QCOMPARE(f.decks[1]->lastConfig.keystone, plovis::KeystoneCorners{});
    }
};

PLOVIS_TEST_MAIN(TestMultiOutputWindow)
#include "tst_multioutputwindow.moc"
