#pragma once

// The names the program's NDI senders publish: the settings' base name, cleaned of the
// characters the runtime cannot carry and cut so that "MACHINE (name)" stays within the
// runtime's limit, with the kind's suffix.

#include "networkvideo/networkvideosettings.h"

#include <QString>
#include <QStringList>

// "Orvane-NDI-OUTPUT" when the name is blank; suffix " Fill", " Key" or " Alpha".
QString ndiSenderName(const NetworkVideoSettings& settings, NdiSenderKind kind);
// The same with the length of the longest machine name given.
QString ndiSenderNameFor(const NetworkVideoSettings& settings, NdiSenderKind kind, qsizetype longestMachineName);

// The host name and the NDI configuration's machine name, without empty entries or duplicates;
// found on the first call and kept for the process. Any thread.
QStringList ndiMachineNames();
// The same from a host name and the folder that holds "NDI/ndi-config.v1.json" (empty: none).
QStringList ndiMachineNamesFrom(const QString& hostName, const QString& configFolder);
