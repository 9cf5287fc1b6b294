#include "addonidentity.h"
#include "sha256stream_p.h"

QString sha256Hex(const QByteArray& bytes)
{
    addondigest::Sha256Stream stream;
    stream.add(bytes.constData(), bytes.size());
    return stream.hexDigest();
}
