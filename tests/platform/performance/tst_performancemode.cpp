// The performance mode: summaries from a recording double of the process resources (memory
// floors by machine size, the timer request that never stacks, failed steps that do not stop the
// others), the setting's default, and the real Linux seam on this machine.

#include "platform/performance/performancemode.h"

#include "support/testmain.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/prctl.h>
#include <sys/resource.h>

using namespace plovis;

namespace {

constexpr std::uint64_t kMiB = 1024ull * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;

// The Ok flags choose what the steps return, the Exists flags whether the system claims to have
// them, and the rest records what was asked. By default everything exists and succeeds on a
// machine with 32 GiB.
class RecordingResources final : public platform::ProcessResources
{
public:
    bool cpuOk = true, throttlingOk = true, timerOk = true, gpuOk = true, floorOk = true;
    bool throttlingExists = true, gpuExists = true, floorExists = true;
    // Without a value the memory size counts as unknown.
    std::optional<std::uint64_t> total = 32 * kGiB;
    int timerRaises = 0, timerRestores = 0, throttlingRestores = 0, limitClears = 0;
    // Both stay 0 until a floor is requested, so 0 shows that the step was never asked for.
    std::uint64_t floorMinimum = 0, floorMaximum = 0;
    // Lists the processor, throttling and graphics requests in call order; the timer and the
    // restores are only counted.
    QStringList calls;

    bool setCpuPriority(bool high) override
    {
        // A bool is formatted as a number, so raising gives "cpu 1" and lowering "cpu 0".
        calls << QStringLiteral("cpu %1").arg(high);
        return cpuOk;
    }
    bool disablePowerThrottling() override
    {
        calls << QStringLiteral("throttling off");
        return throttlingOk;
    }
    void restorePowerThrottling() override { ++throttlingRestores; }
    bool raiseTimer() override
    {
        // Counts attempts, including those that timerOk then refuses.
        ++timerRaises;
        return timerOk;
    }
    void restoreTimer() override { ++timerRestores; }
    bool setGpuPriority(bool high) override
    {
        calls << QStringLiteral("gpu %1").arg(high);
        return gpuOk;
    }
    std::optional<std::uint64_t> totalPhysicalMemory() override { return total; }
    bool setResidentMemoryFloor(std::uint64_t minimum, std::uint64_t maximum) override
    {
        // The numbers are stored whatever the result, so a refused request can be seen as well.
        floorMinimum = minimum;
        floorMaximum = maximum;
        return floorOk;
    }
    void clearResidentMemoryLimits() override { ++limitClears; }
    bool hasPowerThrottling() const override { return throttlingExists; }
    bool hasGpuPriority() const override { return gpuExists; }
    bool hasResidentMemoryFloor() const override { return floorExists; }
};

} // namespace

class TestPerformanceMode : public QObject
{
    Q_OBJECT

private slots:
    // Whether the timer is held is remembered between calls outside the resources object, so a new
    // double is enough to clear it. Without this, a test that ends raised would change the timer
    // counts of the next.
    void cleanup()
    {
        RecordingResources resources;
        applyPerformanceMode(false, resources); // gives a raised timer back between tests
    }

    // The maximum is half the memory in every row, while the kept amount grows more slowly: 512
    // MiB of 2 GiB, 1024 MiB of 8 GiB and 2048 MiB of 32 GiB.
    void memoryFloor_data()
    {
        QTest::addColumn<quint64>("total");
        QTest::addColumn<quint64>("keep");
        QTest::addColumn<quint64>("maximum");
        QTest::newRow("2 GiB") << quint64(2 * kGiB) << quint64(512 * kMiB) << quint64(1 * kGiB);
        QTest::newRow("8 GiB") << quint64(8 * kGiB) << quint64(1024 * kMiB) << quint64(4 * kGiB);
        QTest::newRow("32 GiB") << quint64(32 * kGiB) << quint64(2048 * kMiB) << quint64(16 * kGiB);
    }

