#pragma once

// The long-term link key at rest: derived from the pass phrase, protected for the current user
// and stored as base64 text under "sync/key" (a byte-array value). The pass phrase itself is
// never stored. A blob that another user, machine or key file made, a damaged text or a key of
// the wrong size reads as no key. GUI thread; each call opens the settings file for itself.

#include "sync/syncsecret.h"

#include <QByteArray>
#include <QString>

namespace plovis::sync {

// Protects key bytes for the current user; the store's seam for tests.
class SyncKeyProtector
{
public:
    virtual ~SyncKeyProtector() = default;
    // The protected blob; empty on failure.
    virtual QByteArray protect(const SyncSecret& key) = 0;
    // The key of a blob; empty when it cannot be opened here.
    virtual SyncSecret unprotect(const QByteArray& blob) = 0;
};

// The per-user secret store (AES-256-GCM under the user's key file, platform/secrets).
SyncKeyProtector& userSyncKeyProtector();

// An empty pass phrase removes "sync/key". Otherwise the derived key is protected and stored;
// when derivation or protection fails nothing is written and the stored key stays. True when
// the file was written without error.
bool storeSyncPassphrase(const QString& passPhrase, SyncKeyProtector& protector = userSyncKeyProtector());
// The same for a key already derived with deriveSyncKey (the settings page derives it off the GUI
// thread): an empty key removes "sync/key"; a failed protection writes nothing.
bool storeSyncKey(const SyncSecret& key, SyncKeyProtector& protector = userSyncKeyProtector());

// The 32-byte key, or empty when there is none or it cannot be used.
SyncSecret loadSyncKey(SyncKeyProtector& protector = userSyncKeyProtector());

} // namespace plovis::sync
