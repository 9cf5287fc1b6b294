#include "managertestinstallation.h"

#include "tests/libs/addon-core/addonzipbuilder.h"
#include "libs/addon-core/addonagreement.h"
#include "libs/addon-core/addonlog.h"
#include "libs/addon-core/addonpackage.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

namespace managertest {

namespace {

constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool installCopy(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, kExecutable);
}

} // namespace

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Installation::create(bool withController)
{
    m_dir = std::make_unique<QTemporaryDir>();
    if (!m_dir->isValid() || !QDir().mkpath(m_dir->filePath(QStringLiteral("Orvane"))))
        return false;
    m_root = installRootPath(m_dir->filePath(QStringLiteral("Orvane")));
    if (withController
        && !installCopy(QStringLiteral(ORVANE_STANDIN_CONTROLLER), m_root + QStringLiteral("/orvane")))
        return false;
    return installCopy(QStringLiteral(ORVANE_ADDON_MANAGER_BINARY), addonManagerExecutablePath(m_root))
           && QDir().mkpath(stateDir());
}

QString Installation::stateDir() const
{
    return addonManagerStateDir(m_root);
}

QString Installation::jobPath() const
{
    return addonJobFilePath(m_root, kAddonId);
}

QString Installation::restartLog() const
{
    return addonRestartLogPath(m_root);
}

QString Installation::addonExecutable() const
{
    return m_root + QStringLiteral("/network-video-addons/orvane-network-video-addon.so");
}

bool Installation::queueInstall(QString* error)
{
    const QString manager = addonManagerExecutablePath(m_root);
    const QString marker = m_dir->filePath(QStringLiteral("request-manager.ran"));
    const bool hadController = QFileInfo::exists(m_root + QStringLiteral("/orvane"));
    // The request needs "orvane" beside the manager; a stand-in manager that only leaves a mark.
    if (!hadController && !addontest::writeBytes(m_root + QStringLiteral("/orvane"), "placeholder"))
        return false;
    if (!addontest::writeBytes(manager, "#!/bin/sh\ntouch \"" + QFile::encodeName(marker) + "\"\n")
        || !QFile::setPermissions(manager, kExecutable))
        return false;
    const QString packagePath = m_dir->filePath(QStringLiteral("chosen.orvaneaddon"));
    AddonPackageInfo package;
    const bool queued = addontest::writeBytes(packagePath, addontest::buildZip(addontest::fullPackage()))
                        && verifyAddonPackage(packagePath, &package, error)
                        && requestAddonInstall(m_root, packagePath, QString(), QString(), QString(),
                                               buildAgreementAcceptance(package), error)
                        && QTest::qWaitFor([&] { return QFileInfo::exists(marker); });
    if (!hadController)
        QFile::remove(m_root + QStringLiteral("/orvane"));
    return queued && installCopy(QStringLiteral(ORVANE_ADDON_MANAGER_BINARY), manager);
}

int Installation::runManager(const QStringList& arguments) const
{
    QProcess process;
    process.setWorkingDirectory(m_root);
    process.start(addonManagerExecutablePath(m_root), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QList<QJsonValue> Installation::controllerRuns() const
{
    QList<QJsonValue> runs;
    for (const QByteArray& line : readAll(m_dir->filePath(QStringLiteral("controller-runs.jsonl"))).split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonDocument document = QJsonDocument::fromJson(line);
        runs.append(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()));
    }
    return runs;
}

QStringList Installation::restartLogTexts() const
{
    QStringList texts;
    for (const QString& line : QString::fromUtf8(readAll(restartLog())).split(u'\n', Qt::SkipEmptyParts))
        texts.append(line.section(u' ', 2));
    return texts;
}

} // namespace managertest
