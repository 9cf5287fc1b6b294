// The composition root driven the way an operator drives it: the window it builds, the File and
// Help menus, projects (save, save as, open, the " *" mark, failures), the start-up choice and
// the orderly close through the menu, the window and the signals. In one process, offscreen.
#include "addons/widgets/addonmanagementpage.h"
#include "controller/maincontroller.h"
#include "controller/orderlyshutdown.h"
#include "controller/shutdowndeadline.h"
#include "settings/widgets/controllersettingsdialog.h"

#include "app/projectfolders.h"
#include "app/settingsstore.h"
#include "audio/audioroutingconfig.h"
#include "app/uilanguagemanager.h"
#include "app/widgets/uimetrics.h"
#include "multioutput/multioutputconfig.h"
#include "multioutput/ndioutputregistry.h"
#include "multioutput/widgets/multioutputwindow.h"
#include "playlist/playlistfiles.h"
#include "playlist/playlistmodel.h"
#include "playlistview/widgets/playlistpanel.h"
#include "playout/widgets/programpanel.h"
#include "video/dualdeckbackend.h"
#include "video/dualdeckengine.h"

#include "platform/swapchain/memoryswapchainsystem.h"
#include "platform/swapchain/swapchain.h"
#include "support/hostilefiles.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"
#include "desktop/multioutput/widgets/fakeauxoutputdeck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>
#include <QTimer>
#include <QFileDialog>

#include <algorithm>
#include <csignal>
#include <functional>
#include <memory>

using plovis::test::LogCapture;
using plovis::test::ModalScript;

namespace {

plovis::UiLanguageManager* g_languages = nullptr;
constexpr int kStartupDecisionWaitMs = 5000;

// The two top-level windows as start-up makes them, and the controller over them.
struct Controller
{
    QPointer<QWidget> program;
    QPointer<QWidget> window;
    std::unique_ptr<MainController> main;

    // startupScript (owned) answers the start-up dialogs; the constructor waits until it is done.
    explicit Controller(ModalScript* startupScript = nullptr)
    {
        std::unique_ptr<ModalScript> script(startupScript);
        program = new QWidget(nullptr, Qt::FramelessWindowHint);
        program->setObjectName(QStringLiteral("programVideoWindow"));
        window = new QWidget;
        window->setObjectName(QStringLiteral("controllerWindow"));
        window->setAttribute(Qt::WA_DeleteOnClose, true);
        window->setMinimumWidth(664);
        main = std::make_unique<MainController>(program, window, false, g_languages);
        window->show();
        if (script)
            QVERIFY(QTest::qWaitFor([&] { return script->done() && !QApplication::activeModalWidget(); }, 10000));
    }
    ~Controller()
    {
        main.reset();
        delete window.data();
        delete program.data();
    }

    QAction* entry(const QString& objectName) const
    {
        return window ? window->findChild<QAction*>(objectName) : nullptr;
    }
    QAction* entryByText(const QString& menuName, const QString& text) const
    {
        for (QAction* action : window->findChild<QMenu*>(menuName)->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) == text)
                return action;
        }
        return nullptr;
    }
    PlaylistModel* model() const { return main->playlistModel(); }
    QString title() const { return window ? window->windowTitle() : QString(); }
};

// The window is a plain QWidget subclass without meta-object of its own, so it is found by name.
plovis::MultiOutputWindow* multiOutputWindowOf(const Controller& c)
{
    QWidget* window = c.window ? c.window->findChild<QWidget*>(QStringLiteral("multiOutputWindow")) : nullptr;
    return static_cast<plovis::MultiOutputWindow*>(window);
}

// Multi-output on with OUT2 in use on no display, stored until the returned guard goes.
auto storeOut2OnNoDisplay()
{
    MultiOutputConfig config;
    config.enabled = true;
    config.multiDeckMode = true;
    config.aux[0].enabled = true;
    config.aux[0].screen = QString::fromLatin1(kNoOutputScreen);
    saveMultiOutputConfig(config);
    return qScopeGuard([] { saveMultiOutputConfig(MultiOutputConfig{}); });
}

bool waitForScript(const ModalScript& script)
{
    return QTest::qWaitFor([&] { return script.done(); }, 10000);
}

// Runs the command from the event loop, answers the message box it opens and returns its text.
QStringList answerMessageBox(QObject* context, const std::function<void()>& command,
                             QMessageBox::StandardButton answer)
{
    ModalScript script;
    QStringList texts;
    script.expectMessageBox(&texts, answer);
    QTimer::singleShot(0, context, command);
    if (!waitForScript(script))
        return {};
    return texts;
}

// A controller started without a project: the launcher it shows at start-up is closed with
// "Start Without a Project".
struct StartedController : Controller
{
    StartedController()
        : Controller(withLauncherDismissed())
    {
    }
    static ModalScript* withLauncherDismissed()
    {
        auto* script = new ModalScript;
        script->expectNamed(QStringLiteral("projectLauncherDialog"), [](QWidget* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("projectEmptyButton"))->click();
        });
        return script;
    }
};

// Adds one clip (a file that need not exist) to the active playlist.
quint64 addClip(PlaylistModel* model, const QString& path)
{
    const quint64 id = model->addPendingItem(path, model->activePlaylistNumber());
    model->completeItemAnalysis(id, 1, 5000);
    return id;
}

ModalScript::Action typeName(const QString& name)
{
    return [name](QWidget* widget) {
        auto* dialog = static_cast<QInputDialog*>(widget);
        dialog->setTextValue(name);
        dialog->accept();
    };
}

ModalScript::Action newProjectPass(const QString& name)
{
    return [name](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("newProjectName"))->setText(name);
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };
}

} // namespace

class MainControllerTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    QString projectsDir() const { return folder.filePath(QStringLiteral("projects")); }

