// The stand-in network video runtime: senders and receivers on this machine over loopback TCP,
// found through the announcement folder of discovery.h. It exports only the load entry point.
//
// Switches read from the environment for tests:
//   ORVANE_NDI_STANDIN_FAULT  "load-null" (the entry point returns null), "initialize-false",
//                             "send-create-fails-after=N" (the N+1-th sender and later fail)
//   ORVANE_NDI_STANDIN_LOG    a file that gets one line per event: "load", "initialize",
//                             "destroy", "unload", "capture <timeoutMs>",
//                             "send-video <width> <height> <stride>",
//                             "send-refused-receiver …", "send-dropped-receiver …" and
//                             "send-destroy …" with the sender's receiver and drop counts,
//                             "send-audio <channels> <samples> <channelStrideBytes> <floats…>"

#include "discovery.h"
#include "ndiv6.h"
#include "wireformat.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace plovis::ndi;

constexpr std::size_t kQueueDepth = 4; // frames per receiver (and per kind on the receiving side)
// Receivers one sender serves at once; a further one is turned away at the hello.
constexpr std::size_t kMaxReceiversPerSender = 16;
// Frames a receiver may lose in a row, without its writer finishing one send, before its
// connection is dropped: it has fallen behind for good (or stopped reading).
constexpr std::uint64_t kLaggardDrops = 64;
// A send to a receiver that reads nothing gives up after this, so its writer thread and the
// frame it holds do not stay pinned.
constexpr int kSendTimeoutSeconds = 2;
// A receiver whose frame is still being sent this long after it was offered has fallen far
// behind real time: it loses its slot, however few frames it lost in a row.
constexpr auto kMaxLateness = std::chrono::milliseconds(500);
// Connections whose hello has not arrived yet, each with its own allowance; when they are
// this many, a new one pushes out the oldest.
constexpr std::size_t kMaxPendingHellos = 32;
constexpr auto kHelloAllowance = std::chrono::seconds(2);
constexpr int kListenBacklog = 64;

using Clock = std::chrono::steady_clock;

std::mutex g_logMutex;
std::atomic<int> g_sendersCreated{0};
// Read once by the entry point, before any thread of ours exists: no getenv races a setenv.
// A plain array: the unload handler runs after the library's static objects are destroyed at
// process exit, and a string would hand it freed memory as the file name.
char g_logPath[4096] = {};
std::string g_fault;

void logEvent(const std::string& line)
{
    if (g_logPath[0] == '\0')
        return;
    std::lock_guard lock(g_logMutex);
    if (FILE* file = std::fopen(g_logPath, "a")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

const std::string& fault()
{
    return g_fault;
}

bool sendAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= std::size_t(sent);
    }
    return true;
}

bool receiveAll(int fd, std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(fd, bytes, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= std::size_t(got);
    }
    return true;
}

// ---- senders -------------------------------------------------------------------------------

using Packet = std::shared_ptr<const std::vector<std::uint8_t>>;

struct Offered
{
    Packet packet;
    Clock::time_point at;
};

struct Peer
{
    int fd = -1;
    bool audioOnly = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Offered> queue;        // mutex
    // mutex: when the frame the writer is sending was offered; the epoch while it sends none
    Clock::time_point sendingOffered{};
    bool closed = false;              // mutex
    bool laggard = false;             // mutex: closed for falling behind
    std::uint64_t dropped = 0;        // mutex: frames this receiver lost
    std::uint64_t droppedInARow = 0;  // mutex: since the writer last finished a send
    std::thread writer;

    // Never waits for the receiver: a slow one loses its oldest frames, and one that keeps
    // losing them, or falls far behind real time, loses its connection.
    void push(const Packet& packet)
    {
        bool cut = false;
        {
            std::lock_guard lock(mutex);
            if (closed)
                return;
            const Clock::time_point now = Clock::now();
            queue.push_back({packet, now});
            while (queue.size() > kQueueDepth) {
                queue.pop_front();
                ++dropped;
                ++droppedInARow;
            }
            const bool late = sendingOffered != Clock::time_point{} && now - sendingOffered > kMaxLateness;
            if (droppedInARow >= kLaggardDrops || late)
                cut = cutLocked();
        }
        if (cut)
            ::shutdown(fd, SHUT_RDWR); // wakes the writer if it is blocked in a send
        wake.notify_one();
    }

