#pragma once

// The agreement dialog of an add-on install: the agreement documents and the other licence
// notices of one verified package, each in a read-only plain-text tab, and the operator's
// acceptance. It records nothing; the add-on page builds the acceptance record afterwards.
// GUI thread.

#include "libs/addon-core/addonpackage.h"

#include <memory>

class QDialog;
class QWidget;

// The dialog "addonAgreementDialog" over the parent: the intro with the package's id and version,
// the tabs "addonAgreementDocuments" (agreements first, then notices, in list order), the check
// box "addonAgreementCheck" and "addonAgreementAccept", usable only while the box is ticked.
std::unique_ptr<QDialog> buildAgreementDialog(QWidget* parent, const AddonPackageInfo& package);

// Runs that dialog modally; true exactly when it ended accepted with the box ticked.
bool showAgreementDialog(QWidget* parent, const AddonPackageInfo& package);
