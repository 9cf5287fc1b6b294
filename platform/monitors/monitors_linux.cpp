#include "platform/monitors/monitors.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace plovis::platform {

namespace {

Display* x11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

QByteArray outputEdid(Display* display, RROutput output)
{
    const Atom edidAtom = XInternAtom(display, "EDID", True);
    if (edidAtom == None)
        return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    QByteArray edid;
    if (XRRGetOutputProperty(display, output, edidAtom, 0, 64, False, False, AnyPropertyType, &type, &format,
                             &count, &remaining, &data) == Success
        && data && format == 8 && type == XA_INTEGER) {
        edid = QByteArray(reinterpret_cast<const char*>(data), int(std::min<unsigned long>(count, 256)));
    }
    if (data)
        XFree(data);
    return edid;
}

struct OutputRecord
{
    QString name;
    bool connected = false;
    RROutput id = 0;
};

// Calls visit for each XRandR output until it returns true; false when the query fails.
template <typename Visit>
bool forEachOutput(Visit visit)
{
    Display* display = x11Display();
    int eventBase = 0, errorBase = 0;
    if (!display || !XRRQueryExtension(display, &eventBase, &errorBase))
        return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources)
        return false;
    bool done = false;
    for (int i = 0; i < resources->noutput && !done; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!info)
            continue;
        const OutputRecord output{QString::fromLocal8Bit(info->name, info->nameLen), info->connection == RR_Connected,
                                  resources->outputs[i]};
        XRRFreeOutputInfo(info);
        done = visit(display, output);
    }
    XRRFreeScreenResources(resources);
    return true;
}

class XRandrMonitors : public MonitorBackend
{
public:
    // Under X11 a screen named after an output is a connector ("HDMI-1"), which says nothing of the
    // monitor; a RandR monitor of its own name ("LEFT") keeps it.
    bool isSystemDeviceName(const QString& screenName) override
    {
        bool isOutput = false;
        if (!screenName.isEmpty()) {
            forEachOutput([&](Display*, const OutputRecord& output) {
                isOutput = output.name == screenName;
                return isOutput;
            });
        }
        return isOutput;
    }

    MonitorDetails monitorDetails(const QString& deviceName) override
    {
        MonitorDetails details;
        forEachOutput([&](Display* display, const OutputRecord& output) {
            if (!output.connected || output.name.compare(deviceName, Qt::CaseInsensitive) != 0)
                return false;
            details.found = true;
            details.builtIn = isBuiltInConnector(output.name);
            details.friendlyName = edidMonitorName(outputEdid(display, output.id));
            return true;
        });
        return details;
    }
};

MonitorBackend* installedBackend = nullptr;

} // namespace

MonitorBackend& monitorBackend()
{
    static XRandrMonitors system;
    return installedBackend ? *installedBackend : system;
}

void setMonitorBackend(MonitorBackend* backend)
{
    installedBackend = backend;
}

} // namespace plovis::platform
