// The receiving transfer against a scripted sender: headers, chunks and digests it refuses, a
// checksum retry, a full volume, the ON AIR destination replaced once off air, a rename across
// file systems or one that fails, a linked subfolder that leads out of the sync folder, a folder
// that cannot be made, a write the disk cuts short, and messages it ignores. A failure no retry
// mends is announced once and waits for its folder or free space to change.

#include "mediatransferharness.h"
#include "support/failingfolder.h"
#include "support/fullfilesystem.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

using namespace plovis::sync;
using namespace plovis::sync::test;
namespace platform = plovis::platform;

namespace {

// The result is 64 lower-case hex digits, the form in which "end" carries a digest. Tests also
// pass it other bytes than they sent, to provoke a mismatch.
QString hexDigest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The scripted primary and a real secondary that wants one file of the primary.
struct Receiving
{
    MediaHarness h;
    // The name of the file in messages, as opposed to "copy", which is where the file lands on the
    // secondary's disk. Checks on messages use the first, checks on files and on announced errors
    // the second.
    QString syncPath;
    QString copy;
    // Set by the last statement of the constructor and not deleted here; the harness hands it out
    // by reference.
    SyncMediaTransfer* receiver = nullptr;

    // Builds both ends but does not start them, so a test can still plant files, links or an ON
    // AIR path before startAndWaitForGet(). An empty secondaryRoot keeps the root the harness
    // already has.
    explicit Receiving(platform::VolumeCalls volume = platform::systemVolumeCalls(),
                       const QString& secondaryRoot = QString())
    {
        // The root changes before the copy's path is worked out and the receiver is made, so both
        // are based on the new one.
        if (!secondaryRoot.isEmpty())
            h.secondary.root = secondaryRoot;
        const QString original = h.source("clip.bin");
        syncPath = MediaHarness::syncPathOf(original);
        copy = h.copyOf(original);
        // The project names a copy that is not on disk yet; this is what makes the receiver ask
        // for it.
        h.secondary.project << copy;
        h.scriptPrimary();
        receiver = &h.realSecondary(std::move(volume));
    }
    // True once the primary has counted at least "gets" requests since the beginning, not since
    // this call. If the start fails, it returns at once without waiting.
    bool startAndWaitForGet(int gets = 1)
    {
        return h.start() && QTest::qWaitFor([&] { return h.primary.count("get") >= gets; }, kMediaWaitMs);
    }
    // Adds the path of the wanted file only if the message names none, so a test can address
    // another file by giving its own "path". The message is taken by value because of this
    // insertion.
    bool send(QJsonObject message, const QByteArray& payload = {})
    {
        if (!message.contains("path"))
            message.insert("path", syncPath);
        return MediaHarness::send(h.primary, message, payload);
    }
    // The size is a double, as numbers in JSON are; sizes up to 2^53 pass through it exactly.
    bool meta(double size) { return send({{"type", "meta"}, {"size", size}, {"offset", 0}}); }
    // The bytes travel as the payload beside the message, not inside it. A double offset lets a
    // test send NaN as well.
    bool chunk(double offset, const QByteArray& bytes) { return send({{"type", "chunk"}, {"offset", offset}}, bytes); }
    bool end(const QString& digest) { return send({{"type", "end"}, {"sha256", digest}}); }
    // meta, one chunk, end with the bytes' digest.
    bool sendWhole(const QByteArray& bytes)
    {
        // Empty bytes send no chunk: "meta" with size 0 is followed directly by "end". Nothing
        // here waits for the receiver, so callers wait for an outcome afterwards.
        return meta(double(bytes.size())) && (bytes.isEmpty() || chunk(0, bytes)) && end(hexDigest(bytes));
    }
    // Returns at the first success or error, whichever comes. Both lists keep their entries, so
    // after a first failure this is true at once; tests that expect a later success wait for
    // "ready" alone.
    bool waitForOutcome()
    {
        return QTest::qWaitFor([&] { return !h.secondary.ready.isEmpty() || !h.secondary.errors.isEmpty(); },
                               kMediaWaitMs);
    }
    // "received" is the total so far, not the length of the last chunk, and must match exactly.
    // Wait before sending more: a total that a further chunk has already passed is never seen
    // again.
    bool waitForProgress(qint64 received)
    {
        return QTest::qWaitFor([&] { return receiver->incomingReceived() == received; }, kMediaWaitMs);
    }
    // Tells the two kinds of failure apart: an active timer means the receiver tries again by
    // itself, an idle one that it waits for the folder or the free space. It looks once, without
    // waiting, so call it after the outcome.
    bool retryPending() const { return MediaHarness::retryTimer(*receiver)->isActive(); }
    // Expects exactly one "cancel", and as the newest message from the receiver. Call it soon
    // after the failure: where a retry is due, the next "get" would become the last message.
    bool cancelled() const
    {
        return QTest::qWaitFor([&] { return h.primary.count("cancel") == 1; }, kMediaWaitMs)
            && h.primary.raw.last().message.value("path").toString() == syncPath;
    }
};

// Every folder reports the same fixed number of free bytes, since the path is ignored. The other
// calls still reach the real system.
platform::VolumeCalls volumeWithSpace(qint64 available)
{
    platform::VolumeCalls calls = platform::systemVolumeCalls();
    calls.availableBytes = [available](const QString&) { return std::optional<qint64>(available); };
    return calls;
}

// The free space the test sets while the transfer runs.
platform::VolumeCalls volumeWithSpace(const std::shared_ptr<qint64>& available)
{
    platform::VolumeCalls calls = platform::systemVolumeCalls();
    // The lambda shares the number with the test and reads it at each call, so an assignment in
    // the test shows at the receiver's next look at the volume.
    calls.availableBytes = [available](const QString&) { return std::optional<qint64>(*available); };
    return calls;
}

// More than one retry delay with the file failed, and scans meanwhile as every project the
// leader sends again brings: no new request, no second announcement.
bool staysQuiet(Receiving& r)
{
    // Expects one file that has already failed and is waiting. The counts are taken now and
    // compared at the end, so earlier requests and errors do not matter.
    const int gets = r.h.primary.count("get");
    const qsizetype errors = r.h.secondary.errors.size();
    // A scan finds the file still missing each time; it must not put it back in the queue.
    for (int i = 0; i < 3; ++i)
        r.receiver->scanMissing();
    // qWait() keeps the event loop running, so a retry that was wrongly scheduled would fire and
    // be counted.
    QTest::qWait(SyncMediaTransfer::kRetryDelayMs + 1000);
    // Silence alone could also mean that the file was forgotten; a waiting count of 1 shows it is
    // still remembered.
    return r.h.primary.count("get") == gets && r.h.secondary.errors.size() == errors
        && r.receiver->waitingCount() == 1 && r.receiver->queuedCount() == 0;
}

} // namespace

