// Adapter IDs, preferences, the adapter choice, the environment log, the registry refresh and
// the GPU loss texts, over simulated adapter lists.

#include "video/gpuenvironment.h"

#include "app/settingsstore.h"
#include "platform/gpu/gpu.h"
#include "support/hostilefiles.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Checks the GPU environment functions against adapter lists the tests make up themselves. Most
// tests write a JSON adapter list to a temporary file and name it in an environment variable; the
// window display test registers a fake platform object instead. The functions under test keep
// their results in properties of the application object and in state of their own, so init() has
// to clear both before a test runs. The tests then compare return values, those properties,
// captured log lines and files on disk, often calling a function twice to show that the second
// call stays quiet or changes nothing.
QJsonObject board(const QString& description, int luid, const QString& driver = QStringLiteral("31.0.15.3623"))
{
    // The four ID parts end up in the adapter ID as 10de:2204:38801462:a1, so boards made here
    // differ only in description, LUID and driver. The memory sizes are written as doubles because
    // JSON numbers are doubles and these values do not fit in an int.
    return QJsonObject{{"description", description}, {"vendorId", "0x10de"}, {"deviceId", "0x2204"},
                       {"subSysId", "0x38801462"}, {"revision", 0xa1}, {"luid", luid},
                       {"driverVersion", driver}, {"dedicatedVideoMemory", 8589934592.0},
                       {"sharedSystemMemory", 17179869184.0}};
}

QJsonObject softwareAdapter()
{
    // There is no driver version, memory size or output here, so the log test also shows how
    // missing keys are printed: an empty driver, 0MB and an empty output list. The "software" flag
    // keeps this entry out of the signature and the hardware count.
    return QJsonObject{{"description", "Microsoft Basic Render Driver"}, {"vendorId", "0x1414"},
                       {"deviceId", "0x008c"}, {"luid", 99}, {"software", true}};
}

// A fake platform for the display look-ups.
class FakeGpuSystem : public plovis::platform::GpuSystem
{
public:
    // Order matters: adapterByPreference() answers with an index into this list.
    QList<plovis::platform::GpuAdapterDescription> adapters;
    std::optional<plovis::platform::GpuWindowDisplay> display;
    // Set to false to make every refresh rate query fail, whatever the display name.
    bool refreshKnown = true;

    std::optional<QList<plovis::platform::GpuAdapterDescription>> enumerateAdapters() override { return adapters; }
    std::optional<int> adapterByPreference(plovis::platform::GpuPreference preference) override
    {
        // Index 1 is the second entry of adapters, so a test using this needs at least two of
        // them. The other preference has no answer, which the log shows as "-".
        return preference == plovis::platform::GpuPreference::HighPerformance ? std::optional<int>(1) : std::nullopt;
    }
    std::optional<plovis::platform::GpuWindowDisplay> displayForWindow(quintptr window) override
    {
        // A zero window handle has no display even when one is set, so the caller's handling of
        // "no window" can be tested with the same fake.
        return window ? display : std::nullopt;
    }
    bool refreshRate(const QString& name, std::uint32_t* numerator, std::uint32_t* denominator) override
    {
        // Only one display has a known rate, and its name is compared without regard to case, so
        // DISPLAY2 matches. On failure the output arguments are left untouched.
        if (!refreshKnown || name.compare(QStringLiteral("\\\\.\\display2"), Qt::CaseInsensitive) != 0)
            return false;
        *numerator = 60000;
        *denominator = 1001;
        return true;
    }
};

} // namespace

// Qt Test runs the private slots as tests, with init() before each one and before each data row. A
// slot ending in _data only supplies the rows for the test of the same name.
class TestGpuEnvironment : public QObject
{
    Q_OBJECT

private:
    // One directory serves the whole run and init() does not empty it. Tests that need a file to
    // be absent must remove it or use a name of their own.
    QTemporaryDir dir_;

    // Writes the adapter list and points the environment variable at it. A second call with the
    // same name replaces the content, which is how tests simulate a driver update or a lost board
    // midway. If the file cannot be opened the result is an empty path and the variable keeps its
    // previous value.
    QString writeSimulation(const QJsonObject& root, const QString& name = QStringLiteral("gpus.json"))
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        // The data may still be buffered here; the QFile destructor flushes and closes it on
        // return, before a caller can ask for the adapters.
        file.write(QJsonDocument(root).toJson());
        qputenv("ORVANE_GPU_SIMULATION", path.toUtf8());
        return path;
    }

    void useBoards(const QJsonArray& adapters) { writeSimulation(QJsonObject{{"adapters", adapters}}); }

