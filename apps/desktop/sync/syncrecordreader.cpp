#include "sync/syncrecordreader.h"

#include <QIODevice>
#include <QtEndian>

namespace plovis::sync {

void SyncRecordReader::setMaxRecordBytes(qsizetype bytes)
{
    limit = qBound<qsizetype>(1, bytes, kMaxRecordBytes);
}

void SyncRecordReader::compact()
{
    // Before growing, so the buffer never holds more than the records not yet cut.
    if (consumed > 0) {
        buffer.remove(0, consumed);
        consumed = 0;
    }
}

void SyncRecordReader::empty()
{
    if (buffer.capacity() > kKeptCapacity)
        buffer.clear();
    else
        buffer.resize(0);
    consumed = 0;
}

bool SyncRecordReader::append(const QByteArray& bytes)
{
    if (invalid)
        return false;
    compact();
    buffer.append(bytes);
    return true;
}

qint64 SyncRecordReader::appendFrom(QIODevice& device, qint64 maxBytes)
{
    if (invalid)
        return -1;
    compact();
    const qsizetype kept = buffer.size();
    buffer.resize(kept + qsizetype(qMax<qint64>(maxBytes, 0)));
    const qint64 read = device.read(buffer.data() + kept, maxBytes);
    buffer.resize(kept + qsizetype(qMax<qint64>(read, 0)));
    return read;
}

SyncRecordReader::Result SyncRecordReader::next(QByteArray* frame)
{
    if (invalid)
        return Result::Invalid;
    const qsizetype available = buffer.size() - consumed;
    if (available < 4)
        return Result::NeedMore;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData() + consumed);
    if (length == 0 || qsizetype(length) > limit) {
        invalid = true;
        buffer.clear();
        consumed = 0;
        return Result::Invalid;
    }
    if (available < 4 + qsizetype(length))
        return Result::NeedMore;
    if (frame)
        *frame = buffer.mid(consumed + 4, qsizetype(length));
    consumed += 4 + qsizetype(length);
    if (consumed == buffer.size())
        empty();
    return Result::Record;
}

void SyncRecordReader::clear()
{
    buffer.clear();
    consumed = 0;
    invalid = false;
}

} // namespace plovis::sync
