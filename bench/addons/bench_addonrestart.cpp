// The restart hand-over between real processes: a stand-in controller installed as "orvane"
// beside a copy of orvane-addon-manager calls restartWithAddonManager and records how long the
// call took until the manager set the ready event ("handover_ms", aim < 100). Then the wait of
// a controller whose manager ends at once without setting the event ("early_exit_ms", aim
// < 50: the end is seen within one look at the event).

#include "addons/addonrestart.h"
#include "libs/addon-core/addonrequest.h"
#include "libs/addon-core/addonstate.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

bool installCopy(const QString& from, const QString& to)
{
    return QFile::copy(from, to) && QFile::setPermissions(to, kExecutable);
}

QList<QByteArray> runs(const QString& base)
{
    QFile file(base + QStringLiteral("/controller-runs.jsonl"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeAll(QByteArray());
    return lines;
}

void BM_HandOverNoPeer(benchmark::State& state)
{
    double totalMs = 0;
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("Orvane"));
        if (!QDir().mkpath(root) || !installCopy(QStringLiteral(ORVANE_STANDIN_CONTROLLER), root + "/orvane")
            || !installCopy(QStringLiteral(ORVANE_ADDON_MANAGER_BINARY), addonManagerExecutablePath(root))) {
            state.SkipWithError("installation not created");
            return;
        }
        QProcess controller;
        controller.start(root + QStringLiteral("/orvane"), {});
        if (!controller.waitForFinished(30000)) {
            state.SkipWithError("controller did not end");
            return;
        }
        // The coordinator relaunches the stand-in (the third line) and then ends.
        while (runs(dir.path()).size() < 3)
            QThread::msleep(5);
        const QJsonObject handOver = QJsonDocument::fromJson(runs(dir.path()).at(1)).object();
        if (!handOver.value("handover").toBool()) {
            state.SkipWithError("no hand-over");
            return;
        }
        state.SetIterationTime(handOver.value("ms").toDouble() / 1000.0);
        totalMs += handOver.value("ms").toDouble();
    }
    state.counters["handover_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HandOverNoPeer)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_EarlyManagerExitNoPeer(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Orvane"));
    QFile controller(root + QStringLiteral("/orvane"));
    if (!QDir().mkpath(root) || !controller.open(QIODevice::WriteOnly)
        || !installCopy(QStringLiteral("/bin/true"), addonManagerExecutablePath(root))) {
        state.SkipWithError("installation not created");
        return;
    }
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        QString error;
        if (restartWithAddonManager(root, {}, dir.path(), &error)) {
            state.SkipWithError("an ended manager was taken for ready");
            return;
        }
        totalMs += elapsed.nsecsElapsed() / 1e6;
    }
    state.counters["early_exit_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EarlyManagerExitNoPeer)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The state folders of the temporary installations stay out of the user's data folder.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
