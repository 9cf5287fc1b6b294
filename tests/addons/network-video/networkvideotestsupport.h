#pragma once

// Loading the network video add-on in a test process and pointing it at fixture runtimes.

#include "addons/network-video/networkvideoapi.h"

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <QStringList>

namespace plovis::test {

// The add-on and the stand-in runtime folder of this build (sanitizer runs name their own).
QString networkVideoAddonPath();
QString standinRuntimeFolder();
QString standinRuntimePath();

// The add-on, loaded once for the test process.
struct LoadedAddon
{
    QLibrary library;
    const NetworkVideoApi* api = nullptr;
    NvRuntimeStatusFunction status = nullptr;
    NvGetApiFunction getApi = nullptr;
    bool load(QString* error);
};

// The stand-in's event log lines (see libs/ndi-standin/standin.cpp), empty when there is none.
QStringList readStandinLog(const QString& path);
int countLines(const QStringList& lines, const QString& line);

} // namespace plovis::test
