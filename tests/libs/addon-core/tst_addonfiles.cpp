#include "libs/addon-core/addonfiles.h"
#include "libs/addon-core/addonfiles_p.h"
#include "libs/addon-core/addonidentity.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Names in the folder other than the expected ones: left-over temporary files.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestAddonFiles : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
    }

    void readJsonObjectFile_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("read");
        QTest::newRow("empty object") << QByteArray("{}") << true;
        QTest::newRow("object") << QByteArray(R"({"id":"x","n":1})") << true;
        QTest::newRow("array") << QByteArray("[1,2]") << false;
        QTest::newRow("not JSON") << QByteArray("id = x") << false;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("object then junk") << QByteArray("{} x") << false;
    }

    void readJsonObjectFile()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, read);
        const QString path = m_dir->filePath(QStringLiteral("file.json"));
        QVERIFY(writeFile(path, contents));
        QJsonObject target{{QStringLiteral("before"), true}};
        QCOMPARE(::readJsonObjectFile(path, &target), read);
        if (read)
            QCOMPARE(target, QJsonDocument::fromJson(contents).object());
        else
            QCOMPARE(target, QJsonObject({{QStringLiteral("before"), true}}));
        QVERIFY(!::readJsonObjectFile(m_dir->filePath(QStringLiteral("missing.json")), &target));
    }

    void fileDigests()
    {
        const QString empty = m_dir->filePath(QStringLiteral("empty"));
        QVERIFY(writeFile(empty, QByteArray()));
        QCOMPARE(fileSha256Hex(empty), sha256Hex(QByteArray()));
        const QString abc = m_dir->filePath(QStringLiteral("abc"));
        QVERIFY(writeFile(abc, "abc"));
        QCOMPARE(fileSha256Hex(abc), sha256Hex("abc"));
        QVERIFY(fileHasSha256(abc, sha256Hex("abc")));
        QVERIFY(!fileHasSha256(abc, sha256Hex("abc").toUpper()));
        QVERIFY(fileSha256Hex(m_dir->filePath(QStringLiteral("missing"))).isEmpty());
        QVERIFY(!fileHasSha256(m_dir->filePath(QStringLiteral("missing")), QString()));
        QVERIFY(fileSha256Hex(m_dir->path()).isEmpty());
    }

    void destinations_data()
    {
        QTest::addColumn<QString>("relativePath");
        QTest::addColumn<QString>("message"); // empty: allowed; %1: the root
        QTest::newRow("new file") << QStringLiteral("network-video-addons/a.so") << QString();
        QTest::newRow("new folders") << QStringLiteral("network-video-addons/x/y/z.so") << QString();
        QTest::newRow("existing file") << QStringLiteral("network-video-addons/present.so") << QString();
        QTest::newRow("unsafe") << QStringLiteral("../orvane") << QStringLiteral("Invalid destination path.");
        QTest::newRow("linked folder") << QStringLiteral("linked/a.so")
                                       << QStringLiteral("A destination uses a reparse point: %1/linked");
        QTest::newRow("linked file") << QStringLiteral("network-video-addons/link.so")
                                     << QStringLiteral("A destination uses a reparse point: %1/network-video-addons/link.so");
        QTest::newRow("dangling link") << QStringLiteral("network-video-addons/dangling.so")
                                       << QStringLiteral("A destination uses a reparse point: %1/network-video-addons/dangling.so");
    }

    void destinations()
    {
        QFETCH(QString, relativePath);
        QFETCH(QString, message);
        const QString root = m_dir->filePath(QStringLiteral("root"));
        QVERIFY(writeFile(root + QStringLiteral("/orvane"), "program"));
        QVERIFY(writeFile(root + QStringLiteral("/network-video-addons/present.so"), "so"));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("elsewhere"))));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("elsewhere")), root + QStringLiteral("/linked")));
        QVERIFY(QFile::link(root + QStringLiteral("/network-video-addons/present.so"),
                            root + QStringLiteral("/network-video-addons/link.so")));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("gone")), root + QStringLiteral("/network-video-addons/dangling.so")));

        QString error;
        const bool allowed = checkAddonDestination(root, relativePath, &error);
        QCOMPARE(allowed, message.isEmpty());
        const QString canonical = QFileInfo(root).canonicalFilePath();
        QCOMPARE(error, message.contains(QLatin1StringView("%1")) ? message.arg(canonical) : message);
    }

    void destinationNeedsInstallation()
    {
        QString error;
        QVERIFY(!checkAddonDestination(m_dir->filePath(QStringLiteral("absent")), QStringLiteral("a.so"), &error));
        QCOMPARE(error, QStringLiteral("The Orvane installation was not found."));
        // A folder without the program is no installation.
        QVERIFY(!checkAddonDestination(m_dir->path(), QStringLiteral("a.so"), &error));
        QCOMPARE(error, QStringLiteral("The Orvane installation was not found."));
        QVERIFY(!checkAddonDestination(m_dir->path(), QStringLiteral("a.so")));
    }

    void writesNewAndReplacesOld()
    {
        const QString path = m_dir->filePath(QStringLiteral("deep/er/file.json"));
        QString error;
        QVERIFY2(writeFileAtomically(path, "first", &error), qPrintable(error));
        QCOMPARE(readAll(path), QByteArray("first"));
        QVERIFY(writeFileAtomically(path, "second, longer", &error));
        QCOMPARE(readAll(path), QByteArray("second, longer"));
        QVERIFY(writeFileAtomically(path, QByteArray(), &error));
        QCOMPARE(readAll(path), QByteArray());
        QCOMPARE(entriesOf(QFileInfo(path).absolutePath()), QStringList{QStringLiteral("file.json")});
    }

    void writesTheLongestNameItPromises()
    {
        // The temporary's random suffix varies in length: many writes meet its longest form.
        const QString name(kMaxAtomicFileNameBytes, u'n');
        const QString path = m_dir->filePath(QStringLiteral("long/") + name);
        for (int i = 0; i < 64; ++i) {
            QString error;
            QVERIFY2(writeFileAtomically(path, QByteArray::number(i), &error), qPrintable(error));
        }
        QCOMPARE(readAll(path), QByteArray("63"));
        QCOMPARE(entriesOf(QFileInfo(path).absolutePath()), QStringList{name});
    }

    void keepsModeOfReplacedFile()
    {
        const QString path = m_dir->filePath(QStringLiteral("mode"));
        QVERIFY(writeFile(path, "old"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(writeFileAtomically(path, "new"));
        struct stat status {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, mode_t(0600));
    }

    void refusesLinks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QString notAFile = QStringLiteral("a link or a folder is in the file's place");
        QTest::newRow("link as the final name") << QStringLiteral("final") << notAFile;
        QTest::newRow("dangling link as the final name") << QStringLiteral("dangling") << notAFile;
        QTest::newRow("linked parent folder") << QStringLiteral("parent") << QStringLiteral("Not a directory");
        QTest::newRow("folder at the final name") << QStringLiteral("folder") << notAFile;
    }

    void refusesLinks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString victim = m_dir->filePath(QStringLiteral("victim/secret"));
        QVERIFY(writeFile(victim, "precious"));
        const QString state = m_dir->filePath(QStringLiteral("state"));
        QVERIFY(QDir().mkpath(state));
        QString path = state + QStringLiteral("/job.json");
        if (kind == QLatin1StringView("final")) {
            QVERIFY(QFile::link(victim, path));
        } else if (kind == QLatin1StringView("dangling")) {
            QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("victim/new")), path));
        } else if (kind == QLatin1StringView("parent")) {
            QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("victim")), state + QStringLiteral("/linked")));
            path = state + QStringLiteral("/linked/secret");
        } else {
            QVERIFY(QDir().mkpath(path));
        }

        QString error;
        QVERIFY(!writeFileAtomically(path, "overwritten", &error));
        QCOMPARE(error, QStringLiteral("Could not write %1: %2.").arg(path, reason));
        QCOMPARE(readAll(victim), QByteArray("precious"));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("victim/new"))));
        QCOMPARE(entriesOf(m_dir->filePath(QStringLiteral("victim"))), QStringList{QStringLiteral("secret")});
        // No temporary file is left beside the name.
        for (const QString& name : entriesOf(state))
            QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
    }

    void folderCannotBeCreated()
    {
        const QString blocker = m_dir->filePath(QStringLiteral("file"));
        QVERIFY(writeFile(blocker, "x"));
        QString error;
        QVERIFY(!writeFileAtomically(blocker + QStringLiteral("/sub/name"), "bytes", &error));
        QCOMPARE(error, QStringLiteral("Could not create the destination directory %1: Not a directory.")
                            .arg(blocker + QStringLiteral("/sub")));
        QCOMPARE(readAll(blocker), QByteArray("x"));
    }

    // A write the file system refuses names the file and the system's reason, leaves the old
    // file as it was and no temporary beside it.
    void refusedWriteNamesTheReason_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("full") << ENOSPC << QStringLiteral("No space left on device");
        QTest::newRow("read-only") << EROFS << QStringLiteral("Read-only file system");
        QTest::newRow("over quota") << EDQUOT << QStringLiteral("Disk quota exceeded");
    }

    void refusedWriteNamesTheReason()
    {
        QFETCH(int, code);
        QFETCH(QString, reason);
        const QString path = m_dir->filePath(QStringLiteral("state/note.txt"));
        QVERIFY(writeFile(path, "old"));
        static int refusal;
        refusal = code;
        addonfiles::writeSeam = [](int, const void*, size_t) -> ssize_t {
            errno = refusal;
            return -1;
        };
        const auto restore = qScopeGuard([] { addonfiles::writeSeam = ::write; });
        QString error;
        QVERIFY(!writeFileAtomically(path, "new", &error));
        QCOMPARE(error, QStringLiteral("Could not write %1: %2.").arg(path, reason));
        QVERIFY(!addonfiles::writeFileBelowRoot(m_dir->path(), QStringLiteral("state/note.txt"), "new", &error));
        QCOMPARE(error, QStringLiteral("Could not write %1: %2.").arg(QDir(m_dir->path()).filePath("state/note.txt"), reason));
        QCOMPARE(readAll(path), QByteArray("old"));
        QCOMPARE(entriesOf(m_dir->filePath(QStringLiteral("state"))), QStringList{QStringLiteral("note.txt")});
    }

    // The core's readers never go through a link: not at the name, not as a folder on the way.
    void readsNeverFollowALink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("link as the file") << QStringLiteral("data/table.bin");
        QTest::newRow("link as a folder on the way") << QStringLiteral("data");
    }

    void readsNeverFollowALink()
    {
        QFETCH(QString, link);
        const QString root = m_dir->filePath(QStringLiteral("root"));
        const QString outside = m_dir->filePath(QStringLiteral("outside"));
        QVERIFY(writeFile(outside + QStringLiteral("/table.bin"), "secret"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/data")));
        if (link == QLatin1StringView("data")) {
            QVERIFY(QDir(root).rmdir(QStringLiteral("data")));
            QVERIFY(QFile::link(outside, root + QStringLiteral("/data")));
        } else {
            QVERIFY(QFile::link(outside + QStringLiteral("/table.bin"), root + QStringLiteral("/data/table.bin")));
        }
        QByteArray bytes = "untouched";
        QCOMPARE(addonfiles::readFileBelowRoot(root, QStringLiteral("data/table.bin"), 1024, &bytes),
                 addonfiles::ReadResult::Refused);
        QCOMPARE(bytes, QByteArray("untouched"));
        QCOMPARE(addonfiles::sha256BelowRoot(root, QStringLiteral("data/table.bin")), QString());
        QVERIFY(!addonfiles::isRegularFileBelowRoot(root, QStringLiteral("data/table.bin")));
        if (link == QLatin1StringView("data/table.bin")) {
            QCOMPARE(addonfiles::readFileNoFollow(root + QStringLiteral("/data/table.bin"), 1024, &bytes),
                     addonfiles::ReadResult::Refused);
            QCOMPARE(bytes, QByteArray("untouched"));
        }
        // The same file reached without a link is read.
        QCOMPARE(addonfiles::readFileNoFollow(outside + QStringLiteral("/table.bin"), 1024, &bytes),
                 addonfiles::ReadResult::Read);
        QCOMPARE(bytes, QByteArray("secret"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

PLOVIS_TEST_GUILESS_MAIN(TestAddonFiles)
#include "tst_addonfiles.moc"
