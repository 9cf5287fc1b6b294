#include "sync/syncrandom.h"

#include <openssl/rand.h>

namespace plovis::sync {
namespace {

class SystemRandom final : public SyncRandomSource
{
public:
    bool fill(unsigned char* out, int count) override { return RAND_bytes(out, count) == 1; }
};

} // namespace

SyncRandomSource& systemSyncRandom()
{
    static SystemRandom source;
    return source;
}

QByteArray randomBytes(int count, SyncRandomSource& source)
{
    if (count <= 0)
        return {};
    QByteArray bytes(count, Qt::Uninitialized);
    if (!source.fill(reinterpret_cast<unsigned char*>(bytes.data()), count))
        return {};
    return bytes;
}

} // namespace plovis::sync
