#pragma once

// Protection of small secrets (passwords) for the current user, so that they never sit in a
// settings file in the clear. The secret is sealed with AES-256-GCM under a random 32-byte key
// kept in a file of its own in the application data folder: linked in place whole, mode 0600,
// and on every read checked to be a regular file of this user, unreadable to others and exactly
// 32 bytes long. There is no built-in key: without the key file nothing can be unsealed.
// Any thread; the key file is read on each call.

#include <QByteArray>
#include <QString>

namespace plovis::platform {

// Prefix of every sealed text, so that readers can tell it from a plain value.
inline constexpr char kSealedSecretPrefix[] = "sealed1:";

// The sealed form: the prefix and base64 of nonce (12 bytes), cipher text and tag (16 bytes).
// Creates the key file on first use. Empty with the reason on failure.
QString sealUserSecret(const QByteArray& plain, QString* error);

// True when the text has the sealed form's prefix.
bool isSealedUserSecret(const QString& text);

// The plain secret of a sealed text; false with the reason when the key file is missing or
// unsafe, the text is malformed or the tag does not match (another user's or a changed text).
bool unsealUserSecret(const QString& sealed, QByteArray* plain, QString* error);

// The folder that holds the key file: the writable application data folder, or the folder set
// for tests. An empty folder restores the default.
QString userSecretKeyFolder();
void setUserSecretKeyFolder(const QString& folder);

// File name of the key inside that folder.
inline constexpr char kUserSecretKeyFileName[] = "user-secret.key";

} // namespace plovis::platform
