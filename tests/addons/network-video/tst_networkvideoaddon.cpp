// The add-on in one process against fixture runtimes: status codes and texts, buffers, the
// limits of every send, the table, sharing and reloading of the runtime, and the capture wait.

#include "networkvideotestsupport.h"
#include "support/testmain.h"

#include "libs/ndi-standin/discovery.h"
#include "libs/ndi-standin/wireformat.h"
#include "support/processmemory.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace plovis::test;

namespace {

const char* const kMissing = "NDI Runtime 6 (x64) was not found in its registered or standard installation directory.";
const char* const kNotLoaded = "The NDI Runtime DLL could not be loaded. Check the x64 installation and its dependencies.";
const char* const kNoInterface = "The installed NDI Runtime does not provide the required v6 interface.";
const char* const kInitFailed = "NDI Runtime initialization failed. Check runtime and CPU compatibility.";
const char* const kContextText = "NDI Runtime 6 is unavailable. Install the x64 NDI Runtime and restart Orvane.";

constexpr QFileDevice::Permissions kPrivateExecutable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

enum class Fixture { Empty, TextFile, NoSymbol, Standin, GroupWritableFolder, RelativeFolder, StandardFolder };

} // namespace

Q_DECLARE_METATYPE(Fixture)

class TestNetworkVideoAddon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void tableByVersion_data();
    void tableByVersion();
    void tableLayout();

    void runtimeStatus_data();
    void runtimeStatus();
    void messageBuffers_data();
    void messageBuffers();

    void sendVideoLimits_data();
    void sendVideoLimits();
    void sendAudioLimits_data();
    void sendAudioLimits();
    void sendAudioHandsOverPlanes();
    void senderFaultAfterFirst();
    void senderNameWithControlCharacters_data();
    void senderNameWithControlCharacters();
    void stalledReceiversAreBounded();

    void runtimeSharedAndReloaded();
    void statusQuery_data();
    void statusQuery();
    void captureWaitIsCapped_data();
    void captureWaitIsCapped();
    void enumerateWithoutSources();

private:
    QString fixtureFolder(Fixture fixture);
    void useRuntimeFolder(const QString& folder);
    QStringList log() const { return readStandinLog(m_log); }

    QTemporaryDir m_root;
    QString m_log;
    LoadedAddon m_addon;
    int m_fixtureCount = 0;
};

void TestNetworkVideoAddon::initTestCase()
{
    QVERIFY(m_root.isValid());
    QString error;
    QVERIFY2(m_addon.load(&error), qPrintable(error));
    QVERIFY(QFile::exists(standinRuntimePath()));
    const QString discovery = m_root.filePath(QStringLiteral("discovery"));
    QVERIFY(QDir().mkpath(discovery));
    QVERIFY(QFile::setPermissions(discovery, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("programfiles"))));
    m_log = m_root.filePath(QStringLiteral("standin.log"));
    qputenv("ORVANE_NDI_STANDIN_DIR", discovery.toUtf8());
    qputenv("ORVANE_NDI_STANDIN_LOG", m_log.toUtf8());
}

void TestNetworkVideoAddon::init()
{
    QFile::remove(m_log);
    qunsetenv("ORVANE_NDI_STANDIN_FAULT");
    useRuntimeFolder(standinRuntimeFolder());
}

void TestNetworkVideoAddon::useRuntimeFolder(const QString& folder)
{
    qputenv("NDI_RUNTIME_DIR_V6", folder.toUtf8());
    // An empty "ProgramFiles" tree keeps the build's standard folder out of the search.
    qputenv("ProgramFiles", m_root.filePath(QStringLiteral("programfiles")).toUtf8());
}

