// Settings export and import of the composition root with the file dialogs answered by the test:
// the written file, the outcome as a message and on an open dialog's Save / Reset page, the
// re-application steps in their order (and a failed skin, which still runs every step), the
// dialog reloaded after an import, and refused files that change nothing.

#include "controller/settingsexchange.h"

#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "operations/widgets/shortcutbindings.h"
#include "settings/widgets/controllersettingsdialog.h"
#include "settings/widgets/settingsmanagementpage.h"
#include "settings/widgets/shortcutsettingspage.h"
#include "support/testmain.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequenceEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// Fixture around one SettingsExchange: the file dialogs are replaced by a lambda that returns
// `answer`, and each callback leaves a trace in `parents`, `proposed`, `steps` or `messages` for
// the test to compare. The callbacks capture `this`, so a Rig must stay where it was built.
struct Rig
{
    QWidget window;
    UserInfoCenter info;
    // Null until a test sets it, which stands for no open settings dialog. As a QPointer it also
    // turns null when the dialog is destroyed.
    QPointer<ControllerSettingsDialog> dialog;
    // What the next file dialog returns; an empty string stands for a cancelled dialog.
    QString answer;
    QList<QWidget*> parents;
    QStringList proposed;
    QStringList steps;
    bool skinApplies = true;
    QStringList messages;
    // Declared last so that it is destroyed first, while the window, the message centre and the
    // lists its callbacks use still exist.
    std::unique_ptr<SettingsExchange> exchange;

    Rig()
    {
        SettingsExchange::Reapply reapply;
        // Makes a callback that only records its name. It keeps the bare pointer, so the name must
        // be a string literal or something else that outlives the Rig.
        const auto step = [this](const char* name) { return [this, name] { steps << QLatin1String(name); }; };
        reapply.testPatternMenu = step("testPatternMenu");
        reapply.outputDisplay = step("outputDisplay");
        reapply.networkVideo = step("networkVideo");
        reapply.clockSettings = step("clockSettings");
        reapply.timeMode = step("timeMode");
        reapply.shortcuts = step("shortcuts");
        reapply.midi = step("midi");
        reapply.streamDeck = step("streamDeck");
        reapply.playerBackground = step("playerBackground");
        // The one step here that returns a result. It records its name before it returns, so a
        // failed skin still shows up in `steps`, and it reads `skinApplies` at call time, so a
        // test may change that after construction.
        reapply.skin = [this] {
            steps << QStringLiteral("skin");
            return skinApplies;
        };
        reapply.playlistSettings = step("playlistSettings");
        reapply.onAirSettings = step("onAirSettings");
        reapply.switcherSettings = step("switcherSettings");
        reapply.audioOutputs = step("audioOutputs");
        // Serves as both the save and the open dialog, as it is passed twice below. Parent and
        // proposed name are recorded even when the answer is empty, so a cancelled dialog still
        // counts as asked.
        const auto ask = [this](QWidget* parent, const QString& name) {
            parents << parent;
            proposed << name;
            return answer;
        };
        // The dialog is handed over as a callback, not as a pointer, so a dialog that a test opens
        // after this constructor is still found.
        exchange = std::make_unique<SettingsExchange>(SettingsExchange::Services{
            &window, &info, nullptr, [this] { return dialog.data(); }, reapply, ask, ask});
        // Empty texts are skipped, so a message being cleared does not count as an outcome.
        QObject::connect(&info, &UserInfoCenter::messageChanged, &info,
                         [this](UserInfoSeverity, const QString&, const QString& text, const QString&) {
                             if (!text.isEmpty())
                                 messages << text;
                         });
    }
};

// The comparisons are between lists, so order and number both matter: a step that is run twice,
// left out or moved fails the test.
const QStringList kAllSteps{"testPatternMenu", "outputDisplay", "networkVideo",     "clockSettings", "timeMode",
                            "shortcuts",       "midi",          "streamDeck",       "playerBackground", "skin",
                            "playlistSettings", "onAirSettings", "switcherSettings", "audioOutputs"};

// Returns void because QVERIFY leaves the enclosing function with a plain return. Truncating
// matters since the import rows all write the same in.json, and a shorter file must not keep the
// tail of a longer one.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestSettingsExchange : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // Kept as a member because installTranslator() does not take ownership: the translator has to
    // live as long as its texts are used.
    QTranslator english;

