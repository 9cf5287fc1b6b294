// The sync settings page offscreen against the isolated settings file: Set and Apply with their
// refusals, the key derived off the GUI thread (a page closed meanwhile), stored values shown as
// they read and never written back, the enabling rule, the folder choice, the live status line
// and both languages.
#include "sync/widgets/syncsettingspage.h"

#include "app/settingsstore.h"
#include "platform/secrets/usersecrets.h"
#include "sync/synckeys.h"
#include "sync/synckeystore.h"
#include "sync/syncsettings.h"
#include "support/testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTranslator>

#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>

using plovis::sync::SyncSecret;

namespace {

// Looks up a widget by object name and type anywhere below the page. The object names are the
// contract between the page and these tests: renaming one in the page turns the lookup into a null
// result, and the warning then says which name is gone. T may be a base class, so child<QWidget>
// finds a combo box or a button as well.
template <typename T>
T* child(const QWidget& page, const char* name)
{
    T* found = page.findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// A missing file and an empty one both give an empty array, so a before/after comparison also
// holds when the file did not exist at either time.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The status line: the one word-wrapped label with the "status" role.
QLabel* statusLabel(const QWidget& page)
{
    for (QLabel* label : page.findChildren<QLabel*>()) {
        // A label without the property returns an invalid variant, which converts to an empty byte
        // array and so never matches.
        if (label->property("settingsRole").toByteArray() == "status")
            return label;
    }
    qWarning("no status label");
    return nullptr;
}

// Holds the derivation on its pool thread until released; records the thread it ran on.
struct HeldDerivation
{
    // Both semaphores start at zero. The worker raises started once it is inside the derivation,
    // then blocks on release until the test lets it go, which gives the test a stretch of time in
    // which the derivation is certainly still running.
    QSemaphore started;
    QSemaphore release;
    std::atomic<QThread*> thread{nullptr};

    std::function<SyncSecret(const QString&)> function()
    {
        // The lambda captures this, so the struct has to outlive every call made through the
        // returned function.
        return [this](const QString& passPhrase) {
            // Stored before started is released, so a test that has acquired started reads the
            // worker's thread and not the initial null.
            thread = QThread::currentThread();
            started.release();
            release.acquire();
            // The real derivation runs after the hold, so the stored key can be compared with
            // deriveSyncKey() of the same phrase.
            return plovis::sync::deriveSyncKey(passPhrase);
        };
    }
};

} // namespace

// Each data row runs between init() and cleanup(), so it starts without a settings file and with
// the page's test hooks reset. The hooks are static and the file path is an application property,
// so both would otherwise carry over from one test to the next.
class TestSyncSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void setPassPhrase_data();
    void setPassPhrase();
    void setDerivesOffTheGuiThreadUnderWaitCursor();
    void closedPageTakesNoLateResult();
    void failedKeyStoreSaysSo();

    void apply_data();
    void apply();
    void outOfRangeValuesShownClampedAndNeverWrittenBack();
    void enablingRule_data();
    void enablingRule();
    void folderChoice_data();
    void folderChoice();

    void liveStatus();
    void retranslation_data();
    void retranslation();

private:
    // Resolved once, before any test redirects the settings file. It therefore keeps naming the
    // isolated file even while plovis.settingsFile points elsewhere.
    QString path_;
    // A member because installTranslator() does not take ownership: the translator has to live as
    // long as the tests that compare English texts.
    QTranslator english_;
};

void TestSyncSettingsPage::initTestCase()
{
    // Without a loaded catalogue qtTrId() returns the id itself, and the literal English texts
    // expected further down would not appear.
    QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english_);
    path_ = settingsFilePath();
    QVERIFY(!path_.isEmpty());
}

void TestSyncSettingsPage::init()
{
    QFile::remove(path_);
    // QFile does not create missing folders, and one test writes the settings file directly.
    QDir().mkpath(QFileInfo(path_).absolutePath());
}

