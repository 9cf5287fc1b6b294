#include "addonjobfixture.h"

#include "../addonzipbuilder.h"
#include "libs/addon-core/addonagreement.h"
#include "libs/addon-core/addonerrornote.h"
#include "libs/addon-core/addonjobfile.h"
#include "libs/addon-core/addonjobrun.h"
#include "libs/addon-core/addonpackage.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

using namespace addontest;

namespace addonjobtest {

QByteArray addonPackage(const QString& version)
{
    ZipArchivePlan plan = fullPackage();
    const QJsonArray agreements{agreementDeclaration("licenses/LICENSE.txt", kAgreementText)};
    findEntry(plan, "manifest.json")->contents = manifestBytes(networkVideoManifest(2, agreements, version));
    findEntry(plan, kExecutableEntry)->contents = "ELF stand-in " + version.toUtf8() + QByteArray(4096, 'y');
    return buildZip(plan);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (info.isSymLink())
            files.insert(relative, "-> " + QFile::encodeName(info.symLinkTarget()));
        else if (info.isDir())
            files.insert(relative + u'/', QByteArray());
        else
            files.insert(relative, readAll(path));
    }
    return files;
}

bool Installation::create()
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid() || !QDir().mkpath(m_dir->filePath(QStringLiteral("Orvane"))))
        return false;
    m_root = installRootPath(m_dir->filePath(QStringLiteral("Orvane")));
    QFile manager(addonManagerExecutablePath(m_root));
    return writeFile(m_root + QStringLiteral("/orvane"), "controller stand-in")
           && writeFile(manager.fileName(), "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../manager.args\"\n")
           && manager.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString Installation::stateDir() const
{
    return addonManagerStateDir(m_root);
}

QString Installation::jobPath() const
{
    return addonJobFilePath(m_root, kAddonId);
}

QString Installation::recordPath() const
{
    return addonRecordFilePath(m_root, kAddonId);
}

QString Installation::notePath() const
{
    return AddonErrorNote::path(m_root, kAddonId);
}

QString Installation::stagedPath() const
{
    return AddonJobFile::stagedPackagePath(m_root, kAddonId);
}

bool Installation::requestInstall(const QString& version, QString* error)
{
    const QString packagePath = m_dir->filePath(QStringLiteral("chosen-%1.orvaneaddon").arg(version));
    AddonPackageInfo package;
    if (!writeBytes(packagePath, addonPackage(version)) || !verifyAddonPackage(packagePath, &package, error))
        return false;
    if (!requestAddonInstall(m_root, packagePath, QString(), QString(), QString(), buildAgreementAcceptance(package),
                             error))
        return false;
    return waitForManager();
}

bool Installation::waitForManager() const
{
    const QString arguments = managerArgumentsPath();
    const bool started = QTest::qWaitFor([&] { return readAll(arguments).count('\n') == 4; });
    QFile::remove(arguments);
    return started;
}

QString Installation::managerArgumentsPath() const
{
    return m_dir->filePath(QStringLiteral("manager.args"));
}

bool Installation::install(const QString& version)
{
    return requestInstall(version) && runAddonJobFile(jobPath(), 0) == 0;
}

bool Installation::writeJob(const QJsonObject& job) const
{
    return writeFile(jobPath(), QJsonDocument(job).toJson());
}

QJsonObject Installation::job() const
{
    return QJsonDocument::fromJson(readAll(jobPath())).object();
}

} // namespace addonjobtest
