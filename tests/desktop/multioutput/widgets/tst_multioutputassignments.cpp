// Media assignment to the extra outputs: the index kept from the aux-output playlists of a real
// playlist model, assign / clear / replace, orphan pruning, the playlist labels and menu, the
// assign bar and its drop slots, the deck tables, solo play and the old per-project file.

#include "fakeauxoutputdeck.h"

#include "multioutput/multioutputconfig.h"
#include "multioutput/widgets/multioutputassignments.h"
#include "multioutput/widgets/multioutputdeckcolumns.h"
#include "multioutput/widgets/multioutputfollow.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/logcapture.h"
#include "support/userfolders.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUrl>

#include <memory>

namespace plovis {

struct MultiOutputWindowTestAccess
{
    static MultiOutputConfig& config(MultiOutputWindow& w) { return w.config; }
    static MultiOutputHooks& hooks(MultiOutputWindow& w) { return w.hooks; }
    static std::array<QString, 2>& ndiNames(MultiOutputWindow& w) { return w.ndiOutputNames; }
    static MultiOutputAssignmentState& state(MultiOutputWindow& w) { return w.assignments->state; }
    static MultiOutputFollowState& follow(MultiOutputWindow& w) { return w.follow->follow; }
    static MultiOutputDeckControls& controls(MultiOutputWindow& w, int d) { return w.deckColumns->controls(d); }
    static void rebuild(MultiOutputWindow& w) { w.assignments->rebuildIndex(); }
    static void refreshDeckTables(MultiOutputWindow& w, bool force) { w.assignments->refreshDeckTables(force); }
    static void refreshBar(MultiOutputWindow& w) { w.assignments->refreshAssignBar(); }
    static void loadAssignedClip(MultiOutputWindow& w, int d, quint64 id, bool play) { w.assignments->loadAssignedClip(d, id, play); }
};

} // namespace plovis

using plovis::MultiOutputWindow;
using Access = plovis::MultiOutputWindowTestAccess;

namespace {

// A real model with one regular playlist, hooks that act on it as the controller's do, and a
// window with recording decks in multi-deck mode with both outputs on.
struct Env
{
    explicit Env(bool withModel = true, bool withRemoveHook = true)
        : useModel(withModel)
        , useRemoveHook(withRemoveHook)
    {
        mainPlaylist = model.activePlaylistNumber();
    }

