/*
 * Drives a Roland switcher over USB MIDI by polling its parameter memory and queueing writes to
 * it. A status cycle sends one read at a time, and each matching reply moves it on through
 * operation mode, output fader mode and program source until an input is known. The first result
 * makes the connection ready, and selecting or fading is refused before that. Output passes
 * through one queue in which an exclusive message blocks the rest until the port returns it and a
 * short pause has passed. Input arrives on another thread and is posted here with a generation
 * number, which close() changes to invalidate late bytes.
 */
#include "switcher/rolandv8hdmidiswitcher.h"

#include "platform/midi/midiports.h"
#include "switcher/rolandsysex.h"
#include "switcher/rolandsysexcatalogue.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>

#include <poll.h>

namespace plovis {

namespace {

constexpr int kQueueLimit = 128;
constexpr int kStatusTimeoutMs = 2500;
constexpr int kPollMs = 250;
constexpr int kFadeStepMs = 40;
constexpr int kFadeStep = 4;
constexpr int kFadeOn = 63;
constexpr int kOutputTimeoutMs = 2000;
constexpr int kPacingMs = 20;
constexpr int kObservationMs = 5000;

// The status goes into the low byte and the data bytes above it: packShort(0xB0, 34, 63) gives
// 0x3F22B0.
constexpr std::uint32_t packShort(int status, int first, int second)
{
    return std::uint32_t(status & 0xFF) | std::uint32_t(first & 0x7F) << 8 | std::uint32_t(second & 0x7F) << 16;
}

QString hexBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QString modelName(SwitcherModel model)
{
    return QString::fromLatin1(switcherModelInfo(model).name);
}

const QString kQueueRefused = QStringLiteral("Roland MIDI output is unavailable or its queue is full.");

} // namespace

RolandV8HdMidiSwitcher::RolandV8HdMidiSwitcher(SwitcherModel model, const SwitcherConnectionSettings& connection,
                                               bool followProgramInput, QObject* parent,
                                               platform::MidiBackend* backend)
    : SwitcherDevice(parent)
    , model(model)
    , connection(normalizeSwitcherConnection(model, connection))
    , backend(backend)
    , sourceDecoder(model)
    , followProgramInput(followProgramInput)
{
    statusTimer.setSingleShot(true);
    statusTimer.setInterval(kStatusTimeoutMs);
    connect(&statusTimer, &QTimer::timeout, this, [this] { handleStatusTimeout(); });
    outputTimer.setSingleShot(true);
    outputTimer.setInterval(kOutputTimeoutMs);
    connect(&outputTimer, &QTimer::timeout, this, [this] { handleOutputTimeout(); });
    pollTimer.setInterval(kPollMs);
    connect(&pollTimer, &QTimer::timeout, this, [this] { startStatusCycle(); });
    fadeTimer.setInterval(kFadeStepMs);
    fadeTimer.setTimerType(Qt::PreciseTimer);
    connect(&fadeTimer, &QTimer::timeout, this, [this] { stepFadeRamp(); });
    sourceDecoder.reset();
}

RolandV8HdMidiSwitcher::~RolandV8HdMidiSwitcher()
{
    close();
}

void RolandV8HdMidiSwitcher::setClockForTesting(std::function<qint64()> newClock)
{
    clock = std::move(newClock);
}

qint64 RolandV8HdMidiSwitcher::now() const
{
    if (clock)
        return clock();
    // Counts from the first call, so values are only good for comparison with each other. An
    // elapsed timer is used so that setting the system clock does not move the observation
    // deadline.
    static QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return monotonic.elapsed();
}

QString RolandV8HdMidiSwitcher::normalizeMidiPortName(const QString& name)
{
    QString text = name.toUpper();
    // Separators go first so that "V-02HD MK II" also becomes "V02HDMK2"; with the space left in,
    // the MKII replacement would not find it.
    text.remove(u'-');
    text.remove(u' ');
    text.replace(QStringLiteral("MKII"), QStringLiteral("MK2"));
    return text;
}

bool RolandV8HdMidiSwitcher::matchesSwitcherPortName(const QString& portName, SwitcherModel model)
{
    // Matching is by substring, and "V-1HD+" normalizes to a text that contains "V1HD". Without
    // this check the plus model's port would be taken for the V-1HD.
    if (model == SwitcherModel::V1Hd
        && (portName.contains(u'+') || portName.contains(QLatin1String("PLUS"), Qt::CaseInsensitive)))
        return false;
    return normalizeMidiPortName(portName).contains(normalizeMidiPortName(modelName(model)));
}

QString RolandV8HdMidiSwitcher::midiErrorText(int code) const
{
    const QString text = platform::midiResultText(code);
    return text.isEmpty() ? QStringLiteral("MIDI operation failed (%1).").arg(code) : text;
}

// Closing releases whatever open() had acquired by then, so its later failure paths need no
// cleanup of their own.
void RolandV8HdMidiSwitcher::failOpen(const QString& text, QString* error)
{
    close();
    if (error)
        *error = text;
}

bool RolandV8HdMidiSwitcher::open(QString* error)
{
    // An empty model id leaves no way to address the device in an exclusive message, so such a
    // model is refused before any port is touched.
    if (*switcherModelInfo(model).sysExModelId == '\0') {
        if (error)
            *error = QStringLiteral("USB MIDI control is unavailable for this model.");
        return false;
    }
    close();
    closing = false;
    platform::MidiBackend& ports = backend ? *backend : platform::midiBackend();

    // Only the first matching output is tried.
    const QStringList outputs = ports.outputPortNames();
    int outputIndex = -1;
    for (int i = 0; i < outputs.size() && outputIndex < 0; ++i) {
        if (matchesSwitcherPortName(outputs.at(i), model))
            outputIndex = i;
    }
    if (outputIndex < 0) {
        failOpen(QStringLiteral("%1 MIDI output was not found.").arg(modelName(model)), error);
        return false;
    }
    int result = platform::MidiOk;
    midiOut = ports.openOutput(outputIndex, &result);
    if (!midiOut) {
        failOpen(midiErrorText(result), error);
        return false;
    }
    if (midiOut->completionDescriptor() < 0) {
        failOpen(QStringLiteral("Could not create the MIDI completion event."), error);
        return false;
    }
    // A failed output stays failed through close(); it becomes usable again here, once a new port
    // is open.
    outputFailed = false;
    completionNotifier = new QSocketNotifier(midiOut->completionDescriptor(), QSocketNotifier::Read, this);
    connect(completionNotifier, &QSocketNotifier::activated, this, [this] { handleOutputDone(); });

    // Receiver of the posted input bytes. Deleting it in close() also drops the calls that are
    // still waiting in the event queue.
    inputContext = new QObject(this);
    const QStringList inputs = ports.inputPortNames();
    int inputResult = platform::MidiOk;
    // Unlike the output, each matching input is tried in turn until one opens.
    for (int i = 0; i < inputs.size() && !midiIn; ++i) {
        if (!matchesSwitcherPortName(inputs.at(i), model))
            continue;
        const quint64 generation = callbackGeneration.load();
        // The local copy keeps the callback from reading the member inputContext on the input's
        // thread.
        QObject* context = inputContext;
        // Runs on the input's thread: only atomics are read, the bytes are copied and posted.
        midiIn = ports.openInput(i, [this, context, generation](const QByteArray& bytes) {
            if (closing.load() || callbackGeneration.load() != generation)
                return;
            QMetaObject::invokeMethod(context, [this, generation, bytes] { handleInputBytes(generation, bytes); },
                                      Qt::QueuedConnection);
        }, &inputResult);
    }
    if (!midiIn) {
        // inputResult is still MidiOk when no port name matched, which leads to the general text
        // as well.
        failOpen(inputResult == platform::MidiThreadFailed
                     ? midiErrorText(inputResult)
                     : QStringLiteral("Selected switcher's MIDI input could not be opened."),
                 error);
        return false;
    }

    startStatusCycle();
    // startStatusCycle() returns nothing; a pending query is the sign that the read was accepted.
    // Returning true therefore does not mean the switcher has answered, which connectionOpened()
    // reports later.
    if (!statusQueryPending) {
        failOpen(QStringLiteral("Could not send the initial MIDI status query."), error);
        return false;
    }
    pollTimer.start();
    return true;
}

// Also forgets an unconfirmed selection and a partial input message. An outputFaderMode of -1
// means not read yet, and setFadeToBlack() refuses the V-1SDI in that state.
void RolandV8HdMidiSwitcher::resetStatusState()
{
    statusTimer.stop();
    statusReceived = baselineTaken = statusQueryPending = modeCheckPending = faderCheckPending = false;
    lastInput = 0;
    requestedInput = 0;
    outputFaderMode = -1;
    sysExBuffer.clear();
    requestDeadline = 0;
    sourceDecoder.reset();
}

void RolandV8HdMidiSwitcher::close()
{
    // The flag stops the input thread from posting more, and the new generation voids what it has
    // already posted. Both come before the state they protect is torn down.
    closing = true;
    ++callbackGeneration;
    resetStatusState();
    pollTimer.stop();
    fadeTimer.stop();
    // Voids a pacing pause that is still running, so that its timer cannot end a pause of the next
    // connection.
    ++pacingGeneration;
    fadeLevel = fadeTarget = 0;
    pacing = false;
    outputTimer.stop();
    // The notifier watches a descriptor obtained from midiOut, so it has to go before the port
    // does.
    if (completionNotifier) {
        completionNotifier->setEnabled(false);
        delete completionNotifier;
        completionNotifier = nullptr;
    }
    // Stopping the input joins its thread, so nothing is posted after this.
    midiIn.reset();
    delete inputContext;
    inputContext = nullptr;
    if (midiOut) {
        midiOut->reset();
        if (longMessageInFlight) {
            // After a reset the port gives the message back; still-playing answers are waited out.
            for (int attempt = 0; attempt < 100 && midiOut->releaseExclusive() == platform::MidiStillPlaying; ++attempt) {
                // Each wait lasts at most 10 ms, which limits the loop to about one second if the
                // message is never returned.
                pollfd completion{midiOut->completionDescriptor(), POLLIN, 0};
                ::poll(&completion, 1, 10);
            }
        }
        longMessageInFlight = false;
        midiOut.reset();
    }
    outputQueue.clear();
    closing = false;
    lastInput = 0;
}

void RolandV8HdMidiSwitcher::startStatusCycle()
{
    // Checked ahead of the pending query, so a lost input is noticed at the next poll instead of
    // after the 2500 ms status timeout.
    if (midiIn && midiIn->linkLost()) {
        endConnection(QStringLiteral("Switcher's MIDI input was lost."));
        return;
    }
    // A poll tick during a running cycle does nothing. The flag drops only while a reply is being
    // handled, so a cycle of several reads is not restarted halfway.
    if (statusQueryPending)
        return;
    // Each cycle begins again with the mode check where the model has one, so leaving PGM/PST mode
    // is noticed during operation too.
    sourceDecoder.reset();
    modeCheckPending = !RolandSysExCatalogue::operationModeAddress(model).isEmpty();
    faderCheckPending = !RolandSysExCatalogue::outputFaderModeAddress(model).isEmpty();
    sendStatusQuery();
}

// Serves both to send a read and to recognize its reply. The two flags and the decoder must
// therefore not change while a query is pending, or the answer would no longer match.
QByteArray RolandV8HdMidiSwitcher::currentStatusAddress() const
{
    if (modeCheckPending)
        return RolandSysExCatalogue::operationModeAddress(model);
    if (faderCheckPending)
        return RolandSysExCatalogue::outputFaderModeAddress(model);
    return sourceDecoder.requestAddress();
}

void RolandV8HdMidiSwitcher::sendStatusQuery()
{
    QString error;
    if (sendSysEx(buildRolandRead(model, connection.midiDeviceId, currentStatusAddress()), &error)) {
        // The reply comes through the event loop, so it cannot be handled before this flag is set.
        // The timeout runs from queueing and includes any wait behind earlier output.
        statusQueryPending = true;
        statusTimer.start();
        return;
    }
    endConnection(error);
}

void RolandV8HdMidiSwitcher::endConnection(const QString& text)
{
    // Closes first, so receivers of the signals find the driver already shut down.
    close();
    emit connectionOpened(false, text);
    emit errorOccurred(text);
}

void RolandV8HdMidiSwitcher::handleStatusTimeout()
{
    endConnection(QStringLiteral("%1 MIDI status response timed out. Check USB MIDI settings and device ID.")
                      .arg(modelName(model)));
}

void RolandV8HdMidiSwitcher::handleInputBytes(quint64 generation, const QByteArray& bytes)
{
    // Repeats the test made on the input's thread, because close() may have run between posting
    // and delivery.
    if (closing.load() || generation != callbackGeneration.load() || !midiIn)
        return;
    collectSysExBytes(sysExBuffer, bytes, [this, generation](const QByteArray& message) {
        // A reply may close the driver; the rest of the chunk belongs to that connection.
        if (generation == callbackGeneration.load())
            handleSysExReply(message);
    });
}

void RolandV8HdMidiSwitcher::handleSysExReply(const QByteArray& message)
{
    QByteArray address;
    QByteArray data;
    // Anything but a one-byte answer to the outstanding read is dropped without touching the
    // status timer, so unrelated messages cannot keep a silent query alive.
    if (!parseRolandDt1(model, connection.midiDeviceId, message, address, data) || data.size() != 1
        || !statusQueryPending || address != currentStatusAddress())
        return;
    const int value = static_cast<unsigned char>(data.at(0));
    // Run only once a reply is accepted. It has to clear the pending flag before the next read is
    // sent, because sendStatusQuery() sets it again.
    const auto nextStep = [this, &message] {
        emit diagnosticEvent(QStringLiteral("RX"), hexBytes(message));
        statusQueryPending = false;
        statusTimer.stop();
    };
    if (modeCheckPending) {
        if (value != 1) {
            endConnection(QStringLiteral("Set the switcher to PGM/PST mode before enabling input linking."));
            return;
        }
        nextStep();
        modeCheckPending = false;
        sendStatusQuery();
        return;
    }
    if (faderCheckPending) {
        // An out-of-range value leaves the query pending; unless a valid reply follows, the status
        // timeout ends the connection.
        if (value > 3)
            return;
        nextStep();
        outputFaderMode = value;
        faderCheckPending = false;
        sendStatusQuery();
        return;
    }
    // 0 means the value is ignored and the query stays open, 1 that the decoder needs another read
    // at its new address; otherwise the input is resolved.
    const int decoded = sourceDecoder.decode(value);
    if (decoded == 0)
        return;
    nextStep();
    if (decoded == 1) {
        sendStatusQuery();
        return;
    }
    // The decoder counts inputs from 0 and the rest of the driver from 1. On a LAN SysEx model any
    // input but the configured one is reported as 0: with source 2 configured, input 3 becomes 0.
    int input = sourceDecoder.resolvedInput + 1;
    if (switcherModelUsesLanSysEx(model) && input != connection.sourceNumber)
        input = 0;
    observeProgramInput(input);
}

void RolandV8HdMidiSwitcher::markStatusReceived()
{
    if (statusReceived)
        return;
    statusReceived = true;
    emit connectionOpened(true, modelName(model) + QStringLiteral(" USB MIDI status received"));
}

void RolandV8HdMidiSwitcher::observeProgramInput(int input)
{
    if (input < 0 || input > switcherModelInfo(model).inputCount)
        return;
    const bool hadBaseline = baselineTaken;
    baselineTaken = true;
    markStatusReceived();
    // The first reading is only recorded. Announcing it would make connecting look like an
    // operator's change of input.
    if (!hadBaseline) {
        lastInput = input;
        emit diagnosticEvent(QStringLiteral("BASELINE"),
                             QStringLiteral("Initial input state %1; no ON AIR request.").arg(input));
        return;
    }
    // After selecting input 3, polls may still read the old input 1 until the device has switched.
    // Such readings are ignored for 5000 ms; a 3 ends the wait at once, and after the deadline
    // another input counts as a real change.
    if (requestedInput != 0) {
        if (input == requestedInput) {
            requestedInput = 0;
            lastInput = input;
            return;
        }
        if (now() < requestDeadline)
            return;
        requestedInput = 0;
        emit diagnosticEvent(QStringLiteral("OBSERVATION"),
                             QStringLiteral("Requested input was not observed before another source became active."));
    }
    if (input != lastInput) {
        // Updated even when changes are not followed, so the next comparison uses the latest
        // reading.
        lastInput = input;
        if (followProgramInput)
            emit programInputChanged(input);
    }
}

bool RolandV8HdMidiSwitcher::selectProgramInput(int sourceNumber, QString* error)
{
    const int inputs = switcherModelInfo(model).inputCount;
    if (sourceNumber < 1 || sourceNumber > inputs || !statusReceived) {
        if (error)
            *error = QStringLiteral("%1 requires a ready MIDI connection and input 1-%2.").arg(modelName(model)).arg(inputs);
        return false;
    }
    if (!sendWrites(RolandSysExCatalogue::programInputWrites(model, sourceNumber), error))
        return false;
    // Taking the requested input as the last one keeps the driver's own selection from being
    // announced as a change. This happens only after the write was accepted, so a refused one
    // leaves the state alone.
    requestedInput = sourceNumber;
    lastInput = sourceNumber;
    requestDeadline = now() + kObservationMs;
    return true;
}

bool RolandV8HdMidiSwitcher::setFadeToBlack(bool active, QString* error)
{
    const auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!switcherModelSupportsFade(model, static_cast<int>(SwitcherTransport::UsbMidi)))
        return refuse(QStringLiteral("FTB is unavailable over USB MIDI for this model."));
    if (!statusReceived)
        return refuse(QStringLiteral("MIDI status is not ready."));
    const QList<QByteArray> writes = RolandSysExCatalogue::fadeToBlackWrites(model, active);
    // Off has no write for this model, so sendWrites() succeeds on the empty list and the ramp
    // does all the work.
    if (model == SwitcherModel::V8Hd) {
        if (!sendWrites(writes, error))
            return false;
        startFadeRamp(active);
        return true;
    }
    if (model == SwitcherModel::V1Sdi && (outputFaderMode == -1 || outputFaderMode == 2))
        return refuse(QStringLiteral("V-1SDI OUTPUT FADER must be VIDEO, V & A, or BLACK / A for FTB."));
    return sendWrites(writes, error);
}

