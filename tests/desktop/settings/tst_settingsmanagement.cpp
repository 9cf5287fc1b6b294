// The shortcut keys page and the Save / Reset page of the settings dialog: loading, defaults,
// saving and conflicts of the shortcut table, hostile stored bindings, the reset of every
// transferable key (and its failures, which keep every key), the export and import requests,
// and a language change that keeps what the operator entered.

#include "settings/widgets/controllersettingsdialog.h"
#include "settings/widgets/gpusettingscard.h"
#include "settings/widgets/settingsmanagementpage.h"
#include "settings/widgets/shortcutsettingspage.h"
#include "app/settingsstore.h"
#include "operations/widgets/shortcutbindings.h"
#include "settings/transfer/settingstransfer.h"
#include "settingstestfiles.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

namespace {

using settings_test::child;
using settings_test::fileBytes;
using settings_test::writeFileBytes;

QKeySequenceEdit* editor(const QObject& page, const QString& id, int slot)
{
    return child<QKeySequenceEdit>(page, QStringLiteral("shortcut_%1_%2").arg(id).arg(slot).toLatin1().constData());
}

QString keyText(const QObject& page, const QString& id, int slot)
{
    QKeySequenceEdit* edit = editor(page, id, slot);
    return edit ? edit->keySequence().toString(QKeySequence::PortableText) : QStringLiteral("<none>");
}

// Every key of the store with its value as the file reads it.
QMap<QString, QVariant> storedValues()
{
    QSettings store(settingsFilePath(), QSettings::IniFormat);
    QMap<QString, QVariant> values;
    for (const QString& key : store.allKeys())
        values.insert(key, store.value(key));
    return values;
}

QJsonObject storedBindings()
{
    QSettings store(settingsFilePath(), QSettings::IniFormat);
    return QJsonObject::fromVariantMap(store.value(QLatin1String(shortcutBindingsSettingsKey)).toMap());
}

// The catalogue defaults of the table's rows (the catalogue has actions the table does not show).
QJsonObject tableDefaults(const ShortcutSettingsPage& page)
{
    const QJsonObject defaults = defaultShortcutBindings();
    QJsonObject rows;
    for (const QString& id : page.tableBindings().keys())
        rows.insert(id, defaults.value(id));
    return rows;
}

// "Id:slot=Key" edits, an empty key clearing that editor.
void applyEdits(const QObject& page, const QStringList& edits)
{
    for (const QString& edit : edits) {
        const QString target = edit.section(QLatin1Char('='), 0, 0);
        QKeySequenceEdit* box = editor(page, target.section(QLatin1Char(':'), 0, 0), target.section(QLatin1Char(':'), 1).toInt());
        QVERIFY(box);
        box->setKeySequence(QKeySequence::fromString(edit.section(QLatin1Char('='), 1), QKeySequence::PortableText));
    }
}

} // namespace

