#pragma once

// The program's binding to the network video add-on. The program never links the add-on: each
// sender thread loads it (Qt's loader keeps one mapping per process), checks its function table
// and creates a context of its own, so no context is ever shared between threads.

#include "addons/network-video/networkvideoapi.h"

#include <QLibrary>
#include <QString>

#include <memory>

// One load by one sender thread; owned by that thread. Usable when api and context are set.
struct NetworkVideoAddon
{
    std::unique_ptr<QLibrary> library;
    const NetworkVideoApi* api = nullptr;
    NvContext* context = nullptr;
    QString error;  // empty when usable (or when the add-on's own context error text was empty)

    bool usable() const { return api && context; }
};

// The add-on file beside the program (the add-on catalogue's path for its id).
QString networkVideoAddonPath();
// Whether that file exists, found on the first call and kept for the process.
bool isNetworkVideoAddonInstalled();

// Loads the add-on of networkVideoAddonPath(). Any thread.
NetworkVideoAddon loadNetworkVideoAddon();
// The same for the add-on file at path (tests name their own).
NetworkVideoAddon loadNetworkVideoAddonFrom(const QString& path);
// Destroys the context and drops the library object without unloading the add-on. The caller
// destroys the add-on's senders first. Leaves the record empty.
void releaseNetworkVideoAddon(NetworkVideoAddon& addon);
