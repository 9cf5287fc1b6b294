// Pictures and sound between two processes through the add-on and the stand-in runtime: an
// add-on sender in a peer process, an add-on receiver here. Also hostile peers on the wire: a
// fake source that sends broken frames and a fake receiver that never reads.

#include "networkvideotestsupport.h"
#include "support/processmemory.h"
#include "support/testmain.h"

#include "libs/ndi-standin/discovery.h"
#include "libs/ndi-standin/ndiv6.h"
#include "libs/ndi-standin/wireformat.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using namespace plovis::test;
namespace wire = plovis::ndi::wire;
namespace discovery = plovis::ndi::discovery;

namespace {

constexpr int kDeadlineMs = 30000;
constexpr int kWidth = 64;
constexpr int kHeight = 36;

struct CapturedVideo
{
    NvVideoFrame frame{};
    QByteArray bytes;
};

struct CapturedAudio
{
    NvAudioFrame frame{};
    std::vector<float> samples;
};

void keepVideo(void* user, const NvVideoFrame* frame)
{
    auto* captured = static_cast<CapturedVideo*>(user);
    captured->frame = *frame;
    captured->bytes = QByteArray(reinterpret_cast<const char*>(frame->data), frame->stride * frame->height);
}

void keepAudio(void* user, const NvAudioFrame* frame)
{
    auto* captured = static_cast<CapturedAudio*>(user);
    captured->frame = *frame;
    captured->samples.assign(frame->data, frame->data + std::size_t(frame->channels) * std::size_t(frame->samples));
}

void addName(void* user, const char* name)
{
    static_cast<QStringList*>(user)->append(QString::fromUtf8(name));
}

// A listening loopback socket announced as a source of this process.
struct FakeSource
{
    int listenFd = -1;
    QString fullName;

    bool open(const QString& name)
    {
        listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(listenFd, 4) != 0 || ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return false;
        fullName = QString::fromStdString(discovery::fullNameFor(name.toStdString()));
        return discovery::announce(discovery::folder(), {fullName.toStdString(), int(::getpid()), ntohs(address.sin_port)});
    }

    // The next receiver connection after its hello, or -1.
    int accept()
    {
        pollfd item{listenFd, POLLIN, 0};
        if (::poll(&item, 1, kDeadlineMs) <= 0)
            return -1;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        std::uint8_t hello[wire::kHelloBytes];
        bool audioOnly = false;
        if (fd < 0 || ::recv(fd, hello, sizeof hello, MSG_WAITALL) != ssize_t(sizeof hello)
            || !wire::parseHello(hello, sizeof hello, audioOnly)) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        return fd;
    }

    ~FakeSource()
    {
        discovery::withdraw(discovery::folder(), fullName.toStdString());
        if (listenFd >= 0)
            ::close(listenFd);
    }
};

bool sendBytes(int fd, const std::vector<std::uint8_t>& bytes)
{
    return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
}

QByteArray expectedPicture(long n)
{
    QByteArray bytes(kWidth * 4 * kHeight, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7 + n) & 0xff);
    return bytes;
}

} // namespace

class TestNetworkVideoTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pictureAndAudioArriveByteExact();
    void audioOnlyReceiverGetsNoPictures();
    void brokenFramesNeverReachTheCaller_data();
    void brokenFramesNeverReachTheCaller();
    void receiverThatStopsReadingCostsBoundedMemory();
    void contextsOnSeveralThreadsLoadAndUnloadCleanly();

private:
    bool startPeer(QProcess& peer, const QString& name, QString* fullName);
    bool waitForSource(const QString& fullName, bool present);
    // Starts a peer sender and connects a receiver to it once it is listed; null on failure.
    NvReceiver receiverOfPeer(QProcess& peer, const QString& name, bool audioOnly, QString* fullName);
    int captureVideo(NvReceiver receiver, CapturedVideo* captured, int timeoutMs = 100);

    QTemporaryDir m_root;
    LoadedAddon m_addon;
    NvContext* m_context = nullptr;
};

void TestNetworkVideoTransfer::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString discoveryFolder = m_root.filePath(QStringLiteral("discovery"));
    QVERIFY(QDir().mkpath(discoveryFolder));
    QVERIFY(QFile::setPermissions(discoveryFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("programfiles"))));
    // Set before any runtime thread exists; the peer inherits them.
    qputenv("ORVANE_NDI_STANDIN_DIR", discoveryFolder.toUtf8());
    qputenv("ProgramFiles", m_root.filePath(QStringLiteral("programfiles")).toUtf8());
    qputenv("NDI_RUNTIME_DIR_V6", standinRuntimeFolder().toUtf8());
    qputenv("ORVANE_NDI_STANDIN_LOG", m_root.filePath(QStringLiteral("standin.log")).toUtf8());
    QString error;
    QVERIFY2(m_addon.load(&error), qPrintable(error));
    char text[256] = {};
    m_context = m_addon.api->nvCreateContext(text, sizeof text);
    QVERIFY2(m_context, text);
}

