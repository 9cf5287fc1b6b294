/*
 * Runs a PulseAudio daemon from a generated script in a temporary folder, and measures what its
 * sinks play. start() makes the folder and script, and launch(), shared with restart(), runs the
 * daemon and polls it through pactl until the sinks are listed. The folder outlives kill() but not
 * stop(), which is what lets restart() find the same script and socket path. PulseMonitorRecorder
 * has parec write a sink's monitor to a file; the wait functions record take after take and judge
 * each by its RMS level or by the strength of one frequency.
 */
#include "privatepulseserver.h"

#include "audiblesection.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <cmath>
#include <cstring>
#include <functional>
#include <signal.h>
#include <sys/prctl.h>

namespace plovis::test {
namespace {

// Children of the test die with it, even when the test crashes.
void bindToParent(QProcess& process)
{
    // The modifier runs in the child between fork and exec, and the setting survives the exec. The
    // kernel ties the signal to the thread that started the child, so the child also dies when
    // that thread ends.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

QProcessEnvironment clientEnvironment(const QString& address)
{
    // Sets the address for the child alone, so pactl and parec reach this daemon whether or not
    // exportToEnvironment() was called.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), address);
    return environment;
}

QString nullSinkLine(const char* sink, const char* name)
{
    // The single quotes hold the whole property list together and the double quotes the
    // description, which contains spaces. The newline ends the script's command.
    return QStringLiteral("load-module module-null-sink sink_name=%1 format=float32le rate=48000 channels=2 "
                          "sink_properties='device.description=\"%2\"'\n")
        .arg(QString::fromLatin1(sink), QString::fromLatin1(name));
}

} // namespace

PrivatePulseServer::PrivatePulseServer() = default;

PrivatePulseServer::~PrivatePulseServer()
{
    stop();
}

bool PrivatePulseServer::start(QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        // Clears up a half-made start, so a failure leaves neither a daemon nor a folder.
        stop();
        return false;
    };
    // A second start() ends the earlier daemon and gets a new folder, and with it a new address.
    stop();
    // A short folder of its own: the socket path must fit a sockaddr_un.
    folder = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/orvane-pa-XXXXXX"));
    if (!folder->isValid())
        return fail(QStringLiteral("cannot create the daemon's folder"));
    const QString root = folder->path();
    QFile script(root + QStringLiteral("/daemon.pa"));
    if (!script.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write the daemon's script"));
    QString text = QStringLiteral("load-module module-native-protocol-unix auth-anonymous=1 socket=%1/native\n").arg(root);
    text += nullSinkLine(kSinkA, kSinkAName);
    text += nullSinkLine(kSinkB, kSinkBName);
    text += QStringLiteral("set-default-sink %1\n").arg(QString::fromLatin1(kSinkA));
    script.write(text.toUtf8());
    script.close();
    return launch(error);
}

// Needs the folder of an earlier start(): the script in it names the socket and the sinks. If the
// launch fails the folder is removed, and only start() can help from then on.
bool PrivatePulseServer::restart(QString* error)
{
    if (!folder) {
        if (error)
            *error = QStringLiteral("the daemon was never started");
        return false;
    }
    endDaemon();
    return launch(error);
}

bool PrivatePulseServer::launch(QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        stop();
        return false;
    };
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty())
        return fail(QStringLiteral("pulseaudio is not installed (scripts/bootstrap)"));
    const QString root = folder->path();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These would lead the daemon to the user's own sound server, session bus, display or cookie;
    // the folder variables set next keep its state and settings under root.
    for (const char* name : {"PULSE_SERVER", "DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "PULSE_COOKIE"})
        environment.remove(QString::fromLatin1(name));
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"})
        environment.insert(QString::fromLatin1(name), root);
    daemon.setProcessEnvironment(environment);
    daemon.setWorkingDirectory(root);
    daemon.setProcessChannelMode(QProcess::MergedChannels);
    // A file rather than a pipe, since nobody reads the output while the daemon runs, and launch()
    // can quote it when the daemon ends early.
    daemon.setStandardOutputFile(root + QStringLiteral("/daemon.log"));
    bindToParent(daemon);
    // Root (as in CI) runs a per-user daemon too; pulseaudio only warns about it.
    daemon.start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--system=no"),
                           QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                           QStringLiteral("--disallow-exit=yes"), QStringLiteral("--realtime=no"),
                           QStringLiteral("--high-priority=no"), QStringLiteral("--log-target=stderr"),
                           QStringLiteral("-F"), root + QStringLiteral("/daemon.pa")});
    if (!daemon.waitForStarted(10000))
        return fail(QStringLiteral("pulseaudio did not start: %1").arg(daemon.errorString()));

