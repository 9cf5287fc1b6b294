// The ON AIR options from the settings to the panels and the playout controller, and the player
// background colour: read strictly, applied to the ON AIR panel, stored back from its colour
// button, and a failed write reported without changing anything.
#include "controller/onairoptions.h"
#include "controller/panelplayoutselection.h"
#include "playoutrig.h"

#include "app/settingsstore.h"
#include "playlistview/widgets/playlistpanel.h"
#include "support/testmain.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using Action = ControllerOperations::Action;

namespace {

const QStringList kKeys{QStringLiteral("onAir/toggleMode"), QStringLiteral("onAir/allowSameItemRetake"),
                        QStringLiteral("onAir/showPlaybackRateControls"), QStringLiteral("onAir/disableFtbButton"),
                        QStringLiteral("player/backgroundColor")};

void store(const QString& key, const QVariant& value)
{
    const auto settings = openSettingsFile();
    settings->setValue(key, value);
}

// The playout wiring following a real playlist panel, with the options on both panels.
struct Rig : PlayoutRig
{
    Rig()
    {
        wire(&panelSelection);
        wiring->connectPlaylistPanel(&playlistPanel);
        options = std::make_unique<OnAirOptions>(OnAirOptions::Services{&panel, &playlistPanel, controller(), &info});
    }

    QWidget* child(const char* name) { return panel.findChild<QWidget*>(QLatin1String(name)); }

    PlaylistPanel playlistPanel{&model, nullptr, true, &info, true, &operations};
    PanelPlayoutSelection<PlaylistPanel> panelSelection{&playlistPanel};
    std::unique_ptr<OnAirOptions> options;
};

} // namespace

class TestOnAirOptions : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        const auto settings = openSettingsFile();
        for (const QString& key : kKeys)
            settings->remove(key);
    }

    void defaultsShowEveryControl();
    void storedOptionsReachThePanels();
    void toggleModeTurnsTheOnAirButtonIntoOffAir();
    void retakeIsOffWhileToggleModeIsOn();
    void backgroundColourIsReadStrictly_data();
    void backgroundColourIsReadStrictly();
    void panelColourChoiceIsStored();
    void aFailedWriteIsReportedAndChangesNothing();
};

void TestOnAirOptions::defaultsShowEveryControl()
{
    Rig rig;
    rig.options->applyStoredSettings();
    QVERIFY(!rig.child("offAirButton")->isHidden());
    QVERIFY(rig.panel.isFtbPanelVisible());
    QVERIFY(!rig.child("programPlaybackRateModule")->isHidden());
    QCOMPARE(rig.panel.backgroundColor(), QColor(Qt::black));
}

void TestOnAirOptions::storedOptionsReachThePanels()
{
    store(QStringLiteral("onAir/showPlaybackRateControls"), false);
    store(QStringLiteral("onAir/disableFtbButton"), true);
    store(QStringLiteral("onAir/toggleMode"), true);
    Rig rig;
    rig.options->applyStoredSettings();
    QVERIFY(rig.child("offAirButton")->isHidden());
    QVERIFY(!rig.panel.isFtbPanelVisible());
    QVERIFY(rig.child("programFtbActionPanel")->isHidden());
    QVERIFY(rig.child("programPlaybackRateModule")->isHidden());
}

void TestOnAirOptions::toggleModeTurnsTheOnAirButtonIntoOffAir()
{
    store(QStringLiteral("onAir/toggleMode"), true);
    Rig rig;
    rig.options->applyStoredSettings();
    // Selected in the playlist panel, whose ON AIR button needs a selection.
    rig.playlistPanel.findChild<QListWidget*>(QStringLiteral("playlistList"))->setCurrentRow(0);
    QCOMPARE(rig.panelSelection.selectedItemId(), rig.ids[0]);
    rig.controller()->pollOnAir();
    auto* onAir = rig.playlistPanel.findChild<QPushButton*>(QStringLiteral("playlistOnAirButton"));
    QVERIFY(onAir);
    QSignalSpy executed(&rig.operations, &ControllerOperations::operationExecuted);
    onAir->click();
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    onAir->click();
    QCOMPARE(rig.model.onAirItemId(), 0u);
    QCOMPARE(executed.count(), 2);
    QCOMPARE(executed.at(0).at(0).value<Action>(), Action::TakeSelectedOnAir);
    QCOMPARE(executed.at(1).at(0).value<Action>(), Action::OffAir);
}