private slots:
    void init()
    {
        // Setting an invalid QVariant removes a dynamic property, so each test starts as if
        // nothing had been published. A new "gpu." property that outlives a test belongs in this
        // list.
        for (const char* name : {"gpu.preferencesFrozen", "gpu.startupAdapterId", "gpu.startupSoftwareDecoding",
                                 "gpu.activeName", "gpu.activeAdapterId", "gpu.activeSoftwareDecoding",
                                 "gpu.requestedAdapterMissing", "gpu.activeLuid", "gpu.registryRefreshed",
                                 "gpu.lossReported"})
            QCoreApplication::instance()->setProperty(name, QVariant());
        // Some state is not held in properties. reportGpuEnvironment() logs once per run, yet
        // several tests expect its output, so it has to be armed again here.
        resetGpuEnvironmentStateForTesting();
        qunsetenv("ORVANE_GPU_SIMULATION");
        // With the variable unset and no replacement system registered, a test sees the built-in
        // adapter list until it sets up its own.
        plovis::platform::setGpuSystem(nullptr);
    }

    void builtInCompositorIsAlwaysListed()
    {
        // init() has left no simulation in place, so this is the plain list. Its first entry has
        // an ID made of zeros and a fixed LUID, which lets other code recognise it.
        const auto adapters = listGpuAdapters();
        QVERIFY(!adapters.isEmpty());
        QCOMPARE(adapters.first().name, QStringLiteral("CPU compositor"));
        QCOMPARE(adapters.first().id, QStringLiteral("0000:0000:00000000:00:0"));
        QCOMPARE(adapters.first().luid, plovis::platform::kCpuCompositorLuid);
    }

    void twinBoardsGetNumberedIds()
    {
        // The hidden and removed boards have the same ID parts as the two good ones. If they were
        // counted, the last board would not get the suffix 1.
        QJsonObject unreadable = board(QStringLiteral("hidden"), 7);
        unreadable.insert("descriptionUnreadable", true);
        QJsonObject removed = board(QStringLiteral("gone"), 8);
        removed.insert("removed", true);
        useBoards({board("NVIDIA GeForce RTX 3090", 0x12345), softwareAdapter(), unreadable, removed,
                   board("NVIDIA GeForce RTX 3090", 0x12399)});
        // Five entries go in and two come out: the software, unreadable and removed ones are
        // dropped. The suffix counts equal boards in list order, so 0x12345 gets 0 and 0x12399
        // gets 1.
        const auto adapters = listGpuAdapters();
        QCOMPARE(adapters.size(), 2);
        QCOMPARE(adapters[0].id, QStringLiteral("10de:2204:38801462:a1:0"));
        QCOMPARE(adapters[1].id, QStringLiteral("10de:2204:38801462:a1:1"));
        QCOMPARE(adapters[1].luid, std::int64_t(0x12399));
        QCOMPARE(adapters[0].name, QStringLiteral("NVIDIA GeForce RTX 3090"));
    }

    void signatureSkipsSoftwareAdaptersAndSorts()
    {
        // The driver key is taken out entirely, so the signature must cope with a missing value
        // and still print "driver=" with nothing after it.
        QJsonObject other = board("AMD Radeon", 5, QString());
        other.insert("vendorId", "0x1002");
        other.remove("driverVersion");
        useBoards({board("NVIDIA GeForce RTX 3090", 1), softwareAdapter(), other});
        // The second vendor was listed last but comes first here, because "1002" sorts before
        // "10de". Sorting keeps the signature stable when the system lists the same boards in
        // another order, so that alone does not trigger a registry refresh.
        QCOMPARE(gpuSignature(), QStringLiteral("1002:2204:38801462:a1 AMD Radeon driver=\n"
                                                "10de:2204:38801462:a1 NVIDIA GeForce RTX 3090 driver=31.0.15.3623"));
        // An unavailable factory gives an empty signature and an empty list, without the built-in
        // compositor as a substitute.
        writeSimulation(QJsonObject{{"factoryUnavailable", true}});
        QCOMPARE(gpuSignature(), QString());
        QVERIFY(listGpuAdapters().isEmpty());
    }

    void chooseAdapter_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<qint64>("displayLuid");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<bool>("missing");
        // The rows run against a:0 with LUID 10 and b:1 with LUID 20. An empty request follows the
        // display, so LUID 20 gives b:1, and nothing counts as missing.
        QTest::newRow("automatic") << "" << qint64(20) << "b:1" << false;
        QTest::newRow("requested present") << "a:0" << qint64(20) << "a:0" << false;
        QTest::newRow("requested missing") << "c:0" << qint64(20) << "b:1" << true;
        // "A:0" does not match a:0, so the request is missing. The result is a:0 all the same, but
        // only because the display LUID is 10.
        QTest::newRow("case matters") << "A:0" << qint64(10) << "a:0" << true;
        // Neither the request nor LUID 30 matches an adapter, so the ID stays empty. The missing
        // flag depends on the request alone, as the next row shows.
        QTest::newRow("nothing") << "c:0" << qint64(30) << "" << true;
        QTest::newRow("no display adapter") << "" << qint64(30) << "" << false;
    }

    void chooseAdapter()
    {
        QFETCH(QString, requested);
        QFETCH(qint64, displayLuid);
        QFETCH(QString, expectedId);
        QFETCH(bool, missing);
        const QList<GpuAdapterInfo> adapters{{"a:0", "first", 10}, {"b:1", "second", 20}};
        const GpuSelection selection = chooseGpuAdapter(adapters, requested, displayLuid);
        QCOMPARE(selection.id, expectedId);
        QCOMPARE(selection.requestedAdapterMissing, missing);
        QCOMPARE(selection.displayLuid, displayLuid);
        // LUID 0 stands for "no adapter chosen" and must go together with an empty ID.
        QCOMPARE(selection.luid == 0, expectedId.isEmpty());
    }

    void publishSetsPropertiesAndLogs()
    {
        plovis::test::LogCapture log;
        // The adapter LUID 77 differs from the display LUID 78, which is why the log line must end
        // with crossAdapterPresent= true.
        publishActiveGpu({"10de:2204:38801462:a1:1", "NVIDIA GeForce RTX 3090", 77, true, 78}, true);
        QCOMPARE(QCoreApplication::instance()->property("gpu.activeName").toString(), QStringLiteral("NVIDIA GeForce RTX 3090"));
        QCOMPARE(QCoreApplication::instance()->property("gpu.activeAdapterId").toString(), QStringLiteral("10de:2204:38801462:a1:1"));
        QCOMPARE(QCoreApplication::instance()->property("gpu.activeSoftwareDecoding").toBool(), true);
        QCOMPARE(QCoreApplication::instance()->property("gpu.requestedAdapterMissing").toBool(), true);
        QCOMPARE(QCoreApplication::instance()->property("gpu.activeLuid").toLongLong(), 77);
        QVERIFY(log.contains(QStringLiteral(
            "GPU_SELECTED NVIDIA GeForce RTX 3090 id= 10de:2204:38801462:a1:1 luid= 77 softwareDecoding= true "
            "missingAdapterFallback= true displayLuid= 78 crossAdapterPresent= true")));
    }

    // Walks one registry file through a first start, an unchanged start, a driver update and a
    // change with no registry left. The stamp beside it, named with ".gpu" added, holds the
    // signature of the last comparison, and the return value says whether the registry was
    // deleted.
    void registryRefreshFollowsTheSignature()
    {
        useBoards({board("NVIDIA GeForce RTX 3090", 1)});
        const QString registry = dir_.filePath(QStringLiteral("gstreamer-registry.bin"));
        // The directory is shared, so leftovers are removed first; an existing stamp would turn
        // the first start into a comparison.
        QFile::remove(registry);
        QFile::remove(registry + ".gpu");
        auto touchRegistry = [&] {
            QFile file(registry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("registry");
        };
        touchRegistry();
        // First start: only the stamp is written.
        QVERIFY(!refreshGstRegistryOnGpuChange(registry));
        QVERIFY(QFile::exists(registry));
        QVERIFY(QFile::exists(registry + ".gpu"));
        QCOMPARE(QCoreApplication::instance()->property("gpu.registryRefreshed").toBool(), false);
        // Same GPUs: nothing changes.
        QVERIFY(!refreshGstRegistryOnGpuChange(registry));
        QVERIFY(QFile::exists(registry));
        // A driver update: the registry goes, the stamp follows.
        useBoards({board("NVIDIA GeForce RTX 3090", 1, "31.0.15.5000")});
        QVERIFY(refreshGstRegistryOnGpuChange(registry));
        QVERIFY(!QFile::exists(registry));
        QCOMPARE(QCoreApplication::instance()->property("gpu.registryRefreshed").toBool(), true);
        QFile stamp(registry + ".gpu");
        QVERIFY(stamp.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(stamp.readAll()), gpuSignature());
        stamp.close();
        // Changed again without a registry file: nothing to delete.
        useBoards({board("NVIDIA GeForce RTX 3090", 1, "32.0.0.1")});
        QVERIFY(!refreshGstRegistryOnGpuChange(registry));
        // The property was true after the previous step, so the call must write false itself
        // rather than leave the old value.
        QCOMPARE(QCoreApplication::instance()->property("gpu.registryRefreshed").toBool(), false);
    }

    // The stamp may only move on once the registry is gone. If it were updated after a failed
    // deletion, the next start would see matching signatures and keep using the outdated registry.
    void registryThatCannotBeDeletedKeepsTheOldStamp()
    {
        useBoards({board("NVIDIA GeForce RTX 3090", 1)});
        const QString registry = dir_.filePath(QStringLiteral("stuck-registry"));
        QVERIFY(QDir().mkpath(registry + "/inside"));  // a directory cannot be removed as a file
        QFile old(registry + ".gpu");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older signature");
        old.close();
        QVERIFY(!refreshGstRegistryOnGpuChange(registry));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older signature"));
        // Without adapters nothing is compared at all.
        writeSimulation(QJsonObject{{"factoryUnavailable", true}});
        QVERIFY(!refreshGstRegistryOnGpuChange(registry));
        QVERIFY(!refreshGstRegistryOnGpuChange(QString()));
    }

    // A special file at the signature's name is neither waited on nor replaced, and the registry
    // is not deleted on its account.
    void specialSignatureFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to fifo") << "link to fifo";
        QTest::newRow("device") << "device";
    }

    void specialSignatureFileIsLeftAlone()
    {
        QFETCH(QString, kind);
        QTemporaryDir nodes;
        plovis::test::HostileFile chosen = plovis::test::hostileFileNamed(nodes.path(), kind);
        if (chosen.path.isEmpty())
            QSKIP("this special file cannot be made here");
        useBoards({board("NVIDIA GeForce RTX 3090", 1)});
        const QString registry = nodes.filePath(QStringLiteral("gstreamer-registry.bin"));
        {
            QFile file(registry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("registry");
        }
        const QString stamp = registry + QStringLiteral(".gpu");
        // For the link kind, path and node differ: path is the link and node the special file
        // behind it. For the other kinds they are the same.
        const bool linked = chosen.path != chosen.node;
        if (!linked) {
            QVERIFY(QFile::rename(chosen.node, stamp));
            // The node has moved to the stamp's name, so the record must follow or the final check
            // would look at a name that no longer exists.
            chosen.node = stamp;
        } else {
            QVERIFY(QFile::link(chosen.path, stamp));
        }
        QVERIFY(!refreshGstRegistryOnGpuChange(registry));
        QVERIFY(QFile::exists(registry));
        // Replacing the stamp by writing a new file and renaming it would turn a link into a
        // regular file; this and the next check would both notice.
        QCOMPARE(QFileInfo(stamp).isSymLink(), linked);
        QVERIFY(plovis::test::isSameSpecialFile(chosen.node, plovis::test::hostileKind(chosen)));
    }

    // Preferences are read once per run. Later edits reach the settings file but not
    // startupGpuPreferences(), so a change takes effect at the next start.
    void preferencesAreFrozenForTheRun()
    {
        const QString settingsPath = dir_.filePath(QStringLiteral("user.ini"));
        QCoreApplication::instance()->setProperty("plovis.settingsFile", settingsPath);
        {
            // The scope destroys the QSettings object, and with it writes pending changes, before
            // freezeGpuPreferences() reads the file.
            QSettings settings(settingsPath, QSettings::IniFormat);
            QVERIFY(writeGpuPreferences(settings, {"10de:2204:38801462:a1:1", true}));
        }
        freezeGpuPreferences();
        QCOMPARE(QCoreApplication::instance()->property("gpu.preferencesFrozen").toBool(), true);
        {
            QSettings settings(settingsPath, QSettings::IniFormat);
            QVERIFY(writeGpuPreferences(settings, {"other", false}));
            const GpuPreferences stored = readGpuPreferences(settings);
            QCOMPARE(stored.adapterId, QStringLiteral("other"));
            QCOMPARE(stored.softwareDecoding, false);
        }
        // The file now says "other", so a second freeze that read it again would show up in the
        // comparisons below.
        freezeGpuPreferences();
        const GpuPreferences frozen = startupGpuPreferences();
        QCOMPARE(frozen.adapterId, QStringLiteral("10de:2204:38801462:a1:1"));
        QCOMPARE(frozen.softwareDecoding, true);
        // init() does not clear this property, so it is removed here to keep later tests from
        // using this settings file.
        QCoreApplication::instance()->setProperty("plovis.settingsFile", QVariant());
    }

    void unwritableSettingsRefuseThePreferences()
    {
        // A regular file stands where the settings folder would be. This stops the write even for
        // root, whom permission bits would not hold back.
        const QString blocker = dir_.filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QSettings settings(blocker + "/user.ini", QSettings::IniFormat);
        QVERIFY(!writeGpuPreferences(settings, {"x", true}));
    }

    void environmentIsLoggedOnce()
    {
        QJsonObject first = board("NVIDIA GeForce RTX 3090", 0x12345);
        first.insert("outputs", QJsonArray{QJsonObject{{"deviceName", "\\\\.\\DISPLAY1"}, {"left", 0}, {"top", 0},
                                                       {"right", 1920}, {"bottom", 1080}},
                                           QJsonObject{{"deviceName", "\\\\.\\DISPLAY2"}, {"left", 1920}, {"top", 0},
                                                       {"right", 4480}, {"bottom", 1440}}});
        useBoards({first, softwareAdapter()});
        // Stands in for an earlier registry refresh in the same run; it is what makes the summary
        // line end with registryRebuiltForGpuChange= true.
        QCoreApplication::instance()->setProperty("gpu.registryRefreshed", true);
        plovis::test::LogCapture log;
        reportGpuEnvironment();
        // Sizes are whole mebibytes: 8589934592 / 1048576 = 8192. An output is printed as width x
        // height at its top left corner, so left 1920 and right 4480 give 2560x1440@1920,0.
        QVERIFY(log.contains(QStringLiteral(
            "GPU_ADAPTER #0 \"NVIDIA GeForce RTX 3090\" vendor=0x10de device=0x2204 luid=0x0000000000012345 "
            "vram=8192MB shared=16384MB driver=31.0.15.3623 outputs=[\\\\.\\DISPLAY1 1920x1080@0,0, "
            "\\\\.\\DISPLAY2 2560x1440@1920,0]")));
        // Software adapters are logged although listGpuAdapters() leaves them out. LUID 99 appears
        // as hexadecimal 63, padded to 16 digits.
        QVERIFY(log.contains(QStringLiteral(
            "GPU_ADAPTER #1 \"Microsoft Basic Render Driver\" vendor=0x1414 device=0x008c luid=0x0000000000000063 "
            "vram=0MB shared=0MB driver= software outputs=[]")));
        QVERIFY(log.contains(QStringLiteral(
            "GPU_ENV hardwareAdapters= 1 hybrid= false highPerformance= - minimumPower= - "
            "windowsGraphicsPreference= none registryRebuiltForGpuChange= true")));
        log.clear();
        reportGpuEnvironment();
        QVERIFY(log.messages().isEmpty());
    }

    void environmentWithoutAdapterList()
    {
        writeSimulation(QJsonObject{{"factoryUnavailable", true}});
        plovis::test::LogCapture log;
        reportGpuEnvironment();
        // A missing factory is reported as a single warning instead of adapter lines.
        const auto lines = log.matching(QStringLiteral("GPU_ENV DXGI factory unavailable"));
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().type, QtWarningMsg);
    }

    void deviceRemovedTextIsRememberedOnce()
    {
        plovis::test::LogCapture log;
        const QString text = reportGpuDeviceRemoved(0x887a0005);
        QCOMPARE(text, QStringLiteral("The GPU used for the ON AIR output was reset or removed (0x887a0005). This "
                                      "happens after a GPU driver update or crash (TDR), or when an external GPU is "
                                      "disconnected. Restart Orvane."));
        QVERIFY(log.contains(QStringLiteral("GPU_DEVICE_REMOVED reason= 0x887a0005")));
        // A second removal with another reason must not replace the first text, which
        // reportGpuLoss() then hands out exactly once before returning an empty string.
        reportGpuDeviceRemoved(0x887a0006);
        QCOMPARE(reportGpuLoss(), text);
        QCOMPARE(QCoreApplication::instance()->property("gpu.lossReported").toBool(), true);
        QCOMPARE(reportGpuLoss(), QString());
    }

    void lostAdapterIsReportedOnce()
    {
        QJsonObject active = board("NVIDIA GeForce RTX 3090", 0x55);
        useBoards({active});
        QCoreApplication::instance()->setProperty("gpu.activeLuid", qint64(0x55));
        QCoreApplication::instance()->setProperty("gpu.activeName", QStringLiteral("NVIDIA GeForce RTX 3090"));
        // While the active LUID is still listed there is no loss, and the reported flag stays
        // unset. Setting it here would silence the real loss below.
        QCOMPARE(reportGpuLoss(), QString());
        QVERIFY(!QCoreApplication::instance()->property("gpu.lossReported").toBool());
        active.insert("removed", true);
        useBoards({active});
        plovis::test::LogCapture log;
        QCOMPARE(reportGpuLoss(), QStringLiteral("The GPU used for the ON AIR output (NVIDIA GeForce RTX 3090) is no "
                                                 "longer available: its driver was updated or restarted, or the GPU "
                                                 "was disconnected. Restart Orvane."));
        // This line prints the LUID in decimal: 0x55 is 85.
        QVERIFY(log.contains(QStringLiteral("GPU_ADAPTER_LOST luid= 85")));
        QCOMPARE(reportGpuLoss(), QString());
    }

    // Covers three cases in turn: no window, a window on a display that belongs to an adapter, and
    // one on a display no adapter lists.
    void windowDisplayIsResolved()
    {
        FakeGpuSystem fake;
        plovis::platform::GpuAdapterDescription first, second;
        first.description = "first";
        first.luid = 10;
        first.outputs = {{"\\\\.\\DISPLAY1", 0, 0, 1920, 1080, true, 1}};
        second.description = "second";
        second.luid = 20;
        second.outputs = {{"\\\\.\\DISPLAY2", 1920, 0, 3840, 1080, true, 2}};
        fake.adapters = {first, second};
        fake.display = plovis::platform::GpuWindowDisplay{2, "\\\\.\\DISPLAY2"};
        plovis::platform::setGpuSystem(&fake);

        DisplayTarget none = resolveWindowDisplay(0);
        QCOMPARE(none.monitor, quintptr(0));
        QVERIFY(!none.found);

        DisplayTarget target = resolveWindowDisplay(0x1234);
        QCOMPARE(target.monitor, quintptr(2));
        QVERIFY(target.found);
        QCOMPARE(target.adapterLuid, std::int64_t(20));
        QCOMPARE(target.refreshNumerator, 60000u);
        QCOMPARE(target.refreshDenominator, 1001u);
        QCOMPARE(target.gdiDeviceName, QStringLiteral("\\\\.\\DISPLAY2"));

        // DISPLAY3 is in neither output list. The monitor handle is still passed on, but found is
        // false and the rate is 0/0, with nothing left over from the previous result.
        fake.display = plovis::platform::GpuWindowDisplay{3, "\\\\.\\DISPLAY3"};
        fake.refreshKnown = false;
        target = resolveWindowDisplay(0x1234);
        QCOMPARE(target.monitor, quintptr(3));
        QVERIFY(!target.found);
        QCOMPARE(target.refreshNumerator, 0u);
        QCOMPARE(target.refreshDenominator, 0u);

        plovis::test::LogCapture log;
        reportGpuEnvironment();
        // The preference index 1 leads to the second adapter, whose LUID 20 is printed as 14 in
        // hexadecimal.
        QVERIFY(log.contains(QStringLiteral("highPerformance= second 0x0000000000000014 minimumPower= -")));
        QVERIFY(log.contains(QStringLiteral("hardwareAdapters= 2 hybrid= true")));
        // The fake lives on this function's stack, so it must be unregistered before the function
        // returns and leaves a dangling pointer.
        plovis::platform::setGpuSystem(nullptr);
    }

    void adapterLabels()
    {
        plovis::platform::GpuAdapterDescription adapter;
        QCOMPARE(adapterLabel(nullptr), QStringLiteral("-"));
        // A description without a name gets the same "-" as a null pointer.
        QCOMPARE(adapterLabel(&adapter), QStringLiteral("-"));
        adapter.description = "Board";
        // The cast comes before the shift because shifting a 32-bit int by 32 is undefined. The
        // value sets a bit in the upper half, so a label cut to 32 bits would fail the check.
        adapter.luid = (std::int64_t(1) << 32) | 0xabc;
        QCOMPARE(adapterLabel(&adapter), QStringLiteral("Board 0x0000000100000abc"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// below it; without that its meta-object would be undefined at link time.
PLOVIS_TEST_GUILESS_MAIN(TestGpuEnvironment)
#include "tst_gpuenvironment.moc"
