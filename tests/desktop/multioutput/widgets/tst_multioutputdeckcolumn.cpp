// The group box of each extra deck in the multi-output window: its controls, filling them from
// the configuration (never saving), the screen and device lists, the status line, the texts and
// the hidden row and transport controls. Two offscreen screens ("Alpha", "Beta"); recording
// stand-in decks; a fake device list program.

#include "fakeauxoutputdeck.h"

#include "app/settingsstore.h"
#include "app/uilanguagemanager.h"
#include "audio/audiooutputdevicemonitor.h"
#include "multioutput/widgets/multioutputassignments.h"
#include "multioutput/widgets/multioutputdeckcolumns.h"
#include "multioutput/widgets/ndidestinationcombo.h"
#include "multioutput/widgets/screendisplayname.h"

#include "desktop/widgetsupport/modalscript.h"
#include "desktop/widgetsupport/taggingtranslator.h"
#include "support/logcapture.h"
#include "support/textfit.h"
#include "support/userfolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace plovis {

// Reaches the window's private state. Holds whether or not the constructor already built the
// columns and the device monitor.
struct MultiOutputWindowTestAccess
{
    static MultiOutputDeckControls& controls(MultiOutputWindow& window, int deckIndex)
    {
        return window.deckColumns->controls(deckIndex);
    }
    static MultiOutputConfig& config(MultiOutputWindow& window) { return window.config; }

    static void ensureColumns(MultiOutputWindow& window)
    {
        for (int i = 0; i < MultiOutputWindow::kDeckCount; ++i) {
            if (!window.deckColumns->controls(i).groupBox)
                window.deckColumns->buildColumn(i);
            window.deckColumns->retranslate(i);
        }
    }
    // Timers would let the follow step talk to the decks between the test's own steps.
    static void stopTimers(MultiOutputWindow& window)
    {
        for (QTimer* timer : {window.followTimer, window.refreshTimer}) {
            if (timer)
                timer->stop();
        }
    }
    static void loadControls(MultiOutputWindow& window) { window.deckColumns->loadFromConfig(); }
    static void updateStatus(MultiOutputWindow& window) { window.deckColumns->updateStatus(); }
    static void retranslateColumn(MultiOutputWindow& window, int deckIndex) { window.deckColumns->retranslate(deckIndex); }
    static QString stateText(const MultiOutputWindow& window, int deckIndex) { return window.deckColumns->deckStateText(deckIndex); }
    static void setRows(MultiOutputWindow& window, const QList<MultiOutputHooks::Row>& rows)
    {
        window.assignments->state.cachedRows = rows;
    }
    static void setAssignedPath(MultiOutputWindow& window, int deckIndex, quint64 itemId, const QString& path)
    {
        window.assignments->state.assignedPaths[deckIndex].insert(itemId, path);
    }
    static void loadAssignedClip(MultiOutputWindow& window, int deckIndex, quint64 itemId, bool play)
    {
        window.assignments->loadAssignedClip(deckIndex, itemId, play);
    }

    // Puts a device monitor on the list program in place of the window's own; true once its
    // first list is in.
    static bool useDeviceListProgram(MultiOutputWindow& window, const QString& program)
    {
        if (window.deviceMonitor) {
            window.deviceMonitor->shutdown();
            delete window.deviceMonitor;
        }
        window.deviceMonitor = new AudioOutputDeviceMonitor(&window, program);
        window.deviceMonitor->setPollInterval(0);
        QSignalSpy spy(window.deviceMonitor, &AudioOutputDeviceMonitor::refreshed);
        return spy.wait(20000) && spy.first().first().toBool();
    }
};

} // namespace plovis

using plovis::MultiOutputDeckControls;
using plovis::MultiOutputWindow;
using Access = plovis::MultiOutputWindowTestAccess;
using State = FakeAuxOutputDeck::State;

namespace {

// The window with its columns built and stand-in decks, its timers stopped and the calls of
// the set-up forgotten.
struct Fixture
{
    std::unique_ptr<MultiOutputWindow> window;
    std::array<FakeAuxOutputDeck*, 2> decks{};

