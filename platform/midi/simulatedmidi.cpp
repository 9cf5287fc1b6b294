#include "platform/midi/simulatedmidi.h"

#include "platform/midi/midiwire_p.h"

#include <QJsonObject>
#include <QtEndian>

#include <condition_variable>
#include <deque>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plovis::platform {

namespace {

QByteArray shortMessageBytes(std::uint32_t packed)
{
    const auto status = static_cast<unsigned char>(packed & 0xFF);
    QByteArray bytes;
    bytes.append(static_cast<char>(status));
    bytes.append(static_cast<char>((packed >> 8) & 0x7F));
    // Program change and channel pressure carry one data byte.
    const unsigned kind = status & 0xF0;
    if (kind != 0xC0 && kind != 0xD0)
        bytes.append(static_cast<char>((packed >> 16) & 0x7F));
    return bytes;
}

// In-process output: the port logic of SimulatedMidi behind a completion timer.
class SimulatedOutput final : public MidiOutput {
public:
    SimulatedOutput(SimulatedMidi& midi, int index) : m_midi(midi), m_index(index) {}
    ~SimulatedOutput() override { m_midi.resetPort(m_index); }

    int sendShort(std::uint32_t packed) override { return m_midi.sendShortTo(m_index, packed); }
    int sendExclusive(const QByteArray& message) override
    {
        int delayMs = -1;
        const int result = m_midi.sendExclusiveTo(m_index, message, &delayMs);
        if (result == MidiOk && delayMs >= 0)
            m_completion.arm(delayMs);
        return result;
    }
    int completionDescriptor() const override { return m_completion.descriptor(); }
    int releaseExclusive() override
    {
        m_completion.consume();
        const int result = m_midi.releaseFrom(m_index);
        if (result == MidiStillPlaying)
            m_completion.arm(0);
        return result;
    }
    void reset() override
    {
        m_midi.resetPort(m_index);
        m_completion.arm(0);
    }

private:
    SimulatedMidi& m_midi;
    int m_index;
    midiwire::CompletionTimer m_completion;
};

// In-process input: pushed bytes queue up and its own thread hands them to the handler.
class SimulatedInput final : public MidiInput {
public:
    SimulatedInput(SimulatedMidi& midi, MidiInputHandler handler)
        : m_midi(midi), m_handler(std::move(handler))
    {
    }
    ~SimulatedInput() override
    {
        if (m_token)
            m_midi.detachInput(m_token);
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    int start(int index)
    {
        if (const int started = midiwire::startThread(m_thread, [this] { run(); }); started != MidiOk)
            return started;
        return m_midi.attachInput(index, [this](const QByteArray& bytes) { push(bytes); }, &m_token);
    }

private:
    void push(const QByteArray& bytes)
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(bytes);
        }
        m_wake.notify_all();
    }
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
            if (m_stop)
                return;
            const QByteArray bytes = m_pending.front();
            m_pending.pop_front();
            lock.unlock();
            midiwire::handInChunks(bytes, m_handler);
            lock.lock();
        }
    }

    SimulatedMidi& m_midi;
    MidiInputHandler m_handler;
    int m_token = 0;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QByteArray> m_pending;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

SimulatedMidi::SimulatedMidi() = default;
SimulatedMidi::~SimulatedMidi() = default;

int SimulatedMidi::addOutputPort(const QString& name, SimulatedMidiOutputBehaviour behaviour)
{
    std::lock_guard lock(m_mutex);
    m_outputs.push_back(OutputPort{name, behaviour, {}, false, false, 0});
    return static_cast<int>(m_outputs.size()) - 1;
}

int SimulatedMidi::addInputPort(const QString& name, int openResult)
{
    std::lock_guard lock(m_mutex);
    m_inputs.push_back(InputPort{name, openResult});
    return static_cast<int>(m_inputs.size()) - 1;
}

void SimulatedMidi::setOutputBehaviour(int index, SimulatedMidiOutputBehaviour behaviour)
{
    std::lock_guard lock(m_mutex);
    if (index >= 0 && index < static_cast<int>(m_outputs.size()))
        m_outputs[index].behaviour = behaviour;
}

void SimulatedMidi::setDeviceHandler(DeviceHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_deviceHandler = std::move(handler);
}

QList<QByteArray> SimulatedMidi::sentMessages(int outputIndex) const
{
    std::lock_guard lock(m_mutex);
    if (outputIndex < 0 || outputIndex >= static_cast<int>(m_outputs.size()))
        return {};
    return m_outputs[outputIndex].sent;
}