void TestSyncSettingsPage::cleanup()
{
    SyncSettingsPage::setKeyDerivationForTests({});
    SyncSettingsPage::setKeyProtectorForTests(nullptr);
    qApp->setProperty("plovis.settingsFile", QVariant());
    // The order matters: first the pool tasks finish, then the events they queued for the GUI
    // thread are delivered, and only then can the cursor be judged. The file is removed after
    // that, so a key written late by a task does not survive into the next row.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QFile::remove(path_);
}

void TestSyncSettingsPage::setPassPhrase_data()
{
    QTest::addColumn<QString>("keyBefore");   // pass phrase stored first ("" none)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("statusId");
    QTest::addColumn<bool>("fieldKeepsText");
    QTest::addColumn<QString>("keyAfter");    // pass phrase whose key is stored after ("" none)

    // The limit is eight characters, so seven is the nearest refusal and the eight-character row
    // below the nearest acceptance. A refused text stays in the field, where it can be completed.
    QTest::newRow("7 characters refused") << "" << "abcdefg" << "settings.sync.passphrase_short" << true << "";
    QTest::newRow("7 characters keep the stored key")
        << "old phrase 1" << "abcdefg" << "settings.sync.passphrase_short" << true << "old phrase 1";
    QTest::newRow("1 character refused") << "" << "x" << "settings.sync.passphrase_short" << true << "";
    QTest::newRow("8 characters stored") << "" << "abcdefgh" << "settings.sync.passphrase_saved" << false << "abcdefgh";
    QTest::newRow("8 characters replace the stored key")
        << "old phrase 1" << "abcdefgh" << "settings.sync.passphrase_saved" << false << "abcdefgh";
    // Blanks are part of the pass phrase: not trimmed, so 8 characters with them.
    QTest::newRow("blanks count, untrimmed") << "" << "  abcd  " << "settings.sync.passphrase_saved" << false
                                             << "  abcd  ";
    // Seven characters outside the basic plane are fourteen UTF-16 units, still seven characters.
    QTest::newRow("7 astral characters refused")
        << "" << QString::fromUtf8("\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605\U0001F606")
        << "settings.sync.passphrase_short" << true << "";
    // An empty text is not measured against the minimum length. It means removal, reports the
    // saved message, and succeeds even when there was no key to remove, as the next row shows.
    QTest::newRow("empty removes the key") << "old phrase 1" << "" << "settings.sync.passphrase_saved" << false << "";
    QTest::newRow("empty without a key") << "" << "" << "settings.sync.passphrase_saved" << false << "";
}

void TestSyncSettingsPage::setPassPhrase()
{
    QFETCH(QString, keyBefore);
    QFETCH(QString, typed);
    QFETCH(QString, statusId);
    QFETCH(bool, fieldKeepsText);
    QFETCH(QString, keyAfter);
    // Stored before the page is built, so the page starts with a key already in place.
    if (!keyBefore.isEmpty())
        QVERIFY(plovis::sync::storeSyncPassphrase(keyBefore));

    SyncSettingsPage page;
    QSignalSpy stored(&page, &SyncSettingsPage::passPhraseStored);
    // The pass phrase field and its button are enabled only while sync is on, and click() on a
    // disabled button does nothing.
    child<QCheckBox>(page, "syncEnabled")->setChecked(true);
    auto* field = child<QLineEdit>(page, "syncPassphrase");
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    field->setText(typed);
    child<QPushButton>(page, "syncSetPassphrase")->click();
    // Only an accepted text leads to the signal, so the refused rows must not wait for it. The
    // isEmpty() test covers a signal that already came during click(): waiting then would be for a
    // second one and would time out.
    if (!fieldKeepsText && stored.isEmpty())
        QVERIFY(stored.wait(10000));
    QTRY_VERIFY(!page.isStoringKey());

    QCOMPARE(statusLabel(page)->text(), qtTrId(statusId.toLatin1().constData()));
    QCOMPARE(field->text(), fieldKeepsText ? typed : QString());
    const SyncSecret key = plovis::sync::loadSyncKey();
    const QString keyLabel = child<QLabel>(page, "syncKeyFingerprint")->text();
    if (keyAfter.isEmpty()) {
        QVERIFY(key.isEmpty());
        QCOMPARE(keyLabel, QStringLiteral("No passphrase"));
    } else {
        QVERIFY(key == plovis::sync::deriveSyncKey(keyAfter));
        // The pattern fixes the form, eight uppercase hex digits after "Key ", and the comparison
        // after it ties those digits to the key that was really stored.
        QVERIFY2(QRegularExpression(QStringLiteral("^Key [0-9A-F]{8}$")).match(keyLabel).hasMatch(), qPrintable(keyLabel));
        QCOMPARE(keyLabel, QStringLiteral("Key ") + plovis::sync::syncKeyFingerprint(key));
    }
    // Neither the pass phrase nor anything of it reaches the page's texts or the file.
    if (typed.trimmed().size() >= 4) {
        for (const QLabel* label : page.findChildren<QLabel*>())
            QVERIFY(!label->text().contains(typed.trimmed()));
        QVERIFY(!fileBytes(path_).contains(typed.trimmed().toUtf8()));
    }
}