QString TestNetworkVideoAddon::fixtureFolder(Fixture fixture)
{
    const QString folder = m_root.filePath(QStringLiteral("runtime%1").arg(++m_fixtureCount));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, kPrivateExecutable);
    const QString target = folder + QStringLiteral("/orvane-ndi-standin.so");
    switch (fixture) {
    case Fixture::Empty:
    case Fixture::RelativeFolder:
    case Fixture::StandardFolder:
        break;
    case Fixture::TextFile: {
        QFile file(target);
        file.open(QIODevice::WriteOnly);
        file.write("not a library\n");
        break;
    }
    case Fixture::NoSymbol:
        QFile::copy(QStringLiteral(ORVANE_NO_SYMBOL_RUNTIME), target);
        break;
    case Fixture::Standin:
    case Fixture::GroupWritableFolder:
        QFile::copy(standinRuntimePath(), target);
        break;
    }
    QFile::setPermissions(target, kPrivateExecutable);
    if (fixture == Fixture::GroupWritableFolder)
        QFile::setPermissions(folder, kPrivateExecutable | QFileDevice::WriteGroup);
    return folder;
}

void TestNetworkVideoAddon::tableByVersion_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("table");
    QTest::newRow("0") << 0 << false;
    QTest::newRow("1") << 1 << false;
    QTest::newRow("2") << 2 << true;
    QTest::newRow("3") << 3 << false;
    QTest::newRow("-1") << -1 << false;
}

void TestNetworkVideoAddon::tableByVersion()
{
    QFETCH(int, version);
    QFETCH(bool, table);
    const NetworkVideoApi* api = m_addon.getApi(version);
    QCOMPARE(api != nullptr, table);
    if (table)
        QCOMPARE(api, m_addon.api);
    QVERIFY(log().isEmpty()); // asking for the table never touches the runtime
}

void TestNetworkVideoAddon::tableLayout()
{
    const NetworkVideoApi* api = m_addon.api;
    QCOMPARE(api->version, 2u);
    QCOMPARE(api->size, 104u);
    QCOMPARE(QByteArray(api->id), QByteArray("orvane-network-video-addon"));
    const auto* functions = reinterpret_cast<void* const*>(reinterpret_cast<const char*>(api) + 16);
    for (int i = 0; i < 11; ++i)
        QVERIFY2(functions[i] != nullptr, qPrintable(QStringLiteral("slot %1").arg(i + 1)));
}

void TestNetworkVideoAddon::runtimeStatus_data()
{
    QTest::addColumn<Fixture>("fixture");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("empty folder") << Fixture::Empty << QByteArray() << 1 << QByteArray(kMissing);
    QTest::newRow("text file under the runtime's name") << Fixture::TextFile << QByteArray() << 2 << QByteArray(kNotLoaded);
    QTest::newRow("library without the entry point") << Fixture::NoSymbol << QByteArray() << 2 << QByteArray(kNoInterface);
    QTest::newRow("entry point returns null") << Fixture::Standin << QByteArray("load-null") << 2 << QByteArray(kNoInterface);
    QTest::newRow("initialize false") << Fixture::Standin << QByteArray("initialize-false") << 3 << QByteArray(kInitFailed);
    QTest::newRow("ready") << Fixture::Standin << QByteArray() << 0 << QByteArray();
    QTest::newRow("folder writable by group") << Fixture::GroupWritableFolder << QByteArray() << 2 << QByteArray(kNotLoaded);
    QTest::newRow("relative folder is not searched") << Fixture::RelativeFolder << QByteArray() << 1 << QByteArray(kMissing);
    QTest::newRow("standard folder") << Fixture::StandardFolder << QByteArray() << 0 << QByteArray();
}