bool SimulatedMidi::inject(int inputIndex, const QByteArray& bytes)
{
    std::lock_guard lock(m_mutex);
    bool delivered = false;
    for (const Listener& listener : m_listeners) {
        if (listener.input == inputIndex) {
            listener.pusher(bytes);
            delivered = true;
        }
    }
    return delivered;
}

bool SimulatedMidi::inputOpen(int inputIndex) const
{
    std::lock_guard lock(m_mutex);
    for (const Listener& listener : m_listeners) {
        if (listener.input == inputIndex)
            return true;
    }
    return false;
}

template <typename Ports>
QStringList portNames(const Ports& ports)
{
    QStringList names;
    for (const auto& port : ports)
        names << port.name;
    return names;
}

QStringList SimulatedMidi::outputPortNames()
{
    std::lock_guard lock(m_mutex);
    return portNames(m_outputs);
}

QStringList SimulatedMidi::inputPortNames()
{
    std::lock_guard lock(m_mutex);
    return portNames(m_inputs);
}

std::unique_ptr<MidiOutput> SimulatedMidi::openOutput(int index, int* result)
{
    const int code = openOutputPort(index);
    if (result)
        *result = code;
    if (code != MidiOk)
        return nullptr;
    return std::make_unique<SimulatedOutput>(*this, index);
}

std::unique_ptr<MidiInput> SimulatedMidi::openInput(int index, MidiInputHandler handler, int* result)
{
    auto input = std::make_unique<SimulatedInput>(*this, std::move(handler));
    const int code = input->start(index);
    if (result)
        *result = code;
    if (code != MidiOk)
        return nullptr;
    return input;
}

int SimulatedMidi::openOutputPort(int index)
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_outputs.size()))
        return MidiBadPort;
    m_outputs[index].inFlight = m_outputs[index].abandoned = false;
    return m_outputs[index].behaviour.openResult;
}

int SimulatedMidi::sendShortTo(int index, std::uint32_t packed)
{
    DeviceHandler handler;
    QByteArray bytes;
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= static_cast<int>(m_outputs.size()))
            return MidiBadPort;
        OutputPort& port = m_outputs[index];
        if (port.behaviour.shortResult != MidiOk)
            return port.behaviour.shortResult;
        bytes = shortMessageBytes(packed);
        port.sent << bytes;
        handler = m_deviceHandler;
    }
    if (handler)
        handler(index, bytes);
    return MidiOk;
}

int SimulatedMidi::sendExclusiveTo(int index, const QByteArray& message, int* completionDelayMs)
{
    DeviceHandler handler;
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= static_cast<int>(m_outputs.size()))
            return MidiBadPort;
        OutputPort& port = m_outputs[index];
        if (port.inFlight)
            return MidiNotReady;
        if (port.behaviour.exclusiveResult != MidiOk)
            return port.behaviour.exclusiveResult;
        port.sent << message;
        port.inFlight = true;
        port.stillPlayingLeft = port.behaviour.stillPlayingCount;
        *completionDelayMs = port.behaviour.neverReturned ? -1 : port.behaviour.completionDelayMs;
        handler = m_deviceHandler;
    }
    if (handler)
        handler(index, message);
    return MidiOk;
}

int SimulatedMidi::releaseFrom(int index)
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_outputs.size()))
        return MidiBadPort;
    OutputPort& port = m_outputs[index];
    if (!port.inFlight)
        return MidiNotReady;
    if (port.abandoned) {
        port.inFlight = port.abandoned = false;
        return MidiOk;
    }
    if (port.stillPlayingLeft > 0) {
        --port.stillPlayingLeft;
        return MidiStillPlaying;
    }
    if (port.behaviour.releaseResult != MidiOk)
        return port.behaviour.releaseResult;
    port.inFlight = false;
    return MidiOk;
}

void SimulatedMidi::resetPort(int index)
{
    std::lock_guard lock(m_mutex);
    if (index >= 0 && index < static_cast<int>(m_outputs.size())) {
        m_outputs[index].stillPlayingLeft = 0;
        m_outputs[index].abandoned = m_outputs[index].inFlight;
    }
}

int SimulatedMidi::attachInput(int index, Pusher pusher, int* token)
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_inputs.size()))
        return MidiBadPort;
    if (m_inputs[index].openResult != MidiOk)
        return m_inputs[index].openResult;
    *token = m_nextToken++;
    m_listeners.push_back(Listener{*token, index, std::move(pusher)});
    return MidiOk;
}

void SimulatedMidi::detachInput(int token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_listeners, [token](const Listener& l) { return l.token == token; });
}

} // namespace plovis::platform
