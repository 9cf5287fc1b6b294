// Two SyncRuntime objects joined by a real link on 127.0.0.1, with their real media transfers:
// a machine that leads (the secondary after claiming a takeover, or the primary) names in its
// project a file of the other machine outside every media folder; the other applies the project
// but never serves that file, while the files its own operator put in the project are still
// served. And a sync folder that cannot be created says which folder and why.

#include "sync/runtime/syncruntime.h"

#include "runtimepair.h"
#include "../syncports.h"

#include "app/widgets/userinfocenter.h"
#include "app/settingsstore.h"
#include "playlist/playlistfiles.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/logcapture.h"
#include "support/testmain.h"
#include "sync/syncrole.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace plovis::sync;
using namespace plovis::sync::test;
using plovis::test::LogCapture;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool modelHoldsFile(const PlaylistModel& model, const QString& path)
{
    const PlaylistDocument document = model.toDocument();
    return std::any_of(document.items.cbegin(), document.items.cend(),
                       [&](const PlaylistItem& item) { return QDir::cleanPath(item.filePath) == QDir::cleanPath(path); });
}

// What one transfer reported, from the moment it is made.
struct TransferLog
{
    explicit TransferLog(SyncMediaTransfer& transfer)
    {
        QObject::connect(&transfer, &SyncMediaTransfer::fileReady, [this](const QString& path) { ready << path; });
        QObject::connect(&transfer, &SyncMediaTransfer::transferError,
                         [this](const QString& path, const QString& detail) { errors << path + u'|' + detail; });
    }
    QStringList ready;
    QStringList errors;
};

} // namespace

class TestSyncRuntimeMedia : public QObject
{
    Q_OBJECT

private slots:
    void aPeersProjectCannotReadOtherFiles_data();
    void aPeersProjectCannotReadOtherFiles();
    void theProgramsOwnFilesAreNeverServed_data();
    void theProgramsOwnFilesAreNeverServed();
    void aSyncFolderThatCannotBeMadeSaysWhichAndWhy();
};

void TestSyncRuntimeMedia::aPeersProjectCannotReadOtherFiles_data()
{
    QTest::addColumn<bool>("secondaryAttacks");
    // The victim saves its project, restarts and opens it again (as File > Open or the previous
    // session would) before the attacker asks.
    QTest::addColumn<bool>("reopened");
    QTest::newRow("the secondary after claiming a takeover") << true << false;
    QTest::newRow("the leading primary") << false << false;
    QTest::newRow("the secondary after claiming a takeover, project reopened") << true << true;
    QTest::newRow("the leading primary, project reopened") << false << true;
}

void TestSyncRuntimeMedia::aPeersProjectCannotReadOtherFiles()
{
    QFETCH(bool, secondaryAttacks);
    QFETCH(bool, reopened);
    const quint16 port = freeSyncBasePort();
    QVERIFY(port != 0);
    Pair pair(port);
    QVERIFY(pair.connect());
    Machine& attacker = secondaryAttacks ? pair.secondary : pair.primary;
    Machine& victim = secondaryAttacks ? pair.primary : pair.secondary;
    const QString victimRole = syncRoleName(victim.settings.role);

    // A file of the victim's machine that no media folder and no project of its holds.
    const QString secret = victim.dir.filePath(QStringLiteral("private/secret.mp4"));
    const QByteArray secretBytes("the victim's own file, not media of the show");
    QVERIFY(writeFile(secret, secretBytes));
    // In the attacker's project as if it were its copy of that file: the project names it as
    // the victim's path on the wire.
    const QString copy = attacker.settings.syncRoot + QLatin1Char('/') + victimRole + QStringLiteral("/ROOT") + secret;
    // Added as a file of its own (a clip must exist to be added), then taken away: missing, the
    // attacker's transfer asks the victim for it.
    QVERIFY(writeFile(copy, "placeholder"));
    PlaylistItemRequest request;
    request.filePath = copy;
    request.mediaType = PlaylistMediaType::Video;
    QCOMPARE(attacker.model.addItems({request}).size(), 1);
    QVERIFY(QFile::remove(copy));

    if (secondaryAttacks) {
        attacker.runtime->coordinator().sendTakeover(QStringLiteral("frozen"));
    } else {
        attacker.runtime->notifyProjectChanged();
    }
    QTRY_VERIFY_WITH_TIMEOUT(modelHoldsFile(victim.model, secret), 10000);

    if (reopened) {
        const QString saved = victim.dir.filePath(QStringLiteral("show.orvane"));
        QString error;
        QVERIFY2(writePlaylistFile(saved, victim.model.toDocument(), &error), qPrintable(error));
        victim.runtime.reset();
        const std::optional<LoadedPlaylistFile> loaded = loadPlaylistFile(saved, &error);
        QVERIFY2(loaded, qPrintable(error));
        QVERIFY2(victim.model.importPlaylistDocument(loaded->document, &error, &loaded->offlineItemIds),
                 qPrintable(error));
        QVERIFY(modelHoldsFile(victim.model, secret));
        victim.makeRuntime();
        victim.runtime->applyEnabled();
        QTRY_VERIFY_WITH_TIMEOUT(attacker.runtime->link().mediaChannel()
                                     && attacker.runtime->link().mediaChannel()->isEstablished(),
                                 10000);
    }

    TransferLog log(attacker.runtime->transfer());
    attacker.runtime->transfer().scanMissing();
    QTRY_VERIFY_WITH_TIMEOUT(!log.errors.isEmpty() || !log.ready.isEmpty(), 10000);
    QCOMPARE(log.ready, QStringList());
    QCOMPARE(log.errors.first(), copy + QStringLiteral("|not part of the project"));
    QTest::qWait(500);
    QCOMPARE(log.ready, QStringList());
    QVERIFY(!QFile::exists(copy));

    if (!secondaryAttacks)
        return;
    // What the victim's operator put in the project before the peer's project came is still
    // served: the attacker's copy of a show clip, lost, comes again.
    const std::optional<PlaylistItem> show = attacker.model.item(attacker.show.at(1));
    QVERIFY(show && QFile::exists(show->filePath));
    const QByteArray showBytes = readFile(show->filePath);
    QVERIFY(QFile::remove(show->filePath));
    attacker.runtime->transfer().scanMissing();
    QTRY_VERIFY_WITH_TIMEOUT(log.ready.contains(show->filePath), 10000);
    QCOMPARE(readFile(show->filePath), showBytes);
}

