// The test pattern page against the isolated settings file: each edit stores the whole list from
// a copy, Add Files… takes each file on disk once and names what it refused, hostile stored
// values show what they can and stay as stored until a save, and a save that cannot be made
// changes neither the page nor any key.
#include "settings/widgets/testpatternsettingspage.h"

#include "app/settingsstore.h"
#include "settings/testpatterns.h"
#include "settingstestfiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using settings_test::child;
using settings_test::fileBytes;
using settings_test::writeFileBytes;

namespace {

// Drives the page through its child widgets, found by object name, and judges an action by the
// callback count, the list in the settings file and what the widgets show. initTestCase builds the
// shared ground once: a two-entry catalogue, media files, links and a file chooser that answers
// with `chosen`. init then gives each row a fresh start with no settings file, so a test stores
// its entries first, builds the page second and clicks last. The list here has to match
// catalog.json as written in initTestCase, in the same order and with the "builtin:" prefix.
const QStringList kCatalogue{"builtin:bars.mp4", "builtin:tone.wav"};

// "@" stands for the test's file folder, "%" for the patterns folder.
QString expand(QString text, const QString& files, const QString& assets)
{
    // `text` is a copy, so the caller's string stays as it was. "%/media/bars.mp4" becomes the
    // assets folder plus "/media/bars.mp4"; "builtin:../x" has neither sign and passes unchanged.
    // The files folder goes in first, so a "%" in its own path would be replaced as well.
    return text.replace(QLatin1Char('@'), files).replace(QLatin1Char('%'), assets);
}

QStringList expand(const QStringList& texts, const QString& files, const QString& assets)
{
    QStringList out;
    for (const QString& text : texts)
        out << expand(text, files, assets);
    return out;
}

// A negative `most` reads all rows. A limit keeps the 100,000-entry case cheap, where just the
// first two texts are compared.
QStringList itemTexts(const QListWidget* list, int most = -1)
{
    QStringList texts;
    for (int row = 0; row < list->count() && (most < 0 || row < most); ++row)
        texts << list->item(row)->text();
    return texts;
}

// Every key of the file with its value as the store reads it.
QMap<QString, QVariant> storedKeys(const QString& path)
{
    // Compares decoded values rather than bytes: a file that was written and then put back may be
    // laid out differently and still has to count as unchanged.
    QSettings settings(path, QSettings::IniFormat);
    QMap<QString, QVariant> keys;
    for (const QString& key : settings.allKeys())
        keys.insert(key, settings.value(key));
    return keys;
}

// Keeps a missing key apart from an empty list. The page shows the catalogue for the first and no
// rows for the second, so a comparison that merged them would miss a list that was dropped instead
// of stored empty.
std::optional<QStringList> storedEntries(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    if (!settings.contains(QLatin1String(kTestPatternEntriesKey)))
        return std::nullopt;
    return settings.value(QLatin1String(kTestPatternEntriesKey)).toStringList();
}

void storeEntries(const QString& path, const QVariant& value)
{
    // The local QSettings writes to disk when it is destroyed at the end of the function, so the
    // page and fileBytes() find the finished file.
    QSettings settings(path, QSettings::IniFormat);
    // An unrelated key as a witness: tests read it back to see that saving the pattern list leaves
    // the rest of the file alone.
    settings.setValue(QLatin1String("playlist/editActivationMode"), 1);
    settings.setValue(QLatin1String(kTestPatternEntriesKey), value);
}

} // namespace

