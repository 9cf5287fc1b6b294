// The NDI settings page against the isolated settings file: destination names and their sender
// suffix clashes, the prompt that asks again, add, rename and the remove guard, the ON AIR
// variant boxes, the status texts from the runtime's records, hostile stored values, stores
// the file refuses, retranslation, and the dialog entry with and without the add-on.
#include "settings/widgets/controllersettingsdialog.h"
#include "settings/widgets/networkvideosettingspage.h"

#include "app/settingsstore.h"
#include "multioutput/ndioutputregistry.h"
#include "multioutput/widgets/ndidestinationcombo.h"
#include "networkvideo/previewndistate.h"
#include "networkvideo/programndistate.h"
#include "settingstestfiles.h"
#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>

namespace {

using settings_test::child;
using settings_test::fileBytes;
using settings_test::writeFileBytes;

constexpr int kModalWaitMs = 20000;

NdiOutputRegistry registryOf(const QStringList& names)
{
    NdiOutputRegistry registry;
    for (const QString& name : names)
        registry.addOutput(name);
    return registry;
}

void storeRegistry(const NdiOutputRegistry& registry)
{
    QVERIFY(saveNdiOutputs(registry));
}

void storeVariants(bool composite, bool fill, bool key, bool alpha)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("networkVideo/compositeEnabled"), composite);
    settings.setValue(QStringLiteral("networkVideo/fillEnabled"), fill);
    settings.setValue(QStringLiteral("networkVideo/keyEnabled"), key);
    settings.setValue(QStringLiteral("networkVideo/alphaEnabled"), alpha);
}

QStringList listTexts(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

QLabel* statusLine(const NetworkVideoSettingsPage& page)
{
    return child<QLabel>(page, "networkVideoStatus");
}

// Answers the name prompt with each text in turn (a null text cancels), noting every text the
// prompt opened with and every warning.
struct PromptAnswers
{
    QStringList shown;
    QStringList warnings;
    plovis::test::ModalScript script;

    explicit PromptAnswers(const QStringList& answers)
    {
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const QString answer = answers.at(i);
            script.expectNamed(QStringLiteral("ndiOutputNamePrompt"), [this, answer](QWidget* widget) {
                auto* prompt = static_cast<QInputDialog*>(widget);
                shown << prompt->textValue();
                if (answer.isNull()) {
                    prompt->reject();
                    return;
                }
                prompt->setTextValue(answer);
                prompt->accept();
            });
            if (i + 1 < answers.size()) {
                script.expectNamed(QStringLiteral("ndiOutputNameInvalid"), [this](QWidget* widget) {
                    auto* box = static_cast<QMessageBox*>(widget);
                    warnings << box->text();
                    box->button(QMessageBox::Ok)->click();
                });
            }
        }
    }
};

void setSender(int kind, const QString& name, const QString& error, bool sending)
{
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    state.status[std::size_t(kind)].publishedName = name;
    state.status[std::size_t(kind)].error = error;
    state.status[std::size_t(kind)].sending = sending;
}

void setGeneralMessage(const QString& text)
{
    ProgramNdiState& state = programNdiState();
    std::lock_guard lock(state.mutex);
    state.lastError = text;
}

void setPreview(const QString& error, bool active)
{
    PreviewNdiState& state = previewNdiState();
    std::lock_guard lock(state.mutex);
    state.status.lastError = error;
    state.status.active = active;
}

} // namespace

class TestNdiSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nameAcceptance_data();
    void nameAcceptance();
    void promptAsksAgain_data();
    void promptAsksAgain();
    void renameStores_data();
    void renameStores();
    void addProposesTheNextFreeName();
    void usedByAndTheRemoveGuard();
    void variantEnabling_data();
    void variantEnabling();
    void statusTexts_data();
    void statusTexts();
    void hostileStoredValues_data();
    void hostileStoredValues();
    void failedStoresAreReported_data();
    void failedStoresAreReported();
    void retranslationStoresNothing();
    void dialogEntry();

private:
    QString path_;
    QTranslator english_;
};

