// libFuzzer target: the TCP stream of a channel cut into records. The first byte chooses the
// handshake limit or the established one, the next bytes the split points, the rest is the
// stream. Whatever the bytes and the splits: the records cut are exactly the stream's records in
// order, none exceeds the limit, the buffer stays within one record and one chunk, and once a
// length is refused nothing more is accepted. Each record is also decoded as a sync message.

#include "sync/syncmessage.h"
#include "sync/syncrecordreader.h"

#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace plovis::sync;

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "sync records fuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const bool established = data[0] & 1;
    const std::uint8_t* splits = data + 1;
    constexpr std::size_t kSplitBytes = 4;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1 + kSplitBytes), qsizetype(size - 1 - kSplitBytes));

    SyncRecordReader reader;
    // The established limit is scaled down so that the fuzzer reaches it with small inputs;
    // the arithmetic is the same.
    const qsizetype limit = established ? 1024 : SyncRecordReader::kMaxHandshakeRecordBytes;
    reader.setMaxRecordBytes(limit);

    qsizetype fed = 0, expected = 0;
    bool invalid = false;
    int splitIndex = 0;
    while (fed < stream.size() && !invalid) {
        const qsizetype chunk = qMin<qsizetype>(stream.size() - fed, 1 + splits[splitIndex++ % kSplitBytes] % 97);
        if (!reader.append(stream.mid(fed, chunk)))
            fail("append refused before the stream was invalid");
        fed += chunk;
        for (;;) {
            QByteArray frame;
            const SyncRecordReader::Result result = reader.next(&frame);
            if (result == SyncRecordReader::Result::NeedMore)
                break;
            if (result == SyncRecordReader::Result::Invalid) {
                const quint32 length = qFromBigEndian<quint32>(stream.constData() + expected);
                if (length != 0 && qsizetype(length) <= limit)
                    fail("a valid length was refused");
                invalid = true;
                break;
            }
            const quint32 length = qFromBigEndian<quint32>(stream.constData() + expected);
            if (length == 0 || qsizetype(length) > limit || frame.size() != qsizetype(length))
                fail("record of the wrong length");
            if (frame != stream.mid(expected + 4, qsizetype(length)))
                fail("record differs from the stream");
            expected += 4 + qsizetype(length);
            QJsonObject message;
            QByteArray tail;
            if (decodeSyncMessage(frame, &message, &tail) && tail.size() > frame.size())
                fail("tail larger than the record");
        }
        if (reader.bufferedBytes() > limit + 4 + 97)
            fail("buffer beyond one record and one chunk");
    }
    if (invalid && reader.append("x"))
        fail("append accepted after an invalid length");
    return 0;
}
