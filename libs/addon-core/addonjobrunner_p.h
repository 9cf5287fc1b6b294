#pragma once

// The steps of one add-on job run after the manager lock is held: restore an interrupted run,
// read the installed state and the staged package, save the current files, write the job as
// "applying", apply, and finish or restore. Used only by runAddonOperation; caller's thread.

#include "addonidentity.h"
#include "addonjobfile.h"
#include "addonpackage.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

// One run of one job, holding what its steps gather. Result codes as runAddonOperation's.
class AddonJobRunner {
public:
    AddonJobRunner(AddonJobFile job, QString jobPath, QString* error)
        : m_job(std::move(job)), m_jobPath(std::move(jobPath)), m_root(m_job.root()), m_id(m_job.id()),
          m_operation(m_job.operation()), m_error(error)
    {
    }

    int run();

    // True when the run ended with 2 because the file system refused a write (full, read-only,
    // failing) before or while it applied: the installation is as it was, and the job stays
    // queued for a run that can write.
    bool keptForRetry() const { return m_keptForRetry; }

private:
    // False with the message in the error text.
    bool refuse(const QString& message) { return failWithError(m_error, message); }
    bool readInstalledState();
    bool checkPackage();
    bool readPackage();
    bool collectCurrentFiles();
    bool checkCollisions();
    bool prepareRecovery();
    bool apply();
    void finish();
    int failWhileApplying();

    AddonJobFile m_job;
    const QString m_jobPath;
    const QString m_root;
    const QString m_id;
    const QString m_operation;
    QString* const m_error;
    QJsonObject m_installed;
    QJsonArray m_current;
    AddonPackageInfo m_package;
    QMap<QString, QByteArray> m_backups;
    bool m_keptForRetry = false;
};
