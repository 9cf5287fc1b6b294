#include "sha256stream_p.h"

#include <openssl/evp.h>

namespace addondigest {

struct Sha256Stream::Context {
    EVP_MD_CTX* digest = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(digest); }
};

Sha256Stream::Sha256Stream() : m_context(std::make_unique<Context>())
{
    m_ok = m_context->digest && EVP_DigestInit_ex(m_context->digest, EVP_sha256(), nullptr) == 1;
}

Sha256Stream::~Sha256Stream() = default;

bool Sha256Stream::add(const char* data, qsizetype size)
{
    m_ok = m_ok && (size == 0 || EVP_DigestUpdate(m_context->digest, data, static_cast<size_t>(size)) == 1);
    return m_ok;
}

QString Sha256Stream::hexDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    m_ok = m_ok && EVP_DigestFinal_ex(m_context->digest, digest, &length) == 1 && length == 32;
    if (!m_ok)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 32).toHex());
}

} // namespace addondigest
