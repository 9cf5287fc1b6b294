// Playlist files: the size limit at and one past the bound, paths that are not regular files,
// loading with validation and path preparation, cancellation, and atomic writes that leave the
// former file intact when they fail part-way.

#include "playlist/playlistdocumentwriter.h"
#include "playlist/playlistfiles.h"

#include "support/fullfilesystem.h"
#include "support/hostilefiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed, so that two calls of documentWithClips with the same arguments give equal documents.
// writeRoundTrip relies on this when it compares what it read with a newly built document.
const QString kDocumentId = QStringLiteral("6f1c2a9e-3b7d-4e58-9a01-2c3d4e5f6a7b");

// Builds one playlist numbered 1 with clips whose IDs and rows both run from 1 to count. A count
// of 2 gives /media/1.mp4 and /media/2.mp4, named "Clip 1" and "Clip 2". The paths are plain text;
// no media file is made for them.
PlaylistDocument documentWithClips(int count, const QString& pathPattern = QStringLiteral("/media/%1.mp4"))
{
    PlaylistDocument document;
    document.documentId = kDocumentId;
    PlaylistInfo info;
    info.number = 1;
    info.name = QStringLiteral("Main");
    document.playlists = {info};
    for (int i = 1; i <= count; ++i) {
        PlaylistItem item;
        item.id = quint64(i);
        item.row = i;
        item.playlistNumber = 1;
        item.filePath = pathPattern.arg(i);
        item.displayName = QStringLiteral("Clip %1").arg(i);
        document.items.append(item);
    }
    // One above the highest ID in use, so a count of 3 gives 4, and a count of 0 gives 1.
    document.nextItemId = quint64(count) + 1;
    return document;
}

// Reports failure to open as well as a short write. The file is closed when the helper returns, so
// later calls find the bytes in place.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// against content that is not empty.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Exercises writing, plain reading and loading of playlist files on a real file system. Tests work
// inside a temporary folder that init() replaces before each run. Many of them first write a good
// file, then attempt an operation and check three things: the result, the exact or leading error
// text, and what is left on disk. Slots ending in _data supply the rows for the slot of the same
// name.
class TestPlaylistFiles : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this by name before each test function and again before each data row, so no
    // row sees files made by another.
    void init();
    void sizeLimit_data();
    void sizeLimit();
    void emptyFile();
    void missingFile();
    void notRegularFile_data();
    void notRegularFile();
    void symlinkToFile();
    void loadPreparesClips();
    void loadFindsEachKindOfClipPath_data();
    void loadFindsEachKindOfClipPath();
    void loadValidates();
    void loadAudioOnly();
    void cancelled();
    void writeRoundTrip_data();
    void writeRoundTrip();
    void writeRefusedPaths_data();
    void writeRefusedPaths();
    void writeNeverReplacesSpecialFiles();
    void writeThroughLinksInLinkedFolder_data();
    void writeThroughLinksInLinkedFolder();
    void interruptedWriteKeepsFormerFile_data();
    void interruptedWriteKeepsFormerFile();
    void unreadableDocumentNotWritten_data();
    void unreadableDocumentNotWritten();

private:
    // Owns the folder of the current test; destroying the object removes the folder and its
    // contents.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestPlaylistFiles::init()
{
    // Replacing the pointer destroys the former folder, so nothing from a previous row may be used
    // past this point.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// An empty message stands for a file that must be accepted. The limit itself is still allowed and
// one byte more is refused. The expected text spells out 16777216, which is 16 * 1024 * 1024, so
// it has to change together with the constant.
void TestPlaylistFiles::sizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("at limit") << kPlaylistFileMaxBytes << QString();
    QTest::newRow("one over") << kPlaylistFileMaxBytes + 1
                              << QStringLiteral("Playlist file exceeds 16777216 bytes.");
}

void TestPlaylistFiles::sizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(QString, message);
    const QByteArray body = serializePlaylistDocument(documentWithClips(2), false);
    // White space after the opening brace pads the valid document to the size wanted.
    const QByteArray bytes = body.left(1) + QByteArray(size - body.size(), ' ') + body.mid(1);
    // The padded text is 1 + (size - body size) + (body size - 1) bytes long, which is exactly the
    // size wanted. JSON ignores the white space, so length is the one thing that can cause a
    // refusal.
    const QString path = dir->filePath(QStringLiteral("big.json"));
    QVERIFY(writeBytes(path, bytes));
    QCOMPARE(QFileInfo(path).size(), size);
    // Starts with text in it to prove that a successful read clears the error instead of leaving
    // an old one behind.
    QString error = QStringLiteral("stale");
    const std::optional<PlaylistDocument> document = readPlaylistFile(path, &error);
    QCOMPARE(error, message);
    QCOMPARE(bool(document), message.isEmpty());
    if (document)
        QCOMPARE(document->items.size(), 2);
}

