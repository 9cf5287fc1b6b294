#pragma once

// The key schedule of the sync link: the long-term key from the operator's pass phrase, the
// session key of one channel and the heartbeat key of one connection, and the short check
// value the settings page shows. Re-entrant free functions on OpenSSL libcrypto; no logging.

#include "sync/syncsecret.h"

#include <QByteArray>
#include <QString>

namespace plovis::sync {

inline constexpr int kSyncKeyIterations = 200000;
inline constexpr int kSyncKeyBytes = 32;
inline constexpr int kSyncNonceBytes = 32;

// PBKDF2-HMAC-SHA256 of the password bytes; empty on failure or for length 0 or less.
SyncSecret pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, int iterations, int length);

// HMAC-SHA256 of the message under the key (32 bytes); empty on failure.
SyncSecret hmacSha256(QByteArrayView key, QByteArrayView message);

// The 32-byte long-term key of the UTF-8 pass phrase (the fixed salt, 200000 iterations);
// empty for an empty pass phrase or on failure. Takes about a tenth of a second: only when
// the operator sets a pass phrase, never per connection.
SyncSecret deriveSyncKey(const QString& passPhrase);

// The session key: HMAC-SHA256 under the long-term key of the session label, the initiator's
// nonce and the responder's nonce; empty unless all three are 32 bytes.
SyncSecret deriveSessionKey(const SyncSecret& longTermKey, const QByteArray& initiatorNonce,
                            const QByteArray& responderNonce);

// The heartbeat key: HMAC-SHA256 under the session key of the heartbeat label; empty for an
// empty session key.
SyncSecret deriveUdpKey(const SyncSecret& sessionKey);

// The first 4 bytes of the key's SHA-256 as 8 upper-case hexadecimal digits; "" for no key.
QString syncKeyFingerprint(const SyncSecret& key);

} // namespace plovis::sync
