/*
 * Selects the program input and fades to black on a VR-50HD MK II over TCP, with text commands
 * that start with STX and end in ";". After connecting it lets Telnet options settle, sends VER;,
 * then QPG;, and the first valid program reply makes the link ready for control commands and
 * polling. Received bytes pass the Telnet filter, are gathered into frames and reach the reply
 * handlers; an ACK or matching reply frees currentCommand and posts the next one. Timeouts and bad
 * replies go through failConnection, which reconnects after 3 s. Nothing is locked, so calls
 * belong on the object's thread.
 */
#include "switcher/rolandvr50hdlanswitcher.h"
#include "switcher/switcherlan.h"

#include <QHostAddress>

#include <algorithm>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>

namespace plovis {
namespace {

constexpr char kStx = 0x02;
constexpr char kAck = 0x06;
constexpr quint8 kIac = 0xFF;
constexpr quint8 kSuppressGoAhead = 3;
constexpr int kQueueLimit = 32;
constexpr int kFrameLimit = 1024;
constexpr int kInitialReceiveLimit = 512;
constexpr int kPhaseMs = 3000;
// Bounds the whole initialization after the TCP connect, VER; retries and the first QPG; included,
// while kPhaseMs bounds a single wait.
constexpr int kInitMs = 12000;
constexpr int kRequestMs = 5000;

// The default value of -1 marks a command that selects no input, so its ACK leaves the program
// tracking alone.
Vr50HdCommand command(const char* bytes, Vr50HdCommandKind kind, qint32 value = -1)
{
    return Vr50HdCommand{QByteArray(bytes), kind, value};
}

QString zeroOne(bool flag)
{
    return flag ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// The socket and timers are children of this object and live in its thread. The port is checked
// before the cast narrows it: 70000 would otherwise become 4464 and pass as a valid port.
RolandVr50HdLanSwitcher::RolandVr50HdLanSwitcher(const QString& host, qint32 port, bool followProgramInput, QObject* parent)
    : SwitcherDevice(parent)
    , host(host.trimmed())
    , port(quint16(port & 0xFFFF))
    , portValid(port >= 1 && port <= 65535)
    , followProgramInput(followProgramInput)
    , socket(new QTcpSocket(this))
    , phaseTimer(new QTimer(this))
    , pollTimer(new QTimer(this))
    , reconnectTimer(new QTimer(this))
    , settleTimer(new QTimer(this))
{
    socket->setReadBufferSize(4096);
    phaseTimer->setSingleShot(true);
    phaseTimer->setTimerType(Qt::PreciseTimer);
    phaseTimer->setInterval(kPhaseMs);
    // Polling also runs when input changes are not followed, because an unanswered QPG; is how a
    // silent device is noticed; 2 s is enough for that.
    pollTimer->setInterval(followProgramInput ? 250 : 2000);
    reconnectTimer->setSingleShot(true);
    reconnectTimer->setInterval(3000);
    settleTimer->setSingleShot(true);
    settleTimer->setInterval(150);
    connect(socket, &QTcpSocket::connected, this, &RolandVr50HdLanSwitcher::onConnected);
    connect(socket, &QTcpSocket::bytesWritten, this, &RolandVr50HdLanSwitcher::countWrittenBytes);
    connect(socket, &QTcpSocket::readyRead, this, &RolandVr50HdLanSwitcher::readSocket);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The peer's close is reported once, by the disconnected signal.
        if (error != QAbstractSocket::RemoteHostClosedError)
            failConnection(QStringLiteral("VR-50HD MK II LAN: %1").arg(socket->errorString()));
    });
    // This also fires during abort(), where failConnection returns at once because linkLive() is
    // already false.
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { failConnection(QStringLiteral("VR-50HD MK II LAN disconnected.")); });
    connect(phaseTimer, &QTimer::timeout, this, &RolandVr50HdLanSwitcher::handlePhaseTimeout);
    connect(pollTimer, &QTimer::timeout, this, &RolandVr50HdLanSwitcher::pollProgramInput);
    connect(reconnectTimer, &QTimer::timeout, this, &RolandVr50HdLanSwitcher::startConnection);
    connect(settleTimer, &QTimer::timeout, this, &RolandVr50HdLanSwitcher::sendVersionQuery);
}