    QString file(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    quint64 addClip(const QString& path, int playlist, qint64 inMs = 0)
    {
        PlaylistItemRequest request;
        request.filePath = path;
        request.mediaType = PlaylistMediaType::Video;
        request.playlistNumber = playlist;
        request.settings.inPointMs = inMs;
        const QList<quint64> ids = model.addItems({request});
        return ids.isEmpty() ? 0 : ids.first();
    }

    quint64 addMain(const QString& name) { return addClip(file(name), mainPlaylist); }

    quint64 addAux(int output, quint64 mainId, const QString& name)
    {
        const quint64 id = addClip(file(name), model.ensureAuxOutputPlaylist(output));
        model.setItemRowItem(id, mainId);
        return id;
    }

    plovis::MultiOutputHooks hooks()
    {
        plovis::MultiOutputHooks h;
        if (!useModel)
            return h;
        h.model = &model;
        h.rows = [this] {
            QList<plovis::MultiOutputHooks::Row> rows;
            const int playlist = model.activePlaylistNumber();
            for (int r = 0; r < model.itemCount(playlist); ++r) {
                const quint64 id = model.itemIdAt(playlist, r);
                const auto clip = model.item(id);
                rows.append({id, clip ? clip->displayName : QString()});
            }
            return rows;
        };
        h.selectedItemId = [this] { return selected; };
        h.itemFilePath = [this](quint64 id) {
            const auto clip = model.item(id);
            return clip ? clip->filePath : QString();
        };
        h.refreshViews = [this] { ++refreshCount; };
        h.projectPath = [this] { return projectPath; };
        h.addMediaItem = [this](const QString& path, int playlist, bool interactive) {
            events << QStringLiteral("add %1 interactive=%2").arg(QFileInfo(path).fileName()).arg(interactive);
            return addClip(path, playlist);
        };
        if (useRemoveHook) {
            h.removeItem = [this](quint64 id) {
                events << QStringLiteral("remove %1").arg(id);
                model.removeItem(id);
                return !model.item(id).has_value();
            };
        }
        return h;
    }

    void build()
    {
        window = std::make_unique<MultiOutputWindow>(hooks());
        decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        setActive(true);
        Access::rebuild(*window);
    }

    void setActive(bool on)
    {
        MultiOutputConfig& c = Access::config(*window);
        c.enabled = c.multiDeckMode = on;
        c.aux[0].enabled = c.aux[1].enabled = true;
    }

    int auxCount(int output) const
    {
        const int playlist = model.auxOutputPlaylist(output);
        return playlist ? model.itemCount(playlist) : 0;
    }

    bool useModel;
    bool useRemoveHook;
    QTemporaryDir dir;
    PlaylistModel model;  // outlives the window
    int mainPlaylist = 0;
    quint64 selected = 0;
    QString projectPath;
    int refreshCount = 0;
    QStringList events;
    std::unique_ptr<MultiOutputWindow> window;
    std::array<FakeAuxOutputDeck*, 2> decks{};
};

// Drag data holding the given URLs.
std::unique_ptr<QMimeData> urlData(const QList<QUrl>& urls)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

bool dragAccepted(QWidget* target, const QMimeData* mime)
{
    QDragEnterEvent event(QPoint(2, 2), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

bool dropAccepted(QWidget* target, const QMimeData* mime)
{
    QDropEvent event(QPointF(2, 2), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    event.ignore();
    QCoreApplication::sendEvent(target, &event);
    return event.isAccepted();
}

QMenu* multiOutputSubMenu(QMenu& menu)
{
    return menu.findChild<QMenu*>(QStringLiteral("playlistMultiOutputMenu"));
}

QStringList actionTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QAction* actionWithText(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The table a deck column shows its rows in; built here where the column is not.
QTableWidget* deckTable(MultiOutputWindow& window, int d, std::unique_ptr<QTableWidget>& owned)
{
    QTableWidget*& table = Access::controls(window, d).rowsTable;
    if (!table) {
        owned = std::make_unique<QTableWidget>(0, 3);
        table = owned.get();
    }
    return table;
}

} // namespace

class TestMultiOutputAssignments : public QObject
{
    Q_OBJECT

private slots:
    void assignAddsAnAuxClipBoundToTheMainClip();
    void replaceAddsTheNewClipBeforeTheOldGoes_data();
    void replaceAddsTheNewClipBeforeTheOldGoes();
    void replaceWhoseOldClipStaysTakesTheNewOneBack();
    void emptyPathOnlyClears();
    void refusedArgumentsOnlyLog_data();
    void refusedArgumentsOnlyLog();
    void refusedAddKeepsTheOldAssignment();
    void assignmentOfTheOnAirClipForcesAReload();
    void lookups();
    void duplicateAuxClipIsPrunedOneTurnLater();
    void revalidatedClipSurvivesThePrune();
    void orphans_data();
    void orphans();
    void labels_data();
    void labels();
    void targetSummary_data();
    void targetSummary();
    void targetSummaryOnTheSecondScreen();
    void menuIsEmptyWhileInactive();
    void menuEntries();
    void menuCommands();
    void assignBar();
    void assignBarButtons();
    void drop_data();
    void drop();
    void deckTables();
    void loadAssignedClip();
    void solo();
    void chooseFileStartsInTheClipsFolder();
    void migrationOfTheOldFile();
    void noMigrationOverExistingAssignments();
    void retiringTheOldFile_data();
    void retiringTheOldFile();
};

void TestMultiOutputAssignments::assignAddsAnAuxClipBoundToTheMainClip()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.build();
    const QString path = env.file(QStringLiteral("side.mp4"));
    const int refreshesBefore = env.refreshCount;
    plovis::test::LogCapture log;

    env.window->assignItemToOutputDeck(1, main, path);

    const int playlist = env.model.auxOutputPlaylist(3);
    QVERIFY(playlist != 0);
    QCOMPARE(env.model.playlistName(playlist), QStringLiteral("OUT3"));
    QCOMPARE(env.model.itemCount(playlist), 1);
    const quint64 aux = env.window->assignedItem(1, main);
    QCOMPARE(aux, env.model.itemIdAt(playlist, 0));
    QCOMPARE(env.model.item(aux)->rowItem, main);
    QCOMPARE(env.window->assignedItem(0, main), quint64(0));
    QCOMPARE(env.events, QStringList{QStringLiteral("add side.mp4 interactive=1")});
    QVERIFY(env.refreshCount > refreshesBefore);
    QVERIFY(log.contains(QStringLiteral("MULTI OUTPUT assign deck= 3 item= %1 path= \"%2\"").arg(main).arg(path)));
}

void TestMultiOutputAssignments::replaceAddsTheNewClipBeforeTheOldGoes_data()
{
    QTest::addColumn<bool>("removeHook");
    QTest::newRow("through the controller") << true;
    QTest::newRow("without removeItem: the model") << false;
}

void TestMultiOutputAssignments::replaceAddsTheNewClipBeforeTheOldGoes()
{
    QFETCH(bool, removeHook);
    Env env(true, removeHook);
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.build();
    env.window->assignItemToOutputDeck(0, main, env.file(QStringLiteral("a.mp4")));
    const quint64 first = env.window->assignedItem(0, main);
    env.events.clear();

    const QString b = env.file(QStringLiteral("b.mp4"));
    env.window->assignItemToOutputDeck(0, main, b);

    if (removeHook)
        QCOMPARE(env.events, (QStringList{QStringLiteral("add b.mp4 interactive=1"), QStringLiteral("remove %1").arg(first)}));
    QVERIFY(!env.model.item(first));
    QCOMPARE(env.auxCount(2), 1);
    QCOMPARE(env.model.item(env.window->assignedItem(0, main))->filePath, b);
}

// The controller refuses the old clip's removal (as it does while ON AIR): the new clip is taken
// back, and the main clip keeps exactly the assignment it had.
void TestMultiOutputAssignments::replaceWhoseOldClipStaysTakesTheNewOneBack()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.build();
    env.window->assignItemToOutputDeck(0, main, env.file(QStringLiteral("a.mp4")));
    const quint64 first = env.window->assignedItem(0, main);
    Access::hooks(*env.window).removeItem = [](quint64) { return false; };

    env.window->assignItemToOutputDeck(0, main, env.file(QStringLiteral("b.mp4")));

    QCOMPARE(env.window->assignedItem(0, main), first);
    QCOMPARE(env.auxCount(2), 1);
    QCOMPARE(QFileInfo(env.model.item(first)->filePath).fileName(), QStringLiteral("a.mp4"));
}

void TestMultiOutputAssignments::emptyPathOnlyClears()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const quint64 other = env.addMain(QStringLiteral("other.mp4"));
    env.build();
    env.window->assignItemToOutputDeck(0, main, env.file(QStringLiteral("a.mp4")));
    env.window->assignItemToOutputDeck(0, other, env.file(QStringLiteral("b.mp4")));
    env.events.clear();

    env.window->assignItemToOutputDeck(0, main, QString());

    QCOMPARE(env.events.size(), 1);
    QVERIFY(env.events.first().startsWith(QLatin1String("remove ")));
    QCOMPARE(env.window->assignedItem(0, main), quint64(0));
    QVERIFY(env.window->assignedItem(0, other) != 0);
    QCOMPARE(env.auxCount(2), 1);

    // Clearing what has no assignment adds nothing.
    env.events.clear();
    env.window->assignItemToOutputDeck(1, main, QString());
    QVERIFY(env.events.isEmpty());
    QCOMPARE(env.model.auxOutputPlaylist(3), 0);
}

void TestMultiOutputAssignments::refusedArgumentsOnlyLog_data()
{
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<int>("deck");
    QTest::addColumn<bool>("zeroClip");
    QTest::newRow("clip 0") << true << 0 << true;
    QTest::newRow("deck 2") << true << 2 << false;
    QTest::newRow("deck -1") << true << -1 << false;
    QTest::newRow("no model") << false << 0 << false;
}

void TestMultiOutputAssignments::refusedArgumentsOnlyLog()
{
    QFETCH(bool, withModel);
    QFETCH(int, deck);
    QFETCH(bool, zeroClip);
    Env env(withModel);
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.build();
    plovis::test::LogCapture log;

    env.window->assignItemToOutputDeck(deck, zeroClip ? 0 : main, env.file(QStringLiteral("a.mp4")));

    QVERIFY(log.contains(QStringLiteral("MULTI OUTPUT assign deck=")));
    QVERIFY(env.events.isEmpty());
    QCOMPARE(env.model.auxOutputPlaylist(2), 0);
    QCOMPARE(env.model.auxOutputPlaylist(3), 0);
    QCOMPARE(env.window->assignedItem(deck, main), quint64(0));
    QCOMPARE(env.window->assignedInPointMs(deck, main), qint64(0));
    QVERIFY(env.window->assignedChannelTrims(deck, main).isEmpty());
}

void TestMultiOutputAssignments::refusedAddKeepsTheOldAssignment()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.build();
    env.window->assignItemToOutputDeck(0, main, env.file(QStringLiteral("a.mp4")));
    const quint64 first = env.window->assignedItem(0, main);
    const int refreshes = env.refreshCount;

