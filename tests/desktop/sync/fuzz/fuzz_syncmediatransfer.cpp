// libFuzzer target: the receiving side of the media transfer as a state machine. The first byte
// lays out the sync folder (subfolders that are links leading out, a link planted at the part
// path), the second picks the volume (free space, a rename that crosses file systems or fails);
// then a sequence of requests, "meta", "chunk", "end", "refused", drops and raw JSON messages.
// Whatever arrives: nothing is created or changed outside the sync folder, and every file below
// it (the part folder aside) is one that was placed after its digest matched, with that digest.

#include "sync/syncmediareceiver.h"
#include "sync/syncpath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace plovis::sync;
using Result = SyncMediaReceiver::Result;

namespace {

struct Input
{
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t next()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    QByteArray take(std::size_t count)
    {
        count = std::min(count, size);
        QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(count));
        data += count;
        size -= count;
        return bytes;
    }
    bool done() const { return size == 0; }
};

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "media transfer fuzz: %s\n  %s\n", what, qPrintable(detail));
    std::abort();
}

QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QByteArray fileSha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

const QString& base()
{
    static const QString folder = [] {
        // A memory file system where there is one: every placed file is flushed to disk.
        const QString parent = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        QByteArray name = QFile::encodeName(parent) + "/fuzz_syncmediatransfer-XXXXXX";
        if (!::mkdtemp(name.data()))
            std::abort();
        return QString::fromLocal8Bit(name);
    }();
    static const bool cleanedAtExit = [] {
        std::atexit([] { QDir(base()).removeRecursively(); });
        return true;
    }();
    (void)cleanedAtExit;
    return folder;
}

const QByteArray kVictim = "outside content";

struct Run
{
    QString root = base() + "/sync";
    QString outside = base() + "/outside";
    bool victimPlanted = false;
    QHash<QString, QByteArray> placed;  // local path -> digest it was placed with
    QByteArray accepted;                // the bytes the receiver took for the incoming file
    bool onAir = false;

    void layOut(std::uint8_t flags)
    {
        QDir(root).removeRecursively();
        QDir(outside).removeRecursively();
        QDir().mkpath(root);
        QDir().mkpath(outside);
        // At most one linked subfolder, each leading out.
        switch (flags & 3) {
        case 1:
            QFile::link(outside, root + "/primary");
            break;
        case 2:
            QDir().mkpath(root + "/primary");
            QFile::link(outside, root + "/primary/ROOT");
            break;
        case 3:
            QFile::link(outside, root + "/.incoming");
            break;
        default:
            break;
        }
        if (flags & 8) {
            QFile victim(outside + "/victim");
            if (victim.open(QIODevice::WriteOnly))
                victim.write(kVictim);
            victimPlanted = true;
        }
    }

    void plantPartLink(const QString& syncPath)
    {
        if (!victimPlanted || QFileInfo(root + "/.incoming").isSymLink())
            return;
        QDir().mkpath(root + "/.incoming");
        QFile::link(outside + "/victim", syncPartPath(root, syncPath));
    }

    void place(const QString& local, const QByteArray& digest)
    {
        if (!isInsideSyncRoot(local, root))
            fail("placed outside the sync folder", local);
        if (fileSha256(local) != digest)
            fail("placed with a digest other than the sender's", local);
        placed.insert(local, digest);
    }

    void check() const
    {
        const QStringList top = QDir(base()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (top != QStringList{"outside", "sync"})
            fail("something was created beside the sync folder", top.join(u' '));
        const QStringList out = QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (out != (victimPlanted ? QStringList{"victim"} : QStringList{}))
            fail("something was created outside the sync folder", out.join(u' '));
        if (victimPlanted && fileSha256(outside + "/victim") != sha256(kVictim))
            fail("the file outside was changed", outside + "/victim");
        QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.startsWith(root + "/.incoming/"))
                continue;
            if (QFileInfo(path).isSymLink())
                continue;  // laid out by the run itself
            if (!placed.contains(path))
                fail("a file below the sync folder was never verified", path);
            if (fileSha256(path) != placed.value(path))
                fail("a final file has a wrong digest", path);
        }
    }
};

QString pickSyncPath(Input& in)
{
    static const QStringList fixed{
        "primary|/media/a.bin", "primary|/media/deeper/b.bin", "primary|C:/Media/c.mov",
        "primary|//nas/share/d.mov", "primary|/media/../../../etc/e", "secondary|/media/own.bin",
    };
    const std::uint8_t pick = in.next() % (fixed.size() + 1);
    if (pick < fixed.size())
        return fixed.at(pick);
    return QString::fromUtf8(in.take(in.next() % 48));
}

QJsonValue pickSize(Input& in)
{
    switch (in.next() % 8) {
    case 0: return -1;
    case 1: return 0;
    case 2: return double(in.next());
    case 3: return 300;
    case 4: return 9007199254740992.0;
    case 5: return 9007199254740994.0;
    case 6: return 1e300;
    default: return QJsonValue(QJsonValue::Undefined);
    }
}

