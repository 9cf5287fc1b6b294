#include "sync/synckeystore.h"

#include "app/settingsstore.h"
#include "platform/secrets/usersecrets.h"
#include "sync/synckeys.h"

#include <QSettings>

#include <openssl/crypto.h>

#include <cstring>

namespace plovis::sync {
namespace {

const QString& keyEntry()
{
    static const QString entry = QStringLiteral("sync/key");
    return entry;
}

// The secret store's sealed text is its prefix and the base64 of the blob; the entry holds the
// blob's base64 alone.
class UserSecretProtector final : public SyncKeyProtector
{
public:
    QByteArray protect(const SyncSecret& key) override
    {
        const QByteArray plain = QByteArray::fromRawData(reinterpret_cast<const char*>(key.data()), key.size());
        const QString sealed = platform::sealUserSecret(plain, nullptr);
        if (!platform::isSealedUserSecret(sealed))
            return {};
        return QByteArray::fromBase64(sealed.mid(int(std::strlen(platform::kSealedSecretPrefix))).toLatin1());
    }

    SyncSecret unprotect(const QByteArray& blob) override
    {
        QByteArray plain;
        const QString sealed = QLatin1String(platform::kSealedSecretPrefix) + QString::fromLatin1(blob.toBase64());
        if (!platform::unsealUserSecret(sealed, &plain, nullptr))
            return {};
        SyncSecret key(plain.constData(), plain.size());
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return key;
    }
};

} // namespace

SyncKeyProtector& userSyncKeyProtector()
{
    static UserSecretProtector protector;
    return protector;
}

bool storeSyncPassphrase(const QString& passPhrase, SyncKeyProtector& protector)
{
    if (passPhrase.isEmpty())
        return storeSyncKey(SyncSecret(), protector);
    const SyncSecret key = deriveSyncKey(passPhrase);
    if (key.isEmpty())
        return false;
    return storeSyncKey(key, protector);
}

bool storeSyncKey(const SyncSecret& key, SyncKeyProtector& protector)
{
    const auto store = openSettingsFile();
    if (store->fileName().isEmpty() || !store->isWritable())
        return false;
    if (key.isEmpty()) {
        store->remove(keyEntry());
    } else {
        const QByteArray blob = protector.protect(key);
        if (blob.isEmpty())
            return false;
        store->setValue(keyEntry(), blob.toBase64());
    }
    return syncSettingsChecked(*store);
}

SyncSecret loadSyncKey(SyncKeyProtector& protector)
{
    const auto store = openSettingsFile();
    const auto decoded =
        QByteArray::fromBase64Encoding(store->value(keyEntry()).toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return {};
    SyncSecret key = protector.unprotect(decoded.decoded);
    if (key.size() != kSyncKeyBytes)
        return {};
    return key;
}

} // namespace plovis::sync
