// Two media transfers over a loopback link: fixtures of every chunk boundary copied with matching
// digests, an older copy replaced, the ON AIR rules of both ends, the rate limit, and what the
// sender answers a scripted receiver (busy, not in the project or only in the peer's, special
// files, cancel, a file that grows). Also which missing files a scan queues, and which a
// replaced project drops, and two files whose names differ only in letter case on a sync folder
// that does not tell them apart.

#include "mediatransferharness.h"
#include "support/caseblindfolder.h"
#include "support/hostilefiles.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace plovis::sync;
using namespace plovis::sync::test;

namespace {

// A sync path joins the owner's role and the absolute path on that machine, as in
// "primary|/dir/clip.bin". The receiver asks for a file by this string, and the sender repeats it
// in its answers.
QJsonObject getMessage(const QString& syncPath)
{
    return {{"type", "get"}, {"path", syncPath}};
}

// Counts the payloads that really arrived, not what a meta announced, so it also measures a
// transfer that was cancelled or is still running. The side must be a scripted one, whose messages
// are kept in raw.
qint64 chunkBytes(const MediaSide& side)
{
    qint64 total = 0;
    for (const RawMessage& m : side.raw) {
        if (m.type() == "chunk")
            total += m.payload.size();
    }
    return total;
}

} // namespace