void TestNdiSettingsPage::initTestCase()
{
    QVERIFY(english_.load(QStringLiteral(":/i18n/plovis_en.qm")));
    QCoreApplication::installTranslator(&english_);
    ControllerSettingsDialog::setAudioDeviceListProgramForTests(QStringLiteral("/nonexistent/list-program"));
}

void TestNdiSettingsPage::init()
{
    path_ = settingsFilePath();
    QFile::remove(path_);
    for (int kind = 0; kind < 4; ++kind)
        setSender(kind, QString(), QString(), false);
    setGeneralMessage(QString());
    setPreview(QString(), false);
}

void TestNdiSettingsPage::cleanup()
{
    QFile::remove(path_);
}

void TestNdiSettingsPage::nameAcceptance_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("excluded");
    QTest::addColumn<bool>("accepted");
    // The registry: o1 "Studio", o2 "Hall Fill".
    QTest::newRow("a new name") << "Studio B" << "" << true;
    QTest::newRow("a prefix is no clash") << "Stud" << "" << true;
    QTest::newRow("another's name in other case") << "STUDIO" << "" << false;
    QTest::newRow("another's name plus Fill, any case") << "studio FILL" << "" << false;
    QTest::newRow("another's name plus Key") << "Studio Key" << "" << false;
    QTest::newRow("another's name plus Alpha") << "Studio alpha" << "" << false;
    QTest::newRow("plus Fill gives another's name") << "HALL" << "" << false;
    QTest::newRow("another's fill name plus Key") << "hall fill key" << "" << false;
    QTest::newRow("its own name in other case") << "STUDIO" << "o1" << true;
    QTest::newRow("its own name plus Key") << "Studio Key" << "o1" << true;
    QTest::newRow("200 characters") << QString(200, QLatin1Char('n')) << "" << true;
    QTest::newRow("201 characters") << QString(201, QLatin1Char('n')) << "" << false;
    QTest::newRow("empty") << "" << "" << false;
    QTest::newRow("a newline inside") << "Studio\nB" << "" << false;
    QTest::newRow("a tab inside") << "Studio\tB" << "" << false;
    QTest::newRow("a C1 control") << QStringLiteral("Studio B") + QChar(0x85) << "" << false;
}

void TestNdiSettingsPage::nameAcceptance()
{
    QFETCH(QString, name);
    QFETCH(QString, excluded);
    QFETCH(bool, accepted);
    const NdiOutputRegistry registry = registryOf({QStringLiteral("Studio"), QStringLiteral("Hall Fill")});
    QCOMPARE(isAcceptableNdiOutputName(registry, name, excluded), accepted);
}

void TestNdiSettingsPage::promptAsksAgain_data()
{
    QTest::addColumn<QStringList>("answers");  // a null entry cancels
    QTest::addColumn<QStringList>("shown");    // the prompt's text each time it opened
    QTest::addColumn<QString>("result");
    const QString longest(200, QLatin1Char('x'));
    QTest::newRow("trimmed") << QStringList{QStringLiteral("  Studio B  ")} << QStringList{QStringLiteral("Start")}
                             << "Studio B";
    QTest::newRow("spaces only, then cancelled") << QStringList{QStringLiteral("   "), QString()}
                                                 << QStringList{QStringLiteral("Start"), QString()} << QString();
    QTest::newRow("201 characters, then 200") << QStringList{longest + QLatin1Char('x'), longest}
                                              << QStringList{QStringLiteral("Start"), longest + QLatin1Char('x')}
                                              << longest;
    QTest::newRow("a suffix clash shown again") << QStringList{QStringLiteral(" studio key "), QStringLiteral("Hall")}
                                                << QStringList{QStringLiteral("Start"), QStringLiteral("studio key")}
                                                << "Hall";
    QTest::newRow("cancelled at once") << QStringList{QString()} << QStringList{QStringLiteral("Start")} << QString();
}

void TestNdiSettingsPage::promptAsksAgain()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, shown);
    QFETCH(QString, result);
    QWidget parent;
    PromptAnswers script(answers);
    const QString name =
        promptNdiOutputName(&parent, registryOf({QStringLiteral("Studio")}), QStringLiteral("Start"), QString());
    QCOMPARE(name, result);
    QVERIFY(script.script.done());
    QCOMPARE(script.shown, shown);
    QCOMPARE(script.warnings,
             QStringList(QList<QString>(answers.size() - 1,
                                        QStringLiteral("Enter a name (up to 200 characters) that no other destination uses."))));
}

