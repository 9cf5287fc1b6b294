// Machine-independent media paths: the folder tails of the three absolute forms, the sync path
// of a local file, the local file of a sync path, and the rule that the other machine's files
// resolve only to places inside the sync folder.

#include "sync/syncpath.h"
#include "support/testmain.h"

#include <QDir>
#include <QTest>

using namespace plovis::sync;

Q_DECLARE_METATYPE(SyncRole)

class TestSyncPath : public QObject
{
    Q_OBJECT

private slots:
    void cleansPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("drive backslashes") << R"(D:\Sync\.\a\..\b.mp4)" << "D:/Sync/b.mp4";
        QTest::newRow("share backslashes") << R"(\\nas\share\x.mov)" << "//nas/share/x.mov";
        QTest::newRow("share slashes") << "//nas//share/./x.mov" << "//nas/share/x.mov";
        QTest::newRow("posix") << "/home//op/./clips/../a.mp4" << "/home/op/a.mp4";
        QTest::newRow("posix above root") << "/../../etc/x" << "/etc/x";
        QTest::newRow("drive above root") << "C:/../x" << "C:/x";
        QTest::newRow("posix keeps backslash") << R"(/home/op/a\b.mp4)" << R"(/home/op/a\b.mp4)";
        QTest::newRow("three slashes are posix") << "///x/y" << "/x/y";
        QTest::newRow("share without a server") << "//nas/.." << "/";
        QTest::newRow("relative keeps ..") << "../a/./b" << "../a/b";
        QTest::newRow("relative collapses") << "a/.." << ".";
        QTest::newRow("empty") << "" << "";
    }
    void cleansPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(cleanSyncPath(path), expected);
    }

    void comparisonKeys_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("drive letters fold case") << "C:\\Media\\A.mp4" << "c:/media/a.mp4" << true;
        QTest::newRow("shares fold case") << "//NAS/Share/x.mov" << "//nas/share/X.MOV" << true;
        QTest::newRow("POSIX names keep case") << "/home/op/A.mp4" << "/home/op/a.mp4" << false;
        QTest::newRow("POSIX cleaned") << "/home/op/./clips//a.mp4" << "/home/op/clips/a.mp4" << true;
    }
    void comparisonKeys()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(syncPathKey(a) == syncPathKey(b), same);
    }

    void folderTails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("tail");
        QTest::newRow("share") << "//server/share/a.mov" << "UNC/server/share/a.mov";
        QTest::newRow("drive upper-cased") << "c:/Media/x.mp4" << "C/Media/x.mp4";
        QTest::newRow("posix") << "/home/op/clip.mp4" << "ROOT/home/op/clip.mp4";
        QTest::newRow("posix root") << "/" << "ROOT/";
        QTest::newRow("relative") << "Media/a.mp4" << "";
        QTest::newRow("drive without slash") << "C:x.mp4" << "";
    }
    void folderTails()
    {
        QFETCH(QString, path);
        QFETCH(QString, tail);
        QCOMPARE(encodeSyncFolderTail(path), tail);
        if (!tail.isEmpty())
            QCOMPARE(decodeSyncFolderTail(tail).toLower(), path.toLower());
    }

    void decodesOnlyTheThreeForms_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("path");
        QTest::newRow("drive") << "C/Media/x.mp4" << "C:/Media/x.mp4";
        QTest::newRow("share") << "UNC/nas/x" << "//nas/x";
        QTest::newRow("posix") << "ROOT/x" << "/x";
        QTest::newRow("lower-case unc is a folder") << "unc/nas/x" << "";
        QTest::newRow("lower-case root is a folder") << "root/x" << "";
        QTest::newRow("ROOT without slash") << "ROOT" << "";
        QTest::newRow("letter alone") << "C" << "";
        QTest::newRow("digit") << "1/x" << "";
        QTest::newRow("notes folder") << "notes/c.mp4" << "";
        QTest::newRow("empty") << "" << "";
    }
    void decodesOnlyTheThreeForms()
    {
        QFETCH(QString, tail);
        QFETCH(QString, path);
        QCOMPARE(decodeSyncFolderTail(tail), path);
    }

    void makesSyncPaths_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<SyncRole>("role");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("expected");
        const SyncRole secondary = SyncRole::Secondary;
        QTest::newRow("copy of a primary drive file")
            << R"(D:\Sync\primary\C\Media\a.mp4)" << secondary << "D:/Sync" << "primary|C:/Media/a.mp4";
        QTest::newRow("own file elsewhere") << "E:/Clips/b.mp4" << secondary << "D:/Sync" << "secondary|E:/Clips/b.mp4";
        QTest::newRow("in the folder, not the layout")
            << "D:/Sync/notes/c.mp4" << secondary << "D:/Sync" << "secondary|D:/Sync/notes/c.mp4";
        QTest::newRow("windows folder ignores case, role name does not")
            << "d:/sync/Primary/C/a.mp4" << secondary << "D:/Sync" << "secondary|d:/sync/Primary/C/a.mp4";
        QTest::newRow("windows folder ignores case")
            << "d:/sync/primary/C/a.mp4" << secondary << "D:/Sync" << "primary|C:/a.mp4";
        QTest::newRow("copy of a share file")
            << "D:/Sync/primary/UNC/nas/share/x.mov" << secondary << "D:/Sync" << "primary|//nas/share/x.mov";
        QTest::newRow("copy of a posix file") << "/home/op/Sync/primary/ROOT/home/ed/clip.mp4" << secondary
                                             << "/home/op/Sync" << "primary|/home/ed/clip.mp4";
        QTest::newRow("posix folder is case-sensitive") << "/home/op/sync/primary/ROOT/x.mp4" << secondary
                                                        << "/home/op/Sync" << "secondary|/home/op/sync/primary/ROOT/x.mp4";
        QTest::newRow("own posix file") << "/media/clips//a.mp4" << SyncRole::Primary << "/home/op/Sync"
                                        << "primary|/media/clips/a.mp4";
        QTest::newRow("copy of secondary on primary") << "/srv/sync/secondary/C/x.mp4" << SyncRole::Primary
                                                      << "/srv/sync" << "secondary|C:/x.mp4";
        QTest::newRow("the folder itself") << "/srv/sync" << SyncRole::Primary << "/srv/sync" << "primary|/srv/sync";
        QTest::newRow("role folder without tail") << "/srv/sync/secondary" << SyncRole::Primary << "/srv/sync"
                                                  << "primary|/srv/sync/secondary";
    }
    void makesSyncPaths()
    {
        QFETCH(QString, local);
        QFETCH(SyncRole, role);
        QFETCH(QString, root);
        QFETCH(QString, expected);
        QCOMPARE(makeSyncPath(local, role, root), expected);
    }

    void resolvesSyncPaths_data()
    {
        QTest::addColumn<QString>("syncPath");
        QTest::addColumn<SyncRole>("role");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("expected");
        const SyncRole secondary = SyncRole::Secondary;
        QTest::newRow("primary drive file") << "primary|C:/Media/a.mp4" << secondary << "D:/Sync"
                                            << "D:/Sync/primary/C/Media/a.mp4";
        QTest::newRow("own file") << "secondary|E:/Clips/b.mp4" << secondary << "D:/Sync" << "E:/Clips/b.mp4";
        QTest::newRow("share file") << "primary|//nas/share/x.mov" << secondary << "D:/Sync"
                                    << "D:/Sync/primary/UNC/nas/share/x.mov";
        QTest::newRow("not absolute") << "primary|Media/a.mp4" << secondary << "D:/Sync" << "";
        QTest::newRow("own, not absolute") << "secondary|Media/a.mp4" << secondary << "D:/Sync" << "";
        QTest::newRow("capital owner") << "Primary|C:/a.mp4" << secondary << "D:/Sync" << "";
        QTest::newRow("bar first") << "|C:/a.mp4" << secondary << "D:/Sync" << "";
        QTest::newRow("no bar") << "primaryC:/a.mp4" << secondary << "D:/Sync" << "";
        QTest::newRow("empty path") << "primary|" << secondary << "D:/Sync" << "";
        QTest::newRow("no folder") << "primary|C:/a.mp4" << secondary << "" << "";
        QTest::newRow("posix file") << "primary|/home/ed/clip.mp4" << secondary << "/home/op/Sync"
                                    << "/home/op/Sync/primary/ROOT/home/ed/clip.mp4";
        QTest::newRow("posix dot-dot stays inside") << "primary|/../../../etc/passwd" << secondary << "/home/op/Sync"
                                                    << "/home/op/Sync/primary/ROOT/etc/passwd";
        QTest::newRow("drive dot-dot stays inside") << R"(primary|C:\..\..\Windows\x.dll)" << secondary << "D:/Sync"
                                                    << "D:/Sync/primary/C/Windows/x.dll";
        QTest::newRow("share dot-dot stays inside") << "primary|//nas/../../x" << secondary << "/srv/sync"
                                                    << "/srv/sync/primary/UNC/x";
        QTest::newRow("backslash dot-dot below a drive folder") << R"(primary|/x\..\..\..\etc\a)" << secondary
                                                                << "D:/Sync" << "";
        QTest::newRow("a root alone") << "primary|/" << secondary << "/srv/sync" << "";
        QTest::newRow("a drive alone") << "primary|C:/.." << secondary << "/srv/sync" << "";
        QTest::newRow("own root alone") << "secondary|/" << secondary << "/srv/sync" << "";
        QTest::newRow("posix keeps case") << "primary|/Media/A.mp4" << secondary << "/srv/Sync"
                                          << "/srv/Sync/primary/ROOT/Media/A.mp4";
        QTest::newRow("folder at the root") << "secondary|/a.mp4" << SyncRole::Primary << "/"
                                            << "/secondary/ROOT/a.mp4";
        QTest::newRow("own posix file") << "primary|/media//a.mp4" << SyncRole::Primary << "/srv/sync"
                                        << "/media/a.mp4";
    }
    void resolvesSyncPaths()
    {
        QFETCH(QString, syncPath);
        QFETCH(SyncRole, role);
        QFETCH(QString, root);
        QFETCH(QString, expected);
        const QString resolved = resolveSyncPath(syncPath, role, root);
        QCOMPARE(resolved, expected);
        if (!resolved.isEmpty() && !syncPath.startsWith(syncRoleName(role) + '|')) {
            QVERIFY(isInsideSyncRoot(resolved, root));
            // And back: the copy names the original again.
            QCOMPARE(makeSyncPath(resolved, role, root).section('|', 0, 0), syncPath.section('|', 0, 0));
        }
    }

    void insideTheFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("inside");
        QTest::newRow("below") << "/srv/sync/a" << "/srv/sync" << true;
        QTest::newRow("the folder itself") << "/srv/sync" << "/srv/sync" << false;
        QTest::newRow("sibling with the same start") << "/srv/syncother/a" << "/srv/sync" << false;
        QTest::newRow("dot-dot out") << "/srv/sync/../etc/a" << "/srv/sync" << false;
        QTest::newRow("posix case") << "/srv/Sync/a" << "/srv/sync" << false;
        QTest::newRow("drive case") << "d:/sync/a" << "D:/Sync" << true;
        QTest::newRow("share case") << "//NAS/Share/a" << "//nas/share" << true;
        QTest::newRow("root with separator") << "/srv/sync/a" << "/srv/sync/" << true;
        QTest::newRow("empty folder") << "/a" << "" << false;
        QTest::newRow("filesystem root") << "/a" << "/" << true;
    }
    void insideTheFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(bool, inside);
        QCOMPARE(isInsideSyncRoot(path, root), inside);
    }

    void relativeFolderIsTakenFromTheCurrentDirectory()
    {
        QCOMPARE(normalizedSyncRoot("media/../sync"), QDir::currentPath() + "/sync");
        QCOMPARE(normalizedSyncRoot(""), QString());
        QCOMPARE(normalizedSyncRoot(R"(D:\Sync\)"), QStringLiteral("D:/Sync"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncPath)
#include "tst_syncpath.moc"
