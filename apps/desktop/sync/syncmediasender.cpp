/*
 * Hands out one local file in consecutive pieces and hashes those same pieces: open fixes the
 * size, each read moves the offset by what it really got, and drop returns to the empty state.
 */
#include "sync/syncmediasender.h"

#include "platform/files/regularfiles.h"

namespace plovis::sync {

bool SyncMediaSender::open(const QString& syncPathIn, const QString& localPath)
{
    auto opened = std::make_unique<QFile>();
    if (!platform::openRegularFileNoFollow(*opened, localPath, nullptr))
        return false;
    drop();
    file = std::move(opened);
    sending = true;
    outgoingSyncPath = syncPathIn;
    outgoingSize = file->size();
    return true;
}

QByteArray SyncMediaSender::read(qint64 maxBytes)
{
    // With size 300000 and offset 262144, a maxBytes of 262144 is cut to 37856.
    const qint64 wanted = qMin(maxBytes, outgoingSize - outgoingOffset);
    if (!sending || wanted <= 0)
        return {};
    const QByteArray bytes = file->read(wanted);
    digest.add(bytes);
    outgoingOffset += bytes.size();
    return bytes;
}

QString SyncMediaSender::digestHex()
{
    return digest.hexDigest();
}

void SyncMediaSender::drop()
{
    file.reset();
    sending = false;
    outgoingSyncPath.clear();
    outgoingSize = 0;
    outgoingOffset = 0;
    digest.reset();
}

} // namespace plovis::sync