void TestNetworkVideoTransfer::cleanupTestCase()
{
    if (m_context)
        m_addon.api->nvDestroyContext(m_context);
}

bool TestNetworkVideoTransfer::startPeer(QProcess& peer, const QString& name, QString* fullName)
{
    peer.setProgram(qEnvironmentVariable("ORVANE_TEST_NETWORK_VIDEO_PEER", QStringLiteral(ORVANE_NETWORK_VIDEO_PEER)));
    peer.setArguments({networkVideoAddonPath(), name, QString::number(kWidth), QString::number(kHeight)});
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start();
    if (!peer.waitForStarted(kDeadlineMs))
        return false;
    QDeadlineTimer deadline(kDeadlineMs);
    while (!peer.canReadLine() && !deadline.hasExpired() && peer.state() == QProcess::Running)
        peer.waitForReadyRead(100);
    if (!peer.canReadLine())
        return false;
    *fullName = QString::fromUtf8(peer.readLine()).trimmed();
    return fullName->endsWith(QStringLiteral(" (") + name + QLatin1Char(')'));
}

bool TestNetworkVideoTransfer::waitForSource(const QString& fullName, bool present)
{
    QDeadlineTimer deadline(kDeadlineMs);
    while (!deadline.hasExpired()) {
        QStringList names;
        if (m_addon.api->nvEnumerateSources(m_context, addName, &names) != 1)
            return false;
        if (names.contains(fullName) == present)
            return true;
        QTest::qWait(20);
    }
    return false;
}

NvReceiver TestNetworkVideoTransfer::receiverOfPeer(QProcess& peer, const QString& name, bool audioOnly,
                                                   QString* fullName)
{
    if (!startPeer(peer, name, fullName) || !waitForSource(*fullName, true))
        return nullptr;
    return m_addon.api->nvCreateReceiver(m_context, fullName->toUtf8().constData(), audioOnly ? 1 : 0);
}

int TestNetworkVideoTransfer::captureVideo(NvReceiver receiver, CapturedVideo* captured, int timeoutMs)
{
    return m_addon.api->nvCapture(m_context, receiver, 0, keepVideo, keepAudio, captured, std::uint32_t(timeoutMs));
}

void TestNetworkVideoTransfer::pictureAndAudioArriveByteExact()
{
    QProcess peer;
    QString fullName;
    NvReceiver receiver = receiverOfPeer(peer, QStringLiteral("transfer"), false, &fullName);
    QVERIFY(receiver);

    CapturedVideo video;
    QDeadlineTimer deadline(kDeadlineMs);
    while (captureVideo(receiver, &video) != 1 && !deadline.hasExpired()) {
    }
    QCOMPARE(video.frame.width, kWidth);
    QCOMPARE(video.frame.height, kHeight);
    QCOMPARE(video.frame.stride, kWidth * 4);
    QCOMPARE(video.frame.hasAlpha, 1);
    QCOMPARE(video.frame.fpsN, 60);
    QCOMPARE(video.frame.fpsD, 1);
    const std::int64_t videoIndex = (video.frame.timecode - 1000000) / 10;
    QVERIFY(video.frame.timecode >= 1000000 && (video.frame.timecode - 1000000) % 10 == 0);
    QCOMPARE(video.bytes, expectedPicture(long(videoIndex)));

    CapturedAudio audio;
    while (m_addon.api->nvCapture(m_context, receiver, 1, keepVideo, keepAudio, &audio, 100) != 1
           && !deadline.hasExpired()) {
    }
    QCOMPARE(audio.frame.channels, 2);
    QCOMPARE(audio.frame.samples, 3);
    QCOMPARE(audio.frame.sampleRate, 48000);
    const std::int64_t audioIndex = (audio.frame.timecode - 1000000) / 10;
    QVERIFY(audio.frame.timecode >= 1000000 && (audio.frame.timecode - 1000000) % 10 == 0);
    std::vector<float> expected(6);
    for (int i = 0; i < 6; ++i)
        expected[std::size_t(i)] = float(audioIndex) + 0.125f * float(i + 1);
    QCOMPARE(audio.samples, expected);

    // The sender's runtime got the planes L0 L1 L2 / R0 R1 R2 with a 12-byte channel stride.
    const QStringList sent = readStandinLog(m_root.filePath(QStringLiteral("standin.log"))).filter(QStringLiteral("send-audio 2 3 12 "));
    QVERIFY(!sent.isEmpty());
    const QStringList values = sent.first().split(QLatin1Char(' ')).mid(4);
    QCOMPARE(values.size(), 6);
    const float n = values.at(0).toFloat() - 0.125f;
    const float order[] = {1, 3, 5, 2, 4, 6};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(values.at(i).toFloat(), n + 0.125f * order[i]);

    // A killed sender: whatever was queued drains, then the receiver answers 0.
    peer.kill();
    QVERIFY(peer.waitForFinished(kDeadlineMs));
    int quiet = 0;
    for (QDeadlineTimer drain(kDeadlineMs); quiet < 3 && !drain.hasExpired();)
        quiet = captureVideo(receiver, &video) == 0 ? quiet + 1 : 0;
    QCOMPARE(quiet, 3);
    QVERIFY(waitForSource(fullName, false)); // its announcement is dropped as stale
    m_addon.api->nvDestroyReceiver(m_context, receiver);
}