void TestSyncSettingsPage::setDerivesOffTheGuiThreadUnderWaitCursor()
{
    HeldDerivation held;
    // Set before the click, so that this derivation runs the held function.
    SyncSettingsPage::setKeyDerivationForTests(held.function());
    SyncSettingsPage page;
    page.show();
    QSignalSpy stored(&page, &SyncSettingsPage::passPhraseStored);
    child<QCheckBox>(page, "syncEnabled")->setChecked(true);
    child<QLineEdit>(page, "syncPassphrase")->setText(QStringLiteral("a long pass phrase"));
    auto* set = child<QPushButton>(page, "syncSetPassphrase");
    set->click();
    // Returns as soon as the worker is inside the derivation, or fails after ten seconds.
    // Everything from here to the release is checked while the key is still being derived.
    QVERIFY(held.started.tryAcquire(1, 10000));
    QVERIFY(held.thread != QThread::currentThread());
    QVERIFY(page.isStoringKey());
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QVERIFY(!set->isEnabled());
    // The field is emptied when the derivation starts, not when it ends, so the phrase does not
    // stay in the widget during the wait.
    QVERIFY(child<QLineEdit>(page, "syncPassphrase")->text().isEmpty());
    // The GUI thread keeps running its events while the key is derived: a timer fires and the
    // other controls still take input.
    bool fired = false;
    QTimer::singleShot(0, &page, [&fired] { fired = true; });
    QTRY_VERIFY(fired);
    QTest::keyClicks(child<QLineEdit>(page, "syncPeerHost"), QStringLiteral("peer"));
    QCOMPARE(child<QLineEdit>(page, "syncPeerHost")->text(), QStringLiteral("peer"));
    // The worker is still blocked, so a signal here would mean that the page reported success
    // before it had a key.
    QCOMPARE(stored.size(), 0);

    held.release.release();
    QVERIFY(stored.wait(10000));
    QCOMPARE(stored.at(0).at(0).toBool(), true);
    // Checked without further waiting: by the time the wait for the signal returns, the page must
    // have left its busy state, restored the cursor and enabled the button again.
    QVERIFY(!page.isStoringKey());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(set->isEnabled());
    QVERIFY(plovis::sync::loadSyncKey() == plovis::sync::deriveSyncKey(QStringLiteral("a long pass phrase")));
}