void TestNdiSettingsPage::renameStores_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("stored");  // names afterwards; empty: the file is untouched
    QTest::newRow("case only is a rename") << QStringList{QStringLiteral("STUDIO")}
                                           << QStringList{QStringLiteral("STUDIO"), QStringLiteral("Hall")};
    QTest::newRow("the identical name stores nothing") << QStringList{QStringLiteral("Studio")} << QStringList{};
    QTest::newRow("a clash, then cancelled") << QStringList{QStringLiteral("hall"), QString()} << QStringList{};
    QTest::newRow("a new name") << QStringList{QStringLiteral("Stage")}
                                << QStringList{QStringLiteral("Stage"), QStringLiteral("Hall")};
}

void TestNdiSettingsPage::renameStores()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, stored);
    storeRegistry(registryOf({QStringLiteral("Studio"), QStringLiteral("Hall")}));
    NetworkVideoSettingsPage page;
    auto* list = child<QListWidget>(page, "ndiOutputList");
    QCOMPARE(list->currentRow(), 0);
    const QByteArray before = fileBytes(path_);
    QSignalSpy changed(plovis::NdiOutputsNotifier::instance(), &plovis::NdiOutputsNotifier::changed);
    PromptAnswers script(answers);
    child<QPushButton>(page, "ndiOutputRename")->click();
    QVERIFY(script.script.done());
    QCOMPARE(script.shown.first(), QStringLiteral("Studio"));
    if (stored.isEmpty()) {
        QCOMPARE(fileBytes(path_), before);
        QCOMPARE(changed.size(), 0);
        return;
    }
    QStringList names;
    for (const NdiOutputEntry& entry : loadNdiOutputs().entries)
        names << entry.name;
    QCOMPARE(names, stored);
    QCOMPARE(listTexts(list), stored);
    QCOMPARE(list->currentItem()->data(Qt::UserRole).toString(), QStringLiteral("o1"));
}

void TestNdiSettingsPage::addProposesTheNextFreeName()
{
    storeRegistry(registryOf({QStringLiteral("Orvane-NDI"), QStringLiteral("orvane-ndi 2")}));
    NetworkVideoSettingsPage page;
    PromptAnswers script({QStringLiteral("Orvane-NDI 3")});
    child<QPushButton>(page, "ndiOutputAdd")->click();
    QCOMPARE(script.shown, QStringList{QStringLiteral("Orvane-NDI 3")});
    const NdiOutputRegistry registry = loadNdiOutputs();
    QCOMPARE(registry.entries.size(), 3);
    QCOMPARE(registry.entries.last().id, QStringLiteral("o3"));
    QCOMPARE(registry.entries.last().name, QStringLiteral("Orvane-NDI 3"));
    QCOMPARE(page.selectedOutputId(), QStringLiteral("o3"));

    // Cancelled: nothing stored.
    const QByteArray before = fileBytes(path_);
    PromptAnswers cancel({QString()});
    child<QPushButton>(page, "ndiOutputAdd")->click();
    QCOMPARE(cancel.shown, QStringList{QStringLiteral("Orvane-NDI 4")});
    QCOMPARE(fileBytes(path_), before);
}