    // The model refuses a file that does not exist: the operator keeps the file they had.
    env.window->assignItemToOutputDeck(0, main, env.dir.filePath(QStringLiteral("missing.mp4")));

    QCOMPARE(env.window->assignedItem(0, main), first);
    QCOMPARE(env.auxCount(2), 1);
    QVERIFY(env.refreshCount > refreshes);
}

void TestMultiOutputAssignments::assignmentOfTheOnAirClipForcesAReload()
{
    Env env;
    const quint64 onAir = env.addMain(QStringLiteral("onair.mp4"));
    const quint64 other = env.addMain(QStringLiteral("other.mp4"));
    env.build();
    Access::follow(*env.window).lastOnAirItemId = onAir;

    env.window->assignItemToOutputDeck(0, other, env.file(QStringLiteral("a.mp4")));
    QCOMPARE(Access::follow(*env.window).lastOnAirItemId, onAir);

    env.window->assignItemToOutputDeck(0, onAir, env.file(QStringLiteral("b.mp4")));
    QCOMPARE(Access::follow(*env.window).lastOnAirItemId, quint64(0));
}

void TestMultiOutputAssignments::lookups()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const int aux = env.model.ensureAuxOutputPlaylist(2);
    const quint64 clip = env.addClip(env.file(QStringLiteral("a.mp4")), aux, 1200);
    env.model.setItemRowItem(clip, main);
    env.build();

    QCOMPARE(env.window->assignedItem(0, main), clip);
    QCOMPARE(env.window->assignedInPointMs(0, main), qint64(1200));
    const QStringList gains = env.window->assignedChannelTrims(0, main).split(QLatin1Char(','));
    QCOMPARE(gains.size(), 16);
    QCOMPARE(env.window->assignedItem(1, main), quint64(0));
    QCOMPARE(env.window->assignedInPointMs(1, main), qint64(0));
    QVERIFY(env.window->assignedChannelTrims(1, main).isEmpty());
    QCOMPARE(env.window->assignedItem(5, main), quint64(0));
}

void TestMultiOutputAssignments::duplicateAuxClipIsPrunedOneTurnLater()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const quint64 first = env.addAux(2, main, QStringLiteral("first.mp4"));
    const quint64 second = env.addAux(2, main, QStringLiteral("second.mp4"));
    env.build();

    QCOMPARE(env.window->assignedItem(0, main), first);
    // Not while the index is rebuilt.
    QVERIFY(env.model.item(second));
    QTRY_VERIFY(!env.model.item(second));
    QVERIFY(env.model.item(first));
    QCOMPARE(env.window->assignedItem(0, main), first);
}