void TestSyncSettingsPage::closedPageTakesNoLateResult()
{
    HeldDerivation held;
    SyncSettingsPage::setKeyDerivationForTests(held.function());
    // On the heap, because the test deletes the page in the middle of the derivation.
    auto* page = new SyncSettingsPage;
    QPointer<SyncSettingsPage> guard(page);
    child<QCheckBox>(*page, "syncEnabled")->setChecked(true);
    child<QLineEdit>(*page, "syncPassphrase")->setText(QStringLiteral("closed meanwhile"));
    child<QPushButton>(*page, "syncSetPassphrase")->click();
    QVERIFY(held.started.tryAcquire(1, 10000));
    // The worker is still held here, so its result can only arrive after the page is gone.
    delete page;
    // The page gave the cursor back when it went.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    held.release.release();
    // The operator's Set still counts: the key arrives in the file, and nothing touches the page.
    QTRY_VERIFY_WITH_TIMEOUT(!plovis::sync::loadSyncKey().isEmpty(), 10000);
    QVERIFY(plovis::sync::loadSyncKey() == plovis::sync::deriveSyncKey(QStringLiteral("closed meanwhile")));
    QVERIFY(guard.isNull());
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestSyncSettingsPage::failedKeyStoreSaysSo()
{
    // A folder where the settings file should be: the writers refuse it.
    QTemporaryDir folder;
    const QString unusable = folder.filePath(QStringLiteral("as-folder.ini"));
    QVERIFY(QDir().mkpath(unusable));
    // Set before the page is built, so that loading and storing both meet the folder. cleanup()
    // clears the property again.
    qApp->setProperty("plovis.settingsFile", unusable);
    SyncSettingsPage page;
    QSignalSpy stored(&page, &SyncSettingsPage::passPhraseStored);
    child<QCheckBox>(page, "syncEnabled")->setChecked(true);
    child<QLineEdit>(page, "syncPassphrase")->setText(QStringLiteral("a long pass phrase"));
    child<QPushButton>(page, "syncSetPassphrase")->click();
    // A failed store is reported through the same signal as a successful one, with false as its
    // argument. The field is emptied in this case too, and the key label goes on saying that there
    // is no key.
    QVERIFY(stored.wait(10000));
    QCOMPARE(stored.at(0).at(0).toBool(), false);
    QCOMPARE(statusLabel(page)->text(), QStringLiteral("Could not save the settings."));
    QCOMPARE(statusLabel(page)->property("error").toBool(), true);
    QVERIFY(child<QLineEdit>(page, "syncPassphrase")->text().isEmpty());
    QCOMPARE(child<QLabel>(page, "syncKeyFingerprint")->text(), QStringLiteral("No passphrase"));
}

void TestSyncSettingsPage::apply_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("withKey");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("unusableFile");
    QTest::addColumn<QString>("statusId");
    // The "-" also selects the whole expected outcome in apply(): error flag set, no
    // settingsApplied signal and an unchanged file.
    QTest::addColumn<QString>("storedRoot");  // "-" nothing saved; "" stored empty (the default folder)

    // With sync off neither the peer nor the key is required, so an incomplete page can still be
    // saved.
    QTest::newRow("off saves whatever the fields hold")
        << false << "" << false << "/srv/sync" << false << "settings.sync.disabled" << "/srv/sync";
    QTest::newRow("on and complete") << true << "192.168.1.20" << true << "/srv/sync" << false
                                     << "settings.sync.applied" << "/srv/sync";
    QTest::newRow("peer trimmed, complete") << true << "  peer-host  " << true << "/srv/sync" << false
                                            << "settings.sync.applied" << "/srv/sync";
    QTest::newRow("on without a key") << true << "192.168.1.20" << false << "/srv/sync" << false
                                      << "settings.sync.incomplete" << "-";
    QTest::newRow("on without a peer") << true << "" << true << "/srv/sync" << false << "settings.sync.incomplete"
                                       << "-";
    QTest::newRow("on with a blank peer") << true << "   " << true << "/srv/sync" << false
                                          << "settings.sync.incomplete" << "-";
    // The folder is checked even with sync off: these rows are refused although nothing else on
    // the page is required.
    QTest::newRow("relative folder") << false << "" << false << "Media\\Sync" << false
                                     << "settings.sync.absolute_path" << "-";
    QTest::newRow("relative folder with dots") << false << "" << false << "./sync" << false
                                               << "settings.sync.absolute_path" << "-";
    // Qt reads a leading ":/" as a path into the resources compiled into the program, not as a
    // place on disk.
    QTest::newRow("resource path is no folder") << false << "" << false << ":/sync" << false
                                                << "settings.sync.absolute_path" << "-";
    QTest::newRow("blanks only: the default folder, stored empty")
        << false << "" << false << "   " << false << "settings.sync.disabled" << "";
    // Trimming gives "/srv//media/./a/../sync/". Then the double slash collapses, "./" drops out,
    // "a/.." cancels itself and the last slash goes, which leaves "/srv/media/sync".
    QTest::newRow("folder cleaned") << false << "" << false << "  /srv//media/./a/../sync/  " << false
                                    << "settings.sync.disabled" << "/srv/media/sync";
    QTest::newRow("unusable settings file") << false << "" << false << "/srv/sync" << true
                                            << "settings.sync.save_failed" << "-";
}

