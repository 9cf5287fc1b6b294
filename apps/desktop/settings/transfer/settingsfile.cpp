/*
 * Wraps a settings snapshot in a small JSON envelope and takes it out again. Export runs from the
 * store through settingsSnapshot and its validation to a QSaveFile. Import checks the file, its
 * size and the envelope, then hands the inner object to applySettingsSnapshot, which checks the
 * members and writes the store.
 */
#include "settings/transfer/settingsfile.h"

#include "platform/files/filereplacement.h"
#include "settings/transfer/settingstransfer.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSettings>

namespace {

const QString kFormat = QStringLiteral("plovis-settings");

} // namespace

bool exportSettingsFile(QSettings& settings, const QString& path)
{
    const QJsonObject snapshot = settingsSnapshot(settings);
    // Stored values can be out of range too: a port of 70000 is a whole number, so the snapshot
    // carries it and the check stops the export here, before a file is opened.
    if (!validateSettingsSnapshot(snapshot) || settings.status() != QSettings::NoError)
        return false;
    QJsonObject file;
    file.insert(QStringLiteral("format"), kFormat);
    file.insert(QStringLiteral("version"), 1);
    file.insert(QStringLiteral("settings"), snapshot);
    const QByteArray bytes = QJsonDocument(file).toJson(QJsonDocument::Indented);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return plovis::platform::commitSaveFile(out, nullptr);
}

bool importSettingsFile(QSettings& settings, const QString& path, SettingsRefusal* refused)
{
    // Only a regular file (or a link to one): opening a FIFO would wait for a writer.
    if (!QFileInfo(path).isFile())
        return false;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || in.size() > kSettingsExportMaxBytes)
        return false;
    // A file that grows while it is read is still cut at the limit.
    const QByteArray bytes = in.read(kSettingsExportMaxBytes + 1);
    if (in.error() != QFileDevice::NoError || bytes.size() > kSettingsExportMaxBytes)
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject file = document.object();
    const QJsonValue format = file.value(QStringLiteral("format"));
    const QJsonValue version = file.value(QStringLiteral("version"));
    const QJsonValue members = file.value(QStringLiteral("settings"));
    if (!format.isString() || format.toString() != kFormat || !version.isDouble() || version.toDouble() != 1.0
        || !members.isObject())
        return false;
    // Only this call can fill `refused`; the failures above return false and leave it untouched.
    return applySettingsSnapshot(settings, members.toObject(), refused);
}
