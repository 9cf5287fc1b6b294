// The Preview Output settings page on three offscreen screens, without the NDI add-on: rows for
// the screens present, the controller's screen not choosable, every tick saved and applied at
// once, stored screens that are not connected kept, and the NDI part disabled with its reason.
#include "networkvideo/networkvideoaddon.h"
#include "previewoutput/widgets/previewoutputcontroller.h"
#include "previewoutput/widgets/previewoutputsettingspage.h"
#include "multioutput/widgets/screendisplayname.h"
#include "support/offscreenscreens.h"
#include "support/userfolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QScopeGuard>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <memory>

using plovis::PreviewOutputController;
using plovis::PreviewOutputSettingsPage;

// Drives a settings page with clicks and compares the outcome in two places: the settings loaded
// again from storage and the settings held by a live controller. init() builds a controller window
// and a controller before a test or data row, and cleanup() shuts them down and stores default
// settings, so one row's choices don't reach the next. A test that needs stored values saves them
// before it constructs the page, since the page takes its first state from storage. Rows follow
// the order of the screens given at the end: row 0 is the controller's own, rows 1 and 2 are free.
class PreviewOutputSettingsPageTest : public QObject
{
    Q_OBJECT

    QTranslator english;
    std::unique_ptr<QWidget> controllerWindow;
    // Declared after controllerWindow, so it would also be destroyed first; the window it was
    // given outlives it, as in cleanup().
    std::unique_ptr<PreviewOutputController> controller;

    // Check boxes are found by object name, prefix plus row: "previewOutputScreen" and 1 give
    // "previewOutputScreen1". The result is null when the page has no such row.
    QCheckBox* box(QWidget& page, const char* prefix, int row)
    {
        return page.findChild<QCheckBox*>(QLatin1String(prefix) + QString::number(row));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        // The row numbers in the tests below rest on exactly three screens.
        QCOMPARE(QGuiApplication::screens().size(), 3);
        QVERIFY(!isNetworkVideoAddonInstalled());
    }

    void init()
    {
        controllerWindow = std::make_unique<QWidget>();
        // Asking for the id creates the native window; before that windowHandle() is null and
        // setScreen() below would have nothing to act on.
        controllerWindow->winId();
        controllerWindow->windowHandle()->setScreen(QGuiApplication::screens().at(0));
        // On a 1920 x 1080 screen this gives 1820 x 980 at (50, 50), wholly inside the first
        // screen, so no second screen counts as in use.
        controllerWindow->setGeometry(QGuiApplication::screens().at(0)->geometry().adjusted(50, 50, -50, -50));
        controllerWindow->show();
        controller = std::make_unique<PreviewOutputController>(controllerWindow.get(), nullptr);
    }

    void cleanup()
    {
        controller->shutdown();
        controller.reset();
        controllerWindow.reset();
        // Storing defaults clears the screens and the NDI guides flag that a test may have saved.
        PreviewOutputSettings{}.save();
    }

    // Rows don't build on each other: the guides row ticks its screen again because cleanup() has
    // run in between.
    void rowsTicksAndKeptScreens_data()
    {
        QTest::addColumn<QList<PreviewOutputScreen>>("stored");
        QTest::addColumn<int>("tickRow");     // -1: none
        QTest::addColumn<int>("untickRow");   // -1: none
        QTest::addColumn<int>("guidesRow");   // -1: none
        QTest::addColumn<QList<PreviewOutputScreen>>("saved");

        QTest::newRow("ticking a free screen stores it without guides")
            << QList<PreviewOutputScreen>{} << 1 << -1 << -1 << QList<PreviewOutputScreen>{{"PageB", false}};
        QTest::newRow("then its guides")
            << QList<PreviewOutputScreen>{} << 1 << -1 << 1 << QList<PreviewOutputScreen>{{"PageB", true}};
        // Saving puts connected screens first in row order and unconnected ones after them. "Gone"
        // was stored first, ends up last and keeps its guides flag; PageB, just ticked, comes
        // before PageC.
        QTest::newRow("an unplugged screen stays after the new one")
            << QList<PreviewOutputScreen>{{"Gone", true}, {"PageC", false}} << 1 << -1 << -1
            << QList<PreviewOutputScreen>{{"PageB", false}, {"PageC", false}, {"Gone", true}};
        QTest::newRow("unticking removes the screen and its guides choice")
            << QList<PreviewOutputScreen>{{"PageB", true}, {"PageC", true}} << -1 << 1 << -1
            << QList<PreviewOutputScreen>{{"PageC", true}};
    }

    void rowsTicksAndKeptScreens()
    {
        QFETCH(QList<PreviewOutputScreen>, stored);
        QFETCH(int, tickRow);
        QFETCH(int, untickRow);
        QFETCH(int, guidesRow);
        QFETCH(QList<PreviewOutputScreen>, saved);
        PreviewOutputSettings settings;
        settings.screens = stored;
        settings.save();
        PreviewOutputSettingsPage page(controller.get());

        // The controller's screen: named as in use, not choosable.
        QCheckBox* first = box(page, "previewOutputScreen", 0);
        QVERIFY(first);
        QVERIFY(first->text().endsWith(QStringLiteral(" (in use by the Controller or OUT 1)")));
        QVERIFY(!first->isEnabled());
        QVERIFY(!box(page, "previewOutputScreenGuides", 0)->isEnabled());
        QVERIFY(!box(page, "previewOutputScreen", 1)->text().contains(QStringLiteral("in use")));
        // A guides box can be used only while its screen is ticked. With PageB and PageC stored
        // both are enabled here, with an empty list neither is.
        for (int row = 1; row < 3; ++row) {
            QVERIFY(box(page, "previewOutputScreen", row)->isEnabled());
            QCOMPARE(box(page, "previewOutputScreenGuides", row)->isEnabled(),
                     box(page, "previewOutputScreen", row)->isChecked());
        }
        if (tickRow >= 0)
            box(page, "previewOutputScreen", tickRow)->click();
        if (untickRow >= 0)
            box(page, "previewOutputScreen", untickRow)->click();
        // This has to come after the tick: click() does nothing on a disabled button, and ticking
        // the screen is what enables its guides box.
        if (guidesRow >= 0)
            box(page, "previewOutputScreenGuides", guidesRow)->click();
        if (tickRow >= 0)
            QVERIFY(box(page, "previewOutputScreenGuides", tickRow)->isEnabled());
        if (untickRow >= 0)
            QVERIFY(!box(page, "previewOutputScreenGuides", untickRow)->isEnabled());
        // The comparison covers the order of the entries as well as their values.
        QCOMPARE(PreviewOutputSettings::load().screens, saved);
        // Applied as saved.
        QCOMPARE(controller->settings().screens, saved);
    }

