#include "sync/syncsecret.h"

#include <openssl/crypto.h>

#include <cstring>
#include <utility>

namespace plovis::sync {

SyncSecret::SyncSecret(const void* data, qsizetype size)
{
    if (size <= 0 || !data)
        return;
    bytes = std::make_unique<unsigned char[]>(size_t(size));
    std::memcpy(bytes.get(), data, size_t(size));
    length = size;
}

SyncSecret SyncSecret::zeroed(qsizetype size)
{
    SyncSecret secret;
    if (size > 0) {
        secret.bytes = std::make_unique<unsigned char[]>(size_t(size));
        secret.length = size;
    }
    return secret;
}

SyncSecret::SyncSecret(const SyncSecret& other)
    : SyncSecret(other.bytes.get(), other.length)
{
}

SyncSecret& SyncSecret::operator=(const SyncSecret& other)
{
    if (this != &other) {
        SyncSecret copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SyncSecret::SyncSecret(SyncSecret&& other) noexcept
    : bytes(std::move(other.bytes))
    , length(std::exchange(other.length, 0))
{
}

SyncSecret& SyncSecret::operator=(SyncSecret&& other) noexcept
{
    if (this != &other) {
        clear();
        bytes = std::move(other.bytes);
        length = std::exchange(other.length, 0);
    }
    return *this;
}

SyncSecret::~SyncSecret()
{
    clear();
}

void SyncSecret::clear()
{
    if (bytes)
        OPENSSL_cleanse(bytes.get(), size_t(length));
    bytes.reset();
    length = 0;
}

bool SyncSecret::operator==(const SyncSecret& other) const
{
    if (length != other.length)
        return false;
    return length == 0 || CRYPTO_memcmp(bytes.get(), other.bytes.get(), size_t(length)) == 0;
}

} // namespace plovis::sync
