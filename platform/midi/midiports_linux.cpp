#include "platform/midi/midiports.h"

#include "platform/midi/midiwire_p.h"
#include "platform/midi/simulatedmidi.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>

namespace plovis::platform {

QString midiResultText(int code)
{
    switch (code) {
    case MidiOk: return QStringLiteral("The MIDI operation succeeded.");
    case MidiFailed: return QStringLiteral("The MIDI system refused the operation.");
    case MidiBadPort: return QStringLiteral("The MIDI port does not exist.");
    case MidiNoMemory: return QStringLiteral("Not enough memory for the MIDI operation.");
    case MidiStillPlaying: return QStringLiteral("The MIDI message is still being sent.");
    case MidiNotReady: return QStringLiteral("The MIDI port is not ready.");
    case MidiThreadFailed: return QStringLiteral("The MIDI input thread could not be started.");
    default: return {};
    }
}

namespace {

// libasound prints its own errors to stderr; ours come back as result codes instead.
void quietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

int openSequencer(snd_seq_t** seq, int streams, int mode)
{
    static const bool quiet = [] {
        snd_lib_error_set_handler(&quietAlsaErrors);
        return true;
    }();
    (void)quiet;
    return snd_seq_open(seq, "default", streams, mode);
}

struct SequencerHandle {
    snd_seq_t* seq = nullptr;
    ~SequencerHandle()
    {
        if (seq)
            snd_seq_close(seq);
    }
};

struct PortAddress {
    int client;
    int port;
    QString name;
};

// Ports other clients offer in enumeration order: those we can write to (outputs) or read from.
std::vector<PortAddress> listPorts(bool outputs)
{
    SequencerHandle handle;
    if (openSequencer(&handle.seq, SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
        return {};
    const int self = snd_seq_client_id(handle.seq);
    const unsigned wanted = outputs ? (SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE)
                                    : (SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
    std::vector<PortAddress> ports;
    snd_seq_client_info_t* client = nullptr;
    snd_seq_port_info_t* port = nullptr;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(handle.seq, client) >= 0) {
        const int id = snd_seq_client_info_get_client(client);
        if (id == self || id == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(handle.seq, port) >= 0) {
            const unsigned caps = snd_seq_port_info_get_capability(port);
            if ((caps & wanted) != wanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                continue;
            ports.push_back(PortAddress{id, snd_seq_port_info_get_port(port),
                                        QString::fromUtf8(snd_seq_port_info_get_name(port))});
        }
    }
    return ports;
}

QStringList names(const std::vector<PortAddress>& ports)
{
    QStringList list;
    for (const PortAddress& port : ports)
        list << port.name;
    return list;
}

class AlsaOutput final : public MidiOutput {
public:
    AlsaOutput() = default;
    AlsaOutput(const AlsaOutput&) = delete;
    AlsaOutput& operator=(const AlsaOutput&) = delete;
    ~AlsaOutput() override
    {
        if (m_encoder)
            snd_midi_event_free(m_encoder);
    }

    int open(const PortAddress& target)
    {
        if (!m_completion.valid())
            return MidiNoMemory;
        if (openSequencer(&m_handle.seq, SND_SEQ_OPEN_OUTPUT, 0) < 0)
            return MidiFailed;
        snd_seq_set_client_name(m_handle.seq, "Orvane");
        m_port = snd_seq_create_simple_port(m_handle.seq, "Orvane out",
                                            SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (m_port < 0 || snd_seq_connect_to(m_handle.seq, m_port, target.client, target.port) < 0)
            return MidiBadPort;
        if (snd_midi_event_new(16, &m_encoder) < 0)
            return MidiNoMemory;
        return MidiOk;
    }

    int sendShort(std::uint32_t packed) override
    {
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_midi_event_reset_encode(m_encoder);
        long used = 0;
        for (int i = 0; i < 3 && used == 0; ++i)
            used = snd_midi_event_encode_byte(m_encoder, static_cast<int>((packed >> (8 * i)) & 0xFF), &event);
        if (used != 1)
            return MidiFailed;
        return deliver(&event);
    }

    int sendExclusive(const QByteArray& message) override
    {
        if (m_inFlight)
            return MidiNotReady;
        snd_seq_event_t event;
        snd_seq_ev_clear(&event);
        snd_seq_ev_set_sysex(&event, static_cast<unsigned>(message.size()),
                             const_cast<char*>(message.constData()));
        const int result = deliver(&event);
        if (result != MidiOk)
            return result;
        // Blocking mode: once drained, the message has left our hands.
        snd_seq_drain_output(m_handle.seq);
        m_inFlight = true;
        m_completion.arm(0);
        return MidiOk;
    }

    int completionDescriptor() const override { return m_completion.descriptor(); }

    int releaseExclusive() override
    {
        m_completion.consume();
        if (!m_inFlight)
            return MidiNotReady;
        m_inFlight = false;
        return MidiOk;
    }

    void reset() override
    {
        snd_seq_drop_output(m_handle.seq);
        m_completion.arm(0);
    }

private:
    int deliver(snd_seq_event_t* event)
    {
        snd_seq_ev_set_source(event, m_port);
        snd_seq_ev_set_subs(event);
        snd_seq_ev_set_direct(event);
        return snd_seq_event_output_direct(m_handle.seq, event) < 0 ? MidiFailed : MidiOk;
    }

    SequencerHandle m_handle;
    int m_port = -1;
    snd_midi_event_t* m_encoder = nullptr;
    bool m_inFlight = false;
    midiwire::CompletionTimer m_completion;
};

class AlsaInput final : public MidiInput {
public:
    explicit AlsaInput(MidiInputHandler handler) : m_handler(std::move(handler)), m_stop(eventfd(0, EFD_CLOEXEC)) {}
    ~AlsaInput() override
    {
        if (m_thread.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(m_stop, &one, sizeof one);
            m_thread.join();
        }
        if (m_decoder)
            snd_midi_event_free(m_decoder);
        if (m_stop >= 0)
            ::close(m_stop);
    }

    int open(const PortAddress& source)
    {
        if (m_stop < 0)
            return MidiNoMemory;
        if (openSequencer(&m_handle.seq, SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
            return MidiFailed;
        snd_seq_set_client_name(m_handle.seq, "Orvane");
        const int port = snd_seq_create_simple_port(m_handle.seq, "Orvane in",
                                                    SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                                    SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (port < 0 || snd_seq_connect_from(m_handle.seq, port, source.client, source.port) < 0)
            return MidiBadPort;
        if (snd_midi_event_new(midiwire::InputChunk, &m_decoder) < 0)
            return MidiNoMemory;
        snd_midi_event_no_status(m_decoder, 1);
        return midiwire::startThread(m_thread, [this] { run(); });
    }

private:
    void run()
    {
        const int count = snd_seq_poll_descriptors_count(m_handle.seq, POLLIN);
        std::vector<pollfd> fds(static_cast<size_t>(count) + 1);
        snd_seq_poll_descriptors(m_handle.seq, fds.data(), static_cast<unsigned>(count), POLLIN);
        fds[count] = pollfd{m_stop, POLLIN, 0};
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                return;
            if (fds[count].revents)
                return;
            snd_seq_event_t* event = nullptr;
            while (snd_seq_event_input(m_handle.seq, &event) >= 0 && event)
                handOn(event);
        }
    }

    void handOn(const snd_seq_event_t* event)
    {
        if (event->type == SND_SEQ_EVENT_SYSEX) {
            midiwire::handInChunks(QByteArray(static_cast<const char*>(event->data.ext.ptr),
                                              static_cast<qsizetype>(event->data.ext.len)), m_handler);
            return;
        }
        unsigned char bytes[midiwire::InputChunk];
        const long n = snd_midi_event_decode(m_decoder, bytes, sizeof bytes, event);
        if (n > 0)
            m_handler(QByteArray(reinterpret_cast<const char*>(bytes), n));
    }

    SequencerHandle m_handle;
    MidiInputHandler m_handler;
    snd_midi_event_t* m_decoder = nullptr;
    int m_stop;
    std::thread m_thread;
};

class AlsaBackend final : public MidiBackend {
public:
    QStringList outputPortNames() override { return names(listPorts(true)); }
    QStringList inputPortNames() override { return names(listPorts(false)); }

    std::unique_ptr<MidiOutput> openOutput(int index, int* result) override
    {
        const std::vector<PortAddress> ports = listPorts(true);
        int code = MidiBadPort;
        std::unique_ptr<AlsaOutput> output;
        if (index >= 0 && index < static_cast<int>(ports.size())) {
            output = std::make_unique<AlsaOutput>();
            code = output->open(ports[index]);
        }
        if (result)
            *result = code;
        return code == MidiOk ? std::move(output) : nullptr;
    }

    std::unique_ptr<MidiInput> openInput(int index, MidiInputHandler handler, int* result) override
    {
        const std::vector<PortAddress> ports = listPorts(false);
        int code = MidiBadPort;
        std::unique_ptr<AlsaInput> input;
        if (index >= 0 && index < static_cast<int>(ports.size())) {
            input = std::make_unique<AlsaInput>(std::move(handler));
            code = input->open(ports[index]);
        }
        if (result)
            *result = code;
        return code == MidiOk ? std::move(input) : nullptr;
    }
};

std::atomic<MidiBackend*> g_override{nullptr};

} // namespace

std::unique_ptr<MidiBackend> createAlsaMidiBackend()
{
    return std::make_unique<AlsaBackend>();
}

bool alsaSequencerAvailable(QString* reason)
{
    SequencerHandle handle;
    const int result = openSequencer(&handle.seq, SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (result >= 0)
        return true;
    if (reason)
        *reason = QStringLiteral("no ALSA sequencer: %1").arg(QString::fromUtf8(snd_strerror(result)));
    return false;
}

MidiBackend& midiBackend()
{
    if (MidiBackend* backend = g_override.load())
        return *backend;
    static const std::unique_ptr<MidiBackend> standard = [] {
        const QString socket = qEnvironmentVariable("ORVANE_MIDI_SIMULATOR_SOCKET");
        return socket.isEmpty() ? createAlsaMidiBackend() : createSimulatorClientBackend(socket);
    }();
    return *standard;
}

void setMidiBackend(MidiBackend* backend)
{
    g_override.store(backend);
}

} // namespace plovis::platform
