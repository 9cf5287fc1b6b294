// Playlist export and import from the File menu with a real model, queue and files: the counts of
// both messages, the default suffix, the remembered folder, and the refusals (imports pending, a
// folder that cannot take the file, special, oversized and corrupt files), each leaving the model
// and the remembered folder as they were.

#include "controller/playlistexchange.h"
#include "controller/projectsession.h"

#include "app/backgroundioqueue.h"
#include "app/settingsstore.h"
#include "app/uilanguagemanager.h"
#include "app/widgets/userinfocenter.h"
#include "playlist/playlistfiles.h"
#include "playlist/playlistmodel.h"
#include "support/hostilefiles.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char* const kFolderKey = "fileDialog/lastPlaylistDirectory";

struct Message
{
    QString text;
    QString detail;
};

// Two playlists holding three clips.
struct Exchange
{
    QWidget window;
    PlaylistModel model;
    UserInfoCenter info;
    BackgroundIoQueue queue;
    bool importsPending = false;
    QString exportAnswer;
    QString importAnswer;
    int importQuestions = 0;
    QStringList exportStarts;
    QList<Message> messages;
    std::unique_ptr<ProjectSession> projects;
    std::unique_ptr<PlaylistExchange> exchange;

    Exchange()
    {
        for (int i = 0; i < 2; ++i)
            addClip(model.activePlaylistNumber(), i);
        addClip(model.createPlaylist(), 2);
        ProjectSession::Services session{&window, &model, &info, &queue, [] { return false; }, {}};
        session.mediaImportsPending = [this] { return importsPending; };
        projects = std::make_unique<ProjectSession>(std::move(session));
        exchange = std::make_unique<PlaylistExchange>(PlaylistExchange::Services{
            &window, &model, projects.get(), &queue, &info, [this] { return importsPending; },
            [this](const QString& start) {
                exportStarts.append(start);
                return exportAnswer;
            },
            [this](const QString&) {
                ++importQuestions;
                return importAnswer;
            }});
        QObject::connect(&info, &UserInfoCenter::messageChanged, &info,
                         [this](UserInfoSeverity, const QString&, const QString& text, const QString& detail) {
                             messages.append({text, detail});
                         });
    }

    void addClip(int playlist, int index)
    {
        const quint64 id = model.addPendingItem(QStringLiteral("/media/clip%1.mp4").arg(index), playlist);
        model.completeItemAnalysis(id, 1, 5000);
    }
    bool idle() { return QTest::qWaitFor([this] { return queue.isIdle(); }, 10000); }
    QStringList texts() const
    {
        QStringList list;
        for (const Message& message : messages)
            list.append(message.text);
        return list;
    }
};

QString rememberedFolder()
{
    return openSettingsFile()->value(QLatin1String(kFolderKey)).toString();
}

void setRememberedFolder(const QString& folder)
{
    openSettingsFile()->setValue(QLatin1String(kFolderKey), folder);
}

} // namespace