bool RolandV8HdMidiSwitcher::sendWrites(const QList<QByteArray>& bodies, QString* error)
{
    // Stops at the first refusal; bodies queued before it are not withdrawn.
    for (const QByteArray& body : bodies) {
        if (!sendSysEx(buildRolandSysEx(model, connection.midiDeviceId, kRolandDt1, body), error))
            return false;
    }
    return true;
}

void RolandV8HdMidiSwitcher::startFadeRamp(bool active)
{
    fadeTarget = active ? kFadeOn : 0;
    // The first step goes out at once and the timer does the rest: 0 to 63 takes 16 steps, the
    // last about 600 ms after the first. A reversal during a ramp continues from the current
    // level.
    stepFadeRamp();
    if (fadeLevel != fadeTarget && !fadeTimer.isActive())
        fadeTimer.start();
}

void RolandV8HdMidiSwitcher::stepFadeRamp()
{
    if (fadeLevel < fadeTarget)
        fadeLevel = std::min(fadeLevel + kFadeStep, fadeTarget);
    else if (fadeLevel > fadeTarget)
        fadeLevel = std::max(fadeLevel - kFadeStep, fadeTarget);
    QString error;
    if (!sendShortMessage(packShort(0xB0, 35, 0), &error) || !sendShortMessage(packShort(0xB0, 34, fadeLevel), &error)) {
        fadeTimer.stop();
        emit errorOccurred(error);
        return;
    }
    if (fadeLevel == fadeTarget)
        fadeTimer.stop();
}

