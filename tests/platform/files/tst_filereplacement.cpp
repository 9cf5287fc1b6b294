// Files put in place durably: a new file is never an existing one nor a link's target, a
// replacement within one folder and one across file systems (a simulated EXDEV) leave the whole
// new content under the final name and nothing beside it, a failed rename leaves the old file,
// a file served to another machine is refused when it is a link, a save that a full disk cuts
// short keeps the old file and says why, a save that the storage answers with an I/O error
// (also only at the close, as a network share may) fails and keeps the old file, and a second
// name of a file leaves nothing beside it.

#include "platform/files/fileidentity.h"
#include "platform/files/filereplacement.h"
#include "platform/files/regularfiles.h"
#include "support/failingfolder.h"
#include "support/fullfilesystem.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <optional>

using namespace plovis::platform;

namespace {

// Succeeds only if the file opens and QFile takes the whole content, so a partly accepted write
// fails the test here. The file closes on return, which hands the bytes on before a caller looks
// at the path.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, just like an empty one. Comparing the result with
// non-empty content therefore also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers 0 or the errno of the failed rename, the form the renameFile hook has to return. The
// encoded names live until the whole expression ends, so errno is read before they are freed.
int realRename(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

} // namespace

class TestFileReplacement : public QObject
{
    Q_OBJECT

private slots:
    void newFileIsNeverAnExistingOneOrALinkTarget_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("existing file") << "file";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
    }
    void newFileIsNeverAnExistingOneOrALinkTarget()
    {
        QFETCH(QString, kind);
        QTemporaryDir temp;
        const QString target = temp.filePath("target");
        const QString path = temp.filePath("new");
        if (kind == "file") {
            QVERIFY(writeFile(path, "old"));
        } else {
            if (kind == "link")
                QVERIFY(writeFile(target, "old"));
            // The link is made at path and points to target. In the dangling row nothing was
            // written to target, so the link leads nowhere although the name path is taken.
            QVERIFY(QFile::link(target, path));
        }
        QFile file;
        QString reason;
        QVERIFY(!createNewFile(file, path, &reason));
        QVERIFY(!reason.isEmpty());
        // A refusal must leave the QFile closed, otherwise a caller could go on writing into the
        // file it was refused.
        QVERIFY(!file.isOpen());
        // Opening through the link with truncation would have emptied the target even if the call
        // failed afterwards.
        if (kind == "link")
            QCOMPARE(readFile(target), QByteArray("old"));
        // An open that follows a dangling link and may create files would make the target, so its
        // absence shows that the link was not followed.
        if (kind == "dangling")
            QVERIFY(!QFile::exists(target));
    }

    void newFileWritesAndFlushes()
    {
        QTemporaryDir temp;
        QFile file;
        QVERIFY(createNewFile(file, temp.filePath("new"), nullptr));
        QCOMPARE(file.write("abc"), 3);
        // The flush comes before the close because it works on the open file. Both calls here also
        // run with no place for a reason.
        QVERIFY(flushFileToDisk(file, nullptr));
        file.close();
        QCOMPARE(readFile(temp.filePath("new")), QByteArray("abc"));
    }