// Affects the window in which a requested input may still be unobserved. The timers and
// initDeadline keep running on real time. An empty function restores the monotonic clock.
void RolandVr50HdLanSwitcher::setClockForTesting(std::function<qint64()> newClock)
{
    clock = std::move(newClock);
}

qint64 RolandVr50HdLanSwitcher::now() const
{
    if (clock)
        return clock();
    // One timer serves all instances and starts at the first call, so just the difference between
    // two readings has a meaning.
    static const QElapsedTimer monotonic = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return monotonic.elapsed();
}

// Runs while the child socket and timers still exist; QObject deletes them later.
RolandVr50HdLanSwitcher::~RolandVr50HdLanSwitcher()
{
    close();
}

// True means that an attempt has started, not that the device answered; the outcome follows
// through connectionOpened. An open link is closed first, so calling this again restarts it.
bool RolandVr50HdLanSwitcher::open(QString* error)
{
    close();
    if (!portValid || !isUsableSwitcherAddress(host)) {
        if (error)
            *error = QStringLiteral("Enter the VR-50HD MK II IPv4 address and TCP port (default 8023).");
        return false;
    }
    active = true;
    startConnection();
    return true;
}

void RolandVr50HdLanSwitcher::close()
{
    // The reports come before clearLinkState, which would blank the Telnet state and partial frame
    // that linkSummary prints.
    if (active) {
        reportInitialReceive();
        if (!ready)
            emit diagnosticEvent(QStringLiteral("TRANSPORT"), linkSummary());
    }
    // Cleared before abort(), so the socket's disconnected signal is not taken for a failure and
    // no reconnect is started.
    active = false;
    reconnectTimer->stop();
    clearLinkState();
    socket->abort();
}

// Everything of one connection except the counters that startConnection resets.
void RolandVr50HdLanSwitcher::clearLinkState()
{
    ready = false;
    connecting = false;
    requestedProgramIndex = -1;
    lastProgramIndex = -1;
    phaseTimer->stop();
    pollTimer->stop();
    settleTimer->stop();
    commandQueue.clear();
    currentCommand = Vr50HdCommand();
    frameBuffer.clear();
    frameOpen = false;
    telnetState = 0;
    telnetAnswers.reset();
}

// A running reconnectTimer marks a link that has already failed and waits for its next attempt.
// Late socket signals and the rest of a received chunk are dropped on this test.
bool RolandVr50HdLanSwitcher::linkLive() const
{
    return active && !reconnectTimer->isActive();
}

// Inputs count from 1 here and from 0 on the wire, so input 3 is sent as "PGM:2;". True means
// queued; the switch counts as accepted when the ACK arrives.
bool RolandVr50HdLanSwitcher::selectProgramInput(int sourceNumber, QString* error)
{
    if (sourceNumber < 1 || sourceNumber > 4 || !ready) {
        if (error)
            *error = QStringLiteral("VR-50HD MK II requires a ready LAN connection and INPUT 1-4.");
        return false;
    }
    const int index = sourceNumber - 1;
    return enqueueCommand(Vr50HdCommand{"PGM:" + QByteArray::number(index) + ";", Vr50HdCommandKind::Control, index}, error);
}

bool RolandVr50HdLanSwitcher::setFadeToBlack(bool on, QString* error)
{
    if (!ready) {
        if (error)
            *error = QStringLiteral("VR-50HD MK II LAN is not ready.");
        return false;
    }
    // Sent as Control, so an ACK completes it just as it does an input selection.
    return enqueueCommand(command(on ? "FDE:1;" : "FDE:0;", Vr50HdCommandKind::Control), error);
}

QString RolandVr50HdLanSwitcher::statusText() const
{
    return QStringLiteral("VR-50HD MK II LAN %1:%2").arg(host).arg(port);
}

