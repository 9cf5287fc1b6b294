#include "sync/syncbackgrounddigest.h"

#include <system_error>

namespace plovis::sync {

SyncBackgroundDigest::SyncBackgroundDigest()
{
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: add() hashes on the caller's thread.
    }
}

SyncBackgroundDigest::~SyncBackgroundDigest()
{
    if (!thread.joinable())
        return;
    {
        std::lock_guard lock(mutex);
        stopping = true;
        pending.clear();
        pendingBytes = 0;
    }
    wake.notify_one();
    thread.join();
}

void SyncBackgroundDigest::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || !pending.empty(); });
        if (stopping)
            return;
        const QByteArray chunk = std::move(pending.front());
        pending.pop_front();
        hashing = true;
        lock.unlock();
        digest.add(chunk);
        lock.lock();
        hashing = false;
        pendingBytes -= chunk.size();
        drained.notify_all();
    }
}

void SyncBackgroundDigest::waitIdle(std::unique_lock<std::mutex>& lock, bool all)
{
    drained.wait(lock, [&] { return !hashing && (all ? pending.empty() : pendingBytes < kMaxPendingBytes); });
}

void SyncBackgroundDigest::add(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    std::unique_lock lock(mutex);
    if (!thread.joinable()) {
        digest.add(bytes);
        return;
    }
    if (pendingBytes >= kMaxPendingBytes)
        drained.wait(lock, [this] { return pendingBytes < kMaxPendingBytes; });
    pending.push_back(bytes);
    pendingBytes += bytes.size();
    lock.unlock();
    wake.notify_one();
}

bool SyncBackgroundDigest::hasRoom()
{
    std::lock_guard lock(mutex);
    return pendingBytes < kMaxPendingBytes;
}

bool SyncBackgroundDigest::isIdle()
{
    std::lock_guard lock(mutex);
    return !hashing && pending.empty();
}

QByteArray SyncBackgroundDigest::result()
{
    std::unique_lock lock(mutex);
    waitIdle(lock, true);
    return digest.result();
}

QString SyncBackgroundDigest::hexDigest()
{
    return QString::fromLatin1(result().toHex());
}

void SyncBackgroundDigest::reset()
{
    std::unique_lock lock(mutex);
    for (const QByteArray& chunk : pending)
        pendingBytes -= chunk.size();
    pending.clear();
    waitIdle(lock, true);
    digest.reset();
}

} // namespace plovis::sync
