/*
 * Keeps the list of test patterns and turns its entries into file paths. The list comes from the
 * settings once it has been stored there, and until then from the catalog in the assets folder.
 * Built-in patterns are entries with a prefix before a bare file name, and resolving one joins
 * that name to the media folder; other entries are paths already. Writing puts the previous list
 * back if the new one could not be saved.
 */
#include "settings/testpatterns.h"

#include "app/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSettings>

namespace {

// Guards the two test hooks below, which may be set on one thread while another reads them.
QMutex g_overrideMutex;
QString g_assetsDirOverride;
std::function<bool()> g_writeFault;

// A name that stays inside the folder it is joined to.
bool isBareFileName(const QString& name)
{
    // Any ".." is refused, even inside a harmless name such as "bars..v2.png".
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
    // Malformed JSON gives a null document, which is not an array either, so it ends as an empty
    // list.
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
    // The key's presence decides, not its content: a list the user has emptied stays empty and
    // does not bring the catalog back.
    if (settings.contains(key))
        return settings.value(key).toStringList();
    return loadTestPatternCatalog();
}

bool writeTestPatternEntries(QSettings& settings, const QStringList& entries)
{
    if (settings.fileName().isEmpty())
        return false;
    // Picks up changes made to the file by others, so that the previous value taken below is the
    // current one.
    settings.sync();
    if (settings.status() != QSettings::NoError || !settings.isWritable())
        return false;
    const QString key = QLatin1String(kTestPatternEntriesKey);
    const bool existed = settings.contains(key);
    const QVariant previous = settings.value(key);
    settings.setValue(key, entries);
    const bool synced = syncSettingsChecked(settings);
    bool fault = false;
    {
        QMutexLocker lock(&g_overrideMutex);
        // The hook runs with the mutex held, so it must not call the assets folder function or the
        // test setters, which would deadlock.
        fault = g_writeFault && g_writeFault();
    }
    if (synced && !fault)
        return true;
    // After a cut-short write the last complete file is back: it holds the previous list.
    if (!synced && settings.status() == QSettings::NoError)
        return false;
    // A key that was absent is removed and not set to an empty list, or the catalog would no
    // longer be used.
    if (existed)
        settings.setValue(key, previous);
    else
        settings.remove(key);
    settings.sync();
    return false;
}

void setTestPatternWriteFaultForTests(std::function<bool()> fault)
{
    QMutexLocker lock(&g_overrideMutex);
    g_writeFault = std::move(fault);
}

bool isSupportedMediaFile(const QString& path)
{
    static const QSet<QString> extensions{
        QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mkv"),  QStringLiteral("webm"),
        QStringLiteral("avi"), QStringLiteral("mxf"), QStringLiteral("m4v"),  QStringLiteral("mpg"),
        QStringLiteral("mpeg"), QStringLiteral("ts"), QStringLiteral("png"),  QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("wav"), QStringLiteral("mp3"), QStringLiteral("flac"),
        QStringLiteral("aac"), QStringLiteral("m4a"), QStringLiteral("ogg"),  QStringLiteral("aif"),
        QStringLiteral("aiff")};
    // Judges by the last suffix only, without opening the file: "clip.final.MP4" counts as mp4.
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

QString resolveTestPatternPath(const QString& entry)
{
    if (entry.contains(QChar(0)))
        return {};
    const QLatin1String prefix(kBuiltinTestPatternPrefix);
    if (!entry.startsWith(prefix, Qt::CaseSensitive))
        return entry;
    const QString name = entry.mid(prefix.size());
    // Checked again because entries can come from the settings file, which has not passed the
    // catalog's filter.
    if (!isBareFileName(name))
        return {};
    return QDir(testPatternAssetsDir()).filePath(QStringLiteral("media/") + name);
}
