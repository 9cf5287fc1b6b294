// The writers that report whether their settings were stored, on a disk where Qt's store cuts
// its file short without reporting an error.

#include "app/settingsstore.h"
#include "audiolevels/leveldisplaysettings.h"
#include "multioutput/ndioutputregistry.h"
#include "networkvideo/networkvideosettings.h"
#include "previewguides/previewguidesettings.h"
#include "settings/settingsreaders.h"
#include "settings/testpatterns.h"
#include "settings/transfer/settingstransfer.h"
#include "settings/videooutputsettings.h"
#include "support/fullfilesystem.h"
#include "support/testmain.h"
#include "switcher/switchercontrolsettings.h"
#include "sync/synckeys.h"
#include "sync/synckeystore.h"
#include "sync/syncsettings.h"
#include "video/gpuenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

using SettingsWriter = bool (*)();

// An unreadable or missing file reads as empty bytes, just as an empty one does, so a comparison
// with earlier content also catches a file that has vanished.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Any secret protects to the same fixed bytes, so the sync key row needs no platform key service
// and gives the same result on every run.
class FixedProtector : public plovis::sync::SyncKeyProtector
{
public:
    QByteArray protect(const plovis::sync::SyncSecret&) override { return QByteArrayLiteral("protected"); }
    plovis::sync::SyncSecret unprotect(const QByteArray&) override { return {}; }
};

} // namespace

// A test table can hold and fetch this function pointer type only once it is a known metatype. The
// macro has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(SettingsWriter)

class SettingsWritersTest : public QObject
{
    Q_OBJECT
private slots:
    // The explicit SettingsWriter(...) turns each lambda into a plain function pointer. Without it
    // the stream operator would deduce the closure's own type, which doesn't match the column. For
    // the same reason no lambda may capture. Each opens the store only when called, because the
    // test sets the file's path after this table is built.
    void nearlyFullDiskFailsTheWriteAndKeepsTheFile_data()
    {
        QTest::addColumn<SettingsWriter>("write");
        QTest::newRow("one key") << SettingsWriter(
            [] { return writeSettingChecked(QStringLiteral("project/lastPath"), QStringLiteral("/projects/Other.orvane")); });
        QTest::newRow("one key with roll-back") << SettingsWriter(
            [] { return writeSettingGuarded(QStringLiteral("project/lastPath"), QStringLiteral("/projects/Other.orvane")); });
        QTest::newRow("playlist") << SettingsWriter([] { return writePlaylistSettings(*openSettingsFile(), true, true, true); });
        QTest::newRow("on air") << SettingsWriter([] { return writeOnAirSettings(*openSettingsFile(), true, true, true, false); });
        QTest::newRow("test patterns") << SettingsWriter(
            [] { return writeTestPatternEntries(*openSettingsFile(), {QStringLiteral("builtin:bars.png")}); });
        QTest::newRow("fullscreen scaling") << SettingsWriter(
            [] { return plovis::saveProgramFullscreenScaling(*openSettingsFile(), plovis::ProgramFullscreenScaling::Fit); });
        QTest::newRow("gpu") << SettingsWriter([] {
            return writeGpuPreferences(*openSettingsFile(), {QStringLiteral("adapter-1"), true});
        });
        // The import starts from what the store holds at that moment and changes one entry, so a
        // successful run has something new to write.
        QTest::newRow("settings import") << SettingsWriter([] {
            const auto store = openSettingsFile();
            QJsonObject snapshot = settingsSnapshot(*store);
            snapshot.insert(QStringLiteral("time/fontSize"), 30);
            return applySettingsSnapshot(*store, snapshot);
        });
        // Flipping the default makes the written value differ from it, whatever the default is.
        QTest::newRow("preview guides") << SettingsWriter([] {
            PreviewGuideSettings guides;
            guides.adaptive = !guides.adaptive;
            return writePreviewGuideSettings(guides);
        });
        QTest::newRow("sync") << SettingsWriter([] {
            plovis::sync::SyncSettings sync;
            sync.peerHost = QStringLiteral("192.0.2.7");
            return plovis::sync::saveSyncSettings(sync);
        });
        // The protector and the key bytes are locals that live until the store call returns. The
        // key has exactly kSyncKeyBytes bytes.
        QTest::newRow("sync key") << SettingsWriter([] {
            FixedProtector protector;
            const QByteArray bytes(plovis::sync::kSyncKeyBytes, '\x5a');
            return plovis::sync::storeSyncKey(plovis::sync::SyncSecret(bytes.constData(), bytes.size()), protector);
        });
        QTest::newRow("level display") << SettingsWriter([] {
            LevelDisplaySettings levels;
            levels.unit = MeterUnitVu;
            return saveLevelDisplaySettings(levels);
        });
        QTest::newRow("switcher") << SettingsWriter([] {
            plovis::SwitcherControlSettings switcher;
            switcher.vr50Host = QStringLiteral("192.0.2.8");
            return plovis::saveSwitcherControlSettings(switcher);
        });
        QTest::newRow("ndi outputs") << SettingsWriter([] { return writeNdiOutputs(*openSettingsFile(), NdiOutputRegistry()); });
        QTest::newRow("network video") << SettingsWriter([] {
            NetworkVideoSettings video;
            video.name = QStringLiteral("Studio");
            return writeNetworkVideoSettings(video);
        });
    }

    // A disk with room for the store's lock file but not for its file: the store leaves the file
    // empty, reports no error, and the last complete file is put back. The writer must report
    // the failure; once there is room again the same write is stored.
    void nearlyFullDiskFailsTheWriteAndKeepsTheFile()
    {
        QFETCH(SettingsWriter, write);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("volume"));
        QVERIFY(QDir().mkpath(folder));
        // Skipping here is clean: nothing is mounted yet and the property is not set, so the guard
        // below isn't needed.
        if (!mountSmallFileSystem(folder))
            QSKIP("This machine lets the test mount no tmpfs.");
        // Declared after the temporary directory, so it runs first on every exit, failed checks
        // included. The volume must be unmounted before the directory tries to delete itself.
        const auto restore = qScopeGuard([&folder] {
            qApp->setProperty("plovis.settingsFile", QVariant());
            unmountFileSystem(folder);
        });
        const QString path = folder + QStringLiteral("/user.ini");
        qApp->setProperty("plovis.settingsFile", path);
        // No row names this key, so it shows at the end whether unrelated settings survived both
        // the failed and the repeated write.
        QVERIFY(writeSettingChecked(QStringLiteral("ui/language"), QStringLiteral("ja")));
        QVERIFY(writeSettingChecked(QStringLiteral("project/lastPath"), QStringLiteral("/projects/Show.orvane")));
        const QByteArray before = readAll(path);
        QVERIFY(fillFileSystemOf(folder));
        const QString filler = folder + QStringLiteral("/filler");
        // Gives back 4096 bytes of the full volume, which is the little room the lock file needs.
        QVERIFY(QFile::resize(filler, QFileInfo(filler).size() - 4096));

        // Must come before the write. It also acts as a check, since Qt Test fails a test whose
        // expected message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("was cut short by a write that failed")));
        QVERIFY(!write());
        QCOMPARE(readAll(path), before);

        QVERIFY(QFile::remove(filler));
        QVERIFY(write());
        // A writer that returned true without storing anything would pass the line above but fail
        // here.
        QVERIFY(readAll(path) != before);
        QCOMPARE(openSettingsFile()->value(QStringLiteral("ui/language")).toString(), QStringLiteral("ja"));
    }
};

PLOVIS_TEST_GUI_MAIN(SettingsWritersTest)
#include "tst_settingswriters.moc"
