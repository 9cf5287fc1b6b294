#include "addonidentity.h"
#include "libs/digest/sha256stream.h"

QString sha256Hex(const QByteArray& bytes)
{
    plovis::Sha256Stream stream;
    stream.add(bytes.constData(), bytes.size());
    return stream.hexDigest();
}