void TestNetworkVideoTransfer::audioOnlyReceiverGetsNoPictures()
{
    QProcess peer;
    QString fullName;
    NvReceiver receiver = receiverOfPeer(peer, QStringLiteral("audio only"), true, &fullName);
    QVERIFY(receiver);
    CapturedAudio audio;
    QDeadlineTimer deadline(kDeadlineMs);
    while (m_addon.api->nvCapture(m_context, receiver, 1, keepVideo, keepAudio, &audio, 100) != 1
           && !deadline.hasExpired()) {
    }
    QCOMPARE(audio.frame.channels, 2);
    // Audio flows, so the connection is up; pictures are never sent to this receiver.
    CapturedVideo video;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(captureVideo(receiver, &video), 0);
    // A null callback for the kind that arrives delivers nothing (audio comes every few ms).
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_addon.api->nvCapture(m_context, receiver, 1, keepVideo, nullptr, &audio, 100), 0);
    m_addon.api->nvDestroyReceiver(m_context, receiver);
    peer.closeWriteChannel();
    QVERIFY(peer.waitForFinished(kDeadlineMs));
    QCOMPARE(peer.exitCode(), 0);
}

void TestNetworkVideoTransfer::brokenFramesNeverReachTheCaller_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const std::vector<std::uint8_t> pixels(32, 'v');
    const std::vector<std::uint8_t> valid = wire::encodeVideo(4, 2, 16, plovis::ndi::kFourCcBgra, 60, 1, 5, pixels.data());
    const auto asBytes = [](std::vector<std::uint8_t> v) { return QByteArray(reinterpret_cast<const char*>(v.data()), int(v.size())); };
    const auto patched = [&](std::size_t offset, std::uint64_t value, int width) {
        std::vector<std::uint8_t> v = valid;
        for (int i = 0; i < width; ++i)
            v[offset + std::size_t(i)] = std::uint8_t(value >> (8 * i));
        return asBytes(v);
    };
    QTest::newRow("truncated header") << asBytes(valid).left(20);
    QTest::newRow("bad magic") << patched(0, 0x12345678, 4);
    QTest::newRow("unknown kind") << patched(4, 9, 4);
    QTest::newRow("over-limit length") << patched(40, std::uint64_t(1) << 40, 8);
    QTest::newRow("8193 wide") << patched(8, 8193, 4);
    QTest::newRow("4321 high") << patched(12, 4321, 4);
    QTest::newRow("17 channels")
        << asBytes(wire::encodeAudio(48000, 16, 3, 12, 1, std::vector<float>(48).data())).replace(12, 1, "\x11");
    QTest::newRow("payload cut short") << asBytes(valid).left(int(wire::kHeaderBytes) + 10);
}

