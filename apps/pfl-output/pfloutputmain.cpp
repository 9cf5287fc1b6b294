/*
 * Turns the command line into one of two jobs, printing the render devices as JSON or playing a
 * PFL section, and turns the outcome into an exit code. For playback the arguments are parsed
 * first, then the parent is watched through a descriptor, then the section is opened, and only
 * then does the render loop run. The loop returns a result code, which is copied into the shared
 * block as the final state unless the section was lost.
 */
#include "pfloutputmain.h"

#include "pflrenderloop.h"

#include "libs/pfl-ring/pflsectionview.h"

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

// The JSON goes to stdout in one piece and errors go to stderr, so a failed query leaves stdout
// empty.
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

// A process descriptor of the parent: it becomes readable when the parent ends.
class ParentDescriptor
{
public:
    // The kernel call returns -1 when the process cannot be watched, for instance because it has
    // already ended; the caller tests for that.
    explicit ParentDescriptor(qint64 processId)
        : descriptor(int(syscall(SYS_pidfd_open, pid_t(processId), 0)))
    {
    }
    ~ParentDescriptor()
    {
        if (descriptor >= 0)
            close(descriptor);
    }
    // A copy would close the same descriptor twice.
    ParentDescriptor(const ParentDescriptor&) = delete;
    ParentDescriptor& operator=(const ParentDescriptor&) = delete;

    int descriptor;
};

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
    // Filled locally, so *parsed stays untouched when an argument is rejected.
    PflPlaybackArguments result;
    result.section = arguments.at(0);
    result.device = arguments.at(1);
    if (result.device.isEmpty())
        return false;
    bool ok = false;
    const qulonglong parent = arguments.at(2).toULongLong(&ok, 10);
    // The upper bound keeps the later cast to pid_t from changing the number.
    if (!ok || parent == 0 || parent > qulonglong(std::numeric_limits<pid_t>::max()))
        return false;
    result.parentProcessId = qint64(parent);
    if (arguments.size() == 4) {
        const int offset = arguments.at(3).toInt(&ok, 10);
        // "20" becomes 14, "-3" becomes 0 and "abc" becomes 0; a bad offset does not reject the
        // command line.
        result.channelOffset = ok ? std::clamp(offset, 0, 14) : 0;
    }
    // A null pointer is accepted and only checks the arguments.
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
    const ParentDescriptor parent(playback.parentProcessId);
    if (parent.descriptor < 0)
        return PflExitNoParent;
    plovis::PflSectionView::OpenError reason = plovis::PflSectionView::OpenError::None;
    QString error;
    const auto view = plovis::PflSectionView::open(playback.section, &reason, &error);
    if (!view) {
        if (!error.isEmpty())
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return reason == plovis::PflSectionView::OpenError::CannotOpen ? PflExitNoSection : PflExitBadSection;
    }
    plovis::PflSharedBlock& block = view->block();
    // A first heartbeat before the connection to the sound server, which can take seconds.
    plovis::pflStore(block.heartbeatNs, plovis::monotonicNanoseconds());
    PflRenderOptions options;
    options.device = playback.device;
    options.parentDescriptor = parent.descriptor;
    options.channelOffset = playback.channelOffset;
    // Captures view by reference, which holds because view outlives the render call below.
    options.sectionIntact = [&view] { return view->isIntact(); };
    const std::int32_t result = renderSharedPflStream(block, options);
    // This case returns before the exchanges below, because the block must not be touched once its
    // section has shrunk.
    if (result == kPflResultSectionLost) {
        std::fprintf(stderr, "PFL section %s was shrunk; stopping\n", playback.section.toLocal8Bit().constData());
        return PflExitBadSection;
    }
    if (result >= 0) {
        plovis::pflExchange(block.state, std::uint32_t(plovis::PflState::Stopped));
        return PflExitOk;
    }
    // The code is stored before the state, so that the failure code is already in place when
    // Failed is set.
    plovis::pflExchange(block.hresult, result);
    plovis::pflExchange(block.state, std::uint32_t(plovis::PflState::Failed));
    std::fprintf(stderr, "PFL playback failed with %08x\n", unsigned(result));
    return PflExitPlaybackFailed;
}
