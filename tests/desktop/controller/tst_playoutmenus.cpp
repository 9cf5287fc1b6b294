// The On Air and Test Pattern menus of the running composition root, offscreen: the entries the
// keyboard shortcuts label and a language change keeps labelled, requests from the menu with the
// source "Menu", and the Test Pattern list as the settings and the catalogue give it (an entry
// that would leave the patterns folder skipped, names shown literally, the empty list); and the
// NDI output registry that start-up stores when the settings hold none.
#include "controller/maincontroller.h"
#include "controller/shutdowndeadline.h"

#include "app/projectfolders.h"
#include "app/settingsstore.h"
#include "app/uilanguagemanager.h"
#include "playlist/playlistmodel.h"
#include "settings/testpatterns.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"
#include "desktop/controller/startedcontroller.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using plovis::test::LogCapture;
using plovis::test::ModalScript;

namespace {

// Null until initTestCase creates it, so no Controller may be built earlier. The tests share it,
// and one that switches to Japanese has to return to English for those that follow.
plovis::UiLanguageManager* g_languages = nullptr;

// The controller started without a project, in the language of g_languages.
struct Controller : plovis::test::StartedController
{
    Controller()
        : StartedController(g_languages)
    {
    }
};

struct OnAirEntry
{
    // Ending of both the object name and the text key: "OffAir" gives onAirMenuOffAir and
    // menu.on_air.OffAir.
    const char* id;
    // The name expected in the logged request. It can differ from the id: TakeOnAir requests
    // TakeSelectedOnAir, and ToggleOnAirPlayback requests ProgramTogglePlayback.
    const char* action;
    // The part of the entry's text before the tab; the key label follows after it.
    const char* english;
};
const OnAirEntry kOnAirEntries[] = {
    {"TakeOnAir", "TakeSelectedOnAir", "On Air"},
    {"OffAir", "OffAir", "Off Air"},
    {"ToggleFtb", "ToggleFtb", "FTB"},
    {"ToggleOnAirPlayback", "ProgramTogglePlayback", "Play / Pause"},
    {"MasterFadeIn", "MasterFadeIn", "Main Audio Fade In"},
    {"MasterFadeOut", "MasterFadeOut", "Main Audio Fade Out"},
    {"ItemFadeIn", "ItemFadeIn", "CLIP Audio Fade In"},
    {"ItemFadeOut", "ItemFadeOut", "CLIP Audio Fade Out"},
};

// Returns the raw action texts, so a doubled ampersand stays doubled and a separator would count
// as an entry of its own.
QStringList entryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text();
    return texts;
}

// No value and an empty list are different states. No value removes the key, and the menu falls
// back to the catalogue; an empty list keeps the key, and the menu shows its notice that nothing
// is registered.
void storeEntries(const std::optional<QStringList>& entries)
{
    const auto store = openSettingsFile();
    if (entries)
        store->setValue(QLatin1String(kTestPatternEntriesKey), *entries);
    else
        store->remove(QLatin1String(kTestPatternEntriesKey));
    // Writes the change out at once, so settings objects opened afterwards, such as the
    // controller's, read the new list.
    store->sync();
}

} // namespace

class PlayoutMenusTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // Holds catalog.json itself, with the pattern files expected in its media subfolder.
    QString assetsDir() const { return folder.filePath(QStringLiteral("testpatterns")); }