    void withoutTheAddonTheNdiPartSaysSo()
    {
        PreviewOutputSettings settings;
        // Stored as true so that the disabled box can be seen to keep showing the stored choice.
        settings.ndiGuides = true;
        settings.save();
        PreviewOutputSettingsPage page(controller.get());
        auto* guides = page.findChild<QCheckBox*>(QStringLiteral("previewOutputNdiGuides"));
        QVERIFY(guides);
        QVERIFY(guides->isChecked());
        QVERIFY(!guides->isEnabled());
        QVERIFY(!page.findChild<QComboBox*>()->isEnabled());
        auto* status = page.findChild<QLabel*>(QStringLiteral("previewOutputNdiStatus"));
        QVERIFY(status);
        QCOMPARE(status->text(), QStringLiteral("The NDI add-on is not installed."));
        QCOMPARE(status->textFormat(), Qt::PlainText);
    }

    // The language switched while the settings dialog is open: the whole page follows.
    void everyTextFollowsALanguageSwitch()
    {
        PreviewOutputSettingsPage page(controller.get());
        auto* guides = page.findChild<QCheckBox*>(QStringLiteral("previewOutputNdiGuides"));
        auto* status = page.findChild<QLabel*>(QStringLiteral("previewOutputNdiStatus"));
        QCOMPARE(guides->text(), QStringLiteral("Show guides"));
        QStringList before;
        for (const QLabel* label : page.findChildren<QLabel*>())
            before << label->text();
        QTranslator japanese;
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&japanese);
        // Removes the translator also when a failed check returns early; after the explicit
        // removal below it finds nothing left to remove.
        const auto restore = qScopeGuard([&japanese] { QCoreApplication::removeTranslator(&japanese); });
        // QApplication posts the language change to the top-level widgets, so the page has not
        // heard of it until posted events are delivered.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(guides->text(), qtTrId("settings.preview_output.guides"));
        QVERIFY(guides->text() != QStringLiteral("Show guides"));
        QCOMPARE(box(page, "previewOutputScreenGuides", 0)->text(), guides->text());
        // The screen's own name too: its "[Main]" mark, with the in-use note after it.
        QVERIFY(QGuiApplication::primaryScreen() == QGuiApplication::screens().at(0));
        QCOMPARE(box(page, "previewOutputScreen", 0)->text(),
                 plovis::displayName(QGuiApplication::screens().at(0)) + qtTrId("settings.preview_output.screen_in_use"));
        QVERIFY(box(page, "previewOutputScreen", 0)->text().contains(qtTrId("display.main_marker")));
        QVERIFY(!box(page, "previewOutputScreen", 0)->text().contains(QStringLiteral("[Main]")));
        QCOMPARE(status->text(), qtTrId("settings.preview_output.ndi_no_addon"));
        auto* destination = page.findChild<QComboBox*>();
        QCOMPARE(destination->itemText(0), qtTrId("ndi_outputs.none"));
        QVERIFY(destination->itemText(0) != QStringLiteral("None"));
        QVERIFY(!destination->isEnabled());  // still: no add-on
        for (const QLabel* label : page.findChildren<QLabel*>()) {
            // A label may equal its earlier English text only if it has no lower-case letters, as
            // an abbreviation shared by both languages would. Other unchanged text means a label
            // was missed.
            if (!label->text().isEmpty())
                QVERIFY2(!before.contains(label->text()) || label->text() == label->text().toUpper(),
                         qPrintable(label->text()));
        }
        QCoreApplication::removeTranslator(&japanese);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(guides->text(), QStringLiteral("Show guides"));
    }

    void withoutControllerItSavesWithoutApplying()
    {
        PreviewOutputSettingsPage page(nullptr);
        // Nothing counts as in use then.
        QVERIFY(box(page, "previewOutputScreen", 0)->isEnabled());
        box(page, "previewOutputScreen", 0)->click();
        QCOMPARE(PreviewOutputSettings::load().screens, (QList<PreviewOutputScreen>{{"PageA", false}}));
        // The fixture's controller exists but was not given to this page, so its screens stay
        // empty while the file already holds PageA.
        QVERIFY(controller->settings().screens.isEmpty());
    }
};

// The screens stand side by side without overlap: PageB starts at 1920 where PageA ends, PageC at
// 1920 + 1920 = 3840. PageA comes first and is the primary one.
PLOVIS_TEST_MAIN_WITH_SCREENS(PreviewOutputSettingsPageTest, R"({"screens": [
            {"name": "PageA", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "PageB", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "PageC", "x": 3840, "y": 0, "width": 1280, "height": 720, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
        ]})")

#include "tst_previewoutputsettingspage.moc"