void TestMultiOutputAssignments::revalidatedClipSurvivesThePrune()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const quint64 other = env.addMain(QStringLiteral("other.mp4"));
    env.addAux(2, main, QStringLiteral("first.mp4"));
    const quint64 second = env.addAux(2, main, QStringLiteral("second.mp4"));
    env.build();

    // Between the rebuild and the prune the clip becomes the assignment of another row.
    env.model.setItemRowItem(second, other);
    QTest::qWait(50);
    QCoreApplication::processEvents();

    QVERIFY(env.model.item(second));
    QVERIFY(!env.events.join(QLatin1Char(' ')).contains(QStringLiteral("remove")));
}

void TestMultiOutputAssignments::orphans_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("main clip deleted") << QStringLiteral("deleted");
    QTest::newRow("main clip in the library") << QStringLiteral("library");
    QTest::newRow("main clip on another output") << QStringLiteral("aux");
    QTest::newRow("no main clip") << QStringLiteral("none");
}

void TestMultiOutputAssignments::orphans()
{
    QFETCH(QString, kind);
    Env env;
    const quint64 kept = env.addMain(QStringLiteral("kept.mp4"));
    const quint64 keptAux = env.addAux(2, kept, QStringLiteral("keptaux.mp4"));
    quint64 owner = 0;
    if (kind == QLatin1String("deleted")) {
        owner = env.addMain(QStringLiteral("gone.mp4"));
    } else if (kind == QLatin1String("library")) {
        env.model.enableLibraryPlaylist();
        env.model.ensureLibraryPlaylist(false);
        owner = env.addClip(env.file(QStringLiteral("lib.mp4")), env.model.libraryPlaylistNumber());
        QVERIFY(owner != 0);
    } else if (kind == QLatin1String("aux")) {
        owner = env.addAux(3, kept, QStringLiteral("out3.mp4"));
    }
    const quint64 orphan = env.addAux(2, owner, QStringLiteral("orphan.mp4"));
    if (kind == QLatin1String("deleted"))
        env.model.removeItem(owner);
    QVERIFY(env.model.item(orphan));

    env.build();

    QTRY_VERIFY(!env.model.item(orphan));
    QVERIFY(env.model.item(keptAux));
    QCOMPARE(env.window->assignedItem(0, kept), keptAux);
    if (kind != QLatin1String("deleted") && kind != QLatin1String("none"))
        QVERIFY(env.model.item(owner));
}

void TestMultiOutputAssignments::labels_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<bool>("out2Enabled");
    QTest::addColumn<bool>("out3Sync");
    QTest::addColumn<QStringList>("expected");
    const QStringList both{QStringLiteral("OUT2"), QStringLiteral("OUT3")};
    QTest::newRow("both") << true << false << true << true << both;
    QTest::newRow("OUT3 not synced still listed") << true << false << true << false << both;
    QTest::newRow("OUT2 off") << true << false << false << true << QStringList{QStringLiteral("OUT3")};
    QTest::newRow("multi-deck mode off") << false << false << true << true << QStringList{};
    QTest::newRow("suspended") << true << true << true << true << QStringList{};
}

void TestMultiOutputAssignments::labels()
{
    QFETCH(bool, active);
    QFETCH(bool, suspended);
    QFETCH(bool, out2Enabled);
    QFETCH(bool, out3Sync);
    QFETCH(QStringList, expected);
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const quint64 bare = env.addMain(QStringLiteral("bare.mp4"));
    env.addAux(2, main, QStringLiteral("a.mp4"));
    env.addAux(3, main, QStringLiteral("b.mp4"));
    env.build();
    env.setActive(active);
    MultiOutputConfig& config = Access::config(*env.window);
    config.aux[0].enabled = out2Enabled;
    config.aux[1].sync = out3Sync;
    if (suspended)
        env.window->setSuspended(true);

    QCOMPARE(env.window->outputLabelsForItem(main), expected);
    QVERIFY(env.window->outputLabelsForItem(bare).isEmpty());
    QVERIFY(env.window->outputLabelsForItem(0).isEmpty());
}

void TestMultiOutputAssignments::targetSummary_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("ndiName");
    QTest::addColumn<QString>("expected");
    const QString first = QGuiApplication::screens().first()->name();
    QTest::newRow("no screen") << QString() << QString() << QStringLiteral("Monitor");
    QTest::newRow("no screen, NDI") << QString() << QStringLiteral("Stage") << QStringLiteral("Monitor + NDI");
    QTest::newRow("no window") << QStringLiteral("*none*") << QString()
                               << qtTrId("settings.video_output.display_none");
    QTest::newRow("no window, NDI") << QStringLiteral("*none*") << QStringLiteral("Stage") << QStringLiteral("NDI");
    if (!first.isEmpty())
        QTest::newRow("first screen") << first << QString() << QStringLiteral("DISPLAY1");
    QTest::newRow("disconnected screen, NDI") << QStringLiteral("HDMI-Gone") << QStringLiteral("Stage")
                                              << QStringLiteral("HDMI-Gone + NDI");
}

void TestMultiOutputAssignments::targetSummary()
{
    QFETCH(QString, screen);
    QFETCH(QString, ndiName);
    QFETCH(QString, expected);
    Env env;
    env.build();
    Access::config(*env.window).aux[1].screen = screen;
    Access::ndiNames(*env.window)[1] = ndiName;

    QCOMPARE(env.window->outputTargetSummary(1), expected);
    QVERIFY(env.window->outputTargetSummary(2).isEmpty());
}

void TestMultiOutputAssignments::targetSummaryOnTheSecondScreen()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2)
        QSKIP("needs two screens (the offscreen platform of this test provides them)");
    Env env;
    env.build();
    Access::config(*env.window).aux[0].screen = screens[1]->name();
    Access::ndiNames(*env.window)[0] = QStringLiteral("Stage");

    QCOMPARE(env.window->outputTargetSummary(0), QStringLiteral("DISPLAY2 + NDI"));
}

