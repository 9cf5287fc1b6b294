// The controller as a process, through the real start-up on a generated demo project: every way
// of closing it ends with exactly one "Shutdown complete" record, written last, and exit code 0;
// a worker that never becomes idle ends it through the deadline with 124. On Xvfb, as
// scripts/demo runs it, the window is mapped with its menu bar and the project in its title, and
// a screenshot of the screen is written to the artifacts folder.
#include "playlist/playlistfiles.h"
#include "playlist/playlisttypes.h"
#include "support/fullfilesystem.h"
#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/privatepulseserver.h"
#include "support/processsignal.h"
#include "support/testmain.h"
#include "../switcher/midifakeswitcher.h"
#include "../switcher/remotefakepeer.h"
#include "../switcher/vr50fakepeer.h"
#include "platform/hid/hidsocket.h"
#include "platform/hid/simulatedhidbus.h"
#include "streamdeck/simulated/simulatedstreamdeck.h"
#include "streamdeck/streamdeckconfig.h"
#include "streamdeck/streamdeckimages.h"
#include "streamdeck/streamdecktiles.h"
#include "addons/network-video/networkvideoapi.h"
#include "../sync/proxiednetwork.h"
#include "../sync/hellorecords.h"
#include "../sync/silentsquatters.h"
#include "../sync/syncports.h"
#include "../sync/udpflooder.h"
#include "sync/framecipher.h"
#include "sync/synckeys.h"
#include "sync/synclink.h"

#include <QDeadlineTimer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QMetaMethod>
#include <QtTest>

#include <QJsonArray>
#include <QLockFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>
#include <atomic>
#include <thread>
#include <random>
#include <complex>
#include <csignal>
#include <dlfcn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// A MIDI input port "Pad" simulated in this process and served to the program over a socket.
struct ServedMidiPad
{
    explicit ServedMidiPad(const QString& socketPath) : socket(socketPath) { listening = server.listen(socket, &error); }
    plovis::platform::SimulatedMidi midi;
    const int port = midi.addInputPort(QStringLiteral("Pad"));
    plovis::platform::SimulatedMidiServer server{midi};
    QString socket;
    QString error;
    bool listening = false;
};

// A simulated Stream Deck of one family on a simulated HID bus, served to the program over a socket.
struct ServedStreamDeck
{
    ServedStreamDeck(int family, const QString& nodePath, const QString& socketPath)
        : deck(std::make_shared<plovis::streamDeck::SimulatedStreamDeck>(family)), node(nodePath), socket(socketPath)
    {
        bus.plug(deck->nodeSpec(node, deck));
        listening = server.start(socket, &error);
    }
    plovis::platform::SimulatedHidBus bus;
    std::shared_ptr<plovis::streamDeck::SimulatedStreamDeck> deck;
    plovis::platform::HidSocketServer server{bus};
    QString node;
    QString socket;
    QString error;
    bool listening = false;
};
// A thread that sends reports until told to stop, counting them; joined when it goes at the latest.
struct ReportFlooder
{
    std::atomic<bool> stop{false};
    std::atomic<qint64> sent{0};
    std::thread thread;
    ~ReportFlooder() { finish(); }
    void finish()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

// The clip settings of a document's items, in order.
using PlaylistSettingsList = QList<PlaylistItemSettings*>;

struct Run
{
    int exitCode = -1;
    QByteArray output;
    QList<QJsonObject> records;
    QString dataFolder; // the run's writable application data folder
};

QString driver()
{
    return qEnvironmentVariable("ORVANE_CONTROLLER_DRIVER");
}

// The add-on manager's state folder of the installation for a run in that home.
QString addonStateFolder(const QString& home, const QString& root)
{
    return home + QStringLiteral("/.local/share/Orvane-Dev/addon-manager/")
           + QString::fromLatin1(QCryptographicHash::hash(QFileInfo(root).canonicalFilePath().toCaseFolded().toUtf8(),
                                                          QCryptographicHash::Sha256)
                                     .toHex());
}

// A temporary installation for the add-on scenarios: a copy of the driver as "orvane" beside the
// real manager, the probe, the PFL output, the assets, the stand-in NDI runtime and the shipped
// package, all from the build.
bool prepareAddonInstallation(const QString& root)
{
    const QString bin = qEnvironmentVariable("ORVANE_BIN_DIR");
    const std::function<bool(const QString&, const QString&)> copyTree = [&](const QString& from, const QString& to) {
        if (QFileInfo(from).isFile())
            return QFile::copy(from, to) && QFile::setPermissions(to, QFile(from).permissions());
        if (!QDir().mkpath(to))
            return false;
        for (const QString& name : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (!copyTree(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name))
                return false;
        }
        return true;
    };
    if (!QDir().mkpath(root) || !copyTree(driver(), root + QStringLiteral("/orvane")))
        return false;
    for (const char* part : {"orvane-addon-manager", "orvane-addon-runtime-probe", "orvane-pfl-output", "assets",
                             "ndi-runtime", "addon-packages"}) {
        if (!copyTree(bin + QLatin1Char('/') + QLatin1String(part), root + QLatin1Char('/') + QLatin1String(part)))
            return false;
    }
    return true;
}

// Every record of every log part of a run's data folder, oldest part first.
QList<QJsonObject> logRecords(const QString& home)
{
    QStringList parts;
    QDirIterator it(home + QStringLiteral("/.local/share/Orvane-Dev/logs"), {QStringLiteral("orvane-*.jsonl")});
    while (it.hasNext())
        parts << it.next();
    parts.sort();
    QList<QJsonObject> records;
    for (const QString& part : parts) {
        QFile file(part);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (!line.isEmpty())
                records.append(QJsonDocument::fromJson(line).object());
        }
    }
    return records;
}

// The settings file of a run's home with switcher control on for the model id.
QString switcherSettingsPath(const QString& runHome, const char* model)
{
    const QString data = runHome + QStringLiteral("/.local/share/Orvane-Dev");
    QDir().mkpath(data);
    const QString path = data + QStringLiteral("/user.ini");
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue("switcher/rolandV8Hd/enabled", true);
    settings.setValue("switcher/roland/model", model);
    return path;
}

QStringList messages(const QList<QJsonObject>& records)
{
    QStringList lines;
    for (const QJsonObject& record : records)
        lines << record.value(QStringLiteral("message")).toString();
    return lines;
}

// Index of the first line from `from` on that begins with the prefix, -1 when none does.
qsizetype findLine(const QStringList& lines, const QString& prefix, qsizetype from = 0)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < lines.size(); ++i) {
        if (lines.at(i).startsWith(prefix))
            return i;
    }
    return -1;
}

// The result line of the first request of the action from the source, or empty.
QString resultOfRequest(const QStringList& lines, const QString& action, const QString& source, qsizetype from = 0)
{
    for (qsizetype i = std::max<qsizetype>(from, 0); i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (!line.startsWith(QLatin1String("OP request id=")) || !line.contains(QLatin1String(" action=") + action + QLatin1Char(' '))
            || !line.contains(QLatin1String(" source=") + source + QLatin1Char(' ')))
            continue;
        const QString id = line.section(QLatin1Char(' '), 2, 2); // "id=N"
        const qsizetype result = findLine(lines, QLatin1String("OP result ") + id + QLatin1Char(' '), i + 1);
        return result < 0 ? QString() : lines.at(result);
    }
    return QString();
}

// The playout's own lines of a run, for a failure message.
QString playoutLines(const QList<QJsonObject>& records)
{
    static const QRegularExpression playout(QStringLiteral("^(CUE|TAKE|AUTO|OFF AIR|PLAY|PAUSE|NEXT|OP request)"));
    return messages(records).filter(playout).join(QLatin1Char('\n'));
}

int countShutdownRecords(const QList<QJsonObject>& records)
{
    int count = 0;
    for (const QJsonObject& record : records)
        count += record.value(QStringLiteral("message")).toString() == QLatin1String("Shutdown complete");
    return count;
}

// What /proc says a running process does with SIGHUP and SIGTERM, as one line.
QString signalDispositions(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("no status");
    quint64 ignored = 0;
    quint64 caught = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:"))
            ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
        else if (line.startsWith("SigCgt:"))
            caught = line.mid(7).trimmed().toULongLong(nullptr, 16);
    }
    const auto has = [](quint64 mask, int signal) { return (mask >> (signal - 1)) & 1U; };
    return QStringLiteral("hup %1, hup %2, term %3")
        .arg(has(ignored, SIGHUP) ? QStringLiteral("ignored") : QStringLiteral("not ignored"),
             has(caught, SIGHUP) ? QStringLiteral("caught") : QStringLiteral("not caught"),
             has(caught, SIGTERM) ? QStringLiteral("caught") : QStringLiteral("not caught"));
}

// A project of one playlist "Demo" holding the one video clip.
PlaylistDocument oneClipDocument(const QString& clipPath)
{
    PlaylistDocument document;
    document.playlists.append(PlaylistInfo{1, QStringLiteral("Demo"), false, false, 0});
    document.activePlaylistNumber = 1;
    PlaylistItem item;
    item.id = document.nextItemId++;
    item.row = 1;
    item.playlistNumber = 1;
    item.filePath = clipPath;
    item.mediaType = PlaylistMediaType::Video;
    document.items.append(item);
    return document;
}

// The program's sound as a receiver here gets it: samples of the first channel and their times.
struct ReceivedSound
{
    std::vector<double> samples;
    std::vector<double> seconds;  // from the timecodes
    int frames = 0;
    // Frames of digital silence before the first sound, which are not kept: a receiver that
    // joins before the sound reaches the output hears silence first.
    int silentFramesBefore = 0;
};

void keepNoPicture(void*, const NvVideoFrame*) {}

// The last picture a receiver got, as an image of its own.
void keepPicture(void* user, const NvVideoFrame* frame)
{
    if (!frame->data || frame->width < 1 || frame->height < 1 || frame->stride < frame->width * 4)
        return;
    *static_cast<QImage*>(user) =
        QImage(frame->data, frame->width, frame->height, frame->stride, QImage::Format_RGB32).copy();
}
void keepSound(void* user, const NvAudioFrame* frame)
{
    auto* sound = static_cast<ReceivedSound*>(user);
    ++sound->frames;
    if (frame->sampleRate != 48000 || frame->channels < 1)
        return;
    if (sound->samples.empty()) {
        const std::size_t count = std::size_t(std::max(frame->samples, 0)) * std::size_t(frame->channels);
        if (std::all_of(frame->data, frame->data + count, [](float sample) { return sample == 0.0f; })) {
            ++sound->silentFramesBefore;
            return;
        }
    }
    for (int i = 0; i < frame->samples; ++i) {
        sound->samples.push_back(frame->data[std::size_t(i) * std::size_t(frame->channels)]);
        sound->seconds.push_back(double(frame->timecode) / 1e7 + double(i) / 48000.0);
    }
}

void keepNoSound(void*, const NvAudioFrame*) {}

// Pixels with any colour channel above 32.
int litPixels(const QImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            lit += (qRed(row[x]) > 32 || qGreen(row[x]) > 32 || qBlue(row[x]) > 32) ? 1 : 0;
    }
    return lit;
}

void addSourceName(void* user, const char* name)
{
    static_cast<QStringList*>(user)->append(QString::fromUtf8(name));
}

// The last picture a receiver got with its alpha (BGRA in memory).
void keepPictureWithAlpha(void* user, const NvVideoFrame* frame)
{
    if (!frame->data || frame->width < 1 || frame->height < 1 || frame->stride < frame->width * 4)
        return;
    *static_cast<QImage*>(user) =
        QImage(frame->data, frame->width, frame->height, frame->stride, QImage::Format_ARGB32).copy();
}

// The build tree's network video add-on loaded here: the receiving side in a process of its own.
struct NdiReceiverSide
{
    const NetworkVideoApi* api = nullptr;
    NvContext* context = nullptr;

    NdiReceiverSide() = default;
    NdiReceiverSide(const NdiReceiverSide&) = delete;
    NdiReceiverSide& operator=(const NdiReceiverSide&) = delete;
    ~NdiReceiverSide()
    {
        if (context)
            api->nvDestroyContext(context);
    }

    bool open(QString* error)
    {
        const QByteArray path = qEnvironmentVariable("ORVANE_BIN_DIR").toUtf8()
            + "/network-video-addons/orvane-network-video-addon.so";
        void* addon = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!addon) {
            *error = QString::fromUtf8(::dlerror());
            return false;
        }
        auto getApi = reinterpret_cast<NvGetApiFunction>(::dlsym(addon, "plovis_network_video_get_api"));
        api = getApi ? getApi(2) : nullptr;
        if (!api) {
            *error = QStringLiteral("the add-on has no API of version 2");
            return false;
        }
        char text[1024] = {};
        context = api->nvCreateContext(text, sizeof text);
        if (!context)
            *error = QString::fromUtf8(text);
        return context != nullptr;
    }

    // Polls the sources until every name is among them; the last list seen in *found.
    bool waitForSources(const QStringList& names, int timeoutMs, QStringList* found) const
    {
        return QTest::qWaitFor([&] {
            found->clear();
            api->nvEnumerateSources(context, addSourceName, found);
            return std::all_of(names.begin(), names.end(), [&](const QString& name) { return found->contains(name); });
        }, timeoutMs);
    }
};

// A patch of the generated DSK logo: its straight colour and alpha. The colours are chosen so that
// colour x alpha / 255 is whole, which a premultiplied layer then holds exactly.
struct LogoPatch
{
    QRect rect;
    QRgb colour;
    int alpha;
};

const std::array<LogoPatch, 5> kLogoPatches{{
    {QRect(160, 160, 400, 300), qRgb(40, 200, 90), 255},
    {QRect(760, 160, 400, 300), qRgb(120, 30, 240), 170},
    {QRect(1360, 160, 400, 300), qRgb(250, 100, 5), 51},
    {QRect(160, 600, 400, 300), qRgb(90, 180, 255), 85},
    {QRect(760, 600, 400, 300), qRgb(5, 5, 5), 0},  // what the rest of the logo is too
}};

// A 1920 x 1080 PNG with straight alpha: the patches on a transparent ground of (5, 5, 5).
bool writeLogo(const QString& path)
{
    QImage logo(1920, 1080, QImage::Format_ARGB32);
    logo.fill(qRgba(5, 5, 5, 0));
    for (const LogoPatch& patch : kLogoPatches) {
        for (int y = patch.rect.top(); y <= patch.rect.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
            for (int x = patch.rect.left(); x <= patch.rect.right(); ++x)
                row[x] = qRgba(qRed(patch.colour), qGreen(patch.colour), qBlue(patch.colour), patch.alpha);
        }
    }
    return logo.save(path);
}

// What a layer sender makes of a logo pixel (straight colour c, alpha a), which the layer holds
// premultiplied: key the alpha as grey, fill the colour back from the premultiplied one
// (black where transparent), alpha those colours with the logo's alpha.
QRgb expectedLayerPixel(int kind, QRgb c, int a)
{
    if (kind == 2)
        return qRgba(a, a, a, 255);
    const auto straight = [a](int channel) {
        if (a == 0)
            return 0;
        const int premultiplied = channel * a / 255;
        return std::min((premultiplied * 255 + a / 2) / a, 255);
    };
    return qRgba(straight(qRed(c)), straight(qGreen(c)), straight(qBlue(c)), kind == 3 ? a : 255);
}

bool withinOne(QRgb a, QRgb b, bool withAlpha)
{
    return std::abs(qRed(a) - qRed(b)) <= 1 && std::abs(qGreen(a) - qGreen(b)) <= 1 && std::abs(qBlue(a) - qBlue(b)) <= 1
        && (!withAlpha || std::abs(qAlpha(a) - qAlpha(b)) <= 1);
}

QString pixelText(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel)).arg(qAlpha(pixel));
}

// Every pixel of each patch (8 pixels in from its edges, where the logo's own edge cannot reach)
// against the layer formula; empty when all match within 1 per channel, else the first miss.
QString layerMismatch(const QImage& picture, int kind)
{
    if (picture.size() != QSize(1920, 1080))
        return QStringLiteral("picture of %1 x %2").arg(picture.width()).arg(picture.height());
    for (const LogoPatch& patch : kLogoPatches) {
        const QRgb expected = expectedLayerPixel(kind, patch.colour, patch.alpha);
        const QRect inner = patch.rect.adjusted(8, 8, -8, -8);
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
            for (int x = inner.left(); x <= inner.right(); ++x) {
                if (!withinOne(row[x], expected, kind == 3))
                    return QStringLiteral("at %1, %2: %3, expected %4").arg(x).arg(y).arg(pixelText(row[x]), pixelText(expected));
            }
        }
    }
    return {};
}

// The received picture against the engine's capture on a grid of points where the capture is
// flat (every pixel within 1 of the point over 13 x 13), so the monitor's scaling changed nothing
// there: how many points were compared, and the first one that differs by more than 1.
struct FlatComparison
{
    int points = 0;
    int compared = 0;
    QString firstMiss;
};

FlatComparison compareWhereFlat(const QImage& received, const QImage& captured)
{
    FlatComparison result;
    const QImage a = received.convertToFormat(QImage::Format_RGB32);
    const QImage b = captured.convertToFormat(QImage::Format_RGB32);
    constexpr int kRadius = 6;
    for (int y = kRadius; y < b.height() - kRadius; y += 8) {
        for (int x = kRadius; x < b.width() - kRadius; x += 8) {
            ++result.points;
            const QRgb centre = b.pixel(x, y);
            bool flat = true;
            for (int dy = -kRadius; dy <= kRadius && flat; ++dy) {
                const auto* row = reinterpret_cast<const QRgb*>(b.constScanLine(y + dy));
                for (int dx = -kRadius; dx <= kRadius && flat; ++dx)
                    flat = withinOne(row[x + dx], centre, false);
            }
            if (!flat)
                continue;
            ++result.compared;
            if (result.firstMiss.isEmpty() && !withinOne(a.pixel(x, y), centre, false))
                result.firstMiss = QStringLiteral("at %1, %2: %3, captured %4").arg(x).arg(y).arg(pixelText(a.pixel(x, y)), pixelText(centre));
        }
    }
    return result;
}

// The strongest frequency between from and to (0.05 Hz steps), placed by the samples' own times,
// so a lost frame moves nothing.
double strongestFrequency(const ReceivedSound& sound, double from, double to)
{
    double best = 0;
    double bestPower = -1;
    for (double f = from; f <= to; f += 0.05) {
        std::complex<double> sum;
        for (std::size_t i = 0; i < sound.samples.size(); ++i)
            sum += sound.samples[i] * std::polar(1.0, -2 * M_PI * f * (sound.seconds[i] - sound.seconds.front()));
        if (std::norm(sum) > bestPower) {
            bestPower = std::norm(sum);
            best = f;
        }
    }
    return best;
}

// A test's receiving side with an announcement folder of its own (ORVANE_NDI_STANDIN_DIR) through
// which the stand-in runtime finds the program run with the same folder.
struct ReceiverAddon
{
    QTemporaryDir discovery;
    NdiReceiverSide side;
    const NetworkVideoApi* api = nullptr;
    NvContext* context = nullptr;
    QString error;

    ReceiverAddon()
    {
        if (!discovery.isValid()) {
            error = QStringLiteral("no discovery folder");
            return;
        }
        qputenv("ORVANE_NDI_STANDIN_DIR", discovery.path().toUtf8());
        if (side.open(&error)) {
            api = side.api;
            context = side.context;
        }
    }
    ReceiverAddon(const ReceiverAddon&) = delete;
    ReceiverAddon& operator=(const ReceiverAddon&) = delete;

    // The sources found once all of names are among them, or when the time is up.
    QStringList waitForSources(const QStringList& names, int timeoutMs) const
    {
        QStringList found;
        (void)side.waitForSources(names, timeoutMs, &found);
        return found;
    }
};

// Unloads the module of the private sound server that made the sink; true once it was.
bool unloadSink(const plovis::test::PrivatePulseServer& server, const QString& sink)
{
    const QStringList modules =
        QString::fromUtf8(server.pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}))
            .split(QLatin1Char('\n'));
    bool unloaded = false;
    for (const QString& module : modules) {
        if (module.contains(QLatin1String("sink_name=") + sink))
            unloaded = !server.pactl({QStringLiteral("unload-module"), module.section(QLatin1Char('\t'), 0, 0)}).isNull();
    }
    return unloaded;
}

QString upperHostName()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return QStringLiteral("LOCALHOST");
    return QString::fromLatin1(host).toUpper();
}

} // namespace

class ControllerProcessTest : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString project;
    int runCounter = 0;
    // For the next runDriver call only: its HOME (a fresh one when empty) and the Xvfb screen.
    QString nextHome;
    QString nextScreen;
    QString nextWrapper;  // set: a script that prepares the X server and then runs the driver
    // Set: the next run gets a process group of its own, for a run the test stops (SIGSTOP).
    // A stopped member of the test's own group would have the kernel hang up that whole group,
    // the test with it, when another member exits while the group is orphaned (a detached run).
    bool nextOwnProcessGroup = false;
    // Set: the next run starts with SIGHUP ignored, as under nohup.
    bool nextIgnoresHangup = false;
    QString ownDisplay;  // set: runs on this display instead of under xvfb-run
    // Set: the output goes to this file (and ".err") instead of a pipe, which closes when the
    // program ends and would break a successor that inherited it.
    QString outputFile;
    // Runs on each fresh HOME before the driver starts (settings the run begins with).
    std::function<void(const QString& home)> prepareHome;

    // Runs the driver (under Xvfb when asked) in a fresh HOME. signal: sent after "READY".
    // interact: runs once the driver has started, with its process and the run's output so far.
    Run runDriver(const QString& scenario, bool onXvfb, int signal = 0, const QStringList& extraEnvironment = {},
                  const std::function<void(QProcess&, Run&)>& interact = {})
    {
        const QString home = nextHome.isEmpty() ? folder.filePath(QStringLiteral("home-%1").arg(++runCounter)) : nextHome;
        const QString screen = nextScreen.isEmpty() ? QStringLiteral("1920x1080x24") : nextScreen;
        QDir().mkpath(home);
        nextHome.clear();
        nextScreen.clear();
        const QString wrapper = nextWrapper;
        nextWrapper.clear();
        if (prepareHome)
            prepareHome(home);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        environment.insert(QStringLiteral("ORVANE_CONTROLLER_SCENARIO"), scenario);
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        for (const QString& entry : extraEnvironment)
            environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));

        QString program = driver();
        QStringList arguments{QStringLiteral("--open-project"), project};
        if (onXvfb && !ownDisplay.isEmpty()) {
            // An X server of the test's own outlives the program (a relaunch needs it after).
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), ownDisplay);
        } else if (onXvfb) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.remove(QStringLiteral("DISPLAY"));
            // A start number of our own keeps parallel runs from racing for the same display.
            const int serverNumber = 200 + int(QCoreApplication::applicationPid() % 500);
            arguments = QStringList{QStringLiteral("-a"), QStringLiteral("-n"), QString::number(serverNumber),
                                    QStringLiteral("-s"), QStringLiteral("-screen 0 ") + screen}
                + (wrapper.isEmpty() ? QStringList{} : QStringList{wrapper}) + QStringList{program} + arguments;
            program = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }

        QProcess process;
        process.setProcessEnvironment(environment);
        const bool ownGroup = std::exchange(nextOwnProcessGroup, false);
        const bool ignoreHangup = std::exchange(nextIgnoresHangup, false);
        // The hang-up as asked, whatever this test was started with (nohup would be inherited).
        process.setChildProcessModifier([ownGroup, ignoreHangup] {
            if (ownGroup)
                ::setpgid(0, 0);
            ::signal(SIGHUP, ignoreHangup ? SIG_IGN : SIG_DFL);
        });
        if (!outputFile.isEmpty()) {
            process.setStandardOutputFile(outputFile);
            process.setStandardErrorFile(outputFile + QStringLiteral(".err"));
        }
        process.start(program, arguments);
        Run run;
        if (!process.waitForStarted(30000))
            return run;
        if (signal != 0) {
            QTest::qWaitFor([&] {
                process.waitForReadyRead(100);
                run.output += process.readAllStandardOutput();
                return run.output.contains("READY") || process.state() == QProcess::NotRunning;
            }, 60000);
            plovis::test::signalIfRunning(process, signal);
        }
        if (interact)
            interact(process, run);
        // A bound for a hung program, not a speed target: a loaded machine takes well over 90 s
        // through the longer scenarios' dialogs.
        if (!process.waitForFinished(300000)) {
            process.kill();
            process.waitForFinished();
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.output += process.readAllStandardOutput() + process.readAllStandardError();
        for (const QString& file : {outputFile, outputFile + QStringLiteral(".err")}) {
            QFile written(file);
            if (!outputFile.isEmpty() && written.open(QIODevice::ReadOnly))
                run.output += written.readAll();
        }
        run.records = logRecords(home);
        run.dataFolder = home + QStringLiteral("/.local/share/Orvane-Dev");
        return run;
    }

    // The artifacts folder for a person to check, without the pictures a run is about to write.
    // Stream Deck control on in the run's settings file.
    static void enableStreamDeckIn(const QString& home)
    {
        QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
        QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
        QJsonObject config = defaultStreamDeckConfig();
        config.insert(QStringLiteral("enabled"), true);
        settings.setValue(QStringLiteral("streamDeck/control"), config.toVariantMap());
    }

    // Sync on in the run's settings file: this role, the peer on 127.0.0.1 at the base port, and
    // the sync folder inside the HOME.
    static void writeSyncSettings(const QString& home, const char* role, quint16 port)
    {
        QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
        QSettings ini(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("sync/enabled"), true);
        ini.setValue(QStringLiteral("sync/role"), QString::fromLatin1(role));
        ini.setValue(QStringLiteral("sync/peerHost"), QStringLiteral("127.0.0.1"));
        ini.setValue(QStringLiteral("sync/port"), int(port));
        ini.setValue(QStringLiteral("sync/syncRoot"), home + QStringLiteral("/syncmedia"));
    }

    // The pictures of the sync footer scenarios: the screen and the footer of each moment.
    static QStringList syncFooterPictures(const QStringList& names)
    {
        QStringList files;
        for (const QString& name : names)
            files << name + QStringLiteral(".png") << name + QStringLiteral("_footer.png");
        return files;
    }

    static void expectSyncPictures(const QString& folder, const QStringList& names)
    {
        for (const QString& file : syncFooterPictures(names))
            QVERIFY2(QImage(folder + QLatin1Char('/') + file).width() > 200, qPrintable(file));
    }

    // The driver's "SYNCFOOTER <who> ..." line holds every fragment.
    static void expectSyncFooter(const QByteArray& output, const char* who, const QString& a, const QString& b,
                                 const QString& c)
    {
        const QString prefix = QStringLiteral("SYNCFOOTER ") + QLatin1String(who) + QLatin1Char(' ');
        QString line;
        for (const QString& candidate : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
            if (candidate.contains(prefix))
                line = candidate;
        }
        for (const QString& fragment : {a, b, c})
            QVERIFY2(line.contains(fragment), qPrintable(fragment + QStringLiteral("\n---\n") + (line.isEmpty() ? QString::fromUtf8(output.right(4000)) : line)));
    }

    // "Return to primary" clicked: the primary leads again after the offer, the secondary follows.
    static void expectTakeBackAnswered(const Run& again, const Run& secondary, const QByteArray& all)
    {
        QVERIFY2(again.output.contains("SYNCPAIR takeback road=xtest click=Return to primary"), all.constData());
        QVERIFY2(again.output.contains("SYNCPAIR takeback closed=1"), all.constData());
        QVERIFY2(again.output.contains("SYNCPAIR primary-again leads=1"), all.constData());
        expectSyncFooter(again.output, "primary-leading-again", QStringLiteral("lamps=PRI ● SEC ●"),
                         QStringLiteral("banner=hidden"), QStringLiteral("SYNC lead (Primary)"));
        expectSyncFooter(secondary.output, "secondary-following-again", QStringLiteral("lamps=PRI ● SEC ●"),
                         QStringLiteral("banner=hidden"), QStringLiteral("SYNC follow (Secondary)"));
        int offered = -1;
        int leadsAgain = -1;
        for (int i = 0; i < again.records.size(); ++i) {
            const QString message = again.records.at(i).value(QStringLiteral("message")).toString();
            if (offered < 0 && message == QLatin1String("SYNC take-back offer: return to primary"))
                offered = i;
            if (offered >= 0 && leadsAgain < 0 && message.startsWith(QLatin1String("SYNC mode"))
                && message.contains(QLatin1String("-> leading role= primary")))
                leadsAgain = i;
        }
        QVERIFY2(offered >= 0 && leadsAgain > offered, all.constData());
    }

    // Scenarios whose pictures have the names of another scenario's keep them in a subfolder of
    // their own: the two may run at once in different shards, and each clears its names first.
    static QString freshArtifacts(const QStringList& pictures, const QString& subfolder = QString())
    {
        QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        if (!subfolder.isEmpty())
            artifacts += QLatin1Char('/') + subfolder;
        QDir().mkpath(artifacts);
        for (const QString& picture : pictures)
            QFile::remove(artifacts + QLatin1Char('/') + picture);
        return artifacts;
    }

    // "twenty/Demo.orvane": 20 copies of the generated clip, Clip01.mp4 to Clip20.mp4 (the driver
    // waits for "Demo" in the window title). Empty when it could not be made.
    QString makeTwentyClipProject()
    {
        const QString media = folder.filePath(QStringLiteral("media"));
        if (!QDir().mkpath(folder.filePath(QStringLiteral("twenty"))))
            return QString();
        QStringList arguments{folder.filePath(QStringLiteral("twenty/Demo.orvane"))};
        for (int i = 1; i <= 20; ++i) {
            const QString clip = media + QStringLiteral("/Clip%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
            QFile::remove(clip);
            if (!QFile::copy(media + QStringLiteral("/Opening.mp4"), clip))
                return QString();
            arguments << clip;
        }
        const int made = QProcess::execute(
            qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"), arguments);
        return made == 0 ? arguments.first() : QString();
    }

    // An X server of the test's own (ownDisplay), so that a signal reaches the program itself.
    // -noreset: monitors set on the server stay when the last client leaves.
    bool startOwnXvfb(QProcess& server, const QString& xvfb, const QString& screen = QStringLiteral("1920x1080x24"))
    {
        server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                            screen, QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray number;
        (void)QTest::qWaitFor([&] {
            server.waitForReadyRead(100);
            number += server.readAllStandardOutput();
            return number.contains('\n') || server.state() == QProcess::NotRunning;
        }, 30000);
        if (!(number.trimmed().toInt() > 0 || number.trimmed() == "0"))
            return false;
        ownDisplay = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
        return true;
    }

    // Splits the test's own 3840 x 1080 X server into the monitors LEFT and RIGHT.
    bool splitIntoTwoMonitors(const QString& xrandr)
    {
        for (const QStringList& monitor : {QStringList{"LEFT", "1920/508x1080/286+0+0", "screen"},
                                           QStringList{"RIGHT", "1920/508x1080/286+1920+0", "none"}}) {
            QProcess split;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), ownDisplay);
            split.setProcessEnvironment(environment);
            split.start(xrandr, QStringList{QStringLiteral("--setmonitor")} + monitor);
            if (!split.waitForFinished(30000) || split.exitCode() != 0)
                return false;
        }
        return true;
    }

    void stopOwnXvfb(QProcess& server)
    {
        server.terminate();
        if (!server.waitForFinished(10000))
            server.kill();
        ownDisplay.clear();
    }

    // The add-on scenarios' stage: an X server of the test's own and a temporary installation.
    bool startAddonScenario(QProcess& server, const QString& root)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        return !xvfb.isEmpty() && startOwnXvfb(server, xvfb) && prepareAddonInstallation(root);
    }

    // One run of the add-on scenario of the installation's own "orvane" (the driver's copy) in
    // that home at the stage, its report written to the file and its pictures to the folder; the
    // report's text afterwards.
    QString runAddonStage(const QString& root, const QString& home, const QString& report, const QString& artifacts,
                          const QString& stage, Run* run)
    {
        QFile::remove(report);
        const QByteArray savedDriver = qgetenv("ORVANE_CONTROLLER_DRIVER");
        qputenv("ORVANE_CONTROLLER_DRIVER", (root + QStringLiteral("/orvane")).toUtf8());
        nextHome = home;
        *run = runDriver(QStringLiteral("addons"), true, 0,
                         {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts, QStringLiteral("ORVANE_ADDONS_REPORT=") + report,
                          QStringLiteral("ORVANE_ADDONS_STAGE=") + stage});
        qputenv("ORVANE_CONTROLLER_DRIVER", savedDriver);
        QFile reportFile(report);
        return reportFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(reportFile.readAll()) : QString();
    }

    // What every NDI run of the real program stands on: the stand-in runtime's discovery folder
    // (for this process and the program), the add-on here as the receiving side, a private sound
    // server and an X server of the test's own; the run opens the given project. The test's
    // project and home preparation are put back at the end.
    struct NdiRunFrame
    {
        explicit NdiRunFrame(ControllerProcessTest& owner)
            : test(owner)
            , savedProject(owner.project)
        {
        }
        NdiRunFrame(const NdiRunFrame&) = delete;
        NdiRunFrame& operator=(const NdiRunFrame&) = delete;
        ~NdiRunFrame()
        {
            if (serverStarted)
                test.stopOwnXvfb(server);
            test.prepareHome = {};
            test.project = savedProject;
        }

        bool start(const QString& xvfb, const QString& project, QString* error)
        {
            if (!discovery.isValid()) {
                *error = QStringLiteral("no discovery folder");
                return false;
            }
            qputenv("ORVANE_NDI_STANDIN_DIR", discovery.path().toUtf8());
            if (!receiving.open(error) || !pulse.start(error))
                return false;
            serverStarted = test.startOwnXvfb(server, xvfb);
            if (!serverStarted) {
                *error = QStringLiteral("Xvfb did not start");
                return false;
            }
            test.project = project;
            return true;
        }

        QStringList environment() const
        {
            return {QStringLiteral("ORVANE_NDI_STANDIN_DIR=") + discovery.path(),
                    QStringLiteral("PULSE_SERVER=") + pulse.serverAddress()};
        }

        ControllerProcessTest& test;
        QTemporaryDir discovery;
        NdiReceiverSide receiving;
        plovis::test::PrivatePulseServer pulse;
        QProcess server;
        QString savedProject;
        bool serverStarted = false;
    };

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // The homes, logs and projects of the runs, kept for a look after a failure.
        if (qEnvironmentVariableIsSet("ORVANE_TEST_KEEP_FOLDER"))
            folder.setAutoRemove(false);
        QVERIFY(QFileInfo(driver()).isExecutable());
        const QString media = folder.filePath(QStringLiteral("media"));
        QVERIFY(QDir().mkpath(media));
        QString error;
        plovis::test::MediaSpec clip;
        QVERIFY2(plovis::test::generateMediaFile(media + QStringLiteral("/Opening.mp4"), clip, &error), qPrintable(error));
        plovis::test::MediaSpec still;
        still.kind = plovis::test::MediaSpec::Kind::StillImage;
        QVERIFY2(plovis::test::generateMediaFile(media + QStringLiteral("/Logo.png"), still, &error), qPrintable(error));
        project = folder.filePath(QStringLiteral("Demo.orvane"));
        const int made = QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"),
                                           {project, media + QStringLiteral("/Opening.mp4"), media + QStringLiteral("/Logo.png")});
        QCOMPARE(made, 0);
    }

    // ORVANE_TEST_SHARD="k/n" runs every n-th scenario from the k-th (in declaration order), so
    // CTest runs the scenarios as n processes side by side.
    void init()
    {
        const QStringList shard = qEnvironmentVariable("ORVANE_TEST_SHARD").split(QLatin1Char('/'));
        bool indexOk = false;
        bool countOk = false;
        const int index = shard.size() == 2 ? shard[0].toInt(&indexOk) : 0;
        const int count = shard.size() == 2 ? shard[1].toInt(&countOk) : 0;
        if (!indexOk || !countOk || count < 2 || index < 0 || index >= count)
            return;
        const QMetaObject* meta = metaObject();
        int ordinal = 0;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            const QByteArray name = method.name();
            if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
                || name.endsWith("_data") || name == "initTestCase" || name == "cleanupTestCase" || name == "init"
                || name == "cleanup")
                continue;
            if (name == QTest::currentTestFunction()) {
                if (ordinal % count != index)
                    QSKIP("another shard runs this scenario");
                return;
            }
            ++ordinal;
        }
    }

    // The operator on the playlist panel of the real program, on a 20-clip project under Xvfb:
    // a drag within the list and a drop on another playlist's tab with real pointer input, a
    // rename and tile view, with window and screen pictures in the artifacts folder for a person
    // to check.
    void playlistGesturesInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString twenty = makeTwentyClipProject();
        QVERIFY(!twenty.isEmpty());
        const QString saved = std::exchange(project, twenty);
        const QStringList pictures{QStringLiteral("playlist_list.png"), QStringLiteral("playlist_dragging.png"),
                                   QStringLiteral("playlist_after_drag.png"), QStringLiteral("playlist_after.png"),
                                   QStringLiteral("playlist_tiles.png")};
        const QString artifacts = freshArtifacts(pictures);
        const Run run = runDriver(QStringLiteral("playlist"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        project = saved;
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("PLAYLIST count=20 order=1,2,3,4,5,")), run.output.constData());
        // Real pointer input through the X server: the list starts its own drag, QDrag::exec runs
        // and reports the drop it ended with, in the list and then on the tab.
        QVERIFY2(output.contains(QStringLiteral("PLAYLIST drag road=xtest\n")), run.output.constData());
        const QStringList lines = output.split(QLatin1Char('\n'));
        const qsizetype listDrop = findLine(lines, QStringLiteral("PLAYLIST drag exec=move target=playlistList"));
        const qsizetype afterDrag = findLine(lines, QStringLiteral("PLAYLIST after-drag order=2,3,4,1,5,"));
        QVERIFY2(listDrop >= 0 && afterDrag > listDrop, run.output.constData());
        const qsizetype tabDrop = findLine(lines, QStringLiteral("PLAYLIST drag exec=move target=playlistTabs"), afterDrag);
        // The drag over the tab switches to its playlist, which now holds the dropped clip (number
        // 3: the Filler Content library took 2 at start-up).
        const qsizetype afterTabDrop = findLine(lines, QStringLiteral("PLAYLIST after-tab-drop count=1 tab2=3 order=2"), tabDrop);
        QVERIFY2(tabDrop > afterDrag && afterTabDrop > tabDrop, run.output.constData());
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^PLAYLIST (tab-)?drag finished=1$"))).size(), 2);
        QVERIFY2(output.contains(QStringLiteral("PLAYLIST name=Evening show tooltip=Evening show")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PLAYLIST tiles=1")), run.output.constData());
        for (const QString& picture : pictures)
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + picture).width() > 600, qPrintable(picture));
    }

    // The EDIT panel in the real program under Xvfb, beside the playlist and the ON AIR panel, at
    // UI scale 1 and 1.5 (pictures in the artifacts folder); the time mode button clicked with
    // real pointer input cycles and is kept over a restart; a real Tab key from start PLAY; the
    // ON AIR strip's DLY step button still steps its delay.
    void editPanelInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        const QString home = folder.filePath(QStringLiteral("edit-home"));
        const QString picture1 = QStringLiteral("edit_panels_scale1.png");
        const QString picture15 = QStringLiteral("edit_panels_scale1_5.png");
        QFile::remove(artifacts + QLatin1Char('/') + picture1);
        QFile::remove(artifacts + QLatin1Char('/') + picture15);
        const auto environment = [&](const QString& picture, int clicks) {
            return QStringList{QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                               QStringLiteral("ORVANE_EDIT_PICTURE=") + picture,
                               QStringLiteral("ORVANE_EDIT_MODE_CLICKS=%1").arg(clicks)};
        };
        // The log of a HOME holds every run in it: one "Shutdown complete" per run.
        const auto check = [](const Run& run, int runsInHome) {
            QVERIFY2(run.exitCode == 0, run.output.constData());
            QVERIFY2(countShutdownRecords(run.records) == runsInHome, run.output.constData());
            const QString output = QString::fromUtf8(run.output);
            static const QRegularExpression row(QStringLiteral("EDIT row edit=(\\d+) playlist=(\\d+) onAir=(\\d+) visible=1"));
            const QRegularExpressionMatch match = row.match(output);
            QVERIFY2(match.hasMatch(), run.output.constData());
            QVERIFY2(match.captured(1).toInt() < match.captured(2).toInt()
                         && match.captured(2).toInt() < match.captured(3).toInt(),
                     run.output.constData());
        };

        // 1920 x 1200: scale 1, with height to spare so that the window need not shrink its
        // scale to fit (the three panels want a little more than 1080 rows).
        nextHome = home;
        nextScreen = QStringLiteral("1920x1200x24");
        const Run first = runDriver(QStringLiteral("edit"), true, 0, environment(picture1, 4));
        check(first, 1);
        if (QTest::currentTestFailed())
            return;
        const QString output = QString::fromUtf8(first.output);
        QVERIFY2(output.contains(QStringLiteral("EDIT scale=1 width=616 monitor=592x333 native=1")), first.output.constData());
        // A first start shows ELAPSED; each click goes on to the next mode.
        const QStringList modes = output.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^EDIT mode=")));
        QCOMPARE(modes, (QStringList{"EDIT mode=ELAPSED", "EDIT mode=SRC TC", "EDIT mode=REMAIN", "EDIT mode=ELAPSED",
                                     "EDIT mode=SRC TC"}));
        // A real Tab from start PLAY: in the controller window Tab is the Select Next Clip key, so
        // it selects the first clip instead of walking the panel's tab order (which holds in a
        // window of its own, see tst_editpanel).
        static const QRegularExpression tab(QStringLiteral("EDIT tab sent=1 from=editStartModePlayButton to=(\\S+) row=-1->0\n"));
        const QRegularExpressionMatch tabbed = tab.match(output);
        QVERIFY2(tabbed.hasMatch(), first.output.constData());
        QVERIFY2(tabbed.captured(1) != QLatin1String("editFadeInCheckBox"), first.output.constData());
        QVERIFY2(output.contains(QStringLiteral("EDIT onair-dly before=0 after=1 requests=1")), first.output.constData());
        QVERIFY(QImage(artifacts + QLatin1Char('/') + picture1).width() >= 1920);

        // The stored mode comes back with the next start.
        nextHome = home;
        nextScreen = QStringLiteral("1920x1200x24");
        const Run restarted = runDriver(QStringLiteral("edit"), true, 0, environment(QStringLiteral("edit_restart.png"), 0));
        check(restarted, 2);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(restarted.output.contains("EDIT mode=SRC TC\n"), restarted.output.constData());

        // A 2880 x 1800 screen with the scale following the resolution: 1.5 (by the width), with
        // height to spare, so the window keeps that scale instead of shrinking to fit.
        nextScreen = QStringLiteral("2880x1800x24");
        prepareHome = [](const QString& home) {
            QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("appearance/controllerScaleWithResolution"), true);
        };
        const Run scaled = runDriver(QStringLiteral("edit"), true, 0, environment(picture15, 0));
        prepareHome = {};
        check(scaled, 1);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(scaled.output.contains("EDIT scale=1.5 width=924 monitor=888x500 native=1"), scaled.output.constData());
        QVERIFY(QImage(artifacts + QLatin1Char('/') + picture15).width() >= 2880);
    }

    // Removal, the bulk menu and the playlist files in the real program under Xvfb on a 20-clip
    // project: the third clip removed through its context menu and the question (real pointer
    // input), Shuffle and Undo (list pictures in the artifacts folder for a person to check), an
    // export to a typed name without suffix and its import, then Clear refused while ON AIR.
    void removalAndPlaylistFilesInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString twenty = makeTwentyClipProject();
        QVERIFY(!twenty.isEmpty());
        const QString saved = std::exchange(project, twenty);
        const QStringList pictures{QStringLiteral("removal_before_shuffle.png"), QStringLiteral("removal_shuffled.png"),
                                   QStringLiteral("removal_undone.png")};
        const QString artifacts = freshArtifacts(pictures);
        const QString exports = folder.filePath(QStringLiteral("exports"));
        QVERIFY(QDir().mkpath(exports));
        QFile::remove(exports + QStringLiteral("/Show.json"));
        const Run run = runDriver(QStringLiteral("removal"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                   QStringLiteral("ORVANE_EXPORT_PATH=") + exports + QStringLiteral("/Show")});
        project = saved;
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        const auto expect = [&](const QString& line) { QVERIFY2(output.contains(line), qPrintable(line + QLatin1Char('\n') + output)); };
        expect(QStringLiteral("REMOVAL edit loaded=1 file=Clip03"));
        expect(QStringLiteral("REMOVAL asked=Remove \"Clip03\" from the playlist?"));
        expect(QStringLiteral("REMOVAL removed=1 count=19 listed=0"));
        expect(QStringLiteral("REMOVAL edit emptied=1"));
        expect(QStringLiteral("REMOVAL undo restored=1"));
        expect(QStringLiteral("REMOVAL footer=SUCCESS PLAYLIST Exported 2 playlist(s) and 19 clip(s)."));
        QVERIFY(QFileInfo(exports + QStringLiteral("/Show.json")).isFile());
        expect(QStringLiteral("Imported 2 playlist(s) and 19 clip(s). count=19"));
        QVERIFY2(output.contains(QStringLiteral("TAKE selected=")) && !output.contains(QStringLiteral("TAKE selected=0")),
                 run.output.constData());
        expect(QStringLiteral("Clips cannot be removed while ON AIR. Go OFF AIR first. kept=1"));
        const QString logged = messages(run.records).join(QLatin1Char('\n'));
        QVERIFY2(logged.contains(QStringLiteral("Imported 2 playlist(s) and 19 clip(s).")), qPrintable(logged));
        QCOMPARE(countShutdownRecords(run.records), 1);
        for (const QString& picture : pictures)
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + picture).width() > 200, qPrintable(picture));
    }

    // The EDIT panel of the real program without a clip, started in Japanese and in English: the
    // live panel's names and tooltips are all there and none is a raw text id, the clip controls
    // are disabled and no file is shown (pictures in the artifacts folder).
    void editPanelTextsInTheRunningProgram_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("noFile");
        QTest::addColumn<QString>("apply");
        QTest::newRow("ja") << "ja" << QString::fromUtf8("ファイルが選択されていません") << QString::fromUtf8("適用");
        QTest::newRow("en") << "en" << "No file selected" << "Apply";
    }
    void editPanelTextsInTheRunningProgram()
    {
        QFETCH(QString, language);
        QFETCH(QString, noFile);
        QFETCH(QString, apply);
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        const QString picture = QStringLiteral("edit_texts_%1.png").arg(language);
        QFile::remove(artifacts + QLatin1Char('/') + picture);
        prepareHome = [language](const QString& home) {
            QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("ui/language"), language);
        };
        const Run run = runDriver(QStringLiteral("edit-texts"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                   QStringLiteral("ORVANE_EDIT_PICTURE=") + picture});
        prepareHome = {};
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QCOMPARE(countShutdownRecords(run.records), 1);
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("EDITTEXT unnamed= raw= enabled=\n")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("EDITTEXT file=%1 apply=%2\n").arg(noFile, apply)),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PICTURE %1 saved=1").arg(picture)), run.output.constData());
    }

    // The operator takes a clip ON AIR in the real program under Xvfb: select, standby, Return.
    // The log holds the standby and the TAKE; the program window's picture goes to the
    // artifacts folder for a person to check.
    void takeOnAirInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        QFile::remove(artifacts + QStringLiteral("/take_program.png"));
        const Run run = runDriver(QStringLiteral("take"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("TAKE selected=")) && !output.contains(QStringLiteral("TAKE selected=0")),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("TAKE picture saved=1")), run.output.constData());
        // The program output shows the clip: the SMPTE bars of the generated file, 75 % grey to blue.
        QVERIFY2(output.contains(QStringLiteral("TAKE program shown=1 bars=111,110,011,010,101,100,001 ")),
                 run.output.constData());
        // The selected clip is cued, made ready and then taken, with nothing ON AIR before it.
        static const QRegularExpression selectedLine(QStringLiteral("TAKE selected=(\\d+)\n"));
        const QString clip = selectedLine.match(output).captured(1);
        const QStringList log = messages(run.records);
        const qsizetype cued = findLine(log, QStringLiteral("CUE item=%1 ").arg(clip));
        const qsizetype ready = findLine(log, QStringLiteral("CUE ready item=%1").arg(clip), cued);
        const qsizetype taken = findLine(log, QStringLiteral("TAKE item=%1 previous=0 ").arg(clip), ready);
        QVERIFY2(cued >= 0 && ready > cued && taken > ready, qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY2(log.at(taken).endsWith(QLatin1String("/Opening.mp4")), qPrintable(log.at(taken)));
        QVERIFY2(log.filter(QStringLiteral("TAKE failed")).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The EDIT session in the real program under Xvfb, with real X input: a click selects and a
    // double click loads a generated 10 s clip into EDIT (its first frame in the EDIT monitor;
    // the screen in the artifacts folder for a person to check), the keys L, K, Right and Home
    // reach the session through their shortcuts (Right steps one frame on from the paused one),
    // TAKE empties EDIT and puts the clip ON AIR, and Ctrl+Q stops both players before the one
    // "Shutdown complete".
    // EDIT shows the frame that goes ON AIR, in the real program under Xvfb: on a clip with one
    // keyframe at its start and a bar that moves with every frame, the In time typed with Return
    // (which gives the keys back), Shift+I and End show the In point's own frame and the last
    // one, read from the screen; the pictures go to the artifacts folder for a person to check.
    void editJumpsShowTheExactFrameInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("editjumps"));
        QVERIFY(QDir().mkpath(dir));
        const QString clip = dir + QStringLiteral("/Bar.mp4");
        QString error;
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("videotestsrc num-buffers=250 pattern=bar horizontal-speed=-2 "
                                    "foreground-color=0xffffffff background-color=0xff000000 "
                                    "! video/x-raw,width=640,height=360,framerate=25/1 ! videoconvert ! %1 "
                                    "! mp4mux ! filesink location=\"%2\"")
                         .arg(plovis::test::h264EncoderDescription(300, QStringLiteral("I420"),
                                                                   QStringLiteral("option-string=scenecut=0")),
                              clip),
                     {}, &error),
                 qPrintable(error));
        const QString jumpsProject = dir + QStringLiteral("/Demo.orvane");  // the driver waits for "Demo"
        QCOMPARE(QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"),
                                   {jumpsProject, clip}),
                 0);
        const QString artifacts = freshArtifacts({QStringLiteral("edit_jumps_in.png"), QStringLiteral("edit_jumps_end.png")});
        const QString saved = std::exchange(project, jumpsProject);
        const Run run = runDriver(QStringLiteral("edit-jumps"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        project = saved;
        saveTranscript(artifacts, QStringLiteral("edit_jumps"), run);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        for (const char* line : {"EDITJUMPS loaded=1 file=Bar.mp4", "EDITJUMPS in-field=00:00:07.20 keeps-focus=0",
                                 "EDITJUMPS in shown=180 expected=180", "EDITJUMPS end shown=249 expected=249"})
            QVERIFY2(output.contains(QLatin1String(line)), run.output.constData());
    }

    void editSessionInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("editsession"));
        QVERIFY(QDir().mkpath(dir));
        plovis::test::MediaSpec clip;
        clip.durationMs = 10000;
        QString error;
        QVERIFY2(plovis::test::generateMediaFile(dir + QStringLiteral("/Evening.mp4"), clip, &error), qPrintable(error));
        const QString editProject = dir + QStringLiteral("/Demo.orvane");
        QCOMPARE(QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"),
                                   {editProject, dir + QStringLiteral("/Evening.mp4")}),
                 0);
        const QString artifacts = freshArtifacts({QStringLiteral("edit_session_loaded.png"),
                                                  QStringLiteral("edit_session_after_take.png")});
        const QString saved = std::exchange(project, editProject);
        const Run run = runDriver(QStringLiteral("edit-session"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        project = saved;
        // The failure messages are cut short: the whole transcript is kept for a person to check.
        saveTranscript(artifacts, QStringLiteral("edit_session"), run);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("EDITSESSION loaded=1 file=Evening.mp4 duration=")), run.output.constData());
        // The first frame of the colour bars, not the empty monitor's black.
        static const QRegularExpression centre(QStringLiteral("EDITSESSION monitor centre=(\\d+),(\\d+),(\\d+)"));
        const QRegularExpressionMatch shown = centre.match(output);
        QVERIFY2(shown.hasMatch(), run.output.constData());
        QVERIFY2(shown.captured(1).toInt() + shown.captured(2).toInt() + shown.captured(3).toInt() > 150,
                 run.output.constData());
        const QStringList lines = messages(run.records);
        const QString editLines = lines.filter(QRegularExpression(QStringLiteral("EDIT|TAKE|CUE"))).join(QLatin1Char('\n'));
        for (const char* line : {"EDITSESSION key=L playing=1", "EDITSESSION key=K paused=1",
                                 "EDITSESSION key=Right stepped=1 frames=1 from=", "EDITSESSION key=Home start=1",
                                 "EDITSESSION take edit-emptied=1"}) {
            QVERIFY2(output.contains(QLatin1String(line)), qPrintable(editLines + output));
        }
        // Paused, the position is the shown frame's start; Right lands on the next frame's.
        static const QRegularExpression step(QStringLiteral("EDITSESSION key=Right .* from=(\\d+) to=(\\d+)"));
        const QRegularExpressionMatch stepped = step.match(output);
        QVERIFY2(stepped.hasMatch() && stepped.captured(2).toLongLong() - stepped.captured(1).toLongLong() == 40,
                 run.output.constData());
        for (const char* action : {"EditPlay", "EditPause", "EditFrameForward", "EditJumpStart"}) {
            const QString result = resultOfRequest(lines, QString::fromLatin1(action), QStringLiteral("Shortcut"));
            QVERIFY2(result.contains(QLatin1String(" status=Invoked")), qPrintable(QString::fromLatin1(action) + result));
        }
        static const QRegularExpression editState(QStringLiteral("^STATE EDIT previous= 0 current= [1-9]"));
        QVERIFY2(!lines.filter(editState).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(findLine(lines, QStringLiteral("EDIT loaded | Evening.mp4")) >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
        // ON AIR after EDIT let go of it.
        const qsizetype take = findLine(lines, QStringLiteral("TAKE item="));
        QVERIFY2(take >= 0 && findLine(lines, QStringLiteral("EDIT unloaded."), take) > take, qPrintable(editLines));
        const qsizetype playoutStopped = findLine(lines, QStringLiteral("SHUTDOWN playout stopped"));
        const qsizetype editStopped = findLine(lines, QStringLiteral("SHUTDOWN EDIT session stopped"));
        QVERIFY2(playoutStopped >= 0 && editStopped > playoutStopped, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(lines.last(), QStringLiteral("Shutdown complete"));
    }

    // "Demo.orvane" in dir of generated clips of the given tones (each durationMs long), in order,
    // with the clip settings of the demo project changed by adjust; empty when it could not be made.
    QString makeToneClipsProject(const QString& dir, const QList<std::pair<QString, int>>& tones, int durationMs,
                                 const std::function<void(PlaylistSettingsList&)>& adjust)
    {
        if (!QDir().mkpath(dir))
            return {};
        QStringList arguments{dir + QStringLiteral("/Demo.orvane")};
        for (const auto& [name, hz] : tones) {
            plovis::test::MediaSpec clip;
            clip.durationMs = durationMs;
            clip.toneHz = hz;
            QString error;
            if (!plovis::test::generateMediaFile(dir + QLatin1Char('/') + name, clip, &error)) {
                qWarning("%s", qPrintable(error));
                return {};
            }
            arguments << dir + QLatin1Char('/') + name;
        }
        if (QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"), arguments) != 0)
            return {};
        QString error;
        std::optional<PlaylistDocument> document = readPlaylistFile(arguments.first(), &error);
        if (!document || document->items.size() != tones.size()) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        PlaylistSettingsList settings;
        for (PlaylistItem& item : document->items)
            settings.append(&item.settings);
        adjust(settings);
        return writePlaylistFile(arguments.first(), *document, &error) ? arguments.first() : QString();
    }

    // ON AIR on one sink of the private sound server and PFL on another, in the settings a run
    // starts with.
    static std::function<void(const QString&)> audioDevicesHome(const QString& programSink, const QString& pflSink)
    {
        return [programSink, pflSink](const QString& home) {
            QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("audio/programOutputDeviceId"), programSink);
            settings.setValue(QStringLiteral("audio/editPflOutputDeviceId"), pflSink);
        };
    }

    // The EDIT road with PFL in the real program under Xvfb, with a private sound server: ON AIR
    // on sink A, PFL on sink B. The operator (real X input) loads a 20 s 1 kHz clip into EDIT and
    // clicks PFL and PLAY: the tone is on sink B's monitor and sink A stays silent. Set IN at 2 s
    // and a typed 0.5 s fade-in, applied and saved, are in the project file; an Out point at 4 s
    // and End Mode Stop from the Edit menu (with start mode PLAY), staged, are applied by TAKE: the clip goes OFF AIR at
    // its Out point, not at its end. Pictures go to the artifacts folder.
    void editPflInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString dir = folder.filePath(QStringLiteral("editpfl"));
        // Start and End Mode Pause in the file: PLAY and the Stop chosen in the Edit menu are changes.
        const QString pflProject = makeToneClipsProject(dir, {{QStringLiteral("Tone1k.mp4"), 1000}}, 20000,
                                                        [](PlaylistSettingsList& clips) {
                                                            clips[0]->startMode = PlaylistStartMode::Pause;
                                                            clips[0]->endMode = PlaylistEndMode::Pause;
                                                        });
        QVERIFY(!pflProject.isEmpty());
        const QStringList pictures{QStringLiteral("edit_pfl_playing.png"), QStringLiteral("edit_pfl_staged.png"),
                                   QStringLiteral("edit_pfl_end_mode_menu.png"), QStringLiteral("edit_pfl_on_air.png")};
        const QString artifacts = freshArtifacts(pictures);
        const QString release = dir + QStringLiteral("/release");
        const QString sinkA = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA);
        const QString sinkB = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkB);
        bool heardOnB = false;
        QString why;
        QByteArray onSinkA;
        const QString saved = std::exchange(project, pflProject);
        prepareHome = audioDevicesHome(sinkA, sinkB);
        const Run run = runDriver(
            QStringLiteral("edit-pfl"), true, 0,
            {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts, QStringLiteral("PULSE_SERVER=") + server.serverAddress(),
             QStringLiteral("ORVANE_DRIVER_RELEASE=") + release},
            [&](QProcess& process, Run& output) {
                if (waitForOutput(process, output, QStringLiteral("EDITPFL pfl="), 120000)) {
                    plovis::test::PulseMonitorRecorder recorder(server);
                    if (recorder.start(sinkA, &why))
                        heardOnB = plovis::test::waitForToneAt(server, sinkB, 1000, 20000, &why);
                    onSinkA = recorder.stop();
                }
                QFile(release + QStringLiteral(".1")).open(QIODevice::WriteOnly);
            });
        prepareHome = {};
        project = saved;
        saveTranscript(artifacts, QStringLiteral("edit_pfl"), run);
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("EDITPFL loaded=1 file=Tone1k.mp4")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("EDITPFL pfl=1 playing=1")), run.output.constData());
        QVERIFY2(heardOnB, qPrintable(why));
        // At least a second of sink A, and nothing on it.
        QVERIFY2(onSinkA.size() >= qsizetype(48000 * 2 * sizeof(float)), qPrintable(QString::number(onSinkA.size())));
        QVERIFY2(plovis::test::rmsDbfs(onSinkA, 2, 0) < -70.0, qPrintable(QString::number(plovis::test::rmsDbfs(onSinkA, 2, 0))));

        QVERIFY2(output.contains(QStringLiteral("EDITPFL in sought=1 set=1 at=")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral(" fade=1 typed=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("EDITPFL applied=1 saved=1")), run.output.constData());
        const QStringList lines = messages(run.records);
        const QString setIn = resultOfRequest(lines, QStringLiteral("EditSetIn"), QStringLiteral("UI"));
        QVERIFY2(setIn.contains(QLatin1String(" status=Invoked")), qPrintable(setIn + lines.filter(QStringLiteral("OP ")).join(QLatin1Char('\n'))));
        // The file holds the applied In point and fade-in, not the Out point staged after the save.
        const std::optional<PlaylistDocument> document = readPlaylistFile(pflProject, &error);
        QVERIFY2(document && !document->items.isEmpty(), qPrintable(error));
        const PlaylistItemSettings& stored = document->items.first().settings;
        QVERIFY2(std::abs(stored.inPointMs - 2000) <= 20, qPrintable(QString::number(stored.inPointMs)));
        QVERIFY(stored.fadeIn.enabled);
        QCOMPARE(stored.fadeIn.durationMs, qint64(500));
        QVERIFY(!stored.outPointMs.has_value());
        QCOMPARE(stored.endMode, PlaylistEndMode::Pause);

        QVERIFY2(output.contains(QStringLiteral("EDITPFL out again=1 sought=1 set=1 at=")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral(" stop-checked=1 start-play=1")), run.output.constData());
        // ON AIR from In to Out, about 2 s: the clip's end (18 s after In) is never reached.
        static const QRegularExpression take(QStringLiteral("EDITPFL take onair=1 edit-emptied=1 offair=1 after=(\\d+)"));
        const QRegularExpressionMatch taken = take.match(output);
        QVERIFY2(taken.hasMatch(), qPrintable(output + playoutLines(run.records)));
        QVERIFY2(taken.captured(1).toInt() < 6000, qPrintable(output + playoutLines(run.records)));
        for (const QString& picture : pictures)
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + picture).width() > 300, qPrintable(picture));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    void editPflDevicesInTheRunningProgram_data()
    {
        QTest::addColumn<QString>("pflCase");  // the driver's ORVANE_PFL_CASE
        QTest::addColumn<QString>("pflSink");  // empty: sink B
        QTest::addColumn<QString>("told");     // the driver's line for the message bar
        QTest::newRow("PFL sink removed while listening") << QStringLiteral("removed") << QString()
            << QStringLiteral("EDITPFLDEV failed=1 pfl=0 onair=Tone440.mp4 text=PFL output is unavailable.");
        QTest::newRow("PFL on the ON AIR sink") << QStringLiteral("same") << QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA)
            << QStringLiteral("EDITPFLDEV question=1 pfl=0 severity=WARNING text=PFL audio will be sent to the on-air output.");
        QTest::newRow("PFL device unknown") << QStringLiteral("unknown") << QStringLiteral("orvane_no_such_sink")
            << QStringLiteral("EDITPFLDEV refused=1 pfl=0 severity=ERROR text=PFL audio device not found.");
    }

    // PFL beside a 440 Hz clip ON AIR on sink A, in the real program under Xvfb: the PFL sink
    // removed while PFL plays a 1 kHz clip there turns PFL off with "edit.pfl.failed" while ON
    // AIR plays on; with PFL set to sink A as well, PFL asks the same-device question first and
    // stays off; a PFL device the sound server does not list is refused. Sink A carries the ON
    // AIR tone only throughout.
    void editPflDevicesInTheRunningProgram()
    {
        QFETCH(QString, pflCase);
        QFETCH(QString, pflSink);
        QFETCH(QString, told);
        const bool removal = pflCase == QLatin1String("removed");
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString dir = folder.filePath(QStringLiteral("editpfldevices"));
        const QString devicesProject = QFileInfo::exists(dir + QStringLiteral("/Demo.orvane"))
            ? dir + QStringLiteral("/Demo.orvane")
            : makeToneClipsProject(dir, {{QStringLiteral("Tone1k.mp4"), 1000}, {QStringLiteral("Tone440.mp4"), 440}}, 60000,
                                   [](PlaylistSettingsList& clips) { clips[1]->startMode = PlaylistStartMode::Play; });
        QVERIFY(!devicesProject.isEmpty());
        const QString picture = pflCase == QLatin1String("same") ? QStringLiteral("edit_pfl_same_device.png")
            : removal                                            ? QStringLiteral("edit_pfl_failed.png")
                                                                 : QStringLiteral("edit_pfl_unknown_device.png");
        const QString artifacts = freshArtifacts({picture});
        const QString release = dir + QStringLiteral("/release-") + pflCase;
        const QString sinkA = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA);
        const QString sinkB = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkB);
        bool heardOnB = false, removed = false, onAirAfter = false;
        QString why;
        const QString saved = std::exchange(project, devicesProject);
        prepareHome = audioDevicesHome(sinkA, pflSink.isEmpty() ? sinkB : pflSink);
        const Run run = runDriver(
            QStringLiteral("edit-pfl-devices"), true, 0,
            {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts, QStringLiteral("PULSE_SERVER=") + server.serverAddress(),
             QStringLiteral("ORVANE_DRIVER_RELEASE=") + release,
             QStringLiteral("ORVANE_PFL_CASE=") + pflCase},
            [&](QProcess& process, Run& output) {
                if (!removal) {
                    if (waitForOutput(process, output, told.section(QLatin1Char('='), 0, 0) + QLatin1Char('='), 150000))
                        onAirAfter = plovis::test::waitForToneAt(server, sinkA, 440, 20000, &why);
                    QFile(release + QStringLiteral(".2")).open(QIODevice::WriteOnly);
                    return;
                }
                if (waitForOutput(process, output, QStringLiteral("EDITPFLDEV listening=1 playing=1"), 150000))
                    heardOnB = plovis::test::waitForToneAt(server, sinkB, 1000, 20000, &why);
                removed = unloadSink(server, sinkB);
                if (waitForOutput(process, output, QStringLiteral("EDITPFLDEV failed="), 90000))
                    onAirAfter = plovis::test::waitForToneAt(server, sinkA, 440, 20000, &why);
                QFile(release + QStringLiteral(".2")).open(QIODevice::WriteOnly);
            });
        prepareHome = {};
        project = saved;
        saveTranscript(artifacts, QStringLiteral("edit_pfl_") + pflCase, run);
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("EDITPFLDEV onair=1 loaded=1")), run.output.constData());
        const QStringList lines = messages(run.records);
        if (removal) {
            QVERIFY2(heardOnB, qPrintable(why));
            QVERIFY(removed);
        }
        QVERIFY2(output.contains(told), qPrintable(output + lines.filter(QStringLiteral("PFL")).join(QLatin1Char('\n'))));
        // ON AIR plays on, and sink A carries its tone, not the PFL's.
        QVERIFY2(onAirAfter, qPrintable(why));
        QVERIFY(QImage(artifacts + QLatin1Char('/') + picture).width() > 300);
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The EDIT panel in MULTI, in the real program under Xvfb: a row of a 6 s clip on OUT 1 and a
    // 2 s clip on OUT 2 (multi-output on in the settings it starts with). The OUT 2 clip,
    // double-clicked in its cell, shows the row's timing (it plays within the longer row, black
    // around it, no row length choice); the OUT 1 clip sets the row length and offers the choice.
    void editMultiRowInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("editmultirow"));
        QVERIFY(QDir().mkpath(dir));
        PlaylistDocument document;
        document.playlists.append(PlaylistInfo{1, QStringLiteral("Demo"), false, false, 0});
        document.playlists.append(PlaylistInfo{2, QStringLiteral("OUT2"), false, false, 2});
        document.activePlaylistNumber = 1;
        quint64 rowItem = 0;
        for (const auto& [name, ms] : {std::pair{QStringLiteral("Long"), 6000}, std::pair{QStringLiteral("Short"), 2000}}) {
            plovis::test::MediaSpec media;
            media.durationMs = ms;
            PlaylistItem item;
            item.id = document.nextItemId++;
            item.row = 1;
            item.playlistNumber = rowItem == 0 ? 1 : 2;
            item.rowItem = rowItem;
            item.filePath = dir + QLatin1Char('/') + name + QStringLiteral(".mp4");
            item.displayName = name;
            item.mediaType = PlaylistMediaType::Video;
            QString error;
            QVERIFY2(plovis::test::generateMediaFile(item.filePath, media, &error), qPrintable(error));
            document.items.append(item);
            rowItem = item.id;
        }
        QString error;
        const QString rowProject = dir + QStringLiteral("/Demo.orvane");
        QVERIFY2(writePlaylistFile(rowProject, document, &error), qPrintable(error));
        const QStringList pictures{QStringLiteral("edit_multirow_out2.png"), QStringLiteral("edit_multirow_out1.png")};
        const QString artifacts = freshArtifacts(pictures);
        prepareHome = [](const QString& home) {
            QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            // Multi-output with OUT 2 on no display: a full-screen window would cover the controller.
            settings.setValue(QStringLiteral("multiOutput/config"),
                              QByteArray(R"({"enabled":true,"multiDeckMode":true,"aux":[{"enabled":true,"screen":"*none*"},{}]})"));
        };
        const QString saved = std::exchange(project, rowProject);
        const Run run = runDriver(QStringLiteral("edit-multirow"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        prepareHome = {};
        project = saved;
        saveTranscript(artifacts, QStringLiteral("edit_multirow"), run);
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        // The generated clips last their length give or take a frame.
        for (const char* line :
             {"EDITROW rows=1 multi-checked=1", "EDITROW timed=1",
              R"(EDITROW cell=1 loaded=1 file=Short\.mp4 selector=0 info=Row 00:00:0(5\.9|6\.0)\d / this clip )"
              R"(00:00:0(1\.9|2\.0)\d\|plays 00:00:00\.00 - 00:00:0(1\.9|2\.0)\d, black before and after)",
              R"(EDITROW cell=0 loaded=1 file=Long\.mp4 selector=1 info=Row 00:00:0(5\.9|6\.0)\d / this clip )"
              R"(00:00:0(5\.9|6\.0)\d\|\(longest: sets the row length\))"})
            QVERIFY2(QRegularExpression(QString::fromLatin1(line)).match(output).hasMatch(),
                     qPrintable(QLatin1String(line) + QLatin1Char('\n') + output));
        // The shown MULTI ROW module makes the EDIT panel taller than the maximised window has
        // room for: the window's scaling fits it again (within its 2 % slack of the screen's
        // lines) instead of squeezing the panel's modules over each other.
        static const QRegularExpression heights(QStringLiteral("EDITROW heights panel=(\\d+)/(\\d+) end-mode=(\\d+)/(\\d+)"));
        const QRegularExpressionMatch panel = heights.match(output);
        QVERIFY2(panel.hasMatch(), run.output.constData());
        QVERIFY2(panel.captured(1).toInt() + 22 >= panel.captured(2).toInt(), qPrintable(panel.captured(0)));
        // END MODE is short by no more than the panel as a whole.
        QVERIFY2(panel.captured(4).toInt() - panel.captured(3).toInt()
                     <= std::max(0, panel.captured(2).toInt() - panel.captured(1).toInt()),
                 qPrintable(panel.captured(0)));
        // The window shown at its content's size on the 1920 wide screen is fitted to the screen,
        // not left 1932 wide.
        static const QRegularExpression fits(QStringLiteral("CONTROLLER_FIT window QSize\\((\\d+), (\\d+)\\)"));
        const QString log = messages(run.records).join(QLatin1Char('\n'));
        QVERIFY2(log.contains(QLatin1String("CONTROLLER_FIT window")), qPrintable(log.left(2000)));
        for (auto it = fits.globalMatch(log); it.hasNext();) {
            const QRegularExpressionMatch fit = it.next();
            QVERIFY2(fit.captured(1).toInt() <= 1920 && fit.captured(2).toInt() <= 1080, qPrintable(fit.captured(0)));
        }
        for (const QString& picture : pictures)
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + picture).width() > 300, qPrintable(picture));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // A project of one video and one macro: cue it, wait until a time (the driver moves it to 3 s
    // after the start), take it with ready required. The macro's name is markup.
    QString makeMacroProject()
    {
        const QString dir = folder.filePath(QStringLiteral("macro"));
        if (QFileInfo::exists(dir + QStringLiteral("/Demo.orvane")))
            return dir + QStringLiteral("/Demo.orvane");
        QDir().mkpath(dir);
        QString error;
        plovis::test::MediaSpec video;
        video.durationMs = 10000;
        if (!plovis::test::generateMediaFile(dir + QStringLiteral("/Clip.mp4"), video, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        PlaylistDocument document = oneClipDocument(dir + QStringLiteral("/Clip.mp4"));
        const PlaylistItem item = document.items.first();
        MacroDefinition macro;
        macro.name = QStringLiteral("<b>Evening</b> open");
        MacroStep cue;
        cue.type = MacroStepType::Cue;
        cue.itemId = item.id;
        cue.documentId = document.documentId;
        MacroStep wait;
        wait.type = MacroStepType::WaitUntil;
        wait.scheduledAt = QDateTime::currentDateTimeUtc().addDays(1);
        MacroStep take = cue;
        take.id = MacroStep().id;
        take.type = MacroStepType::Take;
        take.requireReady = true;
        macro.steps = {cue, wait, take};
        document.macros.append(macro);
        if (!writePlaylistFile(dir + QStringLiteral("/Demo.orvane"), document, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return dir + QStringLiteral("/Demo.orvane");
    }

    // The macro side in the real program under Xvfb: the bar hidden at start-up; a macro started
    // through the runner shows its running text (the markup name as it is), its clip goes ON AIR
    // within a second after the waitUntil, the "MACRO" records come in order; the stop button
    // stops a second run and hides the bar; Ctrl+Q during a third logs the stop before the one
    // "Shutdown complete". The controller pictures go to the artifacts folder.
    void macroRunsInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString macroProject = makeMacroProject();
        QVERIFY(!macroProject.isEmpty());
        const QString previousProject = project;
        project = macroProject;
        const auto restore = qScopeGuard([&] { project = previousProject; });
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        const QString screenshots = QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts;
        const QString runningText = QStringLiteral("<b>Evening</b> open \u2014 ") + QString::fromUtf8("待機中 / Waiting")
                                    + QStringLiteral(" (#2)  ");

        const Run run = runDriver(QStringLiteral("macro"), true, 0, {screenshots});
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MACRO startup bar=1 visible=0")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MACRO started=1 visible=1 stop-enabled=1 text=") + runningText),
                 run.output.constData());
        static const QRegularExpression take(
            QStringLiteral("MACRO take onair=1 late-ms=(\\d+) state=4 visible=0 longest-poll-gap-ms=(\\d+)"));
        const QRegularExpressionMatch taken = take.match(output);
        QVERIFY2(taken.hasMatch(), run.output.constData());
        QVERIFY2(taken.captured(1).toInt() <= 1000, run.output.constData());
        // Never paused by its clock guard: the GUI thread kept the polls coming.
        qInfo("macro run: longest poll gap %s ms", qPrintable(taken.captured(2)));
        QVERIFY2(messages(run.records).filter(QStringLiteral("Clock change or long suspension")).isEmpty(),
                 run.output.constData());
        // The runner's own lines in order, each a "MACRO" record.
        const QStringList macroLines = messages(run.records).filter(QRegularExpression(QStringLiteral("^MACRO ")));
        const QStringList expected{QString::fromUtf8("開始 / Started"), QString::fromUtf8("再生要求 / Playout request"),
                                   QString::fromUtf8("ステップ完了 / Step completed"),
                                   QString::fromUtf8("実行 / Dispatch scheduled="),
                                   QString::fromUtf8("ステップ完了 / Step completed"),
                                   QString::fromUtf8("再生要求 / Playout request"),
                                   QString::fromUtf8("ステップ完了 / Step completed"),
                                   QString::fromUtf8("マクロ完了 / Macro completed")};
        qsizetype at = 0;
        for (const QString& text : expected) {
            while (at < macroLines.size() && !macroLines.at(at).contains(text))
                ++at;
            QVERIFY2(at < macroLines.size(), qPrintable(text + QLatin1Char('\n') + macroLines.join(QLatin1Char('\n'))));
            ++at;
        }
        QCOMPARE(countShutdownRecords(run.records), 1);

        const Run stopped = runDriver(QStringLiteral("macro"), true, 0, {screenshots, QStringLiteral("ORVANE_MACRO_END=button")});
        QVERIFY2(stopped.exitCode == 0, stopped.output.constData());
        QVERIFY2(stopped.output.contains("MACRO after-stop state=0 visible=0 onair=0"), stopped.output.constData());
        QVERIFY2(!messages(stopped.records).filter(QString::fromUtf8("停止 / Stopped")).isEmpty(), stopped.output.constData());

        const Run quit = runDriver(QStringLiteral("macro"), true, 0, {QStringLiteral("ORVANE_MACRO_END=ctrl-q")});
        QVERIFY2(quit.exitCode == 0, quit.output.constData());
        const QStringList lines = messages(quit.records);
        qsizetype stop = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(QLatin1String("MACRO ")) && lines.at(i).endsWith(QString::fromUtf8("停止 / Stopped")))
                stop = i;
        }
        QVERIFY2(stop >= 0, quit.output.constData());
        QCOMPARE(countShutdownRecords(quit.records), 1);
        QVERIFY(stop < lines.lastIndexOf(QStringLiteral("Shutdown complete")));
    }

    void macroEditorInTheRunningProgram_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("noIssues");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("completed");
        QTest::newRow("en") << "en" << QString::fromUtf8("Macro Editor…") << "Preflight: no issues found."
                            << "Waiting" << "Completed";
        QTest::newRow("ja") << "ja" << QString::fromUtf8("マクロエディター…")
                            << QString::fromUtf8("実行前チェック: 問題はありません。") << QString::fromUtf8("待機中")
                            << QString::fromUtf8("完了");
    }

    // The macro editor in the real program under Xvfb, in English and in Japanese, with real
    // pointer input: On Air > Macro Editor…, the macro chosen in its list, Preflight, Run; the
    // State column and the controller's macro bar follow the run, Pause and Resume hold and
    // continue it, the clip goes ON AIR within a second after its time; Stop ends another
    // macro. File > Exit with the editor open ends with one "Shutdown complete". Pictures of the
    // editor go to the artifacts folder.
    void macroEditorInTheRunningProgram()
    {
        QFETCH(QString, language);
        QFETCH(QString, entry);
        QFETCH(QString, noIssues);
        QFETCH(QString, waiting);
        QFETCH(QString, completed);
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString macroProject = makeMacroProject();
        QVERIFY(!macroProject.isEmpty());
        const QString previousProject = std::exchange(project, macroProject);
        const auto restore = qScopeGuard([&] {
            project = previousProject;
            prepareHome = {};
        });
        prepareHome = [language](const QString& home) {
            QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("ui/language"), language);
        };
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        const Run run = runDriver(QStringLiteral("macro-editor"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                   QStringLiteral("ORVANE_PICTURE_SUFFIX=_") + language});
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MACROEDITOR open=1 entry=%1 last=1\n").arg(entry)), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MACROEDITOR chosen=<b>Evening</b> open steps=3\n")), run.output.constData());
        static const QRegularExpression preflight(QStringLiteral("MACROEDITOR preflight message=(.*) schedule=(.*)\n"));
        const QRegularExpressionMatch checked = preflight.match(output);
        QVERIFY2(checked.hasMatch(), run.output.constData());
        QCOMPARE(checked.captured(1), noIssues);
        QVERIFY2(!checked.captured(2).contains(language == QLatin1String("ja") ? QString::fromUtf8("なし") : QStringLiteral("None")),
                 run.output.constData());
        // Step 2 waits: the cue before it is done and the bar shows the run.
        QVERIFY2(output.contains(QStringLiteral("MACROEDITOR running column=%1|%2 status=%2 / ")
                                     .arg(language == QLatin1String("ja") ? QString::fromUtf8("完了") : QStringLiteral("Done"),
                                          waiting)),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral(" bar=1\n")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MACROEDITOR paused state=3 ")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MACROEDITOR resumed state=2\n")), run.output.constData());
        static const QRegularExpression take(QStringLiteral("MACROEDITOR take onair=1 late-ms=(\\d+) state=4 column=(.*) status=(.*)\n"));
        const QRegularExpressionMatch taken = take.match(output);
        QVERIFY2(taken.hasMatch(), run.output.constData());
        QVERIFY2(taken.captured(1).toInt() <= 1000, run.output.constData());
        QVERIFY2(taken.captured(3).startsWith(completed + QStringLiteral(" / ")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MACROEDITOR stopped state=0 bar=0 run-enabled=1\n")), run.output.constData());
        for (const char* picture : {"preflight", "running", "completed"})
            QVERIFY2(output.contains(QStringLiteral("PICTURE macro_editor_%1_%2.png saved=1").arg(QLatin1String(picture), language)),
                     run.output.constData());
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // A timed ON AIR composed in the real program under Xvfb with real pointer input on a copy
    // of the demo project: New, a clip, Add timed operation ahead, a 1.5 s crossfade on the
    // TAKE, Save and File > Save Project, quit. Started again on the project, the editor runs
    // the macro: the clip goes ON AIR within a second after its time through a TAKE asked for
    // with the crossfade. Pictures of the details of a waitUntil and a TAKE step go to the
    // artifacts folder.
    void composedMacroRunsAfterARestart()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString copy = folder.filePath(QStringLiteral("compose/Demo.orvane"));
        QDir().mkpath(QFileInfo(copy).path());
        QFile::remove(copy);
        QVERIFY(QFile::copy(project, copy));
        const QString previousProject = std::exchange(project, copy);
        const auto restore = qScopeGuard([&] { project = previousProject; });
        const QStringList pictures{QStringLiteral("macro_details_waituntil.png"), QStringLiteral("macro_details_take.png")};
        const QString artifacts = freshArtifacts(pictures);

        // The time lies far enough ahead to outlast the quit and the second start on a loaded
        // machine; the second run reports how far ahead it still was.
        const Run composed = runDriver(QStringLiteral("macro-compose"), true, 0,
                                       {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                        QStringLiteral("ORVANE_COMPOSE_LEAD_S=45")});
        const QString composeOutput = QString::fromUtf8(composed.output);
        QVERIFY2(composed.exitCode == 0, composed.output.constData());
        QVERIFY2(composeOutput.contains(QStringLiteral("COMPOSE open=1 ")), composed.output.constData());
        QVERIFY2(composeOutput.contains(QStringLiteral(" steps=cue,waitUntil,take clip=1 crossfade=1|1 duration=1500 ready=1 "
                                                       "scheduled=1 message=\n")),
                 composed.output.constData());
        for (const QString& picture : pictures)
            QVERIFY2(composeOutput.contains(QStringLiteral("PICTURE %1 saved=1").arg(picture)), composed.output.constData());
        QCOMPARE(countShutdownRecords(composed.records), 1);

        const Run ran = runDriver(QStringLiteral("macro-compose-run"), true);
        const QString runOutput = QString::fromUtf8(ran.output);
        QVERIFY2(ran.exitCode == 0, ran.output.constData());
        static const QRegularExpression stored(QStringLiteral("COMPOSERUN stored macro=(.*) steps=3 crossfade=1 duration=1500 ahead-ms=(-?\\d+)\n"));
        const QRegularExpressionMatch storedMatch = stored.match(runOutput);
        QVERIFY2(storedMatch.hasMatch(), ran.output.constData());
        // Composed 45 s ahead: less than 5 s left at the second start is a time stored wrong or a
        // start that hung, either a fault to see.
        QVERIFY2(storedMatch.captured(2).toLongLong() >= 5000, ran.output.constData());
        static const QRegularExpression take(QStringLiteral("COMPOSERUN chosen=(.*) take onair=1 late-ms=(\\d+) state=4\n"));
        const QRegularExpressionMatch taken = take.match(runOutput);
        QVERIFY2(taken.hasMatch(), ran.output.constData());
        QCOMPARE(taken.captured(1), storedMatch.captured(1));
        QVERIFY2(taken.captured(2).toInt() <= 1000, ran.output.constData());
        // The TAKE went to the playout with the crossfade and its duration.
        // Its arguments: request, clip, ready required, crossfade, duration.
        static const QRegularExpression crossfadeArguments(
            QStringLiteral("bool,\\s*true\\),\\s*QVariant\\(bool,\\s*true\\),\\s*QVariant\\(qlonglong,\\s*1500\\)"));
        bool crossfadeTake = false;
        for (const QString& line : messages(ran.records)) {
            if (line.startsWith(QLatin1String("OP request")) && line.contains(QLatin1String("action=MacroTake")))
                crossfadeTake = crossfadeArguments.match(line).hasMatch();
        }
        QVERIFY2(crossfadeTake, qPrintable(messages(ran.records).filter(QStringLiteral("MacroTake")).join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(ran.records), 1);
    }

    // A clip-settings step composed in the running program on a copy of the demo project:
    // Apply to clip now stores Fade In 2.5 s and END MODE STOP under the source "MacroEditor";
    // with the clip put back, a run of the macro applies the same patch and completes without
    // pausing itself over its own change. The form's picture goes to the artifacts folder.
    void settingsStepInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString copy = folder.filePath(QStringLiteral("settings/Demo.orvane"));
        QDir().mkpath(QFileInfo(copy).path());
        QFile::remove(copy);
        QVERIFY(QFile::copy(project, copy));
        const QString previousProject = std::exchange(project, copy);
        const auto restore = qScopeGuard([&] { project = previousProject; });
        const QString picture = QStringLiteral("macro_details_settings.png");
        const QString artifacts = freshArtifacts({picture});

        const Run run = runDriver(QStringLiteral("macro-settings"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("SETTINGS patch={\"endMode\":\"stop\",\"fadeIn\":{\"durationMs\":2500,\"enabled\":true}}\n")),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("SETTINGS applied fade=1|2500 end=0 message=Clip settings applied.\n")),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("SETTINGS restored fade=0|")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("SETTINGS ran state=4 fade=1|2500 end=0\n")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PICTURE %1 saved=1").arg(picture)), run.output.constData());
        bool fromEditor = false;
        for (const QString& line : messages(run.records)) {
            if (line.startsWith(QLatin1String("OP request")) && line.contains(QLatin1String("action=MacroItemSettings")) &&
                line.contains(QLatin1String("source=MacroEditor")))
                fromEditor = true;
        }
        QVERIFY2(fromEditor, qPrintable(messages(run.records).filter(QStringLiteral("MacroItemSettings")).join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The VR-50HD MK II LAN model at a loopback peer with both follows on: the operator's TAKE
    // puts the configured input (2) on the peer's program; the peer's own switch to that input
    // runs a TAKE under the source "Switcher" without an echo; Ctrl+Q waits for the switcher
    // worker and ends with one "Shutdown complete". A known password of another profile stays
    // out of every log line and the program's output.
    void switcherFollowsInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        Vr50FakePeer peer;
        int ownSelections = 0;
        peer.hook = [&](const QByteArray& command) {
            if (command != "PGM:1;")
                return false;
            ++ownSelections;
            peer.program = 1;
            peer.send("\x06");
            // The operator on the switcher: another input, then the configured one.
            QTimer::singleShot(1500, &peer, [&] { peer.setProgram(0); });
            QTimer::singleShot(3000, &peer, [&] { peer.setProgram(1); });
            return true;
        };
        const QString password = QStringLiteral("Kx7-switcher-pw");
        QString home;
        prepareHome = [&](const QString& runHome) {
            home = runHome;
            QSettings settings(runHome + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue("switcher/rolandV8Hd/enabled", true);
            settings.setValue("switcher/roland/model", "vr50hd-mk2");
            settings.setValue("switcher/rolandVr50Hd/host", "127.0.0.1");
            settings.setValue("switcher/rolandVr50Hd/port", peer.port());
            settings.setValue("switcher/rolandVr50Hd/sourceNumber", 2);
            settings.setValue("switcher/rolandVr50Hd/takeProgramWhenOnAir", true);
            settings.setValue("switcher/rolandVr50Hd/takeOnAirWhenProgramSelected", true);
            settings.setValue("switcher/roland/profiles",
                              QVariantMap{{"v160hd", QVariantMap{{"host", "10.0.0.3"}, {"password", password}}}});
        };
        const auto clearHome = qScopeGuard([this] { prepareHome = {}; });
        const Run run = runDriver(QStringLiteral("switcher"), true, 0, {}, [&](QProcess& process, Run&) {
            bool flagged = false;
            QTest::qWaitFor([&] {
                if (!flagged && !resultOfRequest(messages(logRecords(home)), QStringLiteral("TakeSelectedOnAir"),
                                                 QStringLiteral("Switcher")).isEmpty()) {
                    flagged = true;
                    QFile flag(home + QStringLiteral("/switcher-done"));
                    flag.open(QIODevice::WriteOnly);
                }
                return process.state() == QProcess::NotRunning;
            }, 90000);
        });
        const QStringList lines = messages(run.records);
        const QString log = lines.join(QLatin1Char('\n'));
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("SWITCHER done=1"), run.output.constData());
        QVERIFY2(resultOfRequest(lines, QStringLiteral("TakeSelectedOnAir"), QStringLiteral("Switcher")).contains(QLatin1String("status=Invoked")),
                 qPrintable(log));
        QCOMPARE(ownSelections, 1); // the switcher's own TAKE is not echoed back
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(lines.last(), QStringLiteral("Shutdown complete"));
        QVERIFY(!log.contains(password));
        QVERIFY(!run.output.contains(password.toUtf8()));
    }

    // A V-8HD on USB MIDI: simulated ports served by this test over a Unix socket, with a fake
    // switcher of the test's own answering the reads. In the running program the operator opens
    // File > Settings > Roland Integration > Operation Check and starts a recording; the TAKE
    // reaches the switcher as its program DT1 and FTB runs the fade ramp to 63; the saved report
    // holds the handshake and the TAKE. The pictures go to the artifacts folder.
    void usbMidiSwitcherInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        plovis::platform::SimulatedMidi midi;
        midi.addOutputPort(QStringLiteral("V-8HD"));
        midi.addInputPort(QStringLiteral("V-8HD"));
        plovis::test::MidiFakeSwitcher fake(midi, 0, 0, QByteArray::fromHex("00000068"));
        const QByteArray program = QByteArray::fromHex("001200");
        fake.memory = {{QByteArray::fromHex("020105"), 1}, {program, 3}};
        plovis::platform::SimulatedMidiServer server(midi);
        QString error;
        const QString socket = folder.filePath(QStringLiteral("midi.sock"));
        QVERIFY2(server.listen(socket, &error), qPrintable(error));
        QString home;
        prepareHome = [&](const QString& runHome) {
            home = runHome;
            QSettings settings(switcherSettingsPath(runHome, "v8hd"), QSettings::IniFormat);
            settings.setValue("switcher/rolandV8Hd/sourceNumber", 1);
            settings.setValue("switcher/rolandV8Hd/takeProgramWhenOnAir", true);
            settings.setValue("switcher/rolandV8Hd/ftbFollowsProgram", true);
        };
        const auto clearHome = qScopeGuard([this] { prepareHome = {}; });
        const QStringList pictures{QStringLiteral("switcher_settings_page.png"), QStringLiteral("switcher_check_recording.png"),
                                   QStringLiteral("switcher_check_saved.png")};
        const QString artifacts = freshArtifacts(pictures);
        QStringList flags;
        const auto flag = [&](const QString& name) {
            flags << name;
            QFile file(home + QLatin1Char('/') + name);
            file.open(QIODevice::WriteOnly);
        };
        const QByteArray takeWrite = QByteArray::fromHex("00120000");
        const Run run = runDriver(QStringLiteral("switcher-midi"), true, 0,
                                  {QStringLiteral("ORVANE_MIDI_SIMULATOR_SOCKET=") + socket,
                                   QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts},
                                  [&](QProcess& process, Run&) {
            QTest::qWaitFor([&] {
                if (!flags.contains(u"switcher-ready") && fake.reads.count(program) >= 2)
                    flag(QStringLiteral("switcher-ready"));
                if (!flags.contains(u"switcher-took") && fake.writes.contains(takeWrite))
                    flag(QStringLiteral("switcher-took"));
                if (!flags.contains(u"switcher-faded") && !fake.controls.isEmpty()
                    && fake.controls.last().bytes == QByteArray::fromHex("b0223f"))
                    flag(QStringLiteral("switcher-faded"));
                return process.state() == QProcess::NotRunning;
            }, 240000);
        });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        for (const char* step : {"MIDI ready=1", "MIDI page=switcher connection=Ready", "MIDI check=1 handshake=1",
                                 "MIDI took=1", "MIDI ftb=1 faded=1", "MIDI saved=1"})
            QVERIFY2(run.output.contains(step), run.output.constData());
        QVERIFY2(QRegularExpression(QStringLiteral("MIDI proposed=orvane-switcher-v8hd-\\d{8}-\\d{6}\\.json"))
                     .match(QString::fromUtf8(run.output)).hasMatch(), run.output.constData());
        QVERIFY(fake.writes.contains(QByteArray::fromHex("02010700")));
        QList<int> levels;
        for (const plovis::test::MidiFakeSwitcher::Control& control : std::as_const(fake.controls)) {
            if (control.bytes.startsWith(QByteArray::fromHex("b022")))
                levels << static_cast<unsigned char>(control.bytes.at(2));
        }
        QCOMPARE(levels.mid(0, 16), (QList<int>{4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 63}));

        QFile file(home + QStringLiteral("/switcher-report.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject report = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(report.value(QStringLiteral("model")).toString(), QStringLiteral("v8hd"));
        QStringList events;
        for (const QJsonValue& event : report.value(QStringLiteral("events")).toArray())
            events << event[QStringLiteral("kind")].toString() + QLatin1Char(' ') + event[QStringLiteral("detail")].toString();
        const QString log = events.join(QLatin1Char('\n'));
        // The handshake: the mode read, its answer, the program read and the baseline of input 4.
        QVERIFY2(events.contains(QStringLiteral("TX f0 41 10 00 00 00 68 11 02 01 05 00 00 01 77 f7")), qPrintable(log));
        QVERIFY2(events.contains(QStringLiteral("RX f0 41 10 00 00 00 68 12 02 01 05 01 77 f7")), qPrintable(log));
        QVERIFY2(events.contains(QStringLiteral("BASELINE Initial input state 4; no ON AIR request.")), qPrintable(log));
        // The TAKE: input 1 put on program.
        QVERIFY2(events.contains(QStringLiteral("TX f0 41 10 00 00 00 68 12 00 12 00 00 6e f7")), qPrintable(log));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The password models: the V-160HD at a loopback peer, and the V-1HD+ with COM9 mapped to a
    // pseudo-terminal. The TAKE reaches the peer as the model's select command and FTB on the ON
    // AIR panel fades it. On LAN the peer then goes away: the not-ready text is logged as a
    // "Switcher control" warning, and the link comes back when the peer listens again. No
    // "Switcher control" line is logged before that, and no password anywhere.
    void remoteSwitcherInTheRunningProgram_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("LAN V-160HD") << false;
        QTest::newRow("RS-232 V-1HD+") << true;
    }
    void remoteSwitcherInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        QFETCH(bool, serial);
        std::unique_ptr<RemoteLanPeer> lan;
        std::unique_ptr<RemoteSerialPeer> pty;
        if (serial)
            pty = std::make_unique<RemoteSerialPeer>(RemotePeerProfile::forModel("v1hd-plus"));
        else
            lan = std::make_unique<RemoteLanPeer>(RemotePeerProfile::forModel("v160hd"));
        RemotePeerCore& core = serial ? pty->core : lan->core;
        const QString password = QString::fromLatin1(RemotePeerProfile::forModel("v160hd").password);
        const quint16 port = serial ? 0 : lan->port();
        QString home;
        prepareHome = [&](const QString& runHome) {
            home = runHome;
            const QString data = runHome + QStringLiteral("/.local/share/Orvane-Dev");
            QSettings settings(switcherSettingsPath(runHome, serial ? "v1hd-plus" : "v160hd"), QSettings::IniFormat);
            const QVariantMap follow{{"sourceNumber", 1}, {"takeProgramWhenOnAir", true}, {"ftbFollowsProgram", true}};
            QVariantMap v160 = follow;
            v160.insert(QStringLiteral("host"), QStringLiteral("127.0.0.1"));
            v160.insert(QStringLiteral("port"), int(port));
            v160.insert(QStringLiteral("password"), password);
            QVariantMap v1hd = follow;
            v1hd.insert(QStringLiteral("serialPort"), QStringLiteral("COM9"));
            v1hd.insert(QStringLiteral("baudRate"), 38400);
            settings.setValue("switcher/roland/profiles", QVariantMap{{"v160hd", v160}, {"v1hd-plus", v1hd}});
            if (serial) {
                QFile map(data + QStringLiteral("/serial-ports.json"));
                map.open(QIODevice::WriteOnly);
                map.write(QStringLiteral("{\"COM9\": \"%1\"}").arg(pty->deviceName()).toUtf8());
            }
        };
        const auto clearHome = qScopeGuard([this] { prepareHome = {}; });
        const QByteArray poll = serial ? "TLY;" : "RQH:002100,000001;";
        const QByteArray select = serial ? "PGM:0;" : "DTH:002100,00;";
        const QString down = QStringLiteral("Switcher control: \"V-160HD: Transport disconnected.\"");
        QStringList flags;
        int connectionsBefore = 0;
        qsizetype pollsBefore = 0;
        bool stopped = false;
        const auto flag = [&](const QString& name) {
            flags << name;
            QFile file(home + QLatin1Char('/') + name);
            file.open(QIODevice::WriteOnly);
        };
        const Run run = runDriver(QStringLiteral("switcher-remote"), true, 0, {}, [&](QProcess& process, Run&) {
            QTest::qWaitFor([&] {
                if (!flags.contains(u"switcher-ready") && core.commands.contains(poll))
                    flag(QStringLiteral("switcher-ready"));
                if (!flags.contains(u"switcher-took") && core.commands.contains(select))
                    flag(QStringLiteral("switcher-took"));
                if (flags.contains(u"switcher-took") && !flags.contains(u"switcher-faded") && core.faded) {
                    flag(QStringLiteral("switcher-faded"));
                    if (serial) {
                        flag(QStringLiteral("switcher-done"));
                    } else {
                        lan->stop();
                        stopped = true;
                    }
                }
                if (stopped && messages(logRecords(home)).contains(down)) {
                    stopped = false;
                    connectionsBefore = lan->connections;
                    pollsBefore = core.commands.count(poll);
                    lan->listen(port);
                }
                if (!serial && connectionsBefore > 0 && !flags.contains(u"switcher-done") && lan->connections > connectionsBefore
                    && core.commands.count(poll) > pollsBefore)
                    flag(QStringLiteral("switcher-done"));
                return process.state() == QProcess::NotRunning;
            }, 240000);
        });
        const QStringList lines = messages(run.records);
        const QString log = lines.join(QLatin1Char('\n'));
        QVERIFY2(run.exitCode == 0, run.output.constData());
        for (const char* step : {"REMOTE ready=1", "REMOTE took=1", "REMOTE ftb=1 faded=1", "REMOTE done=1"})
            QVERIFY2(run.output.contains(step), run.output.constData());
        const QStringList switcherLines = lines.filter(QRegularExpression(QStringLiteral("^Switcher control: ")));
        if (serial) {
            QVERIFY2(switcherLines.isEmpty(), qPrintable(log));
            QVERIFY(core.commands.contains("OFD:-63;"));
        } else {
            QVERIFY2(!switcherLines.isEmpty() && switcherLines.first() == down, qPrintable(log));
            // While the peer was away, only its refusals; both connections logged in once.
            for (const QString& line : switcherLines.mid(1))
                QVERIFY2(line.startsWith(QStringLiteral("Switcher control: \"V-160HD: ")), qPrintable(line));
            QVERIFY(core.commands.contains("FTB:ON;"));
            QCOMPARE(core.passwordLines.size(), lan->connections);
        }
        QCOMPARE(countShutdownRecords(run.records), 1);
        QVERIFY(!log.contains(password));
        QVERIFY(!run.output.contains(password.toUtf8()));
    }

    // The operator sets up a LAN switcher with a password on File > Settings > Roland Integration
    // with real pointer and key input: the page reads "Ready" once the loopback peer has taken
    // the login, and a TAKE puts input 1 on the peer's program. The settings file names the
    // model and holds the password only sealed; after a restart (in Japanese) the page shows the
    // same record connected again.
    void switcherSettingsPageInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        RemoteLanPeer lan(RemotePeerProfile::forModel("v160hd"));
        const QString password = QString::fromLatin1(lan.core.profile.password);
        const QString port = QString::number(lan.port());
        const QString artifacts = freshArtifacts({QStringLiteral("switcher_settings_ready.png"),
                                                  QStringLiteral("switcher_settings_restarted.png")});
        const QString home = folder.filePath(QStringLiteral("home-roland"));
        QDir().mkpath(home);
        const QString ini = home + QStringLiteral("/.local/share/Orvane-Dev/user.ini");
        const QStringList environment{QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                      QStringLiteral("ORVANE_SWITCHER_HOST=127.0.0.1"),
                                      QStringLiteral("ORVANE_SWITCHER_PORT=") + port,
                                      QStringLiteral("ORVANE_SWITCHER_PASSWORD=") + password};
        const QByteArray select = "DTH:002100,00;";
        nextHome = home;
        const Run first = runDriver(QStringLiteral("switcher-settings"), true, 0, environment, [&](QProcess& process, Run&) {
            (void)QTest::qWaitFor([&] {
                if (lan.core.commands.contains(select) && !QFileInfo::exists(home + QStringLiteral("/switcher-took"))) {
                    QFile flag(home + QStringLiteral("/switcher-took"));
                    flag.open(QIODevice::WriteOnly);
                }
                return process.state() == QProcess::NotRunning;
            }, 120000);
        });
        QVERIFY2(first.exitCode == 0, first.output.constData());
        QVERIFY2(first.output.contains("ROLAND typed model=1 host=1 port=1 password=1 masked=1"), first.output.constData());
        const QByteArray shown = "model=V-160HD (LAN / USB MIDI) — trial host=127.0.0.1 port=" + port.toLatin1()
            + " password-length=4 enabled=1 take-program=1";
        QVERIFY2(first.output.contains("ROLAND ready=1 text=Ready " + shown
                                       + " status=Switcher Control settings are saved automatically."),
                 first.output.constData());
        QVERIFY2(first.output.contains("ROLAND took=1"), first.output.constData());
        QVERIFY(lan.core.commands.contains(select));
        const int firstConnections = lan.connections;
        {
            QSettings stored(ini, QSettings::IniFormat);
            QCOMPARE(stored.value(QStringLiteral("switcher/roland/model")).toString(), QStringLiteral("v160hd"));
            QVERIFY(stored.value(QStringLiteral("switcher/rolandV8Hd/enabled")).toBool());
            QVERIFY(stored.contains(QStringLiteral("switcher/roland/protectedPasswords")));
            stored.setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
        }
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(!bytes.contains(password.toUtf8()));
        QVERIFY(!first.output.contains(password.toUtf8()));
        QVERIFY(!messages(first.records).join(QLatin1Char('\n')).contains(password));

        nextHome = home;
        // The peer answers from this event loop while the program runs.
        const Run again = runDriver(QStringLiteral("switcher-settings"), true, 0,
                                    environment + QStringList{QStringLiteral("ORVANE_SETTINGS_AGAIN=1")},
                                    [](QProcess& process, Run&) {
                                        (void)QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; },
                                                              120000);
                                    });
        QVERIFY2(again.exitCode == 0, again.output.constData());
        QVERIFY2(again.output.contains("ROLAND ready=1 text=接続済み model=V-160HD (LAN / USB MIDI) — 試験対応 host=127.0.0.1 port="
                                       + port.toLatin1() + " password-length=4 enabled=1 take-program=1"),
                 again.output.constData());
        QVERIFY(lan.connections > firstConnections);
        // Each connection logged in once, with the password typed on the page.
        QCOMPARE(lan.core.passwordLines.size(), lan.connections);
        for (const QByteArray& line : std::as_const(lan.core.passwordLines))
            QCOMPARE(line, password.toUtf8());
        QVERIFY(!again.output.contains(password.toUtf8()));
        QVERIFY(QImage(artifacts + QStringLiteral("/switcher_settings_restarted.png")).width() > 0);
    }

    // A project of a video, a sound, an MP3 with its cover, a picture and an offline clip.
    QString makeThumbnailProject()
    {
        const QString dir = folder.filePath(QStringLiteral("thumbnails"));
        if (QFileInfo::exists(dir + QStringLiteral("/Demo.orvane")))
            return dir + QStringLiteral("/Demo.orvane");
        QDir().mkpath(dir);
        QString error;
        plovis::test::MediaSpec video;
        plovis::test::MediaSpec sound;
        sound.kind = plovis::test::MediaSpec::Kind::AudioOnly;
        plovis::test::MediaSpec still;
        still.kind = plovis::test::MediaSpec::Kind::StillImage;
        if (!plovis::test::generateMediaFile(dir + QStringLiteral("/Clip.mp4"), video, &error)
            || !plovis::test::generateMediaFile(dir + QStringLiteral("/Tone.wav"), sound, &error)
            || !plovis::test::generateAudioWithCover(dir + QStringLiteral("/Cover.mp3"),
                                                     QStringLiteral("lamemp3enc ! id3v2mux"), &error)
            || !plovis::test::generateMediaFile(dir + QStringLiteral("/Card.png"), still, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        PlaylistDocument document;
        document.playlists.append(PlaylistInfo{1, QStringLiteral("Demo"), false, false, 0});
        document.activePlaylistNumber = 1;
        const QList<std::pair<QString, PlaylistMediaType>> files{
            {QStringLiteral("Clip.mp4"), PlaylistMediaType::Video},
            {QStringLiteral("Tone.wav"), PlaylistMediaType::Audio},
            {QStringLiteral("Cover.mp3"), PlaylistMediaType::Audio},
            {QStringLiteral("Card.png"), PlaylistMediaType::StillImage},
            {QStringLiteral("Gone.mp4"), PlaylistMediaType::Video}};
        for (const auto& [name, type] : files) {
            PlaylistItem item;
            item.id = document.nextItemId++;
            item.row = int(item.id);
            item.playlistNumber = 1;
            item.filePath = dir + QLatin1Char('/') + name;
            item.mediaType = type;
            if (type != PlaylistMediaType::StillImage)
                item.settings.outPointMs = 1000;
            document.items.append(item);
        }
        if (!writePlaylistFile(dir + QStringLiteral("/Demo.orvane"), document, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return dir + QStringLiteral("/Demo.orvane");
    }

    // The playlist of the real program under Xvfb gets its thumbnails: no row waits on LOADING,
    // the offline clip is marked, list and tiles go to the artifacts folder; and Ctrl+Q right
    // after start-up, while the thumbnail jobs run, ends with one "Shutdown complete".
    void thumbnailsInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = artifactsFolder();
        for (const char* picture : {"/thumbnails_list.png", "/thumbnails_tiles.png"})
            QFile::remove(artifacts + QLatin1String(picture));
        const QString saved = project;
        project = makeThumbnailProject();
        QVERIFY(!project.isEmpty());
        const Run run = runDriver(QStringLiteral("thumbnails"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        const Run quit = runDriver(QStringLiteral("ctrl-q"), true);
        project = saved;
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        for (const char* line : {"THUMBS settled=1 rows=5", "THUMBS row Clip.mp4|0||0", "THUMBS row Tone.wav|0||0",
                                 "THUMBS row Cover.mp3|0||0", "THUMBS row Card.png|0||0", "THUMBS tiles=1"})
            QVERIFY2(output.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QLatin1Char('\n') + output));
        QVERIFY2(output.contains(QRegularExpression(QStringLiteral("THUMBS row Gone.mp4\\|0\\|[^|]*\\|1"))), run.output.constData());
        for (const char* picture : {"/thumbnails_list.png", "/thumbnails_tiles.png"})
            QVERIFY(QImage(artifacts + QLatin1String(picture)).width() > 600);
        QCOMPARE(countShutdownRecords(run.records), 1);
        QVERIFY2(quit.exitCode == 0, quit.output.constData());
        QCOMPARE(countShutdownRecords(quit.records), 1);
    }

    // The operator adds files in the real program under Xvfb: File > Add File by pointer, a
    // generated MP4, WAV and PNG and a FIFO typed into the file dialog; the still-image question
    // is answered with 5 s and remember. The three become clips with their lengths, the FIFO is
    // named under the footer's warning, and TAKE of the MP4 plays its tone on the sound server.
    void addFilesInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString dir = folder.filePath(QStringLiteral("addfiles"));
        QVERIFY(QDir().mkpath(dir));
        plovis::test::MediaSpec clip;
        clip.durationMs = 30000;
        QVERIFY2(plovis::test::generateMediaFile(dir + QStringLiteral("/Tone.mp4"), clip, &error), qPrintable(error));
        plovis::test::MediaSpec sound;
        sound.kind = plovis::test::MediaSpec::Kind::AudioOnly;
        sound.durationMs = 2500;
        QVERIFY2(plovis::test::generateMediaFile(dir + QStringLiteral("/Voice.wav"), sound, &error), qPrintable(error));
        plovis::test::MediaSpec still;
        still.kind = plovis::test::MediaSpec::Kind::StillImage;
        QVERIFY2(plovis::test::generateMediaFile(dir + QStringLiteral("/Card.png"), still, &error), qPrintable(error));
        QCOMPARE(::mkfifo(QFile::encodeName(dir + QStringLiteral("/Pipe.mp4")).constData(), 0600), 0);
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        QFile::remove(artifacts + QStringLiteral("/addfiles_added_controller.png"));
        const QString release = dir + QStringLiteral("/release");

        const double toneDb = 20.0 * std::log10(0.25 / std::sqrt(2.0));
        const QString sink = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA);
        bool heard = false;
        QString why;
        // A copy of the demo project: the close may save the added clips into it.
        const QString saved = project;
        QVERIFY(QFile::copy(project, dir + QStringLiteral("/Demo.orvane")));
        project = dir + QStringLiteral("/Demo.orvane");
        const Run run = runDriver(
            QStringLiteral("addfiles"), true, 0,
            {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts, QStringLiteral("PULSE_SERVER=") + server.serverAddress(),
             QStringLiteral("ORVANE_DRIVER_RELEASE=") + release, QStringLiteral("ORVANE_ADD_FOLDER=") + dir,
             QStringLiteral("ORVANE_ADD_NAMES=Tone.mp4|Voice.wav|Card.png|Pipe.mp4")},
            [&](QProcess& process, Run& output) {
                if (waitForOutput(process, output, QStringLiteral("ADD on-air"), 150000))
                    heard = plovis::test::waitForTone(server, sink, toneDb, 30000, &why);
                QFile(release).open(QIODevice::WriteOnly);
            });
        project = saved;
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("ADD menu=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("ADD dialog=1 title=Add Files to Playlist")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("ADD still asked title=Add Image duration=5.0 s")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("ADD warned=1 settled=1 added=3")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("ADD row Tone.mp4|")) && output.contains(QStringLiteral("ADD row Voice.wav|"))
                     && output.contains(QStringLiteral("ADD row Card.png|")),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("ADD detail=Pipe.mp4: The media file is not a regular file.")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("ADD on-air")), run.output.constData());
        QVERIFY2(heard, qPrintable(why));
        QVERIFY(QFileInfo::exists(artifacts + QStringLiteral("/addfiles_added_controller.png")));
        const QStringList lines = messages(run.records);
        QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^OP request .*action=AddFilesDialog.*source=Menu"))).isEmpty(),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    void viewMenuInTheRunningProgram_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("viewTitle");
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("&View");
        QTest::newRow("Japanese") << QStringLiteral("ja") << QStringLiteral("表示(&V)");
    }

    // The View menu in the real program under Xvfb on a 16:10 screen, opened with real pointer
    // input while a clip is ON AIR: the next-display key is refused with its warning, Keep 16:9 on
    // the settings dialog's video output page lays the program picture out again at once (bars
    // above and below), and None and back to the screen are in the log. The pictures go to the artifacts folder.
    void viewMenuInTheRunningProgram()
    {
        QFETCH(QString, language);
        QFETCH(QString, viewTitle);
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = freshArtifacts(
            {QStringLiteral("viewmenu_%1.png").arg(language), QStringLiteral("viewmenu_fit_program_%1.png").arg(language),
             QStringLiteral("viewmenu_settings_%1.png").arg(language)});
        prepareHome = [language](const QString& home) {
            QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("ui/language"), language);
        };
        nextScreen = QStringLiteral("1920x1200x24");
        const Run run = runDriver(QStringLiteral("viewmenu"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                   QStringLiteral("ORVANE_VIEWMENU_LANGUAGE=") + language});
        prepareHome = {};
        const QString output = QString::fromUtf8(run.output);
        const QString log = messages(run.records).join(QLatin1Char('\n'));
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("VIEWMENU open=1 view=") + viewTitle + QLatin1Char(' ')),
                 run.output.constData());
        // 1920 x 1200 with a 16:9 picture: 1080 rows, 60 rows of bars above and below.
        QVERIFY2(output.contains(QStringLiteral("VIEWMENU fit relaid=1 window=1920x1200 content=0,60 1920x1080")),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("VIEWMENU none hidden=1 screen shown=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("VIEWMENU onair next-display refused=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("VIEWMENU settings ran=1 chosen=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PICTURE viewmenu_%1.png saved=1").arg(language)), run.output.constData());
        // The picture: black bars above and below.
        const QImage program(artifacts + QStringLiteral("/viewmenu_fit_program_%1.png").arg(language));
        QVERIFY2(!program.isNull(), "no program picture");
        QVERIFY2(qGray(program.pixel(program.width() / 2, 20)) < 24, qPrintable(QColor(program.pixel(program.width() / 2, 20)).name()));
        QVERIFY2(qGray(program.pixel(program.width() / 2, program.height() - 20)) < 24, "no bar below");
        QVERIFY2(log.contains(QStringLiteral("VIDEO OUTPUT output1 display= none")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("VIDEO OUTPUT output1 display= screen")), qPrintable(log));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    void guidesInTheRunningProgram_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("without a compositing manager") << QStringLiteral("plain");
        QTest::newRow("with picom") << QStringLiteral("picom");
    }

    // The preview guides in the real program under Xvfb on two screens with openbox, with and
    // without the picom compositing manager: View > Preview Guides > Show on ON AIR Preview with
    // real pointer input while a clip is ON AIR puts the overlay exactly over the ON AIR monitor,
    // its centre mark differs from the picture, and a dialog opened over the controller window
    // stays above the overlay; the remaining-time counter ticked there shows the ON AIR panel's
    // row over the monitor. The screen pictures go to the artifacts folder.
    void guidesInTheRunningProgram()
    {
        QFETCH(QString, mode);
        for (const char* tool : {"xvfb-run", "openbox", "xrandr", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is not installed: scripts/bootstrap installs it").arg(QString::fromLatin1(tool))));
        }
        if (mode == QLatin1String("picom") && QStandardPaths::findExecutable(QStringLiteral("picom")).isEmpty())
            QFAIL("picom is not installed: scripts/bootstrap installs it");
        const QString artifacts = freshArtifacts(
            {QStringLiteral("guides_%1.png").arg(mode), QStringLiteral("guides_dialog_%1.png").arg(mode),
             QStringLiteral("guides_counters_%1.png").arg(mode)});
        nextScreen = QStringLiteral("3840x1080x24 -noreset");
        nextWrapper = qEnvironmentVariable("ORVANE_SOURCE_DIR") + QStringLiteral("/tests/support/run_under_openbox.sh");
        const Run run = runDriver(QStringLiteral("guides"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                   QStringLiteral("ORVANE_GUIDES_MODE=") + mode});
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        if (mode == QLatin1String("picom"))
            QVERIFY2(output.contains(QStringLiteral("GUIDES compositing manager=1")), run.output.constData());
        // Shown over the ON AIR monitor inset by one pixel, adaptive on the monitor's own picture.
        QVERIFY2(output.contains(QStringLiteral("GUIDES shown=1 checked=1 mask=81 source=1 captured=1 compositing=%1 fits=1")
                                     .arg(mode == QLatin1String("picom") ? 1 : 0)),
                 run.output.constData());
        const QRegularExpression colours(QStringLiteral("GUIDES mark=(#[0-9a-f]{6}) picture=(#[0-9a-f]{6})"));
        const QRegularExpressionMatch seen = colours.match(output);
        QVERIFY2(seen.hasMatch(), run.output.constData());
        QVERIFY2(seen.captured(1) != seen.captured(2), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("GUIDES dialog shown=1 above=1 overlayAboveOwner=1 covered=#c828a0 "
                                                "dialogColour=#c828a0")),
                 run.output.constData());
        // The ON AIR panel's remaining time reaches the overlay as a counter cell.
        QVERIFY2(output.contains(QStringLiteral("GUIDES counters shown=1 checked=1 rows=1 first=REMAIN")),
                 run.output.constData());
        QVERIFY(QFileInfo::exists(artifacts + QStringLiteral("/guides_%1.png").arg(mode)));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The patterns that come with the program, in the real program under Xvfb with a private sound
    // server: Test Pattern > bars_and_tone.mp4 adds a clip, On Air > On Air and Play / Pause put
    // the bars on the whole program screen and the tone on the sound server, On Air > FTB fades
    // to black, Help > Debug Mode writes the snapshot; every menu choice leaves its MENU record.
    void testPatternOnAirInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString bin = qEnvironmentVariable("ORVANE_BIN_DIR");
        const QString bars = bin + QStringLiteral("/assets/testpatterns/media/bars_and_tone.mp4");
        QVERIFY2(QFileInfo(bars).isFile(), qPrintable(bars));
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString dir = folder.filePath(QStringLiteral("testpattern"));
        QVERIFY(QDir().mkpath(dir));
        const QString artifacts = bin + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        for (const char* name : {"/testpattern_bars_program.png", "/testpattern_ftb_program.png"})
            QFile::remove(artifacts + QLatin1String(name));
        const QString release = dir + QStringLiteral("/release");
        // The pattern's tone: 1 kHz at an amplitude of 0.125.
        const double toneDb = 20.0 * std::log10(0.125 / std::sqrt(2.0));
        const QString sink = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA);
        bool heard = false;
        QString why;
        const QString saved = project;
        QVERIFY(QFile::copy(project, dir + QStringLiteral("/Demo.orvane")));
        project = dir + QStringLiteral("/Demo.orvane");
        const Run run = runDriver(
            QStringLiteral("testpattern"), true, 0,
            {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts, QStringLiteral("PULSE_SERVER=") + server.serverAddress(),
             QStringLiteral("ORVANE_DRIVER_RELEASE=") + release},
            [&](QProcess& process, Run& output) {
                if (waitForOutput(process, output, QStringLiteral("PATTERN on-air"), 150000))
                    heard = plovis::test::waitForTone(server, sink, toneDb, 9000, &why);
                QFile(release).open(QIODevice::WriteOnly);
            });
        project = saved;
        const QString output = QString::fromUtf8(run.output);
        const QStringList lines = messages(run.records);
        const QString log = lines.join(QLatin1Char('\n'));
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PATTERN entry tip=") + bars), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PATTERN added=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PATTERN take onair=1")), qPrintable(output + playoutLines(run.records)));
        QVERIFY2(heard, qPrintable(why));
        QVERIFY2(output.contains(QStringLiteral("PATTERN ftb active=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PATTERN debug checked=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("PATTERN edit loaded=1")), run.output.constData());

        // The bars fill the program screen from edge to edge: the seven top bars at their places,
        // told by which of red, green and blue are lit.
        const QImage picture(artifacts + QStringLiteral("/testpattern_bars_program.png"));
        QVERIFY2(!picture.isNull(), "no program picture");
        const QStringList topBars{QStringLiteral("RGB"), QStringLiteral("RG"), QStringLiteral("GB"), QStringLiteral("G"),
                                  QStringLiteral("RB"),  QStringLiteral("R"),  QStringLiteral("B")};
        for (int bar = 0; bar < topBars.size(); ++bar) {
            const QColor seen = picture.pixelColor(picture.width() * (2 * bar + 1) / 14, picture.height() * 3 / 10);
            QString lit;
            for (const auto& [channel, value] : {std::pair{'R', seen.red()}, {'G', seen.green()}, {'B', seen.blue()}}) {
                QVERIFY2(value > 150 || value < 60, qPrintable(QStringLiteral("bar %1 is %2").arg(bar).arg(seen.name())));
                if (value > 150)
                    lit += QLatin1Char(channel);
            }
            QVERIFY2(lit == topBars.at(bar), qPrintable(QStringLiteral("bar %1 is %2").arg(bar).arg(seen.name())));
        }
        const QImage black(artifacts + QStringLiteral("/testpattern_ftb_program.png"));
        QVERIFY2(!black.isNull(), "no FTB picture");
        for (const QPoint& at : {QPoint(black.width() / 14, black.height() * 3 / 10), QPoint(black.width() / 2, black.height() / 2)})
            QVERIFY2(qGray(black.pixel(at)) < 24, qPrintable(QColor(black.pixel(at)).name()));

        // The records of the run: the choices of the menus, the clip, the take, the snapshot.
        QVERIFY2(lines.contains(QStringLiteral("MENU \"\" \"bars_and_tone.mp4\" checked= false")), qPrintable(log));
        QVERIFY2(lines.contains(QStringLiteral("MENU \"onAirMenuTakeOnAir\" \"On Air\" checked= false")), qPrintable(log));
        QVERIFY2(lines.contains(QStringLiteral("MENU \"onAirMenuToggleFtb\" \"FTB\" checked= false")), qPrintable(log));
        QVERIFY2(lines.contains(QStringLiteral("MENU \"debugModeAction\" \"Debug Mode\" checked= true")), qPrintable(log));
        const qsizetype added = findLine(lines, QStringLiteral("ITEM added "));
        QVERIFY2(added > 0 && lines.at(added).contains(QStringLiteral("\"") + bars + QStringLiteral("\"")), qPrintable(log));
        QVERIFY2(lines.at(added - 1).startsWith(QStringLiteral("ITEM ")), qPrintable(lines.at(added - 1)));
        const QString clip = lines.at(added).section(QLatin1Char(' '), 2, 2);
        // The TAKE empties the standby before the clip goes ON AIR: the cue was ready, then none.
        QVERIFY2(findLine(lines, QStringLiteral("STATE CUE previous= %1 current= %1 cueState= 3").arg(clip)) >= 0,
                 qPrintable(lines.filter(QStringLiteral("STATE ")).join(QLatin1String(" | "))));
        QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^STATE ON_AIR previous= 0 current= %1 cueState= 0$").arg(clip))).isEmpty(),
                 qPrintable(lines.filter(QStringLiteral("STATE ")).join(QLatin1String(" | "))));
        QVERIFY2(!resultOfRequest(lines, QStringLiteral("TakeSelectedOnAir"), QStringLiteral("Menu")).isEmpty(), qPrintable(log));
        const qsizetype snapshot = findLine(lines, QStringLiteral("DEBUG snapshot onAir=") + clip + QLatin1Char(' '));
        QVERIFY2(snapshot >= 0, qPrintable(log));
        const qsizetype outputLine = findLine(lines, QStringLiteral("OUTPUT device= \""), snapshot);
        QVERIFY2(outputLine > snapshot, qPrintable(log));
        qInfo("%s", qPrintable(lines.at(outputLine)));
        QVERIFY2(findLine(lines, QStringLiteral("PLAYOUT_RESOURCES "), 0) >= 0, qPrintable(log));
        QVERIFY2(findLine(lines, QStringLiteral("READ_SOURCE test-pattern-catalog ")) >= 0, qPrintable(log));
        // The EDIT load's state record: nothing was in EDIT before.
        QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^STATE EDIT previous= 0 current= [1-9][0-9]* cueState= [0-9]+$"))).isEmpty(),
                 qPrintable(lines.filter(QStringLiteral("STATE ")).join(QLatin1String(" | "))));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The channel mixer button names the stored routing's mode from the start.
    void theChannelMixerButtonShowsTheStoredRouting()
    {
        prepareHome = [](const QString& home) {
            QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("audio/routing"), QStringLiteral(R"({"multichannel":true})"));
        };
        const Run run = runDriver(QStringLiteral("mixer"), false);
        prepareHome = {};
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("MIXER text=16CH"), run.output.constData());
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // A project of three clips with the End Modes Next, Repeat x2 (then Next) and Stop, and a
    // logo for the DSK; every clip starts playing when it is taken.
    QString makeEndModesProject()
    {
        const QString dir = folder.filePath(QStringLiteral("endmodes"));
        if (QFileInfo::exists(dir + QStringLiteral("/Demo.orvane")))
            return dir + QStringLiteral("/Demo.orvane");
        if (!QDir().mkpath(dir))
            return {};
        PlaylistDocument document;
        document.playlists.append(PlaylistInfo{1, QStringLiteral("Demo"), false, false, 0});
        document.activePlaylistNumber = 1;
        const QStringList names{QStringLiteral("Clip1"), QStringLiteral("Clip2"), QStringLiteral("Clip3"),
                                QStringLiteral("Logo")};
        for (qsizetype i = 0; i < names.size(); ++i) {
            const bool logo = i == 3;
            const QString path = dir + QLatin1Char('/') + names.at(i) + (logo ? QStringLiteral(".png") : QStringLiteral(".mp4"));
            plovis::test::MediaSpec media;
            media.durationMs = 2500;
            if (logo)
                media.kind = plovis::test::MediaSpec::Kind::StillImage;
            QString error;
            if (!plovis::test::generateMediaFile(path, media, &error)) {
                qWarning("%s", qPrintable(error));
                return {};
            }
            PlaylistItem item;
            item.id = document.nextItemId++;
            item.row = qint32(i + 1);
            item.playlistNumber = 1;
            item.filePath = path;
            item.displayName = names.at(i);
            item.mediaType = logo ? PlaylistMediaType::StillImage : PlaylistMediaType::Video;
            item.settings.startMode = PlaylistStartMode::Play;
            switch (i) {
            case 0:
                item.settings.endMode = PlaylistEndMode::Next;
                break;
            case 1:
                item.settings.endMode = PlaylistEndMode::Repeat;
                item.settings.repeatCount = 2;
                item.settings.repeatEndMode = PlaylistRepeatEndMode::Next;
                break;
            case 2:
                item.settings.endMode = PlaylistEndMode::Stop;
                break;
            default:
                item.settings.endMode = PlaylistEndMode::Pause;
                break;
            }
            document.items.append(item);
        }
        QString error;
        const QString project = dir + QStringLiteral("/Demo.orvane");
        if (!writePlaylistFile(project, document, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return project;
    }

    Run runEndModes(bool chain, const QString& artifacts)
    {
        const QString saved = project;
        project = makeEndModesProject();
        Run run;
        if (!project.isEmpty()) {
            QStringList environment{QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts};
            if (chain)
                environment << QStringLiteral("ORVANE_E2E_CHAIN=1");
            run = runDriver(QStringLiteral("endmodes"), true, 0, environment);
        }
        project = saved;
        return run;
    }

    // The Filler Content library in the real program under Xvfb with a private sound server: it
    // stands in the ON AIR panel; the operator drags the 1 kHz clip onto it (a real QDrag through
    // XTest), puts the 440 Hz clip ON AIR, presses the library's TAKE (1 kHz on the sink, the ON
    // AIR mark in the library), then RETURN (440 Hz again, from where it was cut); EDIT from the
    // library's menu; both view modes pictured; one "Shutdown complete".
    void fillerContentInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString dir = folder.filePath(QStringLiteral("filler"));
        QVERIFY(QDir().mkpath(dir));
        for (const auto& [name, hz] : {std::pair{QStringLiteral("Tone440.mp4"), 440}, std::pair{QStringLiteral("Tone1k.mp4"), 1000}}) {
            plovis::test::MediaSpec clip;
            clip.durationMs = 60000;
            clip.toneHz = hz;
            QVERIFY2(plovis::test::generateMediaFile(dir + QLatin1Char('/') + name, clip, &error), qPrintable(error));
        }
        const QString fillerProject = dir + QStringLiteral("/Demo.orvane");
        QCOMPARE(QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"),
                                   {fillerProject, dir + QStringLiteral("/Tone440.mp4"), dir + QStringLiteral("/Tone1k.mp4")}),
                 0);
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        for (const QString& picture : {QStringLiteral("mal_tiles_panel.png"), QStringLiteral("mal_list_panel.png")})
            QFile::remove(artifacts + QLatin1Char('/') + picture);
        const QString release = dir + QStringLiteral("/release");
        const QString sink = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA);

        QString regularWhy, fillerWhy, returnWhy;
        bool regular = false, filler = false, returned = false;
        const QString saved = project;
        project = fillerProject;
        const Run run = runDriver(
            QStringLiteral("fillercontent"), true, 0,
            {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts, QStringLiteral("PULSE_SERVER=") + server.serverAddress(),
             QStringLiteral("ORVANE_DRIVER_RELEASE=") + release},
            [&](QProcess& process, Run& output) {
                if (waitForOutput(process, output, QStringLiteral("MAL stage=regular"), 150000))
                    regular = plovis::test::waitForToneAt(server, sink, 440, 45000, &regularWhy);
                QFile(release + QStringLiteral(".1")).open(QIODevice::WriteOnly);
                if (waitForOutput(process, output, QStringLiteral("MAL stage=filler"), 60000))
                    filler = plovis::test::waitForToneAt(server, sink, 1000, 45000, &fillerWhy);
                QFile(release + QStringLiteral(".2")).open(QIODevice::WriteOnly);
                if (waitForOutput(process, output, QStringLiteral("MAL stage=return"), 60000))
                    returned = plovis::test::waitForToneAt(server, sink, 440, 45000, &returnWhy);
                QFile(release + QStringLiteral(".3")).open(QIODevice::WriteOnly);
            });
        project = saved;
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MAL panel visible=1 in-on-air=1 title=Filler Content")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MAL drag=1 copied=1 playlist=2")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MAL stage=regular onair=1")), run.output.constData());
        // Each stage's sound is judged only once PLAY shows: a silent stage then is the sound's fault.
        const QRegularExpression playing(QStringLiteral("^MAL stage=(regular|filler|return) .* playing=1$"),
                                         QRegularExpression::MultilineOption);
        // QTest keeps about 1 KB of a message: the stages and what the log says of the playout.
        const QStringList told = QString(output).split(QLatin1Char('\n')).filter(QStringLiteral("MAL stage="))
            + messages(run.records).filter(QRegularExpression(QStringLiteral("^(MAL |TAKE |PLAY|PAUSE|OFF AIR|AUTO)")));
        QVERIFY2(output.count(playing) == 3, qPrintable(told.join(QLatin1Char('\n'))));
        QVERIFY2(regular, qPrintable(regularWhy + QLatin1Char('\n') + output));
        QVERIFY2(output.contains(QStringLiteral("MAL take text=TAKE enabled=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MAL stage=filler onair=1 marked=1 button=RETURN")), run.output.constData());
        QVERIFY2(filler, qPrintable(fillerWhy + QLatin1Char('\n') + output));
        QVERIFY2(output.contains(QStringLiteral("MAL stage=return onair=1 marked=0")), run.output.constData());
        QVERIFY2(returned, qPrintable(returnWhy + QLatin1Char('\n') + output));
        QVERIFY2(output.contains(QStringLiteral("MAL edit entry=EDIT")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MAL edit loaded=1 file=Tone1k")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("MAL list-mode=1")), run.output.constData());
        for (const QString& picture : {QStringLiteral("mal_tiles_panel.png"), QStringLiteral("mal_list_panel.png")})
            QVERIFY(QFileInfo::exists(artifacts + QLatin1Char('/') + picture));
        const QStringList lines = messages(run.records);
        // The RETURN goes back into the 440 Hz clip where the TAKE cut it, not to its start.
        const QStringList returns = lines.filter(QRegularExpression(QStringLiteral("^MAL RETURN item=1@[1-9][0-9]*$")));
        QVERIFY2(!returns.isEmpty(), qPrintable(lines.filter(QStringLiteral("MAL")).join(QLatin1Char('\n'))));
        QVERIFY2(!lines.filter(QRegularExpression(QStringLiteral("^MAL EDIT requested item=[1-9]"))).isEmpty(),
                 qPrintable(lines.filter(QStringLiteral("MAL")).join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // "Demo.orvane" in dir: one 90 s clip, "Tone.mp4", its 997 Hz sine of amplitude 0.25 starting
    // to play when it goes ON AIR and pausing at its end.
    static bool writeToneProject(const QString& dir, QString* error)
    {
        PlaylistDocument document;
        document.playlists.append(PlaylistInfo{1, QStringLiteral("Demo"), false, false, 0});
        document.activePlaylistNumber = 1;
        PlaylistItem item;
        item.id = document.nextItemId++;
        item.row = 1;
        item.playlistNumber = 1;
        item.filePath = dir + QStringLiteral("/Tone.mp4");
        item.displayName = QStringLiteral("Tone");
        item.mediaType = PlaylistMediaType::Video;
        item.settings.startMode = PlaylistStartMode::Play;
        item.settings.endMode = PlaylistEndMode::Pause;
        document.items.append(item);
        plovis::test::MediaSpec media;
        media.durationMs = 90000;
        return plovis::test::generateMediaFile(item.filePath, media, error)
               && writePlaylistFile(dir + QStringLiteral("/Demo.orvane"), document, error);
    }

    // Reads the driver's output until it holds line (true) or the driver ends or timeoutMs pass.
    static bool waitForOutput(QProcess& process, Run& run, const QString& line, int timeoutMs)
    {
        return QTest::qWaitFor(
            [&] {
                process.waitForReadyRead(100);
                run.output += process.readAllStandardOutput();
                return run.output.contains(line.toUtf8()) || process.state() == QProcess::NotRunning;
            },
            timeoutMs)
            && run.output.contains(line.toUtf8());
    }

    // The sound server of the running program dies while a clip plays ON AIR and comes back on
    // the same socket (a private PulseAudio daemon): the footer tells the operator (a picture of
    // the controller window goes to the artifacts folder) and the clip's tone is heard again on
    // the default sink without anyone touching the program.
    void audioServerRestartInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString dir = folder.filePath(QStringLiteral("audioserver"));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY2(writeToneProject(dir, &error), qPrintable(error));
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        const QString picture = artifacts + QStringLiteral("/audioserver_unavailable_controller.png");
        QFile::remove(picture);
        const QString release = dir + QStringLiteral("/release");

        // The clip's 997 Hz sine of amplitude 0.25.
        const double toneDb = 20.0 * std::log10(0.25 / std::sqrt(2.0));
        const QString sink = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA);
        bool heardBefore = false, told = false, heardAgain = false;
        QString why;
        const QString saved = project;
        project = dir + QStringLiteral("/Demo.orvane");
        const Run run = runDriver(
            QStringLiteral("audioserver"), true, 0,
            {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts, QStringLiteral("PULSE_SERVER=") + server.serverAddress(),
             QStringLiteral("ORVANE_DRIVER_RELEASE=") + release},
            [&](QProcess& process, Run& output) {
                if (waitForOutput(process, output, QStringLiteral("AUDIOSERVER on-air"), 90000))
                    heardBefore = plovis::test::waitForTone(server, sink, toneDb, 30000, &why);
                server.kill();
                told = waitForOutput(process, output, QStringLiteral("AUDIOSERVER unavailable shown=1"), 60000);
                if (server.restart(&why))
                    heardAgain = plovis::test::waitForTone(server, sink, toneDb, 15000, &why);
                QFile(release).open(QIODevice::WriteOnly);
            });
        project = saved;
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(heardBefore, qPrintable(why));
        QVERIFY2(told, run.output.constData());
        QVERIFY2(heardAgain, qPrintable(why));
        QVERIFY(QFileInfo::exists(picture));
        QVERIFY2(!messages(run.records).filter(QStringLiteral("AUDIO_DEVICE the sound server answers again")).isEmpty(),
                 run.output.constData());
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The End Modes project with files assigned to the extra outputs: the logo on OUT 2 with
    // Clip2, Clip3 on OUT 3 with Clip1.
    QString makeMultiRowProject()
    {
        const QString source = makeEndModesProject();
        const QString dir = folder.filePath(QStringLiteral("multirow"));
        if (source.isEmpty() || !QDir().mkpath(dir))
            return {};
        QString error;
        std::optional<PlaylistDocument> document = readPlaylistFile(source, &error);
        if (!document) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        const auto assign = [&](int output, int playlistNumber, quint64 mainItemId, quint64 sourceItemId) {
            document->playlists.append(PlaylistInfo{playlistNumber, QStringLiteral("OUT%1").arg(output), false, false, output});
            for (const PlaylistItem& item : std::as_const(document->items)) {
                if (item.id != sourceItemId)
                    continue;
                PlaylistItem copy = item;
                copy.id = document->nextItemId++;
                copy.row = 1;
                copy.playlistNumber = playlistNumber;
                copy.rowItem = mainItemId;
                document->items.append(copy);
                return;
            }
        };
        assign(2, 2, 2, 4);
        assign(3, 3, 1, 3);
        const QString project = dir + QStringLiteral("/Demo.orvane");
        if (!writePlaylistFile(project, *document, &error)) {
            qWarning("%s", qPrintable(error));
            return {};
        }
        return project;
    }

    // The operator turns multi-output on in the real program under Xvfb: the playlist becomes
    // rows with OUT columns (the assigned files in their cells), SINGLE and MULTI switch it, and
    // TAKE of the second row plays its OUT 2 file on the extra deck, whose picture reaches the
    // ON AIR panel's OUT 2 tile; pictures of the window and the rows go to the artifacts folder.
    void multiRowInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = artifactsFolder();
        const QStringList pictures{QStringLiteral("multirow_window.png"), QStringLiteral("multirow_list.png"),
                                   QStringLiteral("multirow_single.png"), QStringLiteral("multirow_onair.png")};
        for (const QString& picture : pictures)
            QFile::remove(artifacts + QLatin1Char('/') + picture);
        const QString saved = project;
        project = makeMultiRowProject();
        QVERIFY(!project.isEmpty());
        const Run run = runDriver(QStringLiteral("multirow"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        project = saved;
        saveTranscript(artifacts, QStringLiteral("multirow"), run);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        for (const char* line : {"MULTIROW window=1 rows=0 multi-shown=0", "MULTIROW settings shows=1 title=Multi-Output",
                                 "MULTIROW out2-display=None (Controller only)",
                                 "MULTIROW mode=1 out2=1 rows=1 multi-shown=1 multi-checked=1", "MULTIROW single rows=0",
                                 "MULTIROW multi rows=1", "MULTIROW cellmenu read=1", "MULTIROW cellmenu IN  ",
                                 "MULTIROW cellmenu DUR  ", "MULTIROW cellmenu RES  ", "MULTIROW cellmenu AUDIO  ",
                                 "MULTIROW cellmenu FILE  ", "MULTIROW take onair=1", "MULTIROW take out2-played=Logo.png", "MULTIROW take out2-frame=320x180"})
            QVERIFY2(output.contains(QLatin1String(line)),
                     qPrintable(QLatin1String(line) + QLatin1Char('\n') + output
                                + messages(run.records).filter(QRegularExpression(QStringLiteral("AUX|MULTI|TAKE|CUE"))).join(QLatin1Char('\n'))));
        for (const QString& picture : pictures)
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + picture).width() > 300, qPrintable(picture));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // One screen under Xvfb, which the controller is on: ticking "Use" for Output 2 with real
    // pointer input puts no full-screen window over the controller and the settings dialog; the
    // screen is listed as the Controller's and cannot be chosen, so Output 2 goes to no display.
    void out2OnTheOnlyScreenLeavesTheControllerVisible()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts =
            freshArtifacts({QStringLiteral("out2_one_screen.png")}, QStringLiteral("out2-one-screen"));
        const Run run = runDriver(QStringLiteral("out2-one-screen"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        saveTranscript(artifacts, QStringLiteral("out2-one-screen"), run);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        for (const char* line : {"ONESCREEN screens=1 controller=", "ONESCREEN item 0 enabled=0 text=",
                                 "(in use by the Controller)", "ONESCREEN item 1 enabled=1 text=None (Controller only)",
                                 "ONESCREEN mode=1 use=1 display=None (Controller only) output-window=none dialog-active=1",
                                 "PICTURE out2_one_screen.png saved=1"})
            QVERIFY2(output.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QLatin1Char('\n') + output));
        QVERIFY(QImage(artifacts + QStringLiteral("/out2_one_screen.png")).width() >= 1920);
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The same on an X server split into two monitors: the controller on the left, the program
    // output on the right. Output 2 is offered neither screen (the right one is listed as Output
    // 1's), so nothing covers the program output.
    void out2RefusesTheProgramOutputsScreen()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString xrandr = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
        if (xvfb.isEmpty() || xrandr.isEmpty())
            QFAIL("Xvfb or xrandr is not installed: scripts/bootstrap installs it");
        QProcess server;
        const auto stopServer = qScopeGuard([&] { stopOwnXvfb(server); });
        QVERIFY(startOwnXvfb(server, xvfb, QStringLiteral("3840x1080x24")));
        QVERIFY(splitIntoTwoMonitors(xrandr));
        const QString artifacts =
            freshArtifacts({QStringLiteral("out2_one_screen.png")}, QStringLiteral("out2-program-screen"));
        const Run run = runDriver(QStringLiteral("out2-one-screen"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        saveTranscript(artifacts, QStringLiteral("out2-program-screen"), run);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        for (const char* line : {"ONESCREEN screens=2 controller=LEFT", "ONESCREEN item 0 enabled=0 text=",
                                 "(in use by the Controller)", "ONESCREEN item 1 enabled=0 text=", "(in use by Output 1)",
                                 "ONESCREEN item 2 enabled=1 text=None (Controller only)",
                                 "ONESCREEN mode=1 use=1 display=None (Controller only) output-window=none dialog-active=1",
                                 "PICTURE out2_one_screen.png saved=1"})
            QVERIFY2(output.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QLatin1Char('\n') + output));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The multi-output window's file cell in the real program under Xvfb: a PNG chosen for the
    // second row's OUT 2 asks for its display duration; Cancel keeps the logo there, Add makes it
    // a 5 s still of the OUT 2 playlist, and TAKE of the row plays it on the extra deck.
    void assigningAPictureToAnOutCellInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = artifactsFolder();
        QFile::remove(artifacts + QStringLiteral("/multiassign_out2.png"));
        const QString saved = project;
        project = makeMultiRowProject();
        QVERIFY(!project.isEmpty());
        const QString picture = QFileInfo(project).absolutePath() + QStringLiteral("/Card.png");
        plovis::test::MediaSpec still;
        still.kind = plovis::test::MediaSpec::Kind::StillImage;
        QString error;
        QVERIFY2(plovis::test::generateMediaFile(picture, still, &error), qPrintable(error));
        const Run run = runDriver(QStringLiteral("multirow-assign"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                   QStringLiteral("ORVANE_ASSIGN_FILE=") + picture});
        project = saved;
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        for (const char* line : {"ASSIGN multi=1", "ASSIGN typed=1 asked=1", "ASSIGN cancel kept=1", "ASSIGN added=1",
                                 "ASSIGN take onair=1 row=1 out2-played=Card.png out2-frame="})
            QVERIFY2(output.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QLatin1Char('\n') + output));
        QVERIFY2(!output.contains(QStringLiteral("out2-frame=0x0")), run.output.constData());
        QVERIFY(QImage(artifacts + QStringLiteral("/multiassign_out2.png")).width() > 100);
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The ON AIR sink removed from a private sound server while a clip plays: the restart
    // offer is logged and the banner below the menu bar names the audio device change.
    void audioDeviceRestartOfferInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString artifacts = artifactsFolder();
        QFile::remove(artifacts + QStringLiteral("/audio_offer_controller.png"));
        const QString release = folder.filePath(QStringLiteral("audio-offer-release"));
        QFile::remove(release);
        bool unloaded = false;
        const Run run = runDriver(
            QStringLiteral("audio-offer"), true, 0,
            {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts, QStringLiteral("PULSE_SERVER=") + server.serverAddress(),
             QStringLiteral("ORVANE_DRIVER_RELEASE=") + release},
            [&](QProcess& process, Run& output) {
                if (waitForOutput(process, output, QStringLiteral("AUDIOOFFER on-air"), 150000)) {
                    QTest::qWait(1500);  // the clip plays on sink A
                    unloaded = unloadSink(server, QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA));
                    waitForOutput(process, output, QStringLiteral("AUDIOOFFER banner"), 90000);
                }
                QFile(release).open(QIODevice::WriteOnly);
            });
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY(unloaded);
        QVERIFY2(output.contains(QStringLiteral("AUDIOOFFER banner shown=1 below-menu=1 text=The ")), run.output.constData());
        const QStringList lines = messages(run.records);
        QVERIFY2(findLine(lines, QStringLiteral("AUDIO_DEVICE restart offered, followed= ")) >= 0,
                 qPrintable(lines.filter(QStringLiteral("AUDIO")).join(QLatin1Char('\n'))));
        QVERIFY(QImage(artifacts + QStringLiteral("/audio_offer_controller.png")).width() > 600);
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The host services in the running program on Xvfb: with a clip ON AIR the footer shows the
    // machine's and the program's CPU and RAM and the output's rate; a wake-up told by a stand-in
    // for logind on a private system bus is logged once and brings up the resume banner.
    void hostServicesInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString daemonProgram = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemonProgram.isEmpty())
            QFAIL("dbus-daemon is not installed: scripts/bootstrap installs it");
        QProcess daemon;
        daemon.start(daemonProgram, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(daemon.waitForStarted(10000));
        const auto stopDaemon = qScopeGuard([&] {
            daemon.terminate();
            daemon.waitForFinished(5000);
        });
        QVERIFY(QTest::qWaitFor([&] { return daemon.canReadLine(); }, 10000));
        const QString bus = QString::fromUtf8(daemon.readLine()).trimmed();
        const QString artifacts = freshArtifacts({QStringLiteral("hostservices_controller.png"), QStringLiteral("hostservices_footer.png"),
                                                  QStringLiteral("hostservices_resume.png")});
        const Run run = runDriver(QStringLiteral("host-services"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                   QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS=") + bus});
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QRegularExpression footer(QStringLiteral(
            "HOSTSVC footer sampled=1 cpu=CPU \\d+/\\d+% gpu=GPU \\S+% ram=RAM \\d+/\\d+% vram=VRAM \\S+% disk=DISK \\S+% "
            "out=OUT \\d+\\.\\d fps pv=PV \\S+ fps av=A/V \\S+ ms drop=Drop \\d+"));
        QVERIFY2(footer.match(output).hasMatch(), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("HOSTSVC banner owned=1 shown=1 text=Resumed from sleep or hibernation.")),
                 run.output.constData());
        const QStringList lines = messages(run.records);
        QCOMPARE(lines.filter(QStringLiteral("POWER resume detected: power-broadcast")).size(), 1);
        QVERIFY(lines.contains(QStringLiteral("POWER suspend")));
        QVERIFY2(findLine(lines, QStringLiteral("CONTROLLER_DISPLAY 1920 x 1080 scale=100 recommended=true")) >= 0,
                 qPrintable(lines.filter(QStringLiteral("CONTROLLER_DISPLAY")).join(QLatin1Char('\n'))));
        QVERIFY(QImage(artifacts + QStringLiteral("/hostservices_footer.png")).width() > 600);
        QVERIFY(QImage(artifacts + QStringLiteral("/hostservices_resume.png")).width() > 600);
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The operator at the numeric keypad of the real program, with real X keys, on a 20-clip
    // project: 1, 2, Enter puts clip 12 on standby, Enter takes it ON AIR. A lost GPU then brings
    // up the restart banner below the menu bar; Restart, Yes ends the program with one
    // "Shutdown complete" and starts it again on the same project, told to wait for the old
    // process. The X server is the test's own, so that the new instance finds it.
    void numpadAndRestartInTheRunningProgram()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QFAIL("Xvfb is not installed: scripts/bootstrap installs it");
        const QString twenty = makeTwentyClipProject();
        QVERIFY(!twenty.isEmpty());
        QProcess server;
        const auto stopServer = qScopeGuard([&] { stopOwnXvfb(server); });
        QVERIFY(startOwnXvfb(server, xvfb));

        const QString artifacts = artifactsFolder();
        for (const char* picture : {"/numpad_standby_controller.png", "/restart_banner_controller.png"})
            QFile::remove(artifacts + QLatin1String(picture));
        const QString report = folder.filePath(QStringLiteral("relaunch-report.txt"));
        const QString release = folder.filePath(QStringLiteral("relaunch-release"));
        QFile::remove(report);
        QFile::remove(release);
        const QString saved = project;
        project = twenty;
        qint64 firstPid = 0;
        outputFile = folder.filePath(QStringLiteral("numpad-restart-output.txt"));
        const auto pipesAgain = qScopeGuard([this] { outputFile.clear(); });
        const Run run = runDriver(QStringLiteral("numpad-restart"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                   QStringLiteral("ORVANE_RELAUNCH_REPORT=") + report,
                                   QStringLiteral("ORVANE_DRIVER_RELEASE=") + release},
                                  [&](QProcess& process, Run&) { firstPid = process.processId(); });
        project = saved;
        // The new instance closes only once released, so these are the first one's records.
        const QList<QJsonObject> firstRecords = run.records;
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        for (const char* line : {"NUMPAD numlock=1", "NUMPAD typed=1 footer=Clip 12 is on standby row=11",
                                 "NUMPAD onair=1 file=Clip12.mp4",
                                 "BANNER shown=1 below-menu=1 text=The GPU used for the ON AIR output was reset or removed.",
                                 "BANNER answered &Yes"})
            QVERIFY2(output.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QLatin1Char('\n') + output));
        QVERIFY(QImage(artifacts + QStringLiteral("/restart_banner_controller.png")).width() > 600);
        // The new instance may have begun the same log by now: the first run's records end before
        // its start record.
        QStringList lines = messages(firstRecords);
        if (const qsizetype restarted = findLine(lines, QStringLiteral("Started Orvane;"), 1); restarted > 0)
            lines = lines.mid(0, restarted);
        const QString all = lines.join(QLatin1Char('\n'));
        QVERIFY2(resultOfRequest(lines, QStringLiteral("SelectItemNumber"), QStringLiteral("Shortcut")).contains(QLatin1String("status=Invoked")),
                 qPrintable(all));
        QVERIFY2(resultOfRequest(lines, QStringLiteral("TakeSelectedOnAir"), QStringLiteral("Shortcut")).contains(QLatin1String("status=Invoked")),
                 qPrintable(all));
        const qsizetype offered = findLine(lines, QStringLiteral("GPU lost, restart offered:"));
        const qsizetype requested = findLine(lines, QStringLiteral("POWER restart requested, project: ") + twenty, offered);
        QVERIFY2(offered >= 0 && requested > offered, qPrintable(all));
        QCOMPARE(countShutdownRecords(firstRecords), 1);
        QCOMPARE(lines.last(), QStringLiteral("Shutdown complete"));

        // The new instance: the same project, exactly one "--wait-pid" with the old process.
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(report); }, 90000), run.output.constData());
        QTest::qWait(200);
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList reported = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(reported.size(), 3);
        QVERIFY2(reported.at(0) == QStringLiteral("TITLE Orvane Controller — Demo"), qPrintable(reported.at(0)));
        const QStringList arguments = reported.at(1).mid(5).split(QLatin1Char('|'));
        QCOMPARE(arguments.count(QStringLiteral("--wait-pid")), 1);
        QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("--wait-pid")) + 1), QString::number(firstPid));
        QCOMPARE(arguments.at(arguments.indexOf(QStringLiteral("--open-project")) + 1), twenty);
        const qint64 secondPid = reported.at(2).mid(4).toLongLong();
        QVERIFY(secondPid > 0 && secondPid != firstPid);
        QFile(release).open(QIODevice::WriteOnly);
        // Gone, or a zombie nobody reaps in this container.
        const auto ended = [secondPid] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(secondPid));
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        };
        QVERIFY(QTest::qWaitFor(ended, 90000));
        const QString home = run.dataFolder.chopped(qsizetype(qstrlen("/.local/share/Orvane-Dev")));
        QCOMPARE(countShutdownRecords(logRecords(home)), 2);
    }

    // The driver's output and the run's log messages, for a person to compare runs.
    static void saveTranscript(const QString& artifacts, const QString& name, const Run& run)
    {
        QFile transcript(artifacts + QLatin1Char('/') + name + QStringLiteral("_driver.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            transcript.write(run.output);
            transcript.write(messages(run.records).join(QLatin1Char('\n')).toUtf8());
        }
    }

    static QString artifactsFolder()
    {
        const QString artifacts = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/../tests/artifacts");
        QDir().mkpath(artifacts);
        return artifacts;
    }

    // What runs before the End Modes are merged in: the TAKE of the first clip, the DSK button's
    // request reaching the playout controller, and FTB on and off, in the real program under
    // Xvfb; the controller window's pictures go to the artifacts folder.
    void dskAndFtbInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = artifactsFolder();
        QFile::remove(artifacts + QStringLiteral("/endmodes_dsk_controller.png"));
        const Run run = runEndModes(false, artifacts);
        saveTranscript(artifacts, QStringLiteral("dskftb"), run);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("E2E take onair=Clip1 media=1")),
                 qPrintable(output + playoutLines(run.records)));
        QVERIFY2(output.contains(QStringLiteral("E2E dsk selected=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("E2E dsk enabled=1 ")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("E2E ftb active=1")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("E2E ftb active=0")), run.output.constData());
        const QStringList lines = messages(run.records);
        // Both DSK presses went through the action to the controller's handler.
        const QString firstPress = resultOfRequest(lines, QStringLiteral("ToggleDsk"), QStringLiteral("UI"));
        QVERIFY2(firstPress.contains(QLatin1String("status=Invoked")), qPrintable(firstPress));
        QVERIFY2(findLine(lines, QStringLiteral("TAKE item=1 ")) >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
        const qsizetype black = findLine(lines, QStringLiteral("STATE FTB active= true"));
        QVERIFY2(black >= 0 && findLine(lines, QStringLiteral("STATE FTB active= false"), black) > black,
                 qPrintable(lines.join(QLatin1Char('\n'))));
        for (const char* picture : {"endmodes_Clip1_program.png", "endmodes_dsk_controller.png", "endmodes_ftb_program.png"})
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + QLatin1String(picture)).width() > 600, picture);
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The whole ON AIR chain: Clip1 runs to its end, Next takes
    // Clip2, which plays twice, then Clip3, which stops (OFF AIR); the logo on the DSK and off
    // again; FTB on and off.
    void endModesInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = artifactsFolder();
        const Run run = runEndModes(true, artifacts);
        saveTranscript(artifacts, QStringLiteral("endmodes"), run);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        for (const char* line : {"E2E take onair=Clip1 media=1", "E2E dsk selected=1", "E2E dsk enabled=1 ", "E2E onair=Clip2 reached=1", "E2E onair=Clip3 reached=1",
                                 "E2E offair=1", "E2E dsk on=1", "E2E dsk off=1", "E2E ftb active=1", "E2E ftb active=0"})
            QVERIFY2(output.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QLatin1Char('\n') + output));

        // Clip IDs: 1 to 3 in playlist order, the logo 4.
        const QStringList lines = messages(run.records);
        const QString all = lines.join(QLatin1Char('\n'));
        const qsizetype take = findLine(lines, QStringLiteral("TAKE item=1 "));
        const qsizetype end1 = findLine(lines, QStringLiteral("AUTO PROGRAM completion item=1 "), take);
        const qsizetype to2 = findLine(lines, QStringLiteral("AUTO PROGRAM transition target=2 "), end1);
        const qsizetype repeat = findLine(lines, QStringLiteral("AUTO PROGRAM repeat item=2 "), to2);
        const qsizetype end2 = findLine(lines, QStringLiteral("AUTO PROGRAM completion item=2 "), repeat);
        const qsizetype to3 = findLine(lines, QStringLiteral("AUTO PROGRAM transition target=3 "), end2);
        const qsizetype end3 = findLine(lines, QStringLiteral("AUTO PROGRAM completion item=3 "), to3);
        const qsizetype offAir = findLine(lines, QStringLiteral("OFF AIR item=3"), end3);
        for (const qsizetype step : {take, end1, to2, repeat, end2, to3, end3, offAir})
            QVERIFY2(step >= 0, qPrintable(all));
        // Two passes of Clip2: one repeat, not more.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^AUTO PROGRAM repeat item=2 "))).size(), 1);
        // The logo was shown and taken off again through the DSK action.
        QVERIFY2(resultOfRequest(lines, QStringLiteral("ToggleDsk"), QStringLiteral("UI"), offAir)
                     .contains(QLatin1String("status=Invoked")),
                 qPrintable(all));
        for (const char* picture : {"endmodes_Clip1_program.png", "endmodes_Clip2_program.png", "endmodes_Clip3_program.png",
                                    "endmodes_Clip2_controller.png", "endmodes_dsk_program.png", "endmodes_ftb_program.png"})
            QVERIFY2(!QImage(artifacts + QLatin1Char('/') + QLatin1String(picture)).isNull(), picture);
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    void everyCloseEndsWithOneShutdownRecordLast_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("signal");
        QTest::newRow("File > Exit") << QStringLiteral("menu-exit") << 0;
        QTest::newRow("Ctrl+Q") << QStringLiteral("ctrl-q") << 0;
        QTest::newRow("close button") << QStringLiteral("close-button") << 0;
        QTest::newRow("SIGTERM") << QStringLiteral("signal") << int(SIGTERM);
        QTest::newRow("SIGINT") << QStringLiteral("signal") << int(SIGINT);
        QTest::newRow("terminal closed (SIGHUP)") << QStringLiteral("signal") << int(SIGHUP);
    }

    void everyCloseEndsWithOneShutdownRecordLast()
    {
        QFETCH(QString, scenario);
        QFETCH(int, signal);
        const Run run = runDriver(scenario, false, signal);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY(!run.records.isEmpty());
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(run.records.last().value(QStringLiteral("message")).toString(), QStringLiteral("Shutdown complete"));
        QCOMPARE(run.records.last().value(QStringLiteral("source")).toString(), QStringLiteral("SYSTEM"));
        // The shutdown wrote the previous session before it finished the log.
        QVERIFY(QFileInfo(run.dataFolder + QStringLiteral("/previous-session.json")).isFile());
    }

    // Started under nohup (SIGHUP ignored), the program leaves the hang-up ignored, so it outlives
    // the terminal it was started from; SIGTERM still closes it in order.
    void hangupIgnoredAtStartStaysIgnored()
    {
        nextIgnoresHangup = true;
        QString dispositions;
        const Run run = runDriver(QStringLiteral("signal"), false, 0, {}, [&](QProcess& process, Run& run) {
            QTest::qWaitFor([&] {
                process.waitForReadyRead(100);
                run.output += process.readAllStandardOutput();
                return run.output.contains("READY") || process.state() == QProcess::NotRunning;
            }, 60000);
            dispositions = signalDispositions(process.processId());
            plovis::test::signalIfRunning(process, SIGTERM);
        });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        // Bit 0 is SIGHUP; SIGTERM is caught, proving the handlers were installed by then.
        QCOMPARE(dispositions, QStringLiteral("hup ignored, hup not caught, term caught"));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // A clip cued on the standby deck no longer blocks replacing the playlist: the playout frees
    // it first, and the previous session is restored.
    void restoreOverACuedClipInTheRunningProgram()
    {
        const Run run = runDriver(QStringLiteral("cue-restore"), false);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("RESTORE cued=0 previous=1")), run.output.constData());
        // The demo project is shared by the scenarios, some of which add the program's own
        // playlists to it: the clips restored are what counts.
        QVERIFY2(output.contains(QRegularExpression(QStringLiteral("RESTORE footer=SUCCESS PLAYLIST Restored \\d+ playlist\\(s\\) "
                                                                   "and 2 clip\\(s\\) from the previous session\\."))),
                 run.output.constData());
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // Esc is OFF AIR: the first press asks for a second one, the second within a second goes
    // OFF AIR, with the focus on the list where TAKE left it.
    void escapeTwiceTakesTheClipOffAir()
    {
        const Run run = runDriver(QStringLiteral("take-escape"), false);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("ESC focus=playlistList")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("ESC notice=Press again within 1 second to go OFF AIR.")),
                 run.output.constData());
        const QString lines = playoutLines(run.records);
        QVERIFY2(lines.contains(QRegularExpression(QStringLiteral("TAKE item=1.*\n(.*\n)*OP request id=\\d+ action=OffAir"))),
                 qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral("OFF AIR item=1")), qPrintable(lines));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // File > Settings > ON AIR in the real program under Xvfb, with real pointer input: "Disable
    // the FTB button" ticked there and Close hide the ON AIR panel's FTB button and store the
    // choice; a second Settings while open opens nothing; the mixer and video output requests open
    // their lent pages, and the lent windows stand alone again afterwards. The next start shows
    // the button hidden and the box ticked; started in Japanese, the page speaks Japanese.
    void settingsOnAirPageInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = artifactsFolder();
        const auto check = [](const Run& run, const QStringList& lines) {
            const QString output = QString::fromUtf8(run.output);
            for (const QString& line : lines) {
                if (!output.contains(line))
                    return QString(line + QLatin1Char('\n') + output);
            }
            return QString();
        };
        const Run first = runDriver(QStringLiteral("settings-ftb"), true, 0,
                                    {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts, QStringLiteral("ORVANE_SETTINGS_TICK=1")});
        QFile transcript(artifacts + QStringLiteral("/settings_driver.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write(first.output);
        QVERIFY2(first.exitCode == 0, first.output.constData());
        QString missing = check(first, {
            QStringLiteral("SETTINGS before ftb-panel=1"),
            QStringLiteral("SETTINGS open page=playlist modal=1"),
            QStringLiteral("SETTINGS page=on_air ftb-ticked=1 ftb-text=Disable the FTB button "
                           "status=ON AIR settings are saved automatically. error=0"),
            QStringLiteral("SETTINGS second-open dialogs=1"),
            QStringLiteral("SETTINGS closed shown=1 ftb-panel=0 stored=1 dialogs=0"),
            QStringLiteral("SETTINGS mixer page=audio_channels tab=0 routing-tab=1"),
            QStringLiteral("SETTINGS video page=multi_output lent=1 keystone-entry=1"),
            QStringLiteral("SETTINGS back multi-output=1 channels=1"),
            QStringLiteral("SETTINGS multi-output alone shown=1 top-level=1"),
        });
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QCOMPARE(countShutdownRecords(first.records), 1);
        QCOMPARE(messages(first.records).filter(QStringLiteral("SETTINGS_OPEN_TIMING midiMs=")).size(), 3);
        for (const char* picture : {"settings_onair_ticked.png", "settings_ftb_controller.png", "settings_multioutput.png"})
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + QLatin1String(picture)).width() > 300, picture);

        // The same user folders again: the stored choice from the start.
        const QString home = first.dataFolder.chopped(QStringLiteral("/.local/share/Orvane-Dev").size());
        const QStringList sameHome{QStringLiteral("HOME=") + home, QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share"),
                                   QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache"),
                                   QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config")};
        const Run second = runDriver(QStringLiteral("settings-ftb"), true, 0,
                                     sameHome + QStringList{QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        QVERIFY2(second.exitCode == 0, second.output.constData());
        missing = check(second, {QStringLiteral("SETTINGS before ftb-panel=0"),
                                 QStringLiteral("SETTINGS page=on_air ftb-ticked=1 ftb-text=Disable the FTB button"),
                                 QStringLiteral("SETTINGS closed shown=1 ftb-panel=0 stored=1 dialogs=0")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));

        {
            QSettings ini(first.dataFolder + QStringLiteral("/user.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
            ini.sync();
            QCOMPARE(ini.status(), QSettings::NoError);
        }
        const QString japaneseArtifacts = artifacts + QStringLiteral("/ja");
        QDir().mkpath(japaneseArtifacts);
        const Run japanese = runDriver(QStringLiteral("settings-ftb"), true, 0,
                                       sameHome + QStringList{QStringLiteral("ORVANE_SCREENSHOT_DIR=") + japaneseArtifacts});
        QVERIFY2(japanese.exitCode == 0, japanese.output.constData());
        missing = check(japanese, {QStringLiteral("SETTINGS page=on_air ftb-ticked=1 ftb-text=FTB ボタンを無効にする "
                                                  "status=ON AIR 設定は自動的に保存されます。 error=0")});
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(QImage(japaneseArtifacts + QStringLiteral("/settings_onair_again.png")).width() > 300);
    }

    // File > Settings > Audio OUTPUT in the real program under Xvfb with a private sound server
    // of two sinks and real pointer input: the meter unit VU relabels the ON AIR meters at once;
    // ON AIR device B: a clip taken ON AIR sounds on B while A stays silent. Language & Time >
    // Japanese speaks Japanese in the dialog and the menus. The next start keeps all three.
    void settingsAudioAndLanguageInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        const QString dir = folder.filePath(QStringLiteral("settingsaudio"));
        QVERIFY(QDir().mkpath(dir));
        QVERIFY2(writeToneProject(dir, &error), qPrintable(error));
        const QString saved = project;
        project = dir + QStringLiteral("/Demo.orvane");
        const auto restoreProject = qScopeGuard([&] { project = saved; });
        const QString artifacts = artifactsFolder();
        const QString release = dir + QStringLiteral("/release");
        const QString sinkA = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkA);
        const QString sinkB = QString::fromLatin1(plovis::test::PrivatePulseServer::kSinkB);
        const double toneDb = 20.0 * std::log10(0.25 / std::sqrt(2.0));
        bool heard = false;
        double silentDb = 0.0;
        QString why;
        const QStringList environment{QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                      QStringLiteral("PULSE_SERVER=") + server.serverAddress(),
                                      QStringLiteral("ORVANE_AUDIO_SINK=") + sinkB};
        const Run first = runDriver(
            QStringLiteral("settings-audio"), true, 0, environment + QStringList{QStringLiteral("ORVANE_DRIVER_RELEASE=") + release},
            [&](QProcess& process, Run& output) {
                if (waitForOutput(process, output, QStringLiteral("AUDIOSET on-air"), 150000)) {
                    heard = plovis::test::waitForTone(server, sinkB, toneDb, 30000, &why);
                    plovis::test::PulseMonitorRecorder silent(server);
                    if (silent.start(sinkA)) {
                        QTest::qWait(1500);
                        silentDb = plovis::test::rmsDbfs(silent.stop(), 2, 0);
                    }
                }
                QFile(release).open(QIODevice::WriteOnly);
            });
        QFile transcript(artifacts + QStringLiteral("/settings_audio_driver.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write(first.output);
        QVERIFY2(first.exitCode == 0, first.output.constData());
        const QString output = QString::fromUtf8(first.output);
        for (const QString& line : {QStringLiteral("AUDIOSET page=1 unit=VU meters-before=dBFS meters=VU"),
                                    QStringLiteral("AUDIOSET device listed=1 chosen=1 text=") + QLatin1String(plovis::test::PrivatePulseServer::kSinkBName),
                                    QStringLiteral("AUDIOSET stored unit=6 device=") + sinkB, QStringLiteral("AUDIOSET on-air"),
                                    QStringLiteral("AUDIOSET language chosen=1 title=設定 menu=ファイル(&F)")})
            QVERIFY2(output.contains(line), qPrintable(line + QLatin1Char('\n') + output));
        QVERIFY2(heard, qPrintable(why));
        QVERIFY2(silentDb < -60.0, qPrintable(QString::number(silentDb)));
        for (const char* picture : {"settings_audio_vu_screen.png", "settings_audio_page.png", "settings_japanese_screen.png"})
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + QLatin1String(picture)).width() > 300, picture);
        QCOMPARE(countShutdownRecords(first.records), 1);
        {
            QSettings ini(first.dataFolder + QStringLiteral("/user.ini"), QSettings::IniFormat);
            QCOMPARE(ini.value(QStringLiteral("audio/programOutputDeviceId")).toString(), sinkB);
            QCOMPARE(ini.value(QStringLiteral("audio/meterUnit")).toInt(), 6);
            QCOMPARE(ini.value(QStringLiteral("ui/language")).toString(), QStringLiteral("ja"));
        }

        // The same user folders again: everything chosen comes back.
        const QString home = first.dataFolder.chopped(QStringLiteral("/.local/share/Orvane-Dev").size());
        const QStringList sameHome{QStringLiteral("HOME=") + home, QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share"),
                                   QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache"),
                                   QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config")};
        const Run second = runDriver(QStringLiteral("settings-audio"), true, 0,
                                     sameHome + environment + QStringList{QStringLiteral("ORVANE_SETTINGS_AGAIN=1")});
        QVERIFY2(second.exitCode == 0, second.output.constData());
        const QString again = QStringLiteral("AUDIOSET again unit=VU device=") + sinkB + QStringLiteral(" meters=VU title=設定 menu=ファイル(&F)");
        QVERIFY2(QString::fromUtf8(second.output).contains(again), qPrintable(again + QLatin1Char('\n') + QString::fromUtf8(second.output)));
    }

    // Settings > Keystone in the real program under Xvfb, with real pointer input: the program
    // screen's top-left corner dragged in the editor; the program window, captured from the X
    // server, shows the keystone kernel's test pattern for those corners (within 1 per channel
    // where no controller window covers it); OK stores it; a second drag and Cancel keep the
    // first, and the output shows the first keystone again when the editor opens once more.
    void settingsKeystoneInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = artifactsFolder();
        const Run run = runDriver(QStringLiteral("settings-keystone"), true, 0, {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        QFile transcript(artifacts + QStringLiteral("/keystone_driver.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("KEYSTONE page=keystone edit=1")), run.output.constData());
        const QRegularExpression pass(QStringLiteral("KEYSTONE (first|second|again) corners=(\\S+) worst=(\\d+) compared-enough=1"));
        QMap<QString, QString> corners;
        for (auto it = pass.globalMatch(output); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            QVERIFY2(match.captured(3).toInt() <= 1, qPrintable(match.captured(0)));
            corners.insert(match.captured(1), match.captured(2));
        }
        QCOMPARE(corners.size(), 3);
        QVERIFY(corners.value(QStringLiteral("first")) != QStringLiteral("0.0000,0.0000,1.0000,0.0000,1.0000,1.0000,0.0000,1.0000"));
        QVERIFY(corners.value(QStringLiteral("second")) != corners.value(QStringLiteral("first")));
        QCOMPARE(corners.value(QStringLiteral("again")), corners.value(QStringLiteral("first")));
        for (const char* step : {"first", "second", "again"}) {
            QVERIFY2(output.contains(QStringLiteral("KEYSTONE %1 stored=%2").arg(QLatin1String(step), corners.value(QStringLiteral("first")))),
                     run.output.constData());
        }
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The system asks the program to close while the settings dialog is open: the dialog goes,
    // the lent windows are given back, and the shutdown runs once.
    void aSignalWhileTheSettingsAreOpenGivesTheWindowsBack()
    {
        const Run run = runDriver(QStringLiteral("settings-signal"), false, SIGTERM);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("SETTINGS open page=keystone")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("SETTINGS after-signal multi-output=back")), run.output.constData());
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The system asking to close while a clip is ON AIR and the project has unsaved changes: no
    // question waits for an answer; the playout stops before the log's last record.
    void aSignalDuringOnAirClosesInOrderWithoutQuestions()
    {
        // Offscreen: under xvfb-run the signal would reach the wrapper, not the program.
        const Run run = runDriver(QStringLiteral("take-signal"), false, SIGTERM);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(output.contains(QStringLiteral("TAKE unsaved title=Orvane Controller — Demo *")), run.output.constData());
        QStringList messages;
        for (const QJsonObject& record : run.records)
            messages.append(record.value(QStringLiteral("message")).toString());
        const qsizetype take = messages.indexOf(QRegularExpression(QStringLiteral("TAKE item=.*")));
        const qsizetype close = messages.indexOf(QStringLiteral("SHUTDOWN close requested by the system"));
        const qsizetype stopped = messages.indexOf(QStringLiteral("SHUTDOWN playout stopped"));
        QVERIFY2(take >= 0 && close > take, qPrintable(messages.join(QLatin1Char('\n'))));
        QVERIFY2(stopped > close, qPrintable(messages.join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(messages.last(), QStringLiteral("Shutdown complete"));
        QVERIFY(QFileInfo(run.dataFolder + QStringLiteral("/previous-session.json")).isFile());
    }

    // A 20000x20000 PNG dropped on the playlist in the real program under Xvfb: the import
    // refuses it from its header with the decks' text, adds no row, and the program's memory
    // never holds the decoded picture.
    void hugePictureRefusedAtImportInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = freshArtifacts({QStringLiteral("huge_picture_refused.png")});
        const Run run = runDriver(QStringLiteral("huge-picture"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        QVERIFY2(run.exitCode == 0, run.output.constData());
        static const QRegularExpression line(QStringLiteral("HUGE reported=1 rows=(\\d+) -> (\\d+) footer=(.+)"));
        const QRegularExpressionMatch match = line.match(QString::fromUtf8(run.output));
        QVERIFY2(match.hasMatch(), run.output.constData());
        QCOMPARE(match.captured(1), match.captured(2));
        const QStringList lines = messages(run.records);
        const QStringList notices = lines.filter(QStringLiteral("huge.png: "));
        QVERIFY2(!notices.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(notices.first().contains(QStringLiteral("20000")), qPrintable(notices.first()));
        QVERIFY(QFileInfo(artifacts + QStringLiteral("/huge_picture_refused.png")).isFile());
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    void disguisedHugePictureRefusedAtImportAndTakeInTheRunningProgram_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // empty: a Motion-JPEG AVI made here
        QTest::addColumn<bool>("still");
        const QByteArray jpegBehindMetadata = plovis::test::jpegBehindMetadata(20000, 20000, 300 * 1024);
        QTest::newRow("PNG behind an ID3 tag") << QStringLiteral("disguised.mp3")
                                               << plovis::test::behindId3Tag(plovis::test::decodablePng(20000, 20000))
                                               << true;
        QTest::newRow("SVG after 64 blanks behind an ID3 tag")
            << QStringLiteral("disguised-svg.mp3")
            << plovis::test::behindId3Tag(plovis::test::svgWithStatedSize(20000, 20000, 64)) << true;
        QTest::newRow("JPEG after 300 KiB of metadata behind an ID3 tag")
            << QStringLiteral("disguised-jpeg.mp3") << plovis::test::behindId3Tag(jpegBehindMetadata) << true;
        QTest::newRow("Motion-JPEG AVI stating 640x480") << QStringLiteral("motion.avi") << QByteArray() << false;
    }

    // A 20000x20000 picture the header check cannot see (behind an ID3 tag, "audio/mpeg" to a
    // sniffer; its root or frame header behind blanks or metadata; the frames of a Motion-JPEG
    // AVI whose header states 640x480) in the real program under Xvfb: dropped on the playlist it
    // is refused with the plain picture's text and adds no row; as a clip of the project its
    // TAKE is refused the same way at the cue, nothing goes ON AIR, and the program's peak
    // memory stays far from the 1.6 GB the decoded picture would take.
    void disguisedHugePictureRefusedAtImportAndTakeInTheRunningProgram()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, still);
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("disguised"));
        QVERIFY(QDir().mkpath(dir));
        const QString picture = dir + QLatin1Char('/') + name;
        if (content.isEmpty()) {
            const QByteArray frame = plovis::test::pictureWithStatedSize(QStringLiteral("jpeg-progressive"), 20000, 20000);
            QString why;
            QVERIFY2(plovis::test::generatePictureAvi(picture, QStringLiteral("image/jpeg"), QSize(640, 480), {frame, frame, frame}, &why),
                     qPrintable(why));
        } else {
            QFile file(picture);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        PlaylistDocument document = oneClipDocument(picture);
        PlaylistItem& clip = document.items.first();
        clip.displayName = QStringLiteral("Disguised");
        if (still) {
            clip.mediaType = PlaylistMediaType::StillImage;
            clip.settings.outPointMs = 5000;
        }
        QString error;
        const QString saved = project;
        project = dir + QStringLiteral("/Demo.orvane");
        const auto restore = qScopeGuard([&] { project = saved; });
        QVERIFY2(writePlaylistFile(project, document, &error), qPrintable(error));

        const QString artifacts =
            freshArtifacts({QStringLiteral("disguised_picture_import.png"), QStringLiteral("disguised_picture_take.png")});
        const Run run = runDriver(QStringLiteral("disguised-picture"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                   QStringLiteral("ORVANE_DISGUISED_FILE=") + picture});
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        static const QRegularExpression imported(
            QStringLiteral("DISGUISED import reported=1 rows=(\\d+) -> (\\d+) footer=(.*) peakMiB=(-?\\d+)"));
        static const QRegularExpression taken(QStringLiteral("DISGUISED take cue=(\\d+) onair=(\\d+) footer=(.*) peakMiB=(-?\\d+)"));
        const QRegularExpressionMatch import = imported.match(output);
        const QRegularExpressionMatch take = taken.match(output);
        QVERIFY2(import.hasMatch() && take.hasMatch(), run.output.constData());
        // The report lines, with the program's peak resident memory after each step.
        qInfo("%s", qPrintable(import.captured(0)));
        qInfo("%s", qPrintable(take.captured(0)));
        QCOMPARE(import.captured(1), import.captured(2));
        QCOMPARE(take.captured(1).toInt(), int(PlaylistCueState::Failed));
        QCOMPARE(take.captured(2), QStringLiteral("0"));
        const QString refusal = QStringLiteral("The picture is too large to play (20000 x 20000 pixels; at most 16384 "
                                               "pixels a side and 64 megapixels).");
        const QStringList lines = messages(run.records);
        QVERIFY2(!lines.filter(name + QStringLiteral(": ") + refusal).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(!lines.filter(QStringLiteral("CUE failed item=%1 error=").arg(clip.id) + refusal).isEmpty(),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(!lines.filter(QStringLiteral("NOTICE PLAYLIST PREPARATION ERROR ") + refusal).isEmpty(),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(take.captured(3).contains(QStringLiteral("PREPARATION ERROR")), qPrintable(take.captured(0)));
        // The decoded picture alone would be 400 MB as grey (1.6 GB as BGRA) on top of the
        // program's own hundred-odd MB.
        QVERIFY(import.captured(4).toLongLong() > 0);
        QVERIFY2(take.captured(4).toLongLong() < 512, qPrintable(take.captured(0)));
        QVERIFY(QFileInfo(artifacts + QStringLiteral("/disguised_picture_take.png")).isFile());
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    void largeVideoPlaysWithinTheMemoryBoundInTheRunningProgram_data()
    {
        QTest::addColumn<QString>("pictures"); // raw pictures for the encoder
        QTest::addColumn<QString>("encoder");  // encoder and parser
        QTest::addColumn<QString>("muxer");
        QTest::addColumn<QSize>("stated");     // the size a WebM file states; invalid: as encoded
        QTest::addColumn<QString>("refusal");  // empty: the clip plays
        QTest::addColumn<int>("takeBoundMiB"); // peak after six seconds ON AIR
        QTest::addColumn<int>("importBoundMiB"); // peak after the import
        const QString square = QStringLiteral("width=8192,height=8192,format=I420");
        QTest::newRow("H.264 8192x8192")
            << square + QStringLiteral(",framerate=25/1 num-buffers=150")
            << plovis::test::h264EncoderDescription(25, QStringLiteral("I420"), QStringLiteral("bitrate=100"))
            << QStringLiteral("mp4mux") << QSize() << QString() << 2048 << 2048;
        const QString x265 = QStringLiteral("x265enc speed-preset=ultrafast tune=zerolatency bitrate=100 key-int-max=10 "
                                            "option-string=\"ref=%1\" ! h265parse");
        // A decoded picture buffer of 3 pictures: a decoder on one thread keeps 7 of them (672
        // MiB) and about 190 MiB of its own tables. After the TAKE the ON AIR deck's decoder
        // holds them (no standby is cued: the selection stays on the ON AIR clip) beside the
        // background decoder of the same file's thumbnail. 1719-1956 MiB measured.
        // Two pictures a second keep the encode of 8192x8192 short on a loaded machine.
        QTest::newRow("HEVC 8192x8192") << square + QStringLiteral(",framerate=2/1 num-buffers=16") << x265.arg(1)
                                        << QStringLiteral("mp4mux") << QSize() << QString() << 2176 << 2048;
        // A buffer of 9 pictures: about 25 of them, 2.4 GB, on one thread.
        QTest::newRow("HEVC 8192x8192 buffering 9 pictures")
            << square + QStringLiteral(",framerate=5/1 num-buffers=10") << x265.arg(8) << QStringLiteral("mp4mux") << QSize()
            << QStringLiteral("The video is too large to play (8192 x 8192 pixels, 96 MiB a decoded picture; at most "
                              "1024 MiB of decoded pictures).")
            << 512 << 2048;
        // AV1 4:4:4 (75 MiB a picture): libaom keeps about 14 of them, 1 GiB a stream, on its one
        // thread, which no thread property lowers.
        QTest::newRow("AV1 5120x5120 4:4:4")
            << QStringLiteral("width=5120,height=5120,format=Y444,framerate=25/1 num-buffers=10")
            << QStringLiteral("av1enc usage-profile=realtime cpu-used=10 keyframe-max-dist=10 target-bitrate=100 ! av1parse")
            << QStringLiteral("mp4mux") << QSize()
            << QStringLiteral("The video is too large to play (5120 x 5120 pixels, 75 MiB a decoded picture; at most "
                              "1024 MiB of decoded pictures).")
            << 512 << 2048;
        const QString vp9 =
            QStringLiteral("vp9enc deadline=1 cpu-used=8 lag-in-frames=0 target-bitrate=100000 keyframe-max-dist=10");
        // VP9 4:2:0 (24 MiB a picture): the decks' libvpx keeps about ten, the thumbnail's runs
        // one thread.
        QTest::newRow("VP9 4096x4096")
            << QStringLiteral("width=4096,height=4096,format=I420,framerate=5/1 num-buffers=40") << vp9
            << QStringLiteral("webmmux") << QSize() << QString() << 1024 << 2048;
        // VP9 4:4:4 (108 MiB a picture) whose container states 64x64, which the parser passes on:
        // libvpx would keep about ten of them. The frame header tells the size before the decoder
        // makes a picture (it made two and more before its output told it: about 570 MiB), so
        // the refused stream costs no picture of that size.
        QTest::newRow("VP9 6144x6144 4:4:4 stated 64x64")
            << QStringLiteral("width=6144,height=6144,format=Y444,framerate=5/1 num-buffers=25") << vp9
            << QStringLiteral("webmmux") << QSize(64, 64)
            << QStringLiteral("The video is too large to play (6144 x 6144 pixels, 108 MiB a decoded picture; at most "
                              "1024 MiB of decoded pictures).")
            << 320 << 320;
        // The same lie in VP8 (54 MiB a picture; libvpx's threads one a core would pass the bound).
        // The thumbnail's one thread decodes it within the bound, as it would the honest file, at
        // times before the import ends: up to about 700 MiB at either step.
        QTest::newRow("VP8 6144x6144 stated 64x64")
            << QStringLiteral("width=6144,height=6144,format=I420,framerate=5/1 num-buffers=25")
            << QStringLiteral("vp8enc deadline=1 cpu-used=16 target-bitrate=100000 keyframe-max-dist=10")
            << QStringLiteral("webmmux") << QSize(64, 64)
            << QStringLiteral("The video is too large to play (6144 x 6144 pixels, 54 MiB a decoded picture; at most "
                              "1024 MiB of decoded pictures).")
            << 1024 << 1024;
    }

    // A small H.264, HEVC, AV1 or VP9 file of large pictures (within the picture limit) in the
    // real program under Xvfb: imported, cued and six seconds ON AIR, the peak
    // memory stays within a few of the largest allowed pictures (a frame thread a core took
    // 3.5 GB at the import and over 6 GB within 6 s of TAKE); a stream whose decoder would keep
    // more is refused at the import and at the cue with the video's own text.
    void largeVideoPlaysWithinTheMemoryBoundInTheRunningProgram()
    {
        QFETCH(QString, pictures);
        QFETCH(QString, encoder);
        QFETCH(QString, muxer);
        QFETCH(QSize, stated);
        QFETCH(QString, refusal);
        QFETCH(int, takeBoundMiB);
        QFETCH(int, importBoundMiB);
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("large-video"));
        QVERIFY(QDir().mkpath(dir));
        const QString name = muxer == QLatin1String("webmmux") ? QStringLiteral("large.webm") : QStringLiteral("large.mp4");
        const QString video = dir + QLatin1Char('/') + name;
        QString error;
        const QStringList raw = pictures.split(QLatin1Char(' '));
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("videotestsrc pattern=black %1 ! video/x-raw,%2 ! videoconvert ! %3 ! %4 ! "
                                    "filesink location=\"%5\"")
                         .arg(raw.value(1), raw.value(0), encoder, muxer, video),
                     {}, &error, 900),
                 qPrintable(error));
        if (stated.isValid()) {
            const QStringList fields = raw.value(0).split(QLatin1Char(','));
            const auto field = [&](const QString& key) {
                return fields.filter(key + QLatin1Char('=')).value(0).section(QLatin1Char('='), 1).toInt();
            };
            QVERIFY(plovis::test::restateWebmPictureSize(
                video, QSize(field(QStringLiteral("width")), field(QStringLiteral("height"))), stated));
        }
        PlaylistDocument document = oneClipDocument(video);
        document.items.first().displayName = QStringLiteral("Large");
        const quint64 clipId = document.items.first().id;
        const QString saved = project;
        project = dir + QStringLiteral("/Demo.orvane");
        const auto restore = qScopeGuard([&] { project = saved; });
        QVERIFY2(writePlaylistFile(project, document, &error), qPrintable(error));

        // The window after the TAKE, for a person to check (the last row's stays).
        const QString artifacts = freshArtifacts({QStringLiteral("large_video_take.png")});
        const Run run = runDriver(QStringLiteral("large-video"), true, 0,
                                  {QStringLiteral("ORVANE_LARGE_VIDEO=") + video,
                                   QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const QString output = QString::fromUtf8(run.output);
        static const QRegularExpression imported(
            QStringLiteral("LARGEVIDEO import done=(\\d) rows=(\\d+) -> (\\d+) peakMiB=(-?\\d+)"));
        static const QRegularExpression taken(
            QStringLiteral("LARGEVIDEO take cue=(\\d+) onair=(\\d) footer=(.*) peakMiB=(-?\\d+)"));
        const QRegularExpressionMatch import = imported.match(output);
        const QRegularExpressionMatch take = taken.match(output);
        QVERIFY2(import.hasMatch() && take.hasMatch(), run.output.constData());
        // The report lines, with the program's peak resident memory after each step.
        qInfo("%s: %s", QTest::currentDataTag(), qPrintable(import.captured(0)));
        qInfo("%s: %s", QTest::currentDataTag(), qPrintable(take.captured(0)));
        QCOMPARE(import.captured(1), QStringLiteral("1"));
        if (refusal.isEmpty()) {
            QCOMPARE(import.captured(3).toInt(), import.captured(2).toInt() + 1);
            QCOMPARE(take.captured(1).toInt(), int(PlaylistCueState::Ready));
            QCOMPARE(take.captured(2), QStringLiteral("1"));
        } else {
            QCOMPARE(import.captured(3), import.captured(2));
            QCOMPARE(take.captured(1).toInt(), int(PlaylistCueState::Failed));
            QCOMPARE(take.captured(2), QStringLiteral("0"));
            const QStringList lines = messages(run.records);
            QVERIFY2(!lines.filter(name + QStringLiteral(": ") + refusal).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
            QVERIFY2(!lines.filter(QStringLiteral("CUE failed item=%1 error=").arg(clipId) + refusal).isEmpty(),
                     qPrintable(lines.join(QLatin1Char('\n'))));
        }
        // Each stream's decoder keeps at most 1 GiB of decoded pictures (here one frame thread,
        // about 550 MB for H.264, 900 MB for HEVC). Several run at once: the import's probe beside
        // the thumbnail's, and after the TAKE the ON AIR deck's beside a thumbnail still being
        // made. Nothing else holds a picture of the whole size: the decks convert it straight to
        // the output's size, the thumbnail scales it before converting it. A refused stream
        // decodes nothing.
        QVERIFY2(import.captured(4).toLongLong() > 0 && import.captured(4).toLongLong() < importBoundMiB,
                 qPrintable(import.captured(0)));
        QVERIFY2(take.captured(4).toLongLong() < takeBoundMiB, qPrintable(take.captured(0)));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // A hostile panel floods key reports at about 200000 a second (keys without an action): the
    // program's memory stays bounded while it reads them and it still ends within 2 s of SIGTERM.
    void streamDeckInputFloodThenSigterm()
    {
        using plovis::streamDeck::SimulatedStreamDeck;
        constexpr int kXl = 3;
        plovis::platform::SimulatedHidBus bus;
        auto xl = std::make_shared<SimulatedStreamDeck>(kXl);
        bus.plug(xl->nodeSpec(QStringLiteral("sim/xl"), xl));
        const QString socketPath = folder.filePath(QStringLiteral("hid-flood-%1.sock").arg(runCounter + 1));
        plovis::platform::HidSocketServer server(bus);
        QString error;
        QVERIFY2(server.start(socketPath, &error), qPrintable(error));
        prepareHome = enableStreamDeckIn;
        const auto cleanup = qScopeGuard([this] { prepareHome = {}; });
        // Two keys the default page leaves without an action, so the flood only exercises input.
        const QJsonArray page = streamDeckLayoutFor(defaultStreamDeckConfig(), kXl)
                                    .value(QStringLiteral("pages")).toArray().at(0).toArray();
        QList<int> idle;
        for (int key = 0; key < streamDeckFamily(kXl).keyCount && idle.size() < 2; ++key) {
            if (page.at(key).toString(QStringLiteral("None")) == QLatin1String("None"))
                idle.append(key);
        }
        QVERIFY2(idle.size() == 2, "the default XL page has no two keys without an action");

        const auto statusField = [](qint64 pid, const QByteArray& field) -> qint64 {
            QFile status(QStringLiteral("/proc/%1/status").arg(pid));
            if (!status.open(QIODevice::ReadOnly))
                return -1;
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith(field + ':'))
                    return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
            }
            return -1;
        };
        ReportFlooder flood;
        bool opened = false;
        qint64 rssBefore = -1;
        qint64 rssDuring = -1;
        qint64 peak = -1;
        qint64 threads = -1;
        qint64 endedMs = -1;
        double loadAtSignal = 0.0;
        const Run run = runDriver(
            QStringLiteral("signal"), false, 0, {QStringLiteral("ORVANE_HID_SOCKET=") + socketPath},
            [&](QProcess& process, Run& run) {
                opened = waitForOutput(process, run, QStringLiteral("READY"), 60000)
                    && QTest::qWaitFor([&] { return xl->resetCount() >= 1; }, 60000);
                if (!opened)
                    return;
                const qint64 pid = process.processId();
                rssBefore = statusField(pid, "VmRSS");
                flood.thread = std::thread([&] {
                    const QByteArray reports[2] = {xl->keysReport({idle.at(0)}), xl->keysReport({idle.at(1)})};
                    while (!flood.stop) {
                        for (int i = 0; i < 1000; ++i)
                            bus.sendInput(QStringLiteral("sim/xl"), reports[i % 2]);
                        flood.sent += 1000;
                        std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                });
                QTest::qWaitFor([&] { return flood.sent.load() >= 600000; }, 60000);
                rssDuring = statusField(pid, "VmRSS");
                peak = statusField(pid, "VmHWM");
                threads = statusField(pid, "Threads");
                double load[1] = {0.0};
                if (::getloadavg(load, 1) == 1)
                    loadAtSignal = load[0];
                QElapsedTimer clock;
                clock.start();
                ::kill(pid_t(pid), SIGTERM);
                if (process.waitForFinished(30000))
                    endedMs = clock.elapsed();
                flood.finish();
            });
        QVERIFY2(opened, run.output.constData());
        qInfo("Stream Deck flood: %lld reports sent; program RSS %lld KiB before, %lld KiB during (peak %lld KiB), "
              "%lld threads; ended %lld ms after SIGTERM",
              flood.sent.load(), rssBefore, rssDuring, peak, threads, endedMs);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        // 2 s where the program has a core to itself; a machine loaded to several times its cores
        // gives it that share of the time, so the bound grows with the load seen at the signal.
        const double loadShare = std::max(1.0, loadAtSignal / double(std::max(1, QThread::idealThreadCount())));
        const qint64 limitMs = qint64(2000 * loadShare);
        QVERIFY2(endedMs >= 0 && endedMs < limitMs,
                 qPrintable(QStringLiteral("ended %1 ms after SIGTERM (limit %2 ms at load %3)")
                                .arg(endedMs)
                                .arg(limitMs)
                                .arg(loadAtSignal)));
        QVERIFY2(rssDuring - rssBefore < 256 * 1024, qPrintable(QStringLiteral("grew %1 KiB").arg(rssDuring - rssBefore)));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // Every key action of a simulated XL, in random key states as fast as the socket takes them,
    // for ORVANE_KEYFLOOD_SECONDS (20 by default; several minutes by hand): cueing, TAKE, OFF AIR,
    // EDIT loads and transport, DSK and FTB run over each other on every player. The program
    // stays alive, and afterwards its players come back to a known state: cued, taken ON AIR,
    // loaded into EDIT and playing there, OFF AIR. Then SIGTERM ends it with exit code 0.
    void streamDeckKeyFloodRunsEveryAction()
    {
        using plovis::streamDeck::SimulatedStreamDeck;
        constexpr int kXl = 3;
        const StreamDeckFamily& family = streamDeckFamily(kXl);
        // Actions that would end the run or leave it waiting on a window: the flood is about the
        // players, not the dialogs.
        const QStringList excluded{QStringLiteral("None"), QStringLiteral("PagePrevious"), QStringLiteral("PageNext"),
                                   QStringLiteral("AddFile"), QStringLiteral("Exit"), QStringLiteral("OpenSettings"),
                                   QStringLiteral("OpenNominalEq"), QStringLiteral("OpenItemEq"),
                                   QStringLiteral("OpenMasterEq"), QStringLiteral("PlaylistClear"),
                                   QStringLiteral("PlaylistDelete"), QStringLiteral("RemoveSelectedItem"),
                                   QStringLiteral("DuplicateSelectedItem")};
        QStringList actions;
        for (const QString& id : streamDeckKeyActionIds()) {
            if (!excluded.contains(id))
                actions << id;
        }
        QVERIFY2(actions.contains(QStringLiteral("LoadEdit")) && actions.contains(QStringLiteral("TakeOnAir")),
                 qPrintable(actions.join(QLatin1Char(' '))));
        QJsonArray pages;
        for (qsizetype next = 0; next < actions.size();) {
            QJsonArray page{QStringLiteral("PagePrevious"), QStringLiteral("PageNext")};
            while (page.size() < family.keyCount)
                page.append(next < actions.size() ? actions.at(next++) : QStringLiteral("None"));
            pages.append(page);
        }
        QJsonObject config = defaultStreamDeckConfig();
        config.insert(QStringLiteral("enabled"), true);
        config.insert(QStringLiteral("layouts"),
                      QJsonObject{{QLatin1String(family.id), QJsonObject{{QStringLiteral("pages"), pages}}}});
        QCOMPARE(normalizeStreamDeckConfig(config), QString());

        ServedStreamDeck served(kXl, QStringLiteral("sim/xl"),
                                folder.filePath(QStringLiteral("hid-keyflood-%1.sock").arg(runCounter + 1)));
        QVERIFY2(served.listening, qPrintable(served.error));
        const std::shared_ptr<SimulatedStreamDeck>& xl = served.deck;
        prepareHome = [config](const QString& home) {
            QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("streamDeck/control"), config.toVariantMap());
        };
        const auto cleanup = qScopeGuard([this] { prepareHome = {}; });

        const int seconds = std::max(1, qEnvironmentVariableIntValue("ORVANE_KEYFLOOD_SECONDS") > 0
                                            ? qEnvironmentVariableIntValue("ORVANE_KEYFLOOD_SECONDS")
                                            : 20);
        const quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
        ReportFlooder flood;
        bool opened = false;
        bool alive = false;
        bool known = false;
        const Run run = runDriver(
            QStringLiteral("keyflood"), false, 0, {QStringLiteral("ORVANE_HID_SOCKET=") + served.socket},
            [&](QProcess& process, Run& run) {
                opened = waitForOutput(process, run, QStringLiteral("READY"), 60000)
                    && QTest::qWaitFor([&] { return xl->resetCount() >= 1; }, 60000);
                if (!opened)
                    return;
                flood.thread = std::thread([&] {
                    std::mt19937 random(seed);
                    while (!flood.stop) {
                        for (int i = 0; i < 100; ++i) {
                            QList<int> pressed;
                            const quint32 bits = random();
                            for (int key = 0; key < family.keyCount; ++key) {
                                if (bits & (1u << key))
                                    pressed << key;
                            }
                            served.bus.sendInput(served.node, xl->keysReport(pressed));
                        }
                        flood.sent += 100;
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                });
                QElapsedTimer flooding;
                flooding.start();
                while (flooding.elapsed() < qint64(seconds) * 1000 && process.state() == QProcess::Running) {
                    process.waitForReadyRead(200);
                    run.output += process.readAllStandardOutput();
                }
                flood.finish();
                alive = process.state() == QProcess::Running;
                QFile marker(folder.filePath(QStringLiteral("home-%1/flood-done").arg(runCounter)));
                marker.open(QIODevice::WriteOnly);
                marker.close();
                known = waitForOutput(process, run, QStringLiteral("KEYFLOOD done"), 240000);
                plovis::test::signalIfRunning(process, SIGTERM);
            });
        qInfo("Stream Deck key flood: %lld reports in %d s (seed %u)", flood.sent.load(), seconds, seed);
        for (const QByteArray& line : run.output.split('\n')) {
            if (line.startsWith("KEYFLOOD"))
                qInfo("%s", line.constData());
        }
        if (!run.output.contains("KEYFLOOD known cued=1 taken=1 edit=1 editPlay=1 offair=1")) {
            // What the players said last, for the person reading the failure.
            const QStringList lines = messages(run.records).filter(QRegularExpression(QStringLiteral("EDIT|CUE|DSK|GST_BUS|TAKE")));
            for (const QString& line : lines.mid(std::max<qsizetype>(0, lines.size() - 40)))
                qInfo("%s", qPrintable(line.left(300)));
        }
        QVERIFY2(opened, run.output.constData());
        QVERIFY2(alive, run.output.constData());
        QVERIFY2(known, run.output.constData());
        QVERIFY2(run.output.contains("KEYFLOOD settled cue=1"), run.output.constData());
        QVERIFY2(run.output.contains("KEYFLOOD cleared offair=1 dsk=1 ftb=1"), run.output.constData());
        QVERIFY2(run.output.contains("KEYFLOOD known cued=1 taken=1 edit=1 editPlay=1 offair=1"), run.output.constData());
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // Stream Deck control in the real program under Xvfb, with an XL and a "plus" simulated in
    // this process and served over a socket: the XL shows the default page exactly as the tiles
    // render it, its TAKE key takes the selected clip ON AIR with the source "STREAMDECK" and
    // turns red, the plus's master dial moves the master fader, and SIGTERM stops the panels
    // before the one "Shutdown complete".
    void streamDeckPanelsInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        using plovis::streamDeck::SimulatedStreamDeck;
        constexpr int kXl = 3;
        constexpr int kPlus = 4;
        plovis::platform::SimulatedHidBus bus;
        auto xl = std::make_shared<SimulatedStreamDeck>(kXl);
        auto plus = std::make_shared<SimulatedStreamDeck>(kPlus);
        bus.plug(xl->nodeSpec(QStringLiteral("sim/xl"), xl));
        bus.plug(plus->nodeSpec(QStringLiteral("sim/plus"), plus));
        const QString socketPath = folder.filePath(QStringLiteral("hid-%1.sock").arg(runCounter + 1));
        plovis::platform::HidSocketServer server(bus);
        QString error;
        QVERIFY2(server.start(socketPath, &error), qPrintable(error));
        prepareHome = enableStreamDeckIn;
        const auto cleanup = qScopeGuard([this] { prepareHome = {}; });

        // The program shows the English action names; the tiles here must use the same texts.
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        const auto removeTranslator = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
        const StreamDeckFamily& family = streamDeckFamily(kXl);
        const QJsonArray page = streamDeckLayoutFor(defaultStreamDeckConfig(), kXl)
                                    .value(QStringLiteral("pages")).toArray().at(0).toArray();
        const int pageCount = int(streamDeckLayoutFor(defaultStreamDeckConfig(), kXl).value(QStringLiteral("pages")).toArray().size());
        QStringList mismatched;
        bool painted = false;
        bool turnedRed = false;
        const Run run = runDriver(
            QStringLiteral("streamdeck"), true, 0,
            {QStringLiteral("ORVANE_HID_SOCKET=") + socketPath}, [&](QProcess& process, Run& run) {
                painted = QTest::qWaitFor([&] {
                    process.waitForReadyRead(50);
                    run.output += process.readAllStandardOutput();
                    for (int key = 0; key < family.keyCount; ++key) {
                        if (xl->completedKeyImages(key) == 0)
                            return false;
                    }
                    return true;
                }, 90000);
                // Nothing is selected or ON AIR yet: the panel shows the default state.
                for (int key = 0; painted && key < family.keyCount; ++key) {
                    const QImage tile = plovis::streamDeck::renderKeyTile(
                        page.at(key).toString(QStringLiteral("None")), plovis::streamDeck::DeckState{},
                        {0, pageCount}, family.keyImageSize);
                    if (xl->keyImageBytes(key) != encodeKeyImage(family, tile))
                        mismatched.append(QString::number(key));
                }
                // The run's HOME (runDriver has counted it): the driver goes on once the marker is there.
                QFile marker(folder.filePath(QStringLiteral("home-%1/deck-go").arg(runCounter)));
                if (!marker.open(QIODevice::WriteOnly))
                    return;
                marker.close();
                if (!waitForOutput(process, run, QStringLiteral("DECK selected"), 60000))
                    return;
                const int takeImages = xl->completedKeyImages(0);
                bus.sendInput(QStringLiteral("sim/xl"), xl->keysReport({0}));
                bus.sendInput(QStringLiteral("sim/xl"), xl->keysReport({}));
                if (!waitForOutput(process, run, QStringLiteral("DECK onair=1"), 30000))
                    return;
                turnedRed = QTest::qWaitFor([&] {
                    if (xl->completedKeyImages(0) <= takeImages)
                        return false;
                    const QImage tile = xl->keyImage(0);
                    const QColor corner = tile.pixelColor(4, tile.height() / 2);
                    return corner.red() > 150 && corner.green() < 90 && corner.blue() < 90;
                }, 10000);
                bus.sendInput(QStringLiteral("sim/plus"), plus->dialTurnReport(1, 2));
                if (!waitForOutput(process, run, QStringLiteral("READY"), 30000))
                    return;
                const qsizetype at = run.output.indexOf("DECK pid=");
                const qint64 pid = run.output.mid(at + 9, run.output.indexOf('\n', at) - at - 9).trimmed().toLongLong();
                if (pid > 0)
                    ::kill(pid_t(pid), SIGTERM);
            });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(painted, run.output.constData());
        QVERIFY2(mismatched.isEmpty(), qPrintable(QStringLiteral("keys differing: ") + mismatched.join(QLatin1Char(','))));
        QVERIFY2(run.output.contains("DECK onair=1"), run.output.constData());
        QVERIFY(turnedRed);
        const QStringList lines = messages(run.records);
        QVERIFY2(!resultOfRequest(lines, QStringLiteral("TakeSelectedOnAir"), QStringLiteral("STREAMDECK")).isEmpty(),
                 qPrintable(playoutLines(run.records)));
        static const QRegularExpression master(QStringLiteral("DECK master=(-?\\d+) -> (-?\\d+)"));
        const QRegularExpressionMatch moved = master.match(QString::fromUtf8(run.output));
        QVERIFY2(moved.hasMatch(), run.output.constData());
        QCOMPARE(moved.captured(2).toInt() - moved.captured(1).toInt(), 20); // two 1 dB steps
        const qsizetype stopped = lines.indexOf(QStringLiteral("STREAMDECK stopped"));
        const qsizetype complete = lines.indexOf(QStringLiteral("Shutdown complete"));
        QVERIFY2(stopped >= 0 && stopped < complete, qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(lines.last(), QStringLiteral("Shutdown complete"));
        QCOMPARE(xl->resetCount(), 2); // the reset at start and the one at the stop
    }

    // MIDI control in the real program under Xvfb, with the MIDI port simulated in this process
    // and served over a socket: a note bound to TakeOnAir takes the selected clip ON AIR with the
    // source "MIDI", and a controller bound to the master volume with pickup leaves the fader
    // alone while it sweeps below the fader's level and moves it only once it has caught it.
    void midiControlInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        ServedMidiPad pad(folder.filePath(QStringLiteral("midi-control-%1.sock").arg(runCounter + 1)));
        QVERIFY2(pad.listening, qPrintable(pad.error));
        plovis::platform::SimulatedMidi& midi = pad.midi;
        const int port = pad.port;
        const QString& socket = pad.socket;
        prepareHome = [](const QString& home) {
            QDir().mkpath(home + QStringLiteral("/.local/share/Orvane-Dev"));
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            const QJsonObject bindings{
                {"TakeOnAir", QJsonObject{{"type", "note"}, {"channel", 1}, {"number", 36}}},
                {"SetMasterVolume",
                 QJsonObject{{"type", "cc"}, {"channel", 1}, {"number", 7}, {"scale", "fader"}, {"pickup", true}}}};
            const QJsonObject config{{"enabled", true},
                                     {"device", QString::fromUtf8(QJsonDocument(QJsonArray{"Pad", 0}).toJson(QJsonDocument::Compact))},
                                     {"bindings", bindings}};
            settings.setValue(QStringLiteral("midi/control"), config.toVariantMap());
        };
        const auto cleanup = qScopeGuard([this] { prepareHome = {}; });
        const QString artifacts = freshArtifacts({QStringLiteral("midi_master_fader.png")});
        const auto send = [&](const char* hex) { return midi.inject(port, QByteArray::fromHex(hex)); };
        bool opened = false;
        const Run run = runDriver(
            QStringLiteral("midi"), true, 0,
            {QStringLiteral("ORVANE_MIDI_SIMULATOR_SOCKET=") + socket, QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts},
            [&](QProcess& process, Run& run) {
                opened = QTest::qWaitFor([&] {
                    process.waitForReadyRead(50);
                    run.output += process.readAllStandardOutput();
                    return midi.inputOpen(port) || process.state() == QProcess::NotRunning;
                }, 90000) && midi.inputOpen(port);
                QFile marker(folder.filePath(QStringLiteral("home-%1/midi-go").arg(runCounter)));
                if (!opened || !marker.open(QIODevice::WriteOnly))
                    return;
                marker.close();
                if (!waitForOutput(process, run, QStringLiteral("MIDIC selected"), 60000))
                    return;
                send("902464");
                send("902400");
                if (!waitForOutput(process, run, QStringLiteral("MIDIC watching"), 60000))
                    return;
                // Below the level (0 dB is step 102): nothing moves. Then up through it.
                for (const char* value : {"b00714", "b00728", "b0073c", "b00750"})
                    send(value);
                QTest::qWait(300);
                for (const char* value : {"b0075a", "b00765", "b00768", "b0076e"})
                    send(value);
                waitForOutput(process, run, QStringLiteral("MIDIC moves="), 60000);
            });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(opened, run.output.constData());
        QVERIFY2(run.output.contains("MIDIC onair=1"), run.output.constData());
        QVERIFY2(run.output.contains("MIDIC watching master=0"), run.output.constData());
        const QStringList lines = messages(run.records);
        QVERIFY2(!resultOfRequest(lines, QStringLiteral("TakeSelectedOnAir"), QStringLiteral("MIDI")).isEmpty(),
                 qPrintable(playoutLines(run.records)));
        static const QRegularExpression movesLine(QStringLiteral("MIDIC moves=([-0-9,]*)"));
        const QRegularExpressionMatch moved = movesLine.match(QString::fromUtf8(run.output));
        QVERIFY2(moved.hasMatch(), run.output.constData());
        const QStringList moves = moved.captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QVERIFY2(!moves.isEmpty() && moves.last() == QStringLiteral("20"), run.output.constData());
        // Caught within a step of 0 dB at the earliest: the sweep below it moved nothing.
        for (const QString& level : moves)
            QVERIFY2(level.toInt() >= -3, run.output.constData());
        QVERIFY(QFile::exists(artifacts + QStringLiteral("/midi_master_fader.png")));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The MIDI page of the real program under Xvfb, with the port and a Stream Deck XL simulated
    // in this process: File > Settings > MIDI Control, the port, Enable, the TakeOnAir row and
    // MIDI Learn; the XL's OpenSettings key pressed then is refused and leaves the input in
    // settings mode, so the note pressed next is learnt and runs nothing (logged "settings");
    // after Save and Close the same note takes the selected clip ON AIR with the source "MIDI",
    // and the file holds the binding as a map.
    void midiSettingsPageInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        constexpr int kXl = 3;
        constexpr int kOpenSettingsKey = 15; // in the XL's default layout
        ServedStreamDeck panel(kXl, QStringLiteral("sim/xl"), folder.filePath(QStringLiteral("hid-%1.sock").arg(runCounter + 1)));
        QVERIFY2(panel.listening, qPrintable(panel.error));
        const auto& xl = panel.deck;
        const QString& hidSocket = panel.socket;
        QCOMPARE(streamDeckLayoutFor(defaultStreamDeckConfig(), kXl).value(QStringLiteral("pages")).toArray().at(0)
                     .toArray().at(kOpenSettingsKey).toString(),
                 QStringLiteral("OpenSettings"));
        prepareHome = enableStreamDeckIn;
        const auto cleanup = qScopeGuard([this] { prepareHome = {}; });
        ServedMidiPad pad(folder.filePath(QStringLiteral("midi-settings-%1.sock").arg(runCounter + 1)));
        QVERIFY2(pad.listening, qPrintable(pad.error));
        plovis::platform::SimulatedMidi& midi = pad.midi;
        const int port = pad.port;
        const QString& socket = pad.socket;
        const QString artifacts = freshArtifacts({QStringLiteral("midi_settings_learning.png"),
                                                  QStringLiteral("midi_settings_saved.png"),
                                                  QStringLiteral("midi_settings_onair.png")});
        const auto press = [&] {
            return midi.inject(port, QByteArray::fromHex("902464")) && midi.inject(port, QByteArray::fromHex("902400"));
        };
        bool pressedInDialog = false;
        bool pressedAfter = false;
        bool deckRefused = false;
        QString home;
        const Run run = runDriver(
            QStringLiteral("midi-settings"), true, 0,
            {QStringLiteral("ORVANE_MIDI_SIMULATOR_SOCKET=") + socket, QStringLiteral("ORVANE_HID_SOCKET=") + hidSocket,
             QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts},
            [&](QProcess& process, Run& run) {
                home = folder.filePath(QStringLiteral("home-%1").arg(runCounter));
                if (!waitForOutput(process, run, QStringLiteral("MIDISET learning"), 120000))
                    return;
                // The panel is open once it has been reset; its key runs OpenSettings.
                if (!QTest::qWaitFor([&] { return xl->resetCount() >= 1; }, 20000))
                    return;
                panel.bus.sendInput(panel.node, xl->keysReport({kOpenSettingsKey}));
                panel.bus.sendInput(panel.node, xl->keysReport({}));
                deckRefused = QTest::qWaitFor([&] {
                    return resultOfRequest(messages(logRecords(home)), QStringLiteral("OpenSettings"),
                                           QStringLiteral("STREAMDECK"))
                        .contains(QLatin1String("status=Rejected"));
                }, 20000);
                pressedInDialog = midi.inputOpen(port) && press();
                if (!waitForOutput(process, run, QStringLiteral("MIDISET closed"), 60000))
                    return;
                // Settings mode ends with the saved device: the port stays open for the bindings.
                pressedAfter = QTest::qWaitFor([&] { return midi.inputOpen(port); }, 20000) && press();
                waitForOutput(process, run, QStringLiteral("MIDISET onair="), 60000);
            });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(pressedInDialog && pressedAfter, run.output.constData());
        QVERIFY2(deckRefused, run.output.constData());
        QVERIFY2(run.output.contains("MIDISET port chosen=1 text=Pad"), run.output.constData());
        QVERIFY2(run.output.contains("MIDISET enabled=1"), run.output.constData());
        QVERIFY2(run.output.contains("MIDISET learning connected=1"), run.output.constData());
        QVERIFY2(run.output.contains("MIDISET learnt=1 cell=Note  Ch 1  #36"), run.output.constData());
        QVERIFY2(run.output.contains("MIDISET onair-in-dialog=0"), run.output.constData());
        QVERIFY2(run.output.contains("MIDISET saved=MIDI settings saved."), run.output.constData());
        const QStringList lines = messages(run.records);
        QVERIFY2(run.output.contains("MIDISET onair=1"), qPrintable(lines.filter(QStringLiteral("MIDI")).join(QLatin1Char('\n'))));
        // The note after the refused press still met the input in settings mode.
        qsizetype deckPress = -1;
        for (qsizetype i = 0; i < lines.size() && deckPress < 0; ++i) {
            if (lines.at(i).contains(QLatin1String(" action=OpenSettings ")) && lines.at(i).contains(QLatin1String(" source=STREAMDECK ")))
                deckPress = i;
        }
        QVERIFY2(deckPress >= 0, qPrintable(lines.join(QLatin1Char('\n'))));
        bool heldAfterPress = false;
        for (qsizetype i = deckPress; i < lines.size(); ++i)
            heldAfterPress = heldAfterPress || QRegularExpression(QStringLiteral("^MIDI input note .*result= settings$")).match(lines.at(i)).hasMatch();
        QVERIFY2(heldAfterPress, qPrintable(lines.filter(QStringLiteral("MIDI")).join(QLatin1Char('\n'))));
        QVERIFY2(!resultOfRequest(lines, QStringLiteral("TakeSelectedOnAir"), QStringLiteral("MIDI")).isEmpty(),
                 qPrintable(playoutLines(run.records)));
        QCOMPARE(lines.filter(QStringLiteral("MIDI_SETTINGS_CREATE_TIMING elapsedMs=")).size(), 1);
        QSettings stored(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
        const QVariant value = stored.value(QStringLiteral("midi/control"));
        QCOMPARE(value.typeId(), QMetaType::QVariantMap);
        const QJsonObject config = QJsonObject::fromVariantMap(value.toMap());
        QVERIFY(config.value(QLatin1String("enabled")).toBool());
        QCOMPARE(config.value(QLatin1String("device")).toString(),
                 QString::fromUtf8(QJsonDocument(QJsonArray{"Pad", 0}).toJson(QJsonDocument::Compact)));
        QCOMPARE(config.value(QLatin1String("bindings")).toObject(),
                 (QJsonObject{{"TakeOnAir", QJsonObject{{"type", "note"}, {"channel", 1}, {"number", 36}}}}));
        for (const char* picture : {"midi_settings_learning.png", "midi_settings_saved.png", "midi_settings_onair.png"})
            QVERIFY(QFile::exists(artifacts + QLatin1Char('/') + QLatin1String(picture)));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // The Stream Deck page of the real program under Xvfb, with an MK.2 simulated in this process:
    // File > Settings > Stream Deck, OffAir on key 2 of page 1 and Save; the panel's key 2 then
    // shows the OFF AIR tile, pressing it ends ON AIR, and the file holds the layout as a map.
    void streamDeckSettingsPageInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        constexpr int kMk2 = 2;
        ServedStreamDeck panel(kMk2, QStringLiteral("sim/mk2"), folder.filePath(QStringLiteral("hid-%1.sock").arg(runCounter + 1)));
        QVERIFY2(panel.listening, qPrintable(panel.error));
        plovis::platform::SimulatedHidBus& bus = panel.bus;
        const auto& mk2 = panel.deck;
        const QString& socketPath = panel.socket;
        prepareHome = enableStreamDeckIn;
        const auto cleanup = qScopeGuard([this] { prepareHome = {}; });
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        const auto removeTranslator = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
        const StreamDeckFamily& family = streamDeckFamily(kMk2);
        const QByteArray offAirTile = encodeKeyImage(
            family, plovis::streamDeck::renderKeyTile(QStringLiteral("OffAir"), plovis::streamDeck::DeckState{}, {0, 1},
                                                       family.keyImageSize));
        const QString artifacts = freshArtifacts({QStringLiteral("streamdeck_settings_en.png")});
        bool tileShown = false;
        QString home;
        const Run run = runDriver(
            QStringLiteral("streamdeck-settings"), true, 0,
            {QStringLiteral("ORVANE_HID_SOCKET=") + socketPath, QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts},
            [&](QProcess& process, Run& run) {
                home = folder.filePath(QStringLiteral("home-%1").arg(runCounter));
                if (!waitForOutput(process, run, QStringLiteral("DECKSET closed"), 120000))
                    return;
                // Within a refresh or so of the reload: generous for a loaded machine.
                tileShown = QTest::qWaitFor([&] { return mk2->keyImageBytes(1) == offAirTile; }, 10000);
                QFile marker(home + QStringLiteral("/deck-go"));
                if (!marker.open(QIODevice::WriteOnly))
                    return;
                marker.close();
                if (!waitForOutput(process, run, QStringLiteral("DECKSET onair=1"), 90000))
                    return;
                bus.sendInput(QStringLiteral("sim/mk2"), mk2->keysReport({1}));
                bus.sendInput(QStringLiteral("sim/mk2"), mk2->keysReport({}));
                if (!waitForOutput(process, run, QStringLiteral("READY"), 90000))
                    return;
                const qsizetype at = run.output.indexOf("DECKSET pid=");
                const qint64 pid = run.output.mid(at + 12, run.output.indexOf('\n', at) - at - 12).trimmed().toLongLong();
                if (pid > 0)
                    ::kill(pid_t(pid), SIGTERM);
            });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("DECKSET model=mk2"), run.output.constData());
        QVERIFY2(run.output.contains("DECKSET saved=Saved."), run.output.constData());
        QVERIFY2(tileShown, run.output.constData());
        QVERIFY2(run.output.contains("DECKSET offair=1"), run.output.constData());
        QSettings stored(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
        const QVariant value = stored.value(QStringLiteral("streamDeck/control"));
        QCOMPARE(value.typeId(), QMetaType::QVariantMap);
        const QJsonObject config = QJsonObject::fromVariantMap(value.toMap());
        QCOMPARE(config.value(QLatin1String("layouts")).toObject().value(QLatin1String("mk2")).toObject()
                     .value(QLatin1String("pages")).toArray().at(0).toArray().at(1).toString(),
                 QStringLiteral("OffAir"));
    }

    // The test pattern page of the real program under Xvfb: File > Settings > Test Pattern >
    // Add Files… with a generated picture typed into the file dialog; the page lists it last and
    // current, the Test Pattern menu lists it at once (read while the dialog is still open), and
    // the file holds the catalogue followed by the picture's path.
    void testPatternPageInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("patternfiles"));
        QVERIFY(QDir().mkpath(dir));
        const QString picture = dir + QStringLiteral("/Stage Grid.png");
        plovis::test::MediaSpec still;
        still.kind = plovis::test::MediaSpec::Kind::StillImage;
        QString error;
        QVERIFY2(plovis::test::generateMediaFile(picture, still, &error), qPrintable(error));
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        const auto removeTranslator = qScopeGuard([&english] { QCoreApplication::removeTranslator(&english); });
        const QString artifacts =
            freshArtifacts({QStringLiteral("testpattern_settings_page.png"), QStringLiteral("testpattern_menu_screen.png")});
        const Run run = runDriver(QStringLiteral("testpattern-settings"), true, 0,
                                  {QStringLiteral("ORVANE_PATTERN_FILE=") + picture,
                                   QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        const auto lineAfter = [&output](const QString& tag) {
            const qsizetype at = output.indexOf(tag);
            return at < 0 ? QString() : output.mid(at + tag.size(), output.indexOf(QLatin1Char('\n'), at) - at - tag.size());
        };
        const QStringList before = lineAfter(QStringLiteral("TPSET menu before=")).split(QLatin1Char('|'));
        QVERIFY2(before.first() == QLatin1String("bars_and_tone.mp4") && !before.contains(QStringLiteral("Stage Grid.png")),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("TPSET page=test_pattern")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("TPSET dialog=1 title=Add Files...")), run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("TPSET listed=1 last=Stage Grid.png current=1 status=\n")),
                 run.output.constData());
        // Rebuilt on the save, before the dialog closed: the new entry is the menu's last.
        const QStringList after = lineAfter(QStringLiteral("TPSET menu after=")).split(QLatin1Char('|'));
        QVERIFY2(after == before + QStringList{QStringLiteral("Stage Grid.png")}, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("TPSET menu open=1")), run.output.constData());
        QVERIFY(QFile::exists(artifacts + QStringLiteral("/testpattern_settings_page.png")));
        QVERIFY(QFile::exists(artifacts + QStringLiteral("/testpattern_menu_screen.png")));
        QSettings stored(run.dataFolder + QStringLiteral("/user.ini"), QSettings::IniFormat);
        const QStringList entries = stored.value(QStringLiteral("testPatterns/entries")).toStringList();
        QVERIFY2(entries.size() == after.size() && entries.first().startsWith(QLatin1String("builtin:"))
                     && entries.last() == QFileInfo(picture).canonicalFilePath(),
                 qPrintable(entries.join(QLatin1Char(','))));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // File > Settings > Redundancy in the real program under Xvfb with real pointer input: the
    // entry shows the sync page with its live status line; the link switched on, a peer and a pass
    // phrase typed, Set shows the key code and clears the field, Apply stores the group. The pass
    // phrase reaches neither the output nor the settings file.
    void syncSettingsPageInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts =
            freshArtifacts({QStringLiteral("sync_settings_opened.png"), QStringLiteral("sync_settings_applied.png")});
        const Run run = runDriver(QStringLiteral("sync-settings"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts});
        saveTranscript(artifacts, QStringLiteral("sync_settings"), run);
        const QString output = QString::fromUtf8(run.output);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("SYNCSET page=1 visible=1 entry=Redundancy live=SYNC off key=No passphrase\n")),
                 run.output.constData());
        QVERIFY2(QRegularExpression(QStringLiteral("SYNCSET set key=Key [0-9A-F]{8} shown=1 field-empty=1\n")).match(output).hasMatch(),
                 run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("SYNCSET applied=1 status=Applied. Redundancy is on.\n")), run.output.constData());
        // The page's Apply restarted the runtime's link, and its live line follows the runtime.
        QVERIFY2(output.contains(QStringLiteral("SYNCSET live-after=SYNC alone (Primary)")), run.output.constData());
        bool linkStarted = false;
        for (const QJsonObject& record : run.records)
            linkStarted |= record.value(QStringLiteral("message")).toString().startsWith(QLatin1String("SYNC enabled role= primary peer= 127.0.0.1"));
        QVERIFY2(linkStarted, run.output.constData());
        QVERIFY2(output.contains(QStringLiteral("SYNCSET closed shown=1 stored enabled=true peer=127.0.0.1 key=1\n")),
                 run.output.constData());
        QVERIFY(!output.contains(QStringLiteral("studio pair one")));
        QVERIFY(QFile::exists(artifacts + QStringLiteral("/sync_settings_opened.png")));
        QVERIFY(QFile::exists(artifacts + QStringLiteral("/sync_settings_applied.png")));
        QFile stored(run.dataFolder + QStringLiteral("/user.ini"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(!stored.readAll().contains("studio pair one"));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    // Shortcut Keys in the real program under Xvfb with real pointer and key input: F9 typed for
    // "ON AIR selected clip", Save and Apply; F9 then takes the selected clip ON AIR, user.ini holds
    // the binding as a map, and after a restart F9 still does. Save / Reset > Reset: F9 does
    // nothing any more (Return still takes the clip) and the map is gone. The page in Japanese is
    // pictured.
    void shortcutKeysInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = freshArtifacts({QStringLiteral("shortcut_page_f9.png"), QStringLiteral("shortcut_f9_program.png"),
                                                  QStringLiteral("shortcut_reset_page.png"), QStringLiteral("shortcut_page_ja.png")});
        const auto stage = [&](const char* name) {
            return QStringList{QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                               QStringLiteral("ORVANE_SHORTCUT_STAGE=") + QLatin1String(name)};
        };
        const auto expect = [](const Run& run, const QStringList& lines) {
            for (const QString& line : lines)
                QVERIFY2(run.output.contains(line.toUtf8()), qPrintable(line + QLatin1Char('\n') + QString::fromUtf8(run.output)));
        };
        const Run first = runDriver(QStringLiteral("shortcut-keys"), true, 0, stage("set"));
        saveTranscript(artifacts, QStringLiteral("shortcut"), first);
        QVERIFY2(first.exitCode == 0, first.output.constData());
        expect(first, {QStringLiteral("SHORTCUT typed key2=F9"), QStringLiteral("SHORTCUT saved status=Shortcuts saved and applied."),
                       QStringLiteral("SHORTCUT f9 onair=1")});
        const QString ini = first.dataFolder + QStringLiteral("/user.ini");
        {
            QSettings stored(ini, QSettings::IniFormat);
            const QVariant value = stored.value(QStringLiteral("shortcuts/bindings"));
            QCOMPARE(value.typeId(), QMetaType::QVariantMap);
            QVERIFY(value.toMap().value(QStringLiteral("TakeOnAir")).toStringList().contains(QStringLiteral("F9")));
        }
        for (const char* picture : {"shortcut_page_f9.png", "shortcut_f9_program.png"})
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + QLatin1String(picture)).width() > 300, picture);

        const QString home = first.dataFolder.chopped(QStringLiteral("/.local/share/Orvane-Dev").size());
        const QStringList sameHome{QStringLiteral("HOME=") + home, QStringLiteral("XDG_DATA_HOME=") + home + QStringLiteral("/.local/share"),
                                   QStringLiteral("XDG_CACHE_HOME=") + home + QStringLiteral("/.cache"),
                                   QStringLiteral("XDG_CONFIG_HOME=") + home + QStringLiteral("/.config")};
        const Run second = runDriver(QStringLiteral("shortcut-keys"), true, 0, sameHome + stage("restart"));
        saveTranscript(artifacts, QStringLiteral("shortcut_restart"), second);
        QVERIFY2(second.exitCode == 0, second.output.constData());
        expect(second, {QStringLiteral("SHORTCUT f9 onair=1"), QStringLiteral("SHORTCUT off-air=1"),
                        QStringLiteral("SHORTCUT reset key2=Enter status=Settings have been reset."),
                        QStringLiteral("SHORTCUT after-reset onair=0"), QStringLiteral("SHORTCUT after-reset return onair=1")});
        {
            QSettings stored(ini, QSettings::IniFormat);
            QVERIFY(!stored.contains(QStringLiteral("shortcuts/bindings")));
            stored.setValue(QStringLiteral("ui/language"), QStringLiteral("ja"));
        }
        const Run japanese = runDriver(QStringLiteral("shortcut-keys"), true, 0, sameHome + stage("japanese"));
        QVERIFY2(japanese.exitCode == 0, japanese.output.constData());
        expect(japanese, {QStringLiteral("SHORTCUT japanese title=設定 key1=キー 1 take=選択したクリップを ON AIR")});
        QVERIFY(QImage(artifacts + QStringLiteral("/shortcut_page_ja.png")).width() > 300);
    }

    // The program NDI output of the real program on its own X server: with fill and key on in the
    // settings and a 997 Hz tone ON AIR, a receiver here finds the three sources under their
    // names and hears the tone on composite and fill, nothing on key; the composite source
    // carries the program picture (read back from the compositor: 1920 x 1080, the clip's test
    // pattern rather than black; written to the artifacts); SIGTERM then ends the run with the
    // network video worker finished before the one "Shutdown complete".
    void programNdiOutputInTheRunningProgram()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QFAIL("Xvfb is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("ndi"));
        QVERIFY(QDir().mkpath(dir));
        QString error;
        plovis::test::MediaSpec tone;
        tone.durationMs = 30000;
        QVERIFY2(plovis::test::generateMediaFile(dir + QStringLiteral("/Tone.mp4"), tone, &error), qPrintable(error));
        // The clip starts playing when it is taken.
        PlaylistDocument document = oneClipDocument(dir + QStringLiteral("/Tone.mp4"));
        document.items.first().settings.startMode = PlaylistStartMode::Play;
        const QString toneProject = dir + QStringLiteral("/Demo.orvane");
        QVERIFY2(writePlaylistFile(toneProject, document, &error), qPrintable(error));
        NdiRunFrame frame(*this);
        QVERIFY2(frame.start(xvfb, toneProject, &error), qPrintable(error));
        NdiReceiverSide& receiving = frame.receiving;
        const NetworkVideoApi* api = receiving.api;
        NvContext* context = receiving.context;
        prepareHome = [](const QString& home) {
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("networkVideo/outputEnabled"), true);
            settings.setValue(QStringLiteral("networkVideo/fillEnabled"), true);
            settings.setValue(QStringLiteral("networkVideo/keyEnabled"), true);
        };

        const QString host = upperHostName();
        const QStringList names{host + QStringLiteral(" (Orvane-NDI-OUTPUT)"), host + QStringLiteral(" (Orvane-NDI-OUTPUT Fill)"),
                                host + QStringLiteral(" (Orvane-NDI-OUTPUT Key)")};
        QStringList found;
        std::array<ReceivedSound, 3> sound;
        QImage picture;
        const Run run = runDriver(QStringLiteral("take-signal"), true, 0, frame.environment(),
                                  [&](QProcess& process, Run& partial) {
            (void)QTest::qWaitFor([&] {
                process.waitForReadyRead(100);
                partial.output += process.readAllStandardOutput();
                return partial.output.contains("READY") || process.state() == QProcess::NotRunning;
            }, 60000);
            (void)receiving.waitForSources(names, 20000, &found);
            for (int kind = 0; kind < 3; ++kind) {
                NvReceiver receiver = api->nvCreateReceiver(context, names.at(kind).toUtf8().constData(), 1);
                if (!receiver)
                    continue;
                // 1.5 s of sound where there is some; a generous second of silence on key.
                QDeadlineTimer deadline(kind == 2 ? 1000 : 20000);
                while (sound[std::size_t(kind)].samples.size() < 72000 && !deadline.hasExpired())
                    api->nvCapture(context, receiver, 1, keepNoPicture, keepSound, &sound[std::size_t(kind)], 100);
                api->nvDestroyReceiver(context, receiver);
            }
            if (NvReceiver receiver = api->nvCreateReceiver(context, names.at(0).toUtf8().constData(), 0)) {
                // Until a picture with something other than black in it came.
                QDeadlineTimer deadline(20000);
                while (!deadline.hasExpired()) {
                    api->nvCapture(context, receiver, 0, keepPicture, keepNoSound, &picture, 100);
                    if (!picture.isNull() && litPixels(picture) > 1920 * 1080 / 2)
                        break;
                }
                api->nvDestroyReceiver(context, receiver);
            }
            plovis::test::signalIfRunning(process, SIGTERM);
        });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        for (const QString& name : names)
            QVERIFY2(found.contains(name), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(!picture.isNull(), "no composite picture arrived");
        const QString artifacts = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(artifacts));
        picture.save(artifacts + QStringLiteral("/program_ndi_composite.png"));
        QCOMPARE(picture.size(), QSize(1920, 1080));
        // The generated clip's test pattern: most of the picture is lit.
        QVERIFY2(litPixels(picture) > 1920 * 1080 / 2, qPrintable(QString::number(litPixels(picture))));
        for (int kind = 0; kind < 2; ++kind) {
            QVERIFY2(sound[std::size_t(kind)].samples.size() >= 72000,
                     qPrintable(QStringLiteral("%1: %2 samples in %3 frames\n%4")
                                    .arg(names.at(kind))
                                    .arg(sound[std::size_t(kind)].samples.size())
                                    .arg(sound[std::size_t(kind)].frames)
                                    .arg(QString::fromUtf8(run.output))));
            const double frequency = strongestFrequency(sound[std::size_t(kind)], 990, 1004);
            double energy = 0;
            for (double sample : sound[std::size_t(kind)].samples)
                energy += sample * sample;
            qInfo().noquote() << names.at(kind) << "sound after" << sound[std::size_t(kind)].silentFramesBefore
                              << "silent frames";
            QVERIFY2(std::abs(frequency - 997) <= 1,
                     qPrintable(QStringLiteral("%1: %2 Hz, rms %3, %4 s spanned")
                                    .arg(names.at(kind))
                                    .arg(frequency)
                                    .arg(std::sqrt(energy / double(sound[std::size_t(kind)].samples.size())))
                                    .arg(sound[std::size_t(kind)].seconds.back() - sound[std::size_t(kind)].seconds.front())));
        }
        QCOMPARE(sound[2].frames, 0);
        const QStringList lines = messages(run.records);
        const qsizetype stopped = lines.indexOf(QStringLiteral("SHUTDOWN network video stopped"));
        QVERIFY2(stopped >= 0 && stopped < lines.indexOf(QStringLiteral("Shutdown complete")),
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(lines.last(), QStringLiteral("Shutdown complete"));
    }

    // The preview output of the real program on an X server split into two monitors: the second
    // screen, ticked on the settings page with real pointer input, gets a preview window whose
    // picture equals the program window's above the counter band (within one step per channel)
    // and carries the remaining-time cell in the band,
    // and with the NDI preview on a receiver here finds "HOST (Orvane-NDI-PREVIEW)" and gets its
    // 1920 x 1080 picture. The tick is stored under the screen's name.
    void previewOutputOnTheSecondScreen()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString xrandr = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
        if (xvfb.isEmpty() || xrandr.isEmpty())
            QFAIL("Xvfb or xrandr is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("preview"));
        QVERIFY(QDir().mkpath(dir));
        QString error;
        plovis::test::MediaSpec bars;
        bars.kind = plovis::test::MediaSpec::Kind::VideoOnly;
        bars.durationMs = 30000;
        QVERIFY2(plovis::test::generateMediaFile(dir + QStringLiteral("/Bars.mp4"), bars, &error), qPrintable(error));
        const QString barsProject = dir + QStringLiteral("/Demo.orvane");
        QVERIFY2(writePlaylistFile(barsProject, oneClipDocument(dir + QStringLiteral("/Bars.mp4")), &error), qPrintable(error));
        const ReceiverAddon receiverAddon;
        QVERIFY2(receiverAddon.context, qPrintable(receiverAddon.error));
        const NetworkVideoApi* api = receiverAddon.api;
        NvContext* context = receiverAddon.context;
        const QTemporaryDir& discovery = receiverAddon.discovery;

        QProcess server;
        const auto stopServer = qScopeGuard([&] { stopOwnXvfb(server); });
        QVERIFY(startOwnXvfb(server, xvfb, QStringLiteral("3840x1080x24")));
        QVERIFY(splitIntoTwoMonitors(xrandr));
        prepareHome = [](const QString& home) {
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("previewOutput/ndiEnabled"), true);
            settings.setValue(QStringLiteral("previewGuides/onAirCounters"), 2);  // the remaining time
        };
        const auto resetHome = qScopeGuard([&] { prepareHome = {}; });
        const QString saved = project;
        project = barsProject;
        const auto restoreProject = qScopeGuard([&] { project = saved; });
        const QString artifacts = freshArtifacts({QStringLiteral("preview_output_program.png"),
                                                  QStringLiteral("preview_output_preview.png"),
                                                  QStringLiteral("preview_output_page.png"),
                                                  QStringLiteral("preview_output_screen.png")});

        const QString name = upperHostName() + QStringLiteral(" (Orvane-NDI-PREVIEW)");
        QStringList found;
        QImage picture;
        const Run run = runDriver(QStringLiteral("preview-output"), true, 0, {QStringLiteral("ORVANE_NDI_STANDIN_DIR=") + discovery.path(),
                                  QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts},
                                  [&](QProcess& process, Run& partial) {
            (void)waitForOutput(process, partial, QStringLiteral("READY"), 120000);
            found = receiverAddon.waitForSources({name}, 20000);
            if (NvReceiver receiver = api->nvCreateReceiver(context, name.toUtf8().constData(), 0)) {
                QDeadlineTimer deadline(20000);
                while (!deadline.hasExpired() && (picture.isNull() || litPixels(picture) < 1920 * 1080 / 4))
                    api->nvCapture(context, receiver, 0, keepPicture, keepNoSound, &picture, 100);
                api->nvDestroyReceiver(context, receiver);
            }
            plovis::test::signalIfRunning(process, SIGTERM);
        });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("PREVIEW screens=LEFT,RIGHT program=LEFT"), run.output.constData());
        QVERIFY2(run.output.contains("PREVIEW ticked=1 appeared-with-dialog=1"), run.output.constData());
        QVERIFY2(run.output.contains("PREVIEW window=1 screen=RIGHT geometry=1920x1080"), run.output.constData());
        const QRegularExpression compare(QStringLiteral("PREVIEW compare worst=(-?\\d+) compared=(\\d+) lit=(\\d+)"));
        const QRegularExpressionMatch match = compare.match(QString::fromUtf8(run.output));
        QVERIFY2(match.hasMatch(), run.output.constData());
        QVERIFY2(match.captured(1).toInt() >= 0 && match.captured(1).toInt() <= 1, run.output.constData());
        // Enough of the picture uncovered, and the bars in it rather than black.
        QVERIFY2(match.captured(2).toLongLong() > 500000, run.output.constData());
        QVERIFY2(match.captured(3).toLongLong() > match.captured(2).toLongLong() / 2, run.output.constData());
        // The remaining-time cell over the preview, and nowhere in the program window.
        const QRegularExpressionMatch band =
            QRegularExpression(QStringLiteral("PREVIEW band differing=(\\d+)")).match(QString::fromUtf8(run.output));
        QVERIFY2(band.hasMatch() && band.captured(1).toLongLong() > 500, run.output.constData());
        QVERIFY2(found.contains(name), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(!picture.isNull(), "no preview picture arrived");
        QCOMPARE(picture.size(), QSize(1920, 1080));
        picture.save(artifacts + QStringLiteral("/preview_output_ndi.png"));
        QSettings stored(run.dataFolder + QStringLiteral("/user.ini"), QSettings::IniFormat);
        const QVariantList screens = stored.value(QStringLiteral("previewOutput/screens")).toList();
        QCOMPARE(screens.size(), 1);
        QCOMPARE(screens.at(0).toMap().value(QStringLiteral("screen")).toString(), QStringLiteral("RIGHT"));
        QCOMPARE(screens.at(0).toMap().value(QStringLiteral("guides")).toBool(), false);
        const QStringList lines = messages(run.records);
        QVERIFY2(findLine(lines, QStringLiteral("PREVIEW_OUTPUT settings screens= 1 ndi= true")) >= 0,
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(lines.last(), QStringLiteral("Shutdown complete"));
    }

    // Composite, fill, key and alpha of the real program on its own X server, a still pattern ON
    // AIR (coded without loss) and a logo with four levels of transparency on the DSK: the
    // composite a receiver here gets is the program picture the engine captures itself (within 1
    // per channel wherever that capture is flat). The layer senders carry everything drawn above
    // the background: over the opaque clip fill and alpha are the composite and key is white;
    // after OFF AIR, with the logo alone, fill, key and alpha follow the logo pixel by pixel.
    // The received pictures and the engine's capture go to the artifacts.
    void programNdiLayersMatchTheEngineAndTheLogo()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QFAIL("Xvfb is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("ndi-layers"));
        QVERIFY(QDir().mkpath(dir));
        QString error;
        // 30 s of SMPTE bars; lossless, so every frame of the clip is the same picture.
        QVERIFY2(plovis::test::runPipelineDescription(
                     QStringLiteral("videotestsrc num-buffers=750 pattern=smpte ! video/x-raw,width=320,height=180,"
                                    "framerate=25/1 ! videoconvert ! video/x-raw,format=I420 ! x264enc pass=quant quantizer=0 "
                                    "speed-preset=ultrafast key-int-max=250 ! h264parse ! mp4mux ! filesink location=")
                         + dir + QStringLiteral("/Bars.mp4"),
                     {}, &error),
                 qPrintable(error));
        QVERIFY(writeLogo(dir + QStringLiteral("/Logo.png")));
        PlaylistDocument document = oneClipDocument(dir + QStringLiteral("/Bars.mp4"));
        document.items.first().settings.startMode = PlaylistStartMode::Play;
        PlaylistItem logo;
        logo.id = document.nextItemId++;
        logo.row = 2;
        logo.playlistNumber = 1;
        logo.filePath = dir + QStringLiteral("/Logo.png");
        logo.displayName = QStringLiteral("Logo");
        logo.mediaType = PlaylistMediaType::StillImage;
        logo.settings.endMode = PlaylistEndMode::Pause;
        document.items.append(logo);
        const QString layersProject = dir + QStringLiteral("/Demo.orvane");
        QVERIFY2(writePlaylistFile(layersProject, document, &error), qPrintable(error));
        NdiRunFrame frame(*this);
        QVERIFY2(frame.start(xvfb, layersProject, &error), qPrintable(error));
        NdiReceiverSide& receiving = frame.receiving;
        const NetworkVideoApi* api = receiving.api;
        prepareHome = [](const QString& home) {
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            for (const char* key : {"outputEnabled", "fillEnabled", "keyEnabled", "alphaEnabled"})
                settings.setValue(QStringLiteral("networkVideo/") + QLatin1String(key), true);
        };
        const QStringList stems{QStringLiteral("composite"), QStringLiteral("fill"), QStringLiteral("key"),
                                QStringLiteral("alpha")};
        QStringList pictureNames{QStringLiteral("ndi_engine_program.png")};
        for (const QString& stem : stems)
            pictureNames << QStringLiteral("ndi_%1.png").arg(stem) << QStringLiteral("ndi_%1_logo.png").arg(stem);
        const QString artifacts = freshArtifacts(pictureNames);

        const QString host = upperHostName();
        const QStringList names{host + QStringLiteral(" (Orvane-NDI-OUTPUT)"), host + QStringLiteral(" (Orvane-NDI-OUTPUT Fill)"),
                                host + QStringLiteral(" (Orvane-NDI-OUTPUT Key)"),
                                host + QStringLiteral(" (Orvane-NDI-OUTPUT Alpha)")};
        const QPoint opaque = kLogoPatches[0].rect.center();
        const QPoint translucent = kLogoPatches[1].rect.center();
        QStringList found;
        // [0] with the clip ON AIR under the logo, [1] with the logo alone after OFF AIR.
        std::array<std::array<QImage, 4>, 2> pictures;
        std::array<bool, 2> settled{};
        QString home;
        const Run run = runDriver(QStringLiteral("take-dsk-signal"), true, 0,
                                  frame.environment() << QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                  [&](QProcess& process, Run& partial) {
            home = folder.filePath(QStringLiteral("home-%1").arg(runCounter));
            const auto waitFor = [&](const char* line) {
                return QTest::qWaitFor([&] {
                    process.waitForReadyRead(100);
                    partial.output += process.readAllStandardOutput();
                    return partial.output.contains(line) || process.state() == QProcess::NotRunning;
                }, 90000) && partial.output.contains(line);
            };
            std::array<NvReceiver, 4> receivers{};
            const auto receive = [&](std::array<QImage, 4>& into, const std::function<bool()>& ready) {
                // Until the pictures are ready, then a second more of them.
                QDeadlineTimer deadline(30000);
                QDeadlineTimer after(QDeadlineTimer::Forever);
                bool done = false;
                while (!deadline.hasExpired() && !after.hasExpired()) {
                    for (int kind = 0; kind < 4; ++kind) {
                        if (receivers[std::size_t(kind)])
                            api->nvCapture(receiving.context, receivers[std::size_t(kind)], 0, keepPictureWithAlpha,
                                           keepNoSound, &into[std::size_t(kind)], 50);
                    }
                    if (!done && std::all_of(into.begin(), into.end(), [](const QImage& picture) {
                            return picture.size() == QSize(1920, 1080);
                        }) && ready()) {
                        done = true;
                        after = QDeadlineTimer(1000);
                    }
                }
                return done;
            };
            if (waitFor("READY") && receiving.waitForSources(names, 20000, &found)) {
                for (int kind = 0; kind < 4; ++kind)
                    receivers[std::size_t(kind)] = api->nvCreateReceiver(receiving.context, names.at(kind).toUtf8().constData(), 0);
                settled[0] = receive(pictures[0], [&] {
                    return withinOne(pictures[0][0].pixel(opaque), kLogoPatches[0].colour, false)
                        && qRed(pictures[0][2].pixel(opaque)) == 255;
                });
                QFile marker(home + QStringLiteral("/ndi-offair"));
                if (marker.open(QIODevice::WriteOnly) && (marker.close(), waitFor("NDIDSK offair="))) {
                    settled[1] = receive(pictures[1], [&] {
                        return std::abs(qRed(pictures[1][2].pixel(translucent)) - kLogoPatches[1].alpha) <= 1;
                    });
                }
                for (NvReceiver receiver : receivers) {
                    if (receiver)
                        api->nvDestroyReceiver(receiving.context, receiver);
                }
            }
            plovis::test::signalIfRunning(process, SIGTERM);
        });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        for (const QString& name : names)
            QVERIFY2(found.contains(name), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(run.output.contains("NDIDSK on=1"), run.output.constData());
        QVERIFY2(run.output.contains("NDIDSK captured=1 size=1920x1080"), run.output.constData());
        QVERIFY2(run.output.contains("NDIDSK offair=1 dsk=1"), run.output.constData());
        for (int phase = 0; phase < 2; ++phase) {
            for (int kind = 0; kind < 4; ++kind) {
                const QImage& picture = pictures[std::size_t(phase)][std::size_t(kind)];
                QVERIFY2(!picture.isNull(), qPrintable(names.at(kind)));
                // Only the alpha sender's fourth byte is alpha.
                (kind == 3 ? picture : picture.convertToFormat(QImage::Format_RGB32))
                    .save(artifacts + QStringLiteral("/ndi_%1%2.png").arg(stems.at(kind), phase == 0 ? QString() : QStringLiteral("_logo")));
            }
        }
        QVERIFY2(settled[0], "the logo never showed fully on composite and key");
        QVERIFY2(settled[1], "the key never showed the logo alone");
        const QImage captured(artifacts + QStringLiteral("/ndi_engine_program.png"));
        QCOMPARE(captured.size(), QSize(1920, 1080));
        // The engine's own picture has the logo in it too.
        QVERIFY2(withinOne(captured.pixel(opaque), kLogoPatches[0].colour, false), qPrintable(pixelText(captured.pixel(opaque))));
        const FlatComparison composite = compareWhereFlat(pictures[0][0], captured);
        QVERIFY2(composite.firstMiss.isEmpty(), qPrintable(composite.firstMiss));
        // Bars and patches are flat over most of the picture.
        QVERIFY2(composite.compared > composite.points / 2,
                 qPrintable(QStringLiteral("%1 of %2 points compared").arg(composite.compared).arg(composite.points)));
        // Over the opaque clip the layer is the composite with alpha 255: fill and alpha are the
        // composite, key is white.
        QImage white(1920, 1080, QImage::Format_RGB32);
        white.fill(Qt::white);
        for (int kind = 1; kind < 4; ++kind) {
            const FlatComparison layer = compareWhereFlat(pictures[0][std::size_t(kind)], kind == 2 ? white : pictures[0][0]);
            QVERIFY2(layer.firstMiss.isEmpty(), qPrintable(names.at(kind) + QStringLiteral(": ") + layer.firstMiss));
            QVERIFY2(layer.compared > layer.points / 2, qPrintable(names.at(kind)));
        }
        QCOMPARE(qAlpha(pictures[0][3].pixel(translucent)), 255);
        // The logo alone: fill, key and alpha follow it pixel by pixel.
        for (int kind = 1; kind < 4; ++kind) {
            const QString miss = layerMismatch(pictures[1][std::size_t(kind)], kind);
            QVERIFY2(miss.isEmpty(), qPrintable(names.at(kind) + QStringLiteral(": ") + miss));
        }
    }

    // Multi-output on and OUT 2 sent to the NDI destination "Stage Left" in the settings file, the
    // real program on its own X server: TAKE of a row whose OUT 2 file is a clip of its own, then
    // the ON AIR clip paused. A receiver here finds OUT 2 under the destination's name and, with
    // the deck paused, gets its picture at least twice a second (written to the artifacts).
    void out2NdiDestinationInTheRunningProgram()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            QFAIL("Xvfb is not installed: scripts/bootstrap installs it");
        const QString dir = folder.filePath(QStringLiteral("out2-ndi"));
        QVERIFY(QDir().mkpath(dir));
        QString error;
        plovis::test::MediaSpec clip;
        clip.durationMs = 30000;
        for (const char* name : {"/Main.mp4", "/Side.mp4"})
            QVERIFY2(plovis::test::generateMediaFile(dir + QLatin1String(name), clip, &error), qPrintable(error));
        PlaylistDocument document = oneClipDocument(dir + QStringLiteral("/Main.mp4"));
        document.items.first().settings.startMode = PlaylistStartMode::Play;
        document.playlists.append(PlaylistInfo{2, QStringLiteral("OUT2"), false, false, 2});
        PlaylistItem side = document.items.first();
        side.id = document.nextItemId++;
        side.playlistNumber = 2;
        side.rowItem = document.items.first().id;
        side.filePath = dir + QStringLiteral("/Side.mp4");
        document.items.append(side);
        const QString out2Project = dir + QStringLiteral("/Demo.orvane");
        QVERIFY2(writePlaylistFile(out2Project, document, &error), qPrintable(error));
        NdiRunFrame frame(*this);
        QVERIFY2(frame.start(xvfb, out2Project, &error), qPrintable(error));
        NdiReceiverSide& receiving = frame.receiving;
        const NetworkVideoApi* api = receiving.api;
        prepareHome = [](const QString& home) {
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("multiOutput/config"),
                              QByteArray(R"({"enabled":true,"multiDeckMode":true,"aux":[{"enabled":true,"screen":"*none*","sync":true},{"enabled":false}]})"));
            settings.setValue(QStringLiteral("ndiOutputs/config"),
                              QByteArray(R"({"version":1,"entries":[{"id":"o1","name":"Stage Left"}],)"
                                         R"("assigned":{"onAir":"","preview":"","out2":"o1","out3":""},"enabled":true})"));
        };
        const QString artifacts = freshArtifacts({QStringLiteral("out2_ndi_paused.png")});

        const QString name = upperHostName() + QStringLiteral(" (Stage Left)");
        QStringList found;
        QImage picture;
        std::vector<qint64> arrivals;  // ms from the first capture, while paused
        const Run run = runDriver(QStringLiteral("out2-ndi-signal"), true, 0, frame.environment(),
                                  [&](QProcess& process, Run& partial) {
            (void)QTest::qWaitFor([&] {
                process.waitForReadyRead(100);
                partial.output += process.readAllStandardOutput();
                return partial.output.contains("READY") || process.state() == QProcess::NotRunning;
            }, 90000);
            if (partial.output.contains("OUT2NDI paused=1") && receiving.waitForSources({name}, 20000, &found)) {
                if (NvReceiver receiver = api->nvCreateReceiver(receiving.context, name.toUtf8().constData(), 0)) {
                    // Three seconds of the paused deck, after the first picture.
                    QElapsedTimer clock;
                    QDeadlineTimer first(20000);
                    while (arrivals.empty() && !first.hasExpired()) {
                        if (api->nvCapture(receiving.context, receiver, 0, keepPicture, keepNoSound, &picture, 100) == 1
                            && !picture.isNull()) {
                            clock.start();
                            arrivals.push_back(0);
                        }
                    }
                    while (!arrivals.empty() && clock.elapsed() < 3000) {
                        if (api->nvCapture(receiving.context, receiver, 0, keepPicture, keepNoSound, &picture, 100) == 1)
                            arrivals.push_back(clock.elapsed());
                    }
                    api->nvDestroyReceiver(receiving.context, receiver);
                }
            }
            plovis::test::signalIfRunning(process, SIGTERM);
        });
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("OUT2NDI playing=1 source=Side.mp4"), run.output.constData());
        QVERIFY2(run.output.contains("OUT2NDI paused=1"), run.output.constData());
        QVERIFY2(found.contains(name), qPrintable(found.join(QLatin1Char('\n'))));
        QVERIFY2(!picture.isNull(), "no OUT 2 picture arrived");
        picture.save(artifacts + QStringLiteral("/out2_ndi_paused.png"));
        // The generated clip's test pattern, not black.
        QVERIFY2(litPixels(picture) > picture.width() * picture.height() / 2, qPrintable(QString::number(litPixels(picture))));
        // Twice a second: the paused deck sends its picture again once 500 ms have passed, so
        // pictures follow each other within a second's half plus the polling and scheduling slack,
        // and the three seconds hold at least four more. Counting per calendar second would fail
        // whenever a 500 ms period falls across a second's edge.
        QStringList times;
        for (qint64 at : arrivals)
            times << QString::number(at);
        QVERIFY2(arrivals.size() >= 5, qPrintable(times.join(QLatin1Char(' '))));
        for (size_t i = 1; i < arrivals.size(); ++i)
            QVERIFY2(arrivals[i] - arrivals[i - 1] <= 800, qPrintable(times.join(QLatin1Char(' '))));
        QCOMPARE(countShutdownRecords(run.records), 1);
    }

    void aWorkerThatNeverBecomesIdleEndsThroughTheDeadline()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        const Run run = runDriver(QStringLiteral("never-idle"), false);
        QCOMPARE(run.exitCode, 124);
        QCOMPARE(countShutdownRecords(run.records), 0);
        QVERIFY(elapsed.elapsed() < 60000);
    }

    void onXvfbTheWindowIsMappedWithMenuBarAndProjectTitle()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString artifacts = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QVERIFY(QDir().mkpath(artifacts));
        const QString screenshot = artifacts + QStringLiteral("/controller_demo.png");
        QFile::remove(screenshot);
        const Run run = runDriver(QStringLiteral("inspect"), true, 0,
                                  {QStringLiteral("ORVANE_SCREENSHOT=") + screenshot});
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("WINDOW mapped=1 exposed=1 menuBar=1"), run.output.constData());
        QVERIFY2(run.output.contains("TITLE Orvane Controller — Demo\n"), run.output.constData());
        QVERIFY2(run.output.contains("SCREENSHOT saved=1"), run.output.constData());
        // The runtime probe beside the program finds the add-on's runtime ready: no notice.
        QVERIFY2(!run.output.contains("ADDON RUNTIME NOTICE"), run.output.constData());
        const QImage image(screenshot);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(1920, 1080));
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(run.records.last().value(QStringLiteral("message")).toString(), QStringLiteral("Shutdown complete"));
    }

    // Help > User Manual (PDF) opens the manual the build made beside the program: the driver
    // stands in for the desktop's opener and says which file it was asked for. The run's log has
    // the settings from the first diagnostics tick and once more from the quit, before the last
    // record.
    void userManualOpensTheBuiltManual()
    {
        const Run run = runDriver(QStringLiteral("help-manual"), false);
        QVERIFY2(run.exitCode == 0, run.output.constData());
        QVERIFY2(run.output.contains("MANUAL entry=User Manual (PDF)\n"), run.output.constData());
        QVERIFY2(!run.output.contains("MANUAL refused="), run.output.constData());
        const QString manual = qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/manual/Orvane-Manual.pdf");
        const QRegularExpression opened(QStringLiteral("MANUAL opened=([^\n]*)\n"));
        const QRegularExpressionMatch match = opened.match(QString::fromUtf8(run.output));
        QVERIFY2(match.hasMatch(), run.output.constData());
        QCOMPARE(QFileInfo(match.captured(1)).canonicalFilePath(), QFileInfo(manual).canonicalFilePath());
        QFile pdf(manual);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        // The pictures are in it.
        QVERIFY2(pdf.size() > 100 * 1024, qPrintable(QString::number(pdf.size())));

        qsizetype menuRecord = -1;
        QList<qsizetype> settingsRecords;
        for (qsizetype i = 0; i < run.records.size(); ++i) {
            const QString message = run.records.at(i).value(QStringLiteral("message")).toString();
            if (message.startsWith(QLatin1String("MENU \"manualAction\"")))
                menuRecord = i;
            if (message.startsWith(QLatin1String("SETTINGS {")))
                settingsRecords << i;
        }
        QVERIFY(menuRecord >= 0);
        QVERIFY2(settingsRecords.size() >= 2, qPrintable(QString::number(settingsRecords.size())));
        QVERIFY(settingsRecords.first() < menuRecord);
        QVERIFY(settingsRecords.last() > menuRecord);
        const QJsonObject last = QJsonDocument::fromJson(run.records.at(settingsRecords.last())
                                                             .value(QStringLiteral("message")).toString().mid(9).toUtf8()).object();
        QVERIFY(last.contains(QStringLiteral("onAir/disableFtbButton")));
        QCOMPARE(last.value(QStringLiteral("switcher/roland/profiles")).toString(), QStringLiteral("<redacted>"));
        QCOMPARE(countShutdownRecords(run.records), 1);
        QCOMPARE(run.records.last().value(QStringLiteral("message")).toString(), QStringLiteral("Shutdown complete"));
    }

    // File > Settings > NDI in the real program under Xvfb with real pointer input and a clip ON
    // AIR: the master switch (stored off) on, a destination "Studio A" added and chosen for ON
    // AIR; a receiver here finds "HOST (Studio A)" and the page says the output runs. The next
    // start in the same user folders keeps all of it and sends again.
    void settingsNdiInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const ReceiverAddon receiverAddon;
        QVERIFY2(receiverAddon.context, qPrintable(receiverAddon.error));
        const NetworkVideoApi* api = receiverAddon.api;
        NvContext* context = receiverAddon.context;
        const QTemporaryDir& discovery = receiverAddon.discovery;

        prepareHome = [](const QString& home) {
            QSettings settings(home + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            settings.setValue(QStringLiteral("ndiOutputs/config"), QByteArray(R"({"entries":[],"enabled":false})"));
        };
        const auto resetHome = qScopeGuard([this] { prepareHome = {}; nextHome.clear(); });
        const QString artifacts = freshArtifacts({QStringLiteral("settings_ndi.png"), QStringLiteral("settings_ndi_again.png")});
        const QString source = upperHostName() + QStringLiteral(" (Studio A)");
        QString home;
        QStringList found;
        const auto receive = [&](QProcess& process, Run& run) {
            if (!waitForOutput(process, run, QStringLiteral("NDISET receive"), 120000))
                return;
            (void)QTest::qWaitFor([&] {
                found.clear();
                api->nvEnumerateSources(context, addSourceName, &found);
                return found.contains(source);
            }, 20000);
            QFile(home + QStringLiteral("/ndi-done")).open(QIODevice::WriteOnly);
        };
        const QStringList environment{QStringLiteral("ORVANE_NDI_STANDIN_DIR=") + discovery.path(),
                                      QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts};
        home = folder.filePath(QStringLiteral("home-%1").arg(runCounter + 1));
        const Run first = runDriver(QStringLiteral("settings-ndi"), true, 0, environment, receive);
        QVERIFY2(first.exitCode == 0, first.output.constData());
        QVERIFY2(found.contains(source), qPrintable(found.join(QLatin1Char('\n')) + QLatin1Char('\n') + first.output));
        const QString running = QStringLiteral("NDI output is running.");
        const QString state = QStringLiteral("NDISET state enabled=1 list=Studio A (used by ON AIR (OUT 1)) onair=Studio A row=")
            + running + QStringLiteral(" status=ON AIR — Composite (with background): ") + running;
        for (const QString& line : {QStringLiteral("NDISET page=1"), QStringLiteral("NDISET before enabled=0 list= onair=None"),
                                    QStringLiteral("NDISET proposed=Orvane-NDI"), QStringLiteral("NDISET chosen=1"),
                                    QStringLiteral("NDISET running=1"), state, QStringLiteral("NDISET released=1")})
            QVERIFY2(first.output.contains(line.toUtf8()), qPrintable(line + QLatin1Char('\n') + first.output));
        QVERIFY(QImage(artifacts + QStringLiteral("/settings_ndi.png")).width() > 300);
        {
            QSettings ini(first.dataFolder + QStringLiteral("/user.ini"), QSettings::IniFormat);
            const QJsonObject stored = QJsonDocument::fromJson(ini.value(QStringLiteral("ndiOutputs/config")).toByteArray()).object();
            QCOMPARE(stored.value(QLatin1String("enabled")).toBool(), true);
            const QJsonArray entries = stored.value(QLatin1String("entries")).toArray();
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries.at(0).toObject().value(QLatin1String("name")).toString(), QStringLiteral("Studio A"));
            QCOMPARE(stored.value(QLatin1String("assigned")).toObject().value(QLatin1String("onAir")),
                     entries.at(0).toObject().value(QLatin1String("id")));
            QCOMPARE(ini.value(QStringLiteral("networkVideo/outputName")).toString(), QStringLiteral("Studio A"));
            QCOMPARE(ini.value(QStringLiteral("networkVideo/outputEnabled")).toBool(), true);
        }

        // The same user folders again: the destination is kept and sent from the start.
        prepareHome = {};
        nextHome = home;
        found.clear();
        const Run second = runDriver(QStringLiteral("settings-ndi"), true, 0,
                                     environment + QStringList{QStringLiteral("ORVANE_NDI_AGAIN=1")}, receive);
        QVERIFY2(second.exitCode == 0, second.output.constData());
        QVERIFY2(found.contains(source), qPrintable(found.join(QLatin1Char('\n')) + QLatin1Char('\n') + second.output));
        QVERIFY2(second.output.contains(state.toUtf8()), qPrintable(state + QLatin1Char('\n') + second.output));
        // The log of the shared folders holds both runs: each ended once.
        QCOMPARE(countShutdownRecords(first.records), 1);
        QCOMPARE(countShutdownRecords(second.records), 2);
    }

    // The add-on round trip in the real program under Xvfb with real pointer and keys: a
    // temporary installation holds a copy of the driver as "orvane" beside the real manager, the
    // probe and the shipped package. Settings > Add-ons, Install, the agreement accepted, Yes on the
    // restart question: the program ends, the manager installs and starts it again with the
    // completion marker; that run has the add-on and the NDI page, queues the uninstall and ends
    // with Ctrl+Q; the manager removes the add-on, and the next start has neither. Every run ends
    // once ("Shutdown complete"). The first restart meets an empty "restart.lock" that a power cut
    // left behind, and takes it over.
    void addonRoundTripInTheRunningProgram()
    {
        QProcess server;
        const auto stopServer = qScopeGuard([&] { stopOwnXvfb(server); });
        const QString root = folder.filePath(QStringLiteral("addon-install/Orvane"));
        QVERIFY2(startAddonScenario(server, root), "no Xvfb (scripts/bootstrap installs it), or the installation not copied");
        const QStringList shipped = QDir(root + QStringLiteral("/addon-packages"))
                                        .entryList({QStringLiteral("orvane-network-video-addon-*-linux-x64.orvaneaddon")});
        QCOMPARE(shipped.size(), 1);
        const QString version = shipped.first().section(QLatin1Char('-'), 4, 4);
        const QString addonFile = root + QStringLiteral("/network-video-addons/orvane-network-video-addon.so");
        QVERIFY(!QFileInfo::exists(addonFile));

        const QString artifacts = freshArtifacts({"addons_page_install.png", "addons_agreement_dialog.png",
                                                  "addons_restart_question.png", "addons_page_installed.png",
                                                  "addons_ndi_page.png", "addons_page_uninstall_queued.png",
                                                  "addons_page_removed.png"});
        const QString home = folder.filePath(QStringLiteral("home-addons"));
        const QString report = folder.filePath(QStringLiteral("addons-report.txt"));
        QFile::remove(report);
        const QByteArray savedDriver = qgetenv("ORVANE_CONTROLLER_DRIVER");
        qputenv("ORVANE_CONTROLLER_DRIVER", (root + QStringLiteral("/orvane")).toUtf8());
        outputFile = folder.filePath(QStringLiteral("addons-output.txt"));
        const auto restore = qScopeGuard([this, savedDriver] {
            qputenv("ORVANE_CONTROLLER_DRIVER", savedDriver);
            outputFile.clear();
        });
        const QStringList environment{QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                      QStringLiteral("ORVANE_ADDONS_REPORT=") + report};
        const auto managedRead = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const auto reported = [&report, managedRead] { return QString::fromUtf8(managedRead(report)); };
        const auto expectLines = [&](const QString& text, const QStringList& lines) {
            for (const QString& line : lines)
                QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral("\n---\n") + text));
        };

        // A power cut once cut the previous restart short and left an empty "restart.lock": the
        // program's start-up and the coordinator both take it for stale, and the restart goes on.
        const QString stateFolder = addonStateFolder(home, root);
        QVERIFY(QDir().mkpath(stateFolder));
        QFile staleLock(stateFolder + QStringLiteral("/restart.lock"));
        QVERIFY(staleLock.open(QIODevice::WriteOnly));
        staleLock.close();

        // The first run: install from the shipped package and restart.
        nextHome = home;
        const Run first = runDriver(QStringLiteral("addons"), true, 0, environment);
        QVERIFY2(first.exitCode == 0, qPrintable(QStringLiteral("exit %1\n").arg(first.exitCode)
                                                 + QString::fromUtf8(first.output.right(6000))));
        const QString included = QStringLiteral("Included version ") + version;
        expectLines(reported(), {QStringLiteral("ADDONS stage=install"), QStringLiteral("addon=0"),
                                 QStringLiteral("ADDONS ndi-entry=0 ndi-page=0"),
                                 QStringLiteral("ADDONS page=1 status=Not installed  \u00B7  ") + included
                                     + QStringLiteral(" install=Install/on uninstall=Uninstall/off"),
                                 QStringLiteral("ADDONS agreement title=Add-on license agreement tabs=Agreement: LICENSE.txt|Notice: NOTICE.txt accept-before=0"),
                                 QStringLiteral("ADDONS agreement ticked=1"),
                                 QStringLiteral("ADDONS restart title=Restart Orvane text=Orvane must restart to enable the add-on.|Restart now? operation=The add-on operation is ready and will take effect after restarting Orvane."),
                                 QStringLiteral("ADDONS handed-over=1")});
        QCOMPARE(countShutdownRecords(first.records), 1);

        // The manager's run: installed, the NDI page present, the uninstall queued, Ctrl+Q.
        QVERIFY2(QTest::qWaitFor([&] { return reported().contains(QLatin1String("ADDONS quit")); }, 120000),
                 qPrintable(reported() + QString::fromUtf8(managedRead(outputFile))));
        const QString second = reported().section(QStringLiteral("ADDONS stage=installed"), 1);
        const qint64 secondPid = QRegularExpression(QStringLiteral("^ pid=(\\d+)")).match(second).captured(1).toLongLong();
        QVERIFY(secondPid > 0);
        expectLines(second, {QStringLiteral("addon=1 args=--addon-restart-complete"),
                             QStringLiteral("ADDONS ndi-entry=1 ndi-page=1"),
                             QStringLiteral("ADDONS page=1 status=Installed version ") + version + QStringLiteral("  \u00B7  ")
                                 + included + QStringLiteral(" install=Update/off uninstall=Uninstall/on"),
                             QStringLiteral("ADDONS uninstall question=Uninstall NDI® after Orvane exits? Its feature settings will stay."),
                             QStringLiteral("ADDONS uninstalled status=Waiting for Orvane to exit  \u00B7  ") + included});
        const auto ended = [](qint64 pid) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        };
        QVERIFY(QTest::qWaitFor([&] { return ended(secondPid); }, 90000));
        // The manager the uninstall started removes the add-on once the program has ended.
        const QString stateRoot = home + QStringLiteral("/.local/share/Orvane-Dev/addon-manager");
        const auto queuedJobs = [&stateRoot] {
            QStringList jobs;
            QDirIterator it(stateRoot, {QStringLiteral("*.job.json")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext())
                jobs << it.next();
            return jobs;
        };
        QVERIFY2(QTest::qWaitFor([&] { return !QFileInfo::exists(addonFile) && queuedJobs().isEmpty(); }, 60000),
                 qPrintable(queuedJobs().join(QLatin1Char('\n'))));
        QDirIterator logs(stateRoot, {QStringLiteral("restart.log")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(logs.hasNext());
        const QString restartLog = QString::fromUtf8(managedRead(logs.next()));
        QVERIFY2(restartLog.contains(QLatin1String("Waiting for parent")), qPrintable(restartLog));
        QVERIFY2(!restartLog.contains(QLatin1String("Coordinator already active")), qPrintable(restartLog));

        // Started again: no add-on, no NDI page, the shipped package offered again; Ctrl+Q.
        nextHome = home;
        const Run third = runDriver(QStringLiteral("addons"), true, 0,
                                    environment + QStringList{QStringLiteral("ORVANE_ADDONS_STAGE=removed")});
        QVERIFY2(third.exitCode == 0, third.output.constData());
        const QString last = reported().section(QStringLiteral("ADDONS stage=removed"), 1);
        expectLines(last, {QStringLiteral("addon=0"), QStringLiteral("ADDONS ndi-entry=0 ndi-page=0"),
                           QStringLiteral("ADDONS page=1 status=Not installed  \u00B7  ") + included
                               + QStringLiteral(" install=Install/on uninstall=Uninstall/off"),
                           QStringLiteral("ADDONS quit")});
        QFile transcript(artifacts + QStringLiteral("/addons_round_trip.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write((reported() + QStringLiteral("\n--- restart.log\n") + restartLog).toUtf8());
        // Three runs in one home, each ended once, the last through Ctrl+Q.
        const QList<QJsonObject> records = logRecords(home);
        QCOMPARE(countShutdownRecords(records), 3);
        QCOMPARE(messages(records).last(), QStringLiteral("Shutdown complete"));
        for (const char* picture : {"addons_page_install.png", "addons_agreement_dialog.png", "addons_restart_question.png",
                                    "addons_page_installed.png", "addons_ndi_page.png", "addons_page_removed.png"})
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + QLatin1String(picture)).width() > 200, picture);
    }

    // "Restart now" on the add-on page while a clip is ON AIR, in the real program under Xvfb:
    // the quit question comes before anything is handed over, so the operator's No keeps the
    // program running with no manager waiting for it (no "restart.log"); the later Ctrl+Q ends
    // it for good: the queued install is applied by its own manager and nothing starts the
    // program again.
    void addonRestartWhileOnAirInTheRunningProgram()
    {
        QProcess server;
        const auto stopServer = qScopeGuard([&] { stopOwnXvfb(server); });
        const QString root = folder.filePath(QStringLiteral("addon-onair/Orvane"));
        QVERIFY2(startAddonScenario(server, root), "no Xvfb (scripts/bootstrap installs it), or the installation not copied");
        const QString addonFile = root + QStringLiteral("/network-video-addons/orvane-network-video-addon.so");
        const QString artifacts = freshArtifacts({"addons_onair_question.png", "addons_onair_kept.png"});
        const QString home = folder.filePath(QStringLiteral("home-addons-onair"));
        Run run;
        const QString reported = runAddonStage(root, home, folder.filePath(QStringLiteral("addons-onair-report.txt")),
                                               artifacts, QStringLiteral("onair"), &run);
        QVERIFY2(run.exitCode == 0, qPrintable(reported + QString::fromUtf8(run.output.right(4000))));
        for (const QString& line : {QStringLiteral("ADDONS onair=1"),
                                    QStringLiteral("ADDONS onair-question text=A clip is ON AIR. Quit Orvane anyway?"),
                                    QStringLiteral("ADDONS onair handed-over=0 dialog=1 still-onair=1"),
                                    QStringLiteral("ADDONS quit")})
            QVERIFY2(reported.contains(line), qPrintable(line + QStringLiteral("\n---\n") + reported));
        QCOMPARE(countShutdownRecords(run.records), 1);
        // The install the page queued is applied once the program has ended, by the manager the
        // request started; no coordinator ever waited for the program, and it is not started again.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(addonFile); }, 60000));
        QDirIterator logs(home + QStringLiteral("/.local/share/Orvane-Dev/addon-manager"), {QStringLiteral("restart.log")},
                          QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(!logs.hasNext(), logs.hasNext() ? qPrintable(logs.next()) : "");
        QCOMPARE(reported.count(QStringLiteral("ADDONS stage=")), 1);
        for (const char* picture : {"addons_onair_question.png", "addons_onair_kept.png"})
            QVERIFY2(QImage(artifacts + QLatin1Char('/') + QLatin1String(picture)).width() > 200, picture);
    }

    // A queued job the manager refuses (here the job file replaced by a link) no longer locks the
    // program out, in the real program under Xvfb: the start hands over, the coordinator sets the
    // job aside with its note, and the program it starts again warns once, naming the state
    // folder, and runs; the page shows the refusal.
    void refusedAddonJobInTheRunningProgram()
    {
        QProcess server;
        const auto stopServer = qScopeGuard([&] { stopOwnXvfb(server); });
        const QString root = folder.filePath(QStringLiteral("addon-refused/Orvane"));
        QVERIFY2(startAddonScenario(server, root), "no Xvfb (scripts/bootstrap installs it), or the installation not copied");
        const QString home = folder.filePath(QStringLiteral("home-addons-refused"));
        const QString stateFolder = addonStateFolder(home, root);
        const QString jobPath = stateFolder + QStringLiteral("/orvane-network-video-addon.job.json");
        const QString elsewhere = folder.filePath(QStringLiteral("refused-job-target.json"));
        QFile target(elsewhere);
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write(QJsonDocument(QJsonObject{{QStringLiteral("root"), QFileInfo(root).canonicalFilePath()},
                                               {QStringLiteral("id"), QStringLiteral("orvane-network-video-addon")},
                                               {QStringLiteral("operation"), QStringLiteral("uninstall")}})
                         .toJson());
        target.close();
        QVERIFY(QDir().mkpath(stateFolder));
        QVERIFY(QFile::link(elsewhere, jobPath));

        const QString artifacts = freshArtifacts({"addons_startup_notice_1.png", "addons_page_refused.png"},
                                                QStringLiteral("addons-refused"));
        const QString report = folder.filePath(QStringLiteral("addons-refused-report.txt"));
        QFile::remove(report);
        const QByteArray savedDriver = qgetenv("ORVANE_CONTROLLER_DRIVER");
        qputenv("ORVANE_CONTROLLER_DRIVER", (root + QStringLiteral("/orvane")).toUtf8());
        // The run the coordinator starts writes where the first one did: a file, not a pipe.
        outputFile = folder.filePath(QStringLiteral("addons-refused-output.txt"));
        const auto restore = qScopeGuard([this, savedDriver] {
            qputenv("ORVANE_CONTROLLER_DRIVER", savedDriver);
            outputFile.clear();
        });
        const auto reported = [&report] {
            QFile file(report);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        nextHome = home;
        const Run first = runDriver(QStringLiteral("addons"), true, 0,
                                    {QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                     QStringLiteral("ORVANE_ADDONS_REPORT=") + report,
                                     QStringLiteral("ORVANE_ADDONS_STAGE=refused")});
        QVERIFY2(first.exitCode == 0, qPrintable(reported() + QString::fromUtf8(first.output.right(4000))));
        // The coordinator starts the program again; that run warns, runs and ends with Ctrl+Q.
        const auto restartLog = [&stateFolder] {
            QFile file(stateFolder + QStringLiteral("/restart.log"));
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QVERIFY2(QTest::qWaitFor([&] { return reported().contains(QLatin1String("ADDONS quit")); }, 120000),
                 qPrintable(reported() + QStringLiteral("\n--- restart.log\n") + restartLog()
                            + QDir(stateFolder).entryList(QDir::AllEntries | QDir::System).join(u' ')));
        const QString refusal = QStringLiteral("Invalid add-on manager state directory.");
        for (const QString& line :
             {QStringLiteral("ADDONS startup-notice text=Orvane will start automatically after the add-on operation "
                             "finishes. Close this notice and wait."),
              QStringLiteral("ADDONS startup-notice text=Could not complete the add-on restart: ") + refusal
                  + QLatin1Char('|') + stateFolder,
              QStringLiteral("args=--addon-restart-complete|--addon-restart-error=") + refusal,
              QStringLiteral("status=Not installed|Last operation failed: ") + refusal})
            QVERIFY2(reported().contains(line), qPrintable(line + QStringLiteral("\n---\n") + reported()));
        // Set aside: the link itself, its target untouched; nothing queued any more.
        QVERIFY(!QFileInfo::exists(jobPath) && !QFileInfo(jobPath).isSymLink());
        QVERIFY(QFileInfo(jobPath + QStringLiteral(".invalid")).isSymLink());
        QVERIFY(QFileInfo::exists(elsewhere));
        QVERIFY(QImage(artifacts + QStringLiteral("/addons_page_refused.png")).width() > 200);
    }

    // A queued job and a full disk under the state folder, in the real program under Xvfb: a tmpfs
    // of 64 KiB mounted over the state folder holds the job and is filled up. The start does not
    // hand over (its coordinator could not even write "restart.lock"): it says which folder is
    // full, what is free and what the job needs, and the program runs; Ctrl+Q ends it. The job is
    // still queued, byte for byte, and no coordinator ran (no "restart.log").
    void addonJobOnAFullDiskInTheRunningProgram()
    {
        QProcess server;
        const auto stopServer = qScopeGuard([&] { stopOwnXvfb(server); });
        const QString root = folder.filePath(QStringLiteral("addon-full/Orvane"));
        QVERIFY2(startAddonScenario(server, root), "no Xvfb (scripts/bootstrap installs it), or the installation not copied");
        const QString home = folder.filePath(QStringLiteral("home-addons-full"));
        const QString stateFolder = addonStateFolder(home, root);
        QVERIFY(QDir().mkpath(stateFolder));
        if (::mount("tmpfs", QFile::encodeName(stateFolder).constData(), "tmpfs", 0, "size=64k") != 0)
            QSKIP("This machine lets the test mount no tmpfs, so no full disk can be put under the state folder.");
        const auto unmount = qScopeGuard([&stateFolder] { ::umount2(QFile::encodeName(stateFolder).constData(), MNT_DETACH); });
        const QString jobPath = stateFolder + QStringLiteral("/orvane-network-video-addon.job.json");
        const QByteArray job = QJsonDocument(QJsonObject{{QStringLiteral("root"), QFileInfo(root).canonicalFilePath()},
                                                         {QStringLiteral("id"), QStringLiteral("orvane-network-video-addon")},
                                                         {QStringLiteral("operation"), QStringLiteral("uninstall")}})
                                   .toJson();
        QFile jobFile(jobPath);
        QVERIFY(jobFile.open(QIODevice::WriteOnly) && jobFile.write(job) == job.size());
        jobFile.close();
        QVERIFY(fillFileSystemOf(stateFolder));

        const QString artifacts = freshArtifacts({"addons_startup_notice_1.png", "addons_page_refused.png"},
                                                QStringLiteral("addons-full-disk"));
        Run run;
        const QString reported = runAddonStage(root, home, folder.filePath(QStringLiteral("addons-full-report.txt")),
                                               artifacts, QStringLiteral("refused"), &run);
        QVERIFY2(run.exitCode == 0, qPrintable(reported + QString::fromUtf8(run.output.right(4000))));
        const QString notice = QStringLiteral("ADDONS startup-notice text=The disk that holds the add-on state folder is "
                                              "full, so the queued add-on operation cannot run: ")
                               + stateFolder + QStringLiteral(" has ");
        for (const QString& line : {notice, QStringLiteral("(No space left on device). Orvane starts without it; the "
                                                           "operation stays queued."),
                                    QStringLiteral("ADDONS stage=refused"), QStringLiteral("ADDONS quit")})
            QVERIFY2(reported.contains(line), qPrintable(line + QStringLiteral("\n---\n") + reported));
        QVERIFY2(!reported.contains(QLatin1String("Could not complete the add-on restart")), qPrintable(reported));
        QCOMPARE(countShutdownRecords(run.records), 1);
        // What stayed on disk: the job as it was queued, no coordinator's log or lock.
        QFile kept(jobPath);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), job);
        const QStringList entries = QDir(stateFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY2(!entries.contains(QStringLiteral("restart.log")) && !entries.contains(QStringLiteral("restart.lock")),
                 qPrintable(entries.join(u' ')));
        QFile transcript(artifacts + QStringLiteral("/addons_full_disk.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write((reported + QStringLiteral("\n--- state folder\n") + entries.join(u'\n')).toUtf8());
        QVERIFY(QImage(artifacts + QStringLiteral("/addons_startup_notice_1.png")).width() > 200);
    }

    // A licence of one line of letters at the document bound (1 MiB) in the shipped package, in
    // the real program under Xvfb with the still image ON AIR: Install opens the agreement
    // dialog, which holds the letters in lines of at most 1000 characters; Cancel leaves the
    // clip ON AIR, and Ctrl+Q ends the run. How long the click took to show the dialog and the GUI
    // thread's longest gap meanwhile are written to the transcript, not judged.
    void oneLineLicenceWhileOnAirInTheRunningProgram()
    {
        QProcess server;
        const auto stopServer = qScopeGuard([&] { stopOwnXvfb(server); });
        const QString root = folder.filePath(QStringLiteral("addon-licence/Orvane"));
        QVERIFY2(startAddonScenario(server, root), "no Xvfb (scripts/bootstrap installs it), or the installation not copied");
        const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
        const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
        if (zip.isEmpty() || unzip.isEmpty())
            QSKIP("zip and unzip (scripts/bootstrap installs them) make the package of the long licence.");
        // The shipped package again with its agreement replaced by one long line.
        const QString packages = root + QStringLiteral("/addon-packages");
        const QStringList shipped = QDir(packages).entryList({QStringLiteral("orvane-network-video-addon-*.orvaneaddon")});
        QCOMPARE(shipped.size(), 1);
        const QString package = packages + u'/' + shipped.first();
        const QString staging = folder.filePath(QStringLiteral("licence-package"));
        QDir(staging).removeRecursively();
        QVERIFY(QDir().mkpath(staging));
        QCOMPARE(QProcess::execute(unzip, {QStringLiteral("-q"), package, QStringLiteral("-d"), staging}), 0);
        QByteArray letters(1024 * 1024, 'x');
        for (qsizetype i = 0; i < letters.size(); i += 7)
            letters[i] = char('a' + i % 26);
        QFile licence(staging + QStringLiteral("/licenses/LICENSE.txt"));
        QVERIFY(licence.open(QIODevice::WriteOnly | QIODevice::Truncate) && licence.write(letters) == letters.size());
        licence.close();
        QFile manifestFile(staging + QStringLiteral("/manifest.json"));
        QVERIFY(manifestFile.open(QIODevice::ReadOnly));
        QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
        manifestFile.close();
        manifest.insert(QStringLiteral("agreements"),
                        QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("licenses/LICENSE.txt")},
                                               {QStringLiteral("sha256"),
                                                QString::fromLatin1(QCryptographicHash::hash(letters, QCryptographicHash::Sha256).toHex())}}});
        QVERIFY(manifestFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        manifestFile.write(QJsonDocument(manifest).toJson());
        manifestFile.close();
        QVERIFY(QFile::remove(package));
        QProcess zipping;
        zipping.setWorkingDirectory(staging);
        zipping.start(zip, {QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-D"), QStringLiteral("-r"), package,
                            QStringLiteral("manifest.json"), QStringLiteral("README.md"), QStringLiteral("payload"),
                            QStringLiteral("licenses")});
        QVERIFY(zipping.waitForFinished(60000) && zipping.exitCode() == 0);

        const QString artifacts = freshArtifacts({"addons_licence_dialog.png"});
        Run run;
        const QString reported = runAddonStage(root, folder.filePath(QStringLiteral("home-addons-licence")),
                                               folder.filePath(QStringLiteral("addons-licence-report.txt")), artifacts,
                                               QStringLiteral("licence"), &run);
        QVERIFY2(run.exitCode == 0, qPrintable(reported + QString::fromUtf8(run.output.right(4000))));
        for (const QString& line : {QStringLiteral("ADDONS onair=1"), QStringLiteral("lines=1049 longest-line=1000 still-onair=1"),
                                    QStringLiteral("ADDONS quit")})
            QVERIFY2(reported.contains(line), qPrintable(line + QStringLiteral("\n---\n") + reported));
        QCOMPARE(countShutdownRecords(run.records), 1);
        QFile transcript(artifacts + QStringLiteral("/addons_licence.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write(reported.toUtf8());
        QVERIFY(QImage(artifacts + QStringLiteral("/addons_licence_dialog.png")).width() > 200);
    }

    // A coordinator killed after it took over, in the real programs under Xvfb: the install is
    // queued and handed over, the program closes, and the coordinator, kept from the job by a
    // held "manager.lock", is killed. The next start says once that the hand-over did not finish,
    // hands the job over again, and the program the new coordinator starts has the add-on; the
    // start after it says nothing of the kind.
    void killedAddonCoordinatorInTheRunningProgram()
    {
        QProcess server;
        const auto stopServer = qScopeGuard([&] { stopOwnXvfb(server); });
        const QString root = folder.filePath(QStringLiteral("addon-killed/Orvane"));
        QVERIFY2(startAddonScenario(server, root), "no Xvfb (scripts/bootstrap installs it), or the installation not copied");
        const QString home = folder.filePath(QStringLiteral("home-addons-killed"));
        const QString stateFolder = addonStateFolder(home, root);
        QVERIFY(QDir().mkpath(stateFolder));
        QLockFile busy(stateFolder + QStringLiteral("/manager.lock"));
        QVERIFY(busy.tryLock(0));

        const QString artifacts = freshArtifacts({"addons_startup_notice_1.png", "addons_startup_notice_2.png"},
                                                QStringLiteral("addons-killed"));
        const QString report = folder.filePath(QStringLiteral("addons-killed-report.txt"));
        QFile::remove(report);
        const QByteArray savedDriver = qgetenv("ORVANE_CONTROLLER_DRIVER");
        qputenv("ORVANE_CONTROLLER_DRIVER", (root + QStringLiteral("/orvane")).toUtf8());
        outputFile = folder.filePath(QStringLiteral("addons-killed-output.txt"));
        const auto restore = qScopeGuard([this, savedDriver] {
            qputenv("ORVANE_CONTROLLER_DRIVER", savedDriver);
            outputFile.clear();
        });
        const auto readText = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        const QStringList environment{QStringLiteral("ORVANE_SCREENSHOT_DIR=") + artifacts,
                                      QStringLiteral("ORVANE_ADDONS_REPORT=") + report};
        nextHome = home;
        const Run first = runDriver(QStringLiteral("addons"), true, 0, environment);
        QVERIFY2(first.exitCode == 0, qPrintable(readText(report) + QString::fromUtf8(first.output.right(4000))));
        QVERIFY2(readText(report).contains(QLatin1String("ADDONS handed-over=1")), qPrintable(readText(report)));
        // The coordinator waits for the lock the test holds; it is killed there.
        const QString logPath = stateFolder + QStringLiteral("/restart.log");
        QVERIFY2(QTest::qWaitFor([&] { return readText(logPath).contains(QLatin1String("Applying ")); }, 60000),
                 qPrintable(readText(logPath)));
        const qint64 coordinator =
            QRegularExpression(QStringLiteral("^\\S+ (\\d+) Waiting for parent"), QRegularExpression::MultilineOption)
                .match(readText(logPath))
                .captured(1)
                .toLongLong();
        QVERIFY(coordinator > 0);
        QCOMPARE(::kill(pid_t(coordinator), SIGKILL), 0);
        QVERIFY(QTest::qWaitFor([&] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(coordinator));
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        }, 30000));
        busy.unlock();
        const QString jobPath = stateFolder + QStringLiteral("/orvane-network-video-addon.job.json");
        QVERIFY(QFileInfo::exists(jobPath));
        QVERIFY(QFileInfo::exists(stateFolder + QStringLiteral("/restart.lock")));
        const QString addonFile = root + QStringLiteral("/network-video-addons/orvane-network-video-addon.so");
        QVERIFY(!QFileInfo::exists(addonFile));

        // The operator starts the program again.
        QFile::remove(report);
        nextHome = home;
        const Run second = runDriver(QStringLiteral("addons"), true, 0,
                                     environment + QStringList{QStringLiteral("ORVANE_ADDONS_STAGE=refused")});
        QVERIFY2(second.exitCode == 0, qPrintable(readText(report) + QString::fromUtf8(second.output.right(4000))));
        QVERIFY2(QTest::qWaitFor([&] { return readText(report).contains(QLatin1String("ADDONS quit")); }, 120000),
                 qPrintable(readText(report) + QStringLiteral("\n--- restart.log\n") + readText(logPath)));
        const QString told = QStringLiteral("ADDONS startup-notice text=An earlier add-on restart did not finish: the "
                                            "add-on manager (process %1) that had taken it over ended before it started "
                                            "Orvane again. Orvane hands its queued add-on operation over once more now.")
                                 .arg(coordinator);
        for (const QString& line : {told,
                                    QStringLiteral("ADDONS startup-notice text=Orvane will start automatically after the "
                                                   "add-on operation finishes. Close this notice and wait."),
                                    QStringLiteral("addon=1 args=--addon-restart-complete"), QStringLiteral("ADDONS quit")})
            QVERIFY2(readText(report).contains(line), qPrintable(line + QStringLiteral("\n---\n") + readText(report)));
        QCOMPARE(readText(report).count(QLatin1String("An earlier add-on restart did not finish")), 1);
        QVERIFY(QTest::qWaitFor([&] { return !QFileInfo::exists(jobPath); }, 30000));
        QVERIFY(QFileInfo::exists(addonFile));
        const QString afterSecond = readText(report);
        const qint64 relaunched = QRegularExpression(QStringLiteral("ADDONS stage=refused pid=(\\d+) addon=1"))
                                      .match(afterSecond)
                                      .captured(1)
                                      .toLongLong();
        QVERIFY(relaunched > 0);
        QVERIFY(QTest::qWaitFor([&] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(relaunched));
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        }, 90000));

        // Said once: the start after it has nothing to tell.
        QFile::remove(report);
        nextHome = home;
        const Run third = runDriver(QStringLiteral("addons"), true, 0,
                                    environment + QStringList{QStringLiteral("ORVANE_ADDONS_STAGE=refused")});
        QVERIFY2(third.exitCode == 0, qPrintable(readText(report) + QString::fromUtf8(third.output.right(4000))));
        QVERIFY2(!readText(report).contains(QLatin1String("startup-notice")), qPrintable(readText(report)));
        QFile transcript(artifacts + QStringLiteral("/addons_killed_coordinator.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write((afterSecond + QStringLiteral("\n--- third start\n") + readText(report)
                              + QStringLiteral("\n--- restart.log\n") + readText(logPath))
                                 .toUtf8());
    }

    // Two controllers on this machine linked by sync, each in its own HOME (settings file and key
    // file) under its own Xvfb, with the same pass phrase: the primary opens the demo project,
    // the secondary starts without one and takes the primary's project and media; Return on the
    // primary puts the first clip ON AIR on both (the follower's request carries the source
    // "Sync"); Return on the follower is refused; Ctrl+Q ends each with one shutdown record.
    void syncPairInTheRunningProgram()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const quint16 port = plovis::sync::test::freeSyncBasePort();
        QVERIFY(port != 0);
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const QString primaryHome = folder.filePath(QStringLiteral("sync-primary"));
        const QString secondaryHome = folder.filePath(QStringLiteral("sync-secondary"));
        writeSyncSettings(primaryHome, "primary", port);
        writeSyncSettings(secondaryHome, "secondary", port);
        const QString pictures = freshArtifacts(syncFooterPictures({"sync_pair_primary_leading", "sync_pair_secondary_following",
                                                                    "sync_pair_primary_secondary_lost"}));
        const QStringList common{QStringLiteral("ORVANE_SYNC_PASSPHRASE=studio pair 7"),
                                 QStringLiteral("ORVANE_SYNC_SHARED=") + shared.path(),
                                 QStringLiteral("ORVANE_SCREENSHOT_DIR=") + pictures};
        const QString primaryOut = shared.filePath(QStringLiteral("primary.out"));
        const QString secondaryOut = shared.filePath(QStringLiteral("secondary.out"));
        const QString demoProject = project;
        const auto restore = qScopeGuard([this, demoProject] {
            project = demoProject;
            outputFile.clear();
        });

        Run secondary;
        const auto startSecondary = [&](QProcess&, Run&) {
            // The primary's X server and link are up once it reports its start.
            QTest::qWaitFor([&] {
                QFile out(primaryOut);
                return out.open(QIODevice::ReadOnly) && out.readAll().contains("SYNCPAIR role=primary start");
            }, 90000);
            project = shared.filePath(QStringLiteral("none/Missing.orvane"));
            nextHome = secondaryHome;
            outputFile = secondaryOut;
            secondary = runDriver(QStringLiteral("sync-pair"), true, 0,
                                  common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=secondary"),
                                                       QStringLiteral("ORVANE_SYNC_ROOT=") + secondaryHome
                                                           + QStringLiteral("/syncmedia")});
            project = demoProject;
            outputFile = primaryOut;
        };
        nextHome = primaryHome;
        outputFile = primaryOut;
        const Run primary = runDriver(QStringLiteral("sync-pair"), true, 0,
                                      common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=primary")}, startSecondary);
        const QByteArray both = "--- primary\n" + primary.output + "\n--- secondary\n" + secondary.output;
        QVERIFY2(primary.exitCode == 0 && secondary.exitCode == 0, both.constData());

        const auto messages = [](const Run& run) {
            QStringList lines;
            for (const QJsonObject& record : run.records)
                lines << record.value(QStringLiteral("message")).toString();
            return lines;
        };
        const QStringList primaryLog = messages(primary);
        const QStringList secondaryLog = messages(secondary);
        const auto has = [](const QStringList& lines, const QString& fragment) {
            return std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.contains(fragment); });
        };
        QVERIFY2(has(primaryLog, QStringLiteral("SYNC mode standalone -> leading role= primary")), both.constData());
        QVERIFY2(has(secondaryLog, QStringLiteral("following role= secondary")), both.constData());
        QVERIFY2(has(secondaryLog, QStringLiteral("SYNC startup: take the leading PC's project")), both.constData());

        // The same clip ON AIR on both; the follower ran the TAKE for the leader.
        const QRegularExpression onAir(QStringLiteral("SYNCPAIR (primary|secondary) onair=1 file=(\\S+)"));
        const QRegularExpressionMatch primaryOnAir = onAir.match(QString::fromUtf8(primary.output));
        const QRegularExpressionMatch secondaryOnAir = onAir.match(QString::fromUtf8(secondary.output));
        QVERIFY2(primaryOnAir.hasMatch() && secondaryOnAir.hasMatch(), both.constData());
        QCOMPARE(secondaryOnAir.captured(2), primaryOnAir.captured(2));
        QVERIFY2(has(secondaryLog, QStringLiteral("action=TakeSelectedOnAir")), both.constData());
        bool takeFromSync = false;
        for (const QString& line : secondaryLog)
            takeFromSync |= line.contains(QLatin1String("action=TakeSelectedOnAir")) && line.contains(QLatin1String("source=Sync"));
        QVERIFY2(takeFromSync, both.constData());

        // The follower's own Return is refused, and its ON AIR clip stays.
        QVERIFY2(has(secondaryLog, QStringLiteral("SYNC refused local operation TakeSelectedOnAir")), both.constData());
        QVERIFY2(secondary.output.contains("SYNCPAIR secondary after-return file=" + secondaryOnAir.captured(2).toUtf8()),
                 both.constData());

        // The footers: both lamps green with the offset while linked, the amber banner on the
        // primary once its secondary has gone.
        expectSyncFooter(primary.output, "primary-leading", QStringLiteral("lamps=PRI ● SEC ●"),
                         QStringLiteral("banner=hidden"), QStringLiteral("SYNC lead (Primary)"));
        expectSyncFooter(secondary.output, "secondary-following", QStringLiteral("lamps=PRI ● SEC ●"),
                         QStringLiteral("banner=hidden"), QStringLiteral("SYNC follow (Secondary)"));
        expectSyncFooter(primary.output, "primary-alone", QStringLiteral(",#ff3b30 messages="),
                         QStringLiteral("text=SECONDARY LOST - redundancy is not available. button=0"),
                         QStringLiteral("SYNC alone (Primary)"));
        expectSyncPictures(pictures, {"sync_pair_primary_leading", "sync_pair_secondary_following",
                                      "sync_pair_primary_secondary_lost"});
        QFile transcript(pictures + QStringLiteral("/sync_pair_footers.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write(both);

        QCOMPARE(countShutdownRecords(primary.records), 1);
        QCOMPARE(countShutdownRecords(secondary.records), 1);
    }

    // The sync pair, with a primary whose project names as its copy of a secondary's file a file
    // of the secondary outside every media folder: the secondary applies the project (the path
    // is its own) but never serves that file; the primary's requests are refused. Reopened: the
    // secondary quits after the first refusals and starts again on its previous session's file
    // (as File > Restore Previous Session or Open gives it), and is asked again. The report line
    // says what was served.
    void syncPairServesNoFileThePeerNames_data()
    {
        QTest::addColumn<bool>("reopened");
        QTest::newRow("while linked") << false;
        QTest::newRow("after the secondary reopened its project") << true;
    }
    void syncPairServesNoFileThePeerNames()
    {
        QFETCH(bool, reopened);
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const quint16 port = plovis::sync::test::freeSyncBasePort();
        QVERIFY(port != 0);
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const QString row = reopened ? QStringLiteral("-reopened") : QString();
        const QString primaryHome = folder.filePath(QStringLiteral("files-primary") + row);
        const QString secondaryHome = folder.filePath(QStringLiteral("files-secondary") + row);
        writeSyncSettings(primaryHome, "primary", port);
        writeSyncSettings(secondaryHome, "secondary", port);
        const QString secret = secondaryHome + QStringLiteral("/private/secret.mp4");
        QVERIFY(QDir().mkpath(QFileInfo(secret).absolutePath()));
        QFile::remove(secret);
        QVERIFY(QFile::copy(folder.filePath(QStringLiteral("media/Opening.mp4")), secret));
        const QString copy = primaryHome + QStringLiteral("/syncmedia/secondary/ROOT") + QDir::cleanPath(secret);
        QFile::remove(copy);
        const QString filesProject = folder.filePath(QStringLiteral("files/Demo.orvane"));
        QVERIFY(QDir().mkpath(QFileInfo(filesProject).absolutePath()));
        QCOMPARE(QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"),
                                   {filesProject, folder.filePath(QStringLiteral("media/Opening.mp4")),
                                    folder.filePath(QStringLiteral("media/Logo.png")), copy}),
                 0);
        const QStringList common{QStringLiteral("ORVANE_SYNC_PASSPHRASE=studio pair 7"),
                                 QStringLiteral("ORVANE_SYNC_SHARED=") + shared.path()};
        const QString primaryOut = shared.filePath(QStringLiteral("primary.out"));
        const QString secondaryOut = shared.filePath(QStringLiteral("secondary.out"));
        const QString demoProject = project;
        const auto restore = qScopeGuard([this, demoProject] {
            project = demoProject;
            outputFile.clear();
        });

        Run secondary;
        Run firstSecondary;
        const auto startSecondary = [&](QProcess&, Run&) {
            waitForPrimaryStart(primaryOut);
            const QStringList secondaryEnvironment =
                common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=secondary"),
                                     QStringLiteral("ORVANE_SYNC_ROOT=") + secondaryHome + QStringLiteral("/syncmedia")};
            project = shared.filePath(QStringLiteral("none/Missing.orvane"));
            if (reopened) {
                nextHome = secondaryHome;
                outputFile = secondaryOut;
                firstSecondary = runDriver(QStringLiteral("sync-pair"), true, 0,
                                           secondaryEnvironment + QStringList{QStringLiteral("ORVANE_SYNC_STAGE=files-first")});
                const qsizetype at = firstSecondary.output.indexOf("SYNCPAIR secondary session=");
                if (at >= 0) {
                    const QByteArray line = firstSecondary.output.mid(at).split('\n').first();
                    project = QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
                }
            }
            nextHome = secondaryHome;
            outputFile = secondaryOut;
            secondary = runDriver(QStringLiteral("sync-pair"), true, 0,
                                  secondaryEnvironment
                                      + (reopened ? QStringList{QStringLiteral("ORVANE_SYNC_STAGE=files-again")}
                                                  : QStringList{}));
            project = filesProject;
            outputFile = primaryOut;
        };
        project = filesProject;
        nextHome = primaryHome;
        outputFile = primaryOut;
        const Run primary = runDriver(QStringLiteral("sync-pair"), true, 0,
                                      common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=primary"),
                                                           QStringLiteral("ORVANE_SYNC_STAGE=")
                                                               + (reopened ? QStringLiteral("files-reopened")
                                                                           : QStringLiteral("files")),
                                                           QStringLiteral("ORVANE_SYNC_PROBE=") + copy},
                                      startSecondary);
        const QByteArray both = "--- primary\n" + primary.output + "\n--- first secondary\n" + firstSecondary.output
            + "\n--- secondary\n" + secondary.output;
        QVERIFY2(primary.exitCode == 0 && secondary.exitCode == 0, both.constData());
        if (reopened) {
            QVERIFY2(firstSecondary.exitCode == 0, both.constData());
            QVERIFY2(firstSecondary.output.contains("SYNCPAIR secondary primary-probed=1"), both.constData());
            QVERIFY2(firstSecondary.output.contains("SYNCPAIR secondary session=/"), both.constData());
            QVERIFY2(primary.output.contains("SYNCPAIR primary secondary-reopened=1"), both.constData());
            QVERIFY2(primary.output.contains("SYNCPAIR primary probe after-reopen copy=0 bytes=-1"), both.constData());
        }

        int refusals = 0;
        qint64 servedBytes = 0;
        for (const QJsonObject& record : primary.records) {
            const QString message = record.value(QStringLiteral("message")).toString();
            if (!message.contains(copy))
                continue;
            refusals += message.startsWith(QLatin1String("SYNC media transfer failed:"))
                && message.contains(QLatin1String("not part of the project"));
            if (message.startsWith(QLatin1String("SYNC media received")))
                servedBytes = QFileInfo(copy).size();
        }
        if (QFileInfo::exists(copy))
            servedBytes = QFileInfo(copy).size();
        qInfo().noquote() << QStringLiteral("SYNCFILES requested=%1 served=%2 bytes of %3 refusals=%4 reopened=%5")
                                 .arg(QDir::toNativeSeparators(secret))
                                 .arg(servedBytes)
                                 .arg(QFileInfo(secret).size())
                                 .arg(refusals)
                                 .arg(reopened);
        bool applied = false;
        for (const QJsonObject& record : secondary.records)
            applied |= record.value(QStringLiteral("message")).toString().contains(QLatin1String("SYNC startup: take the leading PC's project"));
        QVERIFY2(applied, both.constData());
        QVERIFY2(primary.output.contains("SYNCPAIR primary peer-ready=1"), both.constData());
        QVERIFY2(primary.output.contains("SYNCPAIR primary probe copy=0 bytes=-1"), both.constData());
        QCOMPARE(servedBytes, qint64(0));
        // Asked again after the retry delay, with the project long applied: still refused.
        QVERIFY2(refusals >= 2, both.constData());
        QCOMPARE(countShutdownRecords(primary.records), 1);
        // Both runs of a reopened secondary write to the one HOME's log.
        QCOMPARE(countShutdownRecords(secondary.records), reopened ? 2 : 1);
    }

    // The sync pair with a secondary that opened a project of its own, sync off, and loaded its
    // clip 1 (Own.mp4) into EDIT before the operator turned redundancy on; the primary's clip 1
    // is Long.mp4. The secondary says which clip keeps which file instead of being in step, and
    // fetches the leader's file meanwhile. The report line says what each side shows and what
    // the secondary aired after the primary's TAKE.
    void syncPairFollowerWithItsOwnClipInEdit()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const quint16 port = plovis::sync::test::freeSyncBasePort();
        QVERIFY(port != 0);
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const QString primaryHome = folder.filePath(QStringLiteral("own-primary"));
        const QString secondaryHome = folder.filePath(QStringLiteral("own-secondary"));
        writeSyncSettings(primaryHome, "primary", port);
        writeSyncSettings(secondaryHome, "secondary", port);
        {
            QSettings ini(secondaryHome + QStringLiteral("/.local/share/Orvane-Dev/user.ini"), QSettings::IniFormat);
            ini.setValue(QStringLiteral("sync/enabled"), false);
        }
        const auto projectOf = [&](const QString& home, const QString& name) {
            const QString media = home + QStringLiteral("/media/") + name;
            QDir().mkpath(QFileInfo(media).absolutePath());
            QFile::remove(media);
            QFile::copy(folder.filePath(QStringLiteral("media/Opening.mp4")), media);
            const QString file = home + QStringLiteral("/project/Show.orvane");
            QDir().mkpath(QFileInfo(file).absolutePath());
            const int made = QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"),
                                               {file, media});
            return made == 0 ? file : QString();
        };
        const QString primaryProject = projectOf(primaryHome, QStringLiteral("Long.mp4"));
        const QString secondaryProject = projectOf(secondaryHome, QStringLiteral("Own.mp4"));
        QVERIFY(!primaryProject.isEmpty() && !secondaryProject.isEmpty());
        const QStringList common{QStringLiteral("ORVANE_SYNC_PASSPHRASE=studio pair 7"),
                                 QStringLiteral("ORVANE_SYNC_SHARED=") + shared.path()};
        const QString primaryOut = shared.filePath(QStringLiteral("primary.out"));
        const QString secondaryOut = shared.filePath(QStringLiteral("secondary.out"));
        const QString demoProject = project;
        const auto restore = qScopeGuard([this, demoProject] {
            project = demoProject;
            outputFile.clear();
        });

        Run secondary;
        const auto startSecondary = [&](QProcess&, Run&) {
            waitForPrimaryStart(primaryOut);
            project = secondaryProject;
            nextHome = secondaryHome;
            outputFile = secondaryOut;
            secondary = runDriver(QStringLiteral("sync-pair"), true, 0,
                                  common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=secondary"),
                                                       QStringLiteral("ORVANE_SYNC_STAGE=own-edit"),
                                                       QStringLiteral("ORVANE_SYNC_ROOT=") + secondaryHome
                                                           + QStringLiteral("/syncmedia")});
            project = primaryProject;
            outputFile = primaryOut;
        };
        project = primaryProject;
        nextHome = primaryHome;
        outputFile = primaryOut;
        const Run primary = runDriver(QStringLiteral("sync-pair"), true, 0,
                                      common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=primary")}, startSecondary);
        const QByteArray both = "--- primary\n" + primary.output + "\n--- secondary\n" + secondary.output;
        const auto line = [](const QByteArray& output, const QByteArray& start) {
            const qsizetype at = output.indexOf(start);
            return at < 0 ? QString() : QString::fromUtf8(output.mid(at).split('\n').first());
        };
        qInfo().noquote() << QStringLiteral("SYNCOWNEDIT %1 | %2 | %3 | %4")
                                 .arg(line(secondary.output, "SYNCPAIR secondary own-edit held="),
                                      line(secondary.output, "SYNCPAIR secondary own-edit onair="),
                                      line(primary.output, "SYNCPAIR primary onair="),
                                      line(primary.output, "SYNCFOOTER primary-leading"));
        QVERIFY2(primary.exitCode == 0 && secondary.exitCode == 0, both.constData());
        QVERIFY2(secondary.output.contains("SYNCPAIR secondary edit loaded=1 file=Own.mp4"), both.constData());
        QVERIFY2(secondary.output.contains("SYNCPAIR secondary sync applied=1"), both.constData());
        QVERIFY2(secondary.output.contains("SYNCPAIR secondary own-edit held=1 fetched=1"), both.constData());
        QVERIFY2(primary.output.contains("SYNCPAIR primary peer-ready=1"), both.constData());
        QCOMPARE(countShutdownRecords(primary.records), 1);
        QCOMPARE(countShutdownRecords(secondary.records), 1);
    }

    // The sync pair again, and the primary killed with SIGKILL after its TAKE: the secondary
    // plays on with the clip ON AIR; the primary started again in the same HOME comes back
    // following it and asks whether to lead again. The question blocks nothing: Esc Esc reaches
    // the controller window while it is open. Answered, the primary leads again; left open
    // while the secondary quits, it closes by itself and the primary, alone, goes OFF AIR with
    // Esc Esc. Each run that was not killed ends with one shutdown record.
    void syncPairSurvivesKilledPrimary_data()
    {
        QTest::addColumn<bool>("stale");
        QTest::newRow("question answered") << false;
        QTest::newRow("secondary lost while asked") << true;
    }

    void syncPairSurvivesKilledPrimary()
    {
        QFETCH(bool, stale);
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const quint16 port = plovis::sync::test::freeSyncBasePort();
        QVERIFY(port != 0);
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        // Each row in homes of its own: the logs read back are that row's.
        const QString row = stale ? QStringLiteral("-stale") : QString();
        const QString primaryHome = folder.filePath(QStringLiteral("kill-primary") + row);
        const QString secondaryHome = folder.filePath(QStringLiteral("kill-secondary") + row);
        writeSyncSettings(primaryHome, "primary", port);
        writeSyncSettings(secondaryHome, "secondary", port);
        const QStringList pictureNames = stale
            ? QStringList{"sync_kill_secondary_primary_lost", "sync_kill_primary_question",
                          "sync_kill_secondary_primary_back", "sync_stale_primary_alone"}
            : QStringList{"sync_kill_secondary_primary_lost", "sync_kill_primary_question",
                          "sync_kill_secondary_primary_back", "sync_kill_primary_leads_again",
                          "sync_kill_secondary_following_again"};
        const QString pictures = freshArtifacts(syncFooterPictures(pictureNames));
        const QStringList common{QStringLiteral("ORVANE_SYNC_PASSPHRASE=studio pair 7"),
                                 QStringLiteral("ORVANE_SYNC_SHARED=") + shared.path(),
                                 QStringLiteral("ORVANE_SCREENSHOT_DIR=") + pictures,
                                 QStringLiteral("ORVANE_SYNC_TAKEBACK=") + QLatin1String(stale ? "stale" : "answer")};
        const auto marked = [&](const QString& name, int timeoutMs) {
            return QTest::qWaitFor([&] { return QFile::exists(shared.filePath(name)); }, timeoutMs);
        };
        // A clip long enough to be still playing after the kill.
        const QString longProject = makeLongProject(QStringLiteral("long"));
        QVERIFY(!longProject.isEmpty());
        const QString demoProject = project;
        const auto restore = qScopeGuard([this, demoProject] {
            project = demoProject;
            outputFile.clear();
        });
        project = longProject;
        const QString firstOut = shared.filePath(QStringLiteral("primary.out"));
        const QString secondaryOut = shared.filePath(QStringLiteral("secondary.out"));
        const QString againOut = shared.filePath(QStringLiteral("again.out"));

        Run secondary;
        Run again;
        bool killed = false;
        const auto killAndRestart = [&](QProcess&, Run&) {
            QVERIFY(marked(QStringLiteral("secondary-onair"), 120000));
            QFile pidFile(shared.filePath(QStringLiteral("primary.pid")));
            QVERIFY(pidFile.open(QIODevice::ReadOnly));
            const qint64 pid = pidFile.readAll().trimmed().toLongLong();
            QVERIFY(pid > 0);
            killed = ::kill(pid_t(pid), SIGKILL) == 0;
            QFile(shared.filePath(QStringLiteral("primary-killed"))).open(QIODevice::WriteOnly);
            QVERIFY(marked(QStringLiteral("secondary-kept"), 60000));
            nextHome = primaryHome;
            project = longProject;
            outputFile = againOut;
            again = runDriver(QStringLiteral("sync-pair"), true, 0,
                              common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=primary"),
                                                   QStringLiteral("ORVANE_SYNC_STAGE=again")});
            outputFile = secondaryOut;
        };
        const auto startSecondary = [&](QProcess&, Run&) {
            secondary = runSyncSecondary(firstOut, secondaryHome, secondaryOut,
                                         common + QStringList{QStringLiteral("ORVANE_SYNC_STAGE=kill")}, killAndRestart);
        };
        nextHome = primaryHome;
        outputFile = firstOut;
        const Run first = runDriver(QStringLiteral("sync-pair"), true, 0,
                                    common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=primary"),
                                                         QStringLiteral("ORVANE_SYNC_STAGE=kill")},
                                    startSecondary);
        const QByteArray all = "--- primary\n" + first.output + "\n--- secondary\n" + secondary.output
            + "\n--- primary again\n" + again.output;
        QFile transcript(pictures + (stale ? QStringLiteral("/sync_stale_footers.txt") : QStringLiteral("/sync_kill_footers.txt")));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write(all);
        QVERIFY2(killed, all.constData());
        QVERIFY2(secondary.exitCode == 0 && again.exitCode == 0, all.constData());

        const QRegularExpression onAir(QStringLiteral("SYNCPAIR primary onair=1 file=(\\S+)"));
        const QRegularExpressionMatch taken = onAir.match(QString::fromUtf8(first.output));
        QVERIFY2(taken.hasMatch(), all.constData());
        const QByteArray clip = taken.captured(1).toUtf8();
        // The demo project's clips start paused: the secondary keeps the clip ON AIR and its play
        // state across the primary's death.
        const QRegularExpression before(QStringLiteral("SYNCPAIR secondary before-kill playing=(\\d)"));
        const QRegularExpressionMatch beforeKill = before.match(QString::fromUtf8(secondary.output));
        QVERIFY2(beforeKill.hasMatch(), all.constData());
        QVERIFY2(secondary.output.contains("SYNCPAIR secondary after-kill onair=1 playing=" + beforeKill.captured(1).toUtf8()
                                           + " file=" + clip),
                 all.constData());
        QVERIFY2(again.output.contains("SYNCPAIR primary-again onair=1 file=" + clip), all.constData());
        bool followsAgain = false;
        for (const QJsonObject& record : again.records) {
            const QString message = record.value(QStringLiteral("message")).toString();
            followsAgain |= message.startsWith(QLatin1String("SYNC mode"))
                && (message.contains(QLatin1String("-> following role= primary"))
                    || message.contains(QLatin1String("-> recovering role= primary")));
        }
        QVERIFY2(followsAgain, all.constData());

        // The footers through the loss and the take-back: the red banner on the secondary left
        // alone, the blue one with its button on the primary back, and the question beside the
        // ON AIR panel: not modal, Esc Esc reaching the controller (refused there while it
        // follows), the question still open after it.
        expectSyncFooter(secondary.output, "secondary-alone", QStringLiteral("colours=#ff3b30,"),
                         QStringLiteral("text=PRIMARY LOST - this secondary is ON AIR on its own. Operate Orvane here."),
                         QStringLiteral("SYNC alone (Secondary)"));
        expectSyncFooter(again.output, "primary-asked", QStringLiteral("banner=shown"),
                         QStringLiteral("text=Following the secondary. The primary takes over when the secondary goes OFF AIR. button=1"),
                         QStringLiteral("SYNC catching up (Primary)"));
        QVERIFY2(again.output.contains("SYNCPAIR takeback question=The secondary is leading (failover operation). Return "
                                       "control to this primary now? modal=0 app-modal=0"),
                 all.constData());
        QVERIFY2(again.output.contains("SYNCPAIR takeback keys-sent=1 still-open=1"), all.constData());
        const auto recordIndex = [&again](const QString& fragment, int from = 0) {
            for (int i = from; i < again.records.size(); ++i) {
                if (again.records.at(i).value(QStringLiteral("message")).toString().contains(fragment))
                    return i;
            }
            return -1;
        };
        QVERIFY2(recordIndex(QStringLiteral("SYNC refused local operation OffAir")) >= 0, all.constData());
        if (stale) {
            // The secondary gone while the primary is asked: the question closes by itself the
            // moment the banner says so, and Esc Esc takes the primary, now alone, OFF AIR.
            QVERIFY2(secondary.output.contains("SYNCPAIR secondary quits while the primary is asked"), all.constData());
            QVERIFY2(again.output.contains("SYNCPAIR stale lost=1 question-open=0"), all.constData());
            QVERIFY2(again.output.contains("SYNCPAIR stale onair-before=1 keys-sent=1 offair=1"), all.constData());
            const int closed = recordIndex(QStringLiteral("SYNC take-back question closed: it no longer applies"));
            QVERIFY2(closed >= 0 && recordIndex(QStringLiteral("SYNC take-back offer: keep secondary"), closed) > closed,
                     all.constData());
            QVERIFY2(recordIndex(QStringLiteral("SYNC take-back offer: return to primary")) < 0, all.constData());
            expectSyncFooter(again.output, "primary-alone-after-question", QStringLiteral("banner=shown"),
                             QStringLiteral("text=SECONDARY LOST - redundancy is not available."),
                             QStringLiteral("SYNC alone (Primary)"));
        } else {
            expectTakeBackAnswered(again, secondary, all);
        }
        expectSyncPictures(pictures, pictureNames);
        // The killed run wrote none; the run in the same HOME after it, one.
        QCOMPARE(countShutdownRecords(again.records), 1);
        QCOMPARE(countShutdownRecords(secondary.records), 1);
    }

    // A short split with two running programs: the primary plays the long clip ON AIR,
    // the test stops the secondary (SIGSTOP) and, once the primary's operator has gone OFF AIR
    // with Esc Esc, lets it run again 3 s after the stop. The primary keeps the lead and its keys
    // and airs nothing by itself; the secondary follows it OFF AIR. The report line gives who
    // leads, what aired and the relink time.
    void syncPairSplitKeepsThePrimaryOperatorsOffAir()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const QString primaryHome = folder.filePath(QStringLiteral("split-primary"));
        const QString secondaryHome = folder.filePath(QStringLiteral("split-secondary"));
        const quint16 port = syncPairSettings(primaryHome, secondaryHome);
        QVERIFY(port != 0);
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const QStringList pictureNames{"sync_split_primary_after", "sync_split_secondary_after"};
        const QString pictures = freshArtifacts(syncFooterPictures(pictureNames));
        const QStringList common{QStringLiteral("ORVANE_SYNC_PASSPHRASE=studio pair 7"),
                                 QStringLiteral("ORVANE_SYNC_SHARED=") + shared.path(),
                                 QStringLiteral("ORVANE_SCREENSHOT_DIR=") + pictures,
                                 QStringLiteral("ORVANE_SYNC_STAGE=split")};
        const auto marked = [&](const QString& name, int timeoutMs) {
            return QTest::qWaitFor([&] { return QFile::exists(shared.filePath(name)); }, timeoutMs);
        };
        const auto mark = [&](const QString& name) { QFile(shared.filePath(name)).open(QIODevice::WriteOnly); };
        const QString longProject = makeLongProject(QStringLiteral("split"));
        QVERIFY(!longProject.isEmpty());
        const QString demoProject = project;
        const auto restore = qScopeGuard([this, demoProject] {
            project = demoProject;
            outputFile.clear();
        });
        const QString primaryOut = shared.filePath(QStringLiteral("primary.out"));
        const QString secondaryOut = shared.filePath(QStringLiteral("secondary.out"));

        Run secondary;
        qint64 stoppedMs = -1;
        const auto stopAndContinue = [&](QProcess&, Run&) {
            QVERIFY(marked(QStringLiteral("secondary-onair"), 120000));
            QFile pidFile(shared.filePath(QStringLiteral("secondary.pid")));
            QVERIFY(pidFile.open(QIODevice::ReadOnly));
            const qint64 pid = pidFile.readAll().trimmed().toLongLong();
            QVERIFY(pid > 0);
            QElapsedTimer stopped;
            stopped.start();
            QVERIFY2(::getpgid(pid_t(pid)) != ::getpgrp(), "the run the test stops shares the test's process group");
            QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
            mark(QStringLiteral("secondary-stopped"));
            const bool offAir = marked(QStringLiteral("primary-offair"), 60000);
            QTest::qWait(int(std::max<qint64>(0, 3000 - stopped.elapsed())));
            stoppedMs = stopped.elapsed();
            ::kill(pid_t(pid), SIGCONT);
            mark(QStringLiteral("secondary-continued"));
            QVERIFY(offAir);
        };
        const auto startSecondary = [&](QProcess&, Run&) {
            nextOwnProcessGroup = true;  // the test stops it
            secondary = runSyncSecondary(primaryOut, secondaryHome, secondaryOut, common, stopAndContinue);
        };
        project = longProject;
        nextHome = primaryHome;
        outputFile = primaryOut;
        const Run primary = runDriver(QStringLiteral("sync-pair"), true, 0,
                                      common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=primary")}, startSecondary);
        const QByteArray all = "--- primary\n" + primary.output + "\n--- secondary\n" + secondary.output;
        QFile transcript(pictures + QStringLiteral("/sync_split_footers.txt"));
        if (transcript.open(QIODevice::WriteOnly | QIODevice::Truncate))
            transcript.write(all);
        QVERIFY2(primary.exitCode == 0 && secondary.exitCode == 0, all.constData());

        const QRegularExpression after(QStringLiteral(
            "SYNCPAIR split primary leads=(\\d) relink-ms=(\\d+) aired-by-itself=(\\d) lead-kept=(\\d)"));
        const QRegularExpressionMatch figures = after.match(QString::fromUtf8(primary.output));
        QVERIFY2(figures.hasMatch(), all.constData());
        qInfo().noquote() << QStringLiteral("SYNCSPLIT programs stopped-ms=%1 primary-leads=%2 relink-ms=%3 "
                                            "primary-aired-by-itself=%4 %5")
                                 .arg(stoppedMs)
                                 .arg(figures.captured(1), figures.captured(2), figures.captured(3))
                                 .arg(QString::fromUtf8(secondary.output).contains(QLatin1String("SYNCPAIR split secondary follows=1 offair=1"))
                                          ? QStringLiteral("secondary-followed-offair=1")
                                          : QStringLiteral("secondary-followed-offair=0"));
        QVERIFY2(primary.output.contains("SYNCPAIR split primary lost=1 keys-sent=1 offair=1"), all.constData());
        QCOMPARE(figures.captured(1), QStringLiteral("1"));
        QCOMPARE(figures.captured(3), QStringLiteral("0"));
        QCOMPARE(figures.captured(4), QStringLiteral("1"));
        QVERIFY2(primary.output.contains("SYNCPAIR split primary keys onair=1"), all.constData());
        QVERIFY2(secondary.output.contains("SYNCPAIR split secondary follows=1 offair=1"), all.constData());
        QVERIFY2(secondary.output.contains("SYNCPAIR split secondary onair-again=1"), all.constData());
        bool ranForPeer = false;
        for (const QJsonObject& record : primary.records) {
            const QString message = record.value(QStringLiteral("message")).toString();
            ranForPeer |= message.contains(QLatin1String("source=Sync"));
        }
        QVERIFY2(!ranForPeer, all.constData());
        expectSyncPictures(pictures, pictureNames);
    }

    // The moved source port with two running programs: a secondary links directly and quits;
    // another secondary comes back from port P + 3 behind the test's TCP proxy and UDP relay (as
    // behind an address translation that picked a new port). The primary's heartbeat socket, tied
    // to the first one's port, follows the new authentication: the second link holds for 10 s
    // without a loss. The report line gives the connections, the losses while linked and whether
    // the secondary stayed following.
    void syncPairHoldsWhenTheSecondaryComesBackFromAnotherPort()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            QFAIL("xvfb-run is not installed: scripts/bootstrap installs it");
        const quint16 port = plovis::sync::test::freeSyncBasePort(6);
        QVERIFY(port != 0);
        const QString primaryHome = folder.filePath(QStringLiteral("moved-primary"));
        const QString firstHome = folder.filePath(QStringLiteral("moved-secondary-direct"));
        const QString againHome = folder.filePath(QStringLiteral("moved-secondary-relayed"));
        writeSyncSettings(primaryHome, "primary", port);
        writeSyncSettings(firstHome, "secondary", port);
        writeSyncSettings(againHome, "secondary", quint16(port + 3));
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const QStringList common{QStringLiteral("ORVANE_SYNC_PASSPHRASE=studio pair 7"),
                                 QStringLiteral("ORVANE_SYNC_SHARED=") + shared.path(),
                                 QStringLiteral("ORVANE_SYNC_STAGE=moved")};
        const QString primaryOut = shared.filePath(QStringLiteral("primary.out"));
        const QString demoProject = project;
        const auto restore = qScopeGuard([this, demoProject] {
            project = demoProject;
            outputFile.clear();
        });

        Run first;
        Run again;
        bool proxied = false;
        const auto startSecondaries = [&](QProcess&, Run&) {
            first = runSyncSecondary(primaryOut, firstHome, shared.filePath(QStringLiteral("first.out")), common, {});
            // The first secondary is gone: its heartbeat port P + 2 is free for the relay.
            plovis::sync::test::ProxiedNetwork network;
            proxied = network.build(114, port);
            // The proxy lives on this thread: its events run while the second secondary does.
            again = runSyncSecondary(primaryOut, againHome, shared.filePath(QStringLiteral("again.out")),
                                     common + QStringList{QStringLiteral("ORVANE_SYNC_MOVED=again")},
                                     [](QProcess& process, Run&) {
                                         QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; },
                                                         240000);
                                     });
        };
        nextHome = primaryHome;
        outputFile = primaryOut;
        const Run primary = runDriver(QStringLiteral("sync-pair"), true, 0,
                                      common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=primary")}, startSecondaries);
        const QByteArray all = "--- primary\n" + primary.output + "\n--- secondary\n" + first.output
            + "\n--- secondary again\n" + again.output;
        QVERIFY2(proxied, all.constData());
        QVERIFY2(primary.exitCode == 0 && first.exitCode == 0 && again.exitCode == 0, all.constData());
        QVERIFY2(first.output.contains("SYNCPAIR moved secondary again=0 follows=1"), all.constData());

        // The primary's link after the second connection, up to the loss when that secondary quit.
        int connects = 0;
        int lossesWhileLinked = -1;
        for (const QJsonObject& record : primary.records) {
            const QString message = record.value(QStringLiteral("message")).toString();
            if (message.startsWith(QLatin1String("SYNC peer connected")) && ++connects == 2)
                lossesWhileLinked = 0;
            else if (message.startsWith(QLatin1String("SYNC peer lost:")) && lossesWhileLinked >= 0)
                ++lossesWhileLinked;
        }
        // The last loss is the second secondary quitting.
        lossesWhileLinked = std::max(0, lossesWhileLinked - 1);
        const bool kept = again.output.contains("SYNCPAIR moved secondary kept=1");
        qInfo().noquote() << QStringLiteral("SYNCMOVED programs connects=%1 losses-while-linked=%2 secondary-kept=%3")
                                 .arg(connects)
                                 .arg(lossesWhileLinked)
                                 .arg(kept);
        QVERIFY2(again.output.contains("SYNCPAIR moved secondary again=1 follows=1"), all.constData());
        QCOMPARE(lossesWhileLinked, 0);
        QCOMPARE(connects, 2);
        QVERIFY2(kept, all.constData());
    }

    // A project of one 30 s clip in a folder of its own, long enough to play on through a
    // scenario's faults; empty when it could not be made.
    QString makeLongProject(const QString& name)
    {
        const QString clip = folder.filePath(name + QStringLiteral("/Long.mp4"));
        const QString longProject = folder.filePath(name + QStringLiteral("/Demo.orvane"));
        plovis::test::MediaSpec spec;
        spec.durationMs = 30000;
        QString error;
        if (!QDir().mkpath(folder.filePath(name)) || !plovis::test::generateMediaFile(clip, spec, &error)) {
            qWarning().noquote() << "long clip:" << error;
            return {};
        }
        const int made = QProcess::execute(qEnvironmentVariable("ORVANE_BIN_DIR") + QStringLiteral("/orvane_make_demo_project"),
                                           {longProject, clip});
        return made == 0 ? longProject : QString();
    }

    // The secondary of a sync pair with one file to receive and no project of its own, started
    // once the primary (writing primaryOut) reports its start; the primary's project and output
    // file are put back for the primary's run afterwards.
    Run runSyncSecondary(const QString& primaryOut, const QString& home, const QString& out,
                         const QStringList& environment, const std::function<void(QProcess&, Run&)>& interact)
    {
        QTest::qWaitFor([&] {
            QFile file(primaryOut);
            return file.open(QIODevice::ReadOnly) && file.readAll().contains("SYNCPAIR role=primary start");
        }, 90000);
        const QString primaryProject = project;
        project = QFileInfo(out).dir().filePath(QStringLiteral("none/Missing.orvane"));
        nextHome = home;
        outputFile = out;
        const Run run = runDriver(QStringLiteral("sync-pair"), true, 0,
                                  environment + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=secondary"),
                                                            QStringLiteral("ORVANE_SYNC_MEDIA_COUNT=1"),
                                                            QStringLiteral("ORVANE_SYNC_ROOT=") + home
                                                                + QStringLiteral("/syncmedia")},
                                  interact);
        project = primaryProject;
        outputFile = primaryOut;
        return run;
    }

    // A free base port, and sync on in both HOMEs of a pair linked on it; 0 when none is free.
    // The secondary joins once the primary's driver has said it started (its link listens).
    static void waitForPrimaryStart(const QString& primaryOut)
    {
        QTest::qWaitFor([&] {
            QFile out(primaryOut);
            return out.open(QIODevice::ReadOnly) && out.readAll().contains("SYNCPAIR role=primary start");
        }, 90000);
    }

    // The first record a secondary of the pass phrase sends: its control hello, taken off a link
    // of this process that connects to a recorder instead of a primary.
    static QByteArray recordedSecondaryHello(const QString& passPhrase)
    {
        const quint16 base = plovis::sync::test::freeSyncBasePort();
        QTcpServer recorder;
        if (base == 0 || !recorder.listen(QHostAddress::LocalHost, base))
            return {};
        plovis::sync::SyncLink link;
        plovis::sync::SyncLinkConfig config;
        config.role = plovis::sync::SyncRole::Secondary;
        config.peerHost = QStringLiteral("127.0.0.1");
        config.port = base;
        config.key = plovis::sync::deriveSyncKey(passPhrase);
        if (!link.start(config))
            return {};
        return plovis::sync::test::firstRecordAt(recorder, 10000);
    }

    static quint16 syncPairSettings(const QString& primaryHome, const QString& secondaryHome)
    {
        const quint16 port = plovis::sync::test::freeSyncBasePort();
        if (port != 0) {
            writeSyncSettings(primaryHome, "primary", port);
            writeSyncSettings(secondaryHome, "secondary", port);
        }
        return port;
    }

    // The sync pair attacked at its ports, as a stranger on the same network would: 100000
    // datagrams a second for 3 s at each heartbeat port (P on the primary, P + 2 on the
    // secondary), half from another address, half from the peer's address under another key;
    // then the link cut (the secondary stopped until the primary has lost it, and a second more)
    // while 50 silent connections from the peer's address hold the primary's control port and,
    // once the primary lost the secondary, 12 more send a recorded hello of the secondary again
    // and again, each opened again as soon as it closes. Neither loses the other in the flood;
    // after the cut the returning secondary is never refused and both link again.
    void syncPairHoldsAgainstFloodAndSilentConnections()
    {
        const QString primaryHome = folder.filePath(QStringLiteral("hostile-primary"));
        const QString secondaryHome = folder.filePath(QStringLiteral("hostile-secondary"));
        const quint16 port = syncPairSettings(primaryHome, secondaryHome);
        QVERIFY(port != 0);
        QTemporaryDir shared;
        QVERIFY(shared.isValid());
        const QStringList common{QStringLiteral("ORVANE_SYNC_PASSPHRASE=studio pair 7"),
                                 QStringLiteral("ORVANE_SYNC_SHARED=") + shared.path()};
        const QString primaryOut = shared.filePath(QStringLiteral("primary.out"));
        const QString secondaryOut = shared.filePath(QStringLiteral("secondary.out"));
        const auto marked = [&](const QString& name, int timeoutMs) {
            return QTest::qWaitFor([&] { return QFile::exists(shared.filePath(name)); }, timeoutMs);
        };
        const auto mark = [&](const QString& name) { QFile(shared.filePath(name)).open(QIODevice::WriteOnly); };
        const auto pidOf = [&](const QString& role) {
            QFile file(shared.filePath(role + QStringLiteral(".pid")));
            return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
        };
        const QString demoProject = project;
        const auto restore = qScopeGuard([this, demoProject] {
            project = demoProject;
            outputFile.clear();
        });

        Run secondary;
        qint64 sent = 0;
        qint64 primaryCpuMs = -1;
        qint64 secondaryCpuMs = -1;
        int squatConnections = 0;
        int replayedHellos = 0;
        qint64 relinkMs = -1;
        const auto attack = [&](QProcess&, Run&) {
            QVERIFY(marked(QStringLiteral("primary-linked"), 120000) && marked(QStringLiteral("secondary-linked"), 120000));
            const qint64 primaryPid = pidOf(QStringLiteral("primary"));
            const qint64 secondaryPid = pidOf(QStringLiteral("secondary"));
            QVERIFY(primaryPid > 0 && secondaryPid > 0);
            using plovis::sync::FrameCipher;
            FrameCipher stranger;
            const QByteArray otherKey(32, 'w');
            stranger.setKey(plovis::sync::SyncSecret(otherKey.constData(), otherKey.size()));
            QList<QByteArray> datagrams;
            for (int i = 0; i < 256; ++i)
                datagrams << stranger.seal(FrameCipher::kHeartbeatFrame, QByteArray("{\"t\":1}"));

            mark(QStringLiteral("flood-begins"));
            QTest::qWait(500);  // both runs have put the phase into their logs
            const QByteArray heartbeat("Orvane sync heartbeat");
            const qint64 primaryBefore = plovis::sync::test::threadCpuMs(heartbeat, primaryPid);
            const qint64 secondaryBefore = plovis::sync::test::threadCpuMs(heartbeat, secondaryPid);
            std::vector<std::unique_ptr<plovis::sync::test::UdpFlooder>> floods;
            for (const quint16 udpPort : {plovis::sync::syncUdpPort(plovis::sync::SyncRole::Primary, port),
                                          plovis::sync::syncUdpPort(plovis::sync::SyncRole::Secondary, port)}) {
                for (const char* from : {"127.0.0.2", "127.0.0.1"}) {
                    plovis::sync::test::UdpFloodPlan plan;
                    plan.from = QHostAddress(QString::fromLatin1(from));
                    plan.toPort = udpPort;
                    plan.perSecond = 50000;
                    plan.durationMs = 3000;
                    plan.datagrams = datagrams;
                    floods.push_back(std::make_unique<plovis::sync::test::UdpFlooder>());
                    QVERIFY(floods.back()->start(plan));
                }
            }
            QVERIFY(QTest::qWaitFor([&] {
                return std::all_of(floods.begin(), floods.end(), [](const auto& flood) { return flood->isDone(); });
            }, 60000));
            for (const auto& flood : floods)
                sent += flood->sent();
            primaryCpuMs = plovis::sync::test::threadCpuMs(heartbeat, primaryPid) - primaryBefore;
            secondaryCpuMs = plovis::sync::test::threadCpuMs(heartbeat, secondaryPid) - secondaryBefore;
            QTest::qWait(1000);  // a loss would show within the loss timeout and one watchdog period
            mark(QStringLiteral("flood-ends"));

            // A hello of this pair's secondary, recorded off a link of the same pass phrase: sent
            // again and again on connections of its own while the pair relinks.
            const QByteArray hello = recordedSecondaryHello(QStringLiteral("studio pair 7"));
            QVERIFY(!hello.isEmpty());
            mark(QStringLiteral("squat-begins"));
            QTest::qWait(500);
            plovis::sync::test::SilentSquatters squatters(quint16(port), 50);
            // Stopped until the primary has lost it: the secondary finds the link gone as well.
            QVERIFY2(::getpgid(pid_t(secondaryPid)) != ::getpgrp(), "the run the test stops shares the test's process group");
            ::kill(pid_t(secondaryPid), SIGSTOP);
            const bool primaryLost = marked(QStringLiteral("primary-lost"), 30000);
            // The replay runs a second before the secondary comes back, and on.
            plovis::sync::test::RecordReplayers replayers(quint16(port), hello, 12);
            QTest::qWait(1000);
            ::kill(pid_t(secondaryPid), SIGCONT);
            QVERIFY(primaryLost);
            QElapsedTimer sinceCut;
            sinceCut.start();
            const bool relinked = marked(QStringLiteral("primary-relinked"), 60000) && marked(QStringLiteral("secondary-relinked"), 60000);
            relinkMs = sinceCut.elapsed();
            squatConnections = squatters.connected;
            replayedHellos = replayers.sent;
            mark(QStringLiteral("squat-ends"));
            QVERIFY(relinked);
        };
        const auto startSecondary = [&](QProcess&, Run&) {
            QTest::qWaitFor([&] { return QFile::exists(shared.filePath(QStringLiteral("primary.pid"))); }, 90000);
            project = shared.filePath(QStringLiteral("none/Missing.orvane"));
            nextHome = secondaryHome;
            outputFile = secondaryOut;
            nextOwnProcessGroup = true;  // the test stops it
            secondary = runDriver(QStringLiteral("sync-hostile"), false, 0,
                                  common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=secondary")}, attack);
            project = demoProject;
            outputFile = primaryOut;
        };
        nextHome = primaryHome;
        outputFile = primaryOut;
        const Run primary = runDriver(QStringLiteral("sync-hostile"), false, 0,
                                      common + QStringList{QStringLiteral("ORVANE_SYNC_ROLE=primary")}, startSecondary);
        // What the link and the coordinator of each run logged, for the failure messages.
        const auto syncLines = [](const Run& run) {
            QByteArray lines;
            for (const QJsonObject& record : run.records) {
                const QString message = record.value(QStringLiteral("message")).toString();
                if (message.startsWith(QLatin1String("SYNC")))
                    lines += message.toUtf8() + '\n';
            }
            return lines;
        };
        const QByteArray both = "--- primary\n" + primary.output + syncLines(primary) + "\n--- secondary\n"
            + secondary.output + syncLines(secondary);

        // Losses and takeovers of each run between the lines its driver put around a phase.
        const auto countIn = [](const Run& run, const QString& phase, const auto& counts) {
            int count = 0;
            bool inside = false;
            for (const QJsonObject& record : run.records) {
                const QString message = record.value(QStringLiteral("message")).toString();
                if (message == QStringLiteral("SYNCHOSTILE %1 begins").arg(phase))
                    inside = true;
                else if (message == QStringLiteral("SYNCHOSTILE %1 ends").arg(phase))
                    inside = false;
                else if (inside && counts(message))
                    ++count;
            }
            return count;
        };
        const auto isLoss = [](const QString& message) { return message.startsWith(QLatin1String("SYNC peer lost:")); };
        // A takeover: the follower leaves following, or the leader starts following.
        const auto isTakeover = [](const QString& message) {
            return message.startsWith(QLatin1String("SYNC mode following ->"))
                || message.contains(QLatin1String("-> following role= primary"))
                || message.contains(QLatin1String("-> recovering role= primary"));
        };
        const int floodLosses = countIn(primary, QStringLiteral("flood"), isLoss) + countIn(secondary, QStringLiteral("flood"), isLoss);
        const int floodTakeovers =
            countIn(primary, QStringLiteral("flood"), isTakeover) + countIn(secondary, QStringLiteral("flood"), isTakeover);
        const auto isRefusal = [](const QString& message) {
            return message.startsWith(QLatin1String("SYNC connection refused:"));
        };
        const int secondaryRefusals = countIn(secondary, QStringLiteral("squat"), isRefusal);
        const int squatLosses = countIn(primary, QStringLiteral("squat"), isLoss) + countIn(secondary, QStringLiteral("squat"), isLoss);
        const int squatTakeovers =
            countIn(primary, QStringLiteral("squat"), isTakeover) + countIn(secondary, QStringLiteral("squat"), isTakeover);
        qInfo().noquote() << QStringLiteral("SYNC HOSTILE flood sent=%1 losses=%2 takeovers=%3 heartbeat-cpu-ms primary=%4 "
                                            "secondary=%5 | cut: losses=%6 takeovers=%7 silent-connections=%8 secondary-refused=%9 "
                                            "relinked-after-ms=%10 replayed-hellos=%11")
                                 .arg(sent)
                                 .arg(floodLosses)
                                 .arg(floodTakeovers)
                                 .arg(primaryCpuMs)
                                 .arg(secondaryCpuMs)
                                 .arg(squatLosses)
                                 .arg(squatTakeovers)
                                 .arg(squatConnections)
                                 .arg(secondaryRefusals)
                                 .arg(relinkMs)
                                 .arg(replayedHellos);
        QVERIFY2(primary.exitCode == 0 && secondary.exitCode == 0, both.constData());
        QVERIFY2(primary.output.contains("SYNCHOSTILE primary linked=1") && secondary.output.contains("SYNCHOSTILE secondary linked=1"),
                 both.constData());
        QVERIFY2(sent > 400000, both.constData());
        QCOMPARE(floodLosses, 0);
        QCOMPARE(floodTakeovers, 0);
        QVERIFY2(secondaryRefusals == 0, both.constData());
        QVERIFY2(primary.output.contains("SYNCHOSTILE primary lost=1 relinked=1")
                     && secondary.output.contains("SYNCHOSTILE secondary lost=1 relinked=1"),
                 both.constData());
        QVERIFY2(primary.output.contains("SYNCHOSTILE primary linked-after=1")
                     && secondary.output.contains("SYNCHOSTILE secondary linked-after=1"),
                 both.constData());
        QCOMPARE(countShutdownRecords(primary.records), 1);
        QCOMPARE(countShutdownRecords(secondary.records), 1);
    }
};

PLOVIS_TEST_MAIN(ControllerProcessTest)
#include "tst_controllerprocess.moc"
