#include "runtimeprobe.h"

#include "addons/network-video/networkvideoapi.h"
#include "platform/process/process.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>

#include <array>
#include <cstdio>
#include <cstring>

namespace plovis {

namespace {

constexpr std::int32_t kRequestedApiVersion = 2;
constexpr std::uint32_t kMinimumApiSize = 104;
constexpr char kAddonId[] = "orvane-network-video-addon";
constexpr std::uint32_t kTextBufferSize = 2048;
constexpr qsizetype kMaxDetailLength = 2048;

using TextBuffer = std::array<char, kTextBufferSize>;

// Whatever the add-on wrote, the text ends inside the buffer.
QString decodeText(TextBuffer& buffer)
{
    buffer.back() = '\0';
    return QString::fromUtf8(buffer.data(), qsizetype(std::strlen(buffer.data())));
}

bool isExpectedApi(const NetworkVideoApi* api)
{
    return api && api->version == std::uint32_t(kRequestedApiVersion) && api->size >= kMinimumApiSize && api->id
        && std::strcmp(api->id, kAddonId) == 0;
}

struct CreateDestroyOutcome
{
    QString status;
    QString extraDetail;
};

// One context created and destroyed: the live test that the runtime can start.
CreateDestroyOutcome probeCreateDestroy(const NetworkVideoApi& api)
{
    if (!api.nvCreateContext || !api.nvDestroyContext)
        return {QStringLiteral("addon_error"), {}};
    TextBuffer error{};
    NvContext* context = api.nvCreateContext(error.data(), kTextBufferSize);
    const QString errorText = decodeText(error);
    if (!context)
        return {QStringLiteral("initialization_failed"), errorText};
    api.nvDestroyContext(context);
    return {QStringLiteral("ready"), {}};
}

QString joinDetail(const QString& statusText, const QString& extraDetail)
{
    QStringList parts;
    for (const QString& part : {statusText, extraDetail}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char('\n')).left(kMaxDetailLength);
}

QString statusWord(std::int32_t status)
{
    switch (status) {
    case 1:
        return QStringLiteral("missing");
    case 2:
        return QStringLiteral("incompatible");
    case 3:
        return QStringLiteral("initialization_failed");
    default:
        return QStringLiteral("error");
    }
}

} // namespace

QByteArray runtimeProbeJson(const RuntimeProbeResult& result)
{
    const QJsonObject object{{QStringLiteral("detail"), result.detail}, {QStringLiteral("status"), result.status}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

void printProbeStatus(const RuntimeProbeResult& result)
{
    const QByteArray bytes = runtimeProbeJson(result);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

RuntimeProbeResult probeAddon(const QStringList& arguments, bool* commandLineValid)
{
    const bool valid = arguments.size() == 4 && arguments.at(0) == QLatin1String("--kind")
        && arguments.at(1) == QLatin1String("network-video") && arguments.at(2) == QLatin1String("--addon-file");
    if (commandLineValid)
        *commandLineValid = valid;
    if (!valid)
        return {};

    const QString path = arguments.at(3);
    if (!QFileInfo(path).isFile())
        return {QStringLiteral("addon_missing"), {}};

    // Loaded once and never unloaded: the process ends right after printing.
    QLibrary library(path);
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load())
        return {QStringLiteral("addon_error"), library.errorString()};

    const auto getApi = reinterpret_cast<NvGetApiFunction>(library.resolve("plovis_network_video_get_api"));
    const NetworkVideoApi* api = getApi ? getApi(kRequestedApiVersion) : nullptr;
    if (!isExpectedApi(api))
        return {QStringLiteral("addon_error"), QStringLiteral("Incompatible add-on interface.")};

    const auto runtimeStatus =
        reinterpret_cast<NvRuntimeStatusFunction>(library.resolve("plovis_addon_runtime_status_v1"));
    if (!runtimeStatus)
        return {QStringLiteral("check_unavailable"), QStringLiteral("Update this add-on to enable runtime diagnostics.")};

    TextBuffer message{};
    const std::int32_t status = runtimeStatus(message.data(), kTextBufferSize);
    const QString statusText = decodeText(message);
    if (status != 0)
        return {statusWord(status), statusText.left(kMaxDetailLength)};

    const CreateDestroyOutcome outcome = probeCreateDestroy(*api);
    return {outcome.status, joinDetail(statusText, outcome.extraDetail)};
}

int runtimeProbeMain(const QStringList& arguments)
{
    bool valid = false;
    const RuntimeProbeResult result = probeAddon(arguments, &valid);
    if (!valid)
        return 1;
    printProbeStatus(result);
    return 0;
}

} // namespace plovis
