// The wire format of a channel: the sync message (length, compact JSON object, byte tail) and
// the cutting of the TCP stream into records, with the small limit before the handshake ends.

#include "sync/syncmessage.h"
#include "sync/syncrecordreader.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QtEndian>
#include <QTest>

using namespace plovis::sync;

namespace {

// Big-endian prefix of both layers: the JSON length inside a message and the record length on the
// stream. A length of 19 becomes 00 00 00 13.
QByteArray lengthBytes(quint32 length)
{
    QByteArray out(4, Qt::Uninitialized);
    qToBigEndian<quint32>(length, out.data());
    return out;
}

// The prefix counts the frame alone, not its own four bytes, so a 38-byte frame takes 42 bytes of
// the stream.
QByteArray record(const QByteArray& frame)
{
    return lengthBytes(quint32(frame.size())) + frame;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// it is named after, which runs once per row and reads its columns with QFETCH.
class TestSyncMessage : public QObject
{
    Q_OBJECT

private slots:
    void encodesCompactJsonAndTail()
    {
        const QJsonObject object{{"type", "op"}, {"n", 3}};
        // The size is given because the tail starts with a zero byte: without it the literal would
        // be read as an empty C string.
        const QByteArray tail("\x00\x01\x02", 3);
        const QByteArray encoded = encodeSyncMessage(object, tail);
        // QJsonObject keeps its keys sorted, so "n" comes before "type" although the object was
        // built the other way round. The text is 19 bytes long.
        const QByteArray json("{\"n\":3,\"type\":\"op\"}");
        QCOMPARE(encoded, lengthBytes(quint32(json.size())) + json + tail);

        QJsonObject decoded;
        QByteArray decodedTail;
        QVERIFY(decodeSyncMessage(encoded, &decoded, &decodedTail));
        QCOMPARE(decoded, object);
        QCOMPARE(decodedTail, tail);
    }

    void refusesBrokenMessages_data()
    {
        QTest::addColumn<QByteArray>("plaintext");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("three bytes") << QByteArray("\0\0\0", 3);
        // The prefix promises three bytes and only two follow.
        QTest::newRow("length beyond the bytes") << lengthBytes(3) + QByteArray("{}");
        // Adding the four prefix bytes in 32 bits would wrap 0xffffffff to 3, which is less than
        // the six bytes present, so the bounds check has to survive the overflow.
        QTest::newRow("length near 2^32") << lengthBytes(0xffffffffu) + QByteArray("{}");
        QTest::newRow("not JSON") << lengthBytes(3) + QByteArray("{x}");
        // This is valid JSON with a matching length, but a message must be an object.
        QTest::newRow("array") << lengthBytes(2) + QByteArray("[]");
        QTest::newRow("no JSON at all") << lengthBytes(0) + QByteArray("tail");
    }

    void refusesBrokenMessages()
    {
        QFETCH(QByteArray, plaintext);
        // Both outputs start with recognisable values, because a refused message must leave the
        // caller's variables as they were, with no half-decoded result.
        QJsonObject message{{"kept", true}};
        QByteArray tail("kept");
        QVERIFY(!decodeSyncMessage(plaintext, &message, &tail));
        QCOMPARE(message, QJsonObject({{"kept", true}}));
        QCOMPARE(tail, QByteArray("kept"));
    }

    void purposesAndFrameTypes()
    {
        QCOMPARE(syncFrameType(SyncChannelPurpose::Control), 'C');
        QCOMPARE(syncFrameType(SyncChannelPurpose::Media), 'M');
        QCOMPARE(syncPurposeName(SyncChannelPurpose::Control), QString("control"));
        QCOMPARE(syncPurposeName(SyncChannelPurpose::Media), QString("media"));
    }

    // Any split of the stream gives the same records in the same order, whether the pieces are
    // appended or read from the socket straight into the buffer.
    void reassemblesAtAnySplit_data()
    {
        QTest::addColumn<bool>("fromDevice");
        QTest::newRow("appended") << false;
        QTest::newRow("read from the device") << true;
    }
    void reassemblesAtAnySplit()
    {
        QFETCH(bool, fromDevice);
        QList<QByteArray> frames;
        QByteArray stream;
        for (int i = 1; i <= 20; ++i) {
            // Sizes run from 1 to 300 and are never 0, which the reader refuses: i = 8 gives 296 +
            // 1 = 297, i = 9 gives 33 + 1 = 34. Each frame has its own letter, so a lost or
            // swapped one shows in the comparison.
            frames.append(QByteArray(i * 37 % 300 + 1, char('a' + i)));
            stream += record(frames.last());
        }
        // The fixed seed repeats the same splits on every run, so a failure can be reproduced.
        QRandomGenerator generator(86);
        for (int round = 0; round < 50; ++round) {
            SyncRecordReader reader;
            QList<QByteArray> got;
            qsizetype at = 0;
            while (at < stream.size()) {
                // Round 0 feeds single bytes and so cuts inside every length prefix; later rounds
                // take 1 to 399 bytes, as the upper bound is exclusive.
                const qsizetype chunk = round == 0 ? 1 : generator.bounded(1, 400);
                if (fromDevice) {
                    // The device holds less than is asked for: only what it has is kept.
                    QByteArray piece = stream.mid(at, chunk);
                    QBuffer device(&piece);
                    QVERIFY(device.open(QIODevice::ReadOnly));
                    QCOMPARE(reader.appendFrom(device, chunk + 100), qint64(piece.size()));
                } else {
                    reader.append(stream.mid(at, chunk));
                }
                at += chunk;
                QByteArray frame;
                // One piece can complete several records, so the reader is drained before the next
                // piece arrives.
                while (reader.next(&frame) == SyncRecordReader::Result::Record)
                    got.append(frame);
                // What stays after draining is an unfinished record of at most 300 bytes and its
                // prefix; the 400 is slack for one chunk. Growth past this would mean that
                // consumed records are kept.
                QVERIFY(reader.bufferedBytes() < 4 + 300 + 400);
            }
            QCOMPARE(got, frames);
            QCOMPARE(reader.bufferedBytes(), 0);
        }
    }

    void recordLengthLimits_data()
    {
        QTest::addColumn<bool>("afterHandshake");
        QTest::addColumn<quint32>("length");
        QTest::addColumn<bool>("valid");
        QTest::newRow("0 during the handshake") << false << 0u << false;
        QTest::newRow("4096 during the handshake") << false << 4096u << true;
        QTest::newRow("4097 during the handshake") << false << 4097u << false;
        // The same length is accepted once the limit has been raised, as a later row shows.
        QTest::newRow("16777216 during the handshake") << false << 16777216u << false;
        QTest::newRow("0 after") << true << 0u << false;
        QTest::newRow("1 after") << true << 1u << true;
        QTest::newRow("16777216 after") << true << 16777216u << true;
        QTest::newRow("16777217 after") << true << 16777217u << false;
        QTest::newRow("2^32-1 after") << true << 0xffffffffu << false;
    }

    // The length alone decides: a refused record is refused before its bytes arrive.
    void recordLengthLimits()
    {
        QFETCH(bool, afterHandshake);
        QFETCH(quint32, length);
        QFETCH(bool, valid);
        SyncRecordReader reader;
        // A new reader starts with the small limit; the larger one has to be set explicitly.
        if (afterHandshake)
            reader.setMaxRecordBytes(SyncRecordReader::kMaxRecordBytes);
        reader.append(lengthBytes(length));
        QByteArray frame;
        const SyncRecordReader::Result result = reader.next(&frame);
        if (!valid) {
            QCOMPARE(result, SyncRecordReader::Result::Invalid);
            // A refusal is final: the buffer is emptied, both ways of adding bytes fail and next()
            // repeats Invalid, since the start of a following record can no longer be found.
            QCOMPARE(reader.bufferedBytes(), 0);
            QVERIFY(!reader.append("more"));
            QByteArray more("more");
            QBuffer device(&more);
            QVERIFY(device.open(QIODevice::ReadOnly));
            QCOMPARE(reader.appendFrom(device, 4), qint64(-1));
            QCOMPARE(reader.next(&frame), SyncRecordReader::Result::Invalid);
            return;
        }
        // An allowed length without its bytes only waits; the record comes out once exactly that
        // many bytes have been added.
        QCOMPARE(result, SyncRecordReader::Result::NeedMore);
        reader.append(QByteArray(qsizetype(length), 'x'));
        QCOMPARE(reader.next(&frame), SyncRecordReader::Result::Record);
        QCOMPARE(frame.size(), qsizetype(length));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncMessage)
#include "tst_syncmessage.moc"
