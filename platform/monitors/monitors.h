#pragma once

// What the display configuration knows about a monitor beyond QScreen: its friendly name from
// the monitor's EDID and whether it is a built-in panel. GUI thread only.
//
// On Linux a screen named after an XRandR output (connector) plays the part of the system device
// name: displayName looks those up. The system backend reads the outputs
// through XRandR on Qt's own X connection; on any other platform no name is a device name.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

namespace plovis::platform {

struct MonitorDetails
{
    QString friendlyName;  // trimmed; empty when the monitor reports none
    bool builtIn = false;  // eDP, LVDS and DSI connectors
    bool found = false;    // an active output with that name exists
};

class MonitorBackend
{
public:
    virtual ~MonitorBackend() = default;
    // True when the screen name is a system device name, to be replaced by a friendly label.
    virtual bool isSystemDeviceName(const QString& screenName) = 0;
    // Never fails: an unknown name or a failed query gives the empty result.
    virtual MonitorDetails monitorDetails(const QString& deviceName) = 0;
};

// The backend in use: the installed one, else the system's.
MonitorBackend& monitorBackend();
// Tests: installs a backend (not owned); null goes back to the system's.
void setMonitorBackend(MonitorBackend* backend);

// The monitor name descriptor (tag 0xFC) of a base EDID block, trimmed; empty when the block is
// short, its header is wrong or it has no such descriptor. The bytes come from the monitor.
QString edidMonitorName(const QByteArray& edid);
// Connectors of built-in panels: eDP, LVDS and DSI (with or without a number after them).
bool isBuiltInConnector(const QString& connectorName);

// A table of device names and their details; queryFails makes every lookup fail.
class SimulatedMonitors : public MonitorBackend
{
public:
    bool isSystemDeviceName(const QString& screenName) override { return deviceNames.contains(screenName); }
    MonitorDetails monitorDetails(const QString& deviceName) override
    {
        ++queries;
        if (queryFails)
            return {};
        return details.value(deviceName);
    }

    QSet<QString> deviceNames;
    QHash<QString, MonitorDetails> details;
    bool queryFails = false;
    int queries = 0;
};

} // namespace plovis::platform
