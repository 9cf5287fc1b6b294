#pragma once

// Which files of this machine's project came in the other machine's project rather than from
// this machine's operator. A path in a peer's project that names a file of this machine resolves
// wherever the peer chose; the media transfer serves only the others, so that a peer holding
// the pass phrase cannot read any file here by naming it in a project.
//
// A file is the operator's when it was in the project before a peer's project brought it;
// every file a peer's project adds stays the peer's while the project holds it. Held by the sync
// runtime; GUI thread.

#include <QSet>
#include <QString>
#include <QStringList>

namespace plovis::sync {

class SyncPeerFiles
{
public:
    // The project's files just before and just after a peer's project was merged here.
    void noteApplied(const QStringList& before, const QStringList& after);
    // The files of the list that no peer's project brought, in order.
    QStringList withoutPeerFiles(const QStringList& files) const;
    bool isPeerFile(const QString& path) const;

private:
    // syncPathKey form; bounded by the project: only files the last merge left are kept.
    QSet<QString> keys;
};

} // namespace plovis::sync
