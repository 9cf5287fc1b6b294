// The system load sampler on fixture procfs and sysfs trees (a stepped clock, so every rate is
// exact; missing files give -1), and once on the live machine beside mpstat under a busy loop.

#include "hostservices/systemloadsampler.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace plovis;

namespace {

constexpr qint64 kSecondNs = 1000000000LL;

// A fixture tree: proc/ and sys/ below a temporary folder, written file by file.
class Tree
{
public:
    Tree() { QVERIFY(dir_.isValid()); }
    QString proc() const { return dir_.filePath(QStringLiteral("proc")); }
    QString sys() const { return dir_.filePath(QStringLiteral("sys")); }

    void write(const QString& relative, const QByteArray& text)
    {
        const QString path = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void mkdir(const QString& relative) { QDir().mkpath(dir_.filePath(relative)); }
    void link(const QString& relative, const QString& target)
    {
        QDir().mkpath(QFileInfo(dir_.filePath(relative)).path());
        QVERIFY(QFile::link(target, dir_.filePath(relative)));
    }

    // Machine CPU: 4 processors; busy and idle in ticks (iowait counted as idle, guest inside user).
    void cpu(quint64 user, quint64 system, quint64 idle, quint64 iowait, quint64 guest = 0)
    {
        write(QStringLiteral("proc/stat"),
              QStringLiteral("cpu  %1 0 %2 %3 %4 0 0 0 %5 0\ncpu0 1 0 0 0 0 0 0 0 0 0\ncpu1 1 0 0 0 0 0 0 0 0 0\n"
                             "cpu2 1 0 0 0 0 0 0 0 0 0\ncpu3 1 0 0 0 0 0 0 0 0 0\nintr 1\nctxt 2\n")
                  .arg(user).arg(system).arg(idle).arg(iowait).arg(guest).toLatin1());
    }
    // Process CPU in ticks (100 per second), with a command name that holds ") (".
    void processCpu(quint64 utime, quint64 stime)
    {
        write(QStringLiteral("proc/self/stat"),
              QStringLiteral("4242 (orv) (ane) S 1 1 1 0 -1 0 0 0 0 0 %1 %2 0 0 20 0 8 0 100 1000 10\n")
                  .arg(utime).arg(stime).toLatin1());
    }
    void disk(const QString& name, quint64 sectorsRead, quint64 sectorsWritten, quint64 ioTicks)
    {
        disks_[name] = QStringLiteral("   8       0 %1 10 0 %2 5 20 0 %3 7 0 %4 30 0 0 0 0\n")
                           .arg(name).arg(sectorsRead).arg(sectorsWritten).arg(ioTicks);
        QByteArray all;
        for (const QString& line : std::as_const(disks_))
            all += line.toLatin1();
        write(QStringLiteral("proc/diskstats"), all);
    }
    void io(quint64 rchar, quint64 wchar)
    {
        write(QStringLiteral("proc/self/io"),
              QStringLiteral("rchar: %1\nwchar: %2\nsyscr: 3\nsyscw: 4\nread_bytes: 0\n").arg(rchar).arg(wchar).toLatin1());
    }

    SystemLoadPaths paths() const { return SystemLoadPaths{proc(), sys(), 0, 100}; }

private:
    QTemporaryDir dir_;
    QMap<QString, QString> disks_;
};

struct SteppedClock
{
    qint64 ns = 5 * kSecondNs;
    std::function<std::int64_t()> function() { return [this] { return std::int64_t(ns); }; }
};

void fillMachine(Tree& tree)
{
    tree.cpu(1000, 500, 8000, 500, 100);
    tree.processCpu(200, 100);
    tree.write(QStringLiteral("proc/meminfo"), "MemTotal:       16000000 kB\nMemFree:  1000 kB\nMemAvailable:    4000000 kB\n");
    tree.write(QStringLiteral("proc/self/status"), "Name:\torvane\nVmPeak:\t  900000 kB\nVmRSS:\t  1600000 kB\n");
    tree.io(1000000, 2000000);
    tree.mkdir(QStringLiteral("sys/block/sda/device"));
    tree.mkdir(QStringLiteral("sys/block/nvme0n1/device"));
    tree.mkdir(QStringLiteral("sys/block/loop0"));
    tree.disk(QStringLiteral("sda"), 1000, 2000, 10000);
    tree.disk(QStringLiteral("sda1"), 1000, 2000, 10000); // a partition: no device link
    tree.disk(QStringLiteral("nvme0n1"), 0, 0, 500);
    tree.disk(QStringLiteral("loop0"), 0, 0, 100);
    tree.write(QStringLiteral("sys/class/drm/card0/device/gpu_busy_percent"), "12\n");
    tree.write(QStringLiteral("sys/class/drm/card0/device/mem_info_vram_total"), "8000000000\n");
    tree.write(QStringLiteral("sys/class/drm/card0/device/mem_info_vram_used"), "2000000000\n");
    tree.mkdir(QStringLiteral("sys/class/drm/card0-DP-1")); // a connector, not a card
}

// This process holds one DRM client (two fds of it) with a graphics engine counter.
void fillDrmClient(Tree& tree, quint64 engineNs, quint64 vramKib)
{
    const QByteArray info = QStringLiteral("pos:\t0\nflags:\t02100002\ndrm-driver:\tamdgpu\ndrm-pdev:\t0000:03:00.0\n"
                                           "drm-client-id:\t7\ndrm-engine-gfx:\t%1 ns\ndrm-engine-compute:\t0 ns\n"
                                           "drm-memory-vram:\t%2 KiB\n")
                                .arg(engineNs).arg(vramKib).toLatin1();
    tree.write(QStringLiteral("proc/self/fdinfo/5"), info);
    tree.write(QStringLiteral("proc/self/fdinfo/6"), info);
    tree.write(QStringLiteral("proc/self/fdinfo/0"), "pos:\t0\nflags:\t02\n");
}

} // namespace

class TestSystemLoadSampler : public QObject
{
    Q_OBJECT

private slots:
    void fullTreeGivesExactValues()
    {
        Tree tree;
        fillMachine(tree);
        tree.link(QStringLiteral("proc/self/fd/5"), QStringLiteral("/dev/dri/renderD128"));
        tree.link(QStringLiteral("proc/self/fd/6"), QStringLiteral("/dev/dri/renderD128"));
        tree.link(QStringLiteral("proc/self/fd/0"), QStringLiteral("/dev/null"));
        fillDrmClient(tree, 1000000000, 1000000);
        SteppedClock clock;
        SystemLoadSampler sampler(tree.paths(), clock.function());

        // One second later: 300 of 400 CPU ticks busy (idle 50 + iowait 50), this process 40
        // ticks over 4 processors; sda busy 250 ms, nvme0n1 1000 ms (clamped to 100 %).
        clock.ns += kSecondNs;
        tree.cpu(1250, 550, 8050, 550, 150);
        tree.processCpu(230, 110);
        tree.disk(QStringLiteral("sda"), 1000 + 4000, 2000 + 2000, 10250);
        tree.disk(QStringLiteral("nvme0n1"), 0, 0, 1600);
        tree.io(1500000, 3000000);
        fillDrmClient(tree, 1000000000 + 250000000, 1000000);
        const SystemLoadSample first = sampler.sample();
        QCOMPARE(first.cpuSystem, 75.0);
        QCOMPARE(first.cpuProcess, 10.0);
        QCOMPARE(first.ramSystem, 75.0);
        QCOMPARE(first.ramProcess, 10.0);
        QCOMPARE(first.processIoRate, -1.0); // primed by this first sample
        QCOMPARE(first.diskBusiest, 100.0);
        QCOMPARE(first.diskDetail, QStringLiteral("nvme0n1: 100.0%  R 0.0 MB/s  W 0.0 MB/s\n"
                                                  "sda: 25.0%  R 2.0 MB/s  W 1.0 MB/s"));
        QCOMPARE(first.gpuSystem, 12.0);
        QCOMPARE(first.gpuProcess, 25.0); // one client, counted once over its two fds
        QCOMPARE(first.vramSystem, 25.0);
        QCOMPARE(first.vramProcess, 1024000000.0 * 100.0 / 8000000000.0);

        clock.ns += 2 * kSecondNs;
        tree.io(1500000 + 2000000, 3000000 + 4000000);
        const SystemLoadSample second = sampler.sample();
        QCOMPARE(second.processIoRate, 3.0); // 6 MB in 2 s
        QCOMPARE(second.cpuProcess, 0.0);
        QCOMPARE(second.cpuSystem, -1.0);     // no tick passed: no rate, not 0 %
    }