void TestMultiOutputAssignments::menuIsEmptyWhileInactive()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.build();
    env.setActive(false);
    QMenu menu;
    env.window->buildPlaylistMultiOutputMenu(&menu, main);
    QVERIFY(menu.actions().isEmpty());

    env.setActive(true);
    env.window->buildPlaylistMultiOutputMenu(&menu, 0);
    env.window->buildPlaylistMultiOutputMenu(nullptr, main);
    QVERIFY(menu.actions().isEmpty());
}

void TestMultiOutputAssignments::menuEntries()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.addAux(3, main, QStringLiteral("b.mp4"));
    env.build();
    QMenu menu;
    menu.addAction(QStringLiteral("Existing"));

    env.window->buildPlaylistMultiOutputMenu(&menu, main);

    QCOMPARE(menu.actions().size(), 3);
    QVERIFY(menu.actions().at(1)->isSeparator());
    QMenu* sub = multiOutputSubMenu(menu);
    QVERIFY(sub);
    QCOMPARE(sub->title(), QStringLiteral("Multi-Output"));
    const QStringList expected{qtTrId("multi_output.context_assign").arg(2), qtTrId("multi_output.context_same").arg(2),
                               qtTrId("multi_output.context_clear").arg(2), QStringLiteral("-"),
                               qtTrId("multi_output.context_assign").arg(3), qtTrId("multi_output.context_same").arg(3),
                               qtTrId("multi_output.context_clear").arg(3)};
    QCOMPARE(actionTexts(sub), expected);
    QVERIFY(sub->actions().at(0)->isEnabled());
    QVERIFY(sub->actions().at(1)->isEnabled());
    QVERIFY(!sub->actions().at(2)->isEnabled());  // OUT2 has nothing to clear
    QVERIFY(sub->actions().at(6)->isEnabled());

    // Only enabled outputs are offered.
    Access::config(*env.window).aux[0].enabled = false;
    QMenu second;
    env.window->buildPlaylistMultiOutputMenu(&second, main);
    QCOMPARE(actionTexts(multiOutputSubMenu(second)).size(), 3);
    QCOMPARE(multiOutputSubMenu(second)->actions().first()->text(), qtTrId("multi_output.context_assign").arg(3));
}

void TestMultiOutputAssignments::menuCommands()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.build();
    QMenu menu;
    env.window->buildPlaylistMultiOutputMenu(&menu, main);
    QMenu* sub = multiOutputSubMenu(menu);

    actionWithText(sub, qtTrId("multi_output.context_same").arg(2))->trigger();
    QCOMPARE(env.model.item(env.window->assignedItem(0, main))->filePath, env.model.item(main)->filePath);

    QMenu again;
    env.window->buildPlaylistMultiOutputMenu(&again, main);
    QAction* clear = actionWithText(multiOutputSubMenu(again), qtTrId("multi_output.context_clear").arg(2));
    QVERIFY(clear->isEnabled());
    clear->trigger();
    QCOMPARE(env.window->assignedItem(0, main), quint64(0));
}

void TestMultiOutputAssignments::assignBar()
{
    Env env;
    const quint64 first = env.addMain(QStringLiteral("first.mp4"));
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.addAux(2, main, QStringLiteral("side.mp4"));
    env.build();
    QWidget host;
    env.setActive(false);
    QWidget* bar = env.window->createAssignBar(&host);
    QCOMPARE(bar->objectName(), QStringLiteral("multiOutputAssignBar"));
    QVERIFY(bar->isHidden());

    env.setActive(true);
    Access::refreshBar(*env.window);
    QVERIFY(!bar->isHidden());
    auto* title = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly).first();
    QCOMPARE(title->text(), qtTrId("multi_output.bar_no_row"));
    auto* slot2 = bar->findChild<QWidget*>(QStringLiteral("multiOutputAssignSlot2"));
    auto* slot3 = bar->findChild<QWidget*>(QStringLiteral("multiOutputAssignSlot3"));
    QVERIFY(slot2 && slot3);
    QVERIFY(!slot2->isEnabled());  // nothing selected
    auto* file2 = bar->findChild<QPushButton*>(QStringLiteral("multiOutputAssignFile2"));
    QCOMPARE(file2->text(), qtTrId("multi_output.bar_choose"));

    env.selected = main;
    Access::refreshBar(*env.window);
    QCOMPARE(title->text(), qtTrId("multi_output.bar_title").arg(2));
    QVERIFY(slot2->isEnabled());
    QCOMPARE(file2->text(), QStringLiteral("side.mp4"));
    QCOMPARE(file2->toolTip(), env.dir.filePath(QStringLiteral("side.mp4")));
    const QList<QPushButton*> buttons2 = slot2->findChildren<QPushButton*>();
    QCOMPARE(buttons2.size(), 3);
    QCOMPARE(buttons2[1]->text(), qtTrId("multi_output.bar_same"));
    QCOMPARE(buttons2[2]->text(), qtTrId("multi_output.bar_black"));
    QVERIFY(buttons2[2]->isEnabled());
    const QList<QPushButton*> buttons3 = slot3->findChildren<QPushButton*>();
    QVERIFY(!buttons3[2]->isEnabled());  // OUT3 has no file for the clip
    QCOMPARE(buttons3[0]->text(), qtTrId("multi_output.bar_choose"));

    // A disabled output's slot is hidden; a clip outside the rows has no row number.
    Access::config(*env.window).aux[1].enabled = false;
    env.selected = first;
    Access::refreshBar(*env.window);
    QVERIFY(slot3->isHidden());
    QCOMPARE(title->text(), qtTrId("multi_output.bar_title").arg(1));
    env.selected = 999;
    Access::refreshBar(*env.window);
    QCOMPARE(title->text(), qtTrId("multi_output.bar_no_row"));
}