void TestSyncSettingsPage::apply()
{
    QFETCH(bool, enabled);
    QFETCH(QString, peer);
    QFETCH(bool, withKey);
    QFETCH(QString, folder);
    QFETCH(bool, unusableFile);
    QFETCH(QString, statusId);
    QFETCH(QString, storedRoot);
    if (withKey)
        QVERIFY(plovis::sync::storeSyncPassphrase(QStringLiteral("shared phrase")));
    QTemporaryDir elsewhere;
    const QString unusable = elsewhere.filePath(QStringLiteral("as-folder.ini"));

    SyncSettingsPage page;
    QSignalSpy applied(&page, &SyncSettingsPage::settingsApplied);
    child<QCheckBox>(page, "syncEnabled")->setChecked(enabled);
    child<QComboBox>(page, "syncRole")->setCurrentIndex(1);
    // setText() and setValue() also work on disabled widgets, so the rows with sync off fill in
    // the same values as the others.
    child<QLineEdit>(page, "syncPeerHost")->setText(peer);
    child<QSpinBox>(page, "syncPort")->setValue(50000);
    child<QLineEdit>(page, "syncRoot")->setText(folder);
    child<QCheckBox>(page, "syncAutoSwitcher")->setChecked(true);
    child<QSpinBox>(page, "syncPrimaryInput")->setValue(3);
    child<QSpinBox>(page, "syncSecondaryInput")->setValue(4);
    child<QSpinBox>(page, "syncTransferRate")->setValue(120);
    child<QCheckBox>(page, "syncTransferDuringOnAir")->setChecked(true);
    // The path is switched after the page has loaded and before the click, so only the saving
    // meets the unusable file.
    if (unusableFile) {
        QVERIFY(QDir().mkpath(unusable));
        qApp->setProperty("plovis.settingsFile", unusable);
    }
    // Taken after the key was stored, so for the rows with a key a refused Apply must also leave
    // that key untouched.
    const QByteArray before = fileBytes(path_);
    child<QPushButton>(page, "syncApply")->click();

    // Read directly after the click: unlike Set, Apply finishes before click() returns.
    QCOMPARE(statusLabel(page)->text(), qtTrId(statusId.toLatin1().constData()));
    const bool saved = storedRoot != QLatin1String("-");
    QCOMPARE(statusLabel(page)->property("error").toBool(), !saved);
    QCOMPARE(applied.size(), saved ? 1 : 0);
    if (!saved) {
        QCOMPARE(fileBytes(path_), before);
        return;
    }
    QSettings stored(path_, QSettings::IniFormat);
    QCOMPARE(stored.value("sync/enabled").toBool(), enabled);
    QCOMPARE(stored.value("sync/role").toString(), QStringLiteral("secondary"));
    QCOMPARE(stored.value("sync/peerHost").toString(), peer.trimmed());
    QCOMPARE(stored.value("sync/port").toInt(), 50000);
    QCOMPARE(stored.value("sync/syncRoot").toString(), storedRoot);
    QCOMPARE(stored.value("sync/autoSwitcher").toBool(), true);
    QCOMPARE(stored.value("sync/primaryInput").toInt(), 3);
    QCOMPARE(stored.value("sync/secondaryInput").toInt(), 4);
    QCOMPARE(stored.value("sync/transferRateMBps").toInt(), 120);
    QCOMPARE(stored.value("sync/transferDuringOnAir").toBool(), true);
    // Apply must neither drop a stored key nor create an entry for one that was never set.
    QCOMPARE(stored.contains("sync/key"), withKey);
}