    // mutex held
    bool cutLocked()
    {
        closed = true;
        laggard = true;
        queue.clear();
        return true;
    }

    void run()
    {
        for (;;) {
            Offered next;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return closed || !queue.empty(); });
                if (closed)
                    return;
                next = std::move(queue.front());
                queue.pop_front();
                sendingOffered = next.at;
            }
            if (!sendAll(fd, next.packet->data(), next.packet->size())) {
                std::lock_guard lock(mutex);
                closed = true;
                queue.clear();
                return;
            }
            std::lock_guard lock(mutex);
            sendingOffered = {};
            droppedInARow = 0;
            if (!closed && Clock::now() - next.at > kMaxLateness) {
                cutLocked();
                return; // the socket is closed by whoever prunes this peer
            }
        }
    }

    void stop()
    {
        {
            std::lock_guard lock(mutex);
            closed = true;
            queue.clear();
        }
        ::shutdown(fd, SHUT_RDWR); // wakes a writer blocked on a peer that stopped reading
        wake.notify_one();
        if (writer.joinable())
            writer.join();
        ::close(fd);
    }
};

struct Sender
{
    std::string fullName;
    std::string folder;
    Source source;
    int listenFd = -1;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::mutex peersMutex;
    std::vector<std::unique_ptr<Peer>> peers; // peersMutex
    // What the sender reports when a receiver goes and when it is destroyed (peersMutex).
    std::uint64_t refusedReceivers = 0;
    std::uint64_t droppedReceivers = 0;
    std::uint64_t droppedFrames = 0;

    void logStatus(const char* event)
    {
        logEvent(std::string(event) + " receivers=" + std::to_string(peers.size()) + " refused="
                 + std::to_string(refusedReceivers) + " dropped-receivers=" + std::to_string(droppedReceivers)
                 + " dropped-frames=" + std::to_string(droppedFrames));
    }

    // A connection whose hello has not arrived yet.
    struct PendingHello
    {
        int fd = -1;
        Clock::time_point deadline;
        std::uint8_t bytes[wire::kHelloBytes] = {};
        std::size_t got = 0;
    };

    // Hellos are read as they arrive, never waited for: connections that stay silent cost
    // one pending entry each until their own allowance runs out, and a receiver that sends its
    // hello is served at once however many of them there are.
    void acceptLoop()
    {
        std::deque<PendingHello> pending;
        std::vector<pollfd> items;
        while (!stopping.load()) {
            const Clock::time_point now = Clock::now();
            for (auto it = pending.begin(); it != pending.end();) {
                if (it->deadline <= now) {
                    ::close(it->fd);
                    it = pending.erase(it);
                } else {
                    ++it;
                }
            }
            items.assign(1, pollfd{listenFd, POLLIN, 0});
            int waitMs = 50;
            for (const PendingHello& hello : pending) {
                items.push_back(pollfd{hello.fd, POLLIN, 0});
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(hello.deadline - now).count();
                waitMs = std::max(1, std::min(waitMs, int(left) + 1));
            }
            if (::poll(items.data(), nfds_t(items.size()), waitMs) <= 0)
                continue;
            // Pending entries first, by their place in `items`, before new ones shift the list.
            std::vector<bool> done(pending.size(), false);
            for (std::size_t i = 0; i < pending.size(); ++i) {
                if (items[i + 1].revents != 0)
                    done[i] = readHello(pending[i]);
            }
            for (std::size_t i = pending.size(); i-- > 0;) {
                if (done[i])
                    pending.erase(pending.begin() + std::ptrdiff_t(i));
            }
            if (items[0].revents & POLLIN)
                acceptPending(pending);
        }
        for (const PendingHello& hello : pending)
            ::close(hello.fd);
    }