void put(QJsonObject& message, const char* key, const QJsonValue& value)
{
    if (!value.isUndefined())
        message.insert(QLatin1String(key), value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in{data, size};
    Run run;
    run.layOut(in.next());

    const std::uint8_t volumeFlags = in.next();
    plovis::platform::VolumeCalls volume = plovis::platform::systemVolumeCalls();
    const qint64 space = (volumeFlags & 3) == 0 ? qint64(-1) : (volumeFlags & 3) == 1 ? qint64(500) : std::numeric_limits<qint64>::max();
    if (space >= 0)
        volume.availableBytes = [space](const QString&) { return std::optional<qint64>(space); };
    else
        volume.availableBytes = {};
    const auto realRename = volume.renameFile;
    const int renameMode = (volumeFlags >> 2) & 3;
    volume.renameFile = [realRename, renameMode](const QString& from, const QString& to) {
        if (renameMode == 1 && QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath())
            return EXDEV;
        if (renameMode == 2)
            return EACCES;
        return realRename(from, to);
    };
    const qint64 reserve = (volumeFlags & 16) ? 0 : 100;

    SyncMediaReceiver receiver(volume);
    const auto isFileOnAir = [&run](const QString&) { return run.onAir; };
    const QString other = QStringLiteral("primary|/media/other.bin");

    for (int step = 0; step < 64 && !in.done(); ++step) {
        Result result;
        const QString incoming = receiver.syncPath();
        const auto pathFor = [&](std::uint8_t choice) { return choice % 4 == 0 ? other : incoming; };
        switch (in.next() % 9) {
        case 0: {
            const QString syncPath = pickSyncPath(in);
            const QString local = resolveSyncPath(syncPath, SyncRole::Secondary, run.root);
            if (local.isEmpty() || syncPath.startsWith(QLatin1String("secondary|")))
                break;  // the transfer never asks for these
            receiver.begin(syncPath, local, run.root);
            run.accepted.clear();
            if (in.next() & 1)
                run.plantPartLink(syncPath);
            break;
        }
        case 1: {
            QJsonObject meta{{"type", "meta"}, {"path", pathFor(in.next())}};
            put(meta, "size", pickSize(in));
            const std::uint8_t offset = in.next() % 4;
            put(meta, "offset", offset == 0 ? QJsonValue(0) : offset == 1 ? QJsonValue(QJsonValue::Undefined)
                                           : offset == 2 ? QJsonValue(1) : QJsonValue("x"));
            result = receiver.onMeta(meta, reserve);
            break;
        }
        case 2: {
            const QString path = pathFor(in.next());
            const std::uint8_t how = in.next() % 4;
            const qint64 received = receiver.received();
            const double offset = how == 0 ? double(received) : how == 1 ? double(received + 1)
                                : how == 2 ? double(received - 1) : double(in.next());
            const QByteArray payload = in.take(in.next() % 80);
            result = receiver.onChunk({{"type", "chunk"}, {"path", path}, {"offset", offset}}, payload);
            if (result.kind == Result::Kind::Progress)
                run.accepted += payload;
            break;
        }
        case 3: {
            const QString path = pathFor(in.next());
            const std::uint8_t how = in.next() % 3;
            const QByteArray digest = how == 0 ? sha256(run.accepted) : how == 1 ? sha256({}) : in.take(32);
            const QString local = receiver.localPath();
            result = receiver.onEnd({{"type", "end"}, {"path", path}, {"sha256", QString::fromLatin1(digest.toHex())}},
                                    isFileOnAir);
            if (result.kind == Result::Kind::Ready)
                run.place(local, digest);
            break;
        }
        case 4:
            result = receiver.onRefused({{"type", "refused"}, {"path", pathFor(in.next())}, {"reason", "busy"}});
            break;
        case 5:
            receiver.drop();
            break;
        case 6: {
            const QJsonObject message = QJsonDocument::fromJson(in.take(in.next())).object();
            const QByteArray payload = in.take(in.next() % 16);
            const QString type = message.value("type").toString();
            if (type == "meta")
                result = receiver.onMeta(message, reserve);
            else if (type == "chunk")
                result = receiver.onChunk(message, payload);
            else if (type == "end")
                result = receiver.onEnd(message, isFileOnAir);
            else if (type == "refused")
                result = receiver.onRefused(message);
            if (result.kind == Result::Kind::Ready)
                run.place(receiver.localPath(), QByteArray::fromHex(message.value("sha256").toString().toLatin1()));
            break;
        }
        case 7:
            run.onAir = !run.onAir;
            break;
        default:
            break;
        }
        // As the transfer does: a failed or finished file is dropped.
        if (result.kind == Result::Kind::Failed || result.kind == Result::Kind::Ready) {
            receiver.drop();
            run.accepted.clear();
        }
        const int percent = receiver.percent();
        if (percent < -1 || percent > 100)
            fail("progress out of range", QString::number(percent));
        if (receiver.received() < 0 || (receiver.size() >= 0 && receiver.received() > receiver.size()))
            fail("more received than announced", QString::number(receiver.received()));
        run.check();
    }
    return 0;
}