void TestSyncSettingsPage::outOfRangeValuesShownClampedAndNeverWrittenBack()
{
    {
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[sync]\nenabled=true\nrole=Secondary\npeerHost=\"  10.0.0.2  \"\nport=80\nsyncRoot=\n"
                   "autoSwitcher=true\nprimaryInput=65\nsecondaryInput=-3\ntransferRateMBps=0\n"
                   "transferDuringOnAir=true\n");
    }
    const QByteArray bytes = fileBytes(path_);
    // The bytes alone would not reveal a rewrite with identical content, so the modification time
    // is compared as well.
    const QDateTime modified = QFileInfo(path_).lastModified();

    SyncSettingsPage page;
    QSignalSpy applied(&page, &SyncSettingsPage::settingsApplied);
    int asked = 0;
    page.setLiveStatusProvider([&asked] {
        ++asked;
        return QStringLiteral("SYNC lead (Primary)");
    });
    page.show();
    QCOMPARE(child<QComboBox>(page, "syncRole")->currentIndex(), 0);
    QCOMPARE(child<QLineEdit>(page, "syncPeerHost")->text(), QStringLiteral("10.0.0.2"));
    QCOMPARE(child<QSpinBox>(page, "syncPort")->value(), 47810);
    QCOMPARE(child<QLineEdit>(page, "syncRoot")->text(), QDir::toNativeSeparators(plovis::sync::defaultSyncMediaFolder()));
    QCOMPARE(child<QSpinBox>(page, "syncPrimaryInput")->value(), 64);
    QCOMPARE(child<QSpinBox>(page, "syncSecondaryInput")->value(), 1);
    QCOMPARE(child<QSpinBox>(page, "syncTransferRate")->value(), 1);

    // Refreshes of every kind: reload, retranslation, and several live status ticks.
    page.reload();
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&page, &change);
    const int askedBefore = asked;
    // Two more calls than before prove that the timer ticked after the language change. The page
    // has to be shown for this, since the provider is not asked while it is hidden.
    QTRY_VERIFY_WITH_TIMEOUT(asked >= askedBefore + 2, 5000);
    page.reload();
    QCOMPARE(child<QSpinBox>(page, "syncTransferRate")->value(), 1);
    QCOMPARE(applied.size(), 0);
    QCOMPARE(fileBytes(path_), bytes);
    QCOMPARE(QFileInfo(path_).lastModified(), modified);
}

void TestSyncSettingsPage::enablingRule_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("autoSwitcher");
    QTest::newRow("off") << false << false;
    QTest::newRow("off, switcher box ticked") << false << true;
    QTest::newRow("on") << true << false;
    QTest::newRow("on with the switcher") << true << true;
}

void TestSyncSettingsPage::enablingRule()
{
    QFETCH(bool, enabled);
    QFETCH(bool, autoSwitcher);
    SyncSettingsPage page;
    // The switcher box is set first and the sync box last, so the input fields must take the
    // switcher's state into account when sync is switched on.
    child<QCheckBox>(page, "syncAutoSwitcher")->setChecked(autoSwitcher);
    child<QCheckBox>(page, "syncEnabled")->setChecked(enabled);
    for (const char* name : {"syncRole", "syncPeerHost", "syncPort", "syncPassphrase", "syncSetPassphrase", "syncRoot",
                             "syncAutoSwitcher", "syncTransferRate", "syncTransferDuringOnAir"})
        QVERIFY2(child<QWidget>(page, name)->isEnabled() == enabled, name);
    QPushButton* browse = nullptr;
    for (QPushButton* button : page.findChildren<QPushButton*>()) {
        // The browse button is recognised by its missing object name, and the last such button
        // wins. Another unnamed push button on the page would make this lookup ambiguous.
        if (button->objectName().isEmpty())
            browse = button;
    }
    QVERIFY(browse);
    QCOMPARE(browse->isEnabled(), enabled);
    // The two inputs need both boxes: of the four rows only "on with the switcher" enables them.
    QCOMPARE(child<QSpinBox>(page, "syncPrimaryInput")->isEnabled(), enabled && autoSwitcher);
    QCOMPARE(child<QSpinBox>(page, "syncSecondaryInput")->isEnabled(), enabled && autoSwitcher);
    // These stay usable in every row. If Apply were disabled along with the rest, switching sync
    // off could not be saved.
    for (const char* name : {"syncApply", "syncKeyFingerprint", "syncLiveStatus"})
        QVERIFY2(child<QWidget>(page, name)->isEnabled(), name);
}