class TestSettingsManagement : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english_);
        ControllerSettingsDialog::setAudioDeviceListProgramForTests(QStringLiteral("/nonexistent/list-program"));
    }

    void init()
    {
        path_ = settingsFilePath();
        QFile::remove(path_);
    }

    void cleanup()
    {
        setSettingsApplyFaultForTests({});
        QFile::remove(path_);
    }

    void tableRowsLabelsAndEditors()
    {
        ShortcutSettingsPage page;
        auto* table = child<QTableWidget>(page, "shortcutBindingsTable");
        QCOMPARE(table->rowCount(), 64);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Key 1"));
        QCOMPARE(table->item(0, 0)->text(), qtTrId("settings.shortcuts.AddFile"));
        QCOMPARE(table->item(2, 0)->text(), QStringLiteral("ON AIR selected clip"));
        QCOMPARE(table->item(0, 0)->flags(), Qt::ItemIsEnabled);
        // SelectItem1 and ActivatePlaylist1 follow the fades; the rest of the id is the number.
        const QList<QTableWidgetItem*> select = table->findItems(QStringLiteral("Select clip 1"), Qt::MatchExactly);
        QCOMPARE(select.size(), 1);
        QCOMPARE(table->item(select.first()->row() + 1, 0)->text(), QStringLiteral("Activate playlist 1"));
        QKeySequenceEdit* take = editor(page, QStringLiteral("TakeOnAir"), 2);
        QCOMPARE(table->cellWidget(2, 2), take);
        QCOMPARE(take->accessibleName(), QStringLiteral("ON AIR selected clip 2"));
        QVERIFY(take->isClearButtonEnabled());
        QCOMPARE(take->findChild<QLineEdit*>()->placeholderText(), QStringLiteral("Press a key"));
        // No stored bindings: the catalogue defaults, a row without one empty, the status clear.
        const QJsonObject defaults = defaultShortcutBindings();
        const QJsonObject shown = page.tableBindings();
        QCOMPARE(shown.size(), 64);
        for (auto it = shown.begin(); it != shown.end(); ++it)
            QCOMPARE(it.value().toArray(), defaults.value(it.key()).toArray());
        QVERIFY(child<QLabel>(page, "languageStatusLabel")->text().isEmpty());
        QVERIFY(!QFileInfo::exists(path_)); // opening writes nothing
    }

    // A second key press in one editor starts a new combination instead of a sequence of two.
    void anEditorHoldsOneCombination()
    {
        ShortcutSettingsPage page;
        QKeySequenceEdit* edit = editor(page, QStringLiteral("TakeOnAir"), 1);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_F9);
        QCOMPARE(edit->keySequence(), QKeySequence(Qt::Key_F9));
        QTest::keyClick(edit, Qt::Key_F7, Qt::ControlModifier);
        QCOMPARE(edit->keySequence(), QKeySequence(Qt::ControlModifier | Qt::Key_F7));
        QCOMPARE(edit->keySequence().count(), 1);
    }

    void saveAndReload_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("reloadedKey1");
        QTest::addColumn<QString>("reloadedKey2");

        QTest::newRow("key 2 alone moves to key 1")
            << QStringList{"TakeOnAir:1=", "TakeOnAir:2=F9"} << true << "Shortcuts saved and applied." << "F9" << "";
        QTest::newRow("both cleared disables the action")
            << QStringList{"TakeOnAir:1=", "TakeOnAir:2="} << true << "Shortcuts saved and applied." << "" << "";
        QTest::newRow("a duplicate names both rows")
            << QStringList{"TakeOnAir:1=F9", "OffAir:1=F9"} << false
            << "Duplicate, reserved or invalid key. Not saved: ON AIR selected clip / OFF AIR : F9" << "" << "";
        QTest::newRow("a reserved key names the row")
            << QStringList{"TakeOnAir:2=Ctrl+Up"} << false
            << "Duplicate, reserved or invalid key. Not saved: ON AIR selected clip / reserved : Ctrl+Up" << "" << "";
    }

    void saveAndReload()
    {
        QFETCH(QStringList, edits);
        QFETCH(bool, stored);
        QFETCH(QString, status);
        QFETCH(QString, reloadedKey1);
        QFETCH(QString, reloadedKey2);
        writeFileBytes(path_, "[custom]\nkept=1\n");
        const QByteArray before = fileBytes(path_);
        ShortcutSettingsPage page;
        QSignalSpy changed(&page, &ShortcutSettingsPage::shortcutsChanged);
        applyEdits(page, edits);
        child<QPushButton>(page, "saveShortcutsButton")->click();
        auto* label = child<QLabel>(page, "languageStatusLabel");
        if (!stored) {
            QCOMPARE(label->text(), status);
            QCOMPARE(changed.size(), 0);
            QCOMPARE(fileBytes(path_), before);
            // The table keeps what was entered.
            QCOMPARE(keyText(page, edits.first().section(QLatin1Char(':'), 0, 0),
                             edits.first().section(QLatin1Char(':'), 1).section(QLatin1Char('='), 0, 0).toInt()),
                     edits.first().section(QLatin1Char('='), 1));
            return;
        }
        QCOMPARE(label->text(), status);
        QCOMPARE(changed.size(), 1);
        QJsonArray expected;
        if (!reloadedKey1.isEmpty())
            expected.append(reloadedKey1);
        QCOMPARE(storedBindings().value(QStringLiteral("TakeOnAir")).toArray(), expected);
        QCOMPARE(storedValues().value(QStringLiteral("custom/kept")).toString(), QStringLiteral("1"));
        ShortcutSettingsPage reopened;
        QCOMPARE(keyText(reopened, QStringLiteral("TakeOnAir"), 1), reloadedKey1);
        QCOMPARE(keyText(reopened, QStringLiteral("TakeOnAir"), 2), reloadedKey2);
        QVERIFY(child<QLabel>(reopened, "languageStatusLabel")->text().isEmpty());
    }

    void restoreDefaultsStoresNothing()
    {
        writeFileBytes(path_, "[shortcuts]\nbindings=@Variant(\\0\\0\\0\\b\\0\\0\\0\\0)\n");
        ShortcutSettingsPage page;
        applyEdits(page, {"TakeOnAir:1=F9"});
        const QByteArray before = fileBytes(path_);
        QSignalSpy changed(&page, &ShortcutSettingsPage::shortcutsChanged);
        child<QPushButton>(page, "resetShortcutsButton")->click();
        QCOMPARE(page.tableBindings(), tableDefaults(page));
        QCOMPARE(child<QLabel>(page, "languageStatusLabel")->text(), QStringLiteral("Defaults loaded. Save to apply."));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(fileBytes(path_), before);
    }

    // Stored values the reader refuses: the table shows the defaults, the status stays empty and
    // the file is untouched until a save, which stores the table.
    void hostileStoredBindings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("no map") << QVariant(QStringLiteral("F9"));
        QTest::newRow("three keys") << QVariant(QVariantMap{{"TakeOnAir", QStringList{"F1", "F2", "F3"}}});
        QTest::newRow("an unknown id") << QVariant(QVariantMap{{"NoSuchAction", QStringList{"F9"}}});
        QTest::newRow("JSON text") << QVariant(QStringLiteral("{\"TakeOnAir\":[\"F9\"]}"));
    }

    void hostileStoredBindings()
    {
        QFETCH(QVariant, stored);
        {
            QSettings store(path_, QSettings::IniFormat);
            store.setValue(QLatin1String(shortcutBindingsSettingsKey), stored);
        }
        const QByteArray before = fileBytes(path_);
        ShortcutSettingsPage page;
        QCOMPARE(page.tableBindings(), tableDefaults(page));
        QVERIFY(child<QLabel>(page, "languageStatusLabel")->text().isEmpty());
        page.reloadShortcutTable();
        QCOMPARE(fileBytes(path_), before);
        applyEdits(page, {"TakeOnAir:1=F9"});
        page.saveShortcutBindings();
        QCOMPARE(child<QLabel>(page, "languageStatusLabel")->text(), QStringLiteral("Shortcuts saved and applied."));
        QCOMPARE(storedBindings(), page.tableBindings());
    }

    // A save goes through the whole-settings snapshot: every transferable key is written again
    // (one the file holds in a form the program does not read as the default it read as), and
    // keys outside the transfer stay as they were.
    void aSaveRewritesOnlyTransferableKeys()
    {
        writeFileBytes(path_, "[playlist]\nautoSelectNextItemAfterOnAir=maybe\n"
                              "[performance]\nprioritizePlayout=false\n[audio]\nrouting=kept-as-is\n"
                              "[custom]\nunknown=42\n");
        ShortcutSettingsPage page;
        page.saveShortcutBindings();
        const QMap<QString, QVariant> after = storedValues();
        QCOMPARE(after.value(QStringLiteral("playlist/autoSelectNextItemAfterOnAir")).toString(), QStringLiteral("false"));
        QCOMPARE(after.value(QStringLiteral("performance/prioritizePlayout")).toString(), QStringLiteral("false"));
        QCOMPARE(after.value(QStringLiteral("audio/routing")).toString(), QStringLiteral("kept-as-is"));
        QCOMPARE(after.value(QStringLiteral("custom/unknown")).toString(), QStringLiteral("42"));
        QCOMPARE(after.size(), settingsTransferKeys().size() - 1 + 3); // the test pattern list stays absent
    }

    void failedSaveOrResetKeepsEveryKey_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::addColumn<bool>("fifo");
        QTest::newRow("save, store fails after the write") << false << false;
        QTest::newRow("save, settings file swapped for a FIFO") << false << true;
        QTest::newRow("reset, store fails after the write") << true << false;
        QTest::newRow("reset, settings file swapped for a FIFO") << true << true;
    }

    void failedSaveOrResetKeepsEveryKey()
    {
        QFETCH(bool, reset);
        QFETCH(bool, fifo);
        {
            QSettings store(path_, QSettings::IniFormat);
            store.setValue(QStringLiteral("onAir/disableFtbButton"), true);
            store.setValue(QLatin1String(shortcutBindingsSettingsKey), QVariantMap{{"TakeOnAir", QStringList{"F9"}}});
            store.setValue(QStringLiteral("video/gpuAdapterId"), QStringLiteral("simulated-1"));
            store.setValue(QStringLiteral("custom/unknown"), 42);
        }
        const QMap<QString, QVariant> before = storedValues();
        const QString aside = path_ + QStringLiteral(".aside");
        QFile::remove(aside);
        ControllerSettingsDialog dialog(nullptr, nullptr);
        QSignalSpy replaced(&dialog, &ControllerSettingsDialog::settingsReplaced);
        QSignalSpy changed(&dialog, &ControllerSettingsDialog::shortcutsChanged);
        if (fifo) {
            QVERIFY(QFile::rename(path_, aside));
            QCOMPARE(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
        } else {
            setSettingsApplyFaultForTests([] { return true; });
        }
        auto* shortcutStatus = child<QLabel>(*dialog.shortcutPage(), "languageStatusLabel");
        if (reset) {
            child<QPushButton>(dialog, "resetSettingsButton")->click();
            QCOMPARE(dialog.managementPage()->statusText(), QStringLiteral(
                "Could not save or restore settings. Check the file format and write permissions."));
        } else {
            applyEdits(*dialog.shortcutPage(), {"TakeOnAir:1=F8"});
            child<QPushButton>(dialog, "saveShortcutsButton")->click();
            QCOMPARE(shortcutStatus->text(), qtTrId("settings.manage.failed"));
        }
        QCOMPARE(replaced.size(), 0);
        QCOMPARE(changed.size(), 0);
        if (fifo) {
            QVERIFY(!QFileInfo(path_).isFile());
            QVERIFY(QFile::remove(path_));
            QVERIFY(QFile::rename(aside, path_));
        }
        QCOMPARE(storedValues(), before);
        // Nothing reloaded: the table keeps the edit of a failed save, a failed reset its F9.
        QCOMPARE(keyText(*dialog.shortcutPage(), QStringLiteral("TakeOnAir"), 1), reset ? QStringLiteral("F9") : QStringLiteral("F8"));
    }

    void resetGivesDefaultsAndKeepsOtherKeys()
    {
        {
            QSettings store(path_, QSettings::IniFormat);
            store.setValue(QLatin1String(shortcutBindingsSettingsKey), QVariantMap{{"TakeOnAir", QStringList{"F9"}}});
            store.setValue(QStringLiteral("video/gpuAdapterId"), QStringLiteral("simulated-1"));
            store.setValue(QStringLiteral("video/softwareDecoding"), true);
            store.setValue(QStringLiteral("performance/prioritizePlayout"), false);
            store.setValue(QStringLiteral("audio/routing"), QStringLiteral("kept-as-is"));
            store.setValue(QStringLiteral("player/fadeToBackground"), true);
        }
        ControllerSettingsDialog dialog(nullptr, nullptr);
        auto* adapter = child<QComboBox>(dialog, "gpuAdapterComboBox");
        QVERIFY(adapter->currentData().toString() == QStringLiteral("simulated-1"));
        QCOMPARE(keyText(*dialog.shortcutPage(), QStringLiteral("TakeOnAir"), 1), QStringLiteral("F9"));
        QSignalSpy replaced(&dialog, &ControllerSettingsDialog::settingsReplaced);
        QSignalSpy changed(&dialog, &ControllerSettingsDialog::shortcutsChanged);
        QVERIFY(dialog.selectPage(QStringLiteral("save_reset")));
        child<QPushButton>(dialog, "resetSettingsButton")->click();
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(dialog.managementPage()->statusText(), QStringLiteral("Settings have been reset."));
        QCOMPARE(dialog.shortcutPage()->tableBindings(), tableDefaults(*dialog.shortcutPage()));
        QCOMPARE(adapter->currentIndex(), 0);
        QVERIFY(adapter->currentData().toString().isEmpty());
        const QMap<QString, QVariant> after = storedValues();
        QVERIFY(!after.contains(QLatin1String(shortcutBindingsSettingsKey)));
        QVERIFY(!after.contains(QStringLiteral("video/gpuAdapterId")));
        QVERIFY(!after.contains(QStringLiteral("player/fadeToBackground")));
        QCOMPARE(after.value(QStringLiteral("performance/prioritizePlayout")).toString(), QStringLiteral("false"));
        QCOMPARE(after.value(QStringLiteral("audio/routing")).toString(), QStringLiteral("kept-as-is"));
    }

    void exportAndImportOnlyAsk()
    {
        writeFileBytes(path_, "[custom]\nunknown=42\n");
        const QByteArray before = fileBytes(path_);
        ControllerSettingsDialog dialog(nullptr, nullptr);
        QSignalSpy exports(&dialog, &ControllerSettingsDialog::exportSettingsRequested);
        QSignalSpy imports(&dialog, &ControllerSettingsDialog::importSettingsRequested);
        child<QPushButton>(dialog, "exportSettingsButton")->click();
        child<QPushButton>(dialog, "importSettingsButton")->click();
        QCOMPARE(exports.size(), 1);
        QCOMPARE(imports.size(), 1);
        QVERIFY(dialog.managementPage()->statusText().isEmpty());
        dialog.setManageStatusText(QStringLiteral("Settings exported."));
        QCOMPARE(dialog.managementPage()->statusText(), QStringLiteral("Settings exported."));
        QCOMPARE(fileBytes(path_), before);
    }

    void aLanguageChangeKeepsKeysAndStatusTexts()
    {
        ControllerSettingsDialog dialog(nullptr, nullptr);
        ShortcutSettingsPage* page = dialog.shortcutPage();
        child<QPushButton>(*page, "resetShortcutsButton")->click();
        applyEdits(*page, {"TakeOnAir:2=F9"});
        dialog.setManageStatusText(QStringLiteral("Settings exported."));
        auto* table = child<QTableWidget>(*page, "shortcutBindingsTable");
        const QString shortcutStatus = child<QLabel>(*page, "languageStatusLabel")->text();
        QTranslator japanese;
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&japanese);
        QTRY_COMPARE(table->item(2, 0)->text(), QStringLiteral("選択したクリップを ON AIR"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("キー 1"));
        QCOMPARE(editor(*page, QStringLiteral("TakeOnAir"), 2)->accessibleName(), QStringLiteral("選択したクリップを ON AIR 2"));
        QCOMPARE(child<QPushButton>(*page, "saveShortcutsButton")->text(), QStringLiteral("保存して適用"));
        QCOMPARE(child<QPushButton>(dialog, "resetSettingsButton")->text(), QStringLiteral("リセット"));
        QCOMPARE(keyText(*page, QStringLiteral("TakeOnAir"), 2), QStringLiteral("F9"));
        QCOMPARE(child<QLabel>(*page, "languageStatusLabel")->text(), shortcutStatus);
        QCOMPARE(dialog.managementPage()->statusText(), QStringLiteral("Settings exported."));
        QCoreApplication::removeTranslator(&japanese);
        QTRY_COMPARE(table->item(2, 0)->text(), QStringLiteral("ON AIR selected clip"));
    }

private:
    QString path_;
    QTranslator english_;
};

PLOVIS_TEST_MAIN(TestSettingsManagement)
#include "tst_settingsmanagement.moc"
