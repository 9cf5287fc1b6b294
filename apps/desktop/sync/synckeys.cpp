#include "sync/synckeys.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>

namespace plovis::sync {
namespace {

// Fixed in the build and the same on both machines; they never travel on the wire.
constexpr char kKeySalt[] = "OrvaneSyncSalt1";      // 15 bytes
constexpr char kSessionLabel[] = "OrvaneSession01"; // 15 bytes
constexpr char kUdpLabel[] = "OrvaneUdp01";         // 11 bytes
static_assert(sizeof kKeySalt - 1 == 15 && sizeof kSessionLabel - 1 == 15 && sizeof kUdpLabel - 1 == 11);

const unsigned char* bytesOf(QByteArrayView view)
{
    return reinterpret_cast<const unsigned char*>(view.data());
}

} // namespace

SyncSecret pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations, int length)
{
    if (length <= 0 || iterations <= 0)
        return {};
    SyncSecret key = SyncSecret::zeroed(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), bytesOf(salt), int(salt.size()), iterations,
                          EVP_sha256(), length, key.data()) != 1)
        return {};
    return key;
}

SyncSecret hmacSha256(QByteArrayView key, QByteArrayView message)
{
    SyncSecret mac = SyncSecret::zeroed(32);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), bytesOf(message), size_t(message.size()), mac.data(), &length)
        || length != 32)
        return {};
    return mac;
}

SyncSecret deriveSyncKey(const QString& passPhrase)
{
    QByteArray utf8 = passPhrase.toUtf8();
    if (utf8.isEmpty())
        return {};
    SyncSecret key = pbkdf2HmacSha256(utf8, QByteArrayView(kKeySalt, 15), kSyncKeyIterations, kSyncKeyBytes);
    OPENSSL_cleanse(utf8.data(), size_t(utf8.size()));
    return key;
}

SyncSecret deriveSessionKey(const SyncSecret& longTermKey, const QByteArray& initiatorNonce,
                            const QByteArray& responderNonce)
{
    if (longTermKey.size() != kSyncKeyBytes || initiatorNonce.size() != kSyncNonceBytes
        || responderNonce.size() != kSyncNonceBytes)
        return {};
    unsigned char message[15 + 2 * kSyncNonceBytes];
    std::memcpy(message, kSessionLabel, 15);
    std::memcpy(message + 15, initiatorNonce.constData(), kSyncNonceBytes);
    std::memcpy(message + 15 + kSyncNonceBytes, responderNonce.constData(), kSyncNonceBytes);
    return hmacSha256(longTermKey.view(), QByteArrayView(message, sizeof message));
}

SyncSecret deriveUdpKey(const SyncSecret& sessionKey)
{
    if (sessionKey.isEmpty())
        return {};
    return hmacSha256(sessionKey.view(), QByteArrayView(kUdpLabel, 11));
}

QString syncKeyFingerprint(const SyncSecret& key)
{
    if (key.isEmpty())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(key.data(), size_t(key.size()), digest, &length, EVP_sha256(), nullptr) != 1 || length < 4)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), 4).toHex().toUpper());
}

} // namespace plovis::sync
