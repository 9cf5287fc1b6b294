#pragma once

// The queued add-on job (`AddonJobFile`): one JSON object per add-on in the state folder
// (addonJobFilePath), written by the install and uninstall requests, rewritten by job execution
// ("stage", "oldRecord", "backups", "newFiles") and by the recovery ("stage": "prepared").
// Members are taken by name; a missing one reads as the empty text, array or object. A value
// type; any thread.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class AddonJobFile {
public:
    AddonJobFile() = default;
    explicit AddonJobFile(QJsonObject json) : m_json(std::move(json)) {}

    // The staged copy of an install's package: the state folder + "/" + id + ".orvaneaddon".
    // The only package path a job may name, and the only one job execution removes.
    static QString stagedPackagePath(const QString& root, const QString& id);

    // The job file read without following a link (at most 17 MiB: an installed record and the
    // rest) and parsed; false when it is missing, a link, too large or not one JSON object
    // (*missing tells the first case).
    static bool read(const QString& path, AddonJobFile* job, bool* missing = nullptr);

    // Writes the job as indented JSON through writeFileAtomically (synced, folder synced).
    bool write(const QString& path, QString* error = nullptr) const;

    QString root() const { return text("root"); }
    QString id() const { return text("id"); }
    QString operation() const { return text("operation"); }
    QString package() const { return text("package"); }
    QString sha256() const { return text("sha256"); }
    QJsonObject consent() const { return m_json.value(QLatin1StringView("consent")).toObject(); }
    QJsonArray manualFiles() const { return m_json.value(QLatin1StringView("manualFiles")).toArray(); }
    QString stage() const { return text("stage"); }
    QJsonObject oldRecord() const { return m_json.value(QLatin1StringView("oldRecord")).toObject(); }
    QJsonArray backups() const { return m_json.value(QLatin1StringView("backups")).toArray(); }
    QJsonArray newFiles() const { return m_json.value(QLatin1StringView("newFiles")).toArray(); }

    void set(const QString& member, const QJsonValue& value) { m_json.insert(member, value); }
    const QJsonObject& json() const { return m_json; }

private:
    QString text(const char* member) const { return m_json.value(QLatin1StringView(member)).toString(); }

    QJsonObject m_json;
};

// Indented JSON of an object, as every job and record of the core is written.
QByteArray indentedJson(const QJsonObject& object);
