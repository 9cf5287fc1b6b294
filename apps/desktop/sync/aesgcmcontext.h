#pragma once

// One direction of AES-256-GCM with a 96-bit nonce on OpenSSL's EVP interface: keyed once, then
// each seal or open only sets the nonce, so the key schedule is built once per key. The frame
// cipher holds one for sealing and one for opening; the known-answer tests drive it directly.
// One thread at a time; not copyable.

#include <QtGlobal>

#include <cstddef>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace plovis::sync {

class AesGcmContext
{
public:
    static constexpr int kKeyBytes = 32;
    static constexpr int kNonceBytes = 12;
    static constexpr int kTagBytes = 16;

    enum class Direction { Seal, Open };

    explicit AesGcmContext(Direction direction);
    ~AesGcmContext();
    AesGcmContext(const AesGcmContext&) = delete;
    AesGcmContext& operator=(const AesGcmContext&) = delete;

    // Installs a 32-byte key; false (and keyless) on any other size or an OpenSSL failure.
    bool setKey(const unsigned char* key, qsizetype size);
    // Wipes the key schedule.
    void clearKey();
    bool hasKey() const { return keyed; }

    // size bytes from in to out (which may be the same buffer), the tag written to tag.
    bool seal(const unsigned char* nonce, const unsigned char* aad, int aadSize, const unsigned char* in, int size,
              unsigned char* out, unsigned char* tag);
    // The reverse; false when the tag does not match (out then holds no usable bytes).
    bool open(const unsigned char* nonce, const unsigned char* aad, int aadSize, const unsigned char* in, int size,
              unsigned char* out, const unsigned char* tag);

private:
    Direction direction;
    EVP_CIPHER_CTX* context = nullptr;
    bool keyed = false;
};

} // namespace plovis::sync