    void missingFilesGiveMinusOne()
    {
        Tree tree;
        SteppedClock clock;
        SystemLoadSampler sampler(tree.paths(), clock.function());
        clock.ns += kSecondNs;
        const SystemLoadSample sample = sampler.sample();
        for (int i = 0; i < SystemLoadSample::kValueCount; ++i)
            QCOMPARE(sample.value(i), -1.0);
        QVERIFY(sample.diskDetail.isEmpty());
    }

    // Each file on its own: what it feeds is valid, everything else stays -1.
    void partialTrees_data()
    {
        QTest::addColumn<QString>("only");
        QTest::addColumn<QList<int>>("valid");
        QTest::newRow("meminfo without a process") << QStringLiteral("meminfo") << QList<int>{2};
        QTest::newRow("disks only partitions and loops") << QStringLiteral("partitions") << QList<int>{};
        QTest::newRow("GPU busy without video memory") << QStringLiteral("gpu") << QList<int>{1, 6};
    }

    void partialTrees()
    {
        QFETCH(QString, only);
        QFETCH(QList<int>, valid);
        Tree tree;
        if (only == QLatin1String("meminfo"))
            tree.write(QStringLiteral("proc/meminfo"), "MemTotal: 1000 kB\nMemAvailable: 500 kB\n");
        if (only == QLatin1String("partitions")) {
            tree.mkdir(QStringLiteral("sys/block/loop0"));
            tree.disk(QStringLiteral("sda1"), 1, 1, 1);
            tree.disk(QStringLiteral("loop0"), 1, 1, 1);
        }
        if (only == QLatin1String("gpu"))
            tree.write(QStringLiteral("sys/class/drm/card1/device/gpu_busy_percent"), "40\n");
        SteppedClock clock;
        SystemLoadSampler sampler(tree.paths(), clock.function());
        clock.ns += kSecondNs;
        const SystemLoadSample sample = sampler.sample();
        for (int i = 0; i < SystemLoadSample::kValueCount; ++i)
            QCOMPARE(sample.value(i) >= 0.0, valid.contains(i));
        if (only == QLatin1String("gpu")) {
            QCOMPARE(sample.gpuSystem, 40.0);
            QCOMPARE(sample.gpuProcess, 0.0); // GPU figures, but this process uses none
        }
        QVERIFY(sample.diskDetail.isEmpty());
    }