void TestNetworkVideoTransfer::brokenFramesNeverReachTheCaller()
{
    QFETCH(QByteArray, bytes);
    FakeSource source;
    QVERIFY(source.open(QStringLiteral("hostile %1").arg(QTest::currentDataTag())));
    NvReceiver receiver = m_addon.api->nvCreateReceiver(m_context, source.fullName.toUtf8().constData(), 0);
    QVERIFY(receiver);
    const PeakResidentGrowth growth;
    const int first = source.accept();
    QVERIFY(first >= 0);
    QCOMPARE(::send(first, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), ssize_t(bytes.size()));
    ::shutdown(first, SHUT_WR);
    CapturedVideo video;
    CapturedAudio audio;
    // The receiver drops the connection and comes back; a good frame then arrives.
    const int second = source.accept();
    QVERIFY(second >= 0);
    QCOMPARE(captureVideo(receiver, &video, 0), 0);
    QCOMPARE(m_addon.api->nvCapture(m_context, receiver, 1, keepVideo, keepAudio, &audio, 0), 0);
    const QByteArray picture(32, 'g');
    QVERIFY(sendBytes(second, wire::encodeVideo(4, 2, 16, plovis::ndi::kFourCcBgrx, 30, 1, 77,
                                                reinterpret_cast<const std::uint8_t*>(picture.constData()))));
    QDeadlineTimer deadline(kDeadlineMs);
    while (captureVideo(receiver, &video) != 1 && !deadline.hasExpired()) {
    }
    QCOMPARE(video.frame.timecode, 77);
    QCOMPARE(video.frame.hasAlpha, 0);
    QCOMPARE(video.bytes, picture);
    QVERIFY2(growth.bytes() < 64 * 1024 * 1024, qPrintable(QString::number(growth.bytes())));
    m_addon.api->nvDestroyReceiver(m_context, receiver);
    ::close(first);
    ::close(second);
}

void TestNetworkVideoTransfer::receiverThatStopsReadingCostsBoundedMemory()
{
    NvSender sender = m_addon.api->nvCreateSender(m_context, "stalled reader");
    QVERIFY(sender);
    // Also on failure: a sender left running would outlive the runtime's unloading.
    auto destroySender = qScopeGuard([&] { m_addon.api->nvDestroySender(m_context, sender); });
    const std::string fullName = m_addon.api->nvSenderSourceName(m_context, sender);
    discovery::Entry entry;
    QVERIFY(discovery::findEntry(discovery::folder(), fullName, entry));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 64 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(entry.port);
    QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::uint8_t hello[wire::kHelloBytes];
    wire::encodeHello(hello, false);
    QCOMPARE(::send(fd, hello, sizeof hello, MSG_NOSIGNAL), ssize_t(sizeof hello));
    // Small frames until the first byte arrives: from then on the sender serves this reader.
    const std::vector<std::uint8_t> tiny(16 * 4 * 16, 0x11);
    pollfd readable{fd, POLLIN, 0};
    for (QDeadlineTimer deadline(kDeadlineMs); ::poll(&readable, 1, 20) == 0 && !deadline.hasExpired();) {
        const NvVideoFrame frame{tiny.data(), 16, 16, 64, 60, 1, 1, 0};
        m_addon.api->nvSendVideo(m_context, sender, &frame);
    }
    QVERIFY(readable.revents & POLLIN);

    std::vector<std::uint8_t> picture(std::size_t(1920) * 4 * 1080, 0x55);
    const PeakResidentGrowth growth;
    for (int n = 0; n < 120; ++n) {
        const NvVideoFrame frame{picture.data(), 1920, 1080, 1920 * 4, 60, 1, 1, n};
        m_addon.api->nvSendVideo(m_context, sender, &frame);
    }
    // 120 frames are ~1 GB; a bounded queue keeps a handful.
    QVERIFY2(growth.bytes() < 200 * 1024 * 1024, qPrintable(QString::number(growth.bytes())));
    destroySender.dismiss();
    m_addon.api->nvDestroySender(m_context, sender); // returns although the peer never read
    ::close(fd);
}

void TestNetworkVideoTransfer::contextsOnSeveralThreadsLoadAndUnloadCleanly()
{
    // Without the shared context every last release unloads, racing the next thread's load.
    m_addon.api->nvDestroyContext(m_context);
    m_context = nullptr;
    const QString logPath = m_root.filePath(QStringLiteral("standin.log"));
    QFile::remove(logPath);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t, &failures] {
            for (int i = 0; i < 40; ++i) {
                if ((i + t) % 4 == 0) {
                    if (m_addon.status(nullptr, 0) != 0)
                        ++failures;
                    continue;
                }
                NvContext* context = m_addon.api->nvCreateContext(nullptr, 0);
                if (!context)
                    ++failures;
                m_addon.api->nvDestroyContext(context);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QCOMPARE(failures.load(), 0);
    const QStringList events = readStandinLog(logPath);
    QVERIFY(countLines(events, QStringLiteral("initialize")) >= 1);
    QCOMPARE(countLines(events, QStringLiteral("destroy")), countLines(events, QStringLiteral("initialize")));
    QCOMPARE(countLines(events, QStringLiteral("unload")), countLines(events, QStringLiteral("load")));
    m_context = m_addon.api->nvCreateContext(nullptr, 0);
    QVERIFY(m_context);
}

PLOVIS_TEST_GUILESS_MAIN(TestNetworkVideoTransfer)
#include "tst_networkvideotransfer.moc"
