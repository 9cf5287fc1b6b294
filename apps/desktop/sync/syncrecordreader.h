#pragma once

// Cuts the TCP byte stream of a channel into records: a u32 big-endian length L, then L bytes
// of one sealed frame. L must be 1 to the current limit; a larger or zero length is a broken
// stream. The limit is small until the handshake ends (its messages are under 300 bytes), so a
// peer that has not authenticated cannot make the channel buffer a 16 MiB record; a length is
// refused as soon as its four bytes are in, before any of the record is kept.
// Owned by one channel, used on its thread.

#include <QByteArray>

class QIODevice;

namespace plovis::sync {

class SyncRecordReader
{
public:
    static constexpr qsizetype kMaxRecordBytes = 16 * 1024 * 1024;
    static constexpr qsizetype kMaxHandshakeRecordBytes = 4096;

    enum class Result { Record, NeedMore, Invalid };

    // Starts with the handshake limit.
    SyncRecordReader() = default;

    // The largest record accepted from now on, 1 to kMaxRecordBytes.
    void setMaxRecordBytes(qsizetype bytes);
    qsizetype maxRecordBytes() const { return limit; }

    // Appends received bytes; false (and nothing kept) once the stream is invalid. The caller
    // appends in bounded chunks and cuts records between them, so the buffer stays below the
    // limit plus one chunk.
    bool append(const QByteArray& bytes);
    // The same with at most maxBytes read from the device straight into the buffer; the bytes
    // read (0 when none wait), -1 once the stream is invalid or the read failed.
    qint64 appendFrom(QIODevice& device, qint64 maxBytes);

    // The next complete record into *frame; NeedMore while it is incomplete; Invalid (for good)
    // on a length of 0 or above the limit.
    Result next(QByteArray* frame);

    qsizetype bufferedBytes() const { return buffer.size() - consumed; }
    void clear();

private:
    void compact();
    // Emptied, keeping its memory up to kKeptCapacity so the next records need no new one.
    void empty();
    static constexpr qsizetype kKeptCapacity = 1024 * 1024;

    QByteArray buffer;
    qsizetype consumed = 0;  // bytes at the front already handed out
    qsizetype limit = kMaxHandshakeRecordBytes;
    bool invalid = false;
};

} // namespace plovis::sync
