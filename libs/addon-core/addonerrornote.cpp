#include "addonerrornote.h"

#include "addonfiles.h"
#include "addonfiles_p.h"
#include "addonstate.h"

#include <QFile>

namespace {

constexpr qint64 kMaxNoteBytes = 1024 * 1024;

} // namespace

QString AddonErrorNote::path(const QString& root, const QString& id)
{
    return addonManagerStateDir(root) + u'/' + id + QStringLiteral(".error.txt");
}

bool AddonErrorNote::write(const QString& root, const QString& id, const QString& message)
{
    return writeFileAtomically(path(root, id), message.toUtf8());
}

std::optional<QString> AddonErrorNote::read(const QString& root, const QString& id)
{
    QByteArray bytes;
    if (addonfiles::readFileNoFollow(path(root, id), kMaxNoteBytes, &bytes) != addonfiles::ReadResult::Read)
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

void AddonErrorNote::remove(const QString& root, const QString& id)
{
    QFile::remove(path(root, id));
}