    void replacesWithinAFolderAndAcrossFileSystems_data()
    {
        QTest::addColumn<bool>("crossDevice");
        QTest::newRow("same file system") << false;
        QTest::newRow("across file systems") << true;
    }
    void replacesWithinAFolderAndAcrossFileSystems()
    {
        QFETCH(bool, crossDevice);
        QTemporaryDir temp;
        QVERIFY(QDir().mkpath(temp.filePath("incoming")) && QDir().mkpath(temp.filePath("final")));
        const QString from = temp.filePath("incoming/x.part");
        const QString to = temp.filePath("final/x.bin");
        // 3145735 bytes, an odd number: a copy made in blocks of any even size must handle a
        // shorter last piece.
        const QByteArray content(3 * 1048576 + 7, 'n');
        QVERIFY(writeFile(from, content));
        QVERIFY(writeFile(to, "older"));
        VolumeCalls calls = systemVolumeCalls();
        int renames = 0;
        // Counts each attempt and plays the border between file systems: a rename between
        // different folders answers EXDEV, one within a folder is really done.
        calls.renameFile = [&](const QString& a, const QString& b) {
            ++renames;
            if (crossDevice && QFileInfo(a).absolutePath() != QFileInfo(b).absolutePath())
                return EXDEV;
            return realRename(a, b);
        };
        QString reason;
        QVERIFY2(replaceFileDurably(from, to, calls, &reason), qPrintable(reason));
        QCOMPARE(readFile(to), content);
        // The source has to go in both rows. After a copy no rename has taken it away, so it must
        // be removed explicitly.
        QVERIFY(!QFile::exists(from));
        // Within one file system a single rename does it. Across two, the first goes from incoming
        // to final and gets EXDEV, and the second moves the copy within final onto x.bin.
        QCOMPARE(renames, crossDevice ? 2 : 1);
        // Hidden entries are listed as well, so a left-over copy under a dot name would be
        // noticed.
        QCOMPARE(QDir(temp.filePath("final")).entryList(QDir::Files | QDir::Hidden), QStringList{"x.bin"});
    }

