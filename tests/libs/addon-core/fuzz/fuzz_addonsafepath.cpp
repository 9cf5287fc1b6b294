// libFuzzer target: a path that isSafeAddonPath accepts never leaves the root once cleaned, and
// cleaning does not change it.

#include "libs/addon-core/addonidentity.h"

#include <QDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!isSafeAddonPath(path))
        return 0;
    const QString root = QStringLiteral("/install/root");
    const QString joined = root + u'/' + path;
    const QString cleaned = QDir::cleanPath(joined);
    if (!cleaned.startsWith(root + u'/') || cleaned != joined || QDir::isAbsolutePath(path))
        std::abort();
    return 0;
}