// Entered from open() and from the reconnect timer. Each attempt starts again with plain STX
// framing and zeroed counters, so the diagnostics describe one connection.
void RolandVr50HdLanSwitcher::startConnection()
{
    if (!active)
        return;
    reconnectTimer->stop();
    crlfFraming = false;
    telnetAnswers.reset();
    versionAttempts = 0;
    rxBytes = 0;
    txBytes = 0;
    telnetOptionCount = 0;
    ackCount = 0;
    ignoredFrameCount = 0;
    initialReceiveReported = 0;
    txWrittenReports = 0;
    initialReceive.clear();
    connecting = true;
    // Limits the TCP connect to 3 s; onConnected replaces this wait with the longer initialization
    // limit.
    phaseTimer->start(kPhaseMs);
    socket->connectToHost(QHostAddress(host), port, QIODevice::ReadWrite);
}

void RolandVr50HdLanSwitcher::onConnected()
{
    if (!active)
        return;
    connecting = false;
    initDeadline.setRemainingTime(kInitMs, Qt::PreciseTimer);
    emit diagnosticEvent(QStringLiteral("TCP_CONNECTED"), QStringLiteral("TCP connected; waiting for initial Telnet options."));
    phaseTimer->start(kInitMs);
    // Gives the device 150 ms to open its Telnet negotiation before the first command. The 12 s
    // phase timer keeps running meanwhile and ends the attempt if VER; never gets sent.
    settleTimer->start();
}

void RolandVr50HdLanSwitcher::sendVersionQuery()
{
    if (!active || reconnectTimer->isActive() || ready || currentCommand.kind != Vr50HdCommandKind::None
        || socket->state() != QAbstractSocket::ConnectedState)
        return;
    // A nonzero state means that a Telnet sequence is half received, so the query waits another
    // 150 ms.
    if (telnetState != 0) {
        settleTimer->start();
        return;
    }
    enqueueCommand(command("VER;", Vr50HdCommandKind::VersionQuery), nullptr);
}

// A poll is skipped while a command is in flight or queued, so polls cannot pile up and do not
// delay an operator's command further.
void RolandVr50HdLanSwitcher::pollProgramInput()
{
    if (ready && currentCommand.kind == Vr50HdCommandKind::None && commandQueue.isEmpty())
        enqueueCommand(command("QPG;", Vr50HdCommandKind::ProgramQuery), nullptr);
}

bool RolandVr50HdLanSwitcher::enqueueCommand(const Vr50HdCommand& next, QString* error)
{
    // A full queue fails the link, not just this command: failConnection empties the queue and the
    // connection is built anew.
    if (commandQueue.size() >= kQueueLimit) {
        const QString text = QStringLiteral("VR-50HD MK II LAN command queue is full.");
        if (error)
            *error = text;
        failConnection(text);
        return false;
    }
    commandQueue.append(next);
    postSendNext();
    return true;
}

// Sending goes through the event loop, so a reply handler finishes its own state changes before
// the next write. Surplus posts do no harm, since sendNextCommand returns when a command is in
// flight or none is queued.
void RolandVr50HdLanSwitcher::postSendNext()
{
    QMetaObject::invokeMethod(this, [this] { sendNextCommand(); }, Qt::QueuedConnection);
}

bool RolandVr50HdLanSwitcher::isInitializationQuery() const
{
    return !ready && !connecting
        && (currentCommand.kind == Vr50HdCommandKind::VersionQuery || currentCommand.kind == Vr50HdCommandKind::ProgramQuery);
}

void RolandVr50HdLanSwitcher::sendNextCommand()
{
    if (!active || currentCommand.kind != Vr50HdCommandKind::None || commandQueue.isEmpty()
        || socket->state() != QAbstractSocket::ConnectedState)
        return;
    currentCommand = commandQueue.takeFirst();
    // The number is stored with each frame at its STX and tells whether the frame began before or
    // after this command was sent. A retry keeps the number, so a late reply to the first try
    // still counts.
    ++commandsSent;
    if (isInitializationQuery() && currentCommand.kind == Vr50HdCommandKind::VersionQuery)
        versionAttempts = 1;
    writeCurrentCommand();
}

