#pragma once

// A running SHA-256 through OpenSSL (hardware-accelerated where the CPU offers it): the media
// transfer digests every byte it sends and receives, at up to 500 MB/s, on the GUI thread, and
// QCryptographicHash's portable SHA-256 would take most of a pump tick for 1 MiB. One owner;
// not copyable.

#include <QByteArray>

namespace plovis::sync {

class SyncSha256
{
public:
    SyncSha256();
    ~SyncSha256();
    SyncSha256(const SyncSha256&) = delete;
    SyncSha256& operator=(const SyncSha256&) = delete;

    void addData(const QByteArray& bytes);
    // The 32-byte digest of everything added since the last reset; the running state is kept,
    // so it may be asked again. Empty if OpenSSL failed.
    QByteArray result() const;
    void reset();

private:
    struct Context;
    Context* context;
};

} // namespace plovis::sync