void TestNetworkVideoAddon::runtimeStatus()
{
    QFETCH(Fixture, fixture);
    QFETCH(QByteArray, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, message);
    const QString folder = fixtureFolder(fixture);
    useRuntimeFolder(folder);
    if (fixture == Fixture::RelativeFolder) {
        QFile::copy(standinRuntimePath(), folder + QStringLiteral("/orvane-ndi-standin.so"));
        QDir::setCurrent(folder);
        qputenv("NDI_RUNTIME_DIR_V6", ".");
    } else if (fixture == Fixture::StandardFolder) {
        qunsetenv("NDI_RUNTIME_DIR_V6");
        qunsetenv("ProgramFiles");
    }
    if (!fault.isEmpty())
        qputenv("ORVANE_NDI_STANDIN_FAULT", fault);

    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    QCOMPARE(m_addon.status(buffer, sizeof buffer), status);
    QCOMPARE(QByteArray(buffer), message);

    // A context fails for the same reason with the one fixed text, or succeeds.
    std::memset(buffer, 'x', sizeof buffer);
    NvContext* context = m_addon.api->nvCreateContext(buffer, sizeof buffer);
    QCOMPARE(context != nullptr, status == 0);
    QCOMPARE(QByteArray(buffer, 1), status == 0 ? QByteArray("x") : QByteArray(kContextText).left(1));
    if (status != 0)
        QCOMPARE(QByteArray(buffer), QByteArray(kContextText));
    m_addon.api->nvDestroyContext(context);
    // A failed or finished acquisition leaves nothing loaded.
    const QStringList events = log();
    QCOMPARE(countLines(events, QStringLiteral("load")), countLines(events, QStringLiteral("unload")));
    QDir::setCurrent(m_root.path());
}

void TestNetworkVideoAddon::messageBuffers_data()
{
    QTest::addColumn<bool>("nullBuffer");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("written"); // characters before the NUL; -1: nothing written
    QTest::newRow("null buffer, size 0") << true << 0 << -1;
    QTest::newRow("size 0") << false << 0 << -1;
    QTest::newRow("size 1") << false << 1 << 0;
    QTest::newRow("size 16") << false << 16 << 15;
}

void TestNetworkVideoAddon::messageBuffers()
{
    QFETCH(bool, nullBuffer);
    QFETCH(int, size);
    QFETCH(int, written);
    useRuntimeFolder(fixtureFolder(Fixture::Empty));

    const auto check = [&](const char* text, const char* buffer) {
        if (written < 0) {
            QCOMPARE(buffer[0], 'x');
            return;
        }
        QCOMPARE(QByteArray(buffer), QByteArray(text).left(written));
        QCOMPARE(buffer[written + 1], 'x'); // nothing beyond the cut
    };
    char buffer[64];
    std::memset(buffer, 'x', sizeof buffer);
    QCOMPARE(m_addon.status(nullBuffer ? nullptr : buffer, std::uint32_t(size)), 1);
    check(kMissing, buffer);
    std::memset(buffer, 'x', sizeof buffer);
    QCOMPARE(m_addon.api->nvCreateContext(nullBuffer ? nullptr : buffer, std::uint32_t(size)), nullptr);
    check(kContextText, buffer);
}

void TestNetworkVideoAddon::sendVideoLimits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("strideDelta"); // added to 4 × width
    QTest::addColumn<int>("fpsN");
    QTest::addColumn<int>("fpsD");
    QTest::addColumn<bool>("sent");
    QTest::newRow("8192x4320") << 8192 << 4320 << 0 << 60 << 1 << true;
    QTest::newRow("width 8193") << 8193 << 4320 << 0 << 60 << 1 << false;
    QTest::newRow("height 4321") << 8192 << 4321 << 0 << 60 << 1 << false;
    QTest::newRow("stride 4 x width - 1") << 64 << 36 << -1 << 60 << 1 << false;
    QTest::newRow("padded stride") << 64 << 36 << 16 << 60 << 1 << true;
    QTest::newRow("fpsN 0") << 64 << 36 << 0 << 0 << 1 << false;
    QTest::newRow("fpsD 0") << 64 << 36 << 0 << 60 << 0 << false;
    QTest::newRow("width 0") << 0 << 36 << 0 << 60 << 1 << false;
    QTest::newRow("height 0") << 64 << 0 << 0 << 60 << 1 << false;
}