void TestSyncSettingsPage::folderChoice_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::newRow("chosen") << "/srv/other media" << QDir::toNativeSeparators("/srv/other media");
    // An empty answer from the chooser means cancelled and leaves the field as it was.
    QTest::newRow("cancelled") << "" << "/srv/start";
}

void TestSyncSettingsPage::folderChoice()
{
    QFETCH(QString, chosen);
    QFETCH(QString, shown);
    SyncSettingsPage page;
    child<QCheckBox>(page, "syncEnabled")->setChecked(true);
    child<QLineEdit>(page, "syncRoot")->setText(QStringLiteral("/srv/start"));
    QString startedAt;
    // Stands in for the folder dialog and records the folder it was opened at, which must be the
    // text in the field, although that was never saved.
    page.setFolderChooserForTests([&](const QString& start) {
        startedAt = start;
        return chosen;
    });
    for (QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->objectName().isEmpty())
            button->click();
    }
    QCOMPARE(startedAt, QStringLiteral("/srv/start"));
    QCOMPARE(child<QLineEdit>(page, "syncRoot")->text(), shown);
    QVERIFY(!QFile::exists(path_)); // choosing stores nothing
}

void TestSyncSettingsPage::liveStatus()
{
    SyncSettingsPage page;
    auto* line = child<QLabel>(page, "syncLiveStatus");
    QVERIFY(line->textInteractionFlags() & Qt::TextSelectableByMouse);
    // No provider yet: the text of sync off.
    QCOMPARE(line->text(), QStringLiteral("SYNC off"));

    QString text = QStringLiteral("SYNC alone (Primary)");
    int asked = 0;
    // The lambda refers to the local text, so assigning a new value below changes what the next
    // tick shows.
    page.setLiveStatusProvider([&] {
        ++asked;
        return text;
    });
    // Hidden: the provider is not asked and the line stays.
    QTest::qWait(2 * SyncSettingsPage::kLiveStatusPeriodMs + 100);
    QCOMPARE(asked, 0);
    QCOMPARE(line->text(), QStringLiteral("SYNC off"));

    page.show();
    QTRY_COMPARE(line->text(), text);
    text = QStringLiteral("SYNC lead (Primary)  |  Takeover: OK");
    QTRY_COMPARE(line->text(), text);

    // A language change keeps the provider's text.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&page, &change);
    QCOMPARE(line->text(), text);

    // An empty provider stops the refresh; the text shown stays.
    page.setLiveStatusProvider({});
    const int askedBefore = asked;
    // Changed so that a refresh still running would show up in the label as well as in the
    // counter.
    text = QStringLiteral("never shown");
    QTest::qWait(2 * SyncSettingsPage::kLiveStatusPeriodMs + 100);
    QCOMPARE(asked, askedBefore);
    QCOMPARE(line->text(), QStringLiteral("SYNC lead (Primary)  |  Takeover: OK"));
}

void TestSyncSettingsPage::retranslation_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstRowLabel");
    QTest::addColumn<QString>("secondary");
    QTest::addColumn<QString>("noKey");
    QTest::addColumn<QString>("syncOff");
    QTest::addColumn<QString>("primaryPrefix");
    // Where the port is entered: the three ports the link takes from it, here from 50000.
    QTest::addColumn<QString>("portHint");
    QTest::newRow("en") << "en" << "Redundancy (Primary / Secondary)" << "This PC" << "Secondary" << "No passphrase"
                        << "SYNC off" << "Primary "
                        << "Uses ports P, P+1 and P+2: TCP 50000 and 50001, UDP 50000 and 50002; the same on both PCs";
    QTest::newRow("ja") << "ja" << QString::fromUtf8("冗長化 (プライマリ / セカンダリ)") << QString::fromUtf8("この PC")
                        << QString::fromUtf8("セカンダリ") << QString::fromUtf8("パスフレーズなし")
                        << QString::fromUtf8("SYNC オフ") << QString::fromUtf8("プライマリ ")
                        << QString::fromUtf8("ポート P、P+1、P+2 を使います: TCP 50000 と 50001、UDP 50000 と 50002。"
                                             "両方の PC で同じ番号にします");
}