// Each test builds its own Receiving, so no transfer state passes from one test or data row to the
// next.
class TestSyncMediaTransferFaults : public QObject
{
    Q_OBJECT

private slots:
    void receivesAndPlacesAFile()
    {
        Receiving r;
        QVERIFY(r.startAndWaitForGet());
        // Comparing the whole object also shows that a request carries no offset: a file is asked
        // for from its start.
        QCOMPARE(r.h.primary.raw.first().message, (QJsonObject{{"type", "get"}, {"path", r.syncPath}}));
        QVERIFY(r.receiver->hasIncoming());
        // Before "meta" the size is unknown, and both size and percentage report this as -1 rather
        // than 0, which would be a valid value.
        QCOMPARE(r.receiver->incomingSize(), -1);
        QCOMPARE(r.receiver->incomingPercent(), -1);
        QVERIFY(r.meta(1000));
        QVERIFY(QTest::qWaitFor([&] { return r.receiver->incomingSize() == 1000; }, kMediaWaitMs));
        QCOMPARE(r.receiver->incomingPercent(), 0);
        const QByteArray bytes(1000, 'a');
        QVERIFY(r.chunk(0, bytes.left(250)));
        QVERIFY(r.waitForProgress(250));
        // 250 of 1000 bytes are 25 percent.
        QCOMPARE(r.receiver->incomingPercent(), 25);
        // The final name holds nothing until the digest is checked.
        QVERIFY(!QFileInfo::exists(r.copy));
        QCOMPARE(r.h.incomingFiles().size(), 1);
        // The remaining 750 bytes start at offset 250, exactly where the first chunk ended.
        QVERIFY(r.chunk(250, bytes.mid(250)));
        QVERIFY(r.end(hexDigest(bytes)));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.ready, QStringList{r.copy});
        QCOMPARE(fileSha256(r.copy), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        QCOMPARE(r.h.incomingFiles(), QStringList());
    }