void TestNetworkVideoAddon::sendVideoLimits()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, strideDelta);
    QFETCH(int, fpsN);
    QFETCH(int, fpsD);
    QFETCH(bool, sent);
    const int stride = 4 * width + strideDelta;
    // The runtime may read the whole picture, so the buffer covers every row of the largest case.
    static std::vector<std::uint8_t> picture(std::size_t(8193) * 4 * 4321, 0x40);
    NvContext* context = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(context);
    NvSender sender = m_addon.api->nvCreateSender(context, "limits");
    QVERIFY(sender);
    const NvVideoFrame frame{picture.data(), width, height, stride, fpsN, fpsD, 1, 7};
    m_addon.api->nvSendVideo(context, sender, &frame);
    m_addon.api->nvSendVideo(context, sender, nullptr);
    const NvVideoFrame noData{nullptr, 64, 36, 256, 60, 1, 1, 7};
    m_addon.api->nvSendVideo(context, sender, &noData);
    m_addon.api->nvDestroySender(context, sender);
    m_addon.api->nvDestroyContext(context);
    const QString line = QStringLiteral("send-video %1 %2 %3").arg(width).arg(height).arg(stride);
    QCOMPARE(countLines(log(), line), sent ? 1 : 0);
    QCOMPARE(log().filter(QStringLiteral("send-video")).size(), sent ? 1 : 0);
}

void TestNetworkVideoAddon::sendAudioLimits_data()
{
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("samples");
    QTest::addColumn<bool>("sent");
    QTest::newRow("16 channels of 192000") << 48000 << 16 << 192000 << true;
    QTest::newRow("17 channels") << 48000 << 17 << 3 << false;
    QTest::newRow("192001 samples") << 48000 << 2 << 192001 << false;
    QTest::newRow("0 channels") << 48000 << 0 << 3 << false;
    QTest::newRow("0 samples") << 48000 << 2 << 0 << false;
    QTest::newRow("sample rate 0") << 0 << 2 << 3 << false;
}

void TestNetworkVideoAddon::sendAudioLimits()
{
    QFETCH(int, sampleRate);
    QFETCH(int, channels);
    QFETCH(int, samples);
    QFETCH(bool, sent);
    static std::vector<float> sound(std::size_t(17) * 192001, 0.25f);
    NvContext* context = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(context);
    NvSender sender = m_addon.api->nvCreateSender(context, "audio limits");
    QVERIFY(sender);
    const NvAudioFrame frame{sound.data(), sampleRate, channels, samples, 9};
    m_addon.api->nvSendAudio(context, sender, &frame);
    const NvAudioFrame noData{nullptr, 48000, 2, 3, 9};
    m_addon.api->nvSendAudio(context, sender, &noData);
    m_addon.api->nvDestroySender(context, sender);
    m_addon.api->nvDestroyContext(context);
    QCOMPARE(log().filter(QStringLiteral("send-audio")).size(), sent ? 1 : 0);
}

void TestNetworkVideoAddon::sendAudioHandsOverPlanes()
{
    NvContext* context = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(context);
    NvSender sender = m_addon.api->nvCreateSender(context, "planes");
    QVERIFY(sender);
    const float interleaved[] = {1, 2, 3, 4, 5, 6}; // L0 R0 L1 R1 L2 R2
    const NvAudioFrame frame{interleaved, 48000, 2, 3, 11};
    m_addon.api->nvSendAudio(context, sender, &frame);
    m_addon.api->nvDestroySender(context, sender);
    m_addon.api->nvDestroyContext(context);
    // channels, samples, channel stride in bytes, then L0 L1 L2 R0 R1 R2
    QCOMPARE(log().filter(QStringLiteral("send-audio")), QStringList{QStringLiteral("send-audio 2 3 12 1 3 5 2 4 6")});
}

void TestNetworkVideoAddon::senderFaultAfterFirst()
{
    qputenv("ORVANE_NDI_STANDIN_FAULT", "send-create-fails-after=1");
    NvContext* context = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(context);
    NvSender first = m_addon.api->nvCreateSender(context, "first");
    QVERIFY(first);
    QVERIFY(QByteArray(m_addon.api->nvSenderSourceName(context, first)).endsWith(" (first)"));
    QCOMPARE(m_addon.api->nvCreateSender(context, "second"), nullptr);
    QCOMPARE(m_addon.api->nvSenderSourceName(context, nullptr), nullptr);
    m_addon.api->nvDestroySender(context, first);
    m_addon.api->nvDestroyContext(context);
}