    // Takes the connections waiting in the backlog, a bounded number a turn so that a stream of
    // new ones cannot keep the pending hellos from being read.
    void acceptPending(std::deque<PendingHello>& pending)
    {
        for (std::size_t taken = 0; taken < 2 * kMaxPendingHellos; ++taken) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            if (pending.size() >= kMaxPendingHellos) {
                ::close(pending.front().fd);
                pending.pop_front();
            }
            PendingHello hello;
            hello.fd = fd;
            hello.deadline = Clock::now() + kHelloAllowance;
            if (!readHello(hello))
                pending.push_back(hello);
        }
    }

    // Reads what has arrived of the hello; true once the connection is dealt with (admitted,
    // refused or closed), false while more of the hello is to come.
    bool readHello(PendingHello& hello)
    {
        for (;;) {
            const ssize_t got = ::recv(hello.fd, hello.bytes + hello.got, sizeof hello.bytes - hello.got, MSG_DONTWAIT);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return false;
            if (got <= 0) {
                ::close(hello.fd);
                return true;
            }
            hello.got += std::size_t(got);
            if (hello.got < sizeof hello.bytes)
                continue;
            bool audioOnly = false;
            if (!wire::parseHello(hello.bytes, sizeof hello.bytes, audioOnly)) {
                ::close(hello.fd);
                return true;
            }
            admit(hello.fd, audioOnly);
            return true;
        }
    }

    void admit(int fd, bool audioOnly)
    {
        // The writer sends blocking, bounded by its send timeout.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const timeval sendWait{kSendTimeoutSeconds, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendWait, sizeof sendWait);
        std::lock_guard lock(peersMutex);
        pruneClosedPeers();
        if (peers.size() >= kMaxReceiversPerSender) {
            ++refusedReceivers;
            logStatus("send-refused-receiver");
            ::close(fd);
            return;
        }
        auto peer = std::make_unique<Peer>();
        peer->fd = fd;
        peer->audioOnly = audioOnly;
        Peer* raw = peer.get();
        try {
            raw->writer = std::thread([raw] { raw->run(); });
        } catch (...) {
            ::close(fd);
            return;
        }
        peers.push_back(std::move(peer));
    }

    // Receivers that went away; peersMutex held.
    void pruneClosedPeers()
    {
        for (auto it = peers.begin(); it != peers.end();) {
            bool closed = false;
            bool laggard = false;
            std::uint64_t dropped = 0;
            {
                std::lock_guard lock((*it)->mutex);
                closed = (*it)->closed;
                laggard = (*it)->laggard;
                dropped = (*it)->dropped;
            }
            if (closed) {
                (*it)->stop();
                it = peers.erase(it);
                droppedFrames += dropped;
                if (laggard) {
                    ++droppedReceivers;
                    logStatus("send-dropped-receiver");
                }
            } else {
                ++it;
            }
        }
    }

    // Encodes the frame once, and only when some receiver wants it.
    template<typename Encode>
    void broadcast(bool video, Encode encode)
    {
        std::lock_guard lock(peersMutex);
        pruneClosedPeers(); // a laggard's memory goes with its connection, not at the next accept
        Packet packet;
        for (auto& peer : peers) {
            if (video && peer->audioOnly)
                continue;
            if (!packet)
                packet = std::make_shared<const std::vector<std::uint8_t>>(encode());
            peer->push(packet);
        }
    }
};