    void anEmptyFileIsWholeOnceAnnounced()
    {
        Receiving r;
        QVERIFY(r.startAndWaitForGet());
        QVERIFY(r.meta(0));
        QVERIFY(QTest::qWaitFor([&] { return r.receiver->incomingSize() == 0; }, kMediaWaitMs));
        // With size 0 there is nothing to divide by, so the percentage is a case of its own: 0 of
        // 0 bytes counts as 100.
        QCOMPARE(r.receiver->incomingPercent(), 100);
        // The digest of no bytes at all; "end" is still needed to place the file, although no
        // chunk was sent.
        QVERIFY(r.end(hexDigest({})));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.ready, QStringList{r.copy});
        QCOMPARE(QFileInfo(r.copy).size(), 0);
    }

    void refusesBadHeaders_data()
    {
        QTest::addColumn<QJsonObject>("meta");
        QTest::newRow("negative size") << QJsonObject{{"type", "meta"}, {"size", -1}, {"offset", 0}};
        QTest::newRow("no size") << QJsonObject{{"type", "meta"}, {"offset", 0}};
        QTest::newRow("size as text") << QJsonObject{{"type", "meta"}, {"size", "10"}, {"offset", 0}};
        // 9007199254740994 is 2^53 + 2, the next double above 2^53; 2^53 + 1 has no double of its
        // own. The limit itself is accepted, as the last row of refusesWithoutFreeSpace_data()
        // shows.
        QTest::newRow("size above 2^53") << QJsonObject{{"type", "meta"}, {"size", 9007199254740994.0}, {"offset", 0}};
        // Converting a double this large to a 64-bit integer is undefined in C++, so the range has
        // to be judged on the double, before any conversion.
        QTest::newRow("size above int64") << QJsonObject{{"type", "meta"}, {"size", 1e300}, {"offset", 0}};
        QTest::newRow("offset not 0") << QJsonObject{{"type", "meta"}, {"size", 10}, {"offset", 5}};
        QTest::newRow("offset as text") << QJsonObject{{"type", "meta"}, {"size", 10}, {"offset", "x"}};
    }
    void refusesBadHeaders()
    {
        QFETCH(QJsonObject, meta);
        Receiving r;
        QVERIFY(r.startAndWaitForGet());
        // The rows name no path, so send() adds the wanted one and the header is judged by its
        // size and offset.
        QVERIFY(r.send(meta));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.errors, QStringList{r.copy + "|bad transfer header"});
        QVERIFY(r.retryPending());
        QVERIFY(r.cancelled());
        // The receiver has let go of the file, and no part file is left from the refused header.
        QVERIFY(!r.receiver->hasIncoming());
        QCOMPARE(r.h.incomingFiles(), QStringList());
    }

    void aSecondHeaderIsRefused()
    {
        Receiving r;
        QVERIFY(r.startAndWaitForGet());
        QVERIFY(r.meta(20));
        QVERIFY(r.chunk(0, QByteArray(10, 'a')));
        QVERIFY(r.waitForProgress(10));
        // The same header as before, valid in itself: it is refused because a file is already
        // under way, with 10 of 20 bytes received.
        QVERIFY(r.meta(20));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.lastError(), QString("bad transfer header"));
    }

    void refusesOutOfOrderData_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("bytes");
        // In each row 10 of 100 bytes have arrived, so the next chunk must start at 10. Offset 0
        // would repeat bytes and 20 would leave a gap.
        QTest::newRow("offset lower") << 0.0 << 10;
        QTest::newRow("offset higher") << 20.0 << 10;
        // The offset is right, but 10 + 91 = 101 is one byte more than the header announced.
        QTest::newRow("beyond the size") << 10.0 << 91;
        // NaN is neither lower nor higher than 10; a comparison for order alone would let it pass.
        QTest::newRow("offset not a number") << qQNaN() << 10;
    }
    void refusesOutOfOrderData()
    {
        QFETCH(double, offset);
        QFETCH(int, bytes);
        Receiving r;
        QVERIFY(r.startAndWaitForGet());
        QVERIFY(r.meta(100));
        QVERIFY(r.chunk(0, QByteArray(10, 'a')));
        // The first chunk must be counted before the bad one goes out, so that the offset expected
        // is certainly 10.
        QVERIFY(r.waitForProgress(10));
        QVERIFY(r.chunk(offset, QByteArray(bytes, 'b')));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.errors, QStringList{r.copy + "|out-of-order data"});
        QVERIFY(r.retryPending());
        QVERIFY(r.cancelled());
        // The rest of the stream is for a file no longer incoming.
        QVERIFY(r.chunk(10, QByteArray(90, 'c')));
        // Together with the first chunk this would be a complete file with a matching digest, so
        // only the earlier refusal can keep it from being placed.
        QVERIFY(r.end(hexDigest(QByteArray(10, 'a') + QByteArray(90, 'c'))));
        // Nothing is expected to happen, so there is no condition to wait for; the pause gives the
        // late messages time to arrive.
        QTest::qWait(100);
        QCOMPARE(r.h.secondary.errors.size(), 1);
        QVERIFY(!QFileInfo::exists(r.copy));
    }

    void checksumMismatchFetchesAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("wrong digest") << "digest";
        QTest::newRow("short file") << "short";
        QTest::newRow("end before meta") << "early";
    }
    void checksumMismatchFetchesAgain()
    {
        QFETCH(QString, kind);
        Receiving r;
        QVERIFY(r.startAndWaitForGet());
        const QByteArray bytes(300, 'z');
        if (kind == "digest") {
            QVERIFY(r.meta(300) && r.chunk(0, bytes) && r.end(hexDigest("other")));
        } else if (kind == "short") {
            // The digest matches the 200 bytes sent, so it is the size that gives the file away:
            // 200 of 300 bytes.
            QVERIFY(r.meta(300) && r.chunk(0, bytes.left(200)) && r.end(hexDigest(bytes.left(200))));
        } else {
            // The digest of nothing fits the nothing received so far, yet without a header the
            // file does not count as whole.
            QVERIFY(r.end(hexDigest({})));
        }
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.errors, QStringList{r.copy + "|checksum mismatch; the file is fetched again"});
        QVERIFY(!QFileInfo::exists(r.copy));
        // The part file is deleted, so the second attempt begins again at offset 0.
        QCOMPARE(r.h.incomingFiles(), QStringList());
        QVERIFY(r.retryPending());
        // Five seconds later the file is asked for again, and this time it arrives whole.
        QVERIFY(QTest::qWaitFor([&] { return r.h.primary.count("get") == 2; }, 8000));
        QVERIFY(r.sendWhole(bytes));
        // waitForOutcome() would return at once here because of the first error, so this waits for
        // the success itself.
        QVERIFY(QTest::qWaitFor([&] { return !r.h.secondary.ready.isEmpty(); }, kMediaWaitMs));
        QCOMPARE(fileSha256(r.copy), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }

    void refusesWithoutFreeSpace_data()
    {
        QTest::addColumn<qint64>("available");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("accepted");
        // 1 GiB must stay free beyond the file. With 1073741824 + 999 bytes free, a file of 1000
        // leaves the reserve one byte short; with 1073741824 + 1000 it just fits.
        const qint64 reserve = qint64(1) << 30;
        QTest::newRow("one byte short of the reserve") << reserve + 999 << 1000.0 << false;
        QTest::newRow("exactly the reserve") << reserve + 1000 << 1000.0 << true;
        // 2^52 bytes against 5000 free: the difference is far below zero and must not be taken for
        // a large amount of space.
        QTest::newRow("size above the free space") << qint64(5000) << 4503599627370496.0 << false;
        // Even an empty file is refused, since the reserve is needed whatever the size.
        QTest::newRow("nothing free") << qint64(0) << 0.0 << false;
        QTest::newRow("free space at the limit") << std::numeric_limits<qint64>::max() << 9007199254740992.0 << true;
    }
    void refusesWithoutFreeSpace()
    {
        QFETCH(qint64, available);
        QFETCH(double, size);
        QFETCH(bool, accepted);
        Receiving r(volumeWithSpace(available));
        QVERIFY(r.startAndWaitForGet());
        QVERIFY(r.meta(size));
        if (accepted) {
            // The header alone decides, and the part file already exists at this point. No chunk
            // follows, so a row of 2^53 bytes costs no disk space.
            QVERIFY(QTest::qWaitFor([&] { return r.receiver->incomingSize() == qint64(size); }, kMediaWaitMs));
            QCOMPARE(r.h.secondary.errors, QStringList());
            QCOMPARE(r.h.incomingFiles().size(), 1);
            return;
        }
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.errors, QStringList{r.copy + "|not enough free disk space in the sync folder"});
        // Asking again after a fixed delay would not free any space, so no retry timer runs.
        QVERIFY(!r.retryPending());
        QCOMPARE(r.h.incomingFiles(), QStringList());
    }

    // Announced once; asked for again only once the volume holds the file and the reserve.
    void aFullVolumeWaitsForSpace()
    {
        const qint64 reserve = qint64(1) << 30;
        // Exactly the reserve is free, so any file above 0 bytes is too much. The pointer is
        // shared with the volume calls, and the test changes the number through it.
        const auto available = std::make_shared<qint64>(reserve);
        Receiving r(volumeWithSpace(available));
        QVERIFY(r.startAndWaitForGet());
        const QByteArray bytes(5000, 's');
        QVERIFY(r.meta(bytes.size()));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.lastError(), QString("not enough free disk space in the sync folder"));
        QVERIFY(staysQuiet(r));
        *available = reserve + bytes.size() - 1;  // still one byte short
        // Longer than one retry delay, so a receiver that overlooked the missing byte would have
        // asked by now.
        QTest::qWait(SyncMediaTransfer::kRetryDelayMs + 500);
        QCOMPARE(r.h.primary.count("get"), 1);
        *available = reserve + bytes.size();
        QVERIFY(QTest::qWaitFor([&] { return r.h.primary.count("get") == 2; }, 2 * SyncMediaTransfer::kRetryDelayMs));
        QCOMPARE(r.receiver->waitingCount(), 0);
        QVERIFY(r.sendWhole(bytes));
        QVERIFY(QTest::qWaitFor([&] { return !r.h.secondary.ready.isEmpty(); }, kMediaWaitMs));
        // Still the first error: neither the wait nor the second request announced another one.
        QCOMPARE(r.h.secondary.errors.size(), 1);
    }

    // A chunk the disk takes only part of: the detail is the system's reason, not the "Unknown
    // error" Qt leaves after a partial write; no part file stays.
    void aShortWriteNamesTheReason_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<int>("error");
        QTest::newRow("file size limit") << "size limit" << EFBIG;
        QTest::newRow("I/O error part way") << "io error" << EIO;
    }
    void aShortWriteNamesTheReason()
    {
        QFETCH(QString, cause);
        QFETCH(int, error);
        // Declared before the receiver and therefore destroyed after it, so the folder outlives
        // the transfer that keeps files in it.
        std::optional<FailingFolder> share;
        QString root;
        if (cause == "io error") {
            share.emplace();
            if (!share->isMounted())
                QSKIP(qPrintable(share->problem()));
            root = share->path() + "/secondary-sync";
        }
        Receiving r(platform::systemVolumeCalls(), root);
        QVERIFY(r.startAndWaitForGet());
        // The file is one chunk of the largest size allowed, so the failure falls inside a single
        // write and not between two.
        const QByteArray bytes(SyncMediaTransfer::kMaxChunkBytes, 'w');
        QVERIFY(r.meta(bytes.size()));
        // The part file is made at the header. Waiting for it before the fault is set makes the
        // write fail, not the creation of the file.
        QVERIFY(QTest::qWaitFor([&] { return r.receiver->incomingSize() == bytes.size(); }, kMediaWaitMs));
        // Half the chunk goes to disk before the failure.
        const qint64 half = bytes.size() / 2;
        std::optional<FileSizeLimit> limit;
        if (share) {
            share->failFrom(FailingFolder::Failure::Write, half);
        } else {
            limit.emplace(half);
            QVERIFY(limit->isActive());
        }
        QVERIFY(r.chunk(0, bytes));
        // The result is kept and checked later: a failing QVERIFY returns from the function, and
        // both faults must be lifted before that and before the checks that read the disk.
        const bool failed = r.waitForOutcome();
        limit.reset();
        if (share)
            share->failFrom(FailingFolder::Failure::None);
        QVERIFY(failed);
        QCOMPARE(r.h.secondary.errors, QStringList{r.copy + "|" + QString::fromLocal8Bit(std::strerror(error))});
        QVERIFY(!r.retryPending());
        QCOMPARE(r.h.incomingFiles(), QStringList());
        QVERIFY(!QFileInfo::exists(r.copy));
    }

    // A regular file where a folder of the destination must go: found at the header, before a
    // byte is written, with the folder and the reason; no part file; the file is asked for again
    // once the folder can be made.
    void aFolderThatCannotBeMadeIsFoundAtTheStart()
    {
        Receiving r;
        const QString blocker = r.h.secondary.root + "/primary";
        QVERIFY(writeRandomFile(blocker, 10));
        QVERIFY(r.startAndWaitForGet());
        QVERIFY(r.meta(300));
        QVERIFY(r.waitForOutcome());
        // Taken while the file exists, because canonicalFilePath() is empty for a missing one. The
        // message gives the wanted folder as configured but the blocker with links resolved, and
        // the two can differ under a linked temporary folder.
        const QString canonicalBlocker = QFileInfo(blocker).canonicalFilePath();
        QCOMPARE(r.h.secondary.errors,
                 QStringList{r.copy + "|the folder " + QFileInfo(r.copy).path() + " cannot be created: "
                             + canonicalBlocker + " is not a folder"});
        QVERIFY(!r.retryPending());
        QVERIFY(r.cancelled());
        QCOMPARE(r.h.incomingFiles(), QStringList());
        QVERIFY(staysQuiet(r));
        // The test only clears the way and starts no scan; the receiver has to notice the change
        // itself.
        QVERIFY(QFile::remove(blocker));
        QVERIFY(QTest::qWaitFor([&] { return r.h.primary.count("get") == 2; }, 2 * SyncMediaTransfer::kRetryDelayMs));
        QVERIFY(r.sendWhole(QByteArray(300, 'f')));
        QVERIFY(QTest::qWaitFor([&] { return !r.h.secondary.ready.isEmpty(); }, kMediaWaitMs));
        QCOMPARE(r.h.secondary.ready, QStringList{r.copy});
        QCOMPARE(r.h.incomingFiles(), QStringList());
    }

    // The destination's folder removed and a file put in its place while the bytes came: the
    // end says so and the full part file goes.
    void aFolderLostBeforeTheEndLeavesNoPartFile()
    {
        Receiving r;
        QVERIFY(r.startAndWaitForGet());
        const QByteArray bytes(300, 'e');
        QVERIFY(r.meta(bytes.size()) && r.chunk(0, bytes));
        // With all 300 bytes counted, only "end" is left to do, so the failure comes from placing
        // the file and not from a chunk.
        QVERIFY(r.waitForProgress(bytes.size()));
        const QString folder = QFileInfo(r.copy).path();
        // The part file is kept in ".incoming", outside this folder, so it survives the removal
        // and the receiver has to delete it.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(writeRandomFile(folder, 10));
        QVERIFY(r.end(hexDigest(bytes)));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.lastError(), "the folder " + folder + " cannot be created: "
                                                + QFileInfo(folder).canonicalFilePath() + " is not a folder");
        QCOMPARE(r.h.incomingFiles(), QStringList());
    }

    void onAirDestinationIsReplacedLater()
    {
        Receiving r;
        r.h.secondary.onAirFile = r.copy;
        QVERIFY(writeRandomFile(r.copy, 10));
        // Present files are not fetched; ask for it as if it had been missing at the scan.
        QFile::remove(r.copy);
        QVERIFY(r.startAndWaitForGet());
        // The copy appears after the request has gone out, so the receiver meets it only when it
        // wants to put the new file in place.
        QVERIFY(writeRandomFile(r.copy, 10));
        const QByteArray before = fileSha256(r.copy);
        QVERIFY(r.sendWhole("new content"));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.errors, QStringList{r.copy + "|the file is on air; it is replaced later"});
        QVERIFY(r.retryPending());
        QCOMPARE(fileSha256(r.copy), before);
        QCOMPARE(r.h.incomingFiles().size(), 1);  // the part file stays
        // Not fetched again while the older copy plays; once it is off air, the newer copy
        // replaces it although a copy exists.
        QTest::qWait(SyncMediaTransfer::kRetryDelayMs + 1000);
        QCOMPARE(r.h.primary.count("get"), 1);
        r.h.secondary.onAirFile.clear();
        QVERIFY(QTest::qWaitFor([&] { return r.h.primary.count("get") == 2; }, 2 * SyncMediaTransfer::kRetryDelayMs));
        // The content is sent from the start again; the part file kept from the first attempt does
        // not shorten the transfer.
        QVERIFY(r.sendWhole("new content"));
        QVERIFY(QTest::qWaitFor([&] { return !r.h.secondary.ready.isEmpty(); }, kMediaWaitMs));
        QCOMPARE(fileSha256(r.copy), QCryptographicHash::hash("new content", QCryptographicHash::Sha256));
        QCOMPARE(r.h.secondary.errors.size(), 1);
        QCOMPARE(r.h.incomingFiles(), QStringList());
        // Placed: the copy is not fetched again.
        r.receiver->scanMissing();
        QTest::qWait(100);
        QCOMPARE(r.h.primary.count("get"), 2);
    }

    void moveAcrossFileSystemsCopiesThenRenames()
    {
        platform::VolumeCalls calls = platform::systemVolumeCalls();
        // Declared before the receiver, since the lambda writes to it by reference for as long as
        // the receiver may rename.
        QStringList renames;
        // Out of ".incoming" counts as another file system; inside one folder the rename works.
        calls.renameFile = [&renames](const QString& from, const QString& to) {
            // Noted before the outcome is known, so a refused attempt counts too.
            renames << QFileInfo(from).fileName();
            if (QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath())
                return EXDEV;
            // The call reports 0 or an errno value, so errno is read directly after the rename
            // that set it.
            return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
        };
        Receiving r(calls);
        QVERIFY(r.startAndWaitForGet());
        QVERIFY(writeRandomFile(r.copy, 10));  // an older copy
        const QByteArray bytes(70000, 'q');
        QVERIFY(r.sendWhole(bytes));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.errors, QStringList());
        // The first rename, out of ".incoming", ends in EXDEV. The bytes are then copied to a
        // hidden name beside the destination and renamed there, so the final name changes from old
        // to new in one step and never shows half a file.
        QCOMPARE(renames.size(), 2);
        QVERIFY(renames.at(1).startsWith(".clip.bin."));
        QCOMPARE(fileSha256(r.copy), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        // Hidden files are listed as well, so a temporary ".clip.bin." file left behind would
        // show.
        QCOMPARE(QDir(QFileInfo(r.copy).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"clip.bin"});
        QCOMPARE(r.h.incomingFiles(), QStringList());
    }

    void failedMoveKeepsTheOlderCopy()
    {
        platform::VolumeCalls calls = platform::systemVolumeCalls();
        // Every rename fails, and with EACCES rather than EXDEV, so this is not the case of
        // another file system.
        calls.renameFile = [](const QString&, const QString&) { return EACCES; };
        Receiving r(calls);
        QVERIFY(r.startAndWaitForGet());
        QVERIFY(writeRandomFile(r.copy, 10));
        const QByteArray before = fileSha256(r.copy);
        QVERIFY(r.sendWhole("fresh"));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.errors, QStringList{r.copy + "|could not move the file into the sync folder"});
        // Unlike a folder that is blocked or leads outside, a failed move is tried again after the
        // delay.
        QVERIFY(r.retryPending());
        QCOMPARE(fileSha256(r.copy), before);
    }

    void linkedSubfolderLeadingOutIsRefused_data()
    {
        QTest::addColumn<QString>("linked");  // below the secondary's sync folder
        QTest::newRow("role folder") << "primary";
        QTest::newRow("deeper folder") << "primary/ROOT";
        // The part file would already go outside here, before the destination matters.
        QTest::newRow("incoming folder") << ".incoming";
    }
    void linkedSubfolderLeadingOutIsRefused()
    {
        QFETCH(QString, linked);
        Receiving r;
        const QString outside = r.h.temp.filePath("outside");
        QVERIFY(QDir().mkpath(outside));
        const QString link = r.h.secondary.root + "/" + linked;
        // Creates only the folder above the link: for "primary/ROOT" that is a real "primary", for
        // the other rows the sync folder itself.
        QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
        QVERIFY(QFile::link(outside, link));
        QVERIFY(r.startAndWaitForGet());
        QVERIFY(r.sendWhole("escape"));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.errors, QStringList{r.copy + "|the destination lies outside the sync folder"});
        QVERIFY(!r.retryPending());
        // Hidden entries count too, so neither a part file nor a temporary name may have been
        // written through the link.
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // Announced once; the file waits until the folder is put right.
        QVERIFY(staysQuiet(r));
        // Removes the link, not the folder it points to, so "outside" can be checked once more
        // after the second transfer.
        QVERIFY(QFile::remove(link));
        QVERIFY(QTest::qWaitFor([&] { return r.h.primary.count("get") == 2; }, 2 * SyncMediaTransfer::kRetryDelayMs));
        QVERIFY(r.sendWhole("inside"));
        QVERIFY(QTest::qWaitFor([&] { return !r.h.secondary.ready.isEmpty(); }, kMediaWaitMs));
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void aLinkAtThePartPathIsNotFollowed()
    {
        Receiving r;
        const QString victim = r.h.temp.filePath("victim.txt");
        QVERIFY(writeRandomFile(victim, 10));
        const QByteArray before = fileSha256(victim);
        QVERIFY(r.startAndWaitForGet());
        // Planted after the request deleted the old part file.
        QVERIFY(QDir().mkpath(r.h.secondary.root + "/.incoming"));
        QVERIFY(QFile::link(victim, syncPartPath(r.h.secondary.root, r.syncPath)));
        QVERIFY(r.sendWhole("content"));
        QVERIFY(r.waitForOutcome());
        // The link is no reason to fail either: the transfer succeeds, and the file it pointed to
        // keeps its content.
        QCOMPARE(r.h.secondary.errors, QStringList());
        QCOMPARE(fileSha256(victim), before);
        QVERIFY(QFileInfo(victim).isFile());
    }

    void refusalsFailTheIncomingFile_data()
    {
        QTest::addColumn<QString>("reason");
        // The receiver passes the sender's text on unchanged as the detail of the error.
        QTest::newRow("busy") << "busy";
        QTest::newRow("on air") << "the sending PC is ON AIR";
        QTest::newRow("not in project") << "not part of the project";
        QTest::newRow("cannot open") << "cannot open the file";
    }
    void refusalsFailTheIncomingFile()
    {
        QFETCH(QString, reason);
        plovis::test::LogCapture log;
        Receiving r;
        QVERIFY(r.startAndWaitForGet());
        // A refusal for another file comes first. If it were taken for the incoming one, the list
        // would end up with a different reason or a second entry; in the "busy" row the count
        // alone would tell.
        QVERIFY(r.send({{"type", "refused"}, {"path", "primary|/another.bin"}, {"reason", "busy"}}));
        QVERIFY(r.send({{"type", "refused"}, {"reason", reason}}));
        QVERIFY(r.waitForOutcome());
        QCOMPARE(r.h.secondary.errors, QStringList{r.copy + "|" + reason});
        QVERIFY(r.retryPending());
        QVERIFY(log.contains("SYNC media transfer failed:"));
    }

    void ignoresWhatIsNotForTheIncomingFile()
    {
        Receiving r;
        QVERIFY(r.startAndWaitForGet());
        QVERIFY(r.chunk(0, "early"));  // before "meta"
        // Were this header accepted, the proper one below would be a second header and be refused.
        QVERIFY(r.send({{"type", "meta"}, {"path", "primary|/another.bin"}, {"size", 5}}));
        QVERIFY(r.send({{"type", "end"}, {"path", "primary|/another.bin"}, {"sha256", hexDigest({})}}));
        QVERIFY(r.send({{"type", "unknown"}}));
        // "hold" carries text where a flag belongs; it must not stop the transfer that follows.
        QVERIFY(r.send({{"type", "hold"}, {"hold", "yes"}}));
        QVERIFY(r.sendWhole("right"));
        QVERIFY(r.waitForOutcome());
        // One complete transfer after the stray messages proves that none of them changed the
        // receiver's state: "right" is accepted from offset 0.
        QCOMPARE(r.h.secondary.errors, QStringList());
        QCOMPARE(r.h.secondary.ready, QStringList{r.copy});
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncMediaTransferFaults)
#include "tst_syncmediatransferfaults.moc"