void TestNdiSettingsPage::usedByAndTheRemoveGuard()
{
    NdiOutputRegistry registry = registryOf({QStringLiteral("Studio"), QStringLiteral("Hall")});
    registry.assign(1, QStringLiteral("o1"));
    storeRegistry(registry);
    QCOMPARE(ndiOutputUserTitle(registry, QStringLiteral("o1")), QStringLiteral("Preview Output"));
    QCOMPARE(ndiOutputUserTitle(registry, QStringLiteral("o2")), QString());
    QCOMPARE(ndiOutputUserTitle(registry, QString()), QString());

    NetworkVideoSettingsPage page;
    auto* list = child<QListWidget>(page, "ndiOutputList");
    auto* remove = child<QPushButton>(page, "ndiOutputRemove");
    auto* hint = child<QLabel>(page, "ndiOutputInUseHint");
    QCOMPARE(listTexts(list), (QStringList{QStringLiteral("Studio (used by Preview Output)"), QStringLiteral("Hall")}));
    QCOMPARE(page.selectedOutputId(), QStringLiteral("o1"));
    QVERIFY(!remove->isEnabled());
    QVERIFY(child<QPushButton>(page, "ndiOutputRename")->isEnabled());
    QVERIFY(!hint->isHidden());
    QCOMPARE(hint->text(),
             QStringLiteral("This destination is used by Preview Output. To remove it, set Preview Output to None first."));
    list->setCurrentRow(1);
    QVERIFY(remove->isEnabled());
    QVERIFY(hint->isHidden());
    list->setCurrentRow(0);

    // Preview set to None on the page's own grid: the destination can go.
    auto* preview = child<plovis::NdiDestinationCombo>(page, "ndiDestination1");
    preview->setCurrentIndex(0);
    QCOMPARE(listTexts(list), (QStringList{QStringLiteral("Studio"), QStringLiteral("Hall")}));
    QCOMPARE(page.selectedOutputId(), QStringLiteral("o1"));
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(loadNdiOutputs().entries, (QList<NdiOutputEntry>{{QStringLiteral("o2"), QStringLiteral("Hall")}}));
    QCOMPARE(listTexts(list), QStringList{QStringLiteral("Hall")});
    remove->click();
    QVERIFY(loadNdiOutputs().entries.isEmpty());
    QCOMPARE(list->count(), 0);
    QVERIFY(!remove->isEnabled());
    QVERIFY(!child<QPushButton>(page, "ndiOutputRename")->isEnabled());
}

void TestNdiSettingsPage::variantEnabling_data()
{
    QTest::addColumn<bool>("assigned");
    QTest::addColumn<QList<bool>>("stored");   // composite, fill, key, alpha
    QTest::addColumn<QList<bool>>("enabled");  // of the four boxes
    QTest::addColumn<bool>("fillFormat");      // the fill format box enabled
    QTest::addColumn<bool>("alphaHelp");       // shown
    QTest::addColumn<QString>("status");
    const QString starting = QStringLiteral("Starting NDI output...");
    QTest::newRow("composite alone cannot go off")
        << true << QList<bool>{true, false, false, false} << QList<bool>{false, true, true, true} << false << false
        << QStringLiteral("ON AIR — Composite (with background): ") + starting;
    QTest::newRow("composite and fill")
        << true << QList<bool>{true, true, false, false} << QList<bool>{true, true, true, true} << true << true
        << QStringLiteral("ON AIR — Composite (with background): %1\nON AIR — Fill: %1").arg(starting);
    QTest::newRow("key alone") << true << QList<bool>{false, false, true, false} << QList<bool>{true, true, false, true}
                               << false << true << QStringLiteral("ON AIR — Key: ") + starting;
    QTest::newRow("all off") << true << QList<bool>{false, false, false, false} << QList<bool>{true, true, true, true}
                             << false << false << QStringLiteral("No output video is selected.");
    QTest::newRow("ON AIR without a destination")
        << false << QList<bool>{true, true, false, false} << QList<bool>{false, false, false, false} << false << false
        << QStringLiteral("ON AIR has no NDI destination.");
}

