/*
 * Checks how the display language is loaded, switched, stored and removed, using a real
 * application object and a real settings file. Each test gets a fresh settings path through an
 * application property, so what one test stores does not reach the next. The tests compare the
 * language the manager reports, the change signal, the stored code and the text of
 * runtime.language, whose translation is the language's own code and so shows which translator is
 * installed. Translators and compiled resources belong to the whole process, so tests that take
 * resources out put them back before checking the result.
 */
#include "app/uilanguagemanager.h"

#include "app/settingsstore.h"

#include "support/logcapture.h"
#include "support/testmain.h"

#include <QFile>
#include <QSettings>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using plovis::UiLanguage;
using plovis::UiLanguageManager;

namespace {

// Opens the settings again on each call, so the value comes from the store and not from anything a
// manager holds.
QString storedLanguage()
{
    return openSettingsFile()->value(QStringLiteral("ui/language")).toString();
}

// Writes the code as given, unknown ones included, without going through a manager. When the write
// fails, QVERIFY returns from this helper only: the test is marked as failed, but the caller's
// next lines still run.
void storeLanguage(const QString& code)
{
    QVERIFY(writeSettingChecked(QStringLiteral("ui/language"), code));
}

} // namespace

class TestUiLanguageManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and, in data-driven tests, before each row, so
    // every row starts with an empty store.
    void init()
    {
        // Replacing the pointer deletes the previous test's directory together with its files.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        qApp->setProperty("plovis.settingsFile", folder->filePath(QStringLiteral("user.ini")));
    }

    void table()
    {
        const QList<plovis::UiLanguageInfo>& languages = UiLanguageManager::languages();
        QCOMPARE(languages.size(), 2);
        QCOMPARE(languages.at(0).language, UiLanguage::English);
        QCOMPARE(languages.at(0).code, QStringLiteral("en"));
        QCOMPARE(languages.at(0).resourcePath, QStringLiteral(":/i18n/plovis_en.qm"));
        QCOMPARE(languages.at(1).language, UiLanguage::Japanese);
        QCOMPARE(languages.at(1).nativeName, QStringLiteral("日本語"));
        QCOMPARE(languages.at(1).resourcePath, QStringLiteral(":/i18n/plovis_ja.qm"));
        // The paths are also looked up as files, because a correct table entry is of no use when
        // the resource is not linked into the program.
        for (const plovis::UiLanguageInfo& info : languages)
            QVERIFY2(QFile::exists(info.resourcePath), qPrintable(info.resourcePath));
    }

    void emptyStoreStartsInEnglish()
    {
        UiLanguageManager manager(qApp);
        QSignalSpy changed(&manager, &UiLanguageManager::languageChanged);
        plovis::test::LogCapture log;
        // Old text is put in first, so that the empty string below proves that a successful load
        // clears it.
        QString error = QStringLiteral("stale");
        QVERIFY(manager.loadSaved(&error));
        QVERIFY(error.isEmpty());
        QCOMPARE(manager.currentLanguage(), UiLanguage::English);
        // The first load announces English once, although a manager that has loaded nothing
        // already reports English.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<UiLanguage>(), UiLanguage::English);
        QCOMPARE(storedLanguage(), QStringLiteral("en"));
        QCOMPARE(qtTrId("runtime.language"), QStringLiteral("en"));
        QVERIFY(log.contains(QStringLiteral("READ_SOURCE translation :/i18n/plovis_en.qm loaded= true")));
    }

    // Codes match exactly, with no trimming and no change of case. "JA", " ja " and "fr" all start
    // in English, and the store is then corrected to "en".
    void savedLanguage_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<UiLanguage>("expected");
        QTest::addColumn<QString>("storedAfterStart");
        QTest::newRow("japanese") << "ja" << UiLanguage::Japanese << "ja";
        QTest::newRow("english") << "en" << UiLanguage::English << "en";
        QTest::newRow("other case") << "JA" << UiLanguage::English << "en";
        QTest::newRow("white space") << " ja " << UiLanguage::English << "en";
        QTest::newRow("unknown code") << "fr" << UiLanguage::English << "en";
    }

    void savedLanguage()
    {
        QFETCH(QString, stored);
        QFETCH(UiLanguage, expected);
        QFETCH(QString, storedAfterStart);
        storeLanguage(stored);
        UiLanguageManager manager(qApp);
        // Has to be asked before loadSaved(), which replaces an unknown code in the store.
        QCOMPARE(manager.savedLanguage(), expected);
        QVERIFY(manager.loadSaved());
        QCOMPARE(manager.currentLanguage(), expected);
        QCOMPARE(storedLanguage(), storedAfterStart);
        // The expected code serves twice, since runtime.language translates to the same "en" or
        // "ja" that is stored.
        QCOMPARE(qtTrId("runtime.language"), storedAfterStart);
    }

    void switchingReloadsAndAnnounces()
    {
        UiLanguageManager manager(qApp);
        QSignalSpy changed(&manager, &UiLanguageManager::languageChanged);
        QVERIFY(manager.setLanguage(UiLanguage::Japanese));
        QCOMPARE(storedLanguage(), QStringLiteral("ja"));
        QCOMPARE(qtTrId("runtime.language"), QStringLiteral("ja"));

        // The same language again runs every step again.
        storeLanguage(QStringLiteral("en"));
        // The store was just set to "en" without the manager knowing, so finding "ja" again below
        // proves that a repeated call writes and announces instead of returning early.
        QVERIFY(manager.setLanguage(UiLanguage::Japanese));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).first().value<UiLanguage>(), UiLanguage::Japanese);
        QCOMPARE(storedLanguage(), QStringLiteral("ja"));

        QVERIFY(manager.setLanguage(UiLanguage::English));
        QCOMPARE(qtTrId("runtime.language"), QStringLiteral("en"));
        QCOMPARE(manager.currentLanguage(), UiLanguage::English);
    }

    // Qt's own dialogs (the file dialog, the standard buttons of a question) speak the chosen
    // language with the program's texts, and English again after a switch back.
    void qtsOwnTextsFollowTheLanguage()
    {
        // This file belongs to the Qt installation, not to the program's resources. Without it the
        // checks below would fail for a reason that has nothing to do with the manager.
        QVERIFY2(QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm")),
                 "Qt's Japanese texts are missing: scripts/bootstrap installs qt6-translations-l10n");
        // These look the text up at each call. QCoreApplication::translate returns the source text
        // when no installed translator has it, so "Look in:" coming back means that no Japanese Qt
        // texts are active.
        const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
        const auto discard = [] { return QCoreApplication::translate("QPlatformTheme", "Discard"); };
        {
            UiLanguageManager manager(qApp);
            QVERIFY(manager.setLanguage(UiLanguage::Japanese));
            QVERIFY2(lookIn() != QStringLiteral("Look in:"), qPrintable(lookIn()));
            QVERIFY2(discard() != QStringLiteral("Discard"), qPrintable(discard()));
            QCOMPARE(qtTrId("runtime.language"), QStringLiteral("ja"));
            QVERIFY(manager.setLanguage(UiLanguage::English));
            QCOMPARE(lookIn(), QStringLiteral("Look in:"));
            // Japanese is chosen once more so that the manager is destroyed with Qt's Japanese
            // texts installed; in English the check after the block would prove nothing.
            QVERIFY(manager.setLanguage(UiLanguage::Japanese));
        }
        QCOMPARE(lookIn(), QStringLiteral("Look in:"));
    }

    void destructionRemovesTheTranslation()
    {
        {
            UiLanguageManager manager(qApp);
            QVERIFY(manager.setLanguage(UiLanguage::Japanese));
            QCOMPARE(qtTrId("runtime.language"), QStringLiteral("ja"));
        }
        // qtTrId returns the ID itself when no translator knows it, so this result means that none
        // is left installed.
        QCOMPARE(qtTrId("runtime.language"), QStringLiteral("runtime.language"));
    }

    void unwritableStoreKeepsTheNewLanguage()
    {
        storeLanguage(QStringLiteral("en"));
        // A settings path below a regular file cannot be written, also not by root.
        QFile blocker(folder->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The property is changed after "en" was stored, so the earlier file stays intact and can
        // be read at the end.
        qApp->setProperty("plovis.settingsFile", folder->filePath(QStringLiteral("blocker/user.ini")));

        UiLanguageManager manager(qApp);
        QSignalSpy changed(&manager, &UiLanguageManager::languageChanged);
        QString error;
        // A failed save makes the call return false, but the switch itself stands: the language is
        // Japanese and was announced once.
        QVERIFY(!manager.setLanguage(UiLanguage::Japanese, &error));
        QCOMPARE(manager.currentLanguage(), UiLanguage::Japanese);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(error, qtTrId("settings.language.save_failed"));
        // If the message had no translation, both sides of the comparison above would be the bare
        // ID and still match; this check rules that out.
        QVERIFY(error != QLatin1String("settings.language.save_failed"));

        // Back to the readable file, which must still hold the old code.
        qApp->setProperty("plovis.settingsFile", folder->filePath(QStringLiteral("user.ini")));
        QCOMPARE(storedLanguage(), QStringLiteral("en"));
    }

    void refusedWithoutApplication()
    {
        // Installs English texts through a working manager, so the end of the test can show that
        // the refused calls left them in place.
        UiLanguageManager english(qApp);
        QVERIFY(english.setLanguage(UiLanguage::English));

        // Without an application there is nothing to install a translator on, so both setting and
        // loading fail, with no signal.
        UiLanguageManager manager(nullptr);
        QSignalSpy changed(&manager, &UiLanguageManager::languageChanged);
        QString error;
        QVERIFY(!manager.setLanguage(UiLanguage::Japanese, &error));
        QCOMPARE(error, QStringLiteral("Unknown display language."));
        QVERIFY(!manager.loadSaved(&error));
        QCOMPARE(manager.currentLanguage(), UiLanguage::English);
        QCOMPARE(changed.count(), 0);

        // 7 is not in the language table. The refusal must hold for a manager with an application
        // too, and leave its current language alone.
        QVERIFY(!english.setLanguage(static_cast<UiLanguage>(7), &error));
        QCOMPARE(error, QStringLiteral("Unknown display language."));
        QCOMPARE(english.currentLanguage(), UiLanguage::English);
        QCOMPARE(qtTrId("runtime.language"), QStringLiteral("en"));
    }

    void missingTranslationChangesNothing()
    {
        UiLanguageManager manager(qApp);
        QVERIFY(manager.setLanguage(UiLanguage::Japanese));
        storeLanguage(QStringLiteral("ja"));
        QSignalSpy changed(&manager, &UiLanguageManager::languageChanged);
        plovis::test::LogCapture log;

        // Both resources have to go, because each carries the English texts; with one left,
        // loading would fall back to English and succeed.
        Q_CLEANUP_RESOURCE(orvane_translations);
        Q_CLEANUP_RESOURCE(english_only);
        QString error;
        const bool loaded = manager.loadSaved(&error);
        // Registered again before the first QVERIFY: a failing check returns from the function at
        // once and would leave the later tests without translations.
        Q_INIT_RESOURCE(english_only);
        Q_INIT_RESOURCE(orvane_translations);

        QVERIFY(!loaded);
        // The log names the Japanese file and the error the English one, because the saved
        // language is tried first and English after it. The message is compared in Japanese, as
        // those texts are still installed.
        QCOMPARE(error, qtTrId("settings.language.load_failed").arg(QStringLiteral(":/i18n/plovis_en.qm")));
        QVERIFY(log.contains(QStringLiteral("READ_SOURCE translation :/i18n/plovis_ja.qm loaded= false")));
        QCOMPARE(manager.currentLanguage(), UiLanguage::Japanese);
        QCOMPARE(qtTrId("runtime.language"), QStringLiteral("ja"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(storedLanguage(), QStringLiteral("ja"));
    }

    // A fallback counts as success: no error remains, one change is announced, and the store is
    // rewritten from "ja" to "en", so the next start asks for English.
    void missingJapaneseFallsBackToEnglish()
    {
        storeLanguage(QStringLiteral("ja"));
        UiLanguageManager manager(qApp);
        QSignalSpy changed(&manager, &UiLanguageManager::languageChanged);

        // Only the English copy carried by this test remains.
        Q_CLEANUP_RESOURCE(orvane_translations);
        QString error = QStringLiteral("stale");
        const bool loaded = manager.loadSaved(&error);
        Q_INIT_RESOURCE(orvane_translations);

        QVERIFY(loaded);
        QVERIFY(error.isEmpty());
        QCOMPARE(manager.currentLanguage(), UiLanguage::English);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(storedLanguage(), QStringLiteral("en"));
        QCOMPARE(qtTrId("runtime.language"), QStringLiteral("en"));
    }

private:
    // Owns the directory of the running test; the settings path points into it, so it has to
    // outlive the managers.
    std::unique_ptr<QTemporaryDir> folder;
};

PLOVIS_TEST_GUILESS_MAIN(TestUiLanguageManager)
#include "tst_uilanguagemanager.moc"