void TestNetworkVideoAddon::senderNameWithControlCharacters_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("newline") << QByteArray("Main\nOUT");
    QTest::newRow("carriage return") << QByteArray("Main\r");
    QTest::newRow("escape") << QByteArray("\x1b[2J");
    QTest::newRow("DEL") << QByteArray("Main\x7f");
}

// A name the line-based announcement cannot carry is refused instead of reported as sent while
// no finder lists it.
void TestNetworkVideoAddon::senderNameWithControlCharacters()
{
    QFETCH(QByteArray, name);
    NvContext* context = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(context);
    QCOMPARE(m_addon.api->nvCreateSender(context, name.constData()), nullptr);
    NvSender plain = m_addon.api->nvCreateSender(context, "plain");
    QVERIFY(plain);
    m_addon.api->nvDestroySender(context, plain);
    m_addon.api->nvDestroyContext(context);
}

namespace {

qint64 threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toLongLong();
    }
    return -1;
}

// A receiver that says hello and then never reads, with a small receive buffer.
int stalledReceiver(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    std::uint8_t hello[plovis::ndi::wire::kHelloBytes];
    plovis::ndi::wire::encodeHello(hello, false);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::send(fd, hello, sizeof hello, MSG_NOSIGNAL) != ssize_t(sizeof hello)) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// 200 receivers that stop reading: a sender serves at most 16, each of those loses frames and
// then its connection, and neither threads nor memory grow with the number of receivers.
void TestNetworkVideoAddon::stalledReceiversAreBounded()
{
    NvContext* context = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(context);
    NvSender sender = m_addon.api->nvCreateSender(context, "stalled");
    QVERIFY(sender);
    const std::string fullName = m_addon.api->nvSenderSourceName(context, sender);
    plovis::ndi::discovery::Entry entry;
    QVERIFY(plovis::ndi::discovery::findEntry(plovis::ndi::discovery::folder(), fullName, entry));
    const qint64 threadsBefore = threadCount();
    plovis::test::PeakResidentGrowth growth;
    constexpr int kReceivers = 200;
    std::vector<int> receivers;
    const auto closeAll = qScopeGuard([&] {
        for (const int fd : receivers)
            ::close(fd);
    });
    for (int i = 0; i < kReceivers; ++i) {
        const int fd = stalledReceiver(entry.port);
        QVERIFY(fd >= 0);
        receivers.push_back(fd);
    }
    QTRY_COMPARE_WITH_TIMEOUT(log().filter(QStringLiteral("send-refused-receiver")).size(), kReceivers - 16, 30000);
    const qint64 threadsServing = threadCount();

    static std::vector<std::uint8_t> picture(std::size_t(1920) * 1080 * 4, 0x40);
    const NvVideoFrame frame{picture.data(), 1920, 1080, 1920 * 4, 30, 1, 0, 0};
    int frames = 0;
    // Each stalled receiver holds a frame in flight and four queued; after 64 losses in a row it goes.
    QVERIFY(QTest::qWaitFor([&] {
        m_addon.api->nvSendVideo(context, sender, &frame);
        ++frames;
        return log().filter(QStringLiteral("send-dropped-receiver")).size() == 16;
    }, 60000));
    const qint64 threadsAfter = threadCount();
    qInfo("%d stalled receivers, %d frames of 8 MB: threads %lld before, %lld serving, %lld after; peak resident "
          "memory grew %lld MiB",
          kReceivers, frames, threadsBefore, threadsServing, threadsAfter, growth.bytes() / (1024 * 1024));
    QVERIFY(threadsServing - threadsBefore <= 16 + 1);
    QVERIFY(threadsAfter - threadsBefore <= 1);
    QVERIFY(growth.bytes() < qint64(512) * 1024 * 1024);
    m_addon.api->nvDestroySender(context, sender);
    m_addon.api->nvDestroyContext(context);
    const QStringList destroyed = log().filter(QStringLiteral("send-destroy"));
    QCOMPARE(destroyed.size(), 1);
    QVERIFY2(destroyed.first().startsWith(QStringLiteral("send-destroy receivers=0 refused=184 dropped-receivers=16 dropped-frames=")),
             qPrintable(destroyed.first()));
}