void TestSyncSettingsPage::retranslation()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, firstRowLabel);
    QFETCH(QString, secondary);
    QFETCH(QString, noKey);
    QFETCH(QString, syncOff);
    QFETCH(QString, primaryPrefix);
    QFETCH(QString, portHint);
    SyncSettingsPage page;
    child<QSpinBox>(page, "syncPort")->setValue(50000);
    child<QLineEdit>(page, "syncPassphrase")->setText(QStringLiteral("short"));
    child<QPushButton>(page, "syncSetPassphrase")->click();
    const QString englishStatus = statusLabel(page)->text();

    QTranslator japanese;
    // Declared after the translator and therefore destroyed before it, so the translator is
    // uninstalled while it still exists, even when a failed check leaves the function early.
    const auto restore = qScopeGuard([&japanese] { QCoreApplication::removeTranslator(&japanese); });
    if (language == QLatin1String("ja")) {
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&japanese); // posts the language change to every widget
    } else {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&page, &change);
    }
    // Collected once and used to the end, which relies on the page changing the texts of its
    // labels in place and not building new ones.
    QList<QLabel*> labels = page.findChildren<QLabel*>();
    const auto hasLabel = [&labels](const QString& text) {
        return std::any_of(labels.begin(), labels.end(), [&](const QLabel* label) { return label->text() == text; });
    };
    // The Japanese row needs the event loop to deliver the posted language change, hence the
    // retry. Once the title has changed, the other texts are compared directly.
    QTRY_VERIFY(hasLabel(title));
    QVERIFY(hasLabel(firstRowLabel));
    QCOMPARE(child<QComboBox>(page, "syncRole")->itemText(1), secondary);
    QCOMPARE(child<QLabel>(page, "syncKeyFingerprint")->text(), noKey);
    QCOMPARE(child<QLabel>(page, "syncLiveStatus")->text(), syncOff);
    QCOMPARE(child<QSpinBox>(page, "syncPrimaryInput")->prefix(), primaryPrefix);
    QCOMPARE(child<QSpinBox>(page, "syncTransferRate")->suffix(), QStringLiteral(" MB/s"));
    const QLabel* hintLabel = child<QLabel>(page, "syncPortHint");
    QVERIFY(hintLabel);
    QCOMPARE(hintLabel->text(), portHint);
    // The hint must follow the port box at once: from 47810 the highest of the three ports is
    // 47810 + 2 = 47812.
    child<QSpinBox>(page, "syncPort")->setValue(47810);
    QVERIFY(hintLabel->text().contains(QStringLiteral("47810")));
    QVERIFY(hintLabel->text().contains(QStringLiteral("47812")));
    QCOMPARE(child<QLineEdit>(page, "syncPeerHost")->placeholderText(), QStringLiteral("192.168.1.20"));
    QCOMPARE(child<QPushButton>(page, "syncApply")->text(), qtTrId("common.apply"));
    QCOMPARE(child<QLineEdit>(page, "syncPassphrase")->placeholderText(),
             qtTrId("settings.sync.passphrase_placeholder"));
    // Every row label is the translation of its id, and each is its field's buddy.
    int rows = 0;
    for (const QLabel* label : labels) {
        if (label->buddy()) {
            ++rows;
            // qtTrId() returns the id when a translation is missing, so a text that starts with
            // "settings." is a gap in the catalogue.
            QVERIFY2(!label->text().isEmpty() && !label->text().startsWith(QLatin1String("settings.")),
                     qPrintable(label->text()));
        }
    }
    // Guards the loop above against passing without having found any row. A new row whose label
    // has a buddy changes this number.
    QCOMPARE(rows, 7);
    // The status line keeps the message it showed.
    QCOMPARE(statusLabel(page)->text(), englishStatus);
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
PLOVIS_TEST_MAIN(TestSyncSettingsPage)
#include "tst_syncsettingspage.moc"
