#include "sync/syncsha256.h"

#include <openssl/evp.h>

namespace plovis::sync {

struct SyncSha256::Context
{
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    bool ok = false;
    ~Context() { EVP_MD_CTX_free(digest); }
};

SyncSha256::SyncSha256()
    : context(new Context)
{
    reset();
}

SyncSha256::~SyncSha256()
{
    delete context;
}

void SyncSha256::reset()
{
    context->ok = context->digest && EVP_DigestInit_ex(context->digest, EVP_sha256(), nullptr) == 1;
}

void SyncSha256::addData(const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        context->ok = context->ok && EVP_DigestUpdate(context->digest, bytes.constData(), size_t(bytes.size())) == 1;
}

QByteArray SyncSha256::result() const
{
    if (!context->ok)
        return {};
    // Finishing a copy leaves the running state as it was.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool done = copy && EVP_MD_CTX_copy_ex(copy, context->digest) == 1
        && EVP_DigestFinal_ex(copy, digest, &length) == 1 && length == 32;
    EVP_MD_CTX_free(copy);
    return done ? QByteArray(reinterpret_cast<const char*>(digest), 32) : QByteArray();
}

} // namespace plovis::sync
