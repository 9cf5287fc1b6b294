#include "settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

namespace {

constexpr char kSettingsFileProperty[] = "plovis.settingsFile";
// The marker is a handful of bytes; anything longer than this cannot trim to "Orvane".
constexpr qint64 kMarkerReadLimit = 256;

bool isMarkerWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

QString writableAppDataLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace

bool isReleaseDistribution(const QString& directory)
{
    QFile marker(QDir(directory).filePath(QStringLiteral("orvane-distribution.txt")));
    if (!marker.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = marker.read(kMarkerReadLimit + 1);
    if (content.size() > kMarkerReadLimit)
        return false;
    qsizetype begin = 0;
    qsizetype end = content.size();
    while (begin < end && isMarkerWhiteSpace(content.at(begin)))
        ++begin;
    while (end > begin && isMarkerWhiteSpace(content.at(end - 1)))
        --end;
    return content.mid(begin, end - begin) == "Orvane";
}

QString appDataFolderName()
{
    return isReleaseDistribution(QCoreApplication::applicationDirPath()) ? QStringLiteral("Orvane")
                                                                         : QStringLiteral("Orvane-Dev");
}

void configureApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(appDataFolderName());
}

QString userIniPath(const QString& directory)
{
    if (directory.isEmpty())
        return QString();
    return QDir(directory).absoluteFilePath(QStringLiteral("user.ini"));
}

void setSettingsFileProperty()
{
    if (auto* app = QCoreApplication::instance())
        app->setProperty(kSettingsFileProperty, userIniPath(writableAppDataLocation()));
}

QString settingsFilePath()
{
    if (auto* app = QCoreApplication::instance()) {
        const QVariant value = app->property(kSettingsFileProperty);
        if (value.isValid())
            return value.toString();
    }
    return userIniPath(writableAppDataLocation());
}

std::unique_ptr<QSettings> openSettingsFile()
{
    return std::make_unique<QSettings>(settingsFilePath(), QSettings::IniFormat);
}

bool writeSettingChecked(const QString& key, const QVariant& value)
{
    const auto settings = openSettingsFile();
    if (settings->fileName().isEmpty())
        return false;
    settings->setValue(key, value);
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool writeSettingGuarded(const QString& key, const QVariant& value)
{
    const auto settings = openSettingsFile();
    if (settings->fileName().isEmpty())
        return false;
    settings->sync();
    if (settings->status() != QSettings::NoError || !settings->isWritable())
        return false;
    const bool hadValue = settings->contains(key);
    const QVariant previous = settings->value(key);
    settings->setValue(key, value);
    settings->sync();
    if (settings->status() == QSettings::NoError)
        return true;
    if (hadValue)
        settings->setValue(key, previous);
    else
        settings->remove(key);
    settings->sync();
    return false;
}