bool RolandV8HdMidiSwitcher::sendSysEx(const QByteArray& message, QString* error)
{
    return enqueueOutput(OutputItem{message, 0}, error);
}

bool RolandV8HdMidiSwitcher::sendShortMessage(std::uint32_t message, QString* error)
{
    return enqueueOutput(OutputItem{QByteArray(), message}, error);
}

bool RolandV8HdMidiSwitcher::enqueueOutput(OutputItem item, QString* error)
{
    // At most 128 items wait, counting an exclusive message still in flight at the front.
    if (!midiOut || closing.load() || outputFailed || outputQueue.size() >= size_t(kQueueLimit)) {
        if (error)
            *error = kQueueRefused;
        return false;
    }
    outputQueue.push_back(std::move(item));
    pumpOutputQueue();
    // A failed pump has reported the MIDI error itself; the refusal text stays empty.
    if (outputFailed && error)
        error->clear();
    return !outputFailed;
}

// Called after each enqueue and at the end of a pause. Short messages go out back to back, while
// an exclusive one ends the loop and stays at the front until handleOutputDone() removes it. An
// empty message marks an item as short.
void RolandV8HdMidiSwitcher::pumpOutputQueue()
{
    if (closing.load() || outputFailed || longMessageInFlight || pacing || !midiOut)
        return;
    while (!outputQueue.empty()) {
        const OutputItem& head = outputQueue.front();
        if (!head.message.isEmpty()) {
            const int result = midiOut->sendExclusive(head.message);
            if (result != platform::MidiOk) {
                outputFailed = true;
                emit errorOccurred(midiErrorText(result));
                return;
            }
            emit diagnosticEvent(QStringLiteral("TX"), hexBytes(head.message));
            longMessageInFlight = true;
            outputTimer.start();
            return;
        }
        const int result = midiOut->sendShort(head.shortMessage);
        if (result != platform::MidiOk) {
            outputFailed = true;
            emit errorOccurred(midiErrorText(result));
            return;
        }
        emit diagnosticEvent(QStringLiteral("DRIVER"),
                             QStringLiteral("MIDI short message accepted (not a device acknowledgement)."));
        outputQueue.pop_front();
    }
}

