#include "platform/midi/simulatedmidi.h"

#include "platform/midi/midiwire_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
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

// ---- serving over a Unix socket ----

SimulatedMidiServer::SimulatedMidiServer(SimulatedMidi& midi, QObject* parent)
    : QObject(parent), m_midi(midi), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, [this] { acceptConnections(); });
}

SimulatedMidiServer::~SimulatedMidiServer()
{
    for (QLocalSocket* socket : findChildren<QLocalSocket*>()) {
        const int token = socket->property("inputToken").toInt();
        if (token)
            m_midi.detachInput(token);
    }
}

bool SimulatedMidiServer::listen(const QString& socketPath, QString* error)
{
    QLocalServer::removeServer(socketPath);
    if (m_server->listen(socketPath))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

void SimulatedMidiServer::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            const int token = socket->property("inputToken").toInt();
            if (token)
                m_midi.detachInput(token);
            socket->setProperty("inputToken", 0);
            const QVariant output = socket->property("outputIndex");
            if (output.isValid())
                m_midi.resetPort(output.toInt());
            socket->deleteLater();
        });
    }
}

void SimulatedMidiServer::readFrames(QLocalSocket* socket)
{
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    QByteArray frame;
    while (midiwire::takeFrame(buffer, &frame)) {
        if (frame.isEmpty() || frame.size() > midiwire::MaxFrame) {
            socket->abort();
            return;
        }
        handleFrame(socket, frame);
    }
    socket->setProperty("pending", buffer);
}

void SimulatedMidiServer::handleFrame(QLocalSocket* socket, const QByteArray& frame)
{
    const char op = frame.at(0);
    const QByteArray body = frame.mid(1);
    const auto index = [&] { return body.size() >= 4 ? midiwire::readInt(body, 0) : -1; };
    const QVariant output = socket->property("outputIndex");
    QByteArray reply;
    switch (op) {
    case 'L': {
        QJsonObject ports;
        ports[QStringLiteral("outputs")] = QJsonArray::fromStringList(m_midi.outputPortNames());
        ports[QStringLiteral("inputs")] = QJsonArray::fromStringList(m_midi.inputPortNames());
        reply = QJsonDocument(ports).toJson(QJsonDocument::Compact);
        break;
    }
    case 'o': {
        const int code = m_midi.openOutputPort(index());
        if (code == MidiOk)
            socket->setProperty("outputIndex", index());
        reply = midiwire::intBytes(code);
        break;
    }
    case 'i': {
        int token = 0;
        QPointer<QLocalSocket> target(socket);
        const int code = m_midi.attachInput(index(), [target, socket](const QByteArray& bytes) {
            // Runs on the injecting thread: hand the write to the socket's thread.
            QMetaObject::invokeMethod(socket, [target, bytes] {
                if (target)
                    target->write(midiwire::frame('d' + bytes));
            }, Qt::QueuedConnection);
        }, &token);
        socket->setProperty("inputToken", token);
        reply = midiwire::intBytes(code);
        break;
    }
    case 's':
        reply = midiwire::intBytes(output.isValid() && body.size() >= 4
                                       ? m_midi.sendShortTo(output.toInt(), static_cast<std::uint32_t>(midiwire::readInt(body, 0)))
                                       : MidiBadPort);
        break;
    case 'x': {
        int delayMs = -1;
        const int code = output.isValid() ? m_midi.sendExclusiveTo(output.toInt(), body, &delayMs) : MidiBadPort;
        reply = midiwire::intBytes(code) + midiwire::intBytes(delayMs);
        break;
    }
    case 'r':
        reply = midiwire::intBytes(output.isValid() ? m_midi.releaseFrom(output.toInt()) : MidiBadPort);
        break;
    case 'z':
        if (output.isValid())
            m_midi.resetPort(output.toInt());
        reply = midiwire::intBytes(MidiOk);
        break;
    default:
        socket->abort();
        return;
    }
    socket->write(midiwire::frame(QByteArray(1, op) + reply));
}

} // namespace plovis::platform