void TestMultiOutputAssignments::assignBarButtons()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.build();
    QWidget host;
    QWidget* bar = env.window->createAssignBar(&host);
    auto* slot3 = bar->findChild<QWidget*>(QStringLiteral("multiOutputAssignSlot3"));
    const QList<QPushButton*> buttons = slot3->findChildren<QPushButton*>();

    // Without a selection the commands act on clip 0, which changes nothing.
    buttons[1]->click();
    QCOMPARE(env.model.auxOutputPlaylist(3), 0);

    env.selected = main;
    Access::refreshBar(*env.window);
    buttons[1]->click();
    QCOMPARE(env.model.item(env.window->assignedItem(1, main))->filePath, env.model.item(main)->filePath);
    QCOMPARE(buttons[0]->text(), QStringLiteral("main.mp4"));
    QVERIFY(buttons[2]->isEnabled());

    buttons[2]->click();
    QCOMPARE(env.window->assignedItem(1, main), quint64(0));
    QCOMPARE(buttons[0]->text(), qtTrId("multi_output.bar_choose"));
    QVERIFY(!buttons[2]->isEnabled());
}

void TestMultiOutputAssignments::drop_data()
{
    QTest::addColumn<QStringList>("urls");  // "local:<name>" or a remote URL
    QTest::addColumn<bool>("selection");
    QTest::addColumn<QString>("assigned");  // file name, empty = refused
    QTest::newRow("one file") << QStringList{QStringLiteral("local:a.mp4")} << true << QStringLiteral("a.mp4");
    QTest::newRow("several files: the first")
        << QStringList{QStringLiteral("local:a.mp4"), QStringLiteral("local:b.mp4")} << true << QStringLiteral("a.mp4");
    QTest::newRow("first not local")
        << QStringList{QStringLiteral("https://example.com/a.mp4"), QStringLiteral("local:b.mp4")} << true << QString();
    QTest::newRow("no URLs") << QStringList{} << true << QString();
    QTest::newRow("nothing selected") << QStringList{QStringLiteral("local:a.mp4")} << false << QString();
}

void TestMultiOutputAssignments::drop()
{
    QFETCH(QStringList, urls);
    QFETCH(bool, selection);
    QFETCH(QString, assigned);
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.build();
    QWidget host;
    QWidget* bar = env.window->createAssignBar(&host);
    env.selected = selection ? main : 0;
    Access::refreshBar(*env.window);
    auto* slot = bar->findChild<QWidget*>(QStringLiteral("multiOutputAssignSlot2"));
    QVERIFY(slot->acceptDrops());

    QList<QUrl> list;
    for (const QString& url : urls) {
        list << (url.startsWith(QLatin1String("local:")) ? QUrl::fromLocalFile(env.file(url.mid(6))) : QUrl(url));
    }
    const auto mime = urlData(list);

    QCOMPARE(dragAccepted(slot, mime.get()), !assigned.isEmpty());
    const bool dropped = dropAccepted(slot, mime.get());
    if (assigned.isEmpty()) {
        QCOMPARE(env.model.auxOutputPlaylist(2), 0);
        if (selection)
            QVERIFY(!dropped);
    } else {
        QVERIFY(dropped);
        QCOMPARE(env.auxCount(2), 1);
        QCOMPARE(QFileInfo(env.model.item(env.window->assignedItem(0, main))->filePath).fileName(), assigned);
    }
}

void TestMultiOutputAssignments::deckTables()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const quint64 bare = env.addMain(QStringLiteral("bare.mp4"));
    env.model.setItemDisplayName(bare, QStringLiteral("Bare clip"));
    env.addAux(2, main, QStringLiteral("side.mp4"));
    env.build();
    std::unique_ptr<QTableWidget> owned;
    QTableWidget* table = deckTable(*env.window, 0, owned);
    Access::refreshDeckTables(*env.window, true);

    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(table->item(0, 2)->text(), QStringLiteral("side.mp4"));
    QCOMPARE(table->item(0, 2)->toolTip(), env.dir.filePath(QStringLiteral("side.mp4")));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("Bare clip"));
    QCOMPARE(table->item(1, 2)->text(), QString(QChar(0x2014)));
    QCOMPARE(table->item(1, 2)->foreground().color(), QColor(QStringLiteral("#73757E")));
    QVERIFY(table->item(1, 2)->toolTip().isEmpty());

    // Unchanged rows are left alone without force; the selected row stays selected.
    table->setCurrentCell(1, 0);
    table->item(0, 1)->setText(QStringLiteral("touched"));
    Access::refreshDeckTables(*env.window, false);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("touched"));
    env.addMain(QStringLiteral("third.mp4"));
    Access::refreshDeckTables(*env.window, false);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(table->item(2, 2)->text(), QString(QChar(0x2014)));
}

