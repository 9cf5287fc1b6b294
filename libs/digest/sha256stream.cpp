#include "libs/digest/sha256stream.h"

#include <openssl/evp.h>

namespace plovis {

struct Sha256Stream::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

Sha256Stream::Sha256Stream() : m_context(std::make_unique<Context>())
{
    reset();
}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::reset()
{
    m_ok = m_context->digest && EVP_DigestInit_ex(m_context->digest, EVP_sha256(), nullptr) == 1;
}

bool Sha256Stream::add(const char* data, qsizetype size)
{
    m_ok = m_ok && (size <= 0 || EVP_DigestUpdate(m_context->digest, data, static_cast<size_t>(size)) == 1);
    return m_ok;
}

QByteArray Sha256Stream::result() const
{
    if (!m_ok)
        return {};
    // Finishing a copy leaves the running state as it was.
    EVP_MD_CTX* copy = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool done = copy && EVP_MD_CTX_copy_ex(copy, m_context->digest) == 1
        && EVP_DigestFinal_ex(copy, digest, &length) == 1 && length == 32;
    EVP_MD_CTX_free(copy);
    return done ? QByteArray(reinterpret_cast<const char*>(digest), 32) : QByteArray();
}

QString Sha256Stream::hexDigest() const
{
    return QString::fromLatin1(result().toHex());
}

} // namespace plovis
