#pragma once

// The operator's acceptance of a package's agreement documents (`AddonAgreementAcceptance`):
// one JSON object naming the exact package (id, version, SHA-256), the exact documents (path
// and SHA-256 of each) and the moment of acceptance in UTC. It travels as "consent" in the
// install job and the installed record. Pure functions; any thread.

#include "addonpackage.h"

#include <QJsonArray>
#include <QJsonObject>

// The record for the package, stamped with the current UTC time (ISO 8601 with milliseconds
// and "Z"); an empty object when the manifest's "formatVersion" is not 2 or the package has no
// agreement documents.
QJsonObject buildAgreementAcceptance(const AddonPackageInfo& package);

// True when the record has exactly the five keys, names this package's id, version and SHA-256,
// lists exactly its agreement documents in declaration order, and carries a valid UTC time.
bool acceptanceMatchesPackage(const AddonPackageInfo& package, const QJsonObject& acceptance);

// One {"path", "sha256"} object per agreement document of the package, in order.
QJsonArray agreementDigestArray(const AddonPackageInfo& package);