// An empty file passes the regular-file and size checks and fails only in the JSON parser. Just
// the start of the message is compared, since the parser's own wording follows it.
void TestPlaylistFiles::emptyFile()
{
    const QString path = dir->filePath(QStringLiteral("empty.json"));
    QVERIFY(writeBytes(path, QByteArray()));
    QString error;
    QVERIFY(!readPlaylistFile(path, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Invalid JSON at offset 0: ")), qPrintable(error));
}

// Reading and loading must both report a failed open. The first check also fixes the system's
// reason on the second line of the message.
void TestPlaylistFiles::missingFile()
{
    QString error;
    QVERIFY(!readPlaylistFile(dir->filePath(QStringLiteral("missing.json")), &error));
    QCOMPARE(error, QStringLiteral("Could not open the playlist file:\nNo such file or directory"));
    QVERIFY(!loadPlaylistFile(dir->filePath(QStringLiteral("missing.json")), &error));
    QVERIFY(error.startsWith(QStringLiteral("Could not open the playlist file:\n")));
}

// Kinds of path that exist but must be refused before any content is read.
void TestPlaylistFiles::notRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    // Opening a FIFO for reading would wait for a writer for ever.
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("character device") << "device";
}

void TestPlaylistFiles::notRegularFile()
{
    QFETCH(QString, kind);
    QString path;
    if (kind == QLatin1String("folder")) {
        path = dir->path();
    } else if (kind == QLatin1String("fifo")) {
        path = dir->filePath(QStringLiteral("pipe.json"));
        // mkfifo takes a path in the file system's own encoding, hence encodeName. No process
        // opens the pipe for writing, so a reader that simply opened it would hang here.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        // This device supplies bytes without end, so a reader that did not check the type could
        // not rely on reaching the end of the file. Its reported size says nothing about that.
        path = QStringLiteral("/dev/zero");
    }
    QString error;
    // Returning at all is part of the test, and loading must give the same message as plain
    // reading.
    QVERIFY(!readPlaylistFile(path, &error));
    QCOMPARE(error, QStringLiteral("Could not open the playlist file:\nNot a regular file"));
    QVERIFY(!loadPlaylistFile(path, &error));
    QCOMPARE(error, QStringLiteral("Could not open the playlist file:\nNot a regular file"));
}

// The regular-file check judges what a link leads to, not the link itself, so a playlist opened
// through a link is accepted.
void TestPlaylistFiles::symlinkToFile()
{
    const QString target = dir->filePath(QStringLiteral("doc.json"));
    QVERIFY(writePlaylistFile(target, documentWithClips(1)));
    const QString link = dir->filePath(QStringLiteral("link.json"));
    QVERIFY(QFile::link(target, link));
    QString error;
    QVERIFY2(readPlaylistFile(link, &error), qPrintable(error));
}

void TestPlaylistFiles::loadPreparesClips()
{
    // The working folder belongs to the whole process. It is kept here and put back right after
    // loading, before the results are checked, so a failed check there does not leave later tests
    // inside a removed folder.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
    // A folder with a media file's name: the path exists, yet it must count as offline. The call
    // also creates media, which the next line writes into.
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("media/folder.mp4")));
    QVERIFY(writeBytes(dir->filePath(QStringLiteral("media/b.mp4")), "x"));

    PlaylistDocument document = documentWithClips(3);
    // Three cases: clip 1 has no file and no display name, clip 2 has a file and keeps its name,
    // and clip 3 points at the folder.
    document.items[0].filePath = QStringLiteral("media/a.mp4");
    document.items[0].displayName.clear();
    document.items[1].filePath = QStringLiteral("media/b.mp4");
    document.items[2].filePath = QStringLiteral("media/folder.mp4");
    // The document goes into a subfolder so that the two possible bases differ: media/a.mp4 would
    // become sub/media/a.mp4 if it were resolved beside the document.
    const QString path = dir->filePath(QStringLiteral("sub/doc.json"));
    QVERIFY(QDir(dir->path()).mkpath(QStringLiteral("sub")));
    QVERIFY(writePlaylistFile(path, document));

    QString error = QStringLiteral("stale");
    const std::optional<LoadedPlaylistFile> loaded = loadPlaylistFile(path, &error);
    QDir::setCurrent(previous);
    QVERIFY2(loaded, qPrintable(error));
    QVERIFY(error.isEmpty());
    // Relative paths resolve against the working folder, not the document's folder.
    const QList<PlaylistItem>& items = loaded->document.items;
    // The path becomes absolute even though the file does not exist; being offline does not stop
    // the preparation.
    QCOMPARE(items.at(0).filePath, QDir(dir->path()).absoluteFilePath(QStringLiteral("media/a.mp4")));
    // An empty display name is filled from the file name, while the one given for clip 2 stays as
    // it was.
    QCOMPARE(items.at(0).displayName, QStringLiteral("a.mp4"));
    QCOMPARE(items.at(1).displayName, QStringLiteral("Clip 2"));
    // Missing media does not fail the load. Clip 1 has no file and clip 3 is a folder, so their
    // IDs are reported and clip 2's is not.
    QCOMPARE(loaded->offlineItemIds, (QSet<quint64>{1, 3}));
    QVERIFY(!loaded->audioOnly);
}