// Also used for retries, so it leaves commandsSent and versionAttempts alone. VER; takes 5 bytes
// with STX and 7 once CRLF framing is on.
void RolandVr50HdLanSwitcher::writeCurrentCommand()
{
    QByteArray frame;
    frame.append(kStx);
    frame.append(currentCommand.bytes);
    if (crlfFraming)
        frame.append("\r\n");
    // On failure the link is already torn down, and returning here keeps phaseTimer from being
    // started again for it.
    if (!writeOrFail(frame, QStringLiteral("Could not send VR-50HD MK II LAN command.")))
        return;
    emit diagnosticEvent(QStringLiteral("TX"), printableBytes(frame));
    if (isInitializationQuery()) {
        // An initialization query gets 3 s or what is left of the 12 s, whichever is less. If VER;
        // goes out at 150 ms and is answered just before its third wait ends at 9150 ms, QPG; gets
        // about 2850 ms. The lower bound of 1 makes an expired deadline fire almost at once.
        const qint64 leftMs = initDeadline.remainingTimeNSecs() / 1000000;
        phaseTimer->start(int(std::clamp<qint64>(leftMs, 1, kPhaseMs)));
    } else {
        phaseTimer->start(kPhaseMs);
    }
}

void RolandVr50HdLanSwitcher::completeCurrentCommand()
{
    phaseTimer->stop();
    currentCommand = Vr50HdCommand();
    postSendNext();
}

// VER; is tried up to three times on the same connection, with CRLF added from the second try on.
// Other timeouts end the connection, with a text that depends on how far it got.
void RolandVr50HdLanSwitcher::handlePhaseTimeout()
{
    if (isInitializationQuery() && currentCommand.kind == Vr50HdCommandKind::VersionQuery && versionAttempts < 3
        && !initDeadline.hasExpired()) {
        ++versionAttempts;
        crlfFraming = true;
        reportInitialReceive();
        emit diagnosticEvent(QStringLiteral("QUERY_RETRY"),
                             QStringLiteral("Retry %1/%2 on the same TCP connection: %3 (STX, CRLF).")
                                 .arg(versionAttempts).arg(3).arg(QString::fromLatin1(currentCommand.bytes)));
        writeCurrentCommand();
        return;
    }
    if (connecting)
        failConnection(QStringLiteral("VR-50HD MK II LAN TCP connection timed out."));
    else if (currentCommand.kind != Vr50HdCommandKind::None)
        failConnection(QStringLiteral("VR-50HD MK II LAN response timed out (%1).").arg(QString::fromLatin1(currentCommand.bytes)));
    else
        failConnection(QStringLiteral("VR-50HD MK II LAN initialization timed out before VER;."));
}

void RolandVr50HdLanSwitcher::readSocket()
{
    // Fixed before the bytes are handled: ready may turn true in the middle of this chunk, and the
    // bytes after that point must still count as initialization. The old value is put back at the
    // end, which keeps a nested call from clearing it.
    const bool remembered = chunkDuringInit;
    chunkDuringInit = remembered || !ready;
    const QByteArray data = socket->readAll();
    rxBytes += quint64(data.size());
    if (!ready && initialReceive.size() < kInitialReceiveLimit)
        initialReceive.append(data.left(kInitialReceiveLimit - int(initialReceive.size())));
    for (const char byte : data) {
        // A byte may fail the link; the rest of the chunk then belongs to a dead connection and is
        // dropped.
        if (!linkLive())
            break;
        feedTelnet(byte);
    }
    chunkDuringInit = remembered;
}

void RolandVr50HdLanSwitcher::feedTelnet(char byte)
{
    TelnetReceiver telnet{telnetState, telnetVerb};
    const TelnetEvent event = telnet.feed(quint8(byte));
    // Stored back before the event is handled, because handling can fail the link and reset
    // telnetState to 0; a later store would undo that reset.
    telnetState = telnet.state;
    telnetVerb = telnet.verb;
    if (event == TelnetEvent::Data)
        handleReceivedByte(byte);
    else if (event == TelnetEvent::Option)
        answerTelnetOption(telnetVerb, quint8(byte));
}

void RolandVr50HdLanSwitcher::answerTelnetOption(quint8 verb, quint8 option)
{
    // Suppress go-ahead is agreed both ways; everything else is refused, each once per change.
    const quint8 answer = telnetAnswers.answer(verb, option);
    QByteArray reply;
    if (answer != 0) {
        const char bytes[] = {char(kIac), char(answer), char(option)};
        reply = QByteArray(bytes, 3);
    }
    ++telnetOptionCount;
    if (telnetOptionCount <= 8)
        emit diagnosticEvent(QStringLiteral("TELNET"), QStringLiteral("Received option %1/%2; reply=%3.")
                                 .arg(int(verb)).arg(int(option)).arg(reply.isEmpty() ? QStringLiteral("none") : printableBytes(reply)));
    if (!reply.isEmpty())
        writeOrFail(reply, QStringLiteral("Could not send VR-50HD MK II Telnet response."));
}

