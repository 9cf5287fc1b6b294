#pragma once

// An installation for the job tests: a temporary folder holding "orvane" and a stand-in
// "orvane-addon-manager" that exits at once, its state folder, and packages of the network
// video add-on at any version. The stand-in manager writes its arguments, one a line, to
// managerArgumentsPath().

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace addonjobtest {

inline const QString kAddonId = QStringLiteral("orvane-network-video-addon");
inline const QString kExecutable = QStringLiteral("network-video-addons/orvane-network-video-addon.so");
inline const QString kDataFile = QStringLiteral("network-video-addons/data/table.bin");

// The full package with the version in its manifest and in its executable's bytes.
QByteArray addonPackage(const QString& version);

QByteArray readAll(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Every file below the folder (relative path -> bytes), links as "-> target".
QMap<QString, QByteArray> snapshot(const QString& folder);

class Installation {
public:
    bool create();

    QString root() const { return m_root; }
    QString base() const { return m_dir->path(); }
    QString stateDir() const;
    QString jobPath() const;
    QString recordPath() const;
    QString notePath() const;
    QString stagedPath() const;
    QString managerArgumentsPath() const;

    // Writes the package to a file outside the installation, queues it through the request and
    // waits until the stand-in manager has run.
    bool requestInstall(const QString& version, QString* error = nullptr);
    // Waits until the detached stand-in manager has written its arguments, then removes them.
    bool waitForManager() const;
    // Queues the package and runs the job; true when it returned 0.
    bool install(const QString& version);
    bool writeJob(const QJsonObject& job) const;
    QJsonObject job() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

} // namespace addonjobtest