void TestMultiOutputAssignments::loadAssignedClip()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const quint64 bare = env.addMain(QStringLiteral("bare.mp4"));
    const quint64 aux = env.addClip(env.file(QStringLiteral("side.mp4")), env.model.ensureAuxOutputPlaylist(3), 1500);
    env.model.setItemRowItem(aux, main);
    env.build();
    FakeAuxOutputDeck* deck = env.decks[1];
    deck->calls.clear();

    Access::loadAssignedClip(*env.window, 1, main, false);
    QCOMPARE(deck->calls, (QStringList{QStringLiteral("setBlack 0"),
                                       QStringLiteral("load %1 play=0 start=1500 loop=0..-1 trims=%2")
                                           .arg(env.dir.filePath(QStringLiteral("side.mp4")),
                                                env.window->assignedChannelTrims(1, main))}));
    deck->calls.clear();
    Access::loadAssignedClip(*env.window, 1, bare, true);
    QCOMPARE(deck->calls, (QStringList{QStringLiteral("setBlack 0"), QStringLiteral("stop")}));
    QCOMPARE(env.window->soloRowItemId(1), quint64(0));
}

void TestMultiOutputAssignments::solo()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const quint64 bare = env.addMain(QStringLiteral("bare.mp4"));
    env.addAux(2, main, QStringLiteral("side.mp4"));
    env.build();
    FakeAuxOutputDeck* deck = env.decks[0];
    deck->calls.clear();
    const int refreshes = env.refreshCount;
    plovis::test::LogCapture log;

    env.window->soloOutputDeck(0, main);
    QCOMPARE(env.window->soloRowItemId(0), main);
    QCOMPARE(deck->calls.size(), 2);
    QCOMPARE(deck->calls[0], QStringLiteral("setBlack 0"));
    QVERIFY(deck->calls[1].startsWith(
        QStringLiteral("load %1 play=1 start=0 loop=0..-1").arg(env.dir.filePath(QStringLiteral("side.mp4")))));
    QVERIFY(log.contains(QStringLiteral("MULTI OUTPUT SOLO deck= 2 row= %1 path=").arg(main)));
    QVERIFY(env.refreshCount > refreshes);

    // A row without a file plays black.
    deck->calls.clear();
    env.window->soloOutputDeck(0, bare);
    QCOMPARE(deck->calls, (QStringList{QStringLiteral("setBlack 0"), QStringLiteral("stop")}));
    QCOMPARE(env.window->soloRowItemId(0), bare);

    env.window->soloOutputDeck(0, 0);
    env.window->soloOutputDeck(2, main);
    QCOMPARE(env.window->soloRowItemId(0), bare);

    deck->calls.clear();
    env.window->clearSolo(0);
    QCOMPARE(env.window->soloRowItemId(0), quint64(0));
    QCOMPARE(deck->calls, QStringList{QStringLiteral("stop")});
    QCOMPARE(Access::follow(*env.window).lastOnAirItemId, plovis::MultiOutputFollowState::kAfterSolo);

    // Without a solo nothing happens.
    deck->calls.clear();
    Access::follow(*env.window).lastOnAirItemId = main;
    env.window->clearSolo(0);
    env.window->clearSolo(1);
    QVERIFY(deck->calls.isEmpty());
    QCOMPARE(Access::follow(*env.window).lastOnAirItemId, main);
}

void TestMultiOutputAssignments::chooseFileStartsInTheClipsFolder()
{
    Env env;
    QVERIFY(QDir(env.dir.path()).mkpath(QStringLiteral("clips")));
    QVERIFY(QDir(env.dir.path()).mkpath(QStringLiteral("sides")));
    const quint64 main = env.addMain(QStringLiteral("clips/main.mp4"));
    env.build();
    const QString side = env.file(QStringLiteral("sides/side.mp4"));

    QString shownFolder;
    auto answer = [&](const QString& choice) {
        shownFolder.clear();
        auto* poll = new QTimer(env.window.get());
        connect(poll, &QTimer::timeout, poll, [&, poll, choice] {
            QFileDialog* dialog = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* candidate = qobject_cast<QFileDialog*>(top); candidate && candidate->isVisible())
                    dialog = candidate;
            }
            if (!dialog)
                return;
            poll->stop();
            poll->deleteLater();
            shownFolder = dialog->directory().absolutePath();
            if (choice.isEmpty()) {
                dialog->reject();
            } else {
                // Typed as the user would: selectFile leaves a focused name field alone.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name) {
                    dialog->reject();
                    return;
                }
                name->setText(choice);
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        poll->start(20);
    };

    // No assignment yet: the clip's own folder; a cancelled dialog changes nothing.
    answer(QString());
    env.window->chooseFileForOutputDeck(0, main);
    QCOMPARE(shownFolder, QDir(env.dir.filePath(QStringLiteral("clips"))).absolutePath());
    QCOMPARE(env.model.auxOutputPlaylist(2), 0);

    // With an assignment: the folder of the assigned file; the chosen file replaces it.
    env.window->assignItemToOutputDeck(0, main, side);
    const QString other = env.file(QStringLiteral("sides/other.mp4"));
    answer(QStringLiteral("other.mp4"));
    env.window->chooseFileForOutputDeck(0, main);
    QCOMPARE(shownFolder, QDir(env.dir.filePath(QStringLiteral("sides"))).absolutePath());
    QCOMPARE(env.model.item(env.window->assignedItem(0, main))->filePath, other);
    QCOMPARE(env.auxCount(2), 1);
}

