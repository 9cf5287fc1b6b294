#include "platform/secrets/usersecrets.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plovis::platform {
namespace {

constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

QMutex& folderMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& folderOverride()
{
    static QString folder;
    return folder;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

bool readAll(int fd, unsigned char* data, int size)
{
    int done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

// Reads the key when the file is safe to trust: regular, ours, no group or other bits, 32 bytes.
bool readKey(const QByteArray& path, unsigned char* key, QString* error)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        setError(error, QStringLiteral("The secret key file cannot be opened: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0;
    if (ok && (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0)) {
        setError(error, QStringLiteral("The secret key file is not private to this user."));
        ok = false;
    } else if (ok && info.st_size != kKeyBytes) {
        setError(error, QStringLiteral("The secret key file has the wrong size."));
        ok = false;
    } else if (ok && !readAll(fd, key, kKeyBytes)) {
        setError(error, QStringLiteral("The secret key file cannot be read."));
        ok = false;
    } else if (!ok) {
        setError(error, QStringLiteral("The secret key file cannot be examined."));
    }
    ::close(fd);
    return ok;
}

bool writeAll(int fd, const unsigned char* data, int size)
{
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
}

// Creates the key, or reads the one another process or thread made first. The key is written and
// flushed under a name of its own, then linked to the key file's name, so that name never stands
// on a file without its whole key: created first and written after, a program sealing at the
// same moment read it empty, and a power cut between the two left an empty key that refused
// every seal until it was deleted.
bool createOrReadKey(const QByteArray& path, unsigned char* key, QString* error)
{
    struct stat existing {};
    if (::lstat(path.constData(), &existing) == 0)
        return readKey(path, key, error);
    unsigned char tag[8];
    if (RAND_bytes(tag, sizeof tag) != 1 || RAND_bytes(key, kKeyBytes) != 1) {
        setError(error, QStringLiteral("The secret key file cannot be written."));
        return false;
    }
    const QByteArray temporary =
        path + '.' + QByteArray(reinterpret_cast<const char*>(tag), sizeof tag).toHex() + ".part";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, QStringLiteral("The secret key file cannot be created: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    bool written = writeAll(fd, key, kKeyBytes) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    int linkError = 0;
    if (written && ::link(temporary.constData(), path.constData()) != 0)
        linkError = errno;
    ::unlink(temporary.constData());
    if (!written) {
        setError(error, QStringLiteral("The secret key file cannot be written."));
        return false;
    }
    if (linkError == EEXIST)
        return readKey(path, key, error);
    if (linkError != 0) {
        setError(error, QStringLiteral("The secret key file cannot be created: %1").arg(QString::fromLocal8Bit(std::strerror(linkError))));
        return false;
    }
    const int folder = ::open(folderOf(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

QByteArray keyPath(bool createFolder)
{
    const QString folder = userSecretKeyFolder();
    if (createFolder)
        QDir().mkpath(folder);
    return QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(kUserSecretKeyFileName)));
}

struct CipherContext
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

QString userSecretKeyFolder()
{
    QMutexLocker lock(&folderMutex());
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void setUserSecretKeyFolder(const QString& folder)
{
    QMutexLocker lock(&folderMutex());
    folderOverride() = folder;
}

bool isSealedUserSecret(const QString& text)
{
    return text.startsWith(QLatin1String(kSealedSecretPrefix));
}

QString sealUserSecret(const QByteArray& plain, QString* error)
{
    unsigned char key[kKeyBytes];
    if (!createOrReadKey(keyPath(true), key, error))
        return {};
    QByteArray out(kNonceBytes + plain.size() + kTagBytes, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    CipherContext c;
    int length = 0;
    const bool ok = c.ctx && RAND_bytes(bytes, kNonceBytes) == 1
        && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
        && EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key, bytes) == 1
        && EVP_EncryptUpdate(c.ctx, bytes + kNonceBytes, &length,
                             reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1
        && EVP_EncryptFinal_ex(c.ctx, bytes + kNonceBytes + length, &length) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, bytes + kNonceBytes + plain.size()) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) {
        setError(error, QStringLiteral("The secret could not be sealed."));
        return {};
    }
    return QLatin1String(kSealedSecretPrefix) + QString::fromLatin1(out.toBase64());
}

bool unsealUserSecret(const QString& sealed, QByteArray* plain, QString* error)
{
    if (!isSealedUserSecret(sealed)) {
        setError(error, QStringLiteral("The text is not a sealed secret."));
        return false;
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        sealed.mid(int(std::strlen(kSealedSecretPrefix))).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < kNonceBytes + kTagBytes) {
        setError(error, QStringLiteral("The sealed secret is malformed."));
        return false;
    }
    const QByteArray& data = decoded.decoded;
    unsigned char key[kKeyBytes];
    if (!readKey(keyPath(false), key, error))
        return false;
    const int cipherBytes = int(data.size()) - kNonceBytes - kTagBytes;
    QByteArray out(cipherBytes, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    QByteArray tag = data.right(kTagBytes);
    CipherContext c;
    int length = 0;
    const bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1
        && EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key, in) == 1
        && EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &length, in + kNonceBytes, cipherBytes) == 1
        && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1
        && EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + length, &length) == 1;
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) {
        setError(error, QStringLiteral("The sealed secret does not match this user's key."));
        return false;
    }
    if (plain)
        *plain = out;
    return true;
}

} // namespace plovis::platform
