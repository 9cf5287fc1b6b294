#include "userfolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace plovis::test {
namespace {

std::unique_ptr<QTemporaryDir>& rootDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

void setFolder(const char* variable, const QString& path)
{
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

QString isolateUserFolders()
{
    auto& dir = rootDir();
    if (dir)
        return dir->path();
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/orvane-test-XXXXXX"));
    if (!dir->isValid())
        qFatal("Cannot create a temporary HOME for the test");
    const QString root = dir->path();
    setFolder("HOME", root + QStringLiteral("/home"));
    setFolder("XDG_DATA_HOME", root + QStringLiteral("/home/.local/share"));
    setFolder("XDG_CONFIG_HOME", root + QStringLiteral("/home/.config"));
    setFolder("XDG_CACHE_HOME", root + QStringLiteral("/home/.cache"));
    setFolder("XDG_DOCUMENTS_DIR", root + QStringLiteral("/home/Documents"));
    setFolder("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // System-wide folders stay as they are: plug-ins and MIME data live there. Fonts are limited
    // to the ones scripts/bootstrap installs, so pictures do not change with a desktop's fonts.
    qputenv("FONTCONFIG_FILE", QByteArrayLiteral(ORVANE_TEST_FONTCONFIG_FILE));
    return root;
}

QString isolatedHome()
{
    const auto& dir = rootDir();
    return dir ? dir->path() : QString();
}

} // namespace plovis::test
