// What the user manual says the operator can do is there in the program: every button it places
// on the playlist panel is a visible button of the panel, and where it offers the DSK action on a
// key, a Stream Deck key or a MIDI control, that page lists the action. In the running composition
// root: every menu path it names ("File > Add File", "View > Controller > Full Screen") is an entry
// of those menus, every settings page it names is a page of the settings dialog, and every key it
// gives is bound to something.

#include "operations/catalog/controlleractioncatalog.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/widgets/playlistpanel.h"
#include "streamdeck/streamdeckconfig.h"
#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"
#include "desktop/controller/startedcontroller.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QString manualText()
{
    QFile manual(QDir(qEnvironmentVariable("ORVANE_SOURCE_DIR")).filePath(QStringLiteral("docs/manual.md")));
    return manual.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(manual.readAll()) : QString();
}

// The paragraph (lines up to a blank one) that holds the fragment; empty when none does.
QString paragraphWith(const QString& text, const QString& fragment)
{
    const qsizetype at = text.indexOf(fragment);
    if (at < 0)
        return {};
    const qsizetype start = text.lastIndexOf(QStringLiteral("\n\n"), at);
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), at);
    return text.mid(start < 0 ? 0 : start, end < 0 ? -1 : end - start);
}

// Menu and button texts as the manual writes them: no mnemonic marks, no key label, "..." for "…".
QString plainText(QString text)
{
    text = text.section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0x2026), QStringLiteral("..."));
    return text.trimmed();
}

// The entry a path of menu texts ("View", "Controller", "Full Screen") leads to; null when none.
QAction* entryAt(QMenuBar* bar, const QStringList& path)
{
    QList<QAction*> entries = bar->actions();
    QAction* found = nullptr;
    for (const QString& step : path) {
        found = nullptr;
        for (QAction* entry : std::as_const(entries)) {
            if (plainText(entry->text()) == plainText(step))
                found = entry;
        }
        if (!found)
            return nullptr;
        entries = found->menu() ? found->menu()->actions() : QList<QAction*>();
    }
    return found;
}

// Key names as the manual writes them, in Qt's portable form.
QKeySequence manualKey(QString name)
{
    name.replace(QStringLiteral("Comma"), QStringLiteral(","));
    name.replace(QStringLiteral("Period"), QStringLiteral("."));
    if (name == QLatin1String("Shift+Tab"))
        name = QStringLiteral("Shift+Backtab");
    return QKeySequence::fromString(name, QKeySequence::PortableText);
}

// Every key sequence the manual gives: those with modifiers anywhere, single keys in brackets
// ("(J)", "(Home)") and the first column of the keyboard table, with "1 to 9" and "Up/Down" read
// as their ends.
QStringList keysInManual(const QString& text)
{
    QStringList keys;
    static const QRegularExpression combined(QStringLiteral("\\b(?:(?:Ctrl|Alt|Shift)\\+)+(?:F\\d+|[A-Z][a-z]*|\\d)(?![a-z])"));
    for (auto it = combined.globalMatch(text); it.hasNext();)
        keys << it.next().captured(0);
    static const QRegularExpression single(QStringLiteral("\\((F\\d+|Home|End|Esc|Space|[A-Z])\\)"));
    for (auto it = single.globalMatch(text); it.hasNext();)
        keys << it.next().captured(1);
    const qsizetype table = text.indexOf(QStringLiteral("| key | action |"));
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"), table);
    if (table >= 0) {
        const QStringList rows = text.mid(table, end - table).split(QLatin1Char('\n')).mid(2);
        for (const QString& row : rows) {
            QString cell = row.section(QLatin1Char('|'), 1, 1).trimmed();
            cell = cell.section(QStringLiteral(" ("), 0, 0);
            for (const QString& part : cell.split(QRegularExpression(QStringLiteral(", | to |/"))))
                keys << part.trimmed();
        }
    }
    keys.removeDuplicates();
    return keys;
}

plovis::UiLanguageManager* g_languages = nullptr;

