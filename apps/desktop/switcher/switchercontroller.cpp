#include "switcher/switchercontroller.h"

#include "operations/controlleroperations.h"
#include "operations/operationsourcescope.h"
#include "switcher/switcherdevice.h"
#include "switcher/switcherworker.h"

#include <QDebug>

#include <chrono>

namespace plovis {

SwitcherController::SwitcherController(QObject* playout, QObject* parent)
    : QObject(parent)
    , playout(playout)
    , current(loadSettings())
{
    if (playout) {
        connect(playout, SIGNAL(onAirChanged(bool)), this, SLOT(handleProgramOnAirChanged(bool)));
        connect(playout, SIGNAL(ftbChanged(bool)), this, SLOT(handleProgramFtbChanged(bool)));
    }
    updateControlState();
}

SwitcherController::~SwitcherController()
{
    shutdown();
}

SwitcherControlSettings SwitcherController::loadSettings()
{
    return loadSwitcherControlSettings();
}

bool SwitcherController::saveSettings(const SwitcherControlSettings& settings)
{
    return saveSwitcherControlSettings(settings);
}

void SwitcherController::setClockForTesting(std::function<qint64()> newClock)
{
    clock = std::move(newClock);
}

qint64 SwitcherController::now() const
{
    if (clock)
        return clock();
    // Monotonic: a step of the time of day (an NTP correction, a date change) between a
    // redundancy request and the connection would drop a fresh input or apply a stale one.
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SwitcherController::setControllerOperations(ControllerOperations* ops)
{
    operations = ops;
}

bool SwitcherController::released() const
{
    return role == SwitcherRedundancyRole::Primary && current.enabled;
}

bool SwitcherController::standingAside() const
{
    return followingPeer && role != SwitcherRedundancyRole::Secondary;
}

int SwitcherController::effectiveSourceNumber() const
{
    if (role == SwitcherRedundancyRole::Secondary && current.enabled) {
        const int input = followingPeer ? primaryInput : secondaryInput;
        if (input > 0)
            return input;
    }
    return switcherConnectionForModel(current).sourceNumber;
}

bool SwitcherController::fadeFollowingAllowed() const
{
    const SwitcherConnectionSettings c = switcherConnectionForModel(current);
    return c.ftbFollowsProgram
        && switcherModelSupportsFade(current.model, int(effectiveSwitcherTransport(current.model, c)));
}

void SwitcherController::dropDevice()
{
    if (!device)
        return;
    SwitcherDevice* old = device;
    device = nullptr;
    disconnect(old, nullptr, this, nullptr);
    old->close();
    old->deleteLater();
}

void SwitcherController::updateControlState()
{
    ++generation;
    dropDevice();
    if (!current.enabled) {
        setConnectionState(false, QStringLiteral("Disabled"));
        return;
    }
    if (released()) {
        qInfo().noquote() << "Switcher control: redundancy primary, the secondary PC controls the Roland";
        setConnectionState(false, QStringLiteral("Released: the secondary PC controls the switcher"));
        return;
    }
    if (!worker)
        worker = std::make_shared<SwitcherWorker>();
    if (!worker->isStarted()) {
        // Dropped, so that switching control on again tries a new thread.
        worker.reset();
        reportError(QStringLiteral("The switcher worker could not start: the system has no thread to spare."));
        return;
    }
    const SwitcherConnectionSettings connection = switcherConnectionForModel(current);
    device = createWorkerSwitcherDevice(worker, current, connection.takeOnAirWhenProgramSelected, this);
    const quint64 made = generation;
    connect(device, &SwitcherDevice::diagnosticEvent, this, [this, made](const QString& kind, const QString& text) {
        if (made == generation)
            recorder.addEvent(kind, text);
    });
    connect(device, &SwitcherDevice::programInputChanged, this, [this, made](int sourceNumber) {
        if (made == generation)
            handleSwitcherProgramInputChanged(sourceNumber);
    });
    connect(device, &SwitcherDevice::errorOccurred, this, [this, made](const QString& text) {
        if (made == generation)
            reportError(text);
    });
    connect(device, &SwitcherDevice::connectionOpened, this, [this, made](bool isReady, const QString& text) {
        if (made == generation)
            setConnectionState(isReady, text);
    });
    QString error;
    if (device->open(&error)) {
        setConnectionState(false, QStringLiteral("Connecting"));
    } else {
        reportError(error);
        setConnectionState(false, error);
    }
}

void SwitcherController::setConnectionState(bool isReady, const QString& text)
{
    if (isReady == ready && text == detail)
        return;
    recorder.addEvent(QStringLiteral("CONNECTION"), (isReady ? QStringLiteral("Ready: ") : QStringLiteral("Not ready: ")) + text);
    ready = isReady;
    detail = text;
    emit connectionStateChanged(ready, detail);
    if (ready && pendingRedundancyInput > 0) {
        const int input = pendingRedundancyInput;
        pendingRedundancyInput = 0;
        if (now() - pendingRedundancySince <= 10000) {
            QMetaObject::invokeMethod(this, [this, input] { requestRedundancyInput(input); }, Qt::QueuedConnection);
        } else {
            recorder.addEvent(QStringLiteral("ACTION"),
                              QStringLiteral("Redundancy input %1 dropped (connected too late).").arg(input));
        }
    }
}

void SwitcherController::reportError(const QString& text)
{
    if (text.isEmpty())
        return;
    recorder.addEvent(QStringLiteral("ERROR"), text);
    qWarning() << "Switcher control:" << text;
    setConnectionState(false, text);
}

void SwitcherController::handleProgramOnAirChanged(bool onAir)
{
    if (!onAir || executingRemoteTake || standingAside() || !device
        || !switcherConnectionForModel(current).takeProgramWhenOnAir)
        return;
    const int input = effectiveSourceNumber();
    recorder.addEvent(QStringLiteral("ACTION"),
                      QStringLiteral("ON AIR -> input %1 requested; device acknowledgement is recorded separately.").arg(input));
    QString error;
    if (!device->selectProgramInput(input, &error)) {
        reportError(error);
        setConnectionState(false, error);
    }
}

void SwitcherController::handleProgramFtbChanged(bool active)
{
    if (executingRemoteTake || standingAside() || !device || !fadeFollowingAllowed())
        return;
    recorder.addEvent(QStringLiteral("ACTION"), active ? QStringLiteral("FTB ON requested.") : QStringLiteral("FTB OFF requested."));
    QString error;
    if (!device->setFadeToBlack(active, &error)) {
        reportError(error);
        setConnectionState(false, error);
    }
}

void SwitcherController::handleSwitcherProgramInputChanged(int sourceNumber)
{
    recorder.addEvent(QStringLiteral("INPUT"), QStringLiteral("Device input changed to %1").arg(sourceNumber));
    if (!device || sender() != device || standingAside() || !current.enabled || !playout
        || !switcherConnectionForModel(current).takeOnAirWhenProgramSelected || sourceNumber != effectiveSourceNumber())
        return;
    if (followingPeer) {
        recorder.addEvent(QStringLiteral("ON_AIR"), QStringLiteral("ON AIR request forwarded to the primary."));
        emit remoteTakeRequested();
        return;
    }
    const bool remembered = executingRemoteTake;
    executingRemoteTake = true;
    if (operations) {
        ControllerOperations::Status status;
        {
            OperationSourceScope scope("Switcher");
            status = operations->execute(ControllerOperations::Action::TakeSelectedOnAir, {}).status;
        }
        recorder.addEvent(QStringLiteral("ON_AIR"), status == ControllerOperations::Status::Invoked
                                                        ? QStringLiteral("ON AIR operation accepted.")
                                                        : QStringLiteral("ON AIR operation blocked by the current application state."));
    }
    executingRemoteTake = remembered;
}

void SwitcherController::applySettings(SwitcherControlSettings incoming)
{
    if (shutDown)
        return;
    incoming = clampSwitcherControlSettings(incoming);
    if (incoming == current)
        return;
    const SwitcherConnectionSettings before = switcherConnectionForModel(current);
    const SwitcherConnectionSettings after = switcherConnectionForModel(incoming);
    if (recorder.isRecording()
        && (incoming.model != current.model || incoming.enabled != current.enabled || !(before == after)))
        recorder.stop(QStringLiteral("Switcher settings changed. Start a new report for the new configuration."));
    const SwitcherControlSettings old = current;
    current = incoming;
    const bool rebuild = old.enabled != incoming.enabled
        || old.v8TakeOnAirWhenProgramSelected != incoming.v8TakeOnAirWhenProgramSelected
        || old.vr50TakeOnAirWhenProgramSelected != incoming.vr50TakeOnAirWhenProgramSelected
        || before.takeOnAirWhenProgramSelected != after.takeOnAirWhenProgramSelected
        || old.model != incoming.model || old.vr50Host != incoming.vr50Host || old.vr50Port != incoming.vr50Port
        || before.host != after.host || before.port != after.port || before.password != after.password
        || before.serialPort != after.serialPort || before.baudRate != after.baudRate
        || before.midiDeviceId != after.midiDeviceId || before.sourceNumber != after.sourceNumber
        || before.useUsbMidi != after.useUsbMidi;
    if (rebuild)
        updateControlState();
}

void SwitcherController::shutdown()
{
    if (shutDown)
        return;
    recorder.stop(QStringLiteral("Application shutdown."));
    shutDown = true;
    ++generation;
    if (device) {
        SwitcherDevice* old = device;
        device = nullptr;
        disconnect(old, nullptr, this, nullptr);
        old->close();
    }
    if (worker)
        worker->stop();
}

void SwitcherController::reconnect()
{
    if (!shutDown)
        updateControlState();
}

bool SwitcherController::startCheckRecording()
{
    if (shutDown || !current.enabled)
        return false;
    recorder.start(current.model, switcherConnectionForModel(current));
    updateControlState();
    return true;
}

void SwitcherController::stopCheckRecording()
{
    recorder.stop(QString());
}

void SwitcherController::setRedundancyRole(SwitcherRedundancyRole newRole, int primary, int secondary)
{
    if (newRole == SwitcherRedundancyRole::Secondary) {
        primaryInput = qMax(0, primary);
        secondaryInput = qMax(0, secondary);
    } else {
        primaryInput = 0;
        secondaryInput = 0;
    }
    if (newRole == role)
        return;
    const bool wasReleased = released();
    role = newRole;
    if (!shutDown && wasReleased != released())
        updateControlState();
}

bool SwitcherController::requestRedundancyInput(int input)
{
    if (input < 1 || !device)
        return false;
    if (ready) {
        pendingRedundancyInput = 0;
        recorder.addEvent(QStringLiteral("ACTION"), QStringLiteral("Redundancy -> input %1 requested.").arg(input));
        QString error;
        if (!device->selectProgramInput(input, &error)) {
            reportError(error);
            setConnectionState(false, error);
            return false;
        }
        return true;
    }
    pendingRedundancyInput = input;
    pendingRedundancySince = now();
    recorder.addEvent(QStringLiteral("ACTION"), QStringLiteral("Redundancy -> input %1 when connected.").arg(input));
    return true;
}

bool SwitcherController::isWorkerStopped() const
{
    return !worker || worker->isFinished();
}

} // namespace plovis