void TestNdiSettingsPage::variantEnabling()
{
    QFETCH(bool, assigned);
    QFETCH(QList<bool>, stored);
    QFETCH(QList<bool>, enabled);
    QFETCH(bool, fillFormat);
    QFETCH(bool, alphaHelp);
    QFETCH(QString, status);
    NdiOutputRegistry registry = registryOf({QStringLiteral("Studio A")});
    if (assigned)
        registry.assign(0, QStringLiteral("o1"));
    storeRegistry(registry);
    storeVariants(stored[0], stored[1], stored[2], stored[3]);
    const QByteArray before = fileBytes(path_);
    NetworkVideoSettingsPage page;
    const char* const names[] = {"networkVideoCompositeEnabled", "networkVideoFillEnabled", "networkVideoKeyEnabled",
                                 "networkVideoAlphaEnabled"};
    for (int kind = 0; kind < 4; ++kind) {
        auto* box = child<QCheckBox>(page, names[kind]);
        QCOMPARE(box->isChecked(), stored[kind]);
        QVERIFY2(box->isEnabled() == enabled[kind], names[kind]);
    }
    QCOMPARE(child<QComboBox>(page, "networkVideoFillFormat")->isEnabled(), fillFormat);
    QCOMPARE(!child<QLabel>(page, "networkVideoAlphaHelp")->isHidden(), alphaHelp);
    QCOMPARE(statusLine(page)->text(), status);
    QCOMPARE(fileBytes(path_), before);
}

void TestNdiSettingsPage::statusTexts_data()
{
    QTest::addColumn<bool>("registryOn");
    QTest::addColumn<QString>("compositeName");
    QTest::addColumn<QString>("compositeError");
    QTest::addColumn<bool>("sending");
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("rows");  // the four source state lines
    const QString composite = QStringLiteral("ON AIR — Composite (with background): ");
    const QString aux = QStringLiteral("Sends while multi-output and this output are on.");
    const QStringList previewStarting{QStringLiteral("Starting NDI output..."), QStringLiteral("Not sending"), aux};
    QTest::newRow("running under its name")
        << true << "HOST (Studio A)" << "" << true << ""
        << composite + QStringLiteral("NDI output is running. — HOST (Studio A)")
        << (QStringList{QStringLiteral("NDI output is running.")} + previewStarting);
    QTest::newRow("an error, as plain text")
        << true << "" << "<b>no runtime</b>" << false << ""
        << composite + QStringLiteral("Error: <b>no runtime</b>")
        << (QStringList{QStringLiteral("Error: <b>no runtime</b>")} + previewStarting);
    QTest::newRow("the general message follows")
        << true << "HOST (Studio A)" << "" << false << "NDI output: GPU readback failed."
        << composite + QStringLiteral("Starting NDI output... — HOST (Studio A)\nNDI output: GPU readback failed.")
        << (QStringList{QStringLiteral("Starting NDI output...")} + previewStarting);
    const QString off = QStringLiteral("NDI output is disabled.");
    QTest::newRow("registry off") << false << "HOST (Studio A)" << "" << true << "" << off
                                  << QStringList{off, off, off, off};
}

void TestNdiSettingsPage::statusTexts()
{
    QFETCH(bool, registryOn);
    QFETCH(QString, compositeName);
    QFETCH(QString, compositeError);
    QFETCH(bool, sending);
    QFETCH(QString, general);
    QFETCH(QString, status);
    QFETCH(QStringList, rows);
    NdiOutputRegistry registry = registryOf({QStringLiteral("Studio A"), QStringLiteral("Booth"), QStringLiteral("Hall")});
    registry.assign(0, QStringLiteral("o1"));
    registry.assign(1, QStringLiteral("o2"));
    registry.assign(3, QStringLiteral("o3"));
    registry.enabled = registryOn;
    storeRegistry(registry);
    NetworkVideoSettingsPage page;
    setSender(0, compositeName, compositeError, sending);
    setGeneralMessage(general);
    page.updateStatus();
    QLabel* line = statusLine(page);
    QCOMPARE(line->text(), status);
    QCOMPARE(line->textFormat(), Qt::PlainText);
    QStringList shown;
    for (int source = 0; source < 4; ++source) {
        auto* state = page.findChild<QLabel*>(QStringLiteral("ndiSourceState%1").arg(source));
        QVERIFY(state);
        QCOMPARE(state->textFormat(), Qt::PlainText);
        shown << state->text();
    }
    QCOMPARE(shown, rows);
    // The 500 ms timer brings a preview error within a tick or so.
    if (registryOn) {
        setPreview(QStringLiteral("preview failed"), false);
        auto* preview = page.findChild<QLabel*>(QStringLiteral("ndiSourceState1"));
        QTRY_COMPARE_WITH_TIMEOUT(preview->text(), QStringLiteral("Error: preview failed"), 10000);
    }
}

