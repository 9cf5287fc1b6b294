#pragma once

// The outgoing file of the media transfer: the one file this machine is sending to the other.
// Only a regular file is served (no link as the last component, no FIFO or device, checked on
// the open descriptor too), and at most the size it had when it was opened is read, so a file
// that grows meanwhile still ends. The digest runs over every byte read, on a thread of its own.
//
// Owned by SyncMediaTransfer, which paces the reads; GUI thread (the owner's).

#include "sync/syncbackgrounddigest.h"

#include <QFile>
#include <QString>

#include <memory>

namespace plovis::sync {

class SyncMediaSender
{
public:
    bool isSending() const { return sending; }
    // Exactly as the requester sent it.
    const QString& syncPath() const { return outgoingSyncPath; }
    qint64 size() const { return outgoingSize; }
    qint64 offset() const { return outgoingOffset; }

    // Opens the local file for the sync path; false (nothing changed) when it is not a regular
    // file or cannot be opened.
    bool open(const QString& syncPath, const QString& localPath);
    // The next bytes at the current offset, at most maxBytes and never past the size taken at
    // open; empty at the end (also when the file shrank or a read failed).
    QByteArray read(qint64 maxBytes);
    // Lower-case hexadecimal SHA-256 of the bytes read so far (waits for its thread).
    QString digestHex();
    // Without waiting: the digest takes the next chunk at once, and has every byte read so far.
    bool digestHasRoom() { return digest.hasRoom(); }
    bool digestIsDone() { return digest.isIdle(); }
    // Closes and forgets the file.
    void drop();

private:
    bool sending = false;
    QString outgoingSyncPath;
    std::unique_ptr<QFile> file;
    qint64 outgoingSize = 0;
    qint64 outgoingOffset = 0;
    SyncBackgroundDigest digest;
};

} // namespace plovis::sync
