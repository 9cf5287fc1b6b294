#pragma once

// SHA-256 on OpenSSL's libcrypto (hardware-accelerated where the processor has SHA
// instructions): the package reader hashes the whole package and every entry, so the digest's
// speed sets much of the reader's.

#include <QByteArray>
#include <QString>

#include <memory>

namespace addondigest {

// An incremental SHA-256; add the bytes in order, then take the hex digest once.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    // False once any step has failed; the digest is then empty.
    bool add(const char* data, qsizetype size);
    // 64 lower-case hex digits, or empty after a failure.
    QString hexDigest();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
    bool m_ok = true;
};

} // namespace addondigest