    // Checked between attempts only, so a pactl call of up to 5 s can carry the wait a little past
    // 30 s.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (daemon.state() != QProcess::Running) {
            // The log has to be read before fail() runs, because its stop() deletes the folder.
            // The message is built first, as the argument.
            QFile log(root + QStringLiteral("/daemon.log"));
            log.open(QIODevice::ReadOnly);
            return fail(QStringLiteral("pulseaudio ended: %1").arg(QString::fromLocal8Bit(log.readAll())));
        }
        // The socket file alone proves little: it appears before the sinks are loaded, and a
        // killed daemon leaves its own behind. The second sink is the last module in the script,
        // so once it is listed the first has had its turn.
        if (QFileInfo::exists(root + QStringLiteral("/native"))
            && pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}, 5000)
                   .contains(kSinkB))
            return true;
        QThread::msleep(50);
    }
    return fail(QStringLiteral("pulseaudio did not answer within 30 s"));
}

void PrivatePulseServer::stop()
{
    // The daemon goes first, as it still uses the files in the folder.
    endDaemon();
    folder.reset();
}

void PrivatePulseServer::kill()
{
    endDaemon();
}

void PrivatePulseServer::endDaemon()
{
    if (daemon.state() != QProcess::NotRunning) {
        daemon.kill();
        // Waiting also brings the QProcess back to NotRunning, which it must be before launch()
        // can start it again.
        daemon.waitForFinished(10000);
    }
}

bool PrivatePulseServer::isRunning() const
{
    return daemon.state() == QProcess::Running;
}

QString PrivatePulseServer::serverAddress() const
{
    // Follows the folder, not the process: the address stays the same after kill() and is empty
    // after stop().
    return folder ? QStringLiteral("unix:%1/native").arg(folder->path()) : QString();
}

void PrivatePulseServer::exportToEnvironment() const
{
    qputenv("PULSE_SERVER", serverAddress().toLocal8Bit());
}

QByteArray PrivatePulseServer::pactl(const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(clientEnvironment(serverAddress()));
    bindToParent(process);
    process.start(QStringLiteral("pactl"), arguments);
    // Also false when pactl could not be started at all; killing it then does nothing.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return QByteArray();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QByteArray();
    QByteArray output = process.readAllStandardOutput();
    // Null means failure to the caller, so a command that succeeds without printing gives an empty
    // array that is not null.
    return output.isNull() ? QByteArray("") : output;
}

// Keeps only the address, so a recorder started after stop() and a new start() of the server would
// still look for the old socket.
PulseMonitorRecorder::PulseMonitorRecorder(const PrivatePulseServer& server)
    : address(server.serverAddress())
{
}

PulseMonitorRecorder::~PulseMonitorRecorder()
{
    stop();
}

bool PulseMonitorRecorder::start(const QString& sinkName, QString* error, int channels)
{
    if (!output.isValid()) {
        if (error)
            *error = QStringLiteral("cannot create the recording folder");
        return false;
    }
    recorder.setProcessEnvironment(clientEnvironment(address));
    // Into a file: a pipe nobody reads fills within a fraction of a second and stalls parec.
    recorder.setStandardOutputFile(output.filePath(QStringLiteral("monitor.raw")));
    bindToParent(recorder);
    // PulseAudio names a sink's monitor source after the sink with ".monitor" added. Without a
    // channel count the recording is stereo.
    QStringList arguments{QStringLiteral("--device=%1.monitor").arg(sinkName), QStringLiteral("--format=float32le"),
                          QStringLiteral("--rate=48000"), QStringLiteral("--channels=%1").arg(channels > 0 ? channels : 2),
                          QStringLiteral("--raw"), QStringLiteral("--latency-msec=20")};
    // Matches channels by index and turns off mixing between them, so each recorded channel is
    // exactly one of the sink's.
    if (channels > 0)
        arguments << QStringLiteral("--no-remap") << QStringLiteral("--no-remix");
    recorder.start(QStringLiteral("parec"), arguments);
    if (!recorder.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("parec did not start: %1").arg(recorder.errorString());
        return false;
    }
    return true;
}