// False after failing the link: a short write fails with `shortText`, a peer that left more than
// the limit unread with its own text.
bool RolandVr50HdLanSwitcher::writeOrFail(const QByteArray& bytes, const QString& shortText)
{
    switch (writeWithinUnsentLimit(*socket, bytes)) {
    case SwitcherWrite::Written:
        return true;
    case SwitcherWrite::OverLimit:
        failConnection(QStringLiteral("VR-50HD MK II LAN stopped reading: more than %1 bytes wait unsent.")
                           .arg(kSwitcherUnsentLimit));
        return false;
    case SwitcherWrite::Short:
        break;
    }
    failConnection(shortText);
    return false;
}

void RolandVr50HdLanSwitcher::handleReceivedByte(char byte)
{
    // STX starts a new frame even inside an open one, dropping the unfinished text. The serial and
    // the initialization mark are taken here, at the start, since the frame may end after another
    // command was sent or after ready was set.
    if (byte == kStx) {
        frameBuffer.clear();
        frameOpen = true;
        frameSerial = commandsSent;
        frameDuringInit = chunkDuringInit || !ready;
        return;
    }
    if (!frameOpen) {
        // Between frames just ACK has a meaning, so the CR and LF after a reply are skipped.
        if (byte != kAck)
            return;
        ++ackCount;
        if (currentCommand.kind != Vr50HdCommandKind::Control)
            return;
        emit diagnosticEvent(QStringLiteral("RX"), QStringLiteral("ACK"));
        // The accepted input becomes the last known one, so the poll that confirms it is not
        // reported as a change made at the device. For 5 s, polls that still show another source
        // are held back.
        if (currentCommand.value >= 0) {
            requestedProgramIndex = currentCommand.value;
            lastProgramIndex = currentCommand.value;
            requestDeadlineMs = now() + kRequestMs;
        }
        completeCurrentCommand();
        return;
    }
    if (byte == ';') {
        frameOpen = false;
        // Copied and cleared first, because the handler can fail the link, which clears
        // frameBuffer.
        const QByteArray text = frameBuffer;
        frameBuffer.clear();
        handleReplyFrame(text, frameSerial, frameDuringInit);
        return;
    }
    if (frameBuffer.size() >= kFrameLimit) {
        failConnection(QStringLiteral("VR-50HD MK II LAN response exceeded the frame limit."));
        return;
    }
    frameBuffer.append(byte);
}

