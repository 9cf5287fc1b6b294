// An install job of a 20 MiB package (twenty 1 MiB payload files), with every fsync of the
// backups, the "applying" job, the files, the record and their folders, beside an unzip in this
// process of the same package (central directory, CRC-32 of every entry, zlib for deflated ones)
// writing its payload files into a fresh folder with an fsync of each written file and folder,
// as the job does, in one run. Aim: the job stays under one second ("job_s" < 1); "vs_unzip_fsync"
// is the job's time over the peer's.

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
#include <QFileInfo>
#include <QSet>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

// Builds one package in a temporary folder, then times two ways of putting its payload on disk: a
// plain unzip in this process and a run of the queued install job. main fills g_setup through
// prepare before any row runs, and both rows take the package from there. The unzip row leaves its
// mean time in g_setup and the install row divides by it, so the unzip has to run first. Each
// iteration resets its target and runs sync with the timing paused, and a timer of its own covers
// the work alone.
extern char** environ;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Also reported as "payload_MiB", which holds only while prepare makes each file exactly 1 MiB.
constexpr int kPayloadFiles = 20;
const QString kAddonId = QStringLiteral("orvane-network-video-addon");

struct Setup {
    QString base;
    QByteArray package;
    QJsonObject consent;
    QString sha256;
    QString packagePath;
    // Mean of the unzip row; 0 means there is none, and the install row then leaves out the ratio.
    double unzipSeconds = 0;
};

Setup g_setup;

bool prepare(const QString& base)
{
    using namespace addontest;
    g_setup.base = base;
    ZipArchivePlan plan = fullPackage();
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    for (int index = 0; index < kPayloadFiles; ++index) {
        ZipEntryPlan entry;
        const QByteArray name = "network-video-addons/data/part" + QByteArray::number(index) + ".bin";
        entry.name = "payload/" + name;
        entry.contents = pseudoRandomBytes(kMiB, state);
        // Method 0 stores the bytes unpacked, so the unzip copies these entries and does not call
        // inflate for them.
        entry.method = 0;
        plan.entries.append(entry);
    }
    g_setup.package = buildZip(plan);
    const QString path = base + QStringLiteral("/package.orvaneaddon");
    g_setup.packagePath = path;
    AddonPackageInfo info;
    // The consent and the hash below are taken from info, so the package has to pass verification
    // first.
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
    // Removed by its own path, so the reset does not depend on the record lying below rootFolder.
    QFile::remove(addonRecordFilePath(root, kAddonId));
    const QString staged = AddonJobFile::stagedPackagePath(root, kAddonId);
    *jobPath = addonJobFilePath(root, kAddonId);
    const AddonJobFile job(QJsonObject{{QStringLiteral("root"), root},
                                       {QStringLiteral("id"), kAddonId},
                                       {QStringLiteral("operation"), QStringLiteral("install")},
                                       {QStringLiteral("package"), staged},
                                       {QStringLiteral("sha256"), g_setup.sha256},
                                       {QStringLiteral("consent"), g_setup.consent}});
    // The staged package is written first: if that fails, no job file is left pointing at it.
    return writeFileAtomically(staged, g_setup.package) && job.write(*jobPath);
}

