#pragma once

// A running SHA-256 computed on a thread of its own, so the GUI thread that reads or writes a
// media file's chunks does not also hash them (hashing is the largest cost of a chunk). add()
// hands a chunk over without a copy (it is implicitly shared; nobody may change it afterwards);
// at most kMaxPendingBytes wait for the thread, past that add() waits until it is below again,
// so the wait is bounded by what the thread hashes in a few milliseconds. result() waits until
// every chunk added is in. A caller that must not wait (a pump tick) asks hasRoom() and
// isIdle() first and comes back later.
//
// Used from one thread (the owner's); the hashing thread is its own and ends with the object.
// Where no thread can be started, add() hashes on the caller's thread.

#include "libs/digest/sha256stream.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace plovis::sync {

class SyncBackgroundDigest
{
public:
    static constexpr qsizetype kMaxPendingBytes = 2 * 1024 * 1024;

    SyncBackgroundDigest();
    ~SyncBackgroundDigest();
    SyncBackgroundDigest(const SyncBackgroundDigest&) = delete;
    SyncBackgroundDigest& operator=(const SyncBackgroundDigest&) = delete;

    void add(const QByteArray& bytes);
    // Without waiting: whether add() would take a chunk now without waiting, and whether every
    // chunk added is hashed (result() would not wait).
    bool hasRoom();
    bool isIdle();
    // The 32-byte digest of every byte added since the last reset; empty after a failure.
    QByteArray result();
    // The same as 64 lower-case hex digits.
    QString hexDigest();
    // Starts again from no bytes; chunks not hashed yet are dropped.
    void reset();

private:
    void run();
    // Under lock: until the thread holds no chunk and (all) nothing waits.
    void waitIdle(std::unique_lock<std::mutex>& lock, bool all);

    std::mutex mutex;
    std::condition_variable wake;     // the thread: a chunk or the end
    std::condition_variable drained;  // the owner: a chunk hashed
    std::deque<QByteArray> pending;
    qsizetype pendingBytes = 0;
    bool hashing = false;  // the thread has a chunk out of the queue
    bool stopping = false;
    Sha256Stream digest;   // the thread's while hashing; the owner's once it is idle
    std::thread thread;
};

} // namespace plovis::sync