    void memoryFloor()
    {
        QFETCH(quint64, total);
        RecordingResources resources;
        resources.total = total;
        const QString summary = applyPerformanceMode(true, resources);
        QTEST(quint64(resources.floorMinimum), "keep");
        QTEST(quint64(resources.floorMaximum), "maximum");
        QFETCH(quint64, keep);
        // Shifting by 20 turns bytes into the number shown in the text: 2147483648 >> 20 is 2048.
        QVERIFY(summary.endsWith(QStringLiteral("memory %1 MB kept").arg(keep >> 20)));
    }

    void summaries()
    {
        RecordingResources resources;
        // The message is expected, not just silenced: QTest fails the function if this exact text
        // is not logged before it ends.
        QTest::ignoreMessage(QtInfoMsg, "PLAYOUT_RESOURCES prioritized: CPU high, power throttling off, GPU high, memory 2048 MB kept");
        QCOMPARE(applyPerformanceMode(true, resources),
                 QStringLiteral("CPU high, power throttling off, GPU high, memory 2048 MB kept"));
        // The last summary can be asked for later without applying the mode again.
        QCOMPARE(playoutResourcesText(), QStringLiteral("CPU high, power throttling off, GPU high, memory 2048 MB kept"));
        QTest::ignoreMessage(QtInfoMsg, "PLAYOUT_RESOURCES normal: CPU normal, GPU normal, memory normal");
        QCOMPARE(applyPerformanceMode(false, resources), QStringLiteral("CPU normal, GPU normal, memory normal"));
        // Throttling is given back although the normal summary does not mention it.
        QCOMPARE(resources.throttlingRestores, 1);
        QCOMPARE(resources.limitClears, 1);
    }

    void failedStepsAreMarkedAndTheOthersStillRun()
    {
        RecordingResources resources;
        // The timer is left working; its result does not appear in the summary in any case.
        resources.cpuOk = resources.throttlingOk = resources.gpuOk = resources.floorOk = false;
        QCOMPARE(applyPerformanceMode(true, resources),
                 QStringLiteral("CPU high (failed), power throttling off (failed), GPU high (failed), "
                                "memory 2048 MB kept (failed)"));
        // All three requests were made in this order, although each one failed.
        QCOMPARE(resources.calls, (QStringList{QStringLiteral("cpu 1"), QStringLiteral("throttling off"), QStringLiteral("gpu 1")}));
        resources.total.reset();
        // Without the memory size no floor can be worked out, so the step reads 0 MB and failed.
        QVERIFY(applyPerformanceMode(true, resources).endsWith(QLatin1String("memory 0 MB kept (failed)")));
        QCOMPARE(resources.floorMinimum, quint64(2 * kGiB)); // not set again without the size
        // Memory carries no failure mark here because clearing the limits returns no result.
        QCOMPARE(applyPerformanceMode(false, resources), QStringLiteral("CPU normal (failed), GPU normal (failed), memory normal"));
    }

    // A claim the system does not have is not asked for and reads as not available, not as a
    // failure; the steps say the same for the settings page.
    void stepsTheSystemLacksAreNotAvailable()
    {
        RecordingResources resources;
        resources.throttlingExists = resources.gpuExists = resources.floorExists = false;
        QCOMPARE(applyPerformanceMode(true, resources),
                 QStringLiteral("CPU high, power throttling off (not available here), GPU high (not available here), "
                                "memory kept resident (not available here)"));
        // Only the processor step reaches the resources; the others are ruled out by their has
        // functions beforehand.
        QCOMPARE(resources.calls, QStringList{QStringLiteral("cpu 1")});
        QCOMPARE(resources.floorMinimum, quint64(0));
        using Step = PerformanceStep;
        // The fields are the kind, whether the mode was being raised, the outcome and the kept
        // memory in MB, which stays 0 for steps without an amount.
        const QList<Step> raised{{Step::Kind::Cpu, true, Step::Outcome::Done, 0},
                                 {Step::Kind::PowerThrottling, true, Step::Outcome::NotAvailable, 0},
                                 {Step::Kind::Gpu, true, Step::Outcome::NotAvailable, 0},
                                 {Step::Kind::Memory, true, Step::Outcome::NotAvailable, 0}};
        QCOMPARE(lastPerformanceSteps(), raised);
        QCOMPARE(applyPerformanceMode(false, resources),
                 QStringLiteral("CPU normal, GPU normal (not available here), memory normal (not available here)"));
        // What was never claimed is not given back either.
        QCOMPARE(resources.throttlingRestores, 0);
        QCOMPARE(resources.limitClears, 0);
        resources.floorExists = true;
        applyPerformanceMode(true, resources);
        // With the floor available again, the default 32 GiB gives 2048 MB, and memory remains the
        // last step.
        QCOMPARE(lastPerformanceSteps().last(), (Step{Step::Kind::Memory, true, Step::Outcome::Done, 2048}));
    }

