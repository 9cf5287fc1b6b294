// The project session on its own: the restore pipeline (supersession, content changed during the
// read, playout references, shutdown), the previous session, audio-only projects and the new
// project's refusals, with a real model, message centre, queue and files.
#include "controller/projectsession.h"
#include "fakeeditunloader.h"

#include "app/backgroundioqueue.h"
#include "app/projectfolders.h"
#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "app/uilanguagemanager.h"
#include "playlist/playlistbulkoperations.h"
#include "playlist/playlistfiles.h"
#include "playlist/playlistmodel.h"
#include "support/logcapture.h"
#include "support/testmain.h"
#include "desktop/widgetsupport/modalscript.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

using plovis::test::LogCapture;
using plovis::test::ModalScript;

namespace {

quint64 addClip(PlaylistModel& model, const QString& path)
{
    const quint64 id = model.addPendingItem(path, model.activePlaylistNumber());
    model.completeItemAnalysis(id, 1, 5000);
    return id;
}

// A project file holding `clips` clips.
QString writeProject(const QString& path, int clips, bool audioOnly = false)
{
    PlaylistModel source;
    for (int i = 0; i < clips; ++i)
        addClip(source, QStringLiteral("/media/clip%1.mp4").arg(i));
    QString error;
    if (!writePlaylistFile(path, source.toDocument(), &error, audioOnly))
        qWarning() << error;
    return path;
}

struct Session
{
    QWidget window;
    PlaylistModel model;
    UserInfoCenter info;
    BackgroundIoQueue queue;
    bool shuttingDown = false;
    QList<bool> audioOnlyReports;
    // What the playout answers when asked to free the cued clip; empty: it frees it.
    std::optional<bool> cueRelease;
    QList<quint64> cueReleaseRequests;
    bool importsPending = false;
    // A running macro refuses every replacement of the document; each refusal is counted.
    bool macroRuns = false;
    int macroRefusals = 0;
    FakeEditUnloader edit{model};
    std::unique_ptr<ProjectSession> projects;

    Session()
    {
        ProjectSession::Services services{&window, &model, &info, &queue, [this] { return shuttingDown; },
                                          [this](bool audioOnly) { audioOnlyReports.append(audioOnly); }};
        services.releaseCuedClip = [this](quint64 itemId) {
            cueReleaseRequests.append(itemId);
            if (cueRelease.value_or(true))
                model.clearCue();
            return cueRelease.value_or(true);
        };
        services.mediaImportsPending = [this] { return importsPending; };
        services.editUnloader = &edit;
        projects = std::make_unique<ProjectSession>(std::move(services));
        projects->setMacroRefusal([this] {
            macroRefusals += macroRuns ? 1 : 0;
            return macroRuns;
        });
        projects->updateWindowTitle();
    }
    bool idle() { return QTest::qWaitFor([this] { return queue.isIdle(); }, 10000); }
};

} // namespace

class ProjectSessionTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString projects() const { return folder.filePath(QStringLiteral("projects")); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        auto* languages = new plovis::UiLanguageManager(qApp, this);
        QVERIFY(languages->setLanguage(plovis::UiLanguage::English));
    }

    void init()
    {
        QDir(projects()).removeRecursively();
        QVERIFY(setProjectsFolder(projects()));
    }

    void onlyTheNewestOfTwoOpensIsApplied()
    {
        Session s;
        const QString first = writeProject(folder.filePath(QStringLiteral("First.orvane")), 1);
        const QString second = writeProject(folder.filePath(QStringLiteral("Second.orvane")), 3);
        LogCapture log;
        s.projects->openProject(first);
        s.projects->openProject(second);
        QVERIFY(s.idle());
        QCOMPARE(s.model.activeItemCount(), 3);
        QCOMPARE(s.projects->projectPath(), second);
        QCOMPARE(log.matching(QStringLiteral("NOTICE")).size(), 1);
        QVERIFY(log.contains(QStringLiteral("Opened the project \"Second\".")));
        QCOMPARE(s.window.windowTitle(), QStringLiteral("Orvane Controller — Second"));
    }

    void contentChangedDuringTheReadIsRefused()
    {
        Session s;
        const QString path = writeProject(folder.filePath(QStringLiteral("Show.orvane")), 2);
        LogCapture log;
        s.projects->openProject(path);
        addClip(s.model, QStringLiteral("/media/late.mp4")); // before the completion runs
        QVERIFY(s.idle());
        QVERIFY(log.contains(QStringLiteral("NOTICE PLAYLIST Could not open the project. The playlist changed while "
                                            "the file was being read. Please import it again.")));
        QCOMPARE(s.model.activeItemCount(), 1);
        QVERIFY(s.projects->projectPath().isEmpty());
    }

    void playoutReferenceRefusesTheOpen()
    {
        Session s;
        s.model.setOnAirItem(addClip(s.model, QStringLiteral("/media/onair.mp4")));
        const QString path = writeProject(folder.filePath(QStringLiteral("Show.orvane")), 2);
        LogCapture log;
        s.projects->openProject(path);
        QVERIFY(s.idle());
        QVERIFY(log.contains(QStringLiteral("Turn OFF AIR and turn DSK off before importing a playlist.")));
        QCOMPARE(s.model.activeItemCount(), 1);
    }

    void cuedClipIsReleasedBeforeTheRestore_data()
    {
        QTest::addColumn<bool>("playoutFreesIt");
        QTest::addColumn<bool>("previousSession");
        QTest::newRow("open project, freed") << true << false;
        QTest::newRow("previous session, freed") << true << true;
        QTest::newRow("open project, kept by the playout") << false << false;
    }

    void cuedClipIsReleasedBeforeTheRestore()
    {
        QFETCH(bool, playoutFreesIt);
        QFETCH(bool, previousSession);
        Session s;
        const quint64 cued = addClip(s.model, QStringLiteral("/media/standby.mp4"));
        s.model.setCueState(cued, PlaylistCueState::Ready, QString());
        s.cueRelease = playoutFreesIt;
        QString path = writeProject(folder.filePath(QStringLiteral("Show.orvane")), 2);
        if (previousSession) {
            path = previousSessionFilePath();
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile::remove(path);
            QVERIFY(QFile::copy(folder.filePath(QStringLiteral("Show.orvane")), path));
        }
        LogCapture log;
        if (previousSession)
            s.projects->restorePreviousSession();
        else
            s.projects->openProject(path);
        QVERIFY(s.idle());
        QCOMPARE(s.cueReleaseRequests, QList<quint64>{cued});
        QCOMPARE(s.model.activeItemCount(), playoutFreesIt ? 2 : 1);
        // A refusal is the playout's to report; the session adds no message of its own.
        QCOMPARE(log.matching(QStringLiteral("NOTICE")).size(), playoutFreesIt ? 1 : 0);
        QVERIFY(!log.contains(QStringLiteral("Playback references must be released")));
    }

    // The completion comes back every 25 ms while EDIT unloads its clip, and a newer request made
    // during the wait is the one applied.
    void restoreWaitsForTheEditUnload_data()
    {
        QTest::addColumn<bool>("newerRequest");
        QTest::newRow("applied once EDIT is free") << false;
        QTest::newRow("the newest request wins") << true;
    }

    void restoreWaitsForTheEditUnload()
    {
        QFETCH(bool, newerRequest);
        Session s;
        s.edit.load(addClip(s.model, QStringLiteral("/media/edit.mp4")));
        s.edit.unloadTakesTime = true;
        const QString first = writeProject(folder.filePath(QStringLiteral("First.orvane")), 2);
        const QString second = writeProject(folder.filePath(QStringLiteral("Second.orvane")), 3);
        LogCapture log;
        s.projects->openProject(first);
        QTRY_VERIFY_WITH_TIMEOUT(s.edit.requests >= 3, 10000); // retried while busy
        QCOMPARE(s.model.activeItemCount(), 1);
        if (newerRequest) {
            s.projects->openProject(second);
            QVERIFY(s.idle());
            const int requests = s.edit.requests;
            QTRY_VERIFY_WITH_TIMEOUT(s.edit.requests > requests + 1, 10000);
        }
        s.edit.finishUnload();
        QTRY_COMPARE_WITH_TIMEOUT(s.model.activeItemCount(), newerRequest ? 3 : 2, 10000);
        QCOMPARE(s.projects->projectPath(), newerRequest ? second : first);
        // The superseded completion stays silent, also after its deferral.
        QTest::qWait(100);
        QCOMPARE(log.matching(QStringLiteral("NOTICE")).size(), 1);
    }

    void importsPendingAtCompletionRefuseTheRestore()
    {
        Session s;
        addClip(s.model, QStringLiteral("/media/kept.mp4"));
        const QString path = writeProject(folder.filePath(QStringLiteral("Show.orvane")), 2);
        LogCapture log;
        s.projects->openProject(path);
        s.importsPending = true; // after the read was queued
        QVERIFY(s.idle());
        QVERIFY(log.contains(QStringLiteral("NOTICE PLAYLIST Could not open the project. The playlist changed while "
                                            "the file was being read. Please import it again.")));
        QCOMPARE(s.model.activeItemCount(), 1);
        // Nothing starts while they are pending; the previous session says why.
        s.projects->restorePreviousSession();
        QVERIFY(s.queue.isIdle());
        QVERIFY(log.contains(QStringLiteral("Restore Previous Session is unavailable while media analysis is in progress.")));
    }

    // A macro that starts while the file is read, or while a new project is being made, keeps
    // the document its steps name; the previous session asks the macro before the imports.
    void aRunningMacroKeepsTheDocument()
    {
        Session s;
        addClip(s.model, QStringLiteral("/media/kept.mp4"));
        const QString path = writeProject(folder.filePath(QStringLiteral("Show.orvane")), 2);
        LogCapture log;
        s.projects->openProject(path);
        s.macroRuns = true; // after the read was queued
        QVERIFY(s.idle());
        QCOMPARE(s.model.activeItemCount(), 1);
        QVERIFY(s.projects->projectPath().isEmpty());
        QCOMPARE(s.macroRefusals, 1);

        s.projects->createProjectFile(QStringLiteral("Fresh"), false);
        QCOMPARE(s.model.activeItemCount(), 1);
        QVERIFY(!QFileInfo::exists(QDir(projects()).filePath(QStringLiteral("Fresh.orvane"))));
        QCOMPARE(s.macroRefusals, 2);

        s.importsPending = true;
        s.projects->restorePreviousSession();
        QCOMPARE(s.macroRefusals, 3);
        QVERIFY(!log.contains(QStringLiteral("is unavailable while media analysis is in progress")));
        QVERIFY(s.queue.isIdle());
    }

    void shutdownAndAbandonDropEveryRestoreSilently()
    {
        Session s;
        const QString path = writeProject(folder.filePath(QStringLiteral("Show.orvane")), 2);
        LogCapture log;
        s.projects->openProject(path);
        s.projects->abandonPendingRestore();
        QVERIFY(s.idle());
        QCOMPARE(s.model.activeItemCount(), 0);
        s.shuttingDown = true;
        s.projects->openProject(path);
        QVERIFY(s.queue.isIdle()); // nothing was queued
        s.projects->createProjectFile(QStringLiteral("Late"), false);
        QVERIFY(!QFileInfo::exists(QDir(projects()).filePath(QStringLiteral("Late.orvane"))));
        QVERIFY(!log.contains(QStringLiteral("NOTICE")));
    }

    void missingProjectFileReportsThePath()
    {
        Session s;
        LogCapture log;
        const QString path = folder.filePath(QStringLiteral("gone.orvane"));
        s.projects->openProject(path);
        QVERIFY(log.contains(QStringLiteral("NOTICE PROJECT Could not open the project. ") + QDir::toNativeSeparators(path)));
    }

    // A new project whose file cannot be written leaves the model empty; that content is no
    // longer the project that was open, so no later Save writes it over that project's file.
    void newProjectThatCannotBeSavedLeavesTheOpenProjectAlone_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("projects folder below a file") << "file";
        QTest::newRow("a folder at the new project's name") << "folder";
    }

    void newProjectThatCannotBeSavedLeavesTheOpenProjectAlone()
    {
        QFETCH(QString, obstacle);
        Session s;
        const QString open = writeProject(folder.filePath(QStringLiteral("Open.orvane")), 2);
        QFile original(open);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        s.projects->openProject(open);
        QVERIFY(s.idle());
        QCOMPARE(s.projects->projectPath(), open);

        if (obstacle == QLatin1String("file")) {
            const QString blocker = folder.filePath(QStringLiteral("blocker"));
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(writeSettingChecked(QStringLiteral("project/folder"), blocker + QStringLiteral("/projects")));
        } else {
            QVERIFY(QDir().mkpath(QDir(projects()).filePath(QStringLiteral("Fresh.orvane"))));
        }
        LogCapture log;
        s.projects->createProjectFile(QStringLiteral("Fresh"), false);
        QVERIFY(log.contains(QStringLiteral("NOTICE PROJECT Could not save the project.")));
        QCOMPARE(s.model.activeItemCount(), 0);
        QVERIFY(s.projects->projectPath().isEmpty());
        QVERIFY(!s.projects->hasUnsavedChanges());
        QCOMPARE(s.window.windowTitle(), QStringLiteral("Orvane Controller — Untitled"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before);
        QFile::remove(folder.filePath(QStringLiteral("blocker")));
    }

    void audioOnlyProjectKeepsItsFlagAndMarksTheTitle()
    {
        Session s;
        s.projects->createProjectFile(QStringLiteral("Show"), true);
        const QString path = QDir(projects()).filePath(QStringLiteral("Show.orvane"));
        QCOMPARE(s.window.windowTitle(), QStringLiteral("Orvane Controller — Show [Audio Only]"));
        // The ON AIR panel hears of it once (it then offers AUDIO in place of SINGLE).
        QCOMPARE(s.audioOnlyReports, QList<bool>{true});
        const std::optional<LoadedPlaylistFile> loaded = loadPlaylistFile(path);
        QVERIFY(loaded && loaded->audioOnly);
        // The previous session never carries the flag.
        s.projects->savePreviousSession();
        QVERIFY(s.idle());
        const std::optional<LoadedPlaylistFile> previous = loadPlaylistFile(previousSessionFilePath());
        QVERIFY(previous && !previous->audioOnly);
    }

    void previousSessionIsWrittenOnceAndRestoredOnRequest()
    {
        const QString path = previousSessionFilePath();
        QFile::remove(path);
        {
            Session s;
            addClip(s.model, QStringLiteral("/media/a.mp4"));
            addClip(s.model, QStringLiteral("/media/b.mp4"));
            s.projects->savePreviousSession();
            QVERIFY(s.idle());
            QVERIFY(QFile::remove(path));
            s.projects->savePreviousSession(); // once per run
            QVERIFY(s.idle());
            QVERIFY(!QFileInfo::exists(path));
            s.projects.reset();
        }
        Session writer;
        addClip(writer.model, QStringLiteral("/media/a.mp4"));
        addClip(writer.model, QStringLiteral("/media/b.mp4"));
        writer.projects->savePreviousSession();
        QVERIFY(writer.idle());

        Session s;
        LogCapture log;
        s.projects->restorePreviousSession();
        QVERIFY(s.idle());
        QCOMPARE(s.model.activeItemCount(), 2);
        QVERIFY(log.contains(QStringLiteral("Restored 1 playlist(s) and 2 clip(s) from the previous session.")));
        QVERIFY(s.projects->projectPath().isEmpty());
        QTRY_COMPARE(s.window.windowTitle(), QStringLiteral("Orvane Controller — Untitled *"));
    }

    void newProjectRefusedWhileOnAirBeforeAnyDialog()
    {
        Session s;
        s.model.setOnAirItem(addClip(s.model, QStringLiteral("/media/onair.mp4")));
        ModalScript script;
        QStringList texts;
        script.expectMessageBox(&texts);
        QTimer::singleShot(0, &s.window, [&] { s.projects->newProject(); });
        QVERIFY(QTest::qWaitFor([&] { return script.done(); }, 10000));
        QCOMPARE(texts, QStringList{QStringLiteral("A clip is ON AIR. Go OFF AIR, then create the new project.")});
        QVERIFY(!QDir(projects()).exists() || QDir(projects()).isEmpty());
    }

    void newProjectWithAnExistingNameIsRefusedAfterTheDialog()
    {
        Session s;
        QVERIFY(QDir().mkpath(projects()));
        const QString existing = writeProject(QDir(projects()).filePath(QStringLiteral("Show.orvane")), 2);
        const QByteArray before = [&] { QFile f(existing); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        ModalScript script;
        QStringList texts;
        script.expectNamed(QStringLiteral("newProjectDialog"), [](QWidget* dialog) {
            dialog->findChild<QLineEdit*>(QStringLiteral("newProjectName"))->setText(QStringLiteral("Show"));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        script.expectMessageBox(&texts);
        QTimer::singleShot(0, &s.window, [&] { s.projects->newProject(); });
        QVERIFY(QTest::qWaitFor([&] { return script.done(); }, 10000));
        QCOMPARE(texts, QStringList{QStringLiteral("A project named \"Show\" already exists.")});
        QFile file(existing);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QVERIFY(s.projects->projectPath().isEmpty());
    }

    // The unsaved mark follows edits, saves, an undo back to the saved content and a reopen;
    // switching playlists alone is no change.
    void unsavedStateFollowsEditsSaveUndoAndReopen()
    {
        Session s;
        const QString path = writeProject(QDir(projects()).filePath(QStringLiteral("Show.orvane")), 2);
        s.projects->openProject(path);
        QVERIFY(s.idle());
        QVERIFY(!s.projects->hasUnsavedChanges());
        QTRY_COMPARE(s.window.windowTitle(), QStringLiteral("Orvane Controller — Show"));

        const int first = s.model.activePlaylistNumber();
        const int second = s.model.createPlaylist();
        QVERIFY(s.projects->hasUnsavedChanges());
        QVERIFY(s.projects->saveCurrentProject());
        QVERIFY(!s.projects->hasUnsavedChanges());
        QVERIFY(s.model.setActivePlaylist(second));
        QVERIFY(s.model.setActivePlaylist(first));
        QVERIFY(!s.projects->hasUnsavedChanges());

        // A preset and its undo: back to what was saved.
        const PlaylistDocument before = s.model.toDocument();
        QVERIFY(s.model.applyPlaybackPreset(first, PlaylistPlaybackPreset::RepeatAll));
        s.model.captureBulkUndo(before, first);
        QVERIFY(s.projects->hasUnsavedChanges());
        QTRY_COMPARE(s.window.windowTitle(), QStringLiteral("Orvane Controller — Show *"));
        QVERIFY(s.model.undoBulkOperation());
        QVERIFY(!s.projects->hasUnsavedChanges());
        QTRY_COMPARE(s.window.windowTitle(), QStringLiteral("Orvane Controller — Show"));

        // An undo that keeps a later edit is still a change.
        QVERIFY(s.model.applyPlaybackPreset(first, PlaylistPlaybackPreset::RepeatAll));
        s.model.captureBulkUndo(before, first);
        addClip(s.model, QStringLiteral("/media/later.mp4"));
        QVERIFY(s.model.undoBulkOperation());
        QVERIFY(s.projects->hasUnsavedChanges());

        // Settings saved with the project count too.
        QVERIFY(s.projects->saveCurrentProject());
        s.model.setPlaylistManualCrossfade(first, !s.model.isManualCrossfadeEnabled(first));
        QVERIFY(s.projects->hasUnsavedChanges());
        QVERIFY(s.projects->saveCurrentProject());
        s.model.setManualCrossfadeDurationMs(s.model.manualCrossfadeDurationMs() + 500);
        QVERIFY(s.projects->hasUnsavedChanges());
        QVERIFY(s.projects->saveCurrentProject());
        QVERIFY(s.model.movePlaylist(second, 0));
        QVERIFY(s.projects->hasUnsavedChanges());

        // Reopening the saved file reads as saved, whatever was edited before.
        s.projects->openProject(path);
        QVERIFY(s.idle());
        QVERIFY(!s.projects->hasUnsavedChanges());
        QCOMPARE(s.model.activeItemCount(), 3);
        addClip(s.model, QStringLiteral("/media/more.mp4"));
        QVERIFY(s.projects->hasUnsavedChanges());
    }

    // The repeat pass the ON AIR clip shows is no content of the project: a TAKE alone leaves
    // it saved. A change of the clip itself still counts, and a pass does not hide it.
    void aClipsRepeatPassIsNoUnsavedChange()
    {
        Session s;
        const QString path = writeProject(QDir(projects()).filePath(QStringLiteral("Loop.orvane")), 2);
        s.projects->openProject(path);
        QVERIFY(s.idle());
        const quint64 clip = s.model.itemIdAt(s.model.activePlaylistNumber(), 0);
        QVERIFY(clip != 0);

        s.model.setOnAirItem(clip);
        s.model.setItemRepeatPass(clip, 1);
        s.model.setItemRepeatPass(clip, 2);
        QCOMPARE(s.model.itemRepeatPass(clip), 2);
        QVERIFY(!s.projects->hasUnsavedChanges());
        QTRY_COMPARE(s.window.windowTitle(), QStringLiteral("Orvane Controller — Loop"));

        QVERIFY(s.model.setItemColor(clip, PlaylistItemColor::Red));
        QVERIFY(s.projects->hasUnsavedChanges());
        s.model.setItemRepeatPass(clip, 3);
        QVERIFY(s.projects->hasUnsavedChanges());
        QTRY_COMPARE(s.window.windowTitle(), QStringLiteral("Orvane Controller — Loop *"));

        QVERIFY(s.projects->saveCurrentProject());
        s.model.setItemRepeatPass(clip, 0);
        s.model.setOnAirItem(0);
        QVERIFY(!s.projects->hasUnsavedChanges());
    }

    // A project name is outside text: shown literally, never as markup.
    void projectNamesInQuestionsArePlainText()
    {
        Session s;
        const QString path = writeProject(QDir(projects()).filePath(QStringLiteral("<i>Show & Co.orvane")), 1);
        s.projects->openProject(path);
        QVERIFY(s.idle());
        addClip(s.model, QStringLiteral("/media/more.mp4"));
        ModalScript script;
        Qt::TextFormat format = Qt::RichText;
        QString text;
        script.expectType<QMessageBox>([&](QWidget* widget) {
            auto* box = static_cast<QMessageBox*>(widget);
            format = box->textFormat();
            text = box->text();
            box->button(QMessageBox::Cancel)->click();
        });
        bool proceed = true;
        QTimer::singleShot(0, &s.window, [&] { proceed = s.projects->confirmUnsavedProject(); });
        QVERIFY(QTest::qWaitFor([&] { return script.done(); }, 10000));
        QTRY_VERIFY(!proceed);
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(text, QStringLiteral("Save the changes to \"<i>Show & Co\"?"));
    }
};

PLOVIS_TEST_MAIN(ProjectSessionTest)
#include "tst_projectsession.moc"