// Except for the last test, each one builds its own MediaHarness and chooses per side, before
// start(), between a real SyncMediaTransfer and a scripted peer that records raw messages and
// sends what the test tells it to. Files go from primary to secondary. qWaitFor keeps the event
// loop running while it waits for something to happen; the fixed qWait calls are there to show
// that something does not happen.
class TestSyncMediaTransfer : public QObject
{
    Q_OBJECT

private slots:
    // A chunk carries at most 262144 bytes, so the rows give no data, a partial chunk, exactly one
    // chunk, a full chunk followed by a single byte, and 256 full chunks (67108864 / 262144).
    void copiesFixtures_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("one byte") << qint64(1);
        QTest::newRow("one whole chunk") << qint64(262144);
        QTest::newRow("one chunk and a byte") << qint64(262145);
        QTest::newRow("64 MiB") << qint64(64) * 1048576;
    }
    void copiesFixtures()
    {
        QFETCH(qint64, size);
        plovis::test::LogCapture log;
        MediaHarness h;
        // share() writes the source file, lists it in the primary's project and lists its copy
        // path in the secondary's. The copy does not exist yet, so the secondary's scan finds it
        // missing.
        QVERIFY(h.share("clip.bin", size));
        h.realPrimary();
        SyncMediaTransfer& receiver = h.realSecondary();
        QSignalSpy progress(&receiver, &SyncMediaTransfer::progressChanged);
        QVERIFY(h.start());
        const QString copy = h.copyOf(h.source("clip.bin"));
        // Waiting for an error as well as for success ends a failed transfer at once, and the next
        // comparison then prints the reason instead of a bare timeout.
        QVERIFY(QTest::qWaitFor([&] { return !h.secondary.ready.isEmpty() || !h.secondary.errors.isEmpty(); },
                                kMediaWaitMs));
        QCOMPARE(h.secondary.errors, QStringList());
        QCOMPARE(h.secondary.ready, QStringList{copy});
        QCOMPARE(QFileInfo(copy).size(), size);
        QCOMPARE(fileSha256(copy), fileSha256(h.source("clip.bin")));
        QCOMPARE(h.incomingFiles(), QStringList());
        QVERIFY(!receiver.hasIncoming());
        // -1 stands for no incoming file, which keeps the idle state apart from a transfer at 0
        // percent.
        QCOMPARE(receiver.incomingPercent(), -1);
        QCOMPARE(receiver.queuedCount(), 0);
        QVERIFY(progress.count() > 0);
        QVERIFY(log.contains(QString("SYNC media received \"%1\" %2 bytes").arg(copy).arg(size)));
        // Nothing goes back: the primary holds its own file.
        QCOMPARE(h.primary.ready, QStringList());
    }

    // The files become ready in project order, not by size: a.bin needs two chunks (262144 + 37856
    // bytes) and still comes before the 5 bytes of b.bin.
    void copiesEveryMissingFileInTurn()
    {
        MediaHarness h;
        QVERIFY(h.share("a.bin", 300000));
        QVERIFY(h.share("b.bin", 5));
        h.secondary.project << h.secondary.project;  // listed twice, fetched once
        h.realPrimary();
        h.realSecondary();
        QVERIFY(h.start());
        QVERIFY(QTest::qWaitFor([&] { return h.secondary.ready.size() == 2; }, kMediaWaitMs));
        QCOMPARE(h.secondary.ready, (QStringList{h.copyOf(h.source("a.bin")), h.copyOf(h.source("b.bin"))}));
        QCOMPARE(h.secondary.errors, QStringList());
    }

    void replacesAnOlderCopy()
    {
        MediaHarness h;
        QVERIFY(h.share("clip.bin", 8 * 1048576));
        h.realPrimary().setLimits(SyncTransferLimits{});  // 20 MB/s: the file takes a while
        SyncMediaTransfer& receiver = h.realSecondary();
        QVERIFY(h.start());
        // The older copy may only appear once data is flowing. A file that already exists at the
        // copy path when the scan runs counts as present and would not be requested at all. At 20
        // MB/s the 8 MiB take about 0.4 s, which leaves time to write it before the transfer
        // finishes and has to replace it.
        QVERIFY(QTest::qWaitFor([&] { return receiver.incomingReceived() > 0; }, kMediaWaitMs));
        const QString copy = h.copyOf(h.source("clip.bin"));
        QVERIFY(writeRandomFile(copy, 1000));
        QVERIFY(QTest::qWaitFor([&] { return !h.secondary.ready.isEmpty(); }, kMediaWaitMs));
        QCOMPARE(fileSha256(copy), fileSha256(h.source("clip.bin")));
        QCOMPARE(h.secondary.errors, QStringList());
    }

    // At 4 MiB/s the 16 MiB take about 4 s, so the receiver goes on air well before the end. The
    // matching digest after the hold shows that the transfer went on without losing or repeating
    // bytes.
    void receiverOnAirHoldsTheSender()
    {
        MediaHarness h;
        QVERIFY(h.share("clip.bin", 16 * 1048576));
        SyncTransferLimits slow;
        slow.bytesPerSecond = 4 * 1048576;
        h.realPrimary().setLimits(slow);
        SyncMediaTransfer& receiver = h.realSecondary();
        QVERIFY(h.start());
        QVERIFY(QTest::qWaitFor([&] { return receiver.incomingReceived() > 0; }, kMediaWaitMs));
        h.secondary.onAir = true;
        // The rate follows the on-air flag at once, without a turn of the event loop, whereas the
        // sender learns of it only through a message.
        QCOMPARE(receiver.currentRate(), 0);
        // Chunks already under way still arrive; then nothing while the hold lasts.
        qint64 seen = -1;
        // The predicate waits too: it succeeds only if the count equals that of the previous pass
        // and stays the same for another 300 ms. With seen starting at -1 the first pass cannot
        // succeed. At 4 MiB/s a full chunk is due about every 62 ms, so 300 ms of silence is not
        // just a gap between two chunks.
        QVERIFY(QTest::qWaitFor([&] {
            const qint64 now = receiver.incomingReceived();
            const bool still = now == seen;
            seen = now;
            QTest::qWait(300);
            return still && receiver.incomingReceived() == now;
        }, kMediaWaitMs));
        QTest::qWait(400);
        QCOMPARE(receiver.incomingReceived(), seen);
        // Less than the whole file has arrived, so the silence comes from the hold and not from a
        // finished transfer.
        QVERIFY(receiver.incomingReceived() < 16 * 1048576);
        h.secondary.onAir = false;
        QVERIFY(QTest::qWaitFor([&] { return !h.secondary.ready.isEmpty(); }, kMediaWaitMs));
        QCOMPARE(fileSha256(h.copyOf(h.source("clip.bin"))), fileSha256(h.source("clip.bin")));
    }

    // The scripted primary leaves the get unanswered, so the request stays open while the on-air
    // state changes twice. A hold message goes out per change of state, not per pump tick, and its
    // "hold" value tells start from end.
    void receiverOnAirSendsOneHold()
    {
        MediaHarness h;
        QVERIFY(h.share("clip.bin", 10));
        h.scriptPrimary();
        SyncMediaTransfer& receiver = h.realSecondary();
        QVERIFY(h.start());
        QVERIFY(QTest::qWaitFor([&] { return h.primary.count("get") == 1; }, kMediaWaitMs));
        h.secondary.onAir = true;
        QVERIFY(QTest::qWaitFor([&] { return h.primary.count("hold") == 1; }, kMediaWaitMs));
        QCOMPARE(h.primary.raw.last().message.value("hold"), QJsonValue(true));
        QTest::qWait(100);  // five pump ticks
        QCOMPARE(h.primary.count("hold"), 1);
        h.secondary.onAir = false;
        QVERIFY(QTest::qWaitFor([&] { return h.primary.count("hold") == 2; }, kMediaWaitMs));
        QCOMPARE(h.primary.raw.last().message.value("hold"), QJsonValue(false));
        // Neither hold message gives up the request: the file is still the incoming one.
        QVERIFY(receiver.hasIncoming());
    }

    // With permission the on-air rate is 2 MiB/s under otherwise default limits; without it the
    // rate is 0 and the file waits in the queue.
    void receiverOnAirRequestsNothingUnlessAllowed_data()
    {
        QTest::addColumn<bool>("duringOnAir");
        QTest::newRow("transfer during ON AIR off") << false;
        QTest::newRow("transfer during ON AIR on") << true;
    }
    void receiverOnAirRequestsNothingUnlessAllowed()
    {
        QFETCH(bool, duringOnAir);
        MediaHarness h;
        QVERIFY(h.share("clip.bin", 10));
        h.scriptPrimary();
        SyncMediaTransfer& receiver = h.realSecondary();
        SyncTransferLimits limits;
        limits.transferDuringOnAir = duringOnAir;
        receiver.setLimits(limits);
        // Set before start(), so the very first scan after connecting already runs on air. That
        // separates this case from a hold, which concerns a file already requested.
        h.secondary.onAir = true;
        QCOMPARE(receiver.currentRate(), duringOnAir ? 2 * 1048576 : 0);
        QVERIFY(h.start());
        if (duringOnAir) {
            QVERIFY(QTest::qWaitFor([&] { return h.primary.count("get") == 1; }, kMediaWaitMs));
        } else {
            // That no request goes out can only be shown by letting time pass, here about ten pump
            // ticks. The queue count then proves that the scan did find the file and is holding it
            // back.
            QTest::qWait(200);
            QCOMPARE(h.primary.count("get"), 0);
            QCOMPARE(receiver.queuedCount(), 1);
        }
        // No hold in either row: without permission nothing is under way that could be held, and
        // with permission the transfer may run.
        QCOMPARE(h.primary.count("hold"), 0);
    }

    // Here the sender is on air, and the receiver learns of it from the refusal. An error entry is
    // the copy's path, a "|" and the reason.
    void senderOnAirRefuses()
    {
        MediaHarness h;
        QVERIFY(h.share("clip.bin", 10));
        h.realPrimary();
        h.primary.onAir = true;
        SyncMediaTransfer& receiver = h.realSecondary();
        QVERIFY(h.start());
        QVERIFY(QTest::qWaitFor([&] { return !h.secondary.errors.isEmpty(); }, kMediaWaitMs));
        QCOMPARE(h.secondary.errors.first(), h.copyOf(h.source("clip.bin")) + "|the sending PC is ON AIR");
        // A refusal does not drop the file for good: the receiver starts a 5 s timer and scans
        // again when it fires. The last wait of this test therefore has to outlast that delay.
        QVERIFY(MediaHarness::retryTimer(receiver)->isActive());
        QCOMPARE(MediaHarness::retryTimer(receiver)->interval(), 5000);
        // After the rescan the file comes once the sender is off air.
        h.primary.onAir = false;
        QVERIFY(QTest::qWaitFor([&] { return !h.secondary.ready.isEmpty(); }, kMediaWaitMs));
    }

    // A sender serves one file at a time. At the default rate the 4 MiB of a.bin take about 0.2 s,
    // so it is still going out when the request for b.bin arrives right behind the first one. The
    // second get is refused, not queued, and asking again is up to the receiver.
    void secondRequestIsBusy()
    {
        MediaHarness h;
        QVERIFY(h.share("a.bin", 4 * 1048576));
        QVERIFY(h.share("b.bin", 10));
        h.realPrimary().setLimits(SyncTransferLimits{});
        h.scriptSecondary();
        QVERIFY(h.start());
        const QString a = MediaHarness::syncPathOf(h.source("a.bin"));
        const QString b = MediaHarness::syncPathOf(h.source("b.bin"));
        QVERIFY(MediaHarness::send(h.secondary, getMessage(a)));
        QVERIFY(MediaHarness::send(h.secondary, getMessage(b)));
        QVERIFY(QTest::qWaitFor([&] { return h.secondary.count("refused") == 1; }, kMediaWaitMs));
        const RawMessage meta = h.secondary.raw.first();
        QCOMPARE(meta.type(), QString("meta"));
        QCOMPARE(meta.message.value("path").toString(), a);
        // JSON numbers are doubles, which hold whole byte counts exactly up to 2^53, so comparing
        // them for equality is sound.
        QCOMPARE(meta.message.value("size").toDouble(), 4.0 * 1048576);
        QCOMPARE(meta.message.value("offset").toDouble(), 0.0);
        // Chunks of a.bin may arrive between the meta and the refusal, so the refusal has no fixed
        // place in the list.
        const RawMessage refusal = h.secondary.raw.at(1).type() == "refused" ? h.secondary.raw.at(1) : h.secondary.raw.last();
        QCOMPARE(refusal.message.value("path").toString(), b);
        QCOMPARE(refusal.message.value("reason").toString(), QString("busy"));
    }

    // A receiver that stops reading: the kernel's buffers fill, and then the bytes the sender
    // leaves queued in its socket stay under 1 MiB plus the one chunk that crossed it.
    void bytesQueuedInTheSocketAreBounded()
    {
        MediaHarness h;
        // The size has to outlast the 3 s of watching: even at the full 20 MB/s, 64 MiB take more
        // than 3.2 s. The sender therefore cannot finish early, and the final isSending() check
        // stays meaningful.
        QVERIFY(h.share("a.bin", 64 * 1048576));
        SyncMediaTransfer& sender = h.realPrimary();
        sender.setLimits(SyncTransferLimits{});
        h.scriptSecondary();
        QVERIFY(h.start());
        QVERIFY(QTest::qWaitFor([&] { return !h.secondary.scripted.isNull(); }, kMediaWaitMs));
        auto* socket = h.secondary.scripted->findChild<QAbstractSocket*>();
        QVERIFY(socket);
        // Nothing read: Qt fills its read buffer and leaves the rest to the kernel.
        socket->blockSignals(true);
        QVERIFY(MediaHarness::send(h.secondary, getMessage(MediaHarness::syncPathOf(h.source("a.bin")))));
        SecureChannel* outgoing = h.links.primary.link.mediaChannel();
        QVERIFY(outgoing);
        // The backlog rises with each chunk and falls as the kernel takes bytes, so the highest
        // value sampled counts, not the last one.
        qint64 most = 0;
        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 3000 && outgoing == h.links.primary.link.mediaChannel()) {
            QTest::qWait(1);
            most = std::max(most, outgoing->bytesToWrite());
        }
        socket->blockSignals(false);
        qInfo().noquote() << "most bytes queued in the sending socket:" << most;
        // The bound was reached: the sender did not stop for another reason.
        QVERIFY2(most >= 1048576 - 262144, qPrintable(QString::number(most)));
        // The window runs from 786432 to 1311744 bytes. The sender may add a whole chunk while the
        // backlog is still just under 1 MiB, which gives 1 MiB + 256 KiB, and 1024 bytes are left
        // for what is sent around the payload.
        QVERIFY2(most <= 1048576 + 262144 + 1024, qPrintable(QString::number(most)));
        QVERIFY(sender.isSending());
    }

    void cancelEndsTheOutgoingFile()
    {
        MediaHarness h;
        QVERIFY(h.share("a.bin", 16 * 1048576));
        QVERIFY(h.share("b.bin", 10));
        SyncMediaTransfer& sender = h.realPrimary();
        sender.setLimits(SyncTransferLimits{});
        h.scriptSecondary();
        QVERIFY(h.start());
        const QString a = MediaHarness::syncPathOf(h.source("a.bin"));
        QVERIFY(MediaHarness::send(h.secondary, getMessage(a)));
        QVERIFY(QTest::qWaitFor([&] { return h.secondary.count("chunk") > 0; }, kMediaWaitMs));
        // A cancel names its file. The first one names a file that is not going out, the second
        // the one that is; both use the same ordered connection, so the sender handles them in
        // this order.
        QVERIFY(MediaHarness::send(h.secondary, {{"type", "cancel"}, {"path", "primary|/elsewhere"}}));
        QVERIFY(MediaHarness::send(h.secondary, {{"type", "cancel"}, {"path", a}}));
        QVERIFY(QTest::qWaitFor([&] { return !sender.isSending(); }, kMediaWaitMs));
        // The sender must be free for another file after the cancel. If a.bin still occupied it,
        // this request would be answered with "busy" and the refused count below would not be 0.
        QVERIFY(MediaHarness::send(h.secondary, getMessage(MediaHarness::syncPathOf(h.source("b.bin")))));
        QVERIFY(QTest::qWaitFor([&] { return h.secondary.count("end") == 1; }, kMediaWaitMs));
        QCOMPARE(h.secondary.count("refused"), 0);
        QCOMPARE(h.secondary.raw.last().message.value("path").toString(), MediaHarness::syncPathOf(h.source("b.bin")));
        QVERIFY(chunkBytes(h.secondary) < 16 * 1048576);
    }

    // A request must match a project file exactly, in role, absolute path and letter case. Every
    // row gets the same reason, so the answer does not tell an existing file from a missing one.
    void refusesWhatIsNotInTheProject_data()
    {
        QTest::addColumn<QString>("request");  // "%1" is the source folder
        QTest::newRow("other file") << "primary|%1/other.bin";
        QTest::newRow("letter case differs (POSIX)") << "primary|%1/CLIP.bin";
        QTest::newRow("other machine's role") << "secondary|%1/clip.bin";
        QTest::newRow("relative") << "primary|src/clip.bin";
        QTest::newRow("no owner") << "%1/clip.bin";
        QTest::newRow("empty") << "";
        // In the project, but only because the peer's project named it.
        QTest::newRow("brought by the peer's project") << "primary|%1/peer.bin";
    }
    void refusesWhatIsNotInTheProject()
    {
        QFETCH(QString, request);
        MediaHarness h;
        QVERIFY(h.share("clip.bin", 10));
        // These files exist on disk, so a refusal comes from the project check and not from a
        // failed open.
        QVERIFY(writeRandomFile(h.source("other.bin"), 10));
        QVERIFY(writeRandomFile(h.source("CLIP.bin"), 10));
        QVERIFY(writeRandomFile(h.source("peer.bin"), 10));
        // Being named by the peer is not enough to be served. Otherwise the peer could obtain any
        // file here by listing its path in the project it sends.
        h.primary.fromPeer << h.source("peer.bin");
        SyncMediaTransfer& sender = h.realPrimary();
        h.scriptSecondary();
        QVERIFY(h.start());
        // QString::arg() prints a warning when the string has no place marker, so the rows without
        // "%1" are used as they are.
        const QString path = request.contains("%1") ? request.arg(QFileInfo(h.source("x")).absolutePath()) : request;
        QVERIFY(MediaHarness::send(h.secondary, getMessage(path)));
        QVERIFY(QTest::qWaitFor([&] { return !h.secondary.raw.isEmpty(); }, kMediaWaitMs));
        // Comparing the whole object also fixes that the path comes back unchanged, even when
        // empty, and that the refusal has no further fields.
        QCOMPARE(h.secondary.raw.first().message,
                 (QJsonObject{{"type", "refused"}, {"path", path}, {"reason", "not part of the project"}}));
        QVERIFY(!sender.isSending());
    }

    // Each path is put in the project, so the request passes the project check and is refused at
    // the opening step. Opening a FIFO for reading normally blocks until a writer appears, which
    // would stall the sender. A link is refused even when its target is a regular file.
    void servesOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("socket") << "socket";
        QTest::newRow("device") << "device";
        QTest::newRow("link to fifo") << "link to fifo";
        QTest::newRow("link to a regular file") << "link to regular";
        QTest::newRow("folder") << "folder";
        QTest::newRow("missing") << "missing";
    }
    void servesOnlyRegularFiles()
    {
        QFETCH(QString, name);
        MediaHarness h;
        const QString folder = h.temp.filePath("src");
        QVERIFY(QDir().mkpath(folder));
        QString path;
        if (name == "link to regular") {
            QVERIFY(writeRandomFile(h.temp.filePath("real.bin"), 10));
            path = folder + "/link.bin";
            QVERIFY(QFile::link(h.temp.filePath("real.bin"), path));
        } else if (name == "folder") {
            path = folder + "/folder";
            QVERIFY(QDir().mkpath(path));
        } else if (name == "missing") {
            path = folder + "/missing.bin";
        } else {
            for (const plovis::test::HostileFile& file : plovis::test::makeHostileFiles(folder)) {
                if (file.name == name)
                    path = file.path;
            }
            // makeHostileFiles() may return fewer kinds than the rows name, depending on the
            // system; a kind that was not made leaves the path empty and skips the row.
            if (path.isEmpty())
                QSKIP("this special file cannot be made here");
        }
        // The path is listed directly because share() would write a regular file there.
        h.primary.project << path;
        SyncMediaTransfer& sender = h.realPrimary();
        h.scriptSecondary();
        QVERIFY(h.start());
        QVERIFY(MediaHarness::send(h.secondary, getMessage(MediaHarness::syncPathOf(path))));
        QVERIFY(QTest::qWaitFor([&] { return !h.secondary.raw.isEmpty(); }, kMediaWaitMs));
        QCOMPARE(h.secondary.raw.first().message.value("reason").toString(), QString("cannot open the file"));
        QVERIFY(!sender.isSending());
    }

    // The size in the meta binds the sender. The file grows by 1 MiB after the meta, yet exactly
    // 2097152 bytes go out and the digest covers just those. At 1 MiB/s the transfer lasts about 2
    // s, so the growth falls inside it.
    void readsNoMoreThanTheAnnouncedSize()
    {
        MediaHarness h;
        QVERIFY(h.share("clip.bin", 2 * 1048576));
        SyncMediaTransfer& sender = h.realPrimary();
        SyncTransferLimits slow;
        slow.bytesPerSecond = 1048576;
        sender.setLimits(slow);
        h.scriptSecondary();
        QVERIFY(h.start());
        // Taken before the file grows; afterwards the digest on disk would cover 3 MiB and could
        // not match what was sent.
        const QByteArray original = fileSha256(h.source("clip.bin"));
        QVERIFY(MediaHarness::send(h.secondary, getMessage(MediaHarness::syncPathOf(h.source("clip.bin")))));
        QVERIFY(QTest::qWaitFor([&] { return h.secondary.count("meta") == 1; }, kMediaWaitMs));
        QFile grow(h.source("clip.bin"));
        QVERIFY(grow.open(QIODevice::Append));
        QVERIFY(grow.write(QByteArray(1048576, 'x')) == 1048576);
        grow.close();
        // Limits may change during a transfer. The slow rate has done its work once the file has
        // grown.
        sender.setLimits(MediaHarness::fastLimits());
        QVERIFY(QTest::qWaitFor([&] { return h.secondary.count("end") == 1; }, kMediaWaitMs));
        QCOMPARE(chunkBytes(h.secondary), qint64(2 * 1048576));
        QCOMPARE(h.secondary.raw.last().message.value("sha256").toString(), QString::fromLatin1(original.toHex()));
        // Every chunk within the size of one and at the running offset.
        qint64 offset = 0;
        // Each offset must equal the sum of all payloads before it: after a first chunk of 262144
        // bytes the next one must say 262144. This rules out gaps, overlaps and empty chunks.
        for (const RawMessage& m : std::as_const(h.secondary.raw)) {
            if (m.type() != "chunk")
                continue;
            QCOMPARE(m.message.value("offset").toDouble(), double(offset));
            QVERIFY(m.payload.size() >= 1 && m.payload.size() <= 262144);
            offset += m.payload.size();
        }
    }

    // Bytes over time at a low limit: never faster than the limit allows (the token bucket
    // starts empty, so no burst runs ahead of it), with a margin for the clocks; and it ends.
    void sendsNoFasterThanTheRateLimit_data()
    {
        QTest::addColumn<qint64>("bytesPerSecond");
        QTest::addColumn<qint64>("size");
        QTest::newRow("1 MiB/s") << qint64(1048576) << qint64(2621440);
        QTest::newRow("512 KiB/s") << qint64(524288) << qint64(1310720);
    }
    void sendsNoFasterThanTheRateLimit()
    {
        QFETCH(qint64, bytesPerSecond);
        QFETCH(qint64, size);
        MediaHarness h;
        QVERIFY(h.share("clip.bin", size));
        SyncTransferLimits limits;
        limits.bytesPerSecond = bytesPerSecond;
        h.realPrimary().setLimits(limits);
        SyncMediaTransfer& receiver = h.realSecondary();
        QElapsedTimer sinceHeader;
        // The clock starts when the receiver first knows the file's size, so connecting and
        // requesting do not count as sending time. isValid() keeps later progress signals from
        // restarting it.
        QObject::connect(&receiver, &SyncMediaTransfer::progressChanged, [&] {
            if (!sinceHeader.isValid() && receiver.incomingSize() == size)
                sinceHeader.start();
        });
        QVERIFY(h.start());
        QVERIFY(QTest::qWaitFor([&] { return !h.secondary.ready.isEmpty() || !h.secondary.errors.isEmpty(); },
                                3 * kMediaWaitMs));
        QCOMPARE(h.secondary.errors, QStringList());
        QVERIFY(sinceHeader.isValid());
        const qint64 elapsedMs = sinceHeader.elapsed();
        // Both rows come to 2500 ms, for example 2621440 * 1000 / 1048576. The check accepts 80
        // percent of that, so a transfer that takes less than 2000 ms fails. Multiplying both
        // sides keeps the comparison in integers.
        const qint64 leastMs = size * 1000 / bytesPerSecond;
        QVERIFY2(elapsedMs * 10 >= leastMs * 8,
                 qPrintable(QString("%1 bytes in %2 ms at %3 bytes/s").arg(size).arg(elapsedMs).arg(bytesPerSecond)));
        QCOMPARE(fileSha256(h.copyOf(h.source("clip.bin"))), fileSha256(h.source("clip.bin")));
    }

    // The project is replaced while files are still to come: those it no longer holds leave the
    // queue, the incoming one is given up, and the new project's file comes next.
    void aReplacedProjectDropsItsQueuedFiles()
    {
        MediaHarness h;
        QStringList copies;
        for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) {
            QVERIFY(h.share(name, 10));
            copies << h.copyOf(h.source(name));
        }
        // The primary offers all four files, but the secondary's project starts with the first
        // three. One of them is requested at once, which leaves two in the queue.
        h.secondary.project = copies.mid(0, 3);
        h.scriptPrimary();
        SyncMediaTransfer& receiver = h.realSecondary();
        QVERIFY(h.start());
        QVERIFY(QTest::qWaitFor([&] { return h.primary.count("get") == 1; }, kMediaWaitMs));
        QCOMPARE(receiver.queuedCount(), 2);
        h.secondary.project = {copies.at(3)};
        receiver.scanMissing();
        // b.bin and c.bin are gone, and d.bin is not counted because it takes the place of the
        // abandoned a.bin at once.
        QCOMPARE(receiver.queuedCount(), 0);
        QVERIFY(QTest::qWaitFor([&] { return h.primary.count("get") == 2; }, kMediaWaitMs));
        QCOMPARE(h.primary.count("cancel"), 1);
        QList<RawMessage> asked;
        for (const RawMessage& m : std::as_const(h.primary.raw)) {
            if (m.type() == "get" || m.type() == "cancel")
                asked << m;
        }
        // The order matters: the cancel for a.bin has to go out before the get for d.bin, because
        // a sender still busy with a.bin would refuse the new request.
        QCOMPARE(asked.size(), 3);
        QCOMPARE(asked.at(0).message.value("path").toString(), MediaHarness::syncPathOf(h.source("a.bin")));
        QCOMPARE(asked.at(1).type(), QString("cancel"));
        QCOMPARE(asked.at(1).message.value("path").toString(), MediaHarness::syncPathOf(h.source("a.bin")));
        QCOMPARE(asked.at(2).message.value("path").toString(), MediaHarness::syncPathOf(h.source("d.bin")));
        QTest::qWait(200);
        QCOMPARE(h.primary.count("get"), 2);
        QCOMPARE(h.secondary.errors, QStringList());
    }

    // On such a folder both copy paths open the same file, whether the difference lies in the file
    // name or in a parent folder. Without a check the second transfer would overwrite the first
    // copy.
    void namesDifferingOnlyInCaseKeepTheFirstCopy_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("secondName");
        QTest::addColumn<bool>("twinLeaves");
        QTest::newRow("file names") << "Clip.bin" << "clip.BIN" << false;
        QTest::newRow("folder names") << "Media/clip.bin" << "media/clip.bin" << false;
        QTest::newRow("the first leaves the project") << "Clip.bin" << "clip.BIN" << true;
    }

    void namesDifferingOnlyInCaseKeepTheFirstCopy()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, secondName);
        QFETCH(bool, twinLeaves);
        CaseBlindFolder stick;
        if (!stick.isMounted())
            QSKIP(qPrintable("no case-blind file system here: " + stick.problem()));
        MediaHarness h;
        // The root has to be changed before share() and copyOf(), which build the copy paths from
        // it.
        h.secondary.root = stick.path() + "/sync";
        QVERIFY(h.share(firstName, 3000));
        QVERIFY(h.share(secondName, 2000));
        h.realPrimary();
        SyncMediaTransfer& receiver = h.realSecondary();
        SyncTransferLimits limits = MediaHarness::fastLimits();
        limits.freeSpaceReserveBytes = 0;  // a small stick
        receiver.setLimits(limits);
        const QString first = h.copyOf(h.source(firstName));
        const QString second = h.copyOf(h.source(secondName));
        QVERIFY(h.start());
        QVERIFY(QTest::qWaitFor([&] { return h.secondary.ready.size() + h.secondary.errors.size() >= 2; },
                                kMediaWaitMs));
        QCOMPARE(h.secondary.ready, QStringList{first});
        QCOMPARE(h.secondary.errors.size(), 1);
        QVERIFY(h.secondary.errors.first().startsWith(second + "|"));
        QVERIFY(h.secondary.lastError().contains("letter case"));
        QCOMPARE(fileSha256(first), fileSha256(h.source(firstName)));
        // Told once: later scans neither ask for it nor take the other copy for it.
        for (int i = 0; i < 3; ++i)
            receiver.scanMissing();
        // The second file is set aside as waiting: neither queued nor incoming, and not reported
        // again, although its path seems to exist on this folder.
        QCOMPARE(receiver.waitingCount(), 1);
        QCOMPARE(receiver.queuedCount(), 0);
        QVERIFY(!receiver.hasIncoming());
        QCOMPARE(h.secondary.errors.size(), 1);
        if (!twinLeaves)
            return;
        // Both projects list the files in the order they were shared, so the first entry is the
        // one whose copy holds the name. Once it is gone, the second file may take that name.
        h.primary.project.removeFirst();
        h.secondary.project.removeFirst();
        receiver.scanMissing();  // as the changed project brings
        // The file set aside may only be tried again after the retry delay, so the wait covers
        // that delay plus an ordinary transfer.
        QVERIFY(QTest::qWaitFor([&] { return h.secondary.ready.size() == 2; },
                                SyncMediaTransfer::kRetryDelayMs + kMediaWaitMs));
        QCOMPARE(h.secondary.ready.last(), second);
        QCOMPARE(fileSha256(second), fileSha256(h.source(secondName)));
        QCOMPARE(h.secondary.errors.size(), 1);
    }

    // The link is never started, so nothing is requested and the queue shows just what the scan
    // chose. Of the eight entries two remain: x.mov, counted once, and the file below UNC.
    void scanQueuesOnlyTheOtherMachinesMissingFiles()
    {
        QTemporaryDir temp;
        SyncLink link;
        MediaSide side;
        side.root = temp.filePath("sync");
        const QString present = side.root + "/primary/ROOT/media/present.mov";
        QVERIFY(writeRandomFile(present, 1));
        side.project = QStringList{
            temp.filePath("outside/a.mov"),              // outside the sync folder
            side.root + "/secondary/ROOT/media/own.mov", // this machine's own role folder
            side.root + "/notes/c.mov",                  // not the copy layout
            side.root + "/primary/media/d.mov",          // no folder tail
            present,                                     // already there
            side.root + "/primary/ROOT/media/x.mov",
            side.root + "/primary/ROOT/media/x.mov",     // twice
            side.root + "/primary/UNC/nas/share/y.mov",
        };
        SyncMediaTransfer::Hooks hooks;
        // The hooks read side through references, so a later change to the root or the project
        // takes effect at the next scan.
        hooks.syncRoot = [&] { return side.root; };
        hooks.projectFiles = [&] { return side.project; };
        SyncMediaTransfer transfer(link, hooks);
        transfer.setRole(SyncRole::Secondary);
        QSignalSpy progress(&transfer, &SyncMediaTransfer::progressChanged);
        transfer.scanMissing();
        QCOMPARE(transfer.queuedCount(), 2);
        // One signal for the whole scan, not one per queued file.
        QCOMPARE(progress.count(), 1);
        transfer.scanMissing();
        QCOMPARE(transfer.queuedCount(), 2);
        transfer.stop();
        QCOMPARE(transfer.queuedCount(), 0);
        // stop() has already emptied the queue, so the 0 after this scan means that without a sync
        // folder nothing is queued, although the project still lists the files.
        side.root.clear();
        transfer.scanMissing();
        QCOMPARE(transfer.queuedCount(), 0);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncMediaTransfer)
#include "tst_syncmediatransfer.moc"