SendInstance sendCreate(const SendCreate* settings)
{
    if (!settings || !settings->p_ndi_name || !*settings->p_ndi_name)
        return nullptr;
    // The announcement is line-based: a control byte in the name would split it, so no finder
    // would list the sender and its entry could never be withdrawn.
    for (const char* c = settings->p_ndi_name; *c; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f)
            return nullptr;
    }
    const std::string& switchValue = fault();
    const int created = g_sendersCreated.fetch_add(1);
    if (switchValue.rfind("send-create-fails-after=", 0) == 0
        && created >= std::atoi(switchValue.c_str() + std::strlen("send-create-fails-after=")))
        return nullptr;
    auto sender = std::make_unique<Sender>();
    sender->folder = discovery::folder();
    if (sender->folder.empty())
        return nullptr;
    sender->fullName = discovery::fullNameFor(settings->p_ndi_name);
    sender->source.p_ndi_name = sender->fullName.c_str();
    sender->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (sender->listenFd < 0 || ::bind(sender->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(sender->listenFd, kListenBacklog) != 0
        || ::getsockname(sender->listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || !discovery::announce(sender->folder, {sender->fullName, int(::getpid()), ntohs(address.sin_port)})) {
        if (sender->listenFd >= 0)
            ::close(sender->listenFd);
        return nullptr;
    }
    Sender* raw = sender.release();
    raw->acceptor = std::thread([raw] { raw->acceptLoop(); });
    return raw;
}

void sendDestroy(SendInstance instance)
{
    auto* sender = static_cast<Sender*>(instance);
    if (!sender)
        return;
    discovery::withdraw(sender->folder, sender->fullName);
    sender->stopping.store(true);
    sender->acceptor.join();
    {
        std::lock_guard lock(sender->peersMutex);
        sender->pruneClosedPeers();
        for (auto& peer : sender->peers) {
            std::lock_guard peerLock(peer->mutex);
            sender->droppedFrames += peer->dropped;
        }
        sender->logStatus("send-destroy");
    }
    for (auto& peer : sender->peers)
        peer->stop();
    ::close(sender->listenFd);
    delete sender;
}

const Source* sendGetSourceName(SendInstance instance)
{
    return instance ? &static_cast<Sender*>(instance)->source : nullptr;
}

void sendVideo(SendInstance instance, const VideoFrameV2* frame)
{
    auto* sender = static_cast<Sender*>(instance);
    if (!sender || !frame || !frame->p_data || frame->xres < 1 || frame->xres > wire::kMaxWidth || frame->yres < 1
        || frame->yres > wire::kMaxHeight || frame->line_stride_in_bytes < frame->xres * 4)
        return;
    logEvent("send-video " + std::to_string(frame->xres) + " " + std::to_string(frame->yres) + " "
             + std::to_string(frame->line_stride_in_bytes));
    sender->broadcast(true, [frame] {
        return wire::encodeVideo(frame->xres, frame->yres, frame->line_stride_in_bytes, frame->FourCC,
                                 frame->frame_rate_N, frame->frame_rate_D, frame->timecode, frame->p_data);
    });
}

void sendAudio(SendInstance instance, const AudioFrameV2* frame)
{
    auto* sender = static_cast<Sender*>(instance);
    if (!sender || !frame || !frame->p_data || frame->no_channels < 1 || frame->no_channels > wire::kMaxChannels
        || frame->no_samples < 1 || frame->no_samples > wire::kMaxSamples
        || frame->channel_stride_in_bytes < frame->no_samples * 4)
        return;
    if (g_logPath[0] != '\0') {
        std::string line = "send-audio " + std::to_string(frame->no_channels) + " " + std::to_string(frame->no_samples)
            + " " + std::to_string(frame->channel_stride_in_bytes);
        const std::size_t floats = std::size_t(frame->channel_stride_in_bytes / 4) * std::size_t(frame->no_channels);
        for (std::size_t i = 0; i < floats && i < 64; ++i) {
            char number[32];
            std::snprintf(number, sizeof number, " %g", double(frame->p_data[i]));
            line += number;
        }
        logEvent(line);
    }
    sender->broadcast(false, [frame] {
        return wire::encodeAudio(frame->sample_rate, frame->no_channels, frame->no_samples,
                                 frame->channel_stride_in_bytes, frame->timecode, frame->p_data);
    });
}

// ---- finders -------------------------------------------------------------------------------

struct Finder
{
    std::vector<discovery::Entry> entries;
    std::vector<Source> sources;
};

FindInstance findCreate(const FindCreate*)
{
    return new Finder;
}

void findDestroy(FindInstance instance)
{
    delete static_cast<Finder*>(instance);
}

const Source* findCurrentSources(FindInstance instance, std::uint32_t* count)
{
    auto* finder = static_cast<Finder*>(instance);
    if (count)
        *count = 0;
    if (!finder)
        return nullptr;
    const std::string folder = discovery::folder();
    finder->entries = folder.empty() ? std::vector<discovery::Entry>() : discovery::liveEntries(folder);
    finder->sources.clear();
    for (const auto& entry : finder->entries)
        finder->sources.push_back({entry.fullName.c_str(), nullptr});
    if (count)
        *count = std::uint32_t(finder->sources.size());
    return finder->sources.empty() ? nullptr : finder->sources.data();
}

// ---- receivers -----------------------------------------------------------------------------

struct Received
{
    wire::FrameHeader header;
    std::unique_ptr<std::uint8_t[]> payload;
};

struct Receiver
{
    std::string sourceName;
    std::string folder; // resolved on the creating thread
    bool audioOnly = false;
    std::thread reader;
    std::mutex mutex;
    std::condition_variable arrived;
    bool stopping = false;         // mutex
    int fd = -1;                   // mutex
    std::deque<Received> video;    // mutex
    std::deque<Received> audio;    // mutex

    bool waitUnlessStopping(std::chrono::milliseconds pause)
    {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, pause, [this] { return stopping; });
        return !stopping;
    }

    int connectToSource()
    {
        discovery::Entry entry;
        if (folder.empty() || !discovery::findEntry(folder, sourceName, entry))
            return -1;
        const int socketFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(entry.port);
        std::uint8_t hello[wire::kHelloBytes];
        wire::encodeHello(hello, audioOnly);
        if (socketFd < 0 || ::connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || !sendAll(socketFd, hello, sizeof hello)) {
            if (socketFd >= 0)
                ::close(socketFd);
            return -1;
        }
        return socketFd;
    }

    // Reads frames until the connection ends or breaks the format.
    void readFrames(int socketFd)
    {
        for (;;) {
            std::uint8_t headerBytes[wire::kHeaderBytes];
            Received frame;
            if (!receiveAll(socketFd, headerBytes, sizeof headerBytes)
                || wire::parseFrameHeader(headerBytes, sizeof headerBytes, frame.header) != wire::ParseResult::Ok)
                return;
            // Bounded by the header checks: at most one 8192×4320 picture or 16×192000 samples.
            frame.payload.reset(new std::uint8_t[std::size_t(frame.header.payloadBytes)]);
            if (!receiveAll(socketFd, frame.payload.get(), std::size_t(frame.header.payloadBytes)))
                return;
            {
                std::lock_guard lock(mutex);
                auto& queue = frame.header.kind == wire::Kind::Video ? video : audio;
                queue.push_back(std::move(frame));
                while (queue.size() > kQueueDepth)
                    queue.pop_front();
            }
            arrived.notify_all();
        }
    }

    void run()
    {
        while (waitUnlessStopping(std::chrono::milliseconds(0))) {
            const int socketFd = connectToSource();
            if (socketFd < 0) {
                if (!waitUnlessStopping(std::chrono::milliseconds(50)))
                    return;
                continue;
            }
            {
                std::lock_guard lock(mutex);
                if (stopping) {
                    ::close(socketFd);
                    return;
                }
                fd = socketFd;
            }
            readFrames(socketFd);
            {
                std::lock_guard lock(mutex);
                fd = -1;
            }
            ::close(socketFd);
            if (!waitUnlessStopping(std::chrono::milliseconds(50)))
                return;
        }
    }
};