// Only a regular file (also through a link) is a present clip, whether its folder holds a few
// clips and each is checked alone, so many that the folder is listed once, or so many other
// entries beside them that the clips are checked alone after all; and with enough clips for the
// checks to be shared among threads.
void TestPlaylistFiles::loadFindsEachKindOfClipPath_data()
{
    // "others" counts extra clips that each have a file; "unlisted" counts files in the same
    // folder that no clip names. Seven special clips are added to every row, so 60 others make 67
    // clips and 1100 make 1107.
    QTest::addColumn<int>("others");
    QTest::addColumn<int>("unlisted");
    QTest::newRow("few clips in the folder") << 0 << 0;
    QTest::newRow("many clips in the folder") << 60 << 0;
    QTest::newRow("many clips among more entries") << 60 << 600;
    QTest::newRow("clips enough for threads") << 1100 << 0;
    QTest::newRow("clips enough for threads among more entries") << 1100 << 9000;
}

void TestPlaylistFiles::loadFindsEachKindOfClipPath()
{
    QFETCH(int, others);
    QFETCH(int, unlisted);
    const QDir media(dir->filePath(QStringLiteral("media-%1-%2").arg(others).arg(unlisted)));
    // Creates the media folder and, inside it, a folder that looks like a clip by its name.
    QVERIFY(media.mkpath(QStringLiteral("folder.mp4")));
    for (int i = 0; i < unlisted; ++i)
        QVERIFY(writeBytes(media.filePath(QStringLiteral("unlisted-%1.mp4").arg(i)), ""));
    QVERIFY(writeBytes(media.filePath(QStringLiteral("present.mp4")), "x"));
    QVERIFY(QFile::link(media.filePath(QStringLiteral("present.mp4")), media.filePath(QStringLiteral("link.mp4"))));
    // The target is not created, so this link leads nowhere.
    QVERIFY(QFile::link(media.filePath(QStringLiteral("gone.mp4")), media.filePath(QStringLiteral("dangling.mp4"))));
    // A pipe with no writer, so telling whether the clip is present must not involve opening it.
    QCOMPARE(::mkfifo(QFile::encodeName(media.filePath(QStringLiteral("fifo.mp4"))).constData(), 0600), 0);
    // The order fixes the IDs, because documentWithClips numbers clips from 1: present.mp4 is 1,
    // missing.mp4 2, folder.mp4 3, link.mp4 4, dangling.mp4 5, fifo.mp4 6, and the path that
    // treats a file as a folder 7.
    const QStringList names{QStringLiteral("present.mp4"), QStringLiteral("missing.mp4"), QStringLiteral("folder.mp4"),
                            QStringLiteral("link.mp4"), QStringLiteral("dangling.mp4"), QStringLiteral("fifo.mp4"),
                            QStringLiteral("present.mp4/inside.mp4")};
    PlaylistDocument document = documentWithClips(int(names.size()) + others);
    for (qsizetype i = 0; i < document.items.size(); ++i) {
        const QString name = i < names.size() ? names.at(i) : QStringLiteral("other-%1.mp4").arg(i);
        // The extra clips exist on disk, so they must not add to the offline set, however many
        // there are.
        if (i >= names.size())
            QVERIFY(writeBytes(media.filePath(name), "x"));
        // A path written unclean reads back clean.
        document.items[i].filePath = media.path() + QStringLiteral("/./") + name;
        // Cleared so that the loader has to derive the name from the path.
        document.items[i].displayName.clear();
    }
    const QString path = dir->filePath(QStringLiteral("kinds-%1-%2.json").arg(others).arg(unlisted));
    QVERIFY(writePlaylistFile(path, document));
    QString error;
    const std::optional<LoadedPlaylistFile> loaded = loadPlaylistFile(path, &error);
    QVERIFY2(loaded, qPrintable(error));
    // The same answer for each row, however the clips are looked up: clip 1 is a file and clip 4 a
    // link to one, and the other five special names are not regular files.
    QCOMPARE(loaded->offlineItemIds, (QSet<quint64>{2, 3, 5, 6, 7}));
    // The "/./" is gone, but the link is not replaced by its target: path and name still say
    // link.mp4, not present.mp4.
    QCOMPARE(loaded->document.items.at(3).filePath, media.filePath(QStringLiteral("link.mp4")));
    QCOMPARE(loaded->document.items.at(3).displayName, QStringLiteral("link.mp4"));
}

