#pragma once

// The agreement dialog of an add-on install: the agreement documents and the other licence
// notices of one verified package, each in a read-only plain-text tab, and the operator's
// acceptance. It records nothing; the add-on page builds the acceptance record afterwards.
// GUI thread.

#include "libs/addon-core/addonpackage.h"

#include <memory>

#include <QString>

class QDialog;
class QWidget;

// The longest line a document tab lays out, in UTF-16 code units.
inline constexpr qsizetype kLongestShownLine = 1000;

// The text with every line longer than kLongestShownLine cut into chunks of at most that many
// characters (after a space near the end of a chunk where there is one; never inside a surrogate
// pair or before a combining mark). The letters and their order are unchanged; only line breaks
// are added. A text without such a line is returned as it is.
QString withShownLinesBounded(const QString& text);

// The dialog "addonAgreementDialog" over the parent: the intro with the package's id and version,
// the tabs "addonAgreementDocuments" (agreements first, then notices, in list order), the check
// box "addonAgreementCheck" and "addonAgreementAccept", usable only while the box is ticked.
std::unique_ptr<QDialog> buildAgreementDialog(QWidget* parent, const AddonPackageInfo& package);

// Runs that dialog modally; true exactly when it ended accepted with the box ticked.
bool showAgreementDialog(QWidget* parent, const AddonPackageInfo& package);
