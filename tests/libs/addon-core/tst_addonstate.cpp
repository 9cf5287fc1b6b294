#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonstate.h"
#include "app/settingsstore.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace {

const QString kAddonId = QStringLiteral("orvane-network-video-addon");

QString expectedStateDir(const QString& canonicalRoot)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' + appDataFolderName()
           + QStringLiteral("/addon-manager/") + sha256Hex(canonicalRoot.toCaseFolded().toUtf8());
}

bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("{}") == 2;
}

// Clears the calling thread's override on every way out of a test.
struct OverrideGuard {
    explicit OverrideGuard(const QString& path) { addonStateDirOverride = path; }
    ~OverrideGuard() { addonStateDirOverride.clear(); }
};

} // namespace

class TestAddonState : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.path() + QStringLiteral("/Install Root");
        QVERIFY(QDir().mkpath(m_root));
        QVERIFY(QFile::link(m_root, m_dir.path() + QStringLiteral("/link")));
    }

    void cleanup() { QDir(m_dir.path()).removeRecursively(); }

    void spellingsShareOneStateFolder_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("plain") << QStringLiteral("Install Root");
        QTest::newRow("trailing separator") << QStringLiteral("Install Root/");
        QTest::newRow("dot segments") << QStringLiteral("Install Root/../Install Root/.");
        QTest::newRow("link") << QStringLiteral("link");
    }

    void spellingsShareOneStateFolder()
    {
        QFETCH(QString, spelling);
        const QString root = m_dir.path() + u'/' + spelling;
        const QString canonical = QFileInfo(m_root).canonicalFilePath();
        QCOMPARE(installRootPath(root), canonical);
        QCOMPARE(addonManagerStateDir(root), expectedStateDir(canonical));
        // The key is taken from the case-folded root ("Install Root" folds to lower case).
        QVERIFY(addonManagerStateDir(root).endsWith(u'/' + sha256Hex(canonical.toLower().toUtf8())));
        QVERIFY(addonManagerStateDir(root).startsWith(qEnvironmentVariable("XDG_DATA_HOME") + u'/'));
        QCOMPARE(addonJobFilePath(root, kAddonId),
                 expectedStateDir(canonical) + QStringLiteral("/orvane-network-video-addon.job.json"));
        QCOMPARE(addonRecordFilePath(root, kAddonId),
                 expectedStateDir(canonical) + QStringLiteral("/orvane-network-video-addon.json"));
        // Only computed: nothing is created.
        QVERIFY(!QFileInfo::exists(addonManagerStateDir(root)));
    }

    void otherInstallationHasOtherFolder()
    {
        const QString other = m_dir.path() + QStringLiteral("/Install Root2");
        QVERIFY(QDir().mkpath(other));
        QVERIFY(addonManagerStateDir(other) != addonManagerStateDir(m_root));
    }

    void missingRootUsesKeyOfEmptyText()
    {
        const QString missing = m_dir.path() + QStringLiteral("/absent");
        QVERIFY(installRootPath(missing).isEmpty());
        QVERIFY(installRootPath(QString()).isEmpty());
        QVERIFY(addonManagerStateDir(missing).endsWith(
            QStringLiteral("/addon-manager/e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855")));
    }

    void overrideReplacesWholePathOnItsThreadOnly()
    {
        const QString computed = addonManagerStateDir(m_root);
        const QString overridePath = QStringLiteral("/x/addon-manager/abc");
        OverrideGuard guard(overridePath);
        QCOMPARE(addonManagerStateDir(m_root), overridePath);
        QCOMPARE(addonManagerStateDir(QStringLiteral("/anything")), overridePath);
        QCOMPARE(addonJobFilePath(m_root, kAddonId),
                 QStringLiteral("/x/addon-manager/abc/orvane-network-video-addon.job.json"));
        QCOMPARE(addonRecordFilePath(QStringLiteral("/elsewhere"), kAddonId),
                 QStringLiteral("/x/addon-manager/abc/orvane-network-video-addon.json"));

        QString seenOnOtherThread;
        QString overrideOnOtherThread = QStringLiteral("unset");
        std::unique_ptr<QThread> thread(QThread::create([&] {
            overrideOnOtherThread = addonStateDirOverride;
            seenOnOtherThread = addonManagerStateDir(m_root);
        }));
        thread->start();
        QVERIFY(thread->wait(10000));
        QVERIFY(overrideOnOtherThread.isEmpty());
        QCOMPARE(seenOnOtherThread, computed);
    }

    void pendingJobs_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("no job") << QStringList() << QStringList();
        QTest::newRow("network video job") << QStringList{QStringLiteral("orvane-network-video-addon.job.json")}
                                           << QStringList{kAddonId};
        QTest::newRow("unknown id and other files ignored")
            << QStringList{QStringLiteral("other-addon.job.json"), QStringLiteral("orvane-network-video-addon.error.txt"),
                           QStringLiteral("orvane-network-video-addon.json")}
            << QStringList();
    }

    void pendingJobs()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, ids);
        const QString stateDir = addonManagerStateDir(m_root);
        for (const QString& name : files)
            QVERIFY(touch(stateDir + u'/' + name));
        QStringList expectedFiles;
        for (const QString& id : ids)
            expectedFiles.append(stateDir + u'/' + id + QStringLiteral(".job.json"));
        QCOMPARE(pendingAddonJobFiles(m_root), expectedFiles);
        QCOMPARE(pendingAddonIds(m_root), ids);
        QDir(stateDir).removeRecursively();
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonState)
#include "tst_addonstate.moc"