void RolandV8HdMidiSwitcher::handleOutputDone()
{
    if (!midiOut)
        return;
    if (!longMessageInFlight) {
        midiOut->releaseExclusive(); // only takes the signal back
        return;
    }
    const int result = midiOut->releaseExclusive();
    // The message stays in flight and the output timer keeps running until a later signal or the
    // timeout.
    if (result == platform::MidiStillPlaying)
        return;
    if (result != platform::MidiOk) {
        outputFailed = true;
        emit errorOccurred(midiErrorText(result));
        return;
    }
    outputTimer.stop();
    longMessageInFlight = false;
    emit diagnosticEvent(QStringLiteral("DRIVER"),
                         QStringLiteral("MIDI buffer returned by driver (not a device acknowledgement)."));
    if (!outputQueue.empty())
        outputQueue.pop_front();
    // Holds all output for 20 ms after an exclusive message; items queued meanwhile go out when
    // the pause ends.
    pacing = true;
    const quint64 generation = pacingGeneration;
    QTimer::singleShot(kPacingMs, Qt::PreciseTimer, this, [this, generation] {
        if (generation != pacingGeneration)
            return;
        pacing = false;
        pumpOutputQueue();
    });
}

void RolandV8HdMidiSwitcher::handleOutputTimeout()
{
    if (!longMessageInFlight || !midiOut)
        return;
    // Set before the message is released, so the pause that handleOutputDone() starts ends without
    // sending more. The reset makes the port give the message back.
    outputFailed = true;
    pollTimer.stop();
    fadeTimer.stop();
    emit errorOccurred(QStringLiteral("Roland MIDI output timed out. Reconnect the switcher to resume."));
    midiOut->reset();
    handleOutputDone();
}

} // namespace plovis
