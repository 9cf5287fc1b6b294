#include "settingsstore.h"

#include "platform/files/fileidentity.h"
#include "platform/files/filereplacement.h"
#include "platform/files/regularfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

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

// Qt 6.4's QSettings writes through a save file whose last buffered write can fail unseen: a disk
// with room for the settings lock but not for the file leaves it short or empty, renamed over
// the old one, and the store reports no error. A second name for the last complete file keeps
// that one until a complete file follows it.
QString keptSettingsPath(const QString& path)
{
    return path + QStringLiteral(".kept");
}

// Beyond the file itself, what a write of the store takes: its lock file and the blocks both
// round up to.
constexpr qint64 kSettingsWriteRoomBytes = 64 * 1024;

// Every line the store writes ends with a line feed, the last one too.
bool isCompleteSettingsText(const QByteArray& bytes)
{
    return !bytes.isEmpty() && bytes.endsWith('\n');
}

std::optional<QByteArray> readSettingsBytes(const QString& path)
{
    QFile file;
    if (!plovis::platform::openRegularFileForReading(file, path, kSettingsFileMaxBytes, nullptr))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

struct SettingsFileVersion
{
    plovis::platform::FileIdentity identity;
    qint64 size = -1;
    QDateTime modified;

    friend bool operator==(const SettingsFileVersion&, const SettingsFileVersion&) = default;
};

std::mutex settingsGuardMutex;
// The last version left as it is (short with nothing to put back, or complete without a second
// name), so it is not read again at every access.
std::optional<SettingsFileVersion> settingsVersionLeft;

} // namespace

bool restoreCutShortSettingsFile(const QString& settingsPath, const plovis::platform::VolumeCalls& volume)
{
    // Behind a link, Qt's store replaces the file the link leads to. A second name of the link
    // itself would lead to the replacement too, the room that counts is on the file's volume, and
    // a put-back must not take the link's place: all of it is done beside the file.
    const QFileInfo named(settingsPath);
    const QString path = named.isSymLink() ? named.canonicalFilePath() : settingsPath;
    if (path.isEmpty())
        return false;
    std::lock_guard lock(settingsGuardMutex);
    const std::optional<plovis::platform::FileIdentity> current = plovis::platform::regularFileIdentity(path);
    // A missing file is a first start or one removed on purpose: nothing comes back.
    if (!current)
        return false;
    const QString kept = keptSettingsPath(path);
    const std::optional<plovis::platform::FileIdentity> keptIdentity = plovis::platform::regularFileIdentity(kept);
    if (keptIdentity == current)
        return false;
    const QFileInfo info(path);
    const SettingsFileVersion version{*current, info.size(), info.lastModified()};
    if (settingsVersionLeft == version)
        return false;
    const std::optional<QByteArray> bytes = readSettingsBytes(path);
    if (!bytes)
        return false;
    if (isCompleteSettingsText(*bytes)) {
        // Where the file system gives no second name, the file is not read again until it changes.
        if (plovis::platform::linkFileAs(path, kept, nullptr))
            settingsVersionLeft.reset();
        else
            settingsVersionLeft = version;
        return false;
    }
    // Only a file shorter than the kept complete one, on a volume without room for the kept one,
    // is taken for a cut-short write. Anything else stays as it is: a file emptied on purpose
    // (its last setting removed), a hand edit without its last line feed.
    const std::optional<QByteArray> keptBytes = keptIdentity ? readSettingsBytes(kept) : std::nullopt;
    const std::optional<qint64> room = volume.availableBytes ? volume.availableBytes(info.absolutePath()) : std::nullopt;
    if (!keptBytes || !isCompleteSettingsText(*keptBytes) || bytes->size() >= keptBytes->size()
        || (room && *room >= keptBytes->size() + kSettingsWriteRoomBytes)
        || plovis::platform::regularFileIdentity(path) != current) {
        settingsVersionLeft = version;
        return false;
    }
    if (const int error = volume.renameFile(kept, path)) {
        qWarning().noquote() << QStringLiteral("The settings file %1 is cut short, and its last complete version "
                                               "could not be put back: %2")
                                    .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
        settingsVersionLeft = version;
        return false;
    }
    settingsVersionLeft.reset();
    qWarning().noquote() << QStringLiteral("The settings file %1 was cut short by a write that failed (the disk may "
                                           "be full); its last complete version is back.")
                                .arg(QDir::toNativeSeparators(path));
    return true;
}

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
    const QString path = settingsFilePath();
    restoreCutShortSettingsFile(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QTimeZone timeSettingZone()
{
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    const QByteArray id = settings->value(QStringLiteral("time/timeZone"), QByteArrayLiteral("Asia/Tokyo")).toByteArray();
    // QTimeZone accepts only known IANA ids; anything else (also garbage bytes) is invalid.
    const QTimeZone zone = QTimeZone::isTimeZoneIdAvailable(id) ? QTimeZone(id) : QTimeZone();
    if (zone.isValid())
        return zone;
    // A TZ that Qt cannot read leaves it without a system zone; the C library keeps local time
    // on UTC then.
    const QTimeZone system = QTimeZone::systemTimeZone();
    return system.isValid() ? system : QTimeZone::utc();
}

bool syncSettingsChecked(QSettings& settings)
{
    settings.sync();
    return settings.status() == QSettings::NoError && !restoreCutShortSettingsFile(settings.fileName());
}

bool writeSettingChecked(const QString& key, const QVariant& value)
{
    const auto settings = openSettingsFile();
    if (settings->fileName().isEmpty())
        return false;
    settings->setValue(key, value);
    return syncSettingsChecked(*settings);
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
    if (settings->status() == QSettings::NoError) {
        // Nothing to roll back after a put-back file: it holds the previous value.
        return !restoreCutShortSettingsFile(settings->fileName());
    }
    if (hadValue)
        settings->setValue(key, previous);
    else
        settings->remove(key);
    settings->sync();
    return false;
}
