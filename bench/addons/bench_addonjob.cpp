// An install job of a 20 MiB package (twenty 1 MiB payload files), with every fsync of the
// backups, the "applying" job, the files, the record and their folders, beside `cp -r` of the
// same payload files followed by `sync`, in one run. Aim: the job stays under one second
// ("job_s" < 1); "vs_cp_sync" is the job's time over the tools'.

#include "libs/addon-core/addonagreement.h"
#include "libs/addon-core/addonfiles.h"
#include "libs/addon-core/addonjobfile.h"
#include "libs/addon-core/addonjobrun.h"
#include "libs/addon-core/addonpackage.h"
#include "libs/addon-core/addonstate.h"
#include "tests/libs/addon-core/addonzipbuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
constexpr int kPayloadFiles = 20;
const QString kAddonId = QStringLiteral("orvane-network-video-addon");

struct Setup {
    QString base;
    QByteArray package;
    QJsonObject consent;
    QString sha256;
    QString payloadFolder; // the payload files as plain files, for cp
    double cpSyncSeconds = 0;
};

Setup g_setup;

bool prepare(const QString& base)
{
    using namespace addontest;
    g_setup.base = base;
    g_setup.payloadFolder = base + QStringLiteral("/payload");
    ZipArchivePlan plan = fullPackage();
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    for (int index = 0; index < kPayloadFiles; ++index) {
        ZipEntryPlan entry;
        const QByteArray name = "network-video-addons/data/part" + QByteArray::number(index) + ".bin";
        entry.name = "payload/" + name;
        entry.contents = pseudoRandomBytes(kMiB, state);
        entry.method = 0;
        if (!QDir().mkpath(g_setup.payloadFolder + QStringLiteral("/network-video-addons/data"))
            || !writeBytes(g_setup.payloadFolder + u'/' + QString::fromLatin1(name), entry.contents))
            return false;
        plan.entries.append(entry);
    }
    g_setup.package = buildZip(plan);
    const QString path = base + QStringLiteral("/package.orvaneaddon");
    AddonPackageInfo info;
    if (!writeBytes(path, g_setup.package) || !verifyAddonPackage(path, &info))
        return false;
    g_setup.consent = buildAgreementAcceptance(info);
    g_setup.sha256 = info.packageSha256;
    return true;
}

// A fresh installation with the job queued as the install request leaves it.
bool queueInstall(const QString& rootFolder, QString* jobPath)
{
    QDir(rootFolder).removeRecursively();
    QFile controller(rootFolder + QStringLiteral("/orvane"));
    if (!QDir().mkpath(rootFolder) || !controller.open(QIODevice::WriteOnly))
        return false;
    controller.close();
    const QString root = installRootPath(rootFolder);
    QFile::remove(addonRecordFilePath(root, kAddonId));
    const QString staged = AddonJobFile::stagedPackagePath(root, kAddonId);
    *jobPath = addonJobFilePath(root, kAddonId);
    const AddonJobFile job(QJsonObject{{QStringLiteral("root"), root},
                                       {QStringLiteral("id"), kAddonId},
                                       {QStringLiteral("operation"), QStringLiteral("install")},
                                       {QStringLiteral("package"), staged},
                                       {QStringLiteral("sha256"), g_setup.sha256},
                                       {QStringLiteral("consent"), g_setup.consent}});
    return writeFileAtomically(staged, g_setup.package) && job.write(*jobPath);
}

int runShell(const char* command)
{
    const char* argv[] = {"sh", "-c", command, nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_cpAndSync(benchmark::State& state)
{
    const QString target = g_setup.base + QStringLiteral("/cp-target");
    const QByteArray command = "cp -r '" + QFile::encodeName(g_setup.payloadFolder) + "/network-video-addons' '"
                               + QFile::encodeName(target) + "/' && sync";
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        runShell("sync");
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        if (runShell(command.constData()) != 0) {
            state.SkipWithError("cp or sync failed");
            return;
        }
        seconds += timer.nsecsElapsed() / 1e9;
    }
    g_setup.cpSyncSeconds = seconds / double(state.iterations());
    state.counters["payload_MiB"] = kPayloadFiles;
}

void BM_installAddonJob(benchmark::State& state)
{
    const QString rootFolder = g_setup.base + QStringLiteral("/Orvane");
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString jobPath;
        if (!queueInstall(rootFolder, &jobPath)) {
            state.SkipWithError("could not queue the job");
            return;
        }
        runShell("sync");
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        QString error;
        if (runAddonJobFile(jobPath, 0, &error) != 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        seconds += timer.nsecsElapsed() / 1e9;
    }
    const double mean = seconds / double(state.iterations());
    state.counters["payload_MiB"] = kPayloadFiles;
    state.counters["job_s"] = mean;
    if (g_setup.cpSyncSeconds > 0)
        state.counters["vs_cp_sync"] = mean / g_setup.cpSyncSeconds;
}

} // namespace

BENCHMARK(BM_cpAndSync)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_installAddonJob)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // The state folder goes below the temporary folder, not the user's own data folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path() + QStringLiteral("/data")));
    QCoreApplication app(argc, argv);
    if (!prepare(folder.path())) {
        std::fprintf(stderr, "could not generate the package\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