    Fixture()
        : window(std::make_unique<MultiOutputWindow>(plovis::MultiOutputHooks{}))
    {
        Access::stopTimers(*window);
        // Columns first, so their handlers must find the replaced decks.
        Access::ensureColumns(*window);
        decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        Access::loadControls(*window);
        forgetCalls();
    }
    MultiOutputDeckControls& controls(int deckIndex) { return Access::controls(*window, deckIndex); }
    MultiOutputConfig& config() { return Access::config(*window); }
    void forgetCalls()
    {
        for (FakeAuxOutputDeck* deck : decks)
            deck->calls.clear();
    }
    // Multi-deck mode with both outputs on, shown: the group boxes and transport buttons are enabled.
    void multiDeck()
    {
        config().enabled = true;
        config().multiDeckMode = true;
        config().aux[0].enabled = true;
        config().aux[1].enabled = true;
        Access::loadControls(*window);
        Access::updateStatus(*window);
        forgetCalls();
    }
};

QVariant storedConfigValue()
{
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    return settings->value(QStringLiteral("multiOutput/config"));
}

QString trId(const char* id)
{
    return qtTrId(id);
}

QString trId(const QString& id)
{
    return qtTrId(id.toLatin1().constData());
}

} // namespace

class TestMultiOutputDeckColumn : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<plovis::UiLanguageManager> language;

    QString deviceListProgram(const QByteArray& answer)
    {
        const QString answerPath = dir.filePath(QStringLiteral("devices.json"));
        QFile answerFile(answerPath);
        if (!answerFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        answerFile.write(answer);
        answerFile.close();
        const QString path = dir.filePath(QStringLiteral("list-devices.sh"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(QStringLiteral("#!/bin/sh\ncat '%1'\n").arg(answerPath).toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QCOMPARE(QGuiApplication::screens().size(), 2);
        language = std::make_unique<plovis::UiLanguageManager>(QCoreApplication::instance());
        QString error;
        QVERIFY2(language->setLanguage(plovis::UiLanguage::English, &error), qPrintable(error));
    }

    void init()
    {
        const std::unique_ptr<QSettings> settings = openSettingsFile();
        settings->remove(QStringLiteral("multiOutput/config"));
        settings->sync();
    }

    void columnsCarryTheirNamesAndHideTheRowAndTransportControls()
    {
        Fixture f;
        for (int i = 0; i < 2; ++i) {
            const int n = i + 2;
            MultiOutputDeckControls& c = f.controls(i);
            QCOMPARE(c.groupBox->objectName(), QStringLiteral("multiOutputColumn%1").arg(n));
            QCOMPARE(c.scalingCombo->objectName(), QStringLiteral("multiOutputScaling%1").arg(n));
            QCOMPARE(c.rowsTable->objectName(), QStringLiteral("multiOutputRows%1").arg(n));
            QCOMPARE(c.statusLabel->objectName(), QStringLiteral("multiOutputStatus%1").arg(n));
            QCOMPARE(f.window->findChild<QGroupBox*>(QStringLiteral("multiOutputColumn%1").arg(n)), c.groupBox);
            for (QWidget* hidden : std::initializer_list<QWidget*>{c.targetCombo, c.rowsTable, c.assignButton,
                                                                   c.clearButton, c.takeButton, c.playButton,
                                                                   c.pauseButton, c.blackButton})
                QVERIFY(hidden->isHidden());
            QVERIFY(!c.enabledCheck->isHidden());
            QVERIFY(!c.statusLabel->isHidden());
            QCOMPARE(c.scalingCombo->count(), 2);
            QCOMPARE(c.scalingCombo->itemData(0).toBool(), false);
            QCOMPARE(c.scalingCombo->itemData(1).toBool(), true);
            QCOMPARE(c.targetStack->count(), 1);
            QCOMPARE(c.rowsTable->columnCount(), 3);
            QCOMPARE(c.rowsTable->rowCount(), 0);
            QCOMPARE(c.rowsTable->editTriggers(), QAbstractItemView::NoEditTriggers);
            QCOMPARE(c.rowsTable->selectionBehavior(), QAbstractItemView::SelectRows);
            QCOMPARE(c.statusLabel->textFormat(), Qt::PlainText);
            QVERIFY(c.titleLabel->font().bold());
            for (QWidget* child : std::initializer_list<QWidget*>{c.enabledCheck, c.screenCombo, c.ndiCombo,
                                                                  c.audioDeviceCombo, c.syncCheck})
                QVERIFY(c.groupBox->isAncestorOf(child));
        }
    }

    void displayNameNumbersTheScreens()
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        QCOMPARE(plovis::displayName(screens.at(0)), QStringLiteral("1: Alpha (1920x1080) [Main]"));
        QCOMPARE(plovis::displayName(screens.at(1)), QStringLiteral("2: Beta %3 (1280x720)"));
        QCOMPARE(plovis::displayName(nullptr), QString());
    }

    void screenList_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");

        QTest::newRow("empty name selects the first screen") << QString() << 3 << 0;
        QTest::newRow("second screen") << QStringLiteral("Beta %3") << 3 << 1;
        QTest::newRow("no window") << QStringLiteral("*none*") << 3 << 2;
        QTest::newRow("disconnected screen kept by name") << QStringLiteral("Gamma") << 4 << 3;
        QTest::newRow("names compare with case") << QStringLiteral("alpha") << 4 << 3;
    }

    void screenList()
    {
        QFETCH(QString, configured);
        QFETCH(int, count);
        QFETCH(int, selected);
        Fixture f;
        f.config().aux[1].screen = configured;
        Access::loadControls(*f.window);

        QComboBox* combo = f.controls(1).screenCombo;
        QCOMPARE(combo->count(), count);
        QCOMPARE(combo->currentIndex(), selected);
        QCOMPARE(combo->itemData(0).toString(), QStringLiteral("Alpha"));
        QCOMPARE(combo->itemText(0), QStringLiteral("1: Alpha (1920x1080) [Main]"));
        QCOMPARE(combo->itemData(1).toString(), QStringLiteral("Beta %3"));
        QCOMPARE(combo->itemData(2).toString(), QStringLiteral("*none*"));
        QCOMPARE(combo->itemText(2), trId("settings.video_output.display_none"));
        if (count == 4) {
            QCOMPARE(combo->itemText(3), configured);
            QCOMPARE(combo->itemData(3).toString(), configured);
        }
        // The other column is untouched by deck 1's screen.
        QCOMPARE(f.controls(0).screenCombo->count(), 3);
        QCOMPARE(f.controls(0).screenCombo->currentIndex(), 0);
    }

    void audioDeviceList_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<int>("selected");

        QTest::newRow("system default") << QString() << 0;
        QTest::newRow("listed device") << QStringLiteral("sink-b") << 2;
        QTest::newRow("missing device shows the default") << QStringLiteral("sink-gone") << 0;
        QTest::newRow("ids compare with case") << QStringLiteral("SINK-A") << 0;
    }

    void audioDeviceList()
    {
        QFETCH(QString, configured);
        QFETCH(int, selected);
        Fixture f;
        QVERIFY(Access::useDeviceListProgram(
            *f.window,
            deviceListProgram(
                R"({"default":"sink-b","devices":[{"id":"sink-a","name":"Speakers"},{"id":"sink-b","name":"Headphones"}]})")));
        f.config().aux[0].audioDeviceId = configured;
        Access::loadControls(*f.window);

        QComboBox* combo = f.controls(0).audioDeviceCombo;
        QCOMPARE(combo->count(), 3);
        QCOMPARE(combo->itemText(0), trId("routing.system_default"));
        QCOMPARE(combo->itemData(0).toString(), QString());
        QCOMPARE(combo->itemText(1), QStringLiteral("Speakers"));
        QCOMPARE(combo->itemData(1).toString(), QStringLiteral("sink-a"));
        QCOMPARE(combo->itemText(2), QStringLiteral("Headphones"));
        QCOMPARE(combo->itemData(2).toString(), QStringLiteral("sink-b"));
        QCOMPARE(combo->currentIndex(), selected);
    }

    void loadingShowsTheConfigurationAndNeverSaves()
    {
        Fixture f;
        const QVariant before = storedConfigValue();
        MultiOutputConfig& config = f.config();
        config.enabled = true;
        config.multiDeckMode = true;
        config.aux[0].enabled = true;
        config.aux[0].screen = QStringLiteral("Beta %3");
        config.aux[0].scaling = AuxOutputConfig::Scaling::Fit;
        config.aux[0].audioEnabled = true;
        config.aux[0].sync = false;
        config.aux[1].screen = QStringLiteral("*none*");
        config.aux[1].target = 2;

        Access::loadControls(*f.window);

        MultiOutputDeckControls& c0 = f.controls(0);
        MultiOutputDeckControls& c1 = f.controls(1);
        QVERIFY(c0.groupBox->isEnabled());
        QVERIFY(c1.groupBox->isEnabled());
        QVERIFY(c0.enabledCheck->isChecked());
        QVERIFY(!c1.enabledCheck->isChecked());
        QCOMPARE(c0.screenCombo->currentData().toString(), QStringLiteral("Beta %3"));
        QCOMPARE(c0.scalingCombo->currentIndex(), 1);
        QCOMPARE(c1.scalingCombo->currentIndex(), 0);
        QVERIFY(c0.audioEnabledCheck->isChecked());
        QVERIFY(!c0.syncCheck->isChecked());
        QVERIFY(c1.syncCheck->isChecked());
        QCOMPARE(c1.screenCombo->currentData().toString(), QStringLiteral("*none*"));
        QCOMPARE(c1.targetCombo->currentIndex(), 1);
        QCOMPARE(c0.targetCombo->currentIndex(), 0);

        // Nothing was applied: no save, no deck configured.
        QCOMPARE(storedConfigValue(), before);
        QVERIFY(f.decks[0]->calls.isEmpty());
        QVERIFY(f.decks[1]->calls.isEmpty());

        config.enabled = false;
        config.multiDeckMode = false;
        Access::loadControls(*f.window);
        QVERIFY(!c0.groupBox->isEnabled());
        QVERIFY(!c1.groupBox->isEnabled());
        QCOMPARE(storedConfigValue(), before);
        QVERIFY(f.decks[0]->calls.isEmpty());
    }

    void statusLinesWithMultiDeckModeOff()
    {
        Fixture f;
        f.config().enabled = true;
        f.config().aux[0].enabled = true;
        f.config().aux[1].enabled = true;
        // Enabled without multi-deck mode: the group boxes stay editable.
        Access::loadControls(*f.window);
        QVERIFY(f.controls(0).groupBox->isEnabled());
        for (FakeAuxOutputDeck* deck : f.decks) {
            deck->fakePath = QStringLiteral("/media/clip.mp4");
            deck->fakeError = QStringLiteral("decoder failed");
            deck->fakeDurationMs = 60000;
            deck->fakePositionMs = 1000;
        }
        f.decks[0]->setFakeState(State::Playing);
        f.decks[1]->setFakeState(State::Error);
        Access::updateStatus(*f.window);

        for (int i = 0; i < 2; ++i) {
            MultiOutputDeckControls& c = f.controls(i);
            QCOMPARE(c.statusLabel->text(), trId("multi_output.mode_off"));
            for (QPushButton* button : {c.takeButton, c.playButton, c.pauseButton, c.blackButton})
                QVERIFY(!button->isEnabled());
        }

        f.config().multiDeckMode = true;
        f.config().aux[1].enabled = false;
        Access::updateStatus(*f.window);
        QVERIFY(f.controls(0).statusLabel->text().startsWith(trId("multi_output.state.playing")));
        QVERIFY(f.controls(1).statusLabel->text().endsWith(QStringLiteral("  decoder failed")));
        for (QPushButton* button : {f.controls(0).takeButton, f.controls(0).playButton, f.controls(0).pauseButton,
                                    f.controls(0).blackButton})
            QVERIFY(button->isEnabled());
        for (QPushButton* button : {f.controls(1).takeButton, f.controls(1).playButton, f.controls(1).pauseButton,
                                    f.controls(1).blackButton})
            QVERIFY(!button->isEnabled());
    }

    void statusLine_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stateId");
        QTest::addColumn<QString>("suffix");

        QTest::newRow("remaining time and file name")
            << int(State::Playing) << qint64(60000) << qint64(47500) << QStringLiteral("/media/show/clip.mp4")
            << QString() << QStringLiteral("multi_output.state.playing") << QStringLiteral("  -12.5 s  clip.mp4");
        QTest::newRow("duration not yet known") << int(State::Playing) << qint64(-1) << qint64(47500) << QString()
                                                << QString() << QStringLiteral("multi_output.state.playing")
                                                << QString();
        QTest::newRow("position not yet known") << int(State::Loading) << qint64(60000) << qint64(-1) << QString()
                                                << QString() << QStringLiteral("multi_output.state.loading")
                                                << QString();
        QTest::newRow("at the end") << int(State::Ended) << qint64(1000) << qint64(1000) << QString() << QString()
                                    << QStringLiteral("multi_output.state.ended") << QStringLiteral("  -0.0 s");
        QTest::newRow("paused, rounded to one decimal")
            << int(State::Paused) << qint64(10000) << qint64(1) << QString() << QString()
            << QStringLiteral("multi_output.state.paused") << QStringLiteral("  -10.0 s");
        QTest::newRow("error with its text")
            << int(State::Error) << qint64(-1) << qint64(-1) << QStringLiteral("/media/broken.mov")
            << QStringLiteral("no decoder") << QStringLiteral("multi_output.state.error")
            << QStringLiteral("  broken.mov  no decoder");
        QTest::newRow("error text only in the error state")
            << int(State::Playing) << qint64(-1) << qint64(-1) << QString() << QStringLiteral("stale")
            << QStringLiteral("multi_output.state.playing") << QString();
        QTest::newRow("idle is black") << int(State::Idle) << qint64(0) << qint64(0) << QString() << QString()
                                       << QStringLiteral("multi_output.state.idle") << QString();
    }

    void statusLine()
    {
        QFETCH(int, state);
        QFETCH(qint64, durationMs);
        QFETCH(qint64, positionMs);
        QFETCH(QString, path);
        QFETCH(QString, error);
        QFETCH(QString, stateId);
        QFETCH(QString, suffix);
        Fixture f;
        f.multiDeck();
        FakeAuxOutputDeck* deck = f.decks[1];
        deck->fakeDurationMs = durationMs;
        deck->fakePositionMs = positionMs;
        deck->fakePath = path;
        deck->fakeError = error;
        deck->setFakeState(State(state));
        Access::updateStatus(*f.window);

        QCOMPARE(f.controls(1).statusLabel->text(), trId(stateId) + suffix);
        QVERIFY(Access::stateText(*f.window, 1).startsWith(trId(stateId)));
        // The other deck is idle.
        QCOMPARE(f.controls(0).statusLabel->text(), trId("multi_output.state.idle"));
    }

    void remainingTimeReadsInEnglish()
    {
        Fixture f;
        f.multiDeck();
        f.decks[0]->fakeDurationMs = 60000;
        f.decks[0]->fakePositionMs = 47500;
        f.decks[0]->fakePath = QStringLiteral("/media/clip.mp4");
        f.decks[0]->setFakeState(State::Playing);
        QCOMPARE(f.controls(0).statusLabel->text(), QStringLiteral("Playing  -12.5 s  clip.mp4"));
        f.config().multiDeckMode = false;
        Access::updateStatus(*f.window);
        QCOMPARE(f.controls(0).statusLabel->text(), QStringLiteral("Multi-output mode is off."));
    }

    void statusFollowsTheDeck()
    {
        Fixture f;
        f.multiDeck();
        f.decks[0]->fakePath = QStringLiteral("/media/a.mp4");
        f.decks[0]->setFakeState(State::Playing);
        QCOMPARE(f.controls(0).statusLabel->text(), trId("multi_output.state.playing") + QStringLiteral("  a.mp4"));
    }

    void retranslateKeepsTheTargetIndexSilently_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("ndi") << 1;
        QTest::newRow("monitor") << 0;
    }

    void retranslateKeepsTheTargetIndexSilently()
    {
        QFETCH(int, index);
        Fixture f;
        MultiOutputDeckControls& c = f.controls(0);
        {
            const QSignalBlocker blocker(c.targetCombo);
            c.targetCombo->setCurrentIndex(index);
        }
        QSignalSpy spy(c.targetCombo, &QComboBox::currentIndexChanged);
        const QVariant before = storedConfigValue();

        plovis::test::TaggingTranslator tagging;
        QCoreApplication::installTranslator(&tagging);
        Access::retranslateColumn(*f.window, 0);
        QCoreApplication::removeTranslator(&tagging);

        QCOMPARE(spy.count(), 0);
        QCOMPARE(c.targetCombo->currentIndex(), index);
        QCOMPARE(c.targetCombo->count(), 2);
        QCOMPARE(c.targetCombo->itemText(0), QStringLiteral("T[multi_output.target.monitor] %1 %2"));
        QCOMPARE(c.targetCombo->itemText(1), QStringLiteral("T[multi_output.target.ndi] %1 %2"));
        QCOMPARE(storedConfigValue(), before);
        QVERIFY(f.decks[0]->calls.isEmpty());
    }

    void retranslateSetsTheColumnTexts()
    {
        Fixture f;
        plovis::test::TaggingTranslator tagging;
        QCoreApplication::installTranslator(&tagging);
        Access::retranslateColumn(*f.window, 1);
        QCoreApplication::removeTranslator(&tagging);

        MultiOutputDeckControls& c = f.controls(1);
        QCOMPARE(c.titleLabel->text(), QStringLiteral("T[multi_output.output_title] 3 %2"));
        QCOMPARE(c.enabledCheck->text(), QStringLiteral("T[routing.enabled] %1 %2"));
        QCOMPARE(c.displayLabel->text(), QStringLiteral("T[multi_output.display] %1 %2"));
        QCOMPARE(c.ndiLabel->text(), QStringLiteral("T[ndi_outputs.destination] %1 %2"));
        QCOMPARE(c.audioLabel->text(), QStringLiteral("T[multi_output.audio] %1 %2"));
        QCOMPARE(c.scalingLabel->text(), QStringLiteral("T[settings.video_output.scaling] %1 %2"));
        QCOMPARE(c.scalingCombo->itemText(0), QStringLiteral("T[settings.video_output.scaling_stretch] %1 %2"));
        QCOMPARE(c.scalingCombo->itemText(1), QStringLiteral("T[settings.video_output.scaling_fit] %1 %2"));
        QCOMPARE(c.audioEnabledCheck->text(), QStringLiteral("T[multi_output.audio_enabled] %1 %2"));
        QCOMPARE(c.syncCheck->text(), QStringLiteral("T[multi_output.sync] %1 %2"));
        QCOMPARE(c.syncCheck->toolTip(), QStringLiteral("T[multi_output.sync_tooltip] %1 %2"));
        QCOMPARE(c.rowsTable->horizontalHeaderItem(0)->text(), QStringLiteral("#"));
        QCOMPARE(c.rowsTable->horizontalHeaderItem(1)->text(), QStringLiteral("T[multi_output.column.on_air] %1 %2"));
        QCOMPARE(c.rowsTable->horizontalHeaderItem(2)->text(),
                 QStringLiteral("T[multi_output.column.this_output] 3 %2"));
        QCOMPARE(c.assignButton->text(), QStringLiteral("T[multi_output.assign] %1 %2"));
        QCOMPARE(c.clearButton->text(), QStringLiteral("T[multi_output.clear] %1 %2"));
        QCOMPARE(c.takeButton->text(), QStringLiteral("TAKE"));
        QCOMPARE(c.playButton->text(), QStringLiteral("PLAY"));
        QCOMPARE(c.pauseButton->text(), QStringLiteral("PAUSE"));
        QCOMPARE(c.blackButton->text(), QStringLiteral("T[multi_output.black] %1 %2"));
        // Deck 0 was not retranslated.
        QVERIFY(!f.controls(0).syncCheck->text().startsWith(QStringLiteral("T[")));
    }

    // The language switched while the window is open (as on the settings page): each aspect box
    // shows its whole texts in the new language (it kept the width of its first texts, and the
    // longer Japanese ones were cut).
    void aspectBoxFollowsTheLanguage()
    {
        Fixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QString error;
        QVERIFY2(language->setLanguage(plovis::UiLanguage::Japanese, &error), qPrintable(error));
        const auto english = qScopeGuard([this] { language->setLanguage(plovis::UiLanguage::English); });
        f.window->retranslate();
        if (QLayout* layout = f.window->layout())
            layout->activate();
        QCoreApplication::processEvents();
        for (int i = 0; i < 2; ++i) {
            QComboBox* box = f.controls(i).scalingCombo;
            QCOMPARE(box->itemText(0), qtTrId("settings.video_output.scaling_stretch"));
            const QString cut = plovis::test::clippedComboText(box);
            QVERIFY2(cut.isEmpty(), qPrintable(cut));
        }
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        if (QDir().mkpath(artifacts))
            f.window->grab().save(artifacts + QStringLiteral("/multioutput_columns_ja.png"));
    }

    void transportButtonsReachTheCurrentDeck()
    {
        Fixture f;
        f.multiDeck();
        f.forgetCalls();
        f.controls(1).playButton->click();
        f.controls(1).pauseButton->click();
        f.controls(1).blackButton->click();
        QCOMPARE(f.decks[1]->calls, (QStringList{QStringLiteral("play"), QStringLiteral("pause"), QStringLiteral("stop")}));
        QVERIFY(f.decks[0]->calls.isEmpty());
    }

    void rowControlsNeedAValidRow_data()
    {
        QTest::addColumn<int>("currentRow");
        QTest::newRow("no row") << -1;
        QTest::newRow("row without a clip") << 1;
        QTest::newRow("row beyond the rows shown") << 2;
    }

    void rowControlsNeedAValidRow()
    {
        QFETCH(int, currentRow);
        Fixture f;
        f.multiDeck();
        Access::setRows(*f.window, {{7, QStringLiteral("Opening")}, {0, QStringLiteral("Gap")}});
        Access::setAssignedPath(*f.window, 0, 7, QStringLiteral("/media/out2.mp4"));
        MultiOutputDeckControls& c = f.controls(0);
        // The table may hold more rows than were last shown.
        c.rowsTable->setRowCount(3);
        c.rowsTable->setCurrentCell(currentRow, 0);
        f.forgetCalls();
        plovis::test::LogCapture log;
        plovis::test::ModalScript dialogs;  // fails the test below if a dialog opens
        bool dialogOpened = false;
        dialogs.expectType<QFileDialog>([&dialogOpened](QWidget* w) {
            dialogOpened = true;
            static_cast<QFileDialog*>(w)->reject();
        });

        c.takeButton->click();
        c.clearButton->click();
        c.assignButton->click();
        emit c.rowsTable->cellDoubleClicked(currentRow, 1);
        emit c.rowsTable->cellDoubleClicked(5, 1);

        QVERIFY(!dialogOpened);
        QVERIFY(f.decks[0]->calls.isEmpty());
        QVERIFY(!log.contains(QStringLiteral("MULTI OUTPUT assign")));
    }

    void takeAndDoubleClickLoadTheRowClip()
    {
        Fixture f;
        f.multiDeck();
        Access::setRows(*f.window, {{7, QStringLiteral("Opening")}, {9, QStringLiteral("Close")}});
        Access::setAssignedPath(*f.window, 1, 9, QStringLiteral("/media/out3.mp4"));
        Access::loadAssignedClip(*f.window, 1, 9, true);
        QVERIFY2(!f.decks[1]->calls.isEmpty(), "loading the assigned clip reached no deck");
        f.forgetCalls();
        MultiOutputDeckControls& c = f.controls(1);
        c.rowsTable->setRowCount(2);
        c.rowsTable->setCurrentCell(1, 0);

        c.takeButton->click();
        QVERIFY(!f.decks[1]->calls.filter(QStringLiteral("load /media/out3.mp4 play=1")).isEmpty());
        f.forgetCalls();
        emit c.rowsTable->cellDoubleClicked(1, 2);
        QVERIFY(!f.decks[1]->calls.filter(QStringLiteral("load /media/out3.mp4 play=0")).isEmpty());
        QVERIFY(f.decks[0]->calls.isEmpty());
    }

    void clearButtonClearsTheRowAssignment()
    {
        Fixture f;
        f.multiDeck();
        plovis::test::LogCapture log;
        f.window->assignItemToOutputDeck(1, 99, QString());
        QVERIFY2(log.contains(QStringLiteral("MULTI OUTPUT assign")), "the assignment was not logged");
        log.clear();
        Access::setRows(*f.window, {{7, QStringLiteral("Opening")}});
        MultiOutputDeckControls& c = f.controls(1);
        c.rowsTable->setRowCount(1);
        c.rowsTable->setCurrentCell(0, 0);
        c.clearButton->click();
        QVERIFY(log.contains(QStringLiteral("MULTI OUTPUT assign deck= 3 item= 7")));
    }

    void assignButtonStartsInTheFolderOfTheRowFile()
    {
        Fixture f;
        f.multiDeck();
        QTemporaryDir media;
        QVERIFY(media.isValid());
        QVERIFY(QDir(media.path()).mkpath(QStringLiteral("show")));
        const QString current = media.filePath(QStringLiteral("show/current.mp4"));
        const QString chosen = media.filePath(QStringLiteral("show/next.mp4"));
        for (const QString& path : {current, chosen}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        Access::setRows(*f.window, {{7, QStringLiteral("Opening")}});
        Access::setAssignedPath(*f.window, 0, 7, current);
        MultiOutputDeckControls& c = f.controls(0);
        c.rowsTable->setRowCount(1);
        c.rowsTable->setCurrentCell(0, 0);

        QString caption;
        QString folder;
        plovis::test::ModalScript dialogs;
        dialogs.expectType<QFileDialog>([&](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            caption = dialog->windowTitle();
            folder = dialog->directory().absolutePath();
            // The dialog's list loads asynchronously; the name field takes the path at once.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(chosen);
            static_cast<QDialog*>(dialog)->accept();
        });
        plovis::test::LogCapture log;
        QTimer::singleShot(0, c.assignButton, &QPushButton::click);
        QTRY_VERIFY_WITH_TIMEOUT(dialogs.done() && !QApplication::activeModalWidget(), 20000);

        QCOMPARE(caption, trId("multi_output.assign"));
        QCOMPARE(folder, QFileInfo(current).absolutePath());
        if (log.contains(QStringLiteral("MULTI OUTPUT assign")))
            QVERIFY(log.contains(QStringLiteral("MULTI OUTPUT assign deck= 2 item= 7")));
    }
};

// Two offscreen screens, so the screen lists hold more than the primary one.
int main(int argc, char** argv)
{
    const QString home = plovis::test::isolateUserFolders();
    const QString screens = QDir(home).filePath(QStringLiteral("offscreen-screens.json"));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens":[)"
               R"({"name":"Alpha","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1},)"
               R"({"name":"Beta %3","x":1920,"y":0,"width":1280,"height":720,"logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.toLocal8Bit());
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestMultiOutputDeckColumn test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_multioutputdeckcolumn.moc"