private slots:
    void initTestCase()
    {
        // 24 × 3600 × 1000 = 86,400,000 ms, a whole day, which keeps the shutdown deadline from
        // expiring during a test run.
        setShutdownDeadlineOverrideMs(24ull * 3600 * 1000);
        g_languages = new plovis::UiLanguageManager(qApp, this);
        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::English));
        QVERIFY(folder.isValid());
        // Points the projects folder into the temporary directory, so that the controllers started
        // here do not work in the user's own.
        QVERIFY(setProjectsFolder(folder.filePath(QStringLiteral("projects"))));
        QVERIFY(QDir().mkpath(assetsDir() + QStringLiteral("/media")));
        QFile catalog(assetsDir() + QStringLiteral("/catalog.json"));
        QVERIFY(catalog.open(QIODevice::WriteOnly));
        // Two usable names, one path with a subfolder and one number. The first data row of the
        // catalogue test expects just the two names. The files behind them are not created, and
        // their entries are still expected to be enabled.
        catalog.write(R"(["bars_and_tone.mp4", "media/nested.mp4", 3, "black.png"])");
        catalog.close();
        // Must come before the first controller starts, because the Test Pattern menu is filled
        // from this folder's catalogue when no list is stored.
        setTestPatternAssetsDirForTests(assetsDir());
    }

    // Runs after every test function and data row, failed ones included. It removes the stored
    // list so that the next one starts with the key absent.
    void cleanup() { storeEntries(std::nullopt); }

    void startupStoresTheNdiOutputRegistry()
    {
        const QString key = QStringLiteral("ndiOutputs/config");
        openSettingsFile()->remove(key);
        // Confirms that the key is really gone. Otherwise a registry left by an earlier start
        // would make the check after construction pass on its own.
        QVERIFY(!openSettingsFile()->contains(key));
        // Checked before the event loop runs: the multi-output window, one turn later, would
        // store it too.
        QWidget program(nullptr, Qt::FramelessWindowHint);
        QWidget window;
        // Built directly, with no turn of the event loop before the check, so the stored key can
        // only come from the constructor.
        auto main = std::make_unique<MainController>(&program, &window, false, g_languages);
        QVERIFY(openSettingsFile()->contains(key));
        QVERIFY(!openSettingsFile()->value(key).toByteArray().isEmpty());
        // The controller goes before the two widgets whose addresses it was given.
        main.reset();
    }

    // The bar's order, the On Air entries the shortcuts find and label, and a language change
    // that gives every text anew and keeps the key labels.
    void onAirEntriesKeepTheirKeyLabelsAcrossALanguageChange()
    {
        Controller c;
        QStringList menus;
        // Collects object names, which stay the same in every language, unlike the titles.
        for (QAction* action : c.window->findChild<QMenuBar*>()->actions())
            menus << action->menu()->objectName();
        // Test Pattern must be next to last and Help last. The other two conditions fix only the
        // relative order, so further menus may stand between File and On Air.
        QVERIFY2(menus.indexOf(QStringLiteral("fileMenu")) < menus.indexOf(QStringLiteral("onAirMenu"))
                     && menus.indexOf(QStringLiteral("onAirMenu")) < menus.indexOf(QStringLiteral("testPatternMenu"))
                     && menus.indexOf(QStringLiteral("testPatternMenu")) == menus.size() - 2
                     && menus.last() == QStringLiteral("helpMenu"),
                 qPrintable(menus.join(',')));
        QMenu* onAir = c.menu("onAirMenu");
        QCOMPARE(onAir->title(), QStringLiteral("On Air"));
        // Eight entries with a separator after the fourth, then the macro editor's.
        QCOMPARE(onAir->actions().size(), 10);
        QVERIFY(onAir->actions().at(4)->isSeparator());
        QCOMPARE(onAir->actions().last()->objectName(), QStringLiteral("macroEditorAction"));
        // Maps each object name to the text after the tab, kept here to be compared once the
        // language has changed.
        QHash<QString, QString> keyLabels;
        for (const OnAirEntry& entry : kOnAirEntries) {
            const QString name = QStringLiteral("onAirMenu") + QLatin1String(entry.id);
            QAction* action = c.window->findChild<QAction*>(name);
            QVERIFY2(action, qPrintable(name));
            QCOMPARE(action->property("onAirTextId").toByteArray(), QByteArray("menu.on_air.") + entry.id);
            // The text has the form "Off Air", a tab and then the key label. Section 0 is the
            // translated part, and section 1 the keys.
            QCOMPARE(action->text().section(QLatin1Char('\t'), 0, 0), QString::fromLatin1(entry.english));
            QVERIFY(!action->isCheckable());
            // The key appears as plain text behind the tab. The action itself carries no shortcut,
            // so the menu does not become a second handler for the same key.
            QVERIFY(action->shortcut().isEmpty());
            keyLabels.insert(name, action->text().section(QLatin1Char('\t'), 1));
        }
        QCOMPARE(keyLabels.value(QStringLiteral("onAirMenuTakeOnAir")), QStringLiteral("Return, Enter"));
        QCOMPARE(keyLabels.value(QStringLiteral("onAirMenuToggleOnAirPlayback")), QStringLiteral("Space"));

        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::Japanese));
        // Declared right after the switch, so English returns even when a failed comparison leaves
        // the function early.
        const auto restore = qScopeGuard([] { g_languages->setLanguage(plovis::UiLanguage::English); });
        // Polls because the menus may be retranslated a little after setLanguage() returns. Once
        // this title has changed, the other texts are compared directly.
        QTRY_COMPARE(onAir->title(), QStringLiteral("オンエア"));
        QCOMPARE(c.menu("testPatternMenu")->title(), QStringLiteral("テストパターン"));
        QAction* off = c.window->findChild<QAction*>(QStringLiteral("onAirMenuOffAir"));
        QCOMPARE(off->text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("オフエア"));
        // The text before the tab was replaced by the new language; the part after it must equal
        // what was noted under English.
        for (auto it = keyLabels.cbegin(); it != keyLabels.cend(); ++it)
            QCOMPARE(c.window->findChild<QAction*>(it.key())->text().section(QLatin1Char('\t'), 1), it.value());
    }

    void onAirEntriesRequestFromTheMenu()
    {
        Controller c;
        // Starts after the controller, so requests logged during start-up cannot satisfy the
        // checks below.
        LogCapture log;
        for (const OnAirEntry& entry : kOnAirEntries)
            c.window->findChild<QAction*>(QStringLiteral("onAirMenu") + QLatin1String(entry.id))->trigger();
        for (const OnAirEntry& entry : kOnAirEntries) {
            // The spaces on both sides make the name match whole, so an action whose name merely
            // begins the same way does not count.
            const QString request = QStringLiteral(" action=%1 ").arg(QLatin1String(entry.action));
            bool found = false;
            // Action and source must stand in the same log line. Two separate lines that each hold
            // one of them would prove nothing about the menu.
            for (const LogCapture::Message& message : log.matching(QStringLiteral("OP request")))
                found = found || (message.text.contains(request) && message.text.contains(QLatin1String(" source=Menu ")));
            QVERIFY2(found, qPrintable(request));
        }
    }

    // File, Edit, the playlist panel's menu, On Air: the Edit entries with their texts, checks
    // and requests; the check marks come from the EDIT clip only.
    void editMenuStandsBeforeThePlaylistMenu()
    {
        Controller c;
        QStringList menus;
        for (QAction* action : c.window->findChild<QMenuBar*>()->actions())
            menus << action->menu()->objectName();
        QCOMPARE(menus.mid(0, 4), (QStringList{QStringLiteral("fileMenu"), QStringLiteral("editMenu"),
                                               QStringLiteral("playlistMenu"), QStringLiteral("onAirMenu")}));
        QMenu* edit = c.menu("editMenu");
        QCOMPARE(edit->title(), QStringLiteral("Edit"));
        struct Entry
        {
            const char* id;
            const char* english;
            int endMode;  // -1: none
            bool checkable;
        };
        // Listed in menu order. The four end modes carry the values 0 to 3. Toggle Fade Out is
        // checkable as well but has no end mode of its own.
        const Entry entries[] = {{"EditToggleStartMode", "Toggle Start Mode: PAUSE / PLAY", -1, false},
                                 {"EditEndStop", "End Mode: Stop", 0, true},
                                 {"EditEndPause", "End Mode: Pause", 1, true},
                                 {"EditEndRepeat", "End Mode: Repeat", 2, true},
                                 {"EditEndNext", "End Mode: Next", 3, true},
                                 {"EditToggleFadeOut", "End Mode: Toggle Fade Out", -1, true},
                                 {"EditReset", "Reset Edit Area", -1, false},
                                 {"EditSetIn", "Set IN Point", -1, false},
                                 {"EditSetOut", "Set OUT Point", -1, false}};
        // Writes separators as "|", so a single string comparison covers both the order of the
        // entries and their grouping.
        QStringList names;
        for (QAction* action : edit->actions())
            names << (action->isSeparator() ? QStringLiteral("|") : action->objectName());
        QCOMPARE(names.join(QLatin1Char(' ')),
                 QStringLiteral("editMenuEditToggleStartMode | editMenuEditEndStop editMenuEditEndPause "
                                "editMenuEditEndRepeat editMenuEditEndNext editMenuEditToggleFadeOut | "
                                "editMenuEditReset | editMenuEditSetIn editMenuEditSetOut"));
        for (const Entry& entry : entries) {
            QAction* action = c.window->findChild<QAction*>(QStringLiteral("editMenu") + QLatin1String(entry.id));
            QCOMPARE(action->text().section(QLatin1Char('\t'), 0, 0), QString::fromUtf8(entry.english));
            // The Edit entries take their texts from the shortcut settings: EditEndStop uses the
            // key settings.shortcuts.EditEndStop.
            QCOMPARE(action->property("editTextId").toByteArray(), QByteArray("settings.shortcuts.") + entry.id);
            QCOMPARE(action->isCheckable(), entry.checkable);
            // The property has to be missing, not merely -1, on entries without an end mode, so
            // its validity is checked before its value.
            QCOMPARE(action->property("editEndMode").isValid(), entry.endMode >= 0);
            if (entry.endMode >= 0)
                QCOMPARE(action->property("editEndMode").toInt(), entry.endMode);
        }
        QAction* setIn = c.window->findChild<QAction*>(QStringLiteral("editMenuEditSetIn"));
        // Whatever label the entry has under English is kept and compared after the switch, so the
        // test does not depend on the key assigned to it.
        const QString keyLabel = setIn->text().section(QLatin1Char('\t'), 1);
        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::Japanese));
        const auto restore = qScopeGuard([] { g_languages->setLanguage(plovis::UiLanguage::English); });
        QTRY_COMPARE(edit->title(), QStringLiteral("編集"));
        QCOMPARE(c.window->findChild<QAction*>(QStringLiteral("editMenuEditEndStop"))->text().section(QLatin1Char('\t'), 0, 0),
                 QStringLiteral("終了モード：停止"));
        QCOMPARE(setIn->text().section(QLatin1Char('\t'), 1), keyLabel);
    }

    void editMenuRequestsAndChecksWithoutAClip()
    {
        Controller c;
        QMenu* edit = c.menu("editMenu");
        LogCapture log;
        QAction* stop = c.window->findChild<QAction*>(QStringLiteral("editMenuEditEndStop"));
        QAction* fadeOut = c.window->findChild<QAction*>(QStringLiteral("editMenuEditToggleFadeOut"));
        stop->trigger();  // no clip in EDIT: refused by the session, yet the entry toggled itself
        fadeOut->trigger();
        // A checkable QAction flips its own mark when triggered, even though the request was
        // refused. This confirms the wrong mark that the next step has to clear.
        QVERIFY(stop->isChecked());
        // Emitted by hand instead of opening the menu. The marks are set anew at this moment, and
        // with no clip in EDIT none may remain.
        emit edit->aboutToShow();
        for (QAction* action : edit->actions())
            QVERIFY2(!action->isChecked(), qPrintable(action->objectName()));
        // Nothing in EDIT to change, yet no entry is greyed: the session refuses with its reason.
        for (QAction* action : edit->actions())
            QVERIFY2(action->isSeparator() || action->isEnabled(), qPrintable(action->objectName()));
        // The refused request must still have been logged as EditEndMode from the menu, which
        // shows that the entry passed it on and left the decision to the session.
        bool found = false;
        for (const LogCapture::Message& message : log.matching(QStringLiteral("OP request")))
            found = found || (message.text.contains(QLatin1String(" action=EditEndMode "))
                              && message.text.contains(QLatin1String(" source=Menu ")));
        QVERIFY(found);
    }

    void testPatternMenuFollowsTheListAndTheCatalogue_data()
    {
        // False means that the key is removed, not that an empty list is stored; entries is then
        // unused.
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("tips"); // "@" stands for the patterns folder
        QTest::addColumn<bool>("warned");
        QTest::newRow("key absent: the catalogue's good names")
            << false << QStringList{} << QStringList{"bars_and_tone.mp4", "black.png"}
            << QStringList{"@/media/bars_and_tone.mp4", "@/media/black.png"} << false;
        // The notice takes the place of the entries. Its empty tip tells the test to expect a
        // disabled action.
        QTest::newRow("key present and empty") << true << QStringList{}
                                               << QStringList{"No test patterns registered"} << QStringList{""} << false;
        // A builtin: entry is looked up in the media subfolder, so "builtin:black.png" becomes
        // "@/media/black.png". With "../x" the path would climb out of that folder, so the entry
        // is dropped with a log line while the next one stays.
        QTest::newRow("an entry leaving the folder is skipped")
            << true << QStringList{"builtin:../x", "builtin:black.png"} << QStringList{"black.png"}
            << QStringList{"@/media/black.png"} << true;
        // A path without the builtin: prefix is used as it stands. In an action text a single "&"
        // marks a mnemonic, so the name needs "&&" to show one, while the tool tip keeps the plain
        // path.
        QTest::newRow("an ampersand shows literally")
            << true << QStringList{"/shows/Bars & Tone.mp4"} << QStringList{"Bars && Tone.mp4"}
            << QStringList{"/shows/Bars & Tone.mp4"} << false;
    }

    void testPatternMenuFollowsTheListAndTheCatalogue()
    {
        QFETCH(bool, stored);
        QFETCH(QStringList, entries);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, tips);
        QFETCH(bool, warned);
        // Stored before the controller starts, since the menu is checked as start-up built it.
        storeEntries(stored ? std::optional<QStringList>(entries) : std::nullopt);
        // Created before the controller, because the line about a skipped entry is written while
        // the menu is being filled.
        LogCapture log;
        Controller c;
        QMenu* menu = c.menu("testPatternMenu");
        QVERIFY(menu);
        QCOMPARE(menu->title(), QStringLiteral("Test Pattern"));
        QCOMPARE(entryTexts(menu), texts);
        for (qsizetype i = 0; i < tips.size(); ++i) {
            QAction* action = menu->actions().at(i);
            if (tips.at(i).isEmpty()) {
                QVERIFY(!action->isEnabled());
                continue;
            }
            QVERIFY(action->isEnabled());
            // "@/media/black.png" becomes the absolute path in the temporary folder, with the
            // separators of the platform.
            QCOMPARE(action->toolTip(), QDir::toNativeSeparators(QString(tips.at(i)).replace('@', assetsDir())));
            // An ampersand left single in front of a letter would show up here as a mnemonic.
            QVERIFY(QKeySequence::mnemonic(action->text()).isEmpty());
        }
        QCOMPARE(log.contains(QStringLiteral("TEST_PATTERN entry skipped")), warned);
        if (warned)
            QVERIFY(log.contains(QStringLiteral("builtin:../x")));
        // The list stays as stored, for the settings page to write back whole.
        if (stored)
            QCOMPARE(readTestPatternEntries(*openSettingsFile()), entries);
    }

    // Choosing an entry adds its file as a clip of the active playlist; a language change reads
    // the list again.
    void choosingAPatternAddsItsFile()
    {
        // A real media file is generated, unlike the names in the catalogue, because this test
        // goes on to add it to the playlist.
        const QString tone = folder.filePath(QStringLiteral("Line-up tone.wav"));
        plovis::test::MediaSpec sound;
        sound.kind = plovis::test::MediaSpec::Kind::AudioOnly;
        QString error;
        QVERIFY2(plovis::test::generateMediaFile(tone, sound, &error), qPrintable(error));
        storeEntries(QStringList{tone});
        Controller c;
        QMenu* menu = c.menu("testPatternMenu");
        QCOMPARE(entryTexts(menu), QStringList{QStringLiteral("Line-up tone.wav")});
        menu->actions().first()->trigger();
        // Polled for up to 20 seconds, since the clip need not be in the model yet when trigger()
        // returns.
        QTRY_COMPARE_WITH_TIMEOUT(c.main->playlistModel()->toDocument().items.size(), 1, 20000);
        QCOMPARE(c.main->playlistModel()->toDocument().items.first().filePath, tone);
        // The folder of a test pattern is not remembered for the Add File dialog.
        QVERIFY(!openSettingsFile()->contains(QStringLiteral("fileDialog/lastMediaDirectory")));

        // The running menu is not told about the new list. The language change that follows makes
        // it read the settings again.
        storeEntries(QStringList{});
        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::Japanese));
        const auto restore = qScopeGuard([] { g_languages->setLanguage(plovis::UiLanguage::English); });
        // The Japanese notice proves both steps at once: the emptied list was read, and its text
        // came from the new language. A menu that was only retranslated would still show the file
        // name.
        QTRY_COMPARE(entryTexts(menu), QStringList{QStringLiteral("テストパターンが登録されていません")});
    }
};

// The test class is declared in this source file, so its moc output has to be included below.
PLOVIS_TEST_MAIN(PlayoutMenusTest)
#include "tst_playoutmenus.moc"
