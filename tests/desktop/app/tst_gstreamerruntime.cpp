/*
 * Checks how the GStreamer runtime is located and which environment variables are set for it,
 * using temporary folders as the application folder. A marker file in that folder switches from
 * the development layout to the release layout. The results are read back from the process
 * environment, so init clears the variables before each case.
 */
#include "app/gstreamerruntime.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class GStreamerRuntimeTest : public QObject
{
    Q_OBJECT
private slots:
    // LD_LIBRARY_PATH is not among the cleared names, which is why the release case compares only
    // its beginning.
    void init()
    {
        for (const char* name : {"GST_PLUGIN_SYSTEM_PATH_1_0", "GST_PLUGIN_PATH_1_0", "GST_PLUGIN_SCANNER",
                                 "ORVANE_GSTREAMER_RUNTIME_DIR"})
            qunsetenv(name);
    }

    void developmentLayoutFindsTheLinkedLibrary()
    {
        // An empty folder has no marker file, so the development layout applies: the runtime is
        // found and the plug-in variables stay unset.
        QTemporaryDir appDir;
        QVERIFY(configureGStreamerRuntime(appDir.path()));
        QVERIFY(!qEnvironmentVariableIsSet("GST_PLUGIN_SYSTEM_PATH_1_0"));
        QVERIFY(!qEnvironmentVariableIsSet("GST_PLUGIN_SCANNER"));
    }

    void developmentOverrideWithoutLibraryIsMissing()
    {
        QTemporaryDir appDir;
        QTemporaryDir emptyRuntime;
        // The override points to an existing but empty folder; it must not fall back to the linked
        // library.
        qputenv("ORVANE_GSTREAMER_RUNTIME_DIR", QFile::encodeName(emptyRuntime.path()));
        QVERIFY(!configureGStreamerRuntime(appDir.path()));
    }

    void releaseLayoutSetsPluginVariablesEvenWhenTheRuntimeIsMissing()
    {
        QTemporaryDir appDir;
        QFile marker(QDir(appDir.path()).filePath(QStringLiteral("orvane-distribution.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.write("Orvane\n");
        marker.close();

        // The result is false since no core library exists yet, but the variables must be set all
        // the same.
        QVERIFY(!configureGStreamerRuntime(appDir.path()));
        const QDir dir(appDir.path());
        QCOMPARE(qEnvironmentVariable("GST_PLUGIN_SYSTEM_PATH_1_0"), dir.filePath(QStringLiteral("gstreamer/lib/gstreamer-1.0")));
        // An unset variable also reads as an empty string, so being set has to be checked
        // separately.
        QVERIFY(qEnvironmentVariableIsSet("GST_PLUGIN_PATH_1_0"));
        QCOMPARE(qEnvironmentVariable("GST_PLUGIN_PATH_1_0"), QString());
        QCOMPARE(qEnvironmentVariable("GST_PLUGIN_SCANNER"),
                 dir.filePath(QStringLiteral("gstreamer/libexec/gstreamer-1.0/gst-plugin-scanner")));
        QVERIFY(qEnvironmentVariable("LD_LIBRARY_PATH").startsWith(dir.filePath(QStringLiteral("gstreamer/lib"))));

        // With the core library in place the runtime is found.
        QVERIFY(dir.mkpath(QStringLiteral("gstreamer/lib")));
        // An empty file is enough: the library is looked up by name and not loaded.
        QFile core(dir.filePath(QStringLiteral("gstreamer/lib/") + gstreamerCoreLibraryName()));
        QVERIFY(core.open(QIODevice::WriteOnly));
        core.close();
        QVERIFY(configureGStreamerRuntime(appDir.path()));
    }

    void coreLibraryMustBeAFile()
    {
        QTemporaryDir dir;
        QVERIFY(!hasGStreamerCoreLibrary(QString()));
        // A folder carrying the library's name must not be taken for the library.
        QVERIFY(QDir(dir.path()).mkdir(gstreamerCoreLibraryName()));
        QVERIFY(!hasGStreamerCoreLibrary(dir.path()));
    }
};

PLOVIS_TEST_GUILESS_MAIN(GStreamerRuntimeTest)
#include "tst_gstreamerruntime.moc"