void TestNdiSettingsPage::hostileStoredValues_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QStringList>("listed");
    const QString longName(300, QLatin1Char('L'));
    QTest::newRow("no JSON") << QByteArray("not json {") << QStringList{};
    QTest::newRow("an array") << QByteArray("[1,2,3]") << QStringList{};
    QTest::newRow("300 characters") << (R"({"entries":[{"id":"o1","name":")" + longName.toLatin1() + R"("}]})")
                                    << QStringList{longName};
    QTest::newRow("markup") << QByteArray(R"({"entries":[{"id":"o1","name":"<b>Studio</b> %2"}],"assigned":{"preview":"o1"}})")
                            << QStringList{QStringLiteral("<b>Studio</b> %2 (used by Preview Output)")};
    QTest::newRow("enabled is text") << QByteArray(R"({"entries":[{"id":"o1","name":"A"}],"enabled":"no"})")
                                     << QStringList{QStringLiteral("A")};
}

void TestNdiSettingsPage::hostileStoredValues()
{
    QFETCH(QByteArray, config);
    QFETCH(QStringList, listed);
    {
        QSettings settings(path_, QSettings::IniFormat);
        settings.setValue(QStringLiteral("ndiOutputs/config"), config);
        settings.setValue(QStringLiteral("networkVideo/compositeEnabled"), QStringLiteral("maybe"));
        settings.setValue(QStringLiteral("networkVideo/fillFormat"), QStringLiteral("<i>x</i>"));
    }
    const QByteArray before = fileBytes(path_);
    NetworkVideoSettingsPage page;
    page.updateStatus();
    QCOMPARE(listTexts(child<QListWidget>(page, "ndiOutputList")), listed);
    QCOMPARE(child<QComboBox>(page, "networkVideoFillFormat")->currentIndex(), 0);
    QVERIFY(child<QCheckBox>(page, "networkVideoOutputEnabled")->isChecked());
    for (QLabel* label : page.findChildren<QLabel*>()) {
        if (label->objectName() != QLatin1String("ndiTrademarkNotice"))
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName() + label->text()));
    }
    QCOMPARE(fileBytes(path_), before);
}

void TestNdiSettingsPage::failedStoresAreReported_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("an ON AIR variant") << "fill";
    QTest::newRow("the fill format") << "format";
    QTest::newRow("the master switch") << "enable";
    QTest::newRow("a destination added") << "add";
    QTest::newRow("a destination renamed") << "rename";
    QTest::newRow("a destination chosen on the grid") << "grid";
}

void TestNdiSettingsPage::failedStoresAreReported()
{
    QFETCH(QString, action);
    NdiOutputRegistry registry = registryOf({QStringLiteral("Studio A")});
    registry.assign(0, QStringLiteral("o1"));
    storeRegistry(registry);
    NetworkVideoSettingsPage page;
    page.statusTimer()->stop();
    auto* fill = child<QCheckBox>(page, "networkVideoFillEnabled");
    auto* list = child<QListWidget>(page, "ndiOutputList");
    QLabel* line = statusLine(page);
    const QString failed = QStringLiteral("Could not save the NDI settings.");
    QVERIFY(!line->property("error").toBool());
    QVERIFY(!line->text().contains(failed));
    const QStringList listed = listTexts(list);

    // The file turns into a FIFO while the page is open (root ignores permission bits).
    QVERIFY(QFile::remove(path_));
    QCOMPARE(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0);
    QSignalSpy changed(plovis::NdiOutputsNotifier::instance(), &plovis::NdiOutputsNotifier::changed);
    // Each control goes back to what it showed.
    if (action == QLatin1String("fill")) {
        fill->click();
        QVERIFY(!fill->isChecked());
    } else if (action == QLatin1String("format")) {
        auto* format = child<QComboBox>(page, "networkVideoFillFormat");
        format->setCurrentIndex(1);
        QCOMPARE(format->currentIndex(), 0);
    } else if (action == QLatin1String("enable")) {
        auto* enabled = child<QCheckBox>(page, "networkVideoOutputEnabled");
        enabled->click();
        QVERIFY(enabled->isChecked());
    } else if (action == QLatin1String("add") || action == QLatin1String("rename")) {
        PromptAnswers script({QStringLiteral("Studio B")});
        child<QPushButton>(page, action == QLatin1String("add") ? "ndiOutputAdd" : "ndiOutputRename")->click();
        QVERIFY(script.script.done());
        QCOMPARE(listTexts(list), listed);
    } else {
        auto* preview = child<plovis::NdiDestinationCombo>(page, "ndiDestination1");
        preview->setCurrentIndex(1);
        QCOMPARE(preview->currentIndex(), 0);
    }
    QVERIFY2(line->text().endsWith(failed), qPrintable(line->text()));
    QVERIFY(line->property("error").toBool());
    QCOMPARE(changed.size(), 0);
    QVERIFY(!QFileInfo(path_).isFile());

    // A usable file again: the next store clears the line.
    QVERIFY(QFile::remove(path_));
    storeRegistry(registry);
    fill->click();
    QVERIFY(fill->isChecked());
    QCOMPARE(QSettings(path_, QSettings::IniFormat).value(QStringLiteral("networkVideo/fillEnabled")).toBool(), true);
    QVERIFY(!line->text().contains(failed));
    QVERIFY(!line->property("error").toBool());
}

