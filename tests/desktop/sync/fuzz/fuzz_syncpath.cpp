// libFuzzer target: the path decoders. The first byte picks this machine's role, the text is
// the sync path and the sync folder, split at the first newline. Whatever they are: a resolved
// path has no ".." segment; a path of the other machine resolves only inside the folder and
// names the same file again through makeSyncPath; this machine's own resolves to an absolute
// path. The folder tail decoders never crash.

#include "sync/syncpath.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace plovis::sync;

namespace {

void fail(const char* what, const QString& syncPath, const QString& root, const QString& resolved)
{
    std::fprintf(stderr, "sync path fuzz: %s\n  sync path %s\n  folder %s\n  resolved %s\n", what,
                 qPrintable(syncPath), qPrintable(root), qPrintable(resolved));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const SyncRole role = data[0] & 1 ? SyncRole::Secondary : SyncRole::Primary;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype newline = text.indexOf(u'\n');
    const QString syncPath = newline < 0 ? text : text.left(newline);
    const QString root = newline < 0 ? QStringLiteral("/srv/sync") : text.mid(newline + 1);

    (void)decodeSyncFolderTail(syncPath);
    (void)encodeSyncFolderTail(syncPath);
    (void)makeSyncPath(syncPath, role, root);

    const QString resolved = resolveSyncPath(syncPath, role, root);
    if (resolved.isEmpty())
        return 0;
    if (resolved.split(u'/').contains(QStringLiteral("..")))
        fail("a \"..\" segment", syncPath, root, resolved);
    if (!isAbsoluteSyncPath(resolved))
        fail("not absolute", syncPath, root, resolved);
    const QString owner = syncPath.left(syncPath.indexOf(u'|'));
    if (owner == syncRoleName(role))
        return 0;
    if (!isInsideSyncRoot(resolved, root))
        fail("outside the folder", syncPath, root, resolved);
    // The tail upper-cases a drive letter.
    QString path = cleanSyncPath(syncPath.mid(syncPath.indexOf(u'|') + 1));
    if (path.size() >= 2 && path.at(1) == u':')
        path[0] = path.at(0).toUpper();
    const QString original = owner + u'|' + path;
    if (makeSyncPath(resolved, role, root) != original)
        fail("the copy does not name its original", syncPath, root, resolved);
    return 0;
}