private slots:
    void initTestCase()
    {
        // Every destruction arms the process deadline; keep it out of this test's way.
        setShutdownDeadlineOverrideMs(24ull * 3600 * 1000);
        g_languages = new plovis::UiLanguageManager(qApp, this);
        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::English));
        QVERIFY(folder.isValid());
        QVERIFY(setProjectsFolder(projectsDir()));
    }

    void init()
    {
        qApp->setProperty("orvaneStartupProject", QString());
        QDir(projectsDir()).removeRecursively();
        QVERIFY(QDir().mkpath(projectsDir()));
        QVERIFY(setProjectsFolder(projectsDir()));
    }

    void windowStructureAndMenus()
    {
        StartedController c;
        auto* bar = c.window->findChild<QMenuBar*>(QStringLiteral("applicationMenuBar"));
        QVERIFY(bar);
        QCOMPARE(bar->parentWidget(), c.window.data());
        QCOMPARE(c.window->layout()->menuBar(), bar);
        QStringList menus;
        for (QAction* action : bar->actions())
            menus << action->menu()->objectName();
        // File comes first and Help last, whatever menus later parts put between them.
        QVERIFY2(menus.size() >= 2, qPrintable(menus.join(QLatin1Char(','))));
        QCOMPARE(menus.first(), QStringLiteral("fileMenu"));
        QCOMPARE(menus.last(), QStringLiteral("helpMenu"));
        QCOMPARE(menus.count(QStringLiteral("fileMenu")) + menus.count(QStringLiteral("helpMenu")), 2);
        QCOMPARE(bar->actions().first()->text(), QStringLiteral("&File"));

        QCOMPARE(c.entry(QStringLiteral("newProjectAction"))->shortcut(), QKeySequence(QKeySequence::New));
        QCOMPARE(c.entry(QStringLiteral("openProjectAction"))->shortcut(), QKeySequence(QKeySequence::Open));
        QCOMPARE(c.entry(QStringLiteral("saveProjectAction"))->shortcut(), QKeySequence(QKeySequence::Save));
        // Save As answers Ctrl+Shift+S even where the platform's key table names none.
        QVERIFY(c.entry(QStringLiteral("saveProjectAsAction"))->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+S"))));
        for (const char* name : {"projectFolderAction", "exportPlaylistAction", "importPlaylistAction",
                                 "restorePreviousSessionAction", "exportSettingsAction", "importSettingsAction",
                                 "settingsAction", "showLogAction", "debugModeAction", "manualAction", "aboutAction"})
            QVERIFY2(c.entry(QString::fromLatin1(name)), name);
        QCOMPARE(c.entry(QStringLiteral("aboutAction"))->text(), QStringLiteral("About Orvane"));
        QVERIFY(c.entryByText(QStringLiteral("fileMenu"), QStringLiteral("Exit")));
        QVERIFY(c.entryByText(QStringLiteral("fileMenu"), QStringLiteral("Add File")));

        auto* footer = c.window->findChild<QWidget*>(QStringLiteral("controllerWoodTrim"));
        QVERIFY(footer);
        QVERIFY(footer->findChild<QWidget*>(QStringLiteral("footerMessageArea")));
        QCOMPARE(c.window->minimumWidth(), 664);
        QVERIFY(c.window->height() > 0);
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Untitled"));
    }

    void panelsRowFollowsTheUiScale()
    {
        setUiScale(1.5);
        const auto restore = qScopeGuard([] { setUiScale(1.0); });
        StartedController c;
        auto* root = qobject_cast<QVBoxLayout*>(c.window->layout());
        QVERIFY(root);
        QCOMPARE(root->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(root->spacing(), 0);
        // The resume banner waits hidden directly below the menu bar.
        QWidget* banner = root->itemAt(0)->widget();
        QVERIFY(banner);
        QCOMPARE(banner->objectName(), QStringLiteral("resumeBanner"));
        QVERIFY(banner->isHidden());
        auto* row = qobject_cast<QHBoxLayout*>(root->itemAt(1)->layout());
        QVERIFY(row);
        QCOMPARE(row->contentsMargins(), QMargins(18, 18, 18, 15));
        QCOMPARE(row->spacing(), 18);
        auto* editColumn = qobject_cast<QVBoxLayout*>(row->itemAt(0)->layout());
        QVERIFY(editColumn);
        QCOMPARE(editColumn->spacing(), 12);
        // The macro status bar waits hidden between the panels and the footer.
        QWidget* macroBar = root->itemAt(2)->widget();
        QVERIFY(macroBar);
        QCOMPARE(macroBar->objectName(), QStringLiteral("macroStatusBar"));
        QVERIFY(macroBar->isHidden());
        QWidget* footer = root->itemAt(3)->widget();
        QCOMPARE(footer->objectName(), QStringLiteral("controllerWoodTrim"));
        // Each of the footer's rows is 24 high at scale 1; the messages' row only while it shows one.
        auto* statusRow = footer->findChild<QWidget*>(QStringLiteral("footerStatusRow"));
        auto* messageRow = footer->findChild<QWidget*>(QStringLiteral("footerMessageArea"));
        QVERIFY(statusRow && messageRow);
        QCOMPARE(statusRow->height(), 36);
        QCOMPARE(footer->height(), messageRow->isVisible() ? 72 : 36);
        // The word clock (hidden: no ON AIR audio here) and the gear, which is the Settings entry.
        QVERIFY(footer->findChild<QLabel*>(QStringLiteral("wordClockStatus")));
        auto* gear = footer->findChild<QPushButton*>(QStringLiteral("controllerSettingsButton"));
        QVERIFY(gear);
        QCOMPARE(gear->size(), QSize(48, 36));
        auto* settings = c.window->findChild<QAction*>(QStringLiteral("settingsAction"));
        QVERIFY(settings);
        QCOMPARE(gear->accessibleName(), settings->text().section(QLatin1Char('\t'), 0, 0));
        QSignalSpy triggered(settings, &QAction::triggered);
        gear->click();
        QCOMPARE(triggered.size(), 1);
    }

    void languageChangeRetranslatesMenusAndTitle()
    {
        StartedController c;
        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::Japanese));
        const auto restore = qScopeGuard([] { g_languages->setLanguage(plovis::UiLanguage::English); });
        QTRY_COMPARE(c.window->findChild<QMenu*>(QStringLiteral("fileMenu"))->title(), QStringLiteral("ファイル(&F)"));
        QCOMPARE(c.window->findChild<QMenu*>(QStringLiteral("helpMenu"))->title(), QStringLiteral("ヘルプ(&H)"));
        QVERIFY(c.title().endsWith(QStringLiteral(" — 無題")));
        QVERIFY(c.entryByText(QStringLiteral("fileMenu"), QStringLiteral("終了")));
        // The Filler Content panel follows too; its title is a fixed name.
        auto* library = c.window->findChild<QWidget*>(QStringLiteral("mediaLibraryPanel"));
        QVERIFY(library);
        auto* add = library->findChild<QToolButton*>(QStringLiteral("mediaLibraryAdd"));
        QCOMPARE(add->toolTip(), QStringLiteral("Filler Content にファイルを追加..."));
        QCOMPARE(library->findChild<QLabel*>(QStringLiteral("mediaLibraryTitle"))->text(), QStringLiteral("Filler Content"));
    }

    // Add File and the playlist and settings file entries answer at once and open their dialogs
    // one turn later.
    void fileEntriesOpenTheirDialogsOneTurnLater()
    {
        StartedController c;
        LogCapture log;
        QString dialogTitle;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&dialogTitle] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                dialogTitle = dialog->windowTitle();
                dialog->reject();
            }
        });
        closer.start(50);
        c.entryByText(QStringLiteral("fileMenu"), QStringLiteral("Add File"))->trigger();
        QCOMPARE(log.matching(QStringLiteral("source=Menu")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("status=Invoked")).size(), 1);
        QTRY_COMPARE(dialogTitle, QStringLiteral("Add Files to Playlist"));
        // The playlist and settings file entries open theirs one turn later too; cancelled,
        // nothing happens.
        for (const auto& [name, title] : {std::pair{"exportPlaylistAction", "Export Playlist"},
                                          std::pair{"importPlaylistAction", "Import Playlist"},
                                          std::pair{"exportSettingsAction", "Export Settings"},
                                          std::pair{"importSettingsAction", "Import Settings"}}) {
            dialogTitle.clear();
            c.entry(QString::fromLatin1(name))->trigger();
            QVERIFY(dialogTitle.isEmpty());
            QTRY_COMPARE(dialogTitle, QString::fromLatin1(title));
        }
        closer.stop();
        QCOMPARE(log.matching(QStringLiteral("is not available in this version.")).size(), 0);
        QVERIFY(!log.contains(QStringLiteral("PLAYLIST")));
        QVERIFY(!log.contains(QStringLiteral("SETTINGS export")));
        QVERIFY(c.window);
    }

    void aboutTwiceShowsOneWindowAndShowLogOpensTheViewer()
    {
        StartedController c;
        c.entry(QStringLiteral("aboutAction"))->trigger();
        c.entry(QStringLiteral("aboutAction"))->trigger();
        int visibleAbout = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("plovis::AboutWindow") && widget->isVisible())
                ++visibleAbout;
        }
        QCOMPARE(visibleAbout, 1);

        c.entry(QStringLiteral("showLogAction"))->trigger();
        auto* viewer = c.window->findChild<QWidget*>(QStringLiteral("logViewer"));
        QVERIFY(viewer);
        QTRY_VERIFY(viewer->isVisible());
    }

    void missingManualWarnsWithTheExpectedPath()
    {
        StartedController c;
        ModalScript script;
        QStringList texts;
        script.expectMessageBox(&texts);
        QTimer::singleShot(0, c.window, [&] { c.entry(QStringLiteral("manualAction"))->trigger(); });
        QVERIFY(waitForScript(script));
        QCOMPARE(texts, QStringList{QStringLiteral("Could not open: %1").arg(QDir::toNativeSeparators(
                            QCoreApplication::applicationDirPath() + QStringLiteral("/manual/Orvane-Manual.pdf")))});
    }

    // Save As, Save and Open with real files; the title's " *" follows the content.
    void saveSaveAsOpenRoundTrip()
    {
        StartedController c;
        PlaylistModel* model = c.model();
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Untitled"));
        addClip(model, folder.filePath(QStringLiteral("a.mp4")));
        QTRY_COMPARE(c.title(), QStringLiteral("Orvane Controller — Untitled *"));

        ModalScript script;
        script.expectType<QInputDialog>(typeName(QStringLiteral("Show")));
        QTimer::singleShot(0, c.window, [&] { c.entry(QStringLiteral("saveProjectAction"))->trigger(); });
        QVERIFY(waitForScript(script));
        const QString path = QDir(projectsDir()).filePath(QStringLiteral("Show.orvane"));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Show"));
        QCOMPARE(lastProjectPath(), path);

        // Switching playlists alone is no change; a second playlist is.
        const int second = model->createPlaylist();
        QTRY_COMPARE(c.title(), QStringLiteral("Orvane Controller — Show *"));
        c.entry(QStringLiteral("saveProjectAction"))->trigger(); // no question: the project is open
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Show"));
        QVERIFY(model->setActivePlaylist(second));
        QTest::qWait(20);
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Show"));

        // Save As onto the open project's own file asks nothing; another name makes a copy.
        ModalScript again;
        again.expectType<QInputDialog>(typeName(QStringLiteral("Show")));
        again.expectType<QInputDialog>(typeName(QStringLiteral("Copy")));
        QTimer::singleShot(0, c.window, [&] {
            c.entry(QStringLiteral("saveProjectAsAction"))->trigger();
            c.entry(QStringLiteral("saveProjectAsAction"))->trigger();
        });
        QVERIFY(waitForScript(again));
        const QString copy = QDir(projectsDir()).filePath(QStringLiteral("Copy.orvane"));
        QVERIFY(QFileInfo::exists(copy));
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Copy"));

        QString error;
        const std::optional<LoadedPlaylistFile> written = loadPlaylistFile(path, &error);
        QVERIFY2(written, qPrintable(error));
        // The two regular playlists and the Filler Content library the controller turned on.
        QCOMPARE(written->document.playlists.size(), 3);
        QCOMPARE(std::count_if(written->document.playlists.cbegin(), written->document.playlists.cend(),
                               [](const PlaylistInfo& info) { return info.library; }),
                 1);
        QCOMPARE(written->document.items.size(), 1);

        // Open the first project again in a new controller: same content, no " *".
        c.main.reset();
        qApp->setProperty("orvaneStartupProject", path);
        Controller reopened;
        QTRY_COMPARE_WITH_TIMEOUT(reopened.title(), QStringLiteral("Orvane Controller — Show"), kStartupDecisionWaitMs);
        PlaylistDocument expected = written->document;
        PlaylistDocument actual = reopened.model()->toDocument();
        expected.activePlaylistNumber = actual.activePlaylistNumber = 0;
        QCOMPARE(actual == expected, true);
    }

    void overwriteAskedForAnotherProjectsFile()
    {
        StartedController c;
        addClip(c.model(), folder.filePath(QStringLiteral("a.mp4")));
        QFile other(QDir(projectsDir()).filePath(QStringLiteral("Other.orvane")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("keep");
        other.close();

        ModalScript script;
        QStringList texts;
        script.expectType<QInputDialog>(typeName(QStringLiteral("Other")));
        script.expectMessageBox(&texts, QMessageBox::No);
        QTimer::singleShot(0, c.window, [&] { c.entry(QStringLiteral("saveProjectAsAction"))->trigger(); });
        QVERIFY(waitForScript(script));
        QCOMPARE(texts, QStringList{QStringLiteral("Replace the existing project \"Other\"?")});
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("keep"));
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Untitled *"));
    }

    // A projects folder that cannot be created (a file stands in its place; root ignores modes).
    void unwritableFolderReportsSaveFailedAndKeepsTheDocument()
    {
        StartedController c;
        addClip(c.model(), folder.filePath(QStringLiteral("a.mp4")));
        const QString blocker = folder.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(setProjectsFolder(projectsDir()));
        QSettings(settingsFilePath(), QSettings::IniFormat).setValue(QStringLiteral("project/folder"),
                                                                      blocker + QStringLiteral("/sub"));
        LogCapture log;
        ModalScript script;
        script.expectType<QInputDialog>(typeName(QStringLiteral("Show")));
        QTimer::singleShot(0, c.window, [&] { c.entry(QStringLiteral("saveProjectAction"))->trigger(); });
        QVERIFY(waitForScript(script));
        QVERIFY(log.contains(QStringLiteral("NOTICE PROJECT Could not save the project. ")
                             + QDir::toNativeSeparators(blocker + QStringLiteral("/sub/Show.orvane"))));
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Untitled *"));
        QVERIFY(setProjectsFolder(projectsDir()));
    }

    void badProjectFileReportsOpenFailedAndKeepsTheModel_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("readerText");
        QTest::newRow("corrupt") << QByteArray("{ not json") << QStringLiteral("Invalid JSON at offset");
        QTest::newRow("oversize") << QByteArray(int(kPlaylistFileMaxBytes) + 1, ' ')
                                  << QStringLiteral("Playlist file exceeds %1 bytes.").arg(kPlaylistFileMaxBytes);
    }

    void badProjectFileReportsOpenFailedAndKeepsTheModel()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, readerText);
        const QString path = QDir(projectsDir()).filePath(QStringLiteral("Broken.orvane"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        LogCapture log;
        qApp->setProperty("orvaneStartupProject", path);
        Controller c;
        const PlaylistDocument before = c.model()->toDocument();
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("NOTICE PLAYLIST Could not open the project.")),
                                 kStartupDecisionWaitMs);
        const QList<LogCapture::Message> notices = log.matching(QStringLiteral("Could not open the project."));
        QVERIFY2(notices.first().text.contains(readerText), qPrintable(notices.first().text));
        QCOMPARE(c.model()->toDocument() == before, true);
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Untitled"));
    }

    // Without a start-up project the launcher shows; a project created there is the open one.
    void launcherCreatesAndOpensANewProject()
    {
        ModalScript* script = new ModalScript;
        script->expectNamed(QStringLiteral("projectLauncherDialog"), [](QWidget* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("projectNewButton"))->click();
        });
        script->expectNamed(QStringLiteral("newProjectDialog"), newProjectPass(QStringLiteral("Fresh")));
        Controller c(script);
        const QString path = QDir(projectsDir()).filePath(QStringLiteral("Fresh.orvane"));
        QTRY_VERIFY(QFileInfo::exists(path));
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Fresh"));
        QCOMPARE(c.model()->regularPlaylistCount(), 1);
        QVERIFY(loadPlaylistFile(path));
    }

    void missingStartupProjectCountsAsAbsent()
    {
        qApp->setProperty("orvaneStartupProject", folder.filePath(QStringLiteral("nowhere.orvane")));
        StartedController c; // waits for the launcher, which would not show for an existing file
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Untitled"));
    }

    // A start-up project that is a FIFO, a device or a link to one is never opened: the
    // operator reads why before the launcher.
    void specialStartupProjectIsNamedBeforeTheLauncher_data()
    {
        QTest::addColumn<QString>("path");
        static QTemporaryDir special;
        for (const plovis::test::HostileFile& file : plovis::test::makeHostileFiles(special.path()))
            QTest::newRow(qPrintable(file.name)) << file.path;
    }

    void specialStartupProjectIsNamedBeforeTheLauncher()
    {
        QFETCH(QString, path);
        LogCapture log;
        qApp->setProperty("orvaneStartupProject", path);
        StartedController c;
        QVERIFY2(log.contains(QStringLiteral("Could not open the project: it is not a regular file.")),
                 qPrintable(log.messages().isEmpty() ? QString() : log.messages().last().text));
        QCOMPARE(c.title(), QStringLiteral("Orvane Controller — Untitled"));
    }

    void unsavedChangesQuestionCanCancelTheClose()
    {
        StartedController c;
        addClip(c.model(), folder.filePath(QStringLiteral("a.mp4")));
        QCOMPARE(answerMessageBox(c.window, [&] { c.window->close(); }, QMessageBox::Cancel),
                 QStringList{QStringLiteral("Save the changes to \"Untitled\"?")});
        QTest::qWait(100);
        QVERIFY(c.window && c.window->isVisible() && c.window->isEnabled());

        QCOMPARE(answerMessageBox(c.window, [&] { c.window->close(); }, QMessageBox::Discard).size(), 1);
        QTRY_VERIFY(!c.window);
    }

    void closeRoutes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("File > Exit") << QStringLiteral("menu");
        QTest::newRow("Ctrl+Q") << QStringLiteral("key");
        QTest::newRow("close button") << QStringLiteral("button");
        QTest::newRow("program window") << QStringLiteral("program");
        QTest::newRow("SIGTERM") << QStringLiteral("sigterm");
        QTest::newRow("SIGINT") << QStringLiteral("sigint");
        QTest::newRow("terminal closed (SIGHUP)") << QStringLiteral("sighup");
    }

    // Every route ends in the orderly shutdown: the window closes itself once idle, and the
    // controller is destroyed afterwards without deleting anything twice.
    void closeRoutes()
    {
        QFETCH(QString, route);
        StartedController c;
        QPointer<QWidget> panel = c.window->findChild<QWidget*>();
        QVERIFY(panel);
        if (route == QLatin1String("menu")) {
            c.entryByText(QStringLiteral("fileMenu"), QStringLiteral("Exit"))->trigger();
        } else if (route == QLatin1String("key")) {
            QApplication::setActiveWindow(c.window);
            QTRY_VERIFY(QApplication::activeWindow() == c.window);
            QTest::keyClick(c.window, Qt::Key_Q, Qt::ControlModifier);
        } else if (route == QLatin1String("button")) {
            QVERIFY(c.window->windowHandle());
            c.window->windowHandle()->close();
        } else if (route == QLatin1String("program")) {
            c.program->close();
        } else if (route == QLatin1String("sighup")) {
            struct sigaction hangup {};
            QVERIFY(::sigaction(SIGHUP, nullptr, &hangup) == 0);
            if (hangup.sa_handler == SIG_IGN)
                QSKIP("this test runs with SIGHUP ignored (nohup), which the program keeps");
            std::raise(SIGHUP);
        } else {
            std::raise(route == QLatin1String("sigterm") ? SIGTERM : SIGINT);
        }
        QTRY_VERIFY(!c.window);
        QVERIFY(!panel);
        QVERIFY(c.program && !c.program->isVisible());
        c.main.reset();
    }

    void openProjectFromTheMenuAsksAboutUnsavedChangesFirst()
    {
        StartedController c;
        addClip(c.model(), folder.filePath(QStringLiteral("a.mp4")));
        QCOMPARE(answerMessageBox(c.window, [&] { c.entry(QStringLiteral("openProjectAction"))->trigger(); },
                                  QMessageBox::Cancel),
                 QStringList{QStringLiteral("Save the changes to \"Untitled\"?")});
        QTest::qWait(100);
        QVERIFY(!QApplication::activeModalWidget()); // no launcher after Cancel
    }

    // A close asked for by the system while the start-up launcher is open dismisses it first.
    void signalWhileTheLauncherIsOpenClosesInOrder()
    {
        // The launcher runs its own event loop; the signal is raised from inside it.
        auto* script = new ModalScript;
        script->expectNamed(QStringLiteral("projectLauncherDialog"), [](QWidget*) { std::raise(SIGTERM); });
        Controller c(script);
        QTRY_VERIFY(!c.window);
        QVERIFY(!QApplication::activeModalWidget());
        c.main.reset();
    }

    // While the shutdown waits for a worker: requests are refused, further closes are swallowed
    // without a question, and the window closes once the worker is idle.
    void duringTheShutdownRequestsAreRefusedAndClosesSwallowed()
    {
        StartedController c;
        bool workerIdle = false;
        setShutdownIdleCheckForTests([&workerIdle] { return workerIdle; });
        const auto restore = qScopeGuard([] { setShutdownIdleCheckForTests({}); });
        LogCapture log;
        addClip(c.model(), folder.filePath(QStringLiteral("a.mp4"))); // unsaved, but asked only once
        QCOMPARE(answerMessageBox(c.window, [&] { c.window->close(); }, QMessageBox::Discard).size(), 1);
        QTRY_VERIFY(log.contains(QStringLiteral("SHUTDOWN begin")));
        QVERIFY(!c.window->isEnabled());
        c.window->close();
        c.window->windowHandle()->close();
        QTest::qWait(100);
        QVERIFY(c.window);
        QVERIFY(!QApplication::activeModalWidget());
        c.entry(QStringLiteral("settingsAction"))->trigger();
        c.entryByText(QStringLiteral("fileMenu"), QStringLiteral("Exit"))->trigger();
        QCOMPARE(log.matching(QStringLiteral("status=Unavailable")).size(), 2);
        QCOMPARE(log.matching(QStringLiteral("SHUTDOWN begin")).size(), 1);
        workerIdle = true;
        QTRY_VERIFY(!c.window);
    }

    // OUT2 and OUT3 stop as the shutdown begins, not only when their window is finally deleted.
    void extraOutputsStopWhenTheShutdownBegins()
    {
        const auto restoreConfig = storeOut2OnNoDisplay();
        QVERIFY2(loadMultiOutputConfig().enabled, "the multi-output configuration was not stored");

        StartedController c;
        QTRY_VERIFY(multiOutputWindowOf(c));
        plovis::MultiOutputWindow* window = multiOutputWindowOf(c);
        const std::array<FakeAuxOutputDeck*, 2> decks = plovis::MultiOutputWindowFakeDecks::install(*window);
        QVERIFY(decks[0]->lastConfig.enabled);
        for (FakeAuxOutputDeck* deck : decks)
            deck->calls.clear();

        bool workerIdle = false;
        setShutdownIdleCheckForTests([&workerIdle] { return workerIdle; });
        const auto restore = qScopeGuard([] { setShutdownIdleCheckForTests({}); });
        LogCapture log;
        c.window->close();
        QTRY_VERIFY(log.contains(QStringLiteral("SHUTDOWN begin")));
        QVERIFY(window->isShutDown());
        for (FakeAuxOutputDeck* deck : decks) {
            QVERIFY2(deck->calls.contains(QStringLiteral("stop")), qPrintable(deck->calls.join(u',')));
            QVERIFY(!deck->lastConfig.enabled);
        }
        workerIdle = true;
        QTRY_VERIFY(!c.window);
    }

    // NEXT STANDBY shows the stored choice and writes the operator's change back.
    void nextStandbyFollowsTheSettingsFile()
    {
        {
            const auto store = openSettingsFile();
            store->setValue(QStringLiteral("playlist/autoSelectNextItemAfterOnAir"), true);
            store->sync();
        }
        const auto restore = qScopeGuard([] {
            openSettingsFile()->remove(QStringLiteral("playlist/autoSelectNextItemAfterOnAir"));
        });
        StartedController c;
        auto* box = c.window->findChild<QCheckBox*>(QStringLiteral("playlistAutoNextCheckBox"));
        QVERIFY(box);
        QVERIFY(box->isChecked());
        LogCapture log;
        box->click();
        QVERIFY(!box->isChecked());
        QVERIFY(log.contains(QStringLiteral("NEXT STANDBY off")));
        QCOMPARE(openSettingsFile()->value(QStringLiteral("playlist/autoSelectNextItemAfterOnAir")).toBool(), false);
        box->click();
        QVERIFY(log.contains(QStringLiteral("NEXT STANDBY on")));
        QCOMPARE(openSettingsFile()->value(QStringLiteral("playlist/autoSelectNextItemAfterOnAir")).toBool(), true);
    }

    // The add-on page's restart reaches the composition root's restart command. Beside this test
    // there is no add-on manager, so the hand-over is refused: the warning names the reason over
    // the dialog, which stays open, and the program goes on.
    void addonRestartFromTheSettingsDialog()
    {
        StartedController c;
        QStringList warnings;
        bool stillOpen = false;
        ModalScript script;
        script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&](QWidget* modal) {
            auto* dialog = qobject_cast<ControllerSettingsDialog*>(modal);
            QVERIFY(dialog && dialog->addonManagementPage());
            QTimer::singleShot(0, dialog, [&warnings, &stillOpen, dialog] {
                // The warning runs modally inside the restart command.
                QTimer::singleShot(0, dialog, [&warnings] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    if (!box || box->objectName() != QLatin1String("addonRestartErrorDialog"))
                        return;
                    warnings << box->text();
                    box->button(QMessageBox::Ok)->click();
                });
                emit dialog->addonManagementPage()->restartRequested();
                stillOpen = dialog->isVisible();
                dialog->findChild<QPushButton*>(QStringLiteral("closeSettingsButton"))->click();
            });
        });
        c.entry(QStringLiteral("settingsAction"))->trigger();
        QVERIFY(waitForScript(script));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(warnings, QStringList{qtTrId("settings.addons.restart_failed")
                                           .arg(QStringLiteral("The add-on manager executable is missing."))});
        QVERIFY(stillOpen);
        QVERIFY(c.window->isVisible());
    }

    void settingsDialogLendsWindowsAndGivesThemBack_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::newRow("Close") << QStringLiteral("close");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("SIGTERM while open") << QStringLiteral("sigterm");
    }

    // File > Settings lends the audio channels and multi-output windows and the keystone editor
    // to the dialog; a second request while it is open is refused; afterwards every window is a
    // hidden top-level again with its old parent and flags, also when the system closes the
    // program under the dialog.
    void settingsDialogLendsWindowsAndGivesThemBack()
    {
        QFETCH(QString, ending);
        StartedController c;
        QTRY_VERIFY(multiOutputWindowOf(c));
        QPointer<QWidget> output = multiOutputWindowOf(c);
        const Qt::WindowFlags outputFlags = output->windowFlags();
        LogCapture log;
        QStringList entries;
        QString page;
        bool lentShown = false;
        QPointer<QWidget> previewPage;
        bool previewPageHosted = false;
        ModalScript script;
        script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>(QStringLiteral("settingsNavigationList"));
            for (int row = 0; list && row < list->count(); ++row)
                entries << list->item(row)->data(Qt::UserRole).toString();
            lentShown = output && dialog->isAncestorOf(output) && !output->isWindow();
            previewPage = dialog->findChild<QWidget*>(QStringLiteral("previewOutputSettingsPage"));
            previewPageHosted = previewPage != nullptr;
            c.entry(QStringLiteral("settingsAction"))->trigger();
            if (ending == QLatin1String("close"))
                dialog->findChild<QPushButton*>(QStringLiteral("closeSettingsButton"))->click();
            else if (ending == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                std::raise(SIGTERM);
        });
        c.entry(QStringLiteral("settingsAction"))->trigger();
        QVERIFY(waitForScript(script));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(entries, (QStringList{"playlist", "on_air", "test_pattern", "video_output", "multi_output", "keystone",
                                       "preview_output", "audio_output", "audio_channels", "shortcuts", "midi", "stream_deck",
                                       "switcher", "sync", "appearance", "time_language", "addons", "save_reset"}));
        QVERIFY(lentShown);
        // The preview output page is made for one opening and goes with it.
        QVERIFY(previewPageHosted);
        QVERIFY(!previewPage);
        QCOMPARE(log.matching(QStringLiteral("SETTINGS_OPEN_TIMING midiMs=")).size(), 1);
        QCOMPARE(log.matching(QStringLiteral("status=Rejected")).size(), 1); // the second request
        if (ending == QLatin1String("sigterm")) {
            QTRY_VERIFY(!c.window);
            c.main.reset();
            return;
        }
        QVERIFY(output);
        QVERIFY(output->isWindow());
        QVERIFY(output->isHidden());
        QCOMPARE(output->parentWidget(), c.window.data());
        QCOMPARE(output->windowFlags(), outputFlags);
        auto* channels = c.window->findChild<QWidget*>(QStringLiteral("audioChannelWindow"));
        QVERIFY(channels && channels->isWindow() && channels->isHidden());
        QVERIFY(c.window->findChildren<QDialog*>(QStringLiteral("controllerSettingsDialog")).isEmpty());
        // The window works on its own again, and the dialog opens again.
        output->show();
        QTRY_VERIFY(output->isVisible());
        output->hide();
        ModalScript again;
        again.expectNamed(QStringLiteral("controllerSettingsDialog"), [](QWidget* dialog) {
            static_cast<QDialog*>(dialog)->accept();
        });
        c.entry(QStringLiteral("settingsAction"))->trigger();
        QVERIFY(waitForScript(again));
        QTRY_COMPARE(log.matching(QStringLiteral("SETTINGS_OPEN_TIMING")).size(), 2);
    }

    void switcherFollowsTheProjectsVideo_data()
    {
        QTest::addColumn<bool>("audioOnly");
        QTest::newRow("video project") << false;
        QTest::newRow("audio-only project") << true;
    }

    // Stored switcher control reaches the switcher, which starts to connect (its detail shows in
    // the connection line's tooltip), also with the page's record applied after each closing; an
    // audio-only project hands it the record with control off, so the line has nothing to tell
    // beside "No Connection", and the page cannot be changed there.
    void switcherFollowsTheProjectsVideo()
    {
        QFETCH(bool, audioOnly);
        const auto forget = qScopeGuard([] { QFile::remove(settingsFilePath()); });
        {
            QSettings settings(settingsFilePath(), QSettings::IniFormat);
            settings.setValue("switcher/rolandV8Hd/enabled", true);
            settings.setValue("switcher/roland/model", "vr50hd-mk2");
            settings.setValue("switcher/rolandVr50Hd/host", "127.0.0.1");
            settings.setValue("switcher/rolandVr50Hd/port", 9);
        }
        auto* start = new ModalScript;
        start->expectNamed(QStringLiteral("projectLauncherDialog"), [audioOnly](QWidget* dialog) {
            dialog->findChild<QPushButton*>(audioOnly ? QStringLiteral("projectNewButton") : QStringLiteral("projectEmptyButton"))
                ->click();
        });
        if (audioOnly) {
            start->expectNamed(QStringLiteral("newProjectDialog"), [](QWidget* dialog) {
                dialog->findChild<QLineEdit*>(QStringLiteral("newProjectName"))->setText(QStringLiteral("Radio"));
                dialog->findChild<QCheckBox*>(QStringLiteral("newProjectAudioOnly"))->setChecked(true);
                dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            });
        }
        Controller c(start);
        for (int opening = 0; opening < 2; ++opening) {
            QString text;
            QString toolTip;
            bool editable = false;
            ModalScript script;
            script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&](QWidget* dialog) {
                auto* enable = dialog->findChild<QCheckBox*>(QStringLiteral("rolandV8HdEnabledCheckBox"));
                editable = enable->isEnabled() && enable->isChecked();
                auto* line = dialog->findChild<QLabel*>(QStringLiteral("rolandConnectionLabel"));
                text = line->text();
                toolTip = line->toolTip();
                dialog->findChild<QPushButton*>(QStringLiteral("closeSettingsButton"))->click();
            });
            c.entry(QStringLiteral("settingsAction"))->trigger();
            QVERIFY(waitForScript(script));
            QTRY_VERIFY(!QApplication::activeModalWidget());
            QCOMPARE(editable, !audioOnly);
            QCOMPARE(text, QStringLiteral("No Connection"));
            QCOMPARE(toolTip.isEmpty(), audioOnly);
        }
        // The stored choice itself is kept.
        QVERIFY(QSettings(settingsFilePath(), QSettings::IniFormat).value("switcher/rolandV8Hd/enabled").toBool());
    }

    void secondSignalWhileClosingIsIgnored()
    {
        StartedController c;
        LogCapture log;
        std::raise(SIGTERM);
        QTRY_VERIFY(log.contains(QStringLiteral("SHUTDOWN begin")));
        if (c.window) {
            std::raise(SIGTERM);
            QTRY_VERIFY(!c.window);
        }
        QCOMPARE(log.matching(QStringLiteral("SHUTDOWN begin")).size(), 1);
    }

    void macroEditorOpensOnceAndGoesWithTheController_data()
    {
        QTest::addColumn<bool>("exitFirst");
        QTest::newRow("File > Exit with the editor open") << true;
        QTest::newRow("controller destroyed with its window open") << false;
    }

    // On Air > Macro Editor… (the menu's last entry) makes one editor, owned by the controller
    // window; closing it hides it and the entry shows the same one again. Whichever goes first,
    // the window or the controller, the editor is deleted once.
    void macroEditorOpensOnceAndGoesWithTheController()
    {
        QFETCH(bool, exitFirst);
        StartedController c;
        auto* onAir = c.window->findChild<QMenu*>(QStringLiteral("onAirMenu"));
        QVERIFY(onAir);
        QAction* entry = onAir->actions().last();
        QCOMPARE(entry->objectName(), QStringLiteral("macroEditorAction"));
        QCOMPARE(entry->text(), QStringLiteral("Macro Editor…"));
        QVERIFY(!c.window->findChild<QWidget*>(QStringLiteral("macroEditorWindow")));

        entry->trigger();
        QPointer<QWidget> editor = c.window->findChild<QWidget*>(QStringLiteral("macroEditorWindow"));
        QVERIFY(editor);
        QVERIFY(editor->isVisible());
        QVERIFY(editor->isWindow());
        QCOMPARE(editor->parentWidget(), c.window.data());
        QVERIFY(!editor->close());
        QVERIFY(editor && editor->isHidden());
        entry->trigger();
        QVERIFY(editor->isVisible());
        QCOMPARE(c.window->findChildren<QWidget*>(QStringLiteral("macroEditorWindow")).size(), 1);

        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::Japanese));
        QTRY_COMPARE(entry->text(), QStringLiteral("マクロエディター…"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Orvane マクロエディター"));
        QVERIFY(g_languages->setLanguage(plovis::UiLanguage::English));
        QTRY_COMPARE(entry->text(), QStringLiteral("Macro Editor…"));

        if (exitFirst) {
            c.entryByText(QStringLiteral("fileMenu"), QStringLiteral("Exit"))->trigger();
            QTRY_VERIFY(!c.window);
            QVERIFY(!editor);
            c.main.reset();
        } else {
            c.main.reset();
            QVERIFY(!editor);
            QVERIFY(c.window);
        }
    }

    // Destroyed before its window (a start-up that ends early): the panels go with it.
    void destroyingTheControllerWithTheWindowStillOpen()
    {
        StartedController c;
        QPointer<QWidget> panel = c.window->findChild<QWidget*>();
        c.main.reset();
        QVERIFY(c.window);
        QVERIFY(c.window->findChild<QMenuBar*>());
        QVERIFY(!panel); // the controller deleted its panels itself
    }

    // The playlist turns into rows with OUT columns exactly while multi-deck mode is active, and
    // the ON AIR panel's SINGLE and MULTI buttons switch it.
    void multiRowFollowsTheMultiDeckMode()
    {
        const auto restoreConfig = storeOut2OnNoDisplay();
        QVERIFY2(loadMultiOutputConfig().enabled, "the multi-output configuration was not stored");

        StartedController c;
        auto* playlist = c.window->findChild<PlaylistPanel*>();
        auto* onAir = c.window->findChild<ProgramPanel*>();
        QVERIFY(playlist && onAir);
        QTRY_VERIFY(multiOutputWindowOf(c));
        QTRY_VERIFY(playlist->isMultiRowMode());
        QVERIFY(onAir->isMultiOutputMode());
        QVERIFY(onAir->isMultiOutputAvailable());

        emit onAir->videoOutputModeRequested(false);
        QVERIFY(!playlist->isMultiRowMode());
        QVERIFY(!onAir->isMultiOutputMode());
        QVERIFY(!loadMultiOutputConfig().multiDeckMode);
        QVERIFY(onAir->isMultiOutputAvailable()); // OUT2 is still configured

        emit onAir->videoOutputModeRequested(true);
        QVERIFY(playlist->isMultiRowMode());
        QVERIFY(loadMultiOutputConfig().multiDeckMode);
        // An output is enabled, so the window is not brought up.
        QVERIFY(!multiOutputWindowOf(c)->isVisible());

        // The MULTI refresh tells the ON AIR panel whether OUT 1 runs: nothing is ON AIR here.
        onAir->setOnAirPlaying(true);
        QTRY_VERIFY(!onAir->isOnAirPlaying());
    }

    // The ON AIR panel's channel mixer button opens the settings on the lent audio channels
    // window, on its mixer tab each time, and the video output request on the multi-output window.
    void onAirPanelRequestsOpenTheirSettingsPages()
    {
        StartedController c;
        auto* button = c.window->findChild<QPushButton*>(QStringLiteral("programChannelMixerButton"));
        auto* onAir = c.window->findChild<ProgramPanel*>();
        QVERIFY(button && onAir);
        QTRY_VERIFY(multiOutputWindowOf(c));
        QStringList seen;
        const auto open = [&](const std::function<void()>& request, bool leaveRouting) {
            ModalScript script;
            script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&](QWidget* dialog) {
                auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("audioChannelTabs"));
                auto* list = dialog->findChild<QListWidget*>(QStringLiteral("settingsNavigationList"));
                seen << QStringLiteral("%1 tab=%2")
                            .arg(list->currentItem()->data(Qt::UserRole).toString())
                            .arg(tabs ? tabs->currentIndex() : -1);
                if (tabs && leaveRouting)
                    tabs->setCurrentIndex(1);
                static_cast<QDialog*>(dialog)->accept();
            });
            request();
            return waitForScript(script) && QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000);
        };
        QVERIFY(open([&] { button->click(); }, true));
        QVERIFY(open([&] { button->click(); }, true));
        // The video output request leaves the audio channels tab as it was.
        QVERIFY(open([&] { emit onAir->videoOutputRequested(); }, false));
        QCOMPARE(seen, (QStringList{QStringLiteral("audio_channels tab=0"), QStringLiteral("audio_channels tab=0"),
                                    QStringLiteral("multi_output tab=1")}));
        QCOMPARE(c.window->findChildren<QWidget*>(QStringLiteral("audioChannelWindow")).size(), 1);
    }

    // The button names the stored routing's mode at start-up and follows a change applied on the
    // lent audio channels page.
    void channelMixerButtonNamesTheRoutingMode()
    {
        plovis::AudioRoutingConfig routing = loadAudioRouting();
        routing.multichannel = true;
        QVERIFY(saveAudioRouting(routing));
        const auto restore = qScopeGuard([] { openSettingsFile()->remove(QStringLiteral("audio/routing")); });
        StartedController c;
        auto* button = c.window->findChild<QPushButton*>(QStringLiteral("programChannelMixerButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("16CH"));
        ModalScript script;
        bool applied = false;
        script.expectNamed(QStringLiteral("controllerSettingsDialog"), [&](QWidget* dialog) {
            auto* stereo = dialog->findChild<QRadioButton*>(QStringLiteral("audioRoutingStereoMode"));
            auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("audioRoutingApply"));
            if (stereo && apply) {
                stereo->click();
                apply->click();
                applied = true;
            }
            static_cast<QDialog*>(dialog)->accept();
        });
        button->click();
        QVERIFY(waitForScript(script));
        QVERIFY(applied);
        QTRY_COMPARE(button->text(), QStringLiteral("2CH"));
        QVERIFY(!loadAudioRouting().multichannel);
    }

    // A destination given to OUT 2 in the NDI registry reaches the running extra output at once.
    void ndiDestinationChangeReachesTheExtraOutputs()
    {
        const auto restore = qScopeGuard([] { saveNdiOutputs(NdiOutputRegistry{}); });
        StartedController c;
        QTRY_VERIFY(multiOutputWindowOf(c));
        QVERIFY(!multiOutputWindowOf(c)->outputTargetSummary(0).endsWith(QStringLiteral("NDI")));
        NdiOutputRegistry registry = loadNdiOutputs();
        registry.enabled = true;
        registry.assign(2, registry.addOutput(QStringLiteral("Stage Left")));
        QVERIFY(saveNdiOutputs(registry));
        QVERIFY2(multiOutputWindowOf(c)->outputTargetSummary(0).endsWith(QStringLiteral("NDI")),
                 qPrintable(multiOutputWindowOf(c)->outputTargetSummary(0)));
        QVERIFY(!multiOutputWindowOf(c)->outputTargetSummary(1).endsWith(QStringLiteral("NDI")));
    }

    // MULTI while no extra output is enabled changes nothing but brings up the window to set one up.
    void multiWithoutAnOutputBringsUpTheWindow()
    {
        StartedController c;
        auto* onAir = c.window->findChild<ProgramPanel*>();
        auto* playlist = c.window->findChild<PlaylistPanel*>();
        QTRY_VERIFY(multiOutputWindowOf(c));
        QVERIFY(!onAir->isMultiOutputAvailable());
        emit onAir->videoOutputModeRequested(true);
        QVERIFY(!playlist->isMultiRowMode());
        QTRY_VERIFY(multiOutputWindowOf(c)->isVisible());
    }

    // Destroyed outside the orderly shutdown, the controller does not wait for the playout's
    // stop (its worker is held here): the engine finishes the stop afterwards and is freed then.
    // Last, since it starts GStreamer for the real engine, which the tests above run without.
    void destroyedOutsideTheShutdownTheEngineStopsAfterwards()
    {
        plovis::test::ensureGStreamer();
        plovis::platform::MemorySwapChainSystem windows;
        plovis::platform::setSwapChainSystem(&windows);
        const auto restore = qScopeGuard([] {
            DualDeckEngine::holdShutdownWorkers(false);
            plovis::platform::setSwapChainSystem(nullptr);
        });
        // An earlier test's engine may still be finishing its stop on a loaded machine; the count
        // is taken once it has gone, so that it cannot drop under this test.
        QTRY_COMPARE_WITH_TIMEOUT(retiringDualDeckBackendCount(), 0, 30000);
        const int retained = retainedDualDeckBackendCount();
        const int retiring = retiringDualDeckBackendCount();
        DualDeckEngine::holdShutdownWorkers(true);
        {
            StartedController c;
            QVERIFY(c.main->isProgramBackendStarted());
            c.main.reset();
            QCOMPARE(retiringDualDeckBackendCount(), retiring + 1);
        }
        DualDeckEngine::holdShutdownWorkers(false);
        QTRY_COMPARE_WITH_TIMEOUT(retiringDualDeckBackendCount(), retiring, 30000);
        QCOMPARE(retainedDualDeckBackendCount(), retained);
    }
};

PLOVIS_TEST_MAIN(MainControllerTest)
#include "tst_maincontroller.moc"
