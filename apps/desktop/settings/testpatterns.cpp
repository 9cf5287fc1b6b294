#include "settings/testpatterns.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QSettings>

namespace {

QMutex g_overrideMutex;
QString g_assetsDirOverride;

// A name that stays inside the folder it is joined to.
bool isBareFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && !name.contains(QLatin1String(".."));
}

} // namespace

QString testPatternAssetsDir()
{
    {
        QMutexLocker lock(&g_overrideMutex);
        if (!g_assetsDirOverride.isEmpty())
            return g_assetsDirOverride;
    }
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("assets/testpatterns"));
}

void setTestPatternAssetsDirForTests(const QString& folder)
{
    QMutexLocker lock(&g_overrideMutex);
    g_assetsDirOverride = folder;
}

QStringList testPatternCatalogEntries(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    QStringList entries;
    if (!document.isArray())
        return entries;
    for (const QJsonValue& element : document.array()) {
        if (element.isString() && isBareFileName(element.toString()))
            entries << QLatin1String(kBuiltinTestPatternPrefix) + element.toString();
    }
    return entries;
}

QStringList loadTestPatternCatalog()
{
    QFile file(QDir(testPatternAssetsDir()).filePath(QStringLiteral("catalog.json")));
    const bool opened = file.open(QIODevice::ReadOnly);
    qInfo().noquote() << "READ_SOURCE test-pattern-catalog" << file.fileName() << "opened=" << opened;
    if (!opened)
        return {};
    return testPatternCatalogEntries(file.readAll());
}

QStringList readTestPatternEntries(const QSettings& settings)
{
    const QString key = QLatin1String(kTestPatternEntriesKey);
    if (settings.contains(key))
        return settings.value(key).toStringList();
    return loadTestPatternCatalog();
}

QString resolveTestPatternPath(const QString& entry)
{
    const QLatin1String prefix(kBuiltinTestPatternPrefix);
    if (!entry.startsWith(prefix, Qt::CaseSensitive))
        return entry;
    const QString name = entry.mid(prefix.size());
    if (!isBareFileName(name))
        return {};
    return QDir(testPatternAssetsDir()).filePath(QStringLiteral("media/") + name);
}
