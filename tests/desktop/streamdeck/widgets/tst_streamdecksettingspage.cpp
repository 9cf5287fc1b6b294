// The Stream Deck settings page offscreen: the preview without a controller, the status line
// against a controller on simulated panels, page limits, layouts equal to the defaults, dial
// padding, model switching, Save and a language change.

#include "streamdeck/widgets/streamdecksettingspage.h"

#include "platform/hid/simulatedhidbus.h"
#include "streamdeck/simulated/simulatedstreamdeck.h"
#include "streamdeck/streamdeckconfig.h"
#include "streamdeck/streamdeckcontroller.h"
#include "streamdeck/streamdeckhid.h"
#include "streamdeck/streamdeckmodels.h"
#include "streamdeck/streamdecktiles.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QVBoxLayout>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

using namespace plovis;
using namespace plovis::streamDeck;
using plovis::platform::SimulatedHidBus;

namespace {

// Family numbers as streamDeckFamily() takes them. They are not positions in the model box;
// chooseModel() looks a family up by its id.
constexpr int kMini = 0;
constexpr int kMk2 = 2;
constexpr int kXl = 3;
constexpr int kPlus = 4;

// Lists only when the test says so; devices are the HID layer's own, on the simulated bus.
class ListingBackend final : public Backend
{
public:
    // The same bus serves both the listing and the real HID backend, so a panel that is listed can
    // also be opened.
    explicit ListingBackend(std::shared_ptr<SimulatedHidBus> bus) : bus_(bus), hid_(createHidBackend(bus)) {}
    // Starting does not look for panels, so the controller sees none until the test calls list().
    void start() override {}
    void stop() override {}
    std::unique_ptr<Device> createDevice(const DeviceInfo& info) override { return hid_->createDevice(info); }
    // Emits in the caller's thread with whatever is plugged in at that moment; decks plugged later
    // need another call.
    void list() { emit devicesEnumerated(enumerateStreamDeckDevices(*bus_), false); }

private:
    std::shared_ptr<SimulatedHidBus> bus_;
    std::unique_ptr<Backend> hid_;
};

// The conversion matters because images of different formats do not compare equal even with the
// same picture. Expected tiles are converted to ARGB32 as well.
QImage iconImage(const QToolButton* button)
{
    return button->icon().pixmap(button->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The tests share one settings file in a temporary folder and the installed translator. init()
// removes the file before each test and data row, and a test that changes the language has to put
// English back.
class TestStreamDeckSettingsPage : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Installing a translator does not hand over ownership, so both are members and live as long
    // as the test object.
    QTranslator english_;
    QTranslator japanese_;

    QString settingsPath() const { return dir_.filePath(QStringLiteral("user.ini")); }

    // Writes the whole configuration as one map under a single key. The local QSettings flushes
    // when it goes out of scope, so the file is complete on return; call this before creating the
    // page or reloading the controller.
    void storeConfig(const QJsonObject& config)
    {
        QSettings store(settingsPath(), QSettings::IniFormat);
        store.setValue(QStringLiteral("streamDeck/control"), config.toVariantMap());
    }

    // Finds the widget by its object name and returns null when there is none. Renaming a widget
    // in the page therefore breaks the tests that look for it.
    static QComboBox* combo(StreamDeckSettingsPage& page, const char* name)
    {
        return page.findChild<QComboBox*>(QLatin1String(name));
    }
    static QPushButton* button(StreamDeckSettingsPage& page, const char* name)
    {
        return page.findChild<QPushButton*>(QLatin1String(name));
    }
    // Goes through the id stored with each entry, so neither the order of the box nor the
    // "(connected)" suffix matters.
    static void chooseModel(StreamDeckSettingsPage& page, int family)
    {
        QComboBox* model = combo(page, "streamDeckModel");
        model->setCurrentIndex(model->findData(QString::fromLatin1(streamDeckFamily(family).id)));
    }
    // Layouts that differ from the defaults, keyed by family id. Missing values turn into an empty
    // object, so contains() can be used without further checks.
    static QJsonObject storedLayouts(const StreamDeckSettingsPage& page)
    {
        return page.workingConfig().value(QLatin1String("layouts")).toObject();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QVERIFY(japanese_.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        // English has to be in place before a page is built, since the tests compare literal
        // English texts.
        QCoreApplication::installTranslator(&english_);
        // Points the settings at the temporary file, so the tests neither read nor change the
        // user's own.
        qApp->setProperty("plovis.settingsFile", settingsPath());
    }
    void init() { QFile::remove(settingsPath()); }

    void withoutControllerSampleTiles()
    {
        StreamDeckSettingsPage page;
        auto* status = page.findChild<QLabel*>(QStringLiteral("streamDeckStatus"));
        QCOMPARE(status->text(), QStringLiteral("Stream Deck control is not available."));
        QCOMPARE(status->textFormat(), Qt::PlainText);
        QCOMPARE(status->property("enabled").toBool(), false);
        QCOMPARE(status->property("ready").toBool(), false);
        // The made-up state that the preview is expected to show without a controller. It has to
        // match the page's sample exactly, as the tiles are compared pixel by pixel.
        DeckState sample;
        sample.standbyName = QStringLiteral("Opening.mp4");
        sample.standbyReady = true;
        const QJsonArray keys = defaultStreamDeckLayout(kMini).value(QLatin1String("pages")).toArray().at(0).toArray();
        const int size = streamDeckFamily(kMini).keyImageSize;
        bool stateShows = false;
        for (int i = 0; i < keys.size(); ++i) {
            // Key widgets are numbered from 1, the layout's array from 0.
            auto* key = page.findChild<QToolButton*>(QStringLiteral("streamDeckKey%1").arg(i + 1));
            QVERIFY(key);
            const QImage expected =
                renderKeyTile(keys.at(i).toString(), sample, DeckPageInfo{0, 1}, size).convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(iconImage(key), expected);
            // Compares with the tile for an empty state. Without this, a preview that ignores its
            // sample state could pass if no key on the page depended on the state.
            stateShows = stateShows
                         || expected != renderKeyTile(keys.at(i).toString(), DeckState{}, DeckPageInfo{0, 1}, size)
                                            .convertToFormat(QImage::Format_ARGB32);
        }
        QVERIFY(stateShows); // the ready standby is visible on some key
    }

    void statusAgainstController_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<int>>("families");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ready");
        // With control switched off the line says so and does not report missing panels; that
        // message needs control to be on.
        QTest::newRow("control off") << false << QList<int>{}
                                     << QStringLiteral("Stream Deck control is off. Turn on \u201cUse Stream Deck\u201d and save.")
                                     << false;
        QTest::newRow("no panel") << true << QList<int>{} << QStringLiteral("No Stream Deck detected.") << false;
        QTest::newRow("two panels") << true << QList<int>{kMini, kXl}
                                    << QStringLiteral("Connected: Stream Deck Mini, Stream Deck XL") << true;
    }
    void statusAgainstController()
    {
        QFETCH(bool, enabled);
        QFETCH(QList<int>, families);
        QFETCH(QString, text);
        QFETCH(bool, ready);
        QJsonObject config = defaultStreamDeckConfig();
        config.insert(QStringLiteral("enabled"), enabled);
        storeConfig(config);
        auto bus = std::make_shared<SimulatedHidBus>();
        QList<std::shared_ptr<SimulatedStreamDeck>> decks;
        for (int i = 0; i < families.size(); ++i) {
            // Each deck is held by the list as well as by its node on the bus, so it lives until
            // the end of the test.
            auto deck = std::make_shared<SimulatedStreamDeck>(families.at(i));
            bus->plug(deck->nodeSpec(QStringLiteral("deck-%1").arg(i), deck));
            decks.append(deck);
        }
        auto backend = std::make_unique<ListingBackend>(bus);
        // The controller takes ownership of the backend below; this plain pointer stays valid for
        // as long as the controller lives.
        ListingBackend* listing = backend.get();
        StreamDeckController controller(std::move(backend), StreamDeckCallbacks{[] { return DeckState{}; }, {}, {}, {}});
        // The stored settings are loaded first, so the controller already knows whether control is
        // on when the panels are announced.
        controller.reloadSettings();
        listing->list();
        // Opening panels may take several turns of the event loop, which this wait keeps running.
        // For the rows without panels the sizes are equal at once.
        QTRY_COMPARE_WITH_TIMEOUT(controller.status().devices.size(), families.size(), 10000);

        // Declared after the controller and so destroyed before it; the page never outlives the
        // controller it was given.
        StreamDeckSettingsPage page;
        page.setController(&controller);
        auto* status = page.findChild<QLabel*>(QStringLiteral("streamDeckStatus"));
        QTRY_COMPARE(status->text(), text);
        QCOMPARE(status->property("ready").toBool(), ready);
        QCOMPARE(status->property("enabled").toBool(), enabled);
        QComboBox* model = combo(page, "streamDeckModel");
        for (int i = 0; i < model->count(); ++i) {
            // Every entry must carry a known family id, as the optional is dereferenced without a
            // check.
            const int family = *streamDeckFamilyById(model->itemData(i).toString());
            const QString name = QString::fromLatin1(streamDeckFamily(family).name);
            QCOMPARE(model->itemText(i), families.contains(family) ? name + QStringLiteral(" (connected)") : name);
        }
        if (!families.isEmpty()) // the first connected panel's family is chosen
            QCOMPARE(model->currentData().toString(), QString::fromLatin1(streamDeckFamily(families.first()).id));
        // The periodic refresh with nothing changed leaves the line's style alone.
        const int repolished = page.statusRepolishCountForTests();
        page.refreshNowForTests();
        page.refreshNowForTests();
        QCOMPARE(page.statusRepolishCountForTests(), repolished);
    }

    void pageLimits()
    {
        StreamDeckSettingsPage page;
        chooseModel(page, kMk2);
        QComboBox* pages = combo(page, "streamDeckPage");
        QPushButton* add = button(page, "streamDeckAddPage");
        QPushButton* remove = button(page, "streamDeckRemovePage");
        QCOMPARE(pages->count(), 1);
        QVERIFY(!remove->isEnabled());
        // click() does nothing on a disabled button, but a direct signal still reaches the
        // connected slot. The slot must therefore keep the minimum of one page by itself.
        QMetaObject::invokeMethod(remove, "clicked");
        QCOMPARE(pages->count(), 1);
        // The page's own limit ends the loop: nine clicks lead from one page to ten, then the
        // button turns itself off.
        while (add->isEnabled())
            add->click();
        QCOMPARE(pages->count(), 10);
        // A new page is selected right away, so the last of ten has index 9.
        QCOMPARE(pages->currentIndex(), 9);
        QMetaObject::invokeMethod(add, "clicked"); // disabled: a direct signal still adds nothing
        QCOMPARE(pages->count(), 10);
        QCOMPARE(storedLayouts(page).value(QLatin1String("mk2")).toObject().value(QLatin1String("pages")).toArray().size(),
                 10);
        while (remove->isEnabled())
            remove->click();
        QCOMPARE(pages->count(), 1);
        QVERIFY(add->isEnabled());
    }

    void defaultLayoutIsNotKept()
    {
        StreamDeckSettingsPage page;
        chooseModel(page, kMk2);
        QComboBox* action = combo(page, "streamDeckKeyAction");
        page.findChild<QToolButton*>(QStringLiteral("streamDeckKey2"))->click();
        // Remembers the default action of key 2. This must be something other than SelectNextItem,
        // or the next step would not change the layout.
        const int original = action->currentIndex();
        action->setCurrentIndex(action->findData(QStringLiteral("SelectNextItem")));
        QVERIFY(storedLayouts(page).contains(QLatin1String("mk2")));
        action->setCurrentIndex(original);
        // Setting the key back makes the layout equal to the default, and the entry has to vanish
        // instead of staying as a copy.
        QVERIFY(!storedLayouts(page).contains(QLatin1String("mk2")));

        // Reset without a stored layout changes nothing but marks the page pending.
        auto* saveStatus = page.findChild<QLabel*>(QStringLiteral("streamDeckSaveStatus"));
        // Loading again clears the pending note left by the edits above, so the note checked below
        // can only come from the reset.
        page.loadSettings();
        QCOMPARE(saveStatus->text(), QString());
        const QJsonObject before = page.workingConfig();
        button(page, "streamDeckResetLayout")->click();
        QCOMPARE(page.workingConfig(), before);
        QCOMPARE(saveStatus->text(), QStringLiteral("Changes are not saved yet."));
    }

    void dialsPaddedToFour()
    {
        QJsonObject config = defaultStreamDeckConfig();
        // A plus layout without dials: the device uses the default dials.
        config.insert(QStringLiteral("layouts"),
                      QJsonObject{{QStringLiteral("plus"),
                                   QJsonObject{{QStringLiteral("pages"),
                                                defaultStreamDeckLayout(kPlus).value(QLatin1String("pages"))}}}});
        storeConfig(config);
        StreamDeckSettingsPage page;
        chooseModel(page, kPlus);
        QComboBox* dial4 = combo(page, "streamDeckDial4");
        QCOMPARE(combo(page, "streamDeckDial1")->currentData().toString(), QStringLiteral("ItemVolume"));
        // Changing one dial stores all four. The first three come from the defaults, and the
        // fourth, "None" by default, becomes MasterVolume.
        dial4->setCurrentIndex(dial4->findData(QStringLiteral("MasterVolume")));
        const QJsonArray dials = storedLayouts(page).value(QLatin1String("plus")).toObject().value(QLatin1String("dials")).toArray();
        QCOMPARE(dials, (QJsonArray{QStringLiteral("ItemVolume"), QStringLiteral("MasterVolume"),
                                    QStringLiteral("EditVolume"), QStringLiteral("MasterVolume")}));
    }

    void modelSwitchKeepsPageClamped()
    {
        StreamDeckSettingsPage page;
        chooseModel(page, kPlus); // two pages by default
        QComboBox* pages = combo(page, "streamDeckPage");
        QCOMPARE(pages->count(), 2);
        // Both the page and the key are moved off their first positions, so that the switch has
        // something to correct.
        pages->setCurrentIndex(1);
        page.findChild<QToolButton*>(QStringLiteral("streamDeckKey3"))->click();
        chooseModel(page, kXl); // one page
        QCOMPARE(pages->count(), 1);
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(page.findChild<QToolButton*>(QStringLiteral("streamDeckKey1"))->isChecked());
        QVERIFY(!page.findChild<QToolButton*>(QStringLiteral("streamDeckKey3"))->isChecked());
        // Counts every tool button on the page, so keys left over from the former model would show
        // up here.
        QCOMPARE(page.findChildren<QToolButton*>().size(), streamDeckFamily(kXl).keyCount);
        chooseModel(page, kPlus);
        button(page, "streamDeckAddPage")->click();
        // Two default pages plus the added one: index 2 is the third page. The next model has only
        // two, so the index must drop to 1, its last page.
        QCOMPARE(pages->currentIndex(), 2);
        chooseModel(page, 1); // the neo: two pages
        QCOMPARE(pages->currentIndex(), 1);
    }

    void saveWithoutEditsWritesEverything()
    {
        {
            // The block closes the store before the page is created, which makes sure that these
            // values are in the file when the page reads it.
            QSettings store(settingsPath(), QSettings::IniFormat);
            store.setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
            store.setValue(QStringLiteral("sync/key"), 5);
        }
        StreamDeckSettingsPage page;
        QSignalSpy saved(&page, &StreamDeckSettingsPage::saved);
        button(page, "streamDeckSaveButton")->click();
        QCOMPARE(saved.count(), 1);
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("streamDeckSaveStatus"))->text(), QStringLiteral("Saved."));
        QSettings reread(settingsPath(), QSettings::IniFormat);
        // Saving without any edit still writes the configuration, as a map under its one key.
        QCOMPARE(reread.value(QStringLiteral("streamDeck/control")).typeId(), QMetaType::QVariantMap);
        // Settings outside the Stream Deck are written as well, while the two values stored
        // beforehand must come through unchanged.
        QVERIFY(reread.contains(QStringLiteral("onAir/toggleMode")));
        QCOMPARE(reread.value(QStringLiteral("ui/language")).toString(), QStringLiteral("ja"));
        QCOMPARE(reread.value(QStringLiteral("sync/key")).toInt(), 5);
    }

