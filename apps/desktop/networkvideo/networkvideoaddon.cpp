#include "networkvideo/networkvideoaddon.h"

#include "addons/addonpaths.h"
#include "platform/runtimeloading/runtimeloading.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace {

constexpr std::uint32_t kAbiVersion = 2;
constexpr std::uint32_t kMinimumTableSize = 104;
constexpr std::uint32_t kContextErrorSize = 1024;
const char* const kAddonId = "orvane-network-video-addon";

bool tableAccepted(const NetworkVideoApi* api)
{
    return api && api->version == kAbiVersion && api->size >= kMinimumTableSize && api->id
        && std::strcmp(api->id, kAddonId) == 0 && api->nvCreateContext && api->nvDestroyContext
        && api->nvEnumerateSources && api->nvCreateSender && api->nvDestroySender && api->nvSenderSourceName
        && api->nvSendVideo && api->nvSendAudio && api->nvCreateReceiver && api->nvDestroyReceiver && api->nvCapture;
}

QString abiRefusal(const QString& detail)
{
    return QStringLiteral("NDI add-on ABI 2 is required. Update Orvane and orvane-network-video-addon together. %1")
        .arg(detail);
}

} // namespace

QString networkVideoAddonPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(addonExecutableFor(QString::fromLatin1(kAddonId)));
}

bool isNetworkVideoAddonInstalled()
{
    static const bool installed = QFileInfo(networkVideoAddonPath()).isFile();
    return installed;
}

NetworkVideoAddon loadNetworkVideoAddon()
{
    return loadNetworkVideoAddonFrom(networkVideoAddonPath());
}

NetworkVideoAddon loadNetworkVideoAddonFrom(const QString& path)
{
    NetworkVideoAddon addon;
    addon.library = std::make_unique<QLibrary>(path);
    // Code someone else can replace would run inside the program. A missing file is left to the
    // loader, which says so.
    if (QFileInfo::exists(path) && !plovis::platform::runtimeFileTrusted(QFile::encodeName(path).toStdString())) {
        addon.error = abiRefusal(QStringLiteral("The add-on or its folder may be changed by other users."));
        qWarning().noquote() << "NETWORK_VIDEO add-on refused (owner or permissions):" << path;
        return addon;
    }
    auto getApi = reinterpret_cast<NvGetApiFunction>(addon.library->resolve("plovis_network_video_get_api"));
    const NetworkVideoApi* api = getApi ? getApi(std::int32_t(kAbiVersion)) : nullptr;
    if (!tableAccepted(api)) {
        addon.error = abiRefusal(addon.library->errorString());
        return addon;
    }
    addon.api = api;
    char buffer[kContextErrorSize + 1] = {};
    addon.context = api->nvCreateContext(buffer, kContextErrorSize);
    if (!addon.context)
        addon.error = QString::fromUtf8(buffer, qsizetype(strnlen(buffer, kContextErrorSize)));
    return addon;
}

void releaseNetworkVideoAddon(NetworkVideoAddon& addon)
{
    if (addon.api && addon.context)
        addon.api->nvDestroyContext(addon.context);
    addon.context = nullptr;
    addon.api = nullptr;
    // Destroying the QLibrary object does not unload: the next load finds the add-on mapped.
    addon.library.reset();
}