void TestOnAirOptions::retakeIsOffWhileToggleModeIsOn()
{
    store(QStringLiteral("onAir/allowSameItemRetake"), true);
    {
        const auto settings = openSettingsFile();
        QVERIFY(readAllowSameItemRetake(*settings));
        QVERIFY(readOnAirSettings(*settings).allowSameItemRetake);
    }
    store(QStringLiteral("onAir/toggleMode"), true);
    const auto settings = openSettingsFile();
    QVERIFY(!readAllowSameItemRetake(*settings));
    QVERIFY(!readOnAirSettings(*settings).allowSameItemRetake);
}

void TestOnAirOptions::backgroundColourIsReadStrictly_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("six digits") << QVariant(QStringLiteral("#102030")) << QColor(0x10, 0x20, 0x30);
    QTest::newRow("upper case") << QVariant(QStringLiteral("#A0B0C0")) << QColor(0xa0, 0xb0, 0xc0);
    QTest::newRow("colour name") << QVariant(QStringLiteral("red")) << QColor(Qt::black);
    QTest::newRow("five digits") << QVariant(QStringLiteral("#12345")) << QColor(Qt::black);
    QTest::newRow("with alpha") << QVariant(QStringLiteral("#ff102030")) << QColor(Qt::black);
    QTest::newRow("trailing text") << QVariant(QStringLiteral("#102030 ")) << QColor(Qt::black);
    QTest::newRow("empty") << QVariant(QString()) << QColor(Qt::black);
    QTest::newRow("number") << QVariant(5) << QColor(Qt::black);
}

void TestOnAirOptions::backgroundColourIsReadStrictly()
{
    QFETCH(QVariant, stored);
    QFETCH(QColor, expected);
    store(QStringLiteral("player/backgroundColor"), stored);
    Rig rig;
    rig.options->applyPlayerBackground();
    QCOMPARE(rig.panel.backgroundColor(), expected);
}

void TestOnAirOptions::panelColourChoiceIsStored()
{
    Rig rig;
    rig.options->applyStoredSettings();
    rig.options->connectPanel();
    emit rig.panel.playerBackgroundRequested(QColor(1, 2, 250, 128));
    QCOMPARE(openSettingsFile()->value(QStringLiteral("player/backgroundColor")).toString(),
             QStringLiteral("#0102fa"));
    QCOMPARE(rig.panel.backgroundColor(), QColor(1, 2, 250));
    // The connection does not need the options object.
    rig.options.reset();
    emit rig.panel.playerBackgroundRequested(QColor(9, 9, 9));
    QCOMPARE(rig.panel.backgroundColor(), QColor(9, 9, 9));
}

void TestOnAirOptions::aFailedWriteIsReportedAndChangesNothing()
{
    Rig rig;
    rig.options->applyStoredSettings();
    // A folder where the settings file belongs: the store cannot be written.
    const QString path = settingsFilePath();
    const QString aside = path + QStringLiteral(".aside");
    QFile::remove(aside);
    QVERIFY(!QFile::exists(path) || QFile::rename(path, aside));
    QVERIFY(QDir().mkpath(path));
    const bool stored = rig.options->storePlayerBackgroundColor(QColor(200, 0, 0));
    QDir(path).removeRecursively();
    if (QFile::exists(aside))
        QFile::rename(aside, path);
    QVERIFY(!stored);
    QCOMPARE(rig.panel.backgroundColor(), QColor(Qt::black));
    QCOMPARE(rig.info.currentMessage().source, QStringLiteral("SETTINGS"));
    QCOMPARE(rig.info.currentMessage().text.textId(), QByteArray("settings.manage.failed"));
}

PLOVIS_TEST_MAIN(TestOnAirOptions)
#include "tst_onairoptions.moc"
