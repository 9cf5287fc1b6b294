#include "sync/aesgcmcontext.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

namespace plovis::sync {

AesGcmContext::AesGcmContext(Direction direction)
    : direction(direction)
    , context(EVP_CIPHER_CTX_new())
{
}

AesGcmContext::~AesGcmContext()
{
    // Frees and wipes the key schedule.
    EVP_CIPHER_CTX_free(context);
}

bool AesGcmContext::setKey(const unsigned char* key, qsizetype size)
{
    clearKey();
    if (!context || !key || size != kKeyBytes)
        return false;
    const bool sealing = direction == Direction::Seal;
    const auto init = sealing ? EVP_EncryptInit_ex : EVP_DecryptInit_ex;
    keyed = init(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
        && init(context, nullptr, nullptr, key, nullptr) == 1;
    if (!keyed)
        clearKey();
    return keyed;
}

void AesGcmContext::clearKey()
{
    if (context)
        EVP_CIPHER_CTX_reset(context);
    keyed = false;
}

bool AesGcmContext::seal(const unsigned char* nonce, const unsigned char* aad, int aadSize, const unsigned char* in,
                         int size, unsigned char* out, unsigned char* tag)
{
    if (!keyed || direction != Direction::Seal || size < 0 || aadSize < 0)
        return false;
    int written = 0;
    int finalBytes = 0;
    return EVP_EncryptInit_ex(context, nullptr, nullptr, nullptr, nonce) == 1
        && (aadSize == 0 || EVP_EncryptUpdate(context, nullptr, &written, aad, aadSize) == 1)
        && (size == 0 || EVP_EncryptUpdate(context, out, &written, in, size) == 1)
        && EVP_EncryptFinal_ex(context, out + (size == 0 ? 0 : written), &finalBytes) == 1
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
}

bool AesGcmContext::open(const unsigned char* nonce, const unsigned char* aad, int aadSize, const unsigned char* in,
                         int size, unsigned char* out, const unsigned char* tag)
{
    if (!keyed || direction != Direction::Open || size < 0 || aadSize < 0)
        return false;
    unsigned char expected[kTagBytes];
    std::memcpy(expected, tag, kTagBytes);
    int written = 0;
    int finalBytes = 0;
    const bool ok = EVP_DecryptInit_ex(context, nullptr, nullptr, nullptr, nonce) == 1
        && (aadSize == 0 || EVP_DecryptUpdate(context, nullptr, &written, aad, aadSize) == 1)
        && (size == 0 || EVP_DecryptUpdate(context, out, &written, in, size) == 1)
        && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, kTagBytes, expected) == 1
        && EVP_DecryptFinal_ex(context, out + (size == 0 ? 0 : written), &finalBytes) == 1;
    // Bytes that failed the tag are never handed out.
    if (!ok && size > 0)
        OPENSSL_cleanse(out, size_t(size));
    return ok;
}

} // namespace plovis::sync