void TestMultiOutputAssignments::migrationOfTheOldFile()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const quint64 other = env.addMain(QStringLiteral("other.mp4"));
    const QString a = env.file(QStringLiteral("a.mp4"));
    const QString b = env.file(QStringLiteral("b.mp4"));
    env.projectPath = env.dir.filePath(QStringLiteral("show.orvane"));
    QJsonObject out2{{QString::number(main), a}};
    QJsonObject out3{{QString::number(other), b}, {QStringLiteral("987654"), a}};  // 987654: no such clip
    QJsonObject root{{QStringLiteral("format"), QStringLiteral("orvane-multi-output")},
                     {QStringLiteral("version"), 1},
                     {QStringLiteral("decks"), QJsonArray{out2, out3}}};
    QFile legacy(env.dir.filePath(QStringLiteral("show.multiout.json")));
    QVERIFY(legacy.open(QIODevice::WriteOnly));
    legacy.write(QJsonDocument(root).toJson());
    legacy.close();
    QVERIFY2(readLegacyMultiOutputDecks(env.projectPath) != (std::array<QMap<quint64, QString>, 2>{}),
             "the old per-project file reader read nothing");

    env.build();
    env.window->projectChanged();

    QCOMPARE(env.model.item(env.window->assignedItem(0, main))->filePath, a);
    QCOMPARE(env.model.item(env.window->assignedItem(1, other))->filePath, b);
    QCOMPARE(env.auxCount(2), 1);
    QCOMPARE(env.auxCount(3), 1);
    for (const QString& event : std::as_const(env.events))
        QVERIFY2(event.endsWith(QLatin1String("interactive=0")), qPrintable(event));

    // Once per path.
    env.events.clear();
    env.window->projectChanged();
    QVERIFY(env.events.isEmpty());
}

void TestMultiOutputAssignments::noMigrationOverExistingAssignments()
{
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    env.projectPath = env.dir.filePath(QStringLiteral("show.orvane"));
    QFile legacy(env.dir.filePath(QStringLiteral("show.multiout.json")));
    QVERIFY(legacy.open(QIODevice::WriteOnly));
    legacy.write(QJsonDocument(QJsonObject{{QStringLiteral("decks"),
                                            QJsonArray{QJsonObject{{QString::number(main), env.file(QStringLiteral("a.mp4"))}}}}})
                     .toJson());
    legacy.close();
    env.model.ensureAuxOutputPlaylist(3);  // the document already carries assignments

    env.build();
    env.window->projectChanged();

    QVERIFY(env.events.isEmpty());
    QCOMPARE(env.model.auxOutputPlaylist(2), 0);
    QCOMPARE(env.window->assignedItem(0, main), quint64(0));
}

void TestMultiOutputAssignments::retiringTheOldFile_data()
{
    QTest::addColumn<bool>("entryAdded");
    QTest::newRow("all taken over: retired, the earlier copy kept") << true;
    QTest::newRow("nothing taken over: kept") << false;
}

void TestMultiOutputAssignments::retiringTheOldFile()
{
    QFETCH(bool, entryAdded);
    Env env;
    const quint64 main = env.addMain(QStringLiteral("main.mp4"));
    const QString project = env.dir.filePath(QStringLiteral("show.orvane"));
    env.projectPath = project;
    const QString old = legacyMultiOutputFilePath(project);
    QCOMPARE(old, env.dir.filePath(QStringLiteral("show.multiout.json")));
    // A file that does not exist is refused by the model, as the import queue refuses one.
    const QString media = entryAdded ? env.file(QStringLiteral("a.mp4")) : env.dir.filePath(QStringLiteral("gone.mp4"));
    const QByteArray content = QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("orvane-multi-output")},
                                                         {QStringLiteral("version"), 1},
                                                         {QStringLiteral("decks"),
                                                          QJsonArray{QJsonObject{{QString::number(main), media}}}}})
                                   .toJson();
    QFile file(old);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QFile stale(old + QStringLiteral(".bak"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    env.build();
    env.window->projectChanged();
    QCOMPARE(env.window->assignedItem(0, main) != 0, entryAdded);

    env.window->retireLegacyMultiOutputFile(project);

    QCOMPARE(Access::state(*env.window).projectPath, project);
    QCOMPARE(QFile::exists(old), !entryAdded);
    QFile earlier(old + QStringLiteral(".bak"));
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("stale"));
    if (entryAdded) {
        QFile retired(old + QStringLiteral(".1.bak"));
        QVERIFY(retired.open(QIODevice::ReadOnly));
        QCOMPARE(retired.readAll(), content);
        // Nothing left to retire: no error, nothing changes.
        env.window->retireLegacyMultiOutputFile(project);
        QVERIFY(QFile::exists(old + QStringLiteral(".1.bak")));
        QVERIFY(!QFile::exists(old + QStringLiteral(".2.bak")));
    } else {
        QVERIFY(!QFile::exists(old + QStringLiteral(".1.bak")));
    }
}

// Two named offscreen screens (the default one has no name), so a deck can sit on the second.
int main(int argc, char** argv)
{
    const QString home = plovis::test::isolateUserFolders();
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        const QString config = home + QStringLiteral("/offscreen-screens.json");
        QFile file(config);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens":[{"name":"OffscreenLeft","x":0,"y":0,"width":1280,"height":720},)"
                       R"({"name":"OffscreenRight","x":1280,"y":0,"width":1280,"height":720}]})");
            file.close();
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // The file chooser test answers Qt's own dialog.
    app.setAttribute(Qt::AA_DontUseNativeDialogs, true);
    QTranslator english;
    if (english.load(QStringLiteral(":/i18n/plovis_en.qm")))
        QCoreApplication::installTranslator(&english);
    TestMultiOutputAssignments tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_multioutputassignments.moc"
