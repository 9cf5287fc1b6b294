// libFuzzer target: any bytes through the package reader. A refusal must carry a message, and
// an accepted package must hold what the reader promises.

#include "libs/addon-core/addonidentity.h"
#include "libs/addon-core/addonpackage_p.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    AddonPackageInfo info;
    QString error;
    const bool accepted = addonpackage::verifyAddonPackageBytes(bytes, &info, &error);
    if (!accepted) {
        if (error.isEmpty() || !info.files.isEmpty() || !info.packageSha256.isEmpty())
            std::abort();
        return 0;
    }
    if (!error.isEmpty() || info.packageSha256 != sha256Hex(bytes))
        std::abort();
    const QString executable = addonExecutableFor(info.manifest.value(QLatin1StringView("id")).toString());
    bool hasExecutable = false;
    for (const AddonPackageFile& file : info.files) {
        if (!isAddonPayloadPath(info.manifest.value(QLatin1StringView("id")).toString(), file.path)
            || file.sha256 != sha256Hex(file.contents))
            std::abort();
        hasExecutable = hasExecutable || file.path == executable;
    }
    if (!hasExecutable)
        std::abort();
    return 0;
}
