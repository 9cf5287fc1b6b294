#pragma once

// Seals and opens the frames of the sync link with AES-256-GCM:
//   "ORS1" | type (1) | sender id (u32 BE) | counter (u64 BE) | ciphertext (n) | tag (16)
// The nonce is the sender id and the counter; the 17 header bytes are authenticated. Both
// machines use the same key in both directions, so each cipher draws a random sender id and
// refuses frames that carry its own, and a per-sender window of 64 counters refuses replays.
//
// The counter starts at a random 63-bit value on every setKey, not at 0: the handshake ciphers
// of every connection are keyed with the same long-term key, and counters starting at 0 would
// repeat a nonce after about 2^16 handshakes (a repeated GCM nonce leaks the plaintext and the
// authentication key). The receiver accepts any first counter, so peers need no change.
//
// Owned by value by one user and used on that user's thread only; no lock, no logging, no
// signals: every failure is a return value.

#include "sync/aesgcmcontext.h"
#include "sync/syncrandom.h"
#include "sync/syncsecret.h"

#include <QByteArray>
#include <QHash>

#include <optional>

namespace plovis::sync {

class FrameCipher
{
public:
    static constexpr char kHandshakeFrame = 'H';
    static constexpr char kControlFrame = 'C';
    static constexpr char kMediaFrame = 'M';
    static constexpr char kHeartbeatFrame = 'U';
    static constexpr int kHeaderBytes = 17;
    static constexpr int kTagBytes = AesGcmContext::kTagBytes;
    static constexpr int kOverheadBytes = kHeaderBytes + kTagBytes;
    static constexpr int kKeyBytes = AesGcmContext::kKeyBytes;
    // The largest frame: a TCP record of the link holds at most 16 MiB.
    static constexpr int kMaxFrameBytes = 16 * 1024 * 1024;
    static constexpr int kMaxPlaintextBytes = kMaxFrameBytes - kOverheadBytes;
    // Senders remembered per key; frames of further senders are refused (each one needs the key).
    static constexpr int kMaxSenders = 256;

    // The source draws the sender id and the first counter; it must outlive the cipher.
    explicit FrameCipher(SyncRandomSource& random = systemSyncRandom());
    FrameCipher(const FrameCipher&) = delete;
    FrameCipher& operator=(const FrameCipher&) = delete;

    // Installs a 32-byte key with a fresh sender id, first counter and no replay windows. False
    // (and keyless) for another size, an OpenSSL failure or a failing random source: without
    // random values nonces could repeat.
    bool setKey(const SyncSecret& key);
    // Wipes the key and drops the replay windows.
    void clearKey();
    bool hasKey() const;

    // The sealed frame (plaintext size + 33 bytes); empty without a key, for a plaintext above
    // kMaxPlaintextBytes or when encryption fails. Every call advances the counter.
    QByteArray seal(char type, const QByteArray& plaintext);
    // The plaintext of a frame of the expected type, or nothing: too short, wrong magic or type,
    // own sender id, tag mismatch, replayed or too old counter, no key.
    std::optional<QByteArray> open(char type, const QByteArray& frame);

    quint32 senderId() const { return ownSender; }
    // Frames sealed under the current key.
    quint64 sealedFrameCount() const { return sealed; }

private:
    struct ReplayWindow
    {
        quint64 highest = 0;
        quint64 bitmap = 0;  // bit k: counter highest - k was accepted
    };
    bool acceptCounter(quint32 sender, quint64 counter);

    SyncRandomSource* random;
    AesGcmContext sealContext{AesGcmContext::Direction::Seal};
    AesGcmContext openContext{AesGcmContext::Direction::Open};
    quint32 ownSender = 0;
    quint64 firstCounter = 0;
    quint64 sealed = 0;
    QHash<quint32, ReplayWindow> windows;
};

} // namespace plovis::sync