// The temporary folders and the translator live for the whole run, while `path` and `chosen` are
// set anew before each data row.
class TestPatternSettingsPageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir assets;
    QTemporaryDir files;
    QTranslator english;
    QString path;
    // What the file chooser answers at the next click on the add button. Empty stands for a
    // cancelled question.
    QStringList chosen;

    QString expanded(const QString& text) const { return expand(text, files.path(), assets.path()); }
    QStringList expanded(const QStringList& texts) const { return expand(texts, files.path(), assets.path()); }

    // Creates the parent folders too, which is how "media" comes to exist. A QVERIFY that fails
    // here marks the test as failed but returns just from this helper, not from its caller.
    static void touch(const QString& file)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("x");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(assets.isValid() && files.isValid());
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        // The expected captions and messages are English, so the translator has to be installed
        // before the first page is built. Qt does not take ownership, hence the member.
        QCoreApplication::installTranslator(&english);
        // From here on "builtin:bars.mp4" resolves to media/bars.mp4 below this folder. It has to
        // be set before a page reads the catalogue.
        setTestPatternAssetsDirForTests(assets.path());
        writeFileBytes(assets.filePath(QStringLiteral("catalog.json")), R"(["bars.mp4", "tone.wav"])");
        touch(assets.filePath(QStringLiteral("media/bars.mp4")));
        touch(assets.filePath(QStringLiteral("media/tone.wav")));
        // "A.mp4" and "a.mp4" are meant to be two files, so the temporary folder needs a
        // case-sensitive file system.
        for (const char* name : {"A.mp4", "a.mp4", "ok.png", "notes.txt", "CLIP.MP4", "clip.mp4.part"})
            touch(files.filePath(QLatin1String(name)));
        // The folder and the FIFO below carry a media suffix, so a check of the name alone would
        // accept them. Opening a FIFO for reading can also block until something writes to it.
        QVERIFY(QDir(files.path()).mkdir(QStringLiteral("folder.mp4")));
        QCOMPARE(::mkfifo(QFile::encodeName(files.filePath(QStringLiteral("live.mp4"))).constData(), 0600), 0);
        // Two further names for A.mp4: a symbolic link, whose path resolves to A.mp4, and a hard
        // link, whose path resolves to itself. A.mp4 has to exist before the hard link can be
        // made.
        QVERIFY(QFile::link(files.filePath(QStringLiteral("A.mp4")), files.filePath(QStringLiteral("link.mp4"))));
        QCOMPARE(::link(QFile::encodeName(files.filePath(QStringLiteral("A.mp4"))).constData(),
                        QFile::encodeName(files.filePath(QStringLiteral("hard.mp4"))).constData()),
                 0);
        // The lambda reads `chosen` at the moment of the click, so a test can fill it at any time
        // before. It returns a value, which rules out QVERIFY inside it; a wrong caption or filter
        // shows up as a warning in the log.
        TestPatternSettingsPage::setFileChooserForTests([this](QWidget*, const QString& caption, const QString& filter) {
            if (caption != QLatin1String("Add Files...") || !filter.startsWith(QLatin1String("Media (*.mp4 ")))
                qWarning("unexpected file question %s / %s", qPrintable(caption), qPrintable(filter));
            return chosen;
        });
    }

    void init()
    {
        path = settingsFilePath();
        // Without this, a key left by the previous row would hide the "no key" cases, which expect
        // the catalogue.
        QFile::remove(path);
        chosen.clear();
    }

    void cleanup()
    {
        // Runs after a row that failed halfway as well, so a write fault set there cannot leak
        // into the next row. The removal also takes away a FIFO left under the settings path.
        setTestPatternWriteFaultForTests({});
        QFile::remove(path);
    }

    // Each button edits a copy of the list as read and stores all of it; the page then shows
    // what was stored with the given row current.
    void editsStoreTheWholeList_data()
    {
        // With `present` false no settings file is written and `stored` is not used. A `row` or
        // `currentRow` of -1 means that no row is current.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("expected"); // empty with `unchanged`: nothing stored
        QTest::addColumn<bool>("unchanged");
        QTest::addColumn<int>("currentRow");
        const QStringList abc{"/x/a.mp4", "/x/b.mp4", "/x/c.mp4"};
        // The catalogue shows bars, tone. Moving row 1 up gives tone, bars, and the current row
        // follows the moved entry to 0.
        QTest::newRow("no key: the catalogue, stored whole at the first change")
            << false << QStringList{} << 1 << "test_patterns.up" << QStringList{"builtin:tone.wav", "builtin:bars.mp4"}
            << false << 0;
        // Restoring counts as an edit even when it adds nothing: the callback runs once and the
        // same three entries are stored.
        QTest::newRow("restore with nothing missing stores the same list")
            << true << (QStringList{"/x/a.mp4"} + kCatalogue) << 0 << "test_patterns.restore"
            << (QStringList{"/x/a.mp4"} + kCatalogue) << false << 0;
        // Only bars is missing, so it goes to the end; the tone entry stays in row 0 and is not
        // added a second time.
        QTest::newRow("restore appends what is missing, the operator's entries keep their place")
            << true << QStringList{"builtin:tone.wav", "/x/a.mp4"} << -1 << "test_patterns.restore"
            << QStringList{"builtin:tone.wav", "/x/a.mp4", "builtin:bars.mp4"} << false << -1;
        QTest::newRow("an empty list stays empty until restore")
            << true << QStringList{} << -1 << "test_patterns.restore" << kCatalogue << false << -1;
        // After a removal the same row number stays current, limited to the last row left.
        // Removing row 2 of 3 leaves rows 0 and 1, so 1; removing the single row leaves -1;
        // removing the middle row keeps 1, which now holds c.mp4.
        QTest::newRow("last row removed: the new last row") << true << abc << 2 << "test_patterns.remove"
                                                             << QStringList{"/x/a.mp4", "/x/b.mp4"} << false << 1;
        QTest::newRow("only row removed: an empty list, no row") << true << QStringList{"/x/a.mp4"} << 0
                                                                  << "test_patterns.remove" << QStringList{} << false << -1;
        QTest::newRow("middle row removed") << true << abc << 1 << "test_patterns.remove"
                                            << QStringList{"/x/a.mp4", "/x/c.mp4"} << false << 1;
        QTest::newRow("down") << true << abc << 0 << "test_patterns.down"
                              << QStringList{"/x/b.mp4", "/x/a.mp4", "/x/c.mp4"} << false << 1;
        // Moves past either end, and a removal without a row, must neither write the file nor run
        // the callback. The page disables those buttons, and click() on a disabled button does
        // nothing.
        QTest::newRow("up on the first row does nothing") << true << abc << 0 << "test_patterns.up" << QStringList{}
                                                          << true << 0;
        QTest::newRow("down on the last row does nothing") << true << abc << 2 << "test_patterns.down" << QStringList{}
                                                           << true << 2;
        QTest::newRow("remove without a row does nothing") << true << abc << -1 << "test_patterns.remove"
                                                           << QStringList{} << true << -1;
        // An entry the page cannot resolve is still part of the list. Dropping or rewriting it
        // during a move of its neighbour would lose what the operator had stored.
        QTest::newRow("a refused entry goes back as stored")
            << true << QStringList{"builtin:../x", "/x/a.mp4"} << 1 << "test_patterns.up"
            << QStringList{"/x/a.mp4", "builtin:../x"} << false << 0;
    }

    void editsStoreTheWholeList()
    {
        QFETCH(bool, present);
        QFETCH(QStringList, stored);
        QFETCH(int, row);
        QFETCH(QString, button);
        QFETCH(QStringList, expected);
        QFETCH(bool, unchanged);
        QFETCH(int, currentRow);
        if (present)
            storeEntries(path, stored);
        // Taken before the page exists, so a write made while the page opens would show up in the
        // comparison too.
        const QByteArray before = fileBytes(path);
        TestPatternSettingsPage page;
        int changes = 0;
        page.setChangeCallback([&] { ++changes; });
        auto* list = child<QListWidget>(page, "testPatternList");
        QCOMPARE(list->count(), present ? stored.size() : kCatalogue.size());
        list->setCurrentRow(row);
        // The temporary byte array lives until the end of the whole statement, long enough for the
        // lookup by name.
        child<QPushButton>(page, button.toLatin1().constData())->click();
        if (unchanged) {
            QCOMPARE(changes, 0);
            QCOMPARE(fileBytes(path), before);
        } else {
            QCOMPARE(changes, 1);
            // The optional makes a missing key fail even where `expected` is empty: removing the
            // only row has to store an empty list, or the catalogue would come back at the next
            // read.
            QCOMPARE(storedEntries(path), std::optional<QStringList>(expected));
            QCOMPARE(page.entries(), expected);
            QCOMPARE(list->count(), expected.size());
            QVERIFY(child<QLabel>(page, "testPatternStatusLabel")->text().isEmpty());
            if (present) // the other keys stay
                QCOMPARE(QSettings(path, QSettings::IniFormat).value("playlist/editActivationMode").toInt(), 1);
        }
        // Checked in both branches: an edit that does nothing must leave the selection where it
        // was.
        QCOMPARE(list->currentRow(), currentRow);
    }

    // The buttons and the path label follow the current row.
    void selectionState_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        // Without a row just add and restore remain usable. Up needs a row above and down a row
        // below, so with three entries row 0 has down, row 1 both and row 2 up.
        QTest::newRow("none") << -1 << "" << false << false << false;
        QTest::newRow("first") << 0 << "%/media/bars.mp4" << true << false << true;
        QTest::newRow("middle") << 1 << "/x/b.mp4" << true << true << true;
        // An entry that resolves to no file is shown in the label as stored, and it can still be
        // moved or removed.
        QTest::newRow("last, refused") << 2 << "builtin:../x" << true << true << false;
    }

    void selectionState()
    {
        QFETCH(int, row);
        QFETCH(QString, label);
        QFETCH(bool, remove);
        QFETCH(bool, up);
        QFETCH(bool, down);
        storeEntries(path, QStringList{"builtin:bars.mp4", "/x/b.mp4", "builtin:../x"});
        TestPatternSettingsPage page;
        child<QListWidget>(page, "testPatternList")->setCurrentRow(row);
        // For a built-in entry the label gives the file it resolves to on disk, not the "builtin:"
        // text.
        QCOMPARE(child<QLabel>(page, "testPatternPathLabel")->text(), expanded(label));
        QCOMPARE(child<QPushButton>(page, "test_patterns.remove")->isEnabled(), remove);
        QCOMPARE(child<QPushButton>(page, "test_patterns.up")->isEnabled(), up);
        QCOMPARE(child<QPushButton>(page, "test_patterns.down")->isEnabled(), down);
        QVERIFY(child<QPushButton>(page, "test_patterns.add")->isEnabled());
        QVERIFY(child<QPushButton>(page, "test_patterns.restore")->isEnabled());
    }

    // Add Files… appends each readable media file once, by what it is on disk, and names the
    // files it refused.
    void addFiles_data()
    {
        // `appended` is what should follow the list shown before the click, and `status` the exact
        // text of the status label.
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("appended");
        QTest::addColumn<QString>("status");
        // Duplicates are skipped silently, so the status stays empty. With no key present the save
        // still writes the catalogue, now as an explicit list.
        QTest::newRow("a catalogue media file is a duplicate of its entry")
            << false << QStringList{} << QStringList{"%/media/bars.mp4"} << QStringList{} << "";
        QTest::newRow("a name different only in case is another file")
            << true << QStringList{"@/A.mp4"} << QStringList{"@/a.mp4"} << QStringList{"@/a.mp4"} << "";
        // "@/./A.mp4" is another spelling of the same path. Comparing the texts would take it as
        // new.
        QTest::newRow("a link to an entry's file is a duplicate")
            << true << QStringList{"@/A.mp4"} << QStringList{"@/link.mp4", "@/./A.mp4"} << QStringList{} << "";
        // Resolving links does not help here, since both names are full paths of their own; the
        // two have to be matched as one file on disk.
        QTest::newRow("a hard link is the same file")
            << true << QStringList{"@/A.mp4"} << QStringList{"@/hard.mp4"} << QStringList{} << "";
        QTest::newRow("a link is stored as the file it names")
            << true << QStringList{} << QStringList{"@/link.mp4"} << QStringList{"@/A.mp4"} << "";
        QTest::newRow("the same file chosen twice is taken once")
            << true << QStringList{} << QStringList{"@/ok.png", "@/ok.png"} << QStringList{"@/ok.png"} << "";
        // One refused file does not hold back the others: ok.png is stored while the message names
        // notes.txt, without its folder.
        QTest::newRow("one accepted, one rejected")
            << true << QStringList{"builtin:bars.mp4"} << QStringList{"@/ok.png", "@/notes.txt"}
            << QStringList{"@/ok.png"} << "Could not register: notes.txt";
        // Four different reasons for a refusal share one message, which lists the names in the
        // order they were chosen. The list stays empty and no row becomes current.
        QTest::newRow("a missing file, a folder, a FIFO and a partial download are refused")
            << true << QStringList{} << QStringList{"@/gone.mp4", "@/folder.mp4", "@/live.mp4", "@/clip.mp4.part"}
            << QStringList{} << "Could not register: gone.mp4, folder.mp4, live.mp4, clip.mp4.part";
        QTest::newRow("an upper-case suffix is a media file")
            << true << QStringList{} << QStringList{"@/CLIP.MP4"} << QStringList{"@/CLIP.MP4"} << "";
        // Taken literally below the media folder, this entry would lead to the very file being
        // added. As it is refused, it matches nothing, and the file is appended under its full
        // path.
        QTest::newRow("a refused entry never counts as a file")
            << true << QStringList{"builtin:../media/bars.mp4"} << QStringList{"%/media/bars.mp4"}
            << QStringList{"%/media/bars.mp4"} << "";
    }

    void addFiles()
    {
        QFETCH(bool, present);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, appended);
        QFETCH(QString, status);
        stored = expanded(stored);
        if (present)
            storeEntries(path, stored);
        const QStringList before = present ? stored : kCatalogue;
        // The fetched local `chosen` hides the member of the same name, and the chooser reads the
        // member.
        this->chosen = expanded(chosen);
        TestPatternSettingsPage page;
        int changes = 0;
        page.setChangeCallback([&] { ++changes; });
        child<QPushButton>(page, "test_patterns.add")->click();
        const QStringList expected = before + expanded(appended);
        // One save and one callback per answered question, even if nothing was appended, as in the
        // duplicate rows.
        QCOMPARE(changes, 1);
        QCOMPARE(storedEntries(path), std::optional<QStringList>(expected));
        auto* list = child<QListWidget>(page, "testPatternList");
        QCOMPARE(list->count(), expected.size());
        // The last row becomes current whether or not it is new; for an empty list the sum gives
        // -1, no row.
        QCOMPARE(list->currentRow(), int(expected.size()) - 1);
        auto* label = child<QLabel>(page, "testPatternStatusLabel");
        QCOMPARE(label->text(), status);
        // The "error" property has to go along with the text, set for a refusal and off again when
        // the message is empty.
        QCOMPARE(label->property("error").toBool(), !status.isEmpty());
    }

    void cancelledQuestionStoresNothing()
    {
        // init() left `chosen` empty, so the chooser answers as if cancelled. No file existed
        // before either, so its mere presence would prove a write.
        TestPatternSettingsPage page;
        int changes = 0;
        page.setChangeCallback([&] { ++changes; });
        child<QPushButton>(page, "test_patterns.add")->click();
        QCOMPARE(changes, 0);
        QVERIFY(!QFileInfo::exists(path));
    }

    // What another program or an import left under the key: the page shows what it can, writes
    // nothing while it opens, reloads and retranslates, and a save stores what it showed.
    void hostileStoredValues_data()
    {
        // A QVariant column lets a row store something other than a string list under the key.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("shown");    // the first rows' texts
        QTest::addColumn<QStringList>("toolTips"); // their tool tips as plain text
        QStringList many;
        many.reserve(100000);
        for (int i = 0; i < 100000; ++i)
            many << QStringLiteral("/shows/clip%1.mp4").arg(i);
        // A lone string reads as a list of one entry.
        QTest::newRow("a plain string") << QVariant(QStringLiteral("just text")) << 1 << QStringList{"just text"}
                                        << QStringList{"just text"};
        // The NUL is joined in as a QChar because a plain C string would end at it. That entry is
        // shown whole, as is "builtin:../x" below, while an ordinary path shows just its file
        // name.
        QTest::newRow("a NUL") << QVariant(QStringList{QStringLiteral("/x/a") + QChar(0) + QStringLiteral("b.mp4"), "/x/c.mp4"})
                               << 2 << QStringList{QStringLiteral("/x/a") + QChar(0) + QStringLiteral("b.mp4"), "c.mp4"}
                               << QStringList{QStringLiteral("/x/a") + QChar(0) + QStringLiteral("b.mp4"), "/x/c.mp4"};
        QTest::newRow("builtin:../x") << QVariant(QStringList{"builtin:../x", "builtin:bars.mp4"}) << 2
                                      << QStringList{"builtin:../x", "bars.mp4"}
                                      << QStringList{"builtin:../x", "%/media/bars.mp4"};
        // Qt guesses whether a tool tip is markup. Unescaped, the "<u>" would vanish from the tip
        // and underline the rest.
        QTest::newRow("markup in a path") << QVariant(QStringList{"/x/<u>live & loud.mp4", "/x/c.mp4"}) << 2
                                          << QStringList{"<u>live & loud.mp4", "c.mp4"}
                                          << QStringList{"/x/<u>live & loud.mp4", "/x/c.mp4"};
        QTest::newRow("100,000 entries") << QVariant(many) << 100000 << QStringList{"clip0.mp4", "clip1.mp4"}
                                         << QStringList{"/shows/clip0.mp4", "/shows/clip1.mp4"};
    }

    void hostileStoredValues()
    {
        QFETCH(QVariant, value);
        QFETCH(int, count);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, toolTips);
        storeEntries(path, value);
        const QByteArray bytes = fileBytes(path);
        // The store's own reading of the value is the baseline for the later save, so the test
        // does not depend on how an odd value is decoded.
        const QStringList asRead = readTestPatternEntries(*openSettingsFile());
        QCOMPARE(asRead.size(), count);
        TestPatternSettingsPage page;
        int changes = 0;
        page.setChangeCallback([&] { ++changes; });
        // The callback is already set, so a reload or retranslation that ran it would push the
        // count past the single call expected at the end.
        page.reload();
        page.retranslate();
        QCOMPARE(fileBytes(path), bytes);
        auto* list = child<QListWidget>(page, "testPatternList");
        QCOMPARE(list->count(), count);
        QCOMPARE(itemTexts(list, int(shown.size())), shown);
        for (int row = 0; row < toolTips.size(); ++row) {
            QTextDocument tip;
            tip.setHtml(list->item(row)->toolTip());
            const QString raw = list->item(row)->toolTip();
            // Plain as it stands, or markup that reads back as the path itself.
            QCOMPARE(Qt::mightBeRichText(raw) ? tip.toPlainText() : raw, expanded(toolTips.at(row)));
        }
        auto* label = child<QLabel>(page, "testPatternPathLabel");
        // With automatic text format the label would render the markup entry instead of showing
        // its characters.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        list->setCurrentRow(0);
        QCOMPARE(label->text(), expanded(toolTips.at(0)));
        // A save stores the list as it was read, with only the edit applied.
        QStringList expected = asRead;
        // Down needs a second row, so the plain string is edited through restore instead: "just
        // text" is then followed by the two catalogue entries. In the other rows entries 0 and 1
        // change places.
        if (count > 1) {
            expected.swapItemsAt(0, 1);
            child<QPushButton>(page, "test_patterns.down")->click();
        } else {
            expected += kCatalogue;
            child<QPushButton>(page, "test_patterns.restore")->click();
        }
        QCOMPARE(changes, 1);
        QCOMPARE(storedEntries(path), std::optional<QStringList>(expected));
        QCOMPARE(QSettings(path, QSettings::IniFormat).value("playlist/editActivationMode").toInt(), 1);
    }

    // A save the store refuses or cannot finish: the page says so, keeps its list and its row,
    // runs no callback, and every key of the file keeps its value.
    void failedSaveKeepsEverything_data()
    {
        // The two faults hit different moments: a FIFO under the path is refused, whereas the
        // injected fault strikes once the new list is written, so the old value has to be put
        // back. With the key absent, putting back means removing it again.
        QTest::addColumn<bool>("fifo"); // else the store fails after the write
        QTest::addColumn<bool>("present");
        QTest::newRow("settings file swapped for a FIFO") << true << true;
        QTest::newRow("store fails after the write, key present") << false << true;
        QTest::newRow("store fails after the write, key absent") << false << false;
    }

    void failedSaveKeepsEverything()
    {
        QFETCH(bool, fifo);
        QFETCH(bool, present);
        const QStringList stored{"/x/a.mp4", "/x/b.mp4"};
        if (present) {
            storeEntries(path, stored);
        } else {
            // The braces end the life of this QSettings, which puts the file on disk before the
            // snapshots below.
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(QLatin1String("playlist/editActivationMode"), 1);
        }
        const QMap<QString, QVariant> before = storedKeys(path);
        const QByteArray bytes = fileBytes(path);
        TestPatternSettingsPage page;
        int changes = 0;
        page.setChangeCallback([&] { ++changes; });
        // Two entries either way, the stored pair or the catalogue, so row 1 exists and moving it
        // up would be a real change.
        const QStringList shownBefore = page.entries();
        auto* list = child<QListWidget>(page, "testPatternList");
        list->setCurrentRow(1);
        const QString aside = path + QStringLiteral(".aside");
        if (fifo) {
            // The swap happens after the page has read its list, so it is the save, not the
            // opening, that meets the FIFO.
            QVERIFY(QFile::rename(path, aside));
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            setTestPatternWriteFaultForTests([] { return true; });
        }
        child<QPushButton>(page, "test_patterns.up")->click();
        auto* status = child<QLabel>(page, "testPatternStatusLabel");
        QCOMPARE(status->text(), QStringLiteral("Could not save the test pattern list."));
        QVERIFY(status->property("error").toBool());
        QCOMPARE(changes, 0);
        QCOMPARE(page.entries(), shownBefore);
        QCOMPARE(itemTexts(list), (QStringList{present ? "a.mp4" : "bars.mp4", present ? "b.mp4" : "tone.wav"}));
        QCOMPARE(list->currentRow(), 1);
        if (fifo) {
            struct stat node {};
            // A save that renames a finished file over the path would have left a regular file
            // here, so the type shows that nothing was replaced.
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &node), 0);
            QVERIFY(S_ISFIFO(node.st_mode));
            // QFile::rename() does not overwrite, so the FIFO has to go before the real file can
            // return.
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::rename(aside, path));
            QCOMPARE(fileBytes(path), bytes);
        }
        QCOMPARE(storedKeys(path), before);
        // Once the store works again the next edit stores from the list the page kept.
        setTestPatternWriteFaultForTests({});
        // A page that had kept the failed move would now swap the entries back or find row 0
        // current. The stored order, second entry first, shows that it started from the old list
        // and row.
        child<QPushButton>(page, "test_patterns.up")->click();
        QCOMPARE(changes, 1);
        QVERIFY(status->text().isEmpty());
        QCOMPARE(storedEntries(path), std::optional<QStringList>(QStringList{shownBefore.at(1), shownBefore.at(0)}));
    }
};

PLOVIS_TEST_MAIN(TestPatternSettingsPageTest)
#include "tst_testpatternsettingspage.moc"