// Files of the program itself are not media of the show even when this machine's operator put
// them in the project, and neither is a file this machine could not tell as media: the follower
// asking for one is refused.
void TestSyncRuntimeMedia::theProgramsOwnFilesAreNeverServed_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("the settings file") << "settings";
    QTest::newRow("a file beside the settings file") << "beside settings";
    QTest::newRow("a file not told as media") << "unknown type";
}

void TestSyncRuntimeMedia::theProgramsOwnFilesAreNeverServed()
{
    QFETCH(QString, which);
    const quint16 port = freeSyncBasePort();
    QVERIFY(port != 0);
    Pair pair(port);
    QVERIFY(pair.connect());
    Machine& leader = pair.primary;
    Machine& follower = pair.secondary;

    QString file;
    PlaylistMediaType type = PlaylistMediaType::Video;
    if (which == QLatin1String("settings")) {
        file = settingsFilePath();
    } else if (which == QLatin1String("beside settings")) {
        file = QFileInfo(settingsFilePath()).absolutePath() + QStringLiteral("/session.mp4");
    } else {
        file = leader.dir.filePath(QStringLiteral("notes.mp4"));
        type = PlaylistMediaType::Unknown;
    }
    QVERIFY(!file.isEmpty());
    if (!QFile::exists(file))
        QVERIFY(writeFile(file, "the program's own data"));
    const QByteArray bytes = readFile(file);

    TransferLog log(follower.runtime->transfer());
    PlaylistItemRequest request;
    request.filePath = file;
    request.mediaType = type;
    QCOMPARE(leader.model.addItems({request}).size(), 1);
    leader.runtime->notifyProjectChanged();
    const QString copy = follower.settings.syncRoot + QStringLiteral("/primary/ROOT") + QFileInfo(file).absoluteFilePath();
    QTRY_VERIFY_WITH_TIMEOUT(!log.errors.isEmpty() || !log.ready.isEmpty(), 10000);
    QCOMPARE(log.ready, QStringList());
    QCOMPARE(log.errors.first(), copy + QStringLiteral("|not part of the project"));
    QVERIFY(!QFile::exists(copy));
    QCOMPARE(readFile(file), bytes);
}

// A regular file where a folder of the sync folder must go: the start fails with the folder and
// the reason in the log line and the error message's detail.
void TestSyncRuntimeMedia::aSyncFolderThatCannotBeMadeSaysWhichAndWhy()
{
    const quint16 port = freeSyncBasePort();
    QVERIFY(port != 0);
    Machine machine(SyncRole::Primary, port);
    const QString blocker = machine.dir.filePath(QStringLiteral("blocked"));
    QVERIFY(writeFile(blocker, "a file, not a folder"));
    machine.settings.syncRoot = blocker + QStringLiteral("/sync media");
    LogCapture capture;
    QSignalSpy posted(&machine.info, &UserInfoCenter::messageChanged);
    machine.runtime->applyEnabled();
    QVERIFY(!machine.runtime->isRunning());
    const QString detail = QStringLiteral("The sync folder %1 cannot be created: %2 is not a folder")
                               .arg(QDir::toNativeSeparators(machine.settings.syncRoot), QDir::toNativeSeparators(blocker));
    QVERIFY2(capture.contains(QStringLiteral("SYNC could not start: ") + detail),
             qPrintable(capture.matching(QStringLiteral("SYNC could not start")).isEmpty()
                            ? QString()
                            : capture.matching(QStringLiteral("SYNC could not start")).first().text));
    QVERIFY(!posted.isEmpty());
    QCOMPARE(machine.info.text(), QStringLiteral("Redundancy could not start."));
    QCOMPARE(machine.info.detail(), detail);

    // Nothing set at all says so too.
    machine.settings.syncRoot.clear();
    machine.clearMessages();
    machine.runtime->applyEnabled();
    QVERIFY(capture.contains(QStringLiteral("SYNC could not start: No sync folder is set.")));
    QCOMPARE(machine.info.detail(), QStringLiteral("No sync folder is set."));
}

PLOVIS_TEST_MAIN(TestSyncRuntimeMedia)
#include "tst_syncruntimemedia.moc"