private slots:
    // Runs once before the tests. The expected messages are compared as English text, so the
    // translation must be installed before any of them is produced.
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        ControllerSettingsDialog::setAudioDeviceListProgramForTests(QStringLiteral("/nonexistent/list-program"));
    }

    // Qt Test calls this before each test function and each data row, so no row sees settings
    // stored by the one before. A missing file only makes remove() return false, which is fine
    // here.
    void init() { QFile::remove(settingsFilePath()); }

    void exportWritesTheFileAndReports()
    {
        {
            // The block is needed: the destructor of QSettings writes pending changes to disk, so
            // the value is in the file before the export starts.
            QSettings store(settingsFilePath(), QSettings::IniFormat);
            store.setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
        }
        Rig rig;
        rig.answer = folder.filePath(QStringLiteral("out.json"));
        rig.exchange->exportSettingsToFile();
        // No dialog is set in this Rig, so the window is the parent, and the single entry shows
        // that the file dialog was asked exactly once.
        QCOMPARE(rig.parents, QList<QWidget*>{&rig.window});
        // The proposed name carries eight digits, a dash and six digits. value(0) gives an empty
        // string if nothing was proposed, so that case fails the check instead of reading past the
        // list.
        QVERIFY2(QRegularExpression(QStringLiteral("^orvane-settings-\\d{8}-\\d{6}\\.json$")).match(rig.proposed.value(0)).hasMatch(),
                 qPrintable(rig.proposed.value(0)));
        QFile written(rig.answer);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Broken JSON gives a null document and then an empty object, so a bad export fails in the
        // comparison below.
        const QJsonObject file = QJsonDocument::fromJson(written.readAll()).object();
        QCOMPARE(file.value(QLatin1String("settings")).toObject().value(QLatin1String("ui/language")).toString(), QStringLiteral("ja"));
        QCOMPARE(rig.messages, QStringList{"Settings exported."});
        QVERIFY(rig.steps.isEmpty());
    }

    // With the dialog open it is the dialogs' parent and shows the outcome; a cancelled dialog
    // does nothing at all.
    void outcomesOnTheOpenDialog_data()
    {
        // `import` picks the direction. `file` holds the bytes to import, except that the word
        // "cancel" means the dialog is cancelled; an empty `status` means that nothing is
        // reported.
        QTest::addColumn<bool>("import");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("skinApplies");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("steps");

        // Binds TakeOnAir to F9 while the test stores F7 first, so the key shown on the shortcuts
        // page tells whether the import was applied.
        const QByteArray valid = R"({"format":"plovis-settings","version":1,"settings":{"shortcuts/bindings":{"TakeOnAir":["F9"]}}})";
        QTest::newRow("export") << false << QByteArray() << true << "Settings exported." << QStringList();
        QTest::newRow("export cancelled") << false << QByteArray("cancel") << true << "" << QStringList();
        QTest::newRow("import") << true << valid << true << "Settings restored and saved." << kAllSteps;
        // The skin is the tenth of fourteen steps. Its failure changes the reported text, but the
        // four steps after it are still expected.
        QTest::newRow("import, the skin fails")
            << true << valid << false << "Could not save or restore settings. Check the file format and write permissions." << kAllSteps;
        // Shares its text with the row above; the empty step list is what tells a refused file
        // from a failed step.
        QTest::newRow("import of a wrong version")
            << true << QByteArray(R"({"format":"plovis-settings","version":2,"settings":{}})") << true
            << "Could not save or restore settings. Check the file format and write permissions." << QStringList();
        QTest::newRow("import cancelled") << true << QByteArray("cancel") << true << "" << QStringList();
        // A refused value names its key and the reason; a long text is shown cut short.
        const auto refused = [](const QByteArray& member) {
            // Wraps one `"key":value` member in an otherwise valid file, so that this member is
            // the only reason for a refusal.
            return QByteArray(R"({"format":"plovis-settings","version":1,"settings":{)") + member + "}}";
        };
        QTest::newRow("port 0") << true << refused(R"("switcher/rolandVr50Hd/port":0)") << true
                                << R"(Settings were not restored: "switcher/rolandVr50Hd/port" must be a whole number from 1 to 65535, not 0.)"
                                << QStringList();
        // Cut to 16 bits, 70000 would become 4464, which is inside the range, so the check has to
        // see the full number.
        QTest::newRow("port 70000") << true << refused(R"("switcher/rolandVr50Hd/port":70000)") << true
                                    << R"(Settings were not restored: "switcher/rolandVr50Hd/port" must be a whole number from 1 to 65535, not 70000.)"
                                    << QStringList();
        // 12.5 lies between 8 and 48, so only the fraction can cause the refusal; rounded or cut
        // to a whole number it would pass.
        QTest::newRow("font size 12.5") << true << refused(R"("time/fontSize":12.5)") << true
                                        << R"(Settings were not restored: "time/fontSize" must be a whole number from 8 to 48, not 12.5.)"
                                        << QStringList();
        QTest::newRow("language as a path") << true << refused(R"("ui/language":"/etc/passwd")") << true
                                            << R"(Settings were not restored: "ui/language" must be one of en, ja, not "/etc/passwd".)"
                                            << QStringList();
        QTest::newRow("skin as a path") << true << refused(R"("appearance/controllerSkin":"../../skin")") << true
                                        << R"(Settings were not restored: "appearance/controllerSkin" must be one of orvane-flat, hardware, material-dark, plovis-clasic, not "../../skin".)"
                                        << QStringList();
        QTest::newRow("time zone as a path") << true << refused(R"("time/timeZone":"../../../etc/localtime")") << true
                                             << R"(Settings were not restored: "time/timeZone" must be empty or a known time zone such as Asia/Tokyo, not "../../../etc/localtime".)"
                                             << QStringList();
        QTest::newRow("bad colour") << true << refused(R"("player/backgroundColor":"red")") << true
                                    << R"(Settings were not restored: "player/backgroundColor" must be a colour written as #RRGGBB, not "red".)"
                                    << QStringList();
        // Of the 32768 characters the message shows the first 48, followed by one ellipsis
        // character.
        QTest::newRow("host of 32768 characters")
            << true << refused(R"("switcher/rolandVr50Hd/host":")" + QByteArray(32768, 'h') + R"(")") << true
            << QStringLiteral(R"(Settings were not restored: "switcher/rolandVr50Hd/host" must be empty or an IPv4 address such as 192.168.0.10, not "%1%2".)")
                   .arg(QString(48, QLatin1Char('h')), QChar(0x2026))
            << QStringList();
        QTest::newRow("unknown key") << true << refused(R"("audio/routing":"x")") << true
                                     << R"(Settings were not restored: "audio/routing" is not a setting that can be restored from a file.)"
                                     << QStringList();
        QTest::newRow("wrong type") << true << refused(R"("onAir/toggleMode":"true")") << true
                                    << R"(Settings were not restored: the value of "onAir/toggleMode" has the wrong type.)"
                                    << QStringList();
    }

    void outcomesOnTheOpenDialog()
    {
        QFETCH(bool, import);
        QFETCH(QByteArray, file);
        QFETCH(bool, skinApplies);
        QFETCH(QString, status);
        QFETCH(QStringList, steps);
        {
            // Closed before the dialog is built, so that the dialog finds F7 in the file.
            // `custom/kept` is a key that no imported file here mentions.
            QSettings store(settingsFilePath(), QSettings::IniFormat);
            store.setValue(QLatin1String(shortcutBindingsSettingsKey), QVariantMap{{"TakeOnAir", QStringList{"F7"}}});
            store.setValue(QStringLiteral("custom/kept"), 1);
        }
        Rig rig;
        rig.skinApplies = skinApplies;
        // Lives on the stack although the window is its parent. Being declared after `rig`, it is
        // destroyed first and leaves the window's child list, so the window does not delete it a
        // second time.
        ControllerSettingsDialog dialog(nullptr, &rig.window);
        rig.dialog = &dialog;
        const QString path = folder.filePath(QStringLiteral("in.json"));
        rig.answer = file == "cancel" ? QString() : path;
        if (import && file != "cancel")
            writeBytes(path, file);
        if (import)
            rig.exchange->importSettingsFromDialog();
        else
            rig.exchange->exportSettingsToFile();
        // Holds for the cancelled rows too: the dialog is asked once, and nothing follows.
        QCOMPARE(rig.parents, QList<QWidget*>{&dialog});
        QCOMPARE(dialog.managementPage()->statusText(), status);
        QCOMPARE(rig.messages, status.isEmpty() ? QStringList() : QStringList{status});
        QCOMPARE(rig.steps, steps);
        auto* key = dialog.shortcutPage()->findChild<QKeySequenceEdit*>(QStringLiteral("shortcut_TakeOnAir_1"));
        // Expected steps exist only for accepted files, so this is also true for the row with the
        // failing skin: F9 is shown although an error is reported.
        const bool applied = import && !steps.isEmpty();
        // An import reloads the open dialog (also when a later step failed); nothing else does.
        QCOMPARE(key->keySequence().toString(QKeySequence::PortableText), applied ? QStringLiteral("F9") : QStringLiteral("F7"));
        // Read through a fresh QSettings after the exchange is done: neither an export nor an
        // accepted or refused import may drop a key it does not know.
        QSettings store(settingsFilePath(), QSettings::IniFormat);
        QCOMPARE(store.value(QStringLiteral("custom/kept")).toInt(), 1);
    }

    // A reset from the dialog reaches the running controller through the same steps.
    void aResetReappliesEverything()
    {
        Rig rig;
        ControllerSettingsDialog dialog(nullptr, &rig.window);
        // The test makes this connection itself; without it the reset would not reach the recorded
        // steps.
        QObject::connect(&dialog, &ControllerSettingsDialog::settingsReplaced, rig.exchange.get(),
                         &SettingsExchange::applyImportedSettings);
        dialog.resetAllSettings();
        QCOMPARE(rig.steps, kAllSteps);
        QCOMPARE(dialog.managementPage()->statusText(), QStringLiteral("Settings have been reset."));
        // The outcome appears on the dialog's page only: applying the settings through this slot
        // sends no message of its own.
        QVERIFY(rig.messages.isEmpty());
    }
};

PLOVIS_TEST_MAIN(TestSettingsExchange)
#include "tst_settingsexchange.moc"
