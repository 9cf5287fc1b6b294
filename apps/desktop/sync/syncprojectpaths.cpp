#include "sync/syncprojectpaths.h"

#include "sync/syncpath.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <functional>

namespace plovis::sync {

namespace {

using PathMap = std::function<QString(const QString&)>;

bool rewriteValue(QJsonValue& value, const PathMap& map, int depth);

bool rewriteObject(QJsonObject& object, const PathMap& map, int depth)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        QJsonValue member = it.value();
        if (it.key() == QLatin1String("filePath") && member.isString() && !member.toString().isEmpty()) {
            const QString mapped = map(member.toString());
            if (mapped.isEmpty())
                return false;
            it.value() = mapped;
        } else if (member.isObject() || member.isArray()) {
            if (!rewriteValue(member, map, depth + 1))
                return false;
            it.value() = member;
        }
    }
    return true;
}

bool rewriteValue(QJsonValue& value, const PathMap& map, int depth)
{
    // QJsonDocument parses at most 1024 levels; this stays below that.
    if (depth > 1100)
        return false;
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        if (!rewriteObject(object, map, depth))
            return false;
        value = object;
    } else if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            QJsonValue element = array.at(i);
            if (element.isObject() || element.isArray()) {
                if (!rewriteValue(element, map, depth + 1))
                    return false;
                array.replace(i, element);
            }
        }
        value = array;
    }
    return true;
}

} // namespace

QByteArray rewriteProjectPaths(const QByteArray& document, bool toPeer, SyncRole role, const QString& root)
{
    QJsonParseError parseError;
    const QJsonDocument parsed = QJsonDocument::fromJson(document, &parseError);
    if (parseError.error != QJsonParseError::NoError || parsed.isNull())
        return {};
    const PathMap map = [&](const QString& path) {
        return toPeer ? makeSyncPath(path, role, root) : resolveSyncPath(path, role, root);
    };
    QJsonValue top = parsed.isObject() ? QJsonValue(parsed.object()) : QJsonValue(parsed.array());
    if (!rewriteValue(top, map, 0))
        return {};
    const QJsonDocument result = top.isObject() ? QJsonDocument(top.toObject()) : QJsonDocument(top.toArray());
    return result.toJson(QJsonDocument::Compact);
}

} // namespace plovis::sync