// The fixture parses but breaks a validation rule, which separates the two entry points: loading
// refuses the file, plain reading accepts it.
void TestPlaylistFiles::loadValidates()
{
    const QString path = QFINDTESTDATA("fixtures/goto-to-skipped-invalid-later.json");
    QVERIFY(!path.isEmpty());
    // Covers a single message, which must actually arrive or the test fails. The second read of
    // the fixture therefore announces its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Skipped removed live input item"));
    QString error;
    QVERIFY(!loadPlaylistFile(path, &error));
    QCOMPARE(error, QStringLiteral("Clip ID 3 contains invalid settings."));
    // Reading alone does not validate.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Skipped removed live input item"));
    QVERIFY(readPlaylistFile(path, &error));
}

// The flag travels beside the document: an argument when writing, a member of the result when
// loading and an out parameter when reading. The calls also show that the error pointer may be
// null or left out.
void TestPlaylistFiles::loadAudioOnly()
{
    const QString path = dir->filePath(QStringLiteral("project.json"));
    QVERIFY(writePlaylistFile(path, documentWithClips(1), nullptr, true));
    const std::optional<LoadedPlaylistFile> loaded = loadPlaylistFile(path);
    QVERIFY(loaded);
    QVERIFY(loaded->audioOnly);
    bool audioOnly = false;
    QVERIFY(readPlaylistFile(path, nullptr, nullptr, &audioOnly));
    QVERIFY(audioOnly);
}

void TestPlaylistFiles::cancelled()
{
    const QString path = dir->filePath(QStringLiteral("doc.json"));
    QVERIFY(writePlaylistFile(path, documentWithClips(3)));
    // Raised before the calls, so both functions must notice it without another thread being
    // involved.
    PlaylistCancelFlag cancel{true};
    QString error;
    QVERIFY(!readPlaylistFile(path, &error, &cancel));
    QCOMPARE(error, QStringLiteral("Playlist import was cancelled."));
    // Emptied so that the next message has to come from loading and not from the read before it.
    error.clear();
    QVERIFY(!loadPlaylistFile(path, &error, &cancel));
    QCOMPARE(error, QStringLiteral("Playlist import was cancelled."));
    // Cancelled wins over a missing file.
    QVERIFY(!readPlaylistFile(dir->filePath(QStringLiteral("missing.json")), &error, &cancel));
    // The same path would otherwise give the "could not open" message, so the flag has to be
    // looked at before the file is opened.
    QCOMPARE(error, QStringLiteral("Playlist import was cancelled."));
    // Lowering the same flag is enough to make it usable again; the file itself was good all
    // along.
    cancel = false;
    QVERIFY(loadPlaylistFile(path, &error, &cancel));
}

// 248 letters plus the seven characters of ".orvane" make 255 bytes. A temporary file named after
// the target with a suffix would go past the limit and fail.
void TestPlaylistFiles::writeRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("short name") << QStringLiteral("doc.json");
    // The longest name a folder takes: the overwrite must not need a longer one beside it.
    QTest::newRow("255-byte name") << QString(248, u'p') + QStringLiteral(".orvane");
}

