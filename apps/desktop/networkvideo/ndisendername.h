#pragma once

// The names the program's NDI senders publish: the settings' base name, cleaned of the
// characters the runtime cannot carry and cut so that "MACHINE (name)" stays within the
// runtime's limit, with the kind's suffix.

#include "networkvideo/networkvideosettings.h"

#include <QString>
#include <QStringList>

// A name from outside (the settings page, an imported file) may become a sender name: it holds no
// control character (C0, DEL, C1) and no line or paragraph separator, which would break the
// runtime's line-based announcements.
bool isUsableNdiName(const QString& name);

// "Orvane-NDI-OUTPUT" when the name is blank; control characters become blanks like the other
// characters the runtime cannot carry; suffix " Fill", " Key" or " Alpha".
QString ndiSenderName(const NetworkVideoSettings& settings, NdiSenderKind kind);
// The same with the length of the longest machine name given.
QString ndiSenderNameFor(const NetworkVideoSettings& settings, NdiSenderKind kind, qsizetype longestMachineName);

// The host name and the NDI configuration's machine name, without empty entries or duplicates;
// found on the first call and kept for the process. Any thread.
QStringList ndiMachineNames();
// The same from a host name and the folder that holds "NDI/ndi-config.v1.json" (empty: none).
QStringList ndiMachineNamesFrom(const QString& hostName, const QString& configFolder);