void TestNetworkVideoAddon::runtimeSharedAndReloaded()
{
    const auto count = [this](const char* event) { return countLines(log(), QString::fromLatin1(event)); };
    NvContext* first = m_addon.api->nvCreateContext(nullptr, 0);
    NvContext* second = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(first && second);
    QCOMPARE(count("initialize"), 1);
    m_addon.api->nvDestroyContext(first);
    QCOMPARE(count("destroy"), 0);
    m_addon.api->nvDestroyContext(second);
    QCOMPARE(count("destroy"), 1);
    QCOMPARE(count("unload"), 1);
    NvContext* third = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(third);
    QCOMPARE(count("load"), 2);
    QCOMPARE(count("initialize"), 2);
    m_addon.api->nvDestroyContext(third);
    QCOMPARE(count("unload"), 2);
    m_addon.api->nvDestroyContext(nullptr);
}

void TestNetworkVideoAddon::statusQuery_data()
{
    QTest::addColumn<bool>("withContext");
    QTest::newRow("with a context") << true;
    QTest::newRow("without a context") << false;
}

void TestNetworkVideoAddon::statusQuery()
{
    QFETCH(bool, withContext);
    NvContext* context = withContext ? m_addon.api->nvCreateContext(nullptr, 0) : nullptr;
    QCOMPARE(context != nullptr, withContext);
    char buffer[8] = "x";
    QCOMPARE(m_addon.status(buffer, sizeof buffer), 0);
    QCOMPARE(buffer[0], '\0');
    const QStringList events = log();
    QCOMPARE(countLines(events, QStringLiteral("initialize")), 1);
    // With a context the query shares its runtime; without one it loads and unloads it again.
    QCOMPARE(countLines(events, QStringLiteral("destroy")), withContext ? 0 : 1);
    QCOMPARE(countLines(events, QStringLiteral("unload")), withContext ? 0 : 1);
    m_addon.api->nvDestroyContext(context);
    QCOMPARE(countLines(log(), QStringLiteral("unload")), 1);
}

void TestNetworkVideoAddon::captureWaitIsCapped_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("handed");
    QTest::newRow("5000 ms") << 5000 << 100;
    QTest::newRow("100 ms") << 100 << 100;
    QTest::newRow("20 ms") << 20 << 20;
    QTest::newRow("0 ms") << 0 << 0;
}

void TestNetworkVideoAddon::captureWaitIsCapped()
{
    QFETCH(int, asked);
    QFETCH(int, handed);
    NvContext* context = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(context);
    NvReceiver receiver = m_addon.api->nvCreateReceiver(context, "NOWHERE (nothing)", 0);
    QVERIFY(receiver);
    const auto video = [](void*, const NvVideoFrame*) {};
    const auto audio = [](void*, const NvAudioFrame*) {};
    QCOMPARE(m_addon.api->nvCapture(context, receiver, 0, video, audio, nullptr, std::uint32_t(asked)), 0);
    QCOMPARE(m_addon.api->nvCapture(context, receiver, 1, video, audio, nullptr, std::uint32_t(asked)), 0);
    m_addon.api->nvDestroyReceiver(context, receiver);
    m_addon.api->nvDestroyContext(context);
    QCOMPARE(log().filter(QStringLiteral("capture")),
             QStringList(2, QStringLiteral("capture %1").arg(handed)));
}

void TestNetworkVideoAddon::enumerateWithoutSources()
{
    NvContext* context = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(context);
    int calls = 0;
    const auto count = [](void* user, const char*) { ++*static_cast<int*>(user); };
    QCOMPARE(m_addon.api->nvEnumerateSources(context, count, &calls), 1);
    QCOMPARE(m_addon.api->nvEnumerateSources(context, count, &calls), 1);
    QCOMPARE(calls, 0);
    m_addon.api->nvDestroyContext(context);
}

PLOVIS_TEST_GUILESS_MAIN(TestNetworkVideoAddon)
#include "tst_networkvideoaddon.moc"
