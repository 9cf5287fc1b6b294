// Two programs linked by sync on 127.0.0.1, each the controller driver (the real program with a
// scripted operator) under an X server of its own: the primary takes a generated 30 s clip ON AIR
// with Return and the secondary runs the mirrored TAKE. From its TAKE on, the secondary reads
// every 10 ms for 12 s the offset its footer shows: its presented picture against the leader's,
// from every heartbeat (+ = ahead). One row per frame rate (25 and 60 fps), ORVANE_BENCH_ROUNDS
// rounds each (default 3). Counters: the offset of the first reading after the TAKE, the largest
// offset, the share of the 12 s within one frame and the largest jump between two readings (a
// seek of the follower), as medians over the rounds. BM_FollowerPictureAfterAQuickTake: the
// primary selects a second clip and takes it as soon as it is cued there, so the mirrored TAKE
// waits for the follower's CUE.
// ORVANE_BENCH_KEEP keeps each round's folder (outputs and logs of both programs). Needs xvfb-run
// and pulseaudio (a sound server of the run's own).

#include "playlist/playlistfiles.h"
#include "playlist/playlisttypes.h"
#include "support/mediagenerator.h"
#include "support/privatepulseserver.h"
#include "tests/desktop/sync/syncports.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

struct Round
{
    double firstOffsetMs = 0;
    double largestOffsetMs = 0;
    double withinOneFrame = 0;
    double largestJumpMs = 0;
};

bool waitForText(const QString& path, const QByteArray& text, int timeoutMs, const QProcess& process)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs && process.state() != QProcess::NotRunning) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void writeSyncSettings(const QString& home, const char* role, quint16 port)
{
    QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
    QSettings ini(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("sync/enabled"), true);
    ini.setValue(QStringLiteral("sync/role"), QString::fromLatin1(role));
    ini.setValue(QStringLiteral("sync/peerHost"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("sync/port"), int(port));
    ini.setValue(QStringLiteral("sync/syncRoot"), home + QStringLiteral("/syncmedia"));
}

void startDriver(QProcess& process, const QString& home, const QString& project, const QString& shared,
                 const QString& role, int serverNumber, const QString& out, int takeRow)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANE_SYNC_TAKE_ROW"), QString::number(takeRow));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ORVANE_NTP_SERVER"), QStringLiteral("off"));
    environment.insert(QStringLiteral("ORVANE_BIN_DIR"), QStringLiteral(ORVANE_BIN_DIR));
    environment.insert(QStringLiteral("ORVANE_SOURCE_DIR"), QStringLiteral(ORVANE_SOURCE_DIR));
    environment.insert(QStringLiteral("ORVANE_CONTROLLER_SCENARIO"), QStringLiteral("sync-pair"));
    environment.insert(QStringLiteral("ORVANE_SYNC_PASSPHRASE"), QStringLiteral("studio pair 7"));
    environment.insert(QStringLiteral("ORVANE_SYNC_SHARED"), shared);
    environment.insert(QStringLiteral("ORVANE_SYNC_STAGE"), QStringLiteral("picture"));
    environment.insert(QStringLiteral("ORVANE_SYNC_ROLE"), role);
    if (role == QLatin1String("secondary")) {
        environment.insert(QStringLiteral("ORVANE_SYNC_MEDIA_COUNT"), QStringLiteral("1"));
        environment.insert(QStringLiteral("ORVANE_SYNC_ROOT"), home + QStringLiteral("/syncmedia"));
    }
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(out);
    process.setStandardErrorFile(out + QStringLiteral(".err"));
    process.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
                  {QStringLiteral("-a"), QStringLiteral("-n"), QString::number(serverNumber), QStringLiteral("-s"),
                   QStringLiteral("-screen 0 1920x1080x24"), QStringLiteral(ORVANE_DRIVER_PATH),
                   QStringLiteral("--open-project"), project});
}