struct Controller : plovis::test::StartedController
{
    Controller()
        : StartedController(g_languages)
    {
    }
    QMenuBar* menuBar() const { return window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar")); }
};

} // namespace

class TestManualClaims : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        g_languages = plovis::test::prepareControllerTests(this, folder);
        QVERIFY(g_languages);
        QVERIFY(!manualText().isEmpty());
    }

    void menuPathsAreEntriesOfTheMenus()
    {
        Controller c;
        QVERIFY(c.menuBar());
        static const QRegularExpression path(
            QStringLiteral("\\*\\*((?:File|Edit|Playlist|On Air|View|Test Pattern|Help) > [^*]+)\\*\\*"));
        QStringList named;
        QStringList missing;
        for (auto it = path.globalMatch(QString(manualText()).replace(QLatin1Char('\n'), QLatin1Char(' '))); it.hasNext();) {
            const QString claim = it.next().captured(1);
            named << claim;
            if (!entryAt(c.menuBar(), claim.split(QStringLiteral(" > "))))
                missing << claim;
        }
        QVERIFY(named.contains(QStringLiteral("View > Controller > Full Screen")));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no such menu entry: ") + missing.join(QStringLiteral("; "))));
    }

    // "Settings > Audio OUTPUT", the pages of the table of chapter 9: pages of the dialog that
    // File > Settings opens (NDI is there with its add-on only, which the test does not install).
    void settingsPagesAreThere()
    {
        Controller c;
        QStringList pages;
        plovis::test::ModalScript script;
        script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&pages](QWidget* dialog) {
            const auto* list = dialog->findChild<QListWidget*>(QStringLiteral("settingsNavigationList"));
            for (int row = 0; list && row < list->count(); ++row)
                pages << list->item(row)->text();
            static_cast<QDialog*>(dialog)->reject();
        });
        QAction* settings = entryAt(c.menuBar(), {QStringLiteral("File"), QStringLiteral("Settings")});
        QVERIFY(settings);
        settings->trigger();
        QVERIFY(QTest::qWaitFor([&] { return script.done() && !QApplication::activeModalWidget(); }, 10000));
        QVERIFY(pages.contains(QStringLiteral("Preview Output")));
        pages << qtTrId("settings.group.ndi");
        const QString text = QString(manualText()).replace(QLatin1Char('\n'), QLatin1Char(' '));
        QStringList unknown;
        for (qsizetype at = text.indexOf(QStringLiteral("Settings > ")); at >= 0;
             at = text.indexOf(QStringLiteral("Settings > "), at + 1)) {
            const QString rest = text.mid(at + 11);
            if (std::none_of(pages.cbegin(), pages.cend(), [&rest](const QString& page) { return rest.startsWith(page); }))
                unknown << rest.left(30);
        }
        const qsizetype table = text.indexOf(QStringLiteral("| group | pages |"));
        QVERIFY(table >= 0);
        static const QRegularExpression row(QStringLiteral("\\| [A-Z &]+ \\| ([^|]+) \\|"));
        for (auto it = row.globalMatch(text, table); it.hasNext();) {
            for (const QString& page : it.next().captured(1).split(QStringLiteral(", "))) {
                if (!pages.contains(page.section(QStringLiteral(" ("), 0, 0).trimmed()))
                    unknown << page;
            }
        }
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("no such settings page: ") + unknown.join(QStringLiteral("; "))));
    }

    // Every key the manual gives does something: a default binding of the controller actions, a
    // fixed key, or a key of a menu entry or a shortcut of the controller window.
    void keysTheManualGivesAreBound()
    {
        Controller c;
        QList<QKeySequence> bound;
        for (const ControllerActionEntry& entry : controllerActionCatalog())
            bound += entry.defaultKeys;
        for (const ControllerFixedAction& fixed : controllerActionTextTable())
            bound << fixed.key;
        for (const QAction* action : c.window->findChildren<QAction*>())
            bound += action->shortcuts();
        for (const QShortcut* shortcut : c.window->findChildren<QShortcut*>())
            bound << shortcut->key();
        // The start-up binds it on the controller window, outside the composition root.
        bound << QKeySequence(Qt::Key_F11);
        const QStringList keys = keysInManual(manualText());
        QVERIFY(keys.contains(QStringLiteral("Ctrl+I")));
        QVERIFY(keys.contains(QStringLiteral("Home")));
        QStringList unbound;
        for (const QString& key : keys) {
            const QKeySequence sequence = manualKey(key);
            if (sequence.isEmpty() || !bound.contains(sequence))
                unbound << key;
        }
        QVERIFY2(unbound.isEmpty(), qPrintable(QStringLiteral("keys bound to nothing: ") + unbound.join(QStringLiteral(", "))));
    }

    // What the manual quotes the program as saying ("Standby ready", "Press again within 1 second
    // to go OFF AIR.") is a text of the program: part of one, or one with its %1 filled in.
    void quotedTextsAreTheProgramsTexts()
    {
        QStringList texts;
        for (const QString& text : plovis::test::translationTexts(QStringLiteral("en")))
            texts << QString(text).remove(QLatin1Char('&'));
        QVERIFY(texts.size() > 1000);
        static const QRegularExpression quote(QStringLiteral("\"([^\"]+)\""));
        QStringList quoted;
        QStringList unknown;
        const QString manual = QString(manualText()).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
        for (auto it = quote.globalMatch(manual); it.hasNext();) {
            const QString claim = it.next().captured(1);
            quoted << claim;
            // The log's source of the media framework's records, not a text.
            if (claim == QLatin1String("GST/"))
                continue;
            const bool said = std::any_of(texts.cbegin(), texts.cend(), [&claim](const QString& text) {
                if (text.contains(claim))
                    return true;
                if (!text.contains(u'%'))
                    return false;
                QString pattern = QRegularExpression::escape(text);
                pattern.replace(QRegularExpression(QStringLiteral("%\\d")), QStringLiteral(".*"));
                return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(claim).hasMatch();
            });
            if (!said)
                unknown << claim;
        }
        QVERIFY(quoted.contains(QStringLiteral("Standby ready")));
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("the program says no: ") + unknown.join(QStringLiteral("; "))));
    }

    void buttonsOnThePlaylistPanelAreThere()
    {
        ControllerOperations operations;
        PlaylistModel model;
        QWidget window;
        auto* panel = new PlaylistPanel(&model, &window, false, nullptr, false, &operations);
        window.resize(900, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList shown;
        for (const QPushButton* button : panel->findChildren<QPushButton*>()) {
            if (button->isVisible())
                shown << button->text();
        }
        static const QRegularExpression claim(QStringLiteral("\\*\\*([^*]+)\\*\\*[^*.]*? on the playlist panel"));
        for (auto claims = claim.globalMatch(manualText()); claims.hasNext();) {
            const QString name = claims.next().captured(1);
            QVERIFY2(shown.contains(name), qPrintable(name + QStringLiteral(" is not among ") + shown.join(u'|')));
        }
    }

    void theDskActionIsWhereTheManualBindsIt()
    {
        const QString dsk = paragraphWith(manualText(), QStringLiteral("**DSK**"));
        QVERIFY(!dsk.isEmpty());
        const bool binds = dsk.contains(QStringLiteral("bind"));
        QStringList keys;
        for (const auto action : orderedControllerActions())
            keys << controllerActionCatalog().at(int(action)).id;
        if (binds && dsk.contains(QStringLiteral(" key")))
            QVERIFY2(keys.contains(QStringLiteral("ToggleDsk")), "the Shortcut Keys page has no DSK row");
        if (binds && dsk.contains(QStringLiteral("MIDI")))
            QVERIFY2(midiBindableActionIds().contains(QStringLiteral("ToggleDsk")), "the MIDI page has no DSK row");
        if (binds && dsk.contains(QStringLiteral("Stream Deck")))
            QVERIFY2(streamDeckKeyActionIds().contains(QStringLiteral("ToggleDsk")), "no Stream Deck key offers DSK");
    }
};

PLOVIS_TEST_MAIN(TestManualClaims)
#include "tst_manualclaims.moc"