    // A counter that goes backwards (a replaced disk, a wrapped value) gives -1 once, then rates again.
    void countersGoingBackwardsGiveMinusOneOnce()
    {
        Tree tree;
        fillMachine(tree);
        SteppedClock clock;
        SystemLoadSampler sampler(tree.paths(), clock.function());
        clock.ns += kSecondNs;
        sampler.sample();
        clock.ns += kSecondNs;
        tree.processCpu(10, 10);
        tree.io(10, 10);
        tree.cpu(10, 10, 10, 10);
        const SystemLoadSample back = sampler.sample();
        QCOMPARE(back.cpuProcess, -1.0);
        QCOMPARE(back.processIoRate, -1.0);
        QCOMPARE(back.cpuSystem, -1.0);
        clock.ns += kSecondNs;
        tree.processCpu(30, 30);
        tree.io(1000010, 10);
        tree.cpu(210, 10, 210, 10);
        const SystemLoadSample again = sampler.sample();
        QCOMPARE(again.cpuProcess, 10.0);
        QCOMPARE(again.processIoRate, 1.0);
        QCOMPARE(again.cpuSystem, 50.0);
    }

    // The live machine beside mpstat over the same few seconds, with a busy loop running. The
    // window is a few seconds long so that the moments the two programs read /proc/stat, which
    // differ by the start-up of mpstat, cost well under a point even on a loaded machine.
    void liveMachineBesideMpstat()
    {
        const QString mpstat = QStandardPaths::findExecutable(QStringLiteral("mpstat"));
        if (mpstat.isEmpty())
            QFAIL("mpstat (sysstat) is not installed: scripts/bootstrap installs it");
        std::atomic<bool> stop{false};
        std::thread busy([&] {
            volatile unsigned long spin = 0;
            while (!stop.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
        SystemLoadSampler sampler;
        QProcess process;
        process.start(mpstat, {QStringLiteral("4"), QStringLiteral("1")}, QIODevice::ReadOnly);
        QVERIFY(process.waitForStarted(10000));
        // The sampler's window starts when mpstat's first reading has been taken (it prints
        // its header first) and ends when its process ends.
        sampler = SystemLoadSampler();
        QVERIFY(process.waitForFinished(60000));
        const SystemLoadSample sample = sampler.sample();
        stop = true;
        busy.join();
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        // "Average:     all  %usr %nice %sys %iowait %irq %soft %steal %guest %gnice %idle"
        double mpstatIdle = -1.0;
        double mpstatIowait = -1.0;
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            if (f.size() >= 12 && f.at(0).startsWith(QLatin1String("Average")) && f.at(1) == QLatin1String("all")) {
                mpstatIowait = QLocale::c().toDouble(f.at(5));
                mpstatIdle = QLocale::c().toDouble(f.last());
            }
        }
        QVERIFY2(mpstatIdle >= 0.0, qPrintable(output));
        const double reference = 100.0 - mpstatIdle - mpstatIowait;
        qInfo("sampler %.1f %%, mpstat %.1f %%", sample.cpuSystem, reference);
        QVERIFY(sample.cpuSystem >= 0.0);
        QVERIFY2(qAbs(sample.cpuSystem - reference) <= 3.0,
                 qPrintable(QStringLiteral("sampler %1, mpstat %2").arg(sample.cpuSystem).arg(reference)));
        QVERIFY(sample.ramSystem > 0.0 && sample.ramSystem <= 100.0);
        QVERIFY(sample.ramProcess > 0.0);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSystemLoadSampler)
#include "tst_systemloadsampler.moc"