void TestPlaylistFiles::writeRoundTrip()
{
    QFETCH(QString, name);
    const PlaylistDocument document = documentWithClips(5);
    const QString path = dir->filePath(name);
    QString error = QStringLiteral("stale");
    QVERIFY(writePlaylistFile(path, document, &error));
    QVERIFY(error.isEmpty());
    // The file holds exactly the serializer's bytes, with nothing added before or after them.
    QCOMPARE(readBytes(path), serializePlaylistDocument(document, false));
    // Overwriting replaces the whole content.
    QVERIFY(writePlaylistFile(path, documentWithClips(1), &error));
    // Five clips were replaced by one, so the new text is shorter; leftovers of the old text at
    // the end would make this read fail.
    const std::optional<PlaylistDocument> read = readPlaylistFile(path, &error);
    QVERIFY(read);
    QVERIFY(*read == documentWithClips(1));
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// Three ways in which the target cannot be created, each needing no special permissions.
void TestPlaylistFiles::writeRefusedPaths_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::newRow("missing folder") << "missing/doc.json";
    // Root ignores permissions, so a parent that is a file stands in for an unwritable folder.
    QTest::newRow("parent is a file") << "plain.txt/doc.json";
    QTest::newRow("target is a folder") << "folder";
}

void TestPlaylistFiles::writeRefusedPaths()
{
    QFETCH(QString, relativePath);
    // Both obstacles are made for each row, whichever of them the path runs into.
    QVERIFY(writeBytes(dir->filePath(QStringLiteral("plain.txt")), "keep"));
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder")));
    QString error;
    QVERIFY(!writePlaylistFile(dir->filePath(relativePath), documentWithClips(1), &error));
    // The fixed first line is 46 characters long, line break included, so a longer message means
    // that a reason follows. The reason is not compared because it differs between the rows.
    QVERIFY2(error.startsWith(QStringLiteral("Could not open the playlist file for writing:\n"))
                 && error.size() > 46,
             qPrintable(error));
    QCOMPARE(readBytes(dir->filePath(QStringLiteral("plain.txt"))), QByteArray("keep"));
}

// Writing must be refused and must also leave the special file in place, rather than swapping it
// for a regular file as an atomic rename would.
void TestPlaylistFiles::writeNeverReplacesSpecialFiles()
{
    const QList<plovis::test::HostileFile> files = plovis::test::makeHostileFiles(dir->path());
    // Guards against an empty or short list, with which the loop below would pass without testing
    // much.
    QVERIFY(files.size() >= 4);
    for (const plovis::test::HostileFile& file : files) {
        QString error;
        QVERIFY2(!writePlaylistFile(file.path, documentWithClips(1), &error), qPrintable(file.name));
        QCOMPARE(error, QStringLiteral("Could not open the playlist file for writing:\nNot a regular file"));
        // Checked after the refused write: the node must still be there and still be of its former
        // kind.
        QVERIFY2(plovis::test::isSameSpecialFile(file.node, plovis::test::hostileKind(file)),
                 qPrintable(file.name));
    }
}

void TestPlaylistFiles::writeThroughLinksInLinkedFolder_data()
{
    // Links made in show/real, which the file is saved through as "projects" (a link to that
    // folder). Each entry: link name, then its target. The file the system reaches is
    // show/shared/<expected>; the same relative target joined to "projects" as written would
    // name shared/<expected> instead, a folder that exists.
    QTest::addColumn<QStringList>("links");
    // A name inside show/shared, the folder the links really lead to.
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative link")
        << QStringList{QStringLiteral("Show.orvane"), QStringLiteral("../shared/Show.orvane")}
        << QStringLiteral("Show.orvane");
    // Show.orvane points at mid.orvane, which points at ../shared/Show.orvane. Both targets are
    // relative to show/real, where the links are.
    QTest::newRow("chain of two relative links")
        << QStringList{QStringLiteral("mid.orvane"), QStringLiteral("../shared/Show.orvane"),
                       QStringLiteral("Show.orvane"), QStringLiteral("mid.orvane")}
        << QStringLiteral("Show.orvane");
    // New.orvane does not exist yet, so the write has to create it at the link's target, leaving
    // the Show.orvane already there alone.
    QTest::newRow("dangling relative link")
        << QStringList{QStringLiteral("Show.orvane"), QStringLiteral("../shared/New.orvane")}
        << QStringLiteral("New.orvane");
    // The @ becomes the temporary folder. Followed by the system, projects leads to show/real, so
    // ".." is show and the file is show/shared/Show.orvane. Removing "projects/.." as text would
    // give shared/Show.orvane, the wrong folder.
    QTest::newRow("absolute link climbing out of a linked folder")
        << QStringList{QStringLiteral("Show.orvane"), QStringLiteral("@/projects/../shared/Show.orvane")}
        << QStringLiteral("Show.orvane");
}

