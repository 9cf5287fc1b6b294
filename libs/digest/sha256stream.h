#pragma once

// An incremental SHA-256 on OpenSSL's libcrypto (hardware-accelerated where the processor has SHA
// instructions): add the bytes in order, then read the digest. One owner; not copyable.

#include <QByteArray>
#include <QString>

#include <memory>

namespace plovis {

class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    // False once any step has failed; the digest is then empty until reset.
    bool add(const char* data, qsizetype size);
    bool add(const QByteArray& bytes) { return add(bytes.constData(), bytes.size()); }
    // The 32-byte digest of everything added since the last reset; the running state is kept,
    // so it may be read again and more bytes added. Empty after a failure.
    QByteArray result() const;
    // The same as 64 lower-case hex digits.
    QString hexDigest() const;
    // Starts again from no bytes.
    void reset();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
    bool m_ok = false;
};

} // namespace plovis