    void failedSaveEmitsNothing()
    {
        // A stored value that breaks its rule makes every snapshot invalid.
        {
            QSettings store(settingsPath(), QSettings::IniFormat);
            store.setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
        }
        StreamDeckSettingsPage page;
        page.findChild<QCheckBox*>(QStringLiteral("streamDeckEnabled"))->setChecked(true);
        QSignalSpy saved(&page, &StreamDeckSettingsPage::saved);
        button(page, "streamDeckSaveButton")->click();
        QCOMPARE(saved.count(), 0);
        auto* saveStatus = page.findChild<QLabel*>(QStringLiteral("streamDeckSaveStatus"));
        // Only the beginning is fixed; the rest of the message may give details of the failure.
        QVERIFY(saveStatus->text().startsWith(QStringLiteral("Could not save or restore settings.")));
        QVERIFY(saveStatus->property("error").toBool());
        QSettings reread(settingsPath(), QSettings::IniFormat);
        // A refused save must not leave part of its values in the file.
        QVERIFY(!reread.contains(QStringLiteral("streamDeck/control")));
        QVERIFY(page.workingConfig().value(QLatin1String("enabled")).toBool()); // the edit is kept
    }

    void languageChangeIsNoEdit()
    {
        // Pictured in both languages (build/tests/artifacts) for a look at the texts' fit.
        QDialog host;
        auto* hostLayout = new QVBoxLayout(&host);
        auto* hosted = new StreamDeckSettingsPage;
        // The layout makes the page a child of the dialog, which deletes it at the end of the
        // test.
        hostLayout->addWidget(hosted);
        StreamDeckSettingsPage& page = *hosted;
        host.resize(820, 900);
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        host.grab().save(artifacts + QStringLiteral("/streamdeck_settings_page_en.png"));
        // Taken before the switch, so that a combo box refilled in the new language and reported
        // as an edit would be noticed.
        const QJsonObject before = page.workingConfig();
        auto* saveStatus = page.findChild<QLabel*>(QStringLiteral("streamDeckSaveStatus"));
        QCoreApplication::removeTranslator(&english_);
        QCoreApplication::installTranslator(&japanese_);
        // The widgets get their language change as posted events; without this the page would
        // still show English texts.
        QCoreApplication::processEvents();
        host.grab().save(artifacts + QStringLiteral("/streamdeck_settings_page_ja.png"));
        QCOMPARE(page.findChildren<QGroupBox*>().first()->title(), qtTrId("streamdeck.group.device"));
        // The comparison above takes its text from the translator too, so it would also pass if
        // nothing had been translated.
        QVERIFY(page.findChildren<QGroupBox*>().first()->title() != QStringLiteral("Device"));
        QCOMPARE(combo(page, "streamDeckPage")->itemText(0), qtTrId("streamdeck.page_number").arg(1));
        // The dials share their action names with the texts under the "midi." ids, so the expected
        // text is looked up there.
        QCOMPARE(combo(page, "streamDeckDial1")->itemText(1), qtTrId("midi.SetItemVolume"));
        QCOMPARE(page.workingConfig(), before);
        QCOMPARE(saveStatus->text(), QString());
        // Later tests compare English texts, so the former translator goes back in.
        QCoreApplication::removeTranslator(&japanese_);
        QCoreApplication::installTranslator(&english_);
    }
};

PLOVIS_TEST_MAIN(TestStreamDeckSettingsPage)

#include "tst_streamdecksettingspage.moc"