void TestPlaylistFiles::writeThroughLinksInLinkedFolder()
{
    QFETCH(QStringList, links);
    QFETCH(QString, expected);
    const QDir base(dir->path());
    QVERIFY(base.mkpath(QStringLiteral("show/real")));
    QVERIFY(base.mkpath(QStringLiteral("show/shared")));
    // The wrong folder exists on purpose: a path worked out wrongly would then be written without
    // an error, and the check that this folder stays empty catches it.
    QVERIFY(base.mkpath(QStringLiteral("shared")));
    QVERIFY(QFile::link(base.filePath(QStringLiteral("show/real")), base.filePath(QStringLiteral("projects"))));
    const QString sharedFile = base.filePath(QStringLiteral("show/shared/Show.orvane"));
    QVERIFY(writeBytes(sharedFile, "former"));
    // The list holds pairs, so it is walked two at a time: link name at i, target at i + 1.
    for (qsizetype i = 0; i + 1 < links.size(); i += 2) {
        QString target = links[i + 1];
        target.replace(u'@', base.path());
        const QByteArray linkPath = QFile::encodeName(base.filePath(QStringLiteral("show/real/") + links[i]));
        // The target is stored as the text given, so a relative one stays relative and a missing
        // one is no obstacle.
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), linkPath.constData()), 0);
    }

    const PlaylistDocument document = documentWithClips(2);
    QString error;
    QVERIFY2(writePlaylistFile(base.filePath(QStringLiteral("projects/Show.orvane")), document, &error),
             qPrintable(error));
    QCOMPARE(readBytes(base.filePath(QStringLiteral("show/shared/") + expected)),
             serializePlaylistDocument(document, false));
    QCOMPARE(QDir(base.filePath(QStringLiteral("shared"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // The links must survive: a save that renamed its new file over the link would leave a regular
    // file here and the real target unchanged.
    for (qsizetype i = 0; i < links.size(); i += 2)
        QVERIFY2(QFileInfo(base.filePath(QStringLiteral("show/real/") + links[i])).isSymLink(), qPrintable(links[i]));
    // In most rows the target is the existing file and the folder holds one name. In the dangling
    // row it holds two, New.orvane and Show.orvane. Anything more would be a leftover temporary
    // file.
    QStringList sharedNames{expected};
    if (expected != QStringLiteral("Show.orvane"))
        sharedNames.append(QStringLiteral("Show.orvane"));
    sharedNames.sort();
    QCOMPARE(QDir(base.filePath(QStringLiteral("show/shared"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             sharedNames);
}

// The two sizes make the failure strike at different stages of the save, and both must leave the
// former file as it was.
void TestPlaylistFiles::interruptedWriteKeepsFormerFile_data()
{
    QTest::addColumn<int>("clips");
    // Past the save file's write buffer the write itself fails part-way; within it nothing
    // reaches the disk before the commit, whose last write fails.
    QTest::newRow("larger than the write buffer") << 2000;
    QTest::newRow("within the write buffer") << 3;
}

void TestPlaylistFiles::interruptedWriteKeepsFormerFile()
{
    QFETCH(int, clips);
    const QString path = dir->filePath(QStringLiteral("project.json"));
    // Written before the limit applies, so there is a complete former file to lose.
    QVERIFY(writePlaylistFile(path, documentWithClips(2)));
    const QByteArray former = readBytes(path);
    const PlaylistDocument document = documentWithClips(clips);
    const QByteArray bytes = serializePlaylistDocument(document, false);
    // Keeps the rows honest: one document must be over 1 MiB and the other under 16 KiB. If the
    // size of a written clip changes much, this fails instead of both rows quietly testing the
    // same stage.
    QVERIFY(bytes.size() > 1024 * 1024 || bytes.size() < 16 * 1024);

    QString error;
    // Starts as true so that the failure seen below must come from the write. It is declared
    // outside the block because the limit has to end before the result is checked.
    bool written = true;
    {
        // The write runs out of room, as on a full disk.
        FileSizeLimit limit(std::min<qint64>(256 * 1024, former.size() / 2));
        // The limit is at most half the former file. Both new documents have more clips than the
        // former two, so neither can fit. Leaving the block ends the limit.
        QVERIFY(limit.isActive());
        written = writePlaylistFile(path, document, &error);
    }
    QVERIFY(!written);
    // Either message is right: the first when writing the data fails, the second when the final
    // step does.
    QVERIFY2(error.startsWith(QStringLiteral("Could not write the complete playlist file:\n"))
                 || error.startsWith(QStringLiteral("Could not finish writing the playlist file:\n")),
             qPrintable(error));
    QCOMPARE(readBytes(path), former);
    // No temporary file is left beside the target.
    QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("project.json")});
    // Once there is room again the same write succeeds.
    QVERIFY(writePlaylistFile(path, document, &error));
    // Shows that the failed attempt left nothing behind that blocks a later save.
    QCOMPARE(readBytes(path), bytes);
}

// The writer refuses documents that exceed the reading limits, so a save cannot produce a file
// that will not open again. Rows come in pairs around the playlist and clip limits. The last row
// goes over the total with paths alone: 2100 * 4000 = 8400000 characters, above 8388608, although
// each path stays under 4096.
void TestPlaylistFiles::unreadableDocumentNotWritten_data()
{
    QTest::addColumn<int>("playlists");
    QTest::addColumn<int>("clips");
    QTest::addColumn<int>("pathLength");
    QTest::addColumn<QString>("message");
    const QString prefix = QStringLiteral("Could not write the complete playlist file:\n");
    QTest::newRow("128 playlists") << 128 << 10 << 10 << QString();
    QTest::newRow("129 playlists") << 129 << 10 << 10
                                   << prefix + QStringLiteral("Playlist document exceeds 128 playlists.");
    QTest::newRow("10000 clips") << 1 << 10000 << 10 << QString();
    QTest::newRow("10001 clips") << 1 << 10001 << 10
                                 << prefix + QStringLiteral("Playlist document exceeds 10000 clips.");
    QTest::newRow("path too long") << 1 << 1 << 4097
                                   << prefix + QStringLiteral("Playlist JSON string exceeds 4096 characters.");
    // Each clip is within the limits, the whole is not.
    QTest::newRow("strings too long in total") << 1 << 2100 << 4000
        << prefix + QStringLiteral("Playlist JSON strings exceed 8388608 characters in total.");
}

void TestPlaylistFiles::unreadableDocumentNotWritten()
{
    QFETCH(int, playlists);
    QFETCH(int, clips);
    QFETCH(int, pathLength);
    QFETCH(QString, message);
    const QString path = dir->filePath(QStringLiteral("project.json"));
    QVERIFY(writePlaylistFile(path, documentWithClips(1)));
    const QByteArray former = readBytes(path);

    // The pattern gives a slash, pathLength - 2 letters and the clip number, so each path has at
    // least the length wanted. With 4000, clip 7 gets 4000 characters and clip 2100 gets 4003,
    // which the truncation below cuts to 4000.
    PlaylistDocument document =
        documentWithClips(clips, u'/' + QString(pathLength - 2, u'p') + QStringLiteral("%1"));
    // Starts at 2 because the document already has playlist 1. The added playlists stay empty, so
    // the playlist count is tested apart from the clip count.
    for (int number = 2; number <= playlists; ++number) {
        PlaylistInfo info;
        info.number = number;
        document.playlists.append(info);
    }
    for (PlaylistItem& item : document.items)
        item.filePath.truncate(pathLength);
    QString error;
    // Success and an empty message must go together; a refusal has to give its reason.
    QCOMPARE(writePlaylistFile(path, document, &error), message.isEmpty());
    QCOMPARE(error, message);
    if (message.isEmpty()) {
        // A document at the limit must also be readable, which shows that writer and reader agree
        // on where the bound lies.
        QVERIFY2(readPlaylistFile(path, &error), qPrintable(error));
    } else {
        // The refusal comes before the target is replaced, so the earlier project is still there
        // byte for byte.
        QCOMPARE(readBytes(path), former);
    }
}

PLOVIS_TEST_GUILESS_MAIN(TestPlaylistFiles)
#include "tst_playlistfiles.moc"