RecvInstance recvCreate(const RecvCreateV3* settings)
{
    if (!settings || !settings->source_to_connect_to.p_ndi_name || !*settings->source_to_connect_to.p_ndi_name)
        return nullptr;
    auto* receiver = new Receiver;
    receiver->sourceName = settings->source_to_connect_to.p_ndi_name;
    receiver->folder = discovery::folder();
    receiver->audioOnly = settings->bandwidth == BandwidthAudioOnly;
    receiver->reader = std::thread([receiver] { receiver->run(); });
    return receiver;
}

void recvDestroy(RecvInstance instance)
{
    auto* receiver = static_cast<Receiver*>(instance);
    if (!receiver)
        return;
    {
        std::lock_guard lock(receiver->mutex);
        receiver->stopping = true;
        if (receiver->fd >= 0)
            ::shutdown(receiver->fd, SHUT_RDWR);
    }
    receiver->arrived.notify_all();
    receiver->reader.join();
    delete receiver;
}

int recvCapture(RecvInstance instance, VideoFrameV2* videoOut, AudioFrameV2* audioOut, void*, std::uint32_t timeoutMs)
{
    auto* receiver = static_cast<Receiver*>(instance);
    logEvent("capture " + std::to_string(timeoutMs));
    if (!receiver || (!videoOut && !audioOut))
        return FrameTypeNone;
    std::unique_lock lock(receiver->mutex);
    const auto ready = [&] {
        return (videoOut && !receiver->video.empty()) || (audioOut && !receiver->audio.empty());
    };
    if (!receiver->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return FrameTypeNone;
    if (videoOut && !receiver->video.empty()) {
        Received frame = std::move(receiver->video.front());
        receiver->video.pop_front();
        *videoOut = VideoFrameV2{};
        videoOut->xres = frame.header.width;
        videoOut->yres = frame.header.height;
        videoOut->FourCC = frame.header.fourcc;
        videoOut->frame_rate_N = frame.header.fpsN;
        videoOut->frame_rate_D = frame.header.fpsD;
        videoOut->picture_aspect_ratio = float(frame.header.width) / float(frame.header.height);
        videoOut->timecode = frame.header.timecode;
        videoOut->line_stride_in_bytes = frame.header.width * 4;
        videoOut->p_data = frame.payload.release();
        return FrameTypeVideo;
    }
    Received frame = std::move(receiver->audio.front());
    receiver->audio.pop_front();
    *audioOut = AudioFrameV2{};
    audioOut->sample_rate = frame.header.sampleRate;
    audioOut->no_channels = frame.header.channels;
    audioOut->no_samples = frame.header.samples;
    audioOut->timecode = frame.header.timecode;
    audioOut->channel_stride_in_bytes = frame.header.samples * 4;
    audioOut->p_data = reinterpret_cast<float*>(frame.payload.release());
    return FrameTypeAudio;
}

void recvFreeVideo(RecvInstance, const VideoFrameV2* frame)
{
    if (frame)
        delete[] frame->p_data;
}

void recvFreeAudio(RecvInstance, const AudioFrameV2* frame)
{
    if (frame)
        delete[] reinterpret_cast<std::uint8_t*>(frame->p_data);
}

// ---- the table -----------------------------------------------------------------------------

bool initialize()
{
    logEvent("initialize");
    return fault() != "initialize-false";
}

void destroy()
{
    logEvent("destroy");
}

const V6 kTable = {
    initialize,        destroy,        findCreate,   findDestroy,   findCurrentSources,
    sendCreate,        sendDestroy,    sendGetSourceName, sendVideo, sendAudio,
    recvCreate,        recvDestroy,    recvCapture,  recvFreeVideo, recvFreeAudio,
};

__attribute__((destructor)) void onUnload()
{
    logEvent("unload");
}

} // namespace

extern "C" __attribute__((visibility("default"))) const V6* NDIlib_v6_load()
{
    const char* log = std::getenv("ORVANE_NDI_STANDIN_LOG");
    // A path too long for the array leaves the log off rather than writing elsewhere.
    const std::size_t length = log ? std::strlen(log) : 0;
    if (length < sizeof g_logPath) {
        std::memcpy(g_logPath, log ? log : "", length);
        g_logPath[length] = '\0';
    } else {
        g_logPath[0] = '\0';
    }
    const char* faultSwitch = std::getenv("ORVANE_NDI_STANDIN_FAULT");
    g_fault = faultSwitch ? faultSwitch : "";
    logEvent("load");
    return fault() == "load-null" ? nullptr : &kTable;
}