QByteArray PulseMonitorRecorder::recordedSoFar() const
{
    // Opened afresh on each call while parec goes on writing, so the data may end in the middle of
    // a frame.
    QFile file(output.filePath(QStringLiteral("monitor.raw")));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QByteArray PulseMonitorRecorder::stop()
{
    // A recorder that has already ended, even by itself, gives nothing here; its file can still be
    // read through recordedSoFar().
    if (recorder.state() == QProcess::NotRunning)
        return QByteArray();
    // A polite end first, so that parec can finish; it is killed only if it takes longer than 10
    // s.
    recorder.terminate();
    if (!recorder.waitForFinished(10000)) {
        recorder.kill();
        recorder.waitForFinished(5000);
    }
    return recordedSoFar();
}

namespace {

// Records takes of 1.5 s until half a second of sound (from 50 ms after its first audible
// sample) passes the judge, which names what it heard otherwise.
bool waitForSound(const PrivatePulseServer& server, const QString& sinkName, int timeoutMs, QString* why,
                  const std::function<bool(const QByteArray& sound, QString* heard)>& judge)
{
    QElapsedTimer clock;
    clock.start();
    // The time is checked between takes, so a last take may run past the timeout. With a timeout
    // of 0 nothing is recorded and *why keeps its old value.
    while (clock.elapsed() < timeoutMs) {
        PulseMonitorRecorder recorder(server);
        if (!recorder.start(sinkName, why))
            return false;
        QTest::qWait(1500);
        const QByteArray recorded = recorder.stop();
        // At 48000 Hz, 2400 frames are the 50 ms left out at the onset and 24000 the half second
        // to judge.
        const QByteArray sound = audibleSection(recorded, 2, 2400, 24000);
        // Two floats make 8 bytes a frame, so a full section has 192000 bytes; a shorter one
        // counts as silence.
        if (sound.size() >= 24000 * 8) {
            if (judge(sound, why))
                return true;
        } else {
            *why = QStringLiteral("silence (%1 bytes recorded)").arg(recorded.size());
        }
    }
    return false;
}

} // namespace

bool waitForTone(const PrivatePulseServer& server, const QString& sinkName, double levelDb, int timeoutMs,
                 QString* why)
{
    return waitForSound(server, sinkName, timeoutMs, why, [levelDb](const QByteArray& sound, QString* heard) {
        const double level = rmsDbfs(sound, 2, 0);
        *heard = QStringLiteral("the sound came at %1 dBFS").arg(level);
        return std::fabs(level - levelDb) <= 1.5;
    });
}

bool waitForToneAt(const PrivatePulseServer& server, const QString& sinkName, double hz, int timeoutMs,
                   QString* why)
{
    return waitForSound(server, sinkName, timeoutMs, why, [hz](const QByteArray& sound, QString* heard) {
        // Turns the level back into an RMS value and multiplies by the square root of 2, a sine's
        // ratio of peak to RMS: -20 dBFS is 0.1, so a pure sine would have an amplitude of about
        // 0.141.
        const double pure = std::sqrt(2.0) * std::pow(10.0, rmsDbfs(sound, 2, 0) / 20.0);
        // A pure sine at hz gives about 1. Two equally strong sines give each only about 0.71,
        // which fails the 0.8 below.
        const double share = pure > 0.0 ? toneAmplitude(sound, 2, 0, hz) / pure : 0.0;
        *heard = QStringLiteral("%1 Hz made %2 % of the sound (440 Hz: %3, 1000 Hz: %4 of amplitude %5)")
                     .arg(hz)
                     .arg(qRound(share * 100.0))
                     .arg(toneAmplitude(sound, 2, 0, 440.0), 0, 'f', 3)
                     .arg(toneAmplitude(sound, 2, 0, 1000.0), 0, 'f', 3)
                     .arg(pure, 0, 'f', 3);
        return share >= 0.8;
    });
}

double toneAmplitude(const QByteArray& interleavedFloat, int channels, int channel, double hz)
{
    // Whole frames only: the division drops an incomplete one at the end.
    const qsizetype frames = interleavedFloat.size() / qsizetype(sizeof(float) * std::size_t(channels));
    if (frames == 0)
        return 0.0;
    // The rate is fixed at 48000 Hz: 1000 Hz is a 48th of a turn per sample, which gives about
    // 1.983.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / 48000.0);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (qsizetype frame = 0; frame < frames; ++frame) {
        float sample = 0.0f;
        // Copied, because a byte array promises no alignment for floats. Frame 3 of channel 1 in
        // stereo is float 7, at byte 28.
        std::memcpy(&sample, interleavedFloat.constData() + (frame * channels + channel) * qsizetype(sizeof(float)),
                    sizeof(float));
        // The filter resonates at hz: that component builds up over the frames while others
        // largely cancel out.
        const double current = double(sample) + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The squared magnitude of the component, from the last two states alone.
    const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A sine of amplitude A reaches a magnitude of A * frames / 2, hence the factor 2. Rounding
    // can push a power near 0 below it, which the square root must not see.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(frames);
}

double rmsDbfs(const QByteArray& interleavedFloat, int channels, int channel, int skipFrames)
{
    const qsizetype frames = interleavedFloat.size() / qsizetype(sizeof(float) * std::size_t(channels));
    double sum = 0.0;
    qsizetype counted = 0;
    for (qsizetype frame = skipFrames; frame < frames; ++frame) {
        float sample = 0.0f;
        std::memcpy(&sample, interleavedFloat.constData() + (frame * channels + channel) * qsizetype(sizeof(float)),
                    sizeof(float));
        sum += double(sample) * double(sample);
        ++counted;
    }
    // The logarithm of 0 is minus infinity, so silence, empty input and a skipFrames past the end
    // give a finite floor instead.
    if (counted == 0 || sum <= 0.0)
        return -200.0;
    // Ten times the logarithm of the mean square equals twenty times that of the RMS: a constant
    // 0.1 gives -20, a full-scale sine about -3.
    return 10.0 * std::log10(sum / double(counted));
}

} // namespace plovis::test