void RolandVr50HdLanSwitcher::handleReplyFrame(const QByteArray& text, quint64 serial, bool duringInit)
{
    const auto kind = currentCommand.kind;
    // Sorts out late duplicates. Before ready, a VER: or QPG: frame that began before the current
    // query was sent is no answer to it. After ready, a QPG: frame from the initialization bytes
    // would otherwise look like a source change.
    const bool earlierInit = (!ready && serial != commandsSent
                              && ((kind == Vr50HdCommandKind::VersionQuery && text.startsWith("VER:"))
                                  || (kind == Vr50HdCommandKind::ProgramQuery && text.startsWith("QPG:"))))
        || (ready && duringInit && text.startsWith("QPG:"));
    if (earlierInit) {
        ++ignoredFrameCount;
        if (ignoredFrameCount <= 4)
            emit diagnosticEvent(QStringLiteral("RX_IGNORED"),
                                 QStringLiteral("Earlier initialization frame: %1").arg(maskedForDiagnostics(text, 96, host)));
        return;
    }
    // An ERR: frame ends the connection whichever command is current, so a rejected input
    // selection also leads to a reconnect.
    if (text.startsWith("ERR:")) {
        failConnection(QStringLiteral("VR-50HD MK II rejected %1: ERR:%2")
                           .arg(QString::fromLatin1(currentCommand.bytes), QString::fromLatin1(text.mid(4))));
        return;
    }
    if (kind == Vr50HdCommandKind::VersionQuery && text.startsWith("VER:")) {
        // "VER:VR-50HDMK2,abc" gives the model "VR-50HDMK2" and the version "abc". Without a comma
        // the version is empty, and the reply is refused below.
        const QByteArray body = text.mid(4);
        const int comma = body.indexOf(',');
        const QByteArray model = (comma < 0 ? body : body.left(comma)).trimmed();
        if (model != "VR-50HDMK2") {
            failConnection(QStringLiteral("The LAN device did not identify itself as VR-50HDMK2."));
            return;
        }
        const QByteArray version = comma < 0 ? QByteArray() : body.mid(comma + 1).trimmed();
        const bool printable = std::all_of(version.begin(), version.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
        if (version.isEmpty() || !printable) {
            failConnection(QStringLiteral("Invalid VR-50HD MK II version response."));
            return;
        }
        emit diagnosticEvent(QStringLiteral("VERSION"), QString::fromLatin1(text.left(100)));
        // VER; must be released before QPG; is queued, since sendNextCommand sends nothing while a
        // command is current.
        completeCurrentCommand();
        enqueueCommand(command("QPG;", Vr50HdCommandKind::ProgramQuery), nullptr);
        return;
    }
    if (text.startsWith("QPG:")) {
        handleProgramReply(text, serial);
        return;
    }
    // An unknown frame does not complete the current command, whose timeout keeps running.
    ++ignoredFrameCount;
    if (!ready && ignoredFrameCount <= 4)
        emit diagnosticEvent(QStringLiteral("RX_IGNORED"), maskedForDiagnostics(text, 96, host));
}

void RolandVr50HdLanSwitcher::handleProgramReply(const QByteArray& text, quint64 serial)
{
    const QByteArray value = text.mid(4).trimmed();
    if (value.size() != 1 || value[0] < '0' || value[0] > '4') {
        failConnection(QStringLiteral("Invalid VR-50HD MK II input status."));
        return;
    }
    // The frame must have begun after the query was sent to complete it. Once ready, other QPG:
    // frames still update the known source; before that they are dropped.
    const bool answers = currentCommand.kind == Vr50HdCommandKind::ProgramQuery && serial == commandsSent;
    if (!answers && !ready)
        return;
    emit diagnosticEvent(QStringLiteral("RX"), QString::fromLatin1(text));
    const int d = value[0] - '0';
    // Example: input 3 was acknowledged, so index 2 is requested. A poll showing 0 one second
    // later is held back. If 0 is still shown after 5 s, the request is given up and, when
    // following, input 1 is reported.
    if (requestedProgramIndex >= 0) {
        if (d == requestedProgramIndex) {
            requestedProgramIndex = -1;
        } else if (now() >= requestDeadlineMs) {
            requestedProgramIndex = -1;
            emit diagnosticEvent(QStringLiteral("OBSERVATION"),
                                 QStringLiteral("Requested input was not observed before another source became active."));
        }
    }
    // lastProgramIndex is -1 on a new connection, so the first answer cannot match it and goes on
    // to set ready.
    if (requestedProgramIndex >= 0 || d == lastProgramIndex) {
        if (answers)
            completeCurrentCommand();
        return;
    }
    const int previous = lastProgramIndex;
    lastProgramIndex = d;
    if (answers)
        completeCurrentCommand();
    if (!ready) {
        ready = true;
        reportInitialReceive();
        emit diagnosticEvent(QStringLiteral("TRANSPORT"), linkSummary());
        pollTimer->start();
        emit connectionOpened(true, statusText());
        return;
    }
    // While a selection of this same input still waits for its ACK, the change is the program's
    // own and is not reported. If this frame answered a poll, currentCommand is already empty here
    // and the test is false.
    const bool pendingSameInput = currentCommand.kind == Vr50HdCommandKind::Control && currentCommand.value == d;
    if (!chunkDuringInit && followProgramInput && previous >= 0 && previous != d && !pendingSameInput)
        emit programInputChanged(d + 1);
}

// Counts all bytes written, Telnet replies and framing included.
void RolandVr50HdLanSwitcher::countWrittenBytes(qint64 count)
{
    if (!linkLive())
        return;
    txBytes += quint64(count);
    if (!ready && txWrittenReports < 8) {
        ++txWrittenReports;
        emit diagnosticEvent(QStringLiteral("TX_WRITTEN"),
                             QStringLiteral("TCP wrote %1 bytes; session total=%2.").arg(count).arg(txBytes));
    }
}

void RolandVr50HdLanSwitcher::failConnection(const QString& detail)
{
    if (!linkLive())
        return;
    // Started first, because it makes linkLive() false: the signals raised by abort() and by the
    // reports below then cannot enter this function a second time.
    reconnectTimer->start();
    reportInitialReceive();
    emit diagnosticEvent(QStringLiteral("TRANSPORT"), linkSummary());
    clearLinkState();
    socket->abort();
    // Emitted last, when the state is cleared and the reconnect is scheduled, so a receiver that
    // calls close() stops that timer as well.
    emit connectionOpened(false, detail);
    emit errorOccurred(detail);
}

void RolandVr50HdLanSwitcher::reportInitialReceive()
{
    // Nothing is emitted if no bytes were added since the last report; otherwise the whole buffer
    // is reported again. 512 unprintable bytes become 2048 characters and go out in six events.
    if (initialReceive.isEmpty() || quint64(initialReceive.size()) == initialReceiveReported)
        return;
    const QString masked = maskedForDiagnostics(initialReceive, 4096, host);
    initialReceiveReported = quint64(initialReceive.size());
    for (int at = 0; at < masked.size(); at += 384)
        emit diagnosticEvent(QStringLiteral("RX_RAW"), masked.mid(at, 384));
}

// Read this before clearLinkState, which resets several of the printed values.
QString RolandVr50HdLanSwitcher::linkSummary() const
{
    return QStringLiteral("TCP session: txWritten=") + QString::number(txBytes) + QStringLiteral(" rx=")
        + QString::number(rxBytes) + QStringLiteral(" telnetOptions=") + QString::number(telnetOptionCount)
        + QStringLiteral(" telnetState=") + QString::number(telnetState) + QStringLiteral(" frameOpen=")
        + zeroOne(frameOpen) + QStringLiteral(" partial=") + maskedForDiagnostics(frameBuffer, 96, host)
        + QStringLiteral(" ack=") + QString::number(ackCount) + QStringLiteral(" unknown=")
        + QString::number(ignoredFrameCount) + QStringLiteral(" attempts=") + QString::number(versionAttempts)
        + QStringLiteral(" framing=") + (crlfFraming ? QStringLiteral("STX+CRLF") : QStringLiteral("STX"))
        + QStringLiteral(" localSga=") + zeroOne(telnetAnswers.localEnabled(kSuppressGoAhead))
        + QStringLiteral(" remoteSga=") + zeroOne(telnetAnswers.remoteEnabled(kSuppressGoAhead))
        + QStringLiteral(".");
}

// Unprintable bytes become two upper-case hex digits in angle brackets, so CR LF reads <0D><0A>.
QString RolandVr50HdLanSwitcher::printableBytes(const QByteArray& bytes)
{
    QString out;
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        if (b >= 0x20 && b <= 0x7e)
            out += QChar(b);
        else
            out += QStringLiteral("<%1>").arg(uint(b), 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString RolandVr50HdLanSwitcher::maskedForDiagnostics(const QByteArray& bytes, int n, const QString& host)
{
    static const QRegularExpression quad(QStringLiteral("(?:[0-9]{1,3}\\.){3}[0-9]{1,3}"));
    static const QRegularExpression trailingNumber(QStringLiteral("[0-9.]+$"));
    QString text = printableBytes(bytes);
    if (!host.isEmpty())
        text.replace(host, QStringLiteral("[address omitted]"));
    text.replace(quad, QStringLiteral("[address omitted]"));
    // Cut after masking, because a cut through an address would leave a piece that the pattern no
    // longer matches. Digits and dots left at the end may be such a piece and are replaced too, so
    // "QPG:2" ends as "QPG:[number fragment omitted]" and the result can be longer than n.
    text = text.left(n);
    text.replace(trailingNumber, QStringLiteral("[number fragment omitted]"));
    return text;
}

} // namespace plovis
