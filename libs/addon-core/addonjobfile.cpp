#include "addonjobfile.h"

#include "addonfiles.h"
#include "addonfiles_p.h"
#include "addoninstalledrecord.h"
#include "addonstate.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

constexpr qint64 kMaxJobFileBytes = kMaxInstalledRecordBytes + 1024 * 1024;

} // namespace

QString AddonJobFile::stagedPackagePath(const QString& root, const QString& id)
{
    return addonManagerStateDir(root) + u'/' + id + QStringLiteral(".orvaneaddon");
}

bool AddonJobFile::read(const QString& path, AddonJobFile* job, bool* missing)
{
    QByteArray bytes;
    const addonfiles::ReadResult result = addonfiles::readFileNoFollow(path, kMaxJobFileBytes, &bytes);
    if (missing)
        *missing = result == addonfiles::ReadResult::Missing;
    if (result != addonfiles::ReadResult::Read)
        return false;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    if (job)
        *job = AddonJobFile(document.object());
    return true;
}

bool AddonJobFile::write(const QString& path, QString* error) const
{
    return writeFileAtomically(path, indentedJson(m_json), error);
}

QByteArray indentedJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
