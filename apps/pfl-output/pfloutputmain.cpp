#include "pfloutputmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Below the controller's 3 s kill, so a hung sound server ends in a clear failure (exit 1).
constexpr int kListTimeoutMs = 2000;

int listRenderDevices()
{
    const plovis::platform::AudioRenderDeviceList list = plovis::platform::listAudioRenderDevices(kListTimeoutMs);
    if (!list.ok) {
        std::fprintf(stderr, "%s\n", list.error.toLocal8Bit().constData());
        return PflExitListFailed;
    }
    const QByteArray json = deviceListJson(list);
    std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
    std::fflush(stdout);
    return PflExitOk;
}

// The parent can be watched when a process descriptor for it can be opened.
bool parentProcessAlive(qint64 processId)
{
    const long descriptor = syscall(SYS_pidfd_open, pid_t(processId), 0);
    if (descriptor < 0)
        return false;
    close(int(descriptor));
    return true;
}

} // namespace

QByteArray deviceListJson(const plovis::platform::AudioRenderDeviceList& list)
{
    QJsonArray devices;
    for (const plovis::platform::AudioRenderDevice& device : list.devices)
        devices.append(QJsonObject{{QStringLiteral("id"), device.id}, {QStringLiteral("name"), device.name}});
    const QJsonObject root{{QStringLiteral("default"), list.defaultId}, {QStringLiteral("devices"), devices}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool parsePflPlaybackArguments(const QStringList& arguments, PflPlaybackArguments* parsed)
{
    if (arguments.size() != 3 && arguments.size() != 4)
        return false;
    PflPlaybackArguments result;
    result.section = arguments.at(0);
    result.device = arguments.at(1);
    if (result.device.isEmpty())
        return false;
    bool ok = false;
    const qulonglong parent = arguments.at(2).toULongLong(&ok, 10);
    if (!ok || parent == 0 || parent > qulonglong(std::numeric_limits<pid_t>::max()))
        return false;
    result.parentProcessId = qint64(parent);
    if (arguments.size() == 4) {
        const int offset = arguments.at(3).toInt(&ok, 10);
        result.channelOffset = ok ? std::clamp(offset, 0, 14) : 0;
    }
    if (parsed)
        *parsed = result;
    return true;
}

int pflOutputMain(const QStringList& arguments)
{
    if (arguments.size() == 1 && arguments.first() == QLatin1String("--list"))
        return listRenderDevices();
    PflPlaybackArguments playback;
    if (!parsePflPlaybackArguments(arguments, &playback))
        return PflExitBadArguments;
    if (!parentProcessAlive(playback.parentProcessId))
        return PflExitNoParent;
    // The shared PFL section and its reader are not part of this program yet, so no section
    // can be opened.
    return PflExitNoSection;
}
