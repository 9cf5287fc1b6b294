// The stand-in runtime's sender against local peers that would keep it from serving: a crowd
// of connections that never say hello, and receivers that read one frame in a while and so fall
// far behind real time. Also its event log when the process ends with the runtime loaded.

#include "addons/network-video/networkvideotestsupport.h"
#include "support/testmain.h"

#include "libs/ndi-standin/discovery.h"
#include "libs/ndi-standin/ndiv6.h"
#include "libs/ndi-standin/wireformat.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

using namespace plovis::test;
namespace ndi = plovis::ndi;
namespace wire = plovis::ndi::wire;
namespace discovery = plovis::ndi::discovery;

namespace {

constexpr int kDeadlineMs = 30000;

int connectTo(std::uint16_t port, int receiveBuffer = 0)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendHello(int fd)
{
    std::uint8_t hello[wire::kHelloBytes];
    wire::encodeHello(hello, false);
    return ::send(fd, hello, sizeof hello, MSG_NOSIGNAL) == ssize_t(sizeof hello);
}

// Sends one picture of the given size every 40 ms (25 a second) until stopped.
class FramePump
{
public:
    FramePump(const ndi::V6* api, ndi::SendInstance sender, int width, int height)
        : picture_(std::size_t(width) * 4 * std::size_t(height), 0x42)
    {
        thread_ = std::thread([this, api, sender, width, height] {
            for (std::int64_t n = 0; !stop_.load(); ++n) {
                ndi::VideoFrameV2 frame;
                frame.xres = width;
                frame.yres = height;
                frame.FourCC = ndi::kFourCcBgra;
                frame.frame_rate_N = 25;
                frame.frame_rate_D = 1;
                frame.timecode = n;
                frame.p_data = picture_.data();
                frame.line_stride_in_bytes = width * 4;
                api->send_send_video_v2(sender, &frame);
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        });
    }
    ~FramePump()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::vector<std::uint8_t> picture_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace

class TestNdiStandin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void silentConnectionsDoNotKeepAReceiverWaiting();
    void receiversFarBehindRealTimeLoseTheirSlots();
    void unloadIsLoggedIntoItsFileAtProcessExit();

private:
    // A sender of the runtime and the port it listens on.
    ndi::SendInstance createSender(const char* name, std::uint16_t* port, std::string* fullName);
    // True once a receiver of the runtime connected to the source has taken a picture.
    bool receiverGetsAPicture(const std::string& fullName);

    QTemporaryDir m_root;
    void* m_library = nullptr;
    const ndi::V6* m_api = nullptr;
};

void TestNdiStandin::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString discoveryFolder = m_root.filePath(QStringLiteral("discovery"));
    QVERIFY(QDir().mkpath(discoveryFolder));
    QVERIFY(QFile::setPermissions(discoveryFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Read by the runtime when it loads, before any thread of it exists.
    qputenv("ORVANE_NDI_STANDIN_DIR", discoveryFolder.toUtf8());
    qputenv("ORVANE_NDI_STANDIN_LOG", m_root.filePath(QStringLiteral("standin.log")).toUtf8());
    m_library = ::dlopen(QFile::encodeName(standinRuntimePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_library, ::dlerror());
    auto load = reinterpret_cast<ndi::LoadFunction>(::dlsym(m_library, ndi::kLoadFunctionName));
    QVERIFY(load);
    m_api = load();
    QVERIFY(m_api && m_api->initialize());
}

void TestNdiStandin::cleanupTestCase()
{
    if (m_api)
        m_api->destroy();
    if (m_library)
        ::dlclose(m_library);
}

ndi::SendInstance TestNdiStandin::createSender(const char* name, std::uint16_t* port, std::string* fullName)
{
    ndi::SendCreate settings;
    settings.p_ndi_name = name;
    ndi::SendInstance sender = m_api->send_create(&settings);
    const ndi::Source* source = sender ? m_api->send_get_source_name(sender) : nullptr;
    discovery::Entry entry;
    if (!source || !discovery::findEntry(discovery::folder(), source->p_ndi_name, entry)) {
        if (sender)
            m_api->send_destroy(sender);
        return nullptr;
    }
    *port = entry.port;
    *fullName = source->p_ndi_name;
    return sender;
}

bool TestNdiStandin::receiverGetsAPicture(const std::string& fullName)
{
    ndi::RecvCreateV3 settings;
    settings.source_to_connect_to.p_ndi_name = fullName.c_str();
    ndi::RecvInstance receiver = m_api->recv_create_v3(&settings);
    if (!receiver)
        return false;
    bool pictured = false;
    for (QDeadlineTimer deadline(kDeadlineMs); !pictured && !deadline.hasExpired();) {
        ndi::VideoFrameV2 video;
        if (m_api->recv_capture_v2(receiver, &video, nullptr, nullptr, 100) == ndi::FrameTypeVideo) {
            m_api->recv_free_video_v2(receiver, &video);
            pictured = true;
        }
    }
    m_api->recv_destroy(receiver);
    return pictured;
}

void TestNdiStandin::silentConnectionsDoNotKeepAReceiverWaiting()
{
    std::uint16_t port = 0;
    std::string fullName;
    ndi::SendInstance sender = createSender("hello crowd", &port, &fullName);
    QVERIFY(sender);
    auto destroySender = qScopeGuard([&] { m_api->send_destroy(sender); });
    // A local process opens connections and never says hello (fewer than the sender keeps
    // waiting at once, so none is pushed out by the next).
    std::vector<int> silent;
    auto closeSilent = qScopeGuard([&] {
        for (const int fd : silent)
            ::close(fd);
    });
    for (int i = 0; i < 24; ++i) {
        const int fd = connectTo(port);
        QVERIFY(fd >= 0);
        silent.push_back(fd);
    }
    const FramePump pump(m_api, sender, 64, 36);
    QVERIFY(receiverGetsAPicture(fullName));
    // Served while the silent ones still have time for their hellos, not after each of those
    // ahead of it in the backlog was given up in turn.
    int givenUp = 0;
    for (const int fd : silent) {
        char byte = 0;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        givenUp += got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    QCOMPARE(givenUp, 0);
}

void TestNdiStandin::receiversFarBehindRealTimeLoseTheirSlots()
{
    constexpr int kWidth = 1920;
    constexpr int kHeight = 1080;
    constexpr std::size_t kFrameBytes = wire::kHeaderBytes + std::size_t(kWidth) * 4 * kHeight;
    std::uint16_t port = 0;
    std::string fullName;
    ndi::SendInstance sender = createSender("slow crowd", &port, &fullName);
    QVERIFY(sender);
    auto destroySender = qScopeGuard([&] { m_api->send_destroy(sender); });
    // Every slot taken by a receiver that reads one picture every 1.5 s: too few lost in a row
    // for the drop rule, never a send that waits 2 s.
    std::vector<int> slow;
    auto closeSlow = qScopeGuard([&] {
        for (const int fd : slow)
            ::close(fd);
    });
    for (int i = 0; i < 16; ++i) {
        const int fd = connectTo(port, 64 * 1024);
        QVERIFY(fd >= 0);
        QVERIFY(sendHello(fd));
        slow.push_back(fd);
    }
    const QString logPath = m_root.filePath(QStringLiteral("standin.log"));
    const qsizetype droppedBefore = readStandinLog(logPath).filter(QStringLiteral("send-dropped-receiver")).size();
    {
        const FramePump pump(m_api, sender, kWidth, kHeight);
        for (const int fd : slow) {
            pollfd readable{fd, POLLIN, 0};
            QVERIFY2(::poll(&readable, 1, kDeadlineMs) == 1, "a slow receiver was never served");
        }
        std::atomic<bool> stopReading{false};
        std::thread reader([&] {
            std::vector<std::uint8_t> bytes(kFrameBytes);
            while (!stopReading.load()) {
                for (const int fd : slow) {
                    std::size_t got = 0;
                    pollfd readable{fd, POLLIN, 0};
                    while (got < kFrameBytes && !stopReading.load() && ::poll(&readable, 1, 100) == 1) {
                        const ssize_t n = ::recv(fd, bytes.data() + got, kFrameBytes - got, MSG_DONTWAIT);
                        if (n <= 0)
                            break; // closed by the sender (or nothing after all)
                        got += std::size_t(n);
                    }
                }
                for (int i = 0; i < 15 && !stopReading.load(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        const bool pictured = receiverGetsAPicture(fullName);
        stopReading = true;
        reader.join();
        QVERIFY2(pictured, "receivers far behind real time kept every slot");
    }
    QVERIFY(readStandinLog(logPath).filter(QStringLiteral("send-dropped-receiver")).size() > droppedBefore);
}

void TestNdiStandin::unloadIsLoggedIntoItsFileAtProcessExit()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString logPath = folder.filePath(QStringLiteral("standin.log"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANE_NDI_STANDIN_LOG"), logPath);
    child.setProcessEnvironment(environment);
    // A name made of freed memory would be relative more often than not: it would land here.
    child.setWorkingDirectory(folder.path());
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(qEnvironmentVariable("ORVANE_NDI_STANDIN_EXIT_CHILD"), {standinRuntimePath()});
    QVERIFY(child.waitForFinished(kDeadlineMs));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(readStandinLog(logPath), QStringList({QStringLiteral("load"), QStringLiteral("initialize"), QStringLiteral("unload")}));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("standin.log")});
}

PLOVIS_TEST_GUILESS_MAIN(TestNdiStandin)
#include "tst_ndistandin.moc"
