/*
 * Points GStreamer at the bundled plug-ins, scanner and libraries in a release layout, and reports
 * whether the core library is present in the chosen folder. Outside a release it changes no
 * environment variable and only checks a development folder. GStreamer reads these variables while
 * it initialises, so this has to run before gst_init.
 */
#include "gstreamerruntime.h"

#include "settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <gst/gst.h>

namespace {

constexpr qsizetype kEnvironmentValueLimit = 32768;

void setEnvironmentPath(const char* name, const QString& value)
{
    qputenv(name, QFile::encodeName(QDir::toNativeSeparators(value)));
}

// Folder of the GStreamer core library this process was linked against.
QString linkedGStreamerDirectory()
{
    // dladdr names the shared object that holds gst_init's address; a failure gives an empty path,
    // which hasGStreamerCoreLibrary answers with false.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&gst_init), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

QString developmentRuntimeDirectory()
{
    const QByteArray overrideValue = qgetenv("ORVANE_GSTREAMER_RUNTIME_DIR");
    // An override of 32768 bytes or more is ignored, like an empty one.
    if (!overrideValue.isEmpty() && overrideValue.size() < kEnvironmentValueLimit)
        return QFile::decodeName(overrideValue);
    return linkedGStreamerDirectory();
}

} // namespace

QString gstreamerCoreLibraryName()
{
    return QStringLiteral("libgstreamer-1.0.so.0");
}

bool hasGStreamerCoreLibrary(const QString& runtimeDirectory)
{
    if (runtimeDirectory.isEmpty())
        return false;
    // isFile follows symbolic links, so a link to the versioned library counts and a dangling one
    // does not.
    return QFileInfo(QDir(runtimeDirectory).filePath(gstreamerCoreLibraryName())).isFile();
}

bool configureGStreamerRuntime(const QString& applicationDirectory)
{
    const QDir appDir(QFileInfo(applicationDirectory).absoluteFilePath());
    if (isReleaseDistribution(appDir.path())) {
        const QString runtimeDirectory = appDir.filePath(QStringLiteral("gstreamer/lib"));
        setEnvironmentPath("GST_PLUGIN_SYSTEM_PATH_1_0", appDir.filePath(QStringLiteral("gstreamer/lib/gstreamer-1.0")));
        // Emptied so that plug-ins from an inherited search path don't mix with the bundled ones.
        qputenv("GST_PLUGIN_PATH_1_0", QByteArray());
        setEnvironmentPath("GST_PLUGIN_SCANNER",
                           appDir.filePath(QStringLiteral("gstreamer/libexec/gstreamer-1.0/gst-plugin-scanner")));
        // The plug-in scanner is a child process: it finds the bundled libraries through this.
        const QByteArray previous = qgetenv("LD_LIBRARY_PATH");
        QByteArray libraryPath = QFile::encodeName(runtimeDirectory);
        // The bundled folder comes first and wins. Nothing is appended for an empty value, since
        // the loader reads an empty entry as the current directory.
        if (!previous.isEmpty())
            libraryPath += ':' + previous;
        qputenv("LD_LIBRARY_PATH", libraryPath);
        return hasGStreamerCoreLibrary(runtimeDirectory);
    }
    return hasGStreamerCoreLibrary(developmentRuntimeDirectory());
}

bool configureGStreamerRuntime()
{
    return configureGStreamerRuntime(QCoreApplication::applicationDirPath());
}