    void failedRenameLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("firstError");
        QTest::addColumn<int>("secondError");
        // EACCES is no sign of a second file system, so it has to end the replacement. The second
        // value answers any rename after the first.
        QTest::newRow("rename refused") << EACCES << 0;
        // EXDEV leads to the copy, whose own rename is then refused. This is the row in which a
        // finished copy has to be cleared away again.
        QTest::newRow("copy's rename refused") << EXDEV << EACCES;
    }
    void failedRenameLeavesTheOldFile()
    {
        QFETCH(int, firstError);
        QFETCH(int, secondError);
        QTemporaryDir temp;
        const QString from = temp.filePath("x.part");
        const QString to = temp.filePath("x.bin");
        QVERIFY(writeFile(from, "new"));
        QVERIFY(writeFile(to, "older"));
        VolumeCalls calls = systemVolumeCalls();
        int call = 0;
        // This hook moves nothing, it only answers: the first call gets firstError, each later one
        // secondError.
        calls.renameFile = [&](const QString&, const QString&) { return ++call == 1 ? firstError : secondError; };
        QString reason;
        QVERIFY(!replaceFileDurably(from, to, calls, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(readFile(to), QByteArray("older"));
        // The source must still be there, since it holds the only new content once the copy is
        // removed. The names are in the order in which QDir sorts them.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"x.bin", "x.part"}));
    }

    // The new content is smaller than the save file's write buffer, so nothing reaches the disk
    // before the commit: the case where the commit alone reported success over an empty file.
    void saveCutShortKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::newRow("room enough") << "none";
        QTest::newRow("full disk") << "full disk";
        QTest::newRow("file size limit") << "size limit";
    }
    void saveCutShortKeepsTheOldFile()
    {
        QFETCH(QString, limit);
        QTemporaryDir temp;
        const QString folder = temp.filePath("volume");
        QVERIFY(QDir().mkpath(folder));
        // Skipping here leaves the function before the guard below exists, so nothing is unmounted
        // that was never mounted.
        if (limit == "full disk" && !mountSmallFileSystem(folder))
            QSKIP("This machine lets the test mount no tmpfs.");
        // Runs on each way out, a failed check included. Locals are destroyed in reverse order, so
        // the save file declared below goes first, then the mount, and only then the temporary
        // folder.
        const auto unmount = qScopeGuard([&] {
            if (limit == "full disk")
                unmountFileSystem(folder);
        });
        const QString path = folder + "/project.orvane";
        const QByteArray old = "{\"old\": true}\n";
        QVERIFY(writeFile(path, old));
        // The disk is filled only after the old file is stored, so that the shortage meets the
        // save alone.
        if (limit == "full disk")
            QVERIFY(fillFileSystemOf(folder));
        // Held in an optional so that the limit can be lifted early by reset, and is also lifted
        // when a check fails in between. The old file's 14 bytes are written before it applies.
        std::optional<FileSizeLimit> sizeLimit;
        if (limit == "size limit") {
            sizeLimit.emplace(64);
            QVERIFY(sizeLimit->isActive());
        }
        const QByteArray content(3000, 'n');
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The full count is accepted even in the failing rows because the bytes only go into the
        // buffer. The shortage must come out in commitSaveFile.
        QCOMPARE(file.write(content), content.size());
        QString reason;
        const bool committed = commitSaveFile(file, &reason);
        // Lifted right after the commit, so that the limit covers nothing but the save.
        sizeLimit.reset();
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        if (limit == "none") {
            QVERIFY2(committed, qPrintable(reason));
            QCOMPARE(readFile(path), content);
            QCOMPARE(left, QStringList{"project.orvane"});
            return;
        }
        QVERIFY(!committed);
        // The reason has to carry the system's own error text: a general message that the save
        // failed would not tell a user to free space.
        QVERIFY2(reason.contains(limit == "full disk" ? "No space left on device" : "too large", Qt::CaseInsensitive),
                 qPrintable(reason));
        QCOMPARE(readFile(path), old);
        // The filler that used up the disk is expected to remain. Anything else beside the project
        // would be a left-over of the cut-short save.
        QCOMPARE(left, limit == "full disk" ? (QStringList{"filler", "project.orvane"}) : QStringList{"project.orvane"});
    }

    // Only the save file's own calls fail: the old file was written before.
    void saveThatMeetsAnIoErrorKeepsTheOldFile_data()
    {
        QTest::addColumn<FailingFolder::Failure>("failure");
        QTest::newRow("write") << FailingFolder::Failure::Write;
        QTest::newRow("fsync") << FailingFolder::Failure::Fsync;
        QTest::newRow("close") << FailingFolder::Failure::Close;
        QTest::newRow("rename") << FailingFolder::Failure::Rename;
    }
    void saveThatMeetsAnIoErrorKeepsTheOldFile()
    {
        QFETCH(FailingFolder::Failure, failure);
        FailingFolder share;
        if (!share.isMounted())
            QSKIP(qPrintable(share.problem()));
        const QString path = share.path() + "/project.orvane";
        const QByteArray old = "{\"old\": true}\n";
        QVERIFY(writeFile(path, old));
        // Reading the file back through the share shows that it works before any failure is
        // switched on.
        QCOMPARE(readFile(path), old);
        const QByteArray content(3000, 'n');
        QString reason;
        bool committed = false;
        {
            // The inner block destroys the save file while the failure still applies, so its
            // clean-up has to cope with the failing folder too.
            QSaveFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
            // Switched on after open and write have succeeded, so the failure can only meet what
            // commitSaveFile and the destructor do.
            share.failFrom(failure);
            committed = commitSaveFile(file, &reason);
        }
        share.failFrom(FailingFolder::Failure::None);
        QVERIFY2(!committed, "the save was reported done");
        QVERIFY2(!reason.isEmpty(), "no reason was given");
        // Read from the backing folder and not through the mount, so the check sees what was
        // really stored.
        QCOMPARE(readFile(share.backingPath() + "/project.orvane"), old);
        QCOMPARE(QDir(share.backingPath()).entryList(QDir::Files | QDir::Hidden), QStringList{"project.orvane"});
    }

    // A project opened from a file of a name near the folder's limit is saved again: Qt's commit
    // alone names the new content the final name plus seven bytes, which the kernel refuses.
    void saveReplacesAFileOfALongName_data()
    {
        // The suffix has 7 bytes, so 241 letters make 248. Seven more give 255, which still fits a
        // folder entry, while 249 would become 256 and no longer fit.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("248 bytes") << QString(241, u'a') + ".orvane" << false;
        QTest::newRow("249 bytes") << QString(242, u'a') + ".orvane" << false;
        QTest::newRow("255 bytes") << QString(248, u'a') + ".orvane" << false;
        // The character takes 3 bytes in UTF-8: 82 * 3 + 7 = 253 bytes, but only 89 characters.
        // Code that measures the name in characters would think it short.
        QTest::newRow("253 bytes of Japanese") << QString(82, QChar(0x30AF)) + ".orvane" << false;
        QTest::newRow("255 bytes through a link") << QString(248, u'a') + ".orvane" << true;
    }
    void saveReplacesAFileOfALongName()
    {
        QFETCH(QString, name);
        QFETCH(bool, throughLink);
        QTemporaryDir temp;
        const QString path = temp.filePath(name);
        QVERIFY(writeFile(path, "{\"old\": true}\n"));
        // In the link row the save goes to a short name, while the file it must replace has the
        // long one.
        const QString saved = throughLink ? temp.filePath("project.orvane") : path;
        if (throughLink)
            QVERIFY(QFile::link(path, saved));
        const QByteArray content(3000, 'n');
        QSaveFile file(saved);
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file.errorString()));
        QCOMPARE(file.write(content), content.size());
        QString reason;
        QVERIFY2(commitSaveFile(file, &reason), qPrintable(reason));
        QCOMPARE(readFile(path), content);
        QStringList expected{name};
        if (throughLink) {
            // A rename onto the link itself would turn it into a plain file and leave the
            // long-named file old.
            QVERIFY(QFileInfo(saved).isSymLink());
            expected.append("project.orvane");
        }
        expected.sort();
        // System entries are included because QDir counts broken links among them, so a stray one
        // would show up as well.
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name), expected);
    }

    // Two programs sharing a folder can both name the same file a second time: the second call
    // finds the name already on that file, and its rename then moves nothing.
    void secondNameLeavesNothingBeside_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("no second name yet") << "none";
        QTest::newRow("second name on an older file") << "older";
        QTest::newRow("second name already on the file") << "same";
    }
    void secondNameLeavesNothingBeside()
    {
        QFETCH(QString, before);
        QTemporaryDir temp;
        const QString path = temp.filePath("user.ini");
        const QString link = temp.filePath("user.ini.kept");
        QVERIFY(writeFile(path, "[a]\nb=1\n"));
        if (before == "older")
            QVERIFY(writeFile(link, "[a]\nb=0\n"));
        // The first call sets the name, so the checked call below meets both names on one file.
        // POSIX rename then succeeds and keeps both, so a temporary name would stay behind unless
        // it is removed separately.
        if (before == "same")
            QVERIFY(linkFileAs(path, link, nullptr));
        QString reason;
        QVERIFY2(linkFileAs(path, link, &reason), qPrintable(reason));
        QCOMPARE(readFile(link), QByteArray("[a]\nb=1\n"));
        // Equal content could also come from a copy. Equal identity proves that both names lead to
        // one file.
        QCOMPARE(regularFileIdentity(link), regularFileIdentity(path));
        QCOMPARE(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"user.ini", "user.ini.kept"}));
    }

    void freeSpaceOfAFolderIsKnown()
    {
        QTemporaryDir temp;
        const std::optional<qint64> available = systemVolumeCalls().availableBytes(temp.path());
        QVERIFY(available.has_value());
        // Zero is a valid answer, that of a full disk.
        QVERIFY(*available >= 0);
        // An unknown folder gives no value instead of 0, so a caller can tell it from a full disk.
        QVERIFY(!systemVolumeCalls().availableBytes(temp.filePath("missing/folder")).has_value());
    }

    void servedFileIsNoLink()
    {
        QTemporaryDir temp;
        QVERIFY(writeFile(temp.filePath("real"), "data"));
        QVERIFY(QFile::link(temp.filePath("real"), temp.filePath("link")));
        QFile file;
        QString reason;
        QVERIFY(!openRegularFileNoFollow(file, temp.filePath("link"), &reason));
        QCOMPARE(reason, QString("Not a regular file"));
        // A folder is refused too, not just a link.
        QVERIFY(!openRegularFileNoFollow(file, temp.path(), &reason));
        // The same QFile is used again after two refusals, so a refusal must leave it closed and
        // usable.
        QVERIFY(openRegularFileNoFollow(file, temp.filePath("real"), &reason));
        QCOMPARE(file.readAll(), QByteArray("data"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestFileReplacement)
#include "tst_filereplacement.moc"