// Returns the command's exit status, or -1 when it could not be started or waited for, or was
// ended by a signal.
int runShell(const char* command)
{
    const char* argv[] = {"sh", "-c", command, nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Puts the value together byte by byte, so it works at any alignment and on any host byte order.
// The caller makes sure that the bytes are inside the archive.
std::uint32_t le16(const unsigned char* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8;
}

// Low half first: the bytes 50 4b 03 04 give 0x4b50 and 0x0403, together 0x04034b50.
std::uint32_t le32(const unsigned char* at)
{
    return le16(at) | le16(at + 2) << 16;
}

bool syncPath(const QByteArray& path, int flags)
{
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The result is kept until after the close, so the descriptor is released on failure too.
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool writeSynced(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    qint64 done = 0;
    // write may take fewer bytes than asked for, so each pass goes on from done. Empty contents
    // skip the loop and still give a synced, empty file.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            break;
        done += written;
    }
    const bool ok = done == bytes.size() && ::fsync(fd) == 0;
    // close stands first so that a failed write or fsync cannot short-circuit it away.
    return ::close(fd) == 0 && ok;
}

// What a user's unzip does, in this process: every "payload/" file of the package, its CRC-32
// checked, written below `target` and fsynced, then each folder written to. False on any fault.
bool unzipPayloadSynced(const QString& packagePath, const QString& target)
{
    QFile file(packagePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray archive = file.readAll();
    const auto* bytes = reinterpret_cast<const unsigned char*>(archive.constData());
    const qsizetype size = archive.size();
    qsizetype end = size - 22;
    // The end record is 22 bytes long without a comment, so the search starts there and steps back
    // over a trailing comment. For an archive under 22 bytes, end starts negative and nothing is
    // read.
    while (end >= 0 && le32(bytes + end) != 0x06054b50)
        --end;
    if (end < 0)
        return false;
    const std::uint32_t count = le16(bytes + end + 10);
    qsizetype at = le32(bytes + end + 16);
    QSet<QString> folders;
    for (std::uint32_t index = 0; index < count; ++index) {
        if (at + 46 > size || le32(bytes + at) != 0x02014b50)
            return false;
        const std::uint32_t method = le16(bytes + at + 10);
        const std::uint32_t crc = le32(bytes + at + 16);
        const std::uint32_t packed = le32(bytes + at + 20);
        const std::uint32_t unpacked = le32(bytes + at + 24);
        const std::uint32_t nameLength = le16(bytes + at + 28);
        const std::uint32_t skip = nameLength + le16(bytes + at + 30) + le16(bytes + at + 32);
        const qsizetype local = le32(bytes + at + 42);
        const QByteArray name(archive.constData() + at + 46, nameLength);
        // Moves on before the continue below, so skipped entries also lead to the next header. For
        // "payload/network-video-addons/data/part0.bin", 43 bytes with no extra field or comment,
        // the step is 46 + 43 = 89.
        at += 46 + skip;
        if (!name.startsWith("payload/") || name.endsWith('/'))
            continue;
        if (local + 30 > size || le32(bytes + local) != 0x04034b50)
            return false;
        // The local header has its own name and extra lengths, which may differ from the central
        // directory's, so the start of the data is worked out from these.
        const qsizetype data = local + 30 + le16(bytes + local + 26) + le16(bytes + local + 28);
        if (data + qsizetype(packed) > size)
            return false;
        QByteArray contents;
        if (method == 0) {
            contents = archive.mid(data, packed);
        } else if (method == 8) {
            // Sized in full beforehand, because the single inflate call with Z_FINISH needs room
            // for the whole output.
            contents.resize(unpacked);
            z_stream stream{};
            // Negative window bits select raw deflate data, which is what ZIP holds: no zlib
            // header or trailer.
            if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
                return false;
            stream.next_in = const_cast<Bytef*>(bytes + data);
            stream.avail_in = packed;
            stream.next_out = reinterpret_cast<Bytef*>(contents.data());
            stream.avail_out = unpacked;
            const int result = inflate(&stream, Z_FINISH);
            // Frees the stream before the result is looked at, so the failure path does not leak
            // it; total_out stays readable.
            inflateEnd(&stream);
            if (result != Z_STREAM_END || stream.total_out != unpacked)
                return false;
        } else {
            return false;
        }
        if (crc32(0, reinterpret_cast<const Bytef*>(contents.constData()), uInt(contents.size())) != crc)
            return false;
        // Drops the 8 characters of "payload/", so the rest of the name becomes the path below
        // target.
        const QString path = target + u'/' + QString::fromUtf8(name.mid(8));
        const QString folder = QFileInfo(path).path();
        if (!QDir().mkpath(folder) || !writeSynced(QFile::encodeName(path), contents))
            return false;
        // A set, so a folder shared by many files is synced once.
        folders.insert(folder);
    }
    for (const QString& folder : folders) {
        if (!syncPath(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY))
            return false;
    }
    // An archive without payload files counts as a failure, not as a very fast unzip.
    return !folders.isEmpty() && syncPath(QFile::encodeName(target), O_RDONLY | O_DIRECTORY);
}

void BM_unzipInProcessWithFsync(benchmark::State& state)
{
    const QString target = g_setup.base + QStringLiteral("/unzip-target");
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        QDir().mkpath(target);
        // Flushes what the reset and earlier iterations left unwritten, so the timed fsyncs do not
        // pay for it.
        runShell("sync");
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        if (!unzipPayloadSynced(g_setup.packagePath, target)) {
            state.SkipWithError("the package did not unpack");
            return;
        }
        seconds += timer.nsecsElapsed() / 1e9;
    }
    // Reached only when every iteration succeeded; after a failure the stored mean is left as it
    // was.
    g_setup.unzipSeconds = seconds / double(state.iterations());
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
    // A job mean of 0.6 s beside an unzip mean of 0.4 s gives 1.5. Without an unzip mean, as when
    // a filter leaves that row out, the counter is absent.
    if (g_setup.unzipSeconds > 0)
        state.counters["vs_unzip_fsync"] = mean / g_setup.unzipSeconds;
}

} // namespace

// Rows run in the order of registration by default, which puts the unzip mean in place before the
// install row needs it.
BENCHMARK(BM_unzipInProcessWithFsync)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_installAddonJob)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    // Lives until main returns, and its destructor then removes the package and both targets.
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    // The state folder goes below the temporary folder, not the user's own data folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.path() + QStringLiteral("/data")));
    QCoreApplication app(argc, argv);
    // Runs ahead of the benchmark library, so building and verifying the package is in no row's
    // time.
    if (!prepare(folder.path())) {
        std::fprintf(stderr, "could not generate the package\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