class TestPlaylistExchange : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        auto* languages = new plovis::UiLanguageManager(qApp, this);
        QVERIFY(languages->setLanguage(plovis::UiLanguage::English));
    }

    void init() { setRememberedFolder(QString()); }

    void exportThenImportCountTheSame_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("writtenName");
        QTest::newRow("no suffix: .json appended") << QStringLiteral("Name") << QStringLiteral("Name.json");
        QTest::newRow("any suffix kept") << QStringLiteral("Name.list") << QStringLiteral("Name.list");
    }

    void exportThenImportCountTheSame()
    {
        QFETCH(QString, typedName);
        QFETCH(QString, writtenName);
        Exchange x;
        const QString exports = folder.filePath(QStringLiteral("exports"));
        QVERIFY(QDir().mkpath(exports));
        const QString written = QDir(exports).filePath(writtenName);
        QFile::remove(written);
        x.exportAnswer = QDir(exports).filePath(typedName);
        // The dialog comes one turn after the request.
        x.exchange->requestExport();
        QVERIFY(x.exportStarts.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(x.exportStarts.size(), 1, 10000);
        QVERIFY(x.exportStarts.first().startsWith(QStringLiteral("orvane-export-")));
        QVERIFY(x.idle());
        QVERIFY(QFileInfo(written).isFile());
        QCOMPARE(x.texts(), QStringList{QStringLiteral("Exported 2 playlist(s) and 3 clip(s).")});
        QCOMPARE(rememberedFolder(), exports);

        // The next export proposes the remembered folder.
        x.exportAnswer.clear();
        x.exchange->exportPlaylist();
        QCOMPARE(QFileInfo(x.exportStarts.last()).absolutePath(), exports);

        x.addClip(x.model.activePlaylistNumber(), 7); // replaced by the import
        x.importAnswer = written;
        plovis::test::LogCapture log;
        x.exchange->requestImport();
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Imported 2 playlist(s) and 3 clip(s).")), 10000);
        QCOMPARE(x.model.toDocument().items.size(), 3);
        QCOMPARE(rememberedFolder(), exports);
    }

    void cancelledDialogsKeepTheFolder()
    {
        Exchange x;
        setRememberedFolder(folder.path());
        x.exchange->exportPlaylist();
        x.exchange->importPlaylistFromDialog();
        QVERIFY(x.idle());
        QCOMPARE(rememberedFolder(), folder.path());
        QVERIFY(x.messages.isEmpty());
    }

    void pendingImportsRefuseBoth()
    {
        plovis::test::LogCapture log;
        Exchange x;
        x.importsPending = true;
        x.exportAnswer = folder.filePath(QStringLiteral("Pending"));
        x.exchange->exportPlaylist();
        x.exchange->importPlaylistFromDialog();
        QVERIFY(x.idle());
        QVERIFY(x.exportStarts.isEmpty());
        QVERIFY(!QFileInfo::exists(x.exportAnswer + QStringLiteral(".json")));
        QVERIFY(log.contains(QStringLiteral("Export Playlist is unavailable while media analysis is in progress.")));
        QVERIFY(log.contains(QStringLiteral("Import Playlist is unavailable while media analysis is in progress.")));
    }

    // A running macro refuses the import before its file is asked for, and before the pending
    // media analysis is mentioned; the remembered folder stays.
    void aRunningMacroRefusesTheImportFirst()
    {
        plovis::test::LogCapture log;
        Exchange x;
        int refusals = 0;
        x.projects->setMacroRefusal([&refusals] {
            ++refusals;
            return true;
        });
        setRememberedFolder(folder.path());
        x.importsPending = true;
        x.importAnswer = folder.filePath(QStringLiteral("any.json"));
        x.exchange->importPlaylistFromDialog();
        QVERIFY(x.idle());
        QCOMPARE(refusals, 1);
        QCOMPARE(x.importQuestions, 0);
        QVERIFY(!log.contains(QStringLiteral("Import Playlist is unavailable")));
        QCOMPARE(rememberedFolder(), folder.path());
    }

    // A regular file where the folder should be: the writer's own text is the detail.
    void unwritableFolderReportsTheWriter()
    {
        Exchange x;
        setRememberedFolder(folder.path());
        const QString blocker = folder.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        x.exportAnswer = QDir(blocker).filePath(QStringLiteral("Name.json"));
        x.exchange->exportPlaylist();
        QVERIFY(x.idle());
        QCOMPARE(x.messages.size(), 1);
        QCOMPARE(x.messages.first().text, QStringLiteral("Playlist export failed."));
        QVERIFY2(x.messages.first().detail.startsWith(QStringLiteral("Could not open the playlist file for writing")),
                 qPrintable(x.messages.first().detail));
        QCOMPARE(rememberedFolder(), folder.path());
    }

    // Special files are neither written through nor replaced; each is chosen under a name with
    // a suffix (a link to it), so the name is used as typed.
    void specialFilesAreNotExportedTo()
    {
        const QString nodes = folder.filePath(QStringLiteral("export-nodes"));
        QVERIFY(QDir().mkpath(nodes));
        const QList<plovis::test::HostileFile> hostiles = plovis::test::makeHostileFiles(nodes);
        QVERIFY(!hostiles.isEmpty());
        for (const plovis::test::HostileFile& hostile : hostiles) {
            Exchange x;
            x.exportAnswer = hostile.path + QStringLiteral(".json");
            QVERIFY(QFile::link(hostile.path, x.exportAnswer));
            x.exchange->exportPlaylist();
            QVERIFY(x.idle());
            QCOMPARE(x.texts(), QStringList{QStringLiteral("Playlist export failed.")});
            QVERIFY2(plovis::test::isSameSpecialFile(hostile.node, plovis::test::hostileKind(hostile)),
                     qPrintable(hostile.name));
        }
    }

    void badFilesAreNotImported_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("detail"); // a part of the reader's text
        QTest::newRow("corrupt") << QStringLiteral("corrupt") << QString();
        QTest::newRow("over 16 MiB") << QStringLiteral("oversized")
                                     << QStringLiteral("exceeds %1 bytes").arg(kPlaylistFileMaxBytes);
        const QString nodes = folder.filePath(QStringLiteral("import-nodes"));
        QDir().mkpath(nodes);
        for (const plovis::test::HostileFile& hostile : plovis::test::makeHostileFiles(nodes))
            QTest::newRow(qPrintable(hostile.name)) << hostile.path << QStringLiteral("Could not open the playlist file:");
    }

    void badFilesAreNotImported()
    {
        QFETCH(QString, kind);
        QFETCH(QString, detail);
        Exchange x;
        QString path = kind;
        if (kind == QStringLiteral("corrupt") || kind == QStringLiteral("oversized")) {
            path = folder.filePath(kind + QStringLiteral(".json"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (kind == QStringLiteral("corrupt"))
                file.write("{\"playlists\": [");
            else
                QVERIFY(file.resize(kPlaylistFileMaxBytes + 1)); // sparse: no 16 MiB written
            file.close();
        }
        const PlaylistDocument before = x.model.toDocument();
        x.importAnswer = path;
        x.exchange->importPlaylistFromDialog();
        QVERIFY(x.idle());
        QCOMPARE(x.texts(), QStringList{QStringLiteral("Playlist import failed.")});
        QVERIFY(!x.messages.first().detail.isEmpty());
        QVERIFY2(x.messages.first().detail.contains(detail), qPrintable(x.messages.first().detail));
        QVERIFY(x.model.toDocument() == before);
    }

private:
};

PLOVIS_TEST_MAIN(TestPlaylistExchange)
#include "tst_playlistexchange.moc"