void TestNdiSettingsPage::retranslationStoresNothing()
{
    NdiOutputRegistry registry = registryOf({QStringLiteral("Studio A")});
    registry.assign(1, QStringLiteral("o1"));
    storeRegistry(registry);
    NetworkVideoSettingsPage page;
    const QByteArray before = fileBytes(path_);
    QTranslator japanese;
    QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
    QCoreApplication::removeTranslator(&english_);
    QCoreApplication::installTranslator(&japanese);
    page.retranslate();
    const QString addText = child<QPushButton>(page, "ndiOutputAdd")->text();
    const QString listed = child<QListWidget>(page, "ndiOutputList")->item(0)->text();
    const QString none = child<QComboBox>(page, "ndiDestination0")->itemText(0);
    const QString status = statusLine(page)->text();
    QCoreApplication::removeTranslator(&japanese);
    QCoreApplication::installTranslator(&english_);
    QCOMPARE(addText, QStringLiteral("追加…"));
    QCOMPARE(listed, QStringLiteral("Studio A（プレビュー出力 で使用中）"));
    QCOMPARE(none, QStringLiteral("なし"));
    QCOMPARE(status, QStringLiteral("ON AIR に NDI 送信先がありません。"));
    page.retranslate();
    QCOMPARE(child<QPushButton>(page, "ndiOutputAdd")->text(), QStringLiteral("Add…"));
    QCOMPARE(fileBytes(path_), before);
}

void TestNdiSettingsPage::dialogEntry()
{
    ControllerSettingsDialog dialog(nullptr, nullptr);
    const int row = dialog.navigationRow(QStringLiteral("network_video"));
    if (!ORVANE_ADDON_BESIDE) {
        QCOMPARE(row, -1);
        QVERIFY(!dialog.networkVideoPage());
        QVERIFY(!dialog.findChild<NetworkVideoSettingsPage*>());
        return;
    }
    QCOMPARE(row, dialog.navigationRow(QStringLiteral("video_output")) + 1);
    QVERIFY(dialog.networkVideoPage());
    auto* stack = dialog.findChild<QStackedWidget*>();
    QCOMPARE(stack->indexOf(dialog.networkVideoPage()), 4);
    QVERIFY(dialog.selectPage(QStringLiteral("network_video")));
    QCOMPARE(stack->currentWidget(), dialog.networkVideoPage());
    dialog.setProjectAudioOnly(true);
    QVERIFY(!dialog.networkVideoPage()->isEnabled());
    QVERIFY(dialog.isAudioOnlyNoteShown());
    dialog.setProjectAudioOnly(false);
    QVERIFY(dialog.networkVideoPage()->isEnabled());
}

PLOVIS_TEST_MAIN(TestNdiSettingsPage)
#include "tst_ndisettingspage.moc"
