#include "settingsstore.h"

#include "platform/files/regularfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <limits>
#include <mutex>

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

std::mutex markerProblemMutex;
QString lastMarkerProblem;

} // namespace

bool isReleaseDistribution(const QString& directory, QString* problem)
{
    if (problem)
        problem->clear();
    const QString path = QDir(directory).filePath(QStringLiteral("orvane-distribution.txt"));
    if (plovis::platform::isMissingPath(path))
        return false;
    QFile marker;
    QString reason;
    // The size bound is left to the bounded read below: a long regular marker is simply not "Orvane".
    if (!plovis::platform::openRegularFileForReading(marker, path, std::numeric_limits<qint64>::max(), &reason)) {
        if (problem)
            *problem = path + QStringLiteral(": ") + reason;
        return false;
    }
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
    QString problem;
    const bool release = isReleaseDistribution(QCoreApplication::applicationDirPath(), &problem);
    {
        std::lock_guard lock(markerProblemMutex);
        lastMarkerProblem = problem;
    }
    return release ? QStringLiteral("Orvane") : QStringLiteral("Orvane-Dev");
}

QString distributionMarkerProblem()
{
    std::lock_guard lock(markerProblemMutex);
    return lastMarkerProblem;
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

QString settingsFileProblem()
{
    const QString path = settingsFilePath();
    if (path.isEmpty())
        return QString();
    const QString reason = plovis::platform::unusableFileReason(path, kSettingsFileMaxBytes);
    return reason.isEmpty() ? QString() : path + QStringLiteral(": ") + reason;
}

std::unique_ptr<QSettings> openSettingsFile()
{
    if (!settingsFileProblem().isEmpty())
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    return std::make_unique<QSettings>(settingsFilePath(), QSettings::IniFormat);
}

QTimeZone timeSettingZone()
{
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    const QByteArray id = settings->value(QStringLiteral("time/timeZone"), QByteArrayLiteral("Asia/Tokyo")).toByteArray();
    // QTimeZone accepts only known IANA ids; anything else (also garbage bytes) is invalid.
    const QTimeZone zone = QTimeZone::isTimeZoneIdAvailable(id) ? QTimeZone(id) : QTimeZone();
    return zone.isValid() ? zone : QTimeZone::systemTimeZone();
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
