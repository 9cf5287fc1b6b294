#include "networkvideotestsupport.h"

#include <QFile>

namespace plovis::test {

QString networkVideoAddonPath()
{
    const QString overridden = qEnvironmentVariable("ORVANE_TEST_NETWORK_VIDEO_ADDON");
    if (!overridden.isEmpty())
        return overridden;
    return qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/network-video-addons/orvane-network-video-addon.so");
}

QString standinRuntimeFolder()
{
    const QString overridden = qEnvironmentVariable("ORVANE_TEST_NDI_RUNTIME_FOLDER");
    if (!overridden.isEmpty())
        return overridden;
    return qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/ndi-runtime");
}

QString standinRuntimePath()
{
    return standinRuntimeFolder() + QStringLiteral("/orvane-ndi-standin.so");
}

bool LoadedAddon::load(QString* error)
{
    library.setFileName(networkVideoAddonPath());
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        *error = library.errorString();
        return false;
    }
    getApi = reinterpret_cast<NvGetApiFunction>(library.resolve("plovis_network_video_get_api"));
    status = reinterpret_cast<NvRuntimeStatusFunction>(library.resolve("plovis_addon_runtime_status_v1"));
    api = getApi ? getApi(2) : nullptr;
    if (!api || !status) {
        *error = QStringLiteral("the add-on lacks its exports");
        return false;
    }
    return true;
}

QStringList readStandinLog(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int countLines(const QStringList& lines, const QString& line)
{
    return int(lines.count(line));
}

} // namespace plovis::test