// One pair run; false when it did not get as far as the follower's readings.
bool runRound(int framesPerSecond, int takeRow, int round, Round* figures, QString* error)
{
    QTemporaryDir root;
    root.setAutoRemove(!qEnvironmentVariableIsSet("ORVANE_BENCH_KEEP"));
    if (!root.autoRemove())
        std::printf("kept %s\n", qPrintable(root.path()));
    const QString clip = root.filePath(QStringLiteral("clip/Long.mp4"));
    const QString project = root.filePath(QStringLiteral("clip/Demo.orvane"));
    plovis::test::MediaSpec spec;
    spec.durationMs = 30000;
    spec.framesPerSecond = framesPerSecond;
    if (!QDir().mkpath(root.filePath(QStringLiteral("clip"))) || !plovis::test::generateMediaFile(clip, spec, error))
        return false;
    // One clip that plays from its TAKE on (a second row of it for the quick TAKE).
    PlaylistDocument document;
    document.playlists.append(PlaylistInfo{1, QStringLiteral("Demo"), false, false, 0});
    document.activePlaylistNumber = 1;
    PlaylistItem item;
    item.id = document.nextItemId++;
    item.row = 1;
    item.playlistNumber = 1;
    item.filePath = clip;
    item.displayName = QStringLiteral("Long");
    item.mediaType = PlaylistMediaType::Video;
    item.settings.startMode = PlaylistStartMode::Play;
    document.items.append(item);
    if (takeRow == 1) {
        item.id = document.nextItemId++;
        item.row = 2;
        item.displayName = QStringLiteral("Long again");
        document.items.append(item);
    }
    if (!writePlaylistFile(project, document, error))
        return false;
    const quint16 port = plovis::sync::test::freeSyncBasePort();
    if (port == 0) {
        *error = QStringLiteral("no free ports");
        return false;
    }
    const QString shared = root.filePath(QStringLiteral("shared"));
    QDir().mkpath(shared);
    writeSyncSettings(root.filePath(QStringLiteral("primary")), "primary", port);
    writeSyncSettings(root.filePath(QStringLiteral("secondary")), "secondary", port);
    const int server = 300 + int((QCoreApplication::applicationPid() + 2 * round) % 400);
    const QString primaryOut = shared + QStringLiteral("/primary.out");
    const QString secondaryOut = shared + QStringLiteral("/secondary.out");
    QProcess primary, secondary;
    startDriver(primary, root.filePath(QStringLiteral("primary")), project, shared, QStringLiteral("primary"), server,
                primaryOut, takeRow);
    if (!waitForText(primaryOut, "SYNCPAIR role=primary start", 90000, primary)) {
        *error = QStringLiteral("the primary did not start");
        primary.kill();
        primary.waitForFinished();
        return false;
    }
    startDriver(secondary, root.filePath(QStringLiteral("secondary")), root.filePath(QStringLiteral("none/Missing.orvane")),
                shared, QStringLiteral("secondary"), server + 1, secondaryOut, takeRow);
    for (QProcess* process : {&secondary, &primary}) {
        if (!process->waitForFinished(300000)) {
            process->kill();
            process->waitForFinished();
        }
    }
    QFile out(secondaryOut);
    if (!out.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("no follower output");
        return false;
    }
    const QString text = QString::fromUtf8(out.readAll());
    std::vector<std::pair<double, double>> readings;
    const QRegularExpression line(QStringLiteral("SYNCPICTURE t=(\\d+) offset=(-?\\d+)"));
    for (QRegularExpressionMatchIterator it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        readings.emplace_back(match.captured(1).toDouble(), match.captured(2).toDouble());
    }
    if (readings.empty()) {
        *error = QStringLiteral("no offset read: ") + text.right(2000);
        return false;
    }
    const double frameMs = 1000.0 / framesPerSecond;
    const double spanEnd = 12000;
    double within = 0;
    figures->firstOffsetMs = readings.front().second;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const double until = i + 1 < readings.size() ? readings[i + 1].first : spanEnd;
        figures->largestOffsetMs = std::max(figures->largestOffsetMs, std::abs(readings[i].second));
        if (std::abs(readings[i].second) <= frameMs)
            within += std::max(0.0, until - readings[i].first);
        if (i > 0)
            figures->largestJumpMs = std::max(figures->largestJumpMs, std::abs(readings[i].second - readings[i - 1].second));
    }
    figures->withinOneFrame = within / std::max(1.0, spanEnd - readings.front().first);
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void runRounds(benchmark::State& state, int framesPerSecond, int takeRow)
{
    bool ok = false;
    const int rounds = std::max(1, qEnvironmentVariableIntValue("ORVANE_BENCH_ROUNDS", &ok));
    std::vector<Round> all;
    for (auto _ : state) {
        for (int round = 0; round < (ok ? rounds : 3); ++round) {
            Round figures;
            QString error;
            if (!runRound(framesPerSecond, takeRow, round, &figures, &error)) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            std::printf("round %d at %d fps: first %.0f ms, largest %.0f ms, within one frame %.3f, largest jump %.0f ms\n",
                        round, framesPerSecond, figures.firstOffsetMs, figures.largestOffsetMs, figures.withinOneFrame,
                        figures.largestJumpMs);
            all.push_back(figures);
        }
    }
    const auto pick = [&](double Round::*field) {
        std::vector<double> values;
        for (const Round& r : all)
            values.push_back(r.*field);
        return median(values);
    };
    state.counters["first_offset_ms"] = pick(&Round::firstOffsetMs);
    state.counters["largest_offset_ms"] = pick(&Round::largestOffsetMs);
    state.counters["within_one_frame"] = pick(&Round::withinOneFrame);
    state.counters["largest_jump_ms"] = pick(&Round::largestJumpMs);
}

void BM_FollowerPictureAfterTheFirstTake(benchmark::State& state)
{
    runRounds(state, int(state.range(0)), 0);
}

void BM_FollowerPictureAfterAQuickTake(benchmark::State& state)
{
    runRounds(state, int(state.range(0)), 1);
}

BENCHMARK(BM_FollowerPictureAfterTheFirstTake)->Arg(25)->Arg(60)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowerPictureAfterAQuickTake)->Arg(25)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The ON AIR clock runs on the sound output: both programs play to a sound server of this
    // run's own (null sinks).
    plovis::test::PrivatePulseServer soundServer;
    QString error;
    if (!soundServer.start(&error)) {
        std::fprintf(stderr, "no sound server: %s\n", qPrintable(error));
        return 1;
    }
    soundServer.exportToEnvironment();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