    void timerRequestNeverStacks()
    {
        RecordingResources resources;
        applyPerformanceMode(true, resources);
        applyPerformanceMode(true, resources);
        // The second call finds the timer already held and does not ask again.
        QCOMPARE(resources.timerRaises, 1);
        applyPerformanceMode(false, resources);
        QCOMPARE(resources.timerRestores, 1);
        applyPerformanceMode(false, resources);
        // Nothing is held after the first return to normal, so the second one restores nothing.
        QCOMPARE(resources.timerRestores, 1);
        // A refused request is not held: the next call asks again, normal restores nothing.
        resources.timerOk = false;
        applyPerformanceMode(true, resources);
        applyPerformanceMode(true, resources);
        // One raise from the start plus two refused attempts makes 3.
        QCOMPARE(resources.timerRaises, 3);
        applyPerformanceMode(false, resources);
        QCOMPARE(resources.timerRestores, 1);
    }

    void settingDefaultsToOn()
    {
        QTemporaryDir folder;
        QSettings settings(folder.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        // The file does not exist yet, so this is the default and not a stored value.
        QVERIFY(readPrioritizePlayout(settings));
        writePrioritizePlayout(settings, false);
        QSettings again(folder.filePath(QStringLiteral("s.ini")), QSettings::IniFormat);
        QVERIFY(!readPrioritizePlayout(again));
    }

    // The Linux seam on this machine: the timer slack follows, the nice value does when the
    // process may raise it, and the steps without a Linux counterpart say so.
    void linuxSeam()
    {
        // These are the real resources, so the calls change the test process itself.
        platform::ProcessResources& resources = platform::systemProcessResources();
        QVERIFY(resources.raiseTimer());
        // Timer slack is counted in nanoseconds and belongs to the calling thread, so raising and
        // reading must happen on the same one.
        QCOMPARE(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 1);
        resources.restoreTimer();
        QVERIFY(prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0) > 1);

        const int before = getpriority(PRIO_PROCESS, 0);
        // Going below the current nice value needs a privilege that the test may lack, so both
        // outcomes are accepted. A refusal must leave the value as it was.
        if (resources.setCpuPriority(true)) {
            QCOMPARE(getpriority(PRIO_PROCESS, 0), -10);
            QVERIFY(resources.setCpuPriority(false));
            // Back to normal means a nice value of 0, not the value read before.
            QCOMPARE(getpriority(PRIO_PROCESS, 0), 0);
        } else {
            QCOMPARE(getpriority(PRIO_PROCESS, 0), before);
        }
        // Calling the missing steps anyway must return false and not pretend to have worked.
        QVERIFY(!resources.setGpuPriority(true));
        QVERIFY(!resources.disablePowerThrottling());
        QVERIFY(!resources.setResidentMemoryFloor(512 * kMiB, kGiB));
        QVERIFY(!resources.hasGpuPriority());
        QVERIFY(!resources.hasPowerThrottling());
        QVERIFY(!resources.hasResidentMemoryFloor());
        const std::optional<std::uint64_t> total = resources.totalPhysicalMemory();
        // The optional is tested first because reading it without a value is undefined. The limit
        // of 64 MiB only rules out absurdly small results.
        QVERIFY(total && *total > 64 * kMiB);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPerformanceMode)
#include "tst_performancemode.moc"
