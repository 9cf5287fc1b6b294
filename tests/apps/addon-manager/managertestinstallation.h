#pragma once

// A temporary installation for the manager tests: "<base>/Orvane" holding a copy of the real
// orvane-addon-manager and, on request, the stand-in controller as "orvane"; its state folder;
// an install job of the network video add-on queued through the real request.

#include <QJsonArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace managertest {

inline const QString kAddonId = QStringLiteral("orvane-network-video-addon");

class Installation {
public:
    // withController: the stand-in controller is installed as "orvane"; otherwise "orvane" is missing.
    bool create(bool withController = true);

    QString root() const { return m_root; }
    QString stateDir() const;
    QString jobPath() const;
    QString restartLog() const;
    QString addonExecutable() const;

    // Queues an install job through requestAddonInstall (a stand-in manager that ends at once
    // takes the request), then puts the real manager in place.
    bool queueInstall(QString* error = nullptr);

    // Runs the real manager with the arguments (without the program) and returns its exit code;
    // -1 when it did not start or end.
    int runManager(const QStringList& arguments) const;

    // The lines of controller-runs.jsonl, each parsed (an array of arguments or a hand-over object).
    QList<QJsonValue> controllerRuns() const;

    // The lines of "restart.log" with the time and the pid taken off.
    QStringList restartLogTexts() const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

QByteArray readAll(const QString& path);

} // namespace managertest
