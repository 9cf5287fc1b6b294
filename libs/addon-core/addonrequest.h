#pragma once

// The controller's add-on requests: an install or uninstall is checked against the package,
// the operator's agreement, the installed record and the installation's files, written as one
// job file in the state folder, and handed to "orvane-addon-manager" with the calling process's
// id; the manager runs it once this process has ended. GUI thread (they block while the package
// is read and files are hashed); each returns true only after the manager has been started.

#include <QJsonObject>
#include <QString>

// The manager program beside the controller: root + "/orvane-addon-manager".
QString addonManagerExecutablePath(const QString& root);

// Queues an install of the package. The three expected values (manifest id and version, package
// SHA-256) are what the operator saw; an empty one skips its comparison. The package is read
// once, verified, and exactly those bytes are staged in the state folder. On refusal no job and
// no staged package remain and the error note stays.
bool requestAddonInstall(const QString& root, const QString& packagePath, const QString& expectedId,
                         const QString& expectedVersion, const QString& expectedSha256,
                         const QJsonObject& acceptance, QString* error = nullptr);

// Queues an "uninstall" (an installed record exists) or a "manual-uninstall" (the add-on's
// files are present without a record, listed with their digests).
bool requestAddonUninstall(const QString& root, const QString& id, QString* error = nullptr);

// Starts the manager detached with "--apply" job "--parent-pid" <this process> in the root.
// Messages: "The add-on manager executable is missing.", "Could not start the add-on manager.".
bool startAddonManager(const QString& root, const QString& jobPath, QString* error = nullptr);
