#include "switcher/rolandremoteswitcher.h"
#include "switcher/switcherlan.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace plovis {
namespace {

constexpr quint8 kStx = 0x02;
constexpr quint8 kAck = 0x06;
constexpr quint8 kXon = 0x11;
constexpr quint8 kXoff = 0x13;
constexpr int kQueueLimit = 32;
constexpr int kFrameLimit = 1024;
constexpr int kLoginLimit = 1024;
constexpr int kSerialReadLimit = 1024;
constexpr int kSerialWriteMs = 100;
constexpr int kResponseMs = 4000;
constexpr int kLoginMs = 6000;
constexpr int kRequestMs = 5000;

QString latin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray hexUpper(const QByteArray& bytes)
{
    return bytes.toHex().toUpper();
}

QByteArray twoHexDigits(int value)
{
    return QByteArray::number(value & 0xFF, 16).rightJustified(2, '0').toUpper();
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

RemoteCommand command(const QByteArray& bytes, RemoteCommandKind kind, qint32 value = -1)
{
    RemoteCommand c;
    c.bytes = bytes;
    c.kind = kind;
    c.value = value;
    return c;
}

} // namespace

RolandRemoteSwitcher::RolandRemoteSwitcher(SwitcherModel model, const SwitcherConnectionSettings& connection,
                                           bool followProgramInput, QObject* parent)
    : SwitcherDevice(parent)
    , model(model)
    , modelInfo(switcherModelInfo(model))
    , connection(normalizeSwitcherConnection(model, connection))
    , followProgramInput(followProgramInput)
    , sourceDecoder(model)
    , socket(new QTcpSocket(this))
    , responseTimer(new QTimer(this))
    , pollTimer(new QTimer(this))
    , reconnectTimer(new QTimer(this))
    , serialReadTimer(new QTimer(this))
{
    socket->setReadBufferSize(4096);
    // Coarse timers may fire up to 5 % early; the time-outs and the reconnect delay are bounds.
    responseTimer->setTimerType(Qt::PreciseTimer);
    reconnectTimer->setTimerType(Qt::PreciseTimer);
    responseTimer->setSingleShot(true);
    responseTimer->setInterval(kResponseMs);
    pollTimer->setInterval(followProgramInput && modelInfo.inputReceive ? 250 : 2000);
    reconnectTimer->setSingleShot(true);
    reconnectTimer->setInterval(3000);
    serialReadTimer->setInterval(10);
    connect(socket, &QTcpSocket::connected, this, &RolandRemoteSwitcher::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, [this] { handleReceivedBytes(socket->readAll()); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The peer's close is reported once, as the disconnect that follows it.
        if (error != QAbstractSocket::RemoteHostClosedError)
            failConnection(socket->errorString(), true);
    });
    connect(socket, &QTcpSocket::disconnected, this,
            [this] { failConnection(QStringLiteral("Transport disconnected."), true); });
    connect(responseTimer, &QTimer::timeout, this, &RolandRemoteSwitcher::handleResponseTimeout);
    connect(pollTimer, &QTimer::timeout, this, &RolandRemoteSwitcher::pollProgramInput);
    connect(reconnectTimer, &QTimer::timeout, this, &RolandRemoteSwitcher::startConnection);
    connect(serialReadTimer, &QTimer::timeout, this, &RolandRemoteSwitcher::readSerialPort);
}

RolandRemoteSwitcher::~RolandRemoteSwitcher()
{
    close();
}

bool RolandRemoteSwitcher::lan() const
{
    return modelInfo.defaultTransport == SwitcherTransport::Lan;
}

bool RolandRemoteSwitcher::parameterModel() const
{
    return modelInfo.sysExProgramAddress[0] != '\0';
}

bool RolandRemoteSwitcher::pairsReplies() const
{
    return model == SwitcherModel::V80Hd || model == SwitcherModel::V14K;
}

bool RolandRemoteSwitcher::isParameterRead(const RemoteCommand& c) const
{
    return c.kind == RemoteCommandKind::ProgramQuery && parameterModel();
}

QByteArray RolandRemoteSwitcher::expectedDeviceName() const
{
    return model == SwitcherModel::V1HdPlus ? QByteArray("V-1HD PLUS") : QByteArray(modelInfo.name);
}

bool RolandRemoteSwitcher::open(QString* error)
{
    close();
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (lan()) {
        if (!isUsableSwitcherAddress(connection.host))
            return refuse(QStringLiteral("Enter a valid IPv4 address."));
    }
    if (modelInfo.networkPasswordLength != 0) {
        static const QRegularExpression printable(QStringLiteral("^[ -~]+$"));
        if (connection.password.size() != modelInfo.networkPasswordLength || !printable.match(connection.password).hasMatch())
            return refuse(QStringLiteral("Enter the %1-character network password configured on the switcher.")
                              .arg(modelInfo.networkPasswordLength));
    }
    if (!lan()) {
        static const QRegularExpression com(QStringLiteral("^COM[1-9][0-9]{0,3}$"));
        if (!com.match(connection.serialPort).hasMatch())
            return refuse(QStringLiteral("Enter the RS-232 adapter's COM port (for example COM3)."));
    }
    active = true;
    startConnection();
    return true;
}

void RolandRemoteSwitcher::close()
{
    active = false;
    reconnectTimer->stop();
    clearLinkState();
}

// Everything of one connection; the transport is closed last.
void RolandRemoteSwitcher::clearLinkState()
{
    ready = false;
    authenticating = false;
    passwordSent = false;
    flowPaused = false;
    connecting = false;
    programObserved = false;
    sourceDecoder.reset();
    firmwareVersion.clear();
    responseTimer->stop();
    pollTimer->stop();
    commandQueue.clear();
    currentCommand = RemoteCommand();
    frameBuffer.clear();
    loginBuffer.clear();
    requestedProgramIndex = -1;
    lastProgramIndex = -1;
    telnetState = 0;
    telnetAnswers.reset();
    closeTransport();
}

bool RolandRemoteSwitcher::selectProgramInput(int sourceNumber, QString* error)
{
    if (!ready || sourceNumber < 1 || sourceNumber > modelInfo.inputCount) {
        if (error)
            *error = QStringLiteral("Switcher is not ready or input is out of range.");
        return false;
    }
    const int index = sourceNumber - 1;
    const QByteArray bytes = parameterModel()
        ? "DTH:" + QByteArray(modelInfo.sysExProgramAddress).toUpper() + "," + twoHexDigits(index) + ";"
        : "PGM:" + QByteArray::number(index) + ";";
    return enqueueCommand(command(bytes, RemoteCommandKind::Control, index), error);
}

bool RolandRemoteSwitcher::setFadeToBlack(bool on, QString* error)
{
    if (!ready || !modelInfo.fade) {
        if (error)
            *error = QStringLiteral("FTB is unavailable for this model or connection.");
        return false;
    }
    const QString minimum = switcherFadeFirmwareMinimum(model);
    if (!minimum.isEmpty() && firmwareNumber(firmwareVersion) < firmwareNumber(minimum)) {
        if (error)
            *error = QStringLiteral("LAN FTB requires firmware %1 or later (reported: %2).").arg(minimum, firmwareVersion);
        return false;
    }
    QByteArray bytes;
    if (switcherModelUsesLanSysEx(model))
        bytes = on ? "FTB:ON;" : "FTB:OFF;";
    else if (model == SwitcherModel::V1HdPlus)
        bytes = on ? "OFD:-63;" : "OFD:0;";
    else
        bytes = on ? "FDE:1;" : "FDE:0;";
    return enqueueCommand(command(bytes, RemoteCommandKind::Control), error);
}

QString RolandRemoteSwitcher::statusText() const
{
    return QString::fromLatin1(modelInfo.name) + QStringLiteral(" / ") + switcherTransportName(int(modelInfo.defaultTransport));
}

int RolandRemoteSwitcher::firmwareNumber(const QString& version)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = pattern.match(version);
    if (!match.hasMatch())
        return -1;
    bool majorOk = false;
    bool minorOk = false;
    const qlonglong major = match.captured(1).toLongLong(&majorOk);
    const qlonglong minor = match.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong(&minorOk);
    // A version beyond what an int holds is no version this driver can compare.
    if (!majorOk || !minorOk || major > 1000000 || minor > 1000000)
        return -1;
    return int(major * 100 + minor);
}

void RolandRemoteSwitcher::startConnection()
{
    if (!active)
        return;
    reconnectTimer->stop();
    connecting = lan();
    replyDeadline.setRemainingTime(replySilenceLimitMs);
    responseTimer->start(kResponseMs);
    if (lan()) {
        socket->connectToHost(QHostAddress(connection.host), quint16(connection.port), QIODevice::ReadWrite);
        return;
    }
    int code = 0;
    using Open = platform::SerialLink::OpenResult;
    const Open opened = serialHandle.open(platform::resolveSerialDevice(connection.serialPort), connection.baudRate, &code);
    if (opened != Open::Opened) {
        failConnection(opened == Open::OpenFailed ? QStringLiteral("Could not open RS-232 port (%1).").arg(code)
                                                  : QStringLiteral("Could not configure RS-232 (8N1)."),
                       true);
        return;
    }
    serialReadTimer->start();
    enqueueCommand(command("VER;", RemoteCommandKind::VersionQuery), nullptr);
}

void RolandRemoteSwitcher::onConnected()
{
    if (!active)
        return;
    connecting = false;
    replyDeadline.setRemainingTime(replySilenceLimitMs);
    if (modelInfo.networkPasswordLength != 0) {
        authenticating = true;
        responseTimer->start(kLoginMs);
        return;
    }
    enqueueCommand(command("VER;", RemoteCommandKind::VersionQuery), nullptr);
}

void RolandRemoteSwitcher::closeTransport()
{
    socket->abort();
    serialReadTimer->stop();
    serialHandle.close();
}

void RolandRemoteSwitcher::failConnection(const QString& detail, bool reconnect)
{
    if (!active || reconnectTimer->isActive())
        return;
    if (reconnect)
        reconnectTimer->start();
    else
        active = false;
    clearLinkState();
    const QString text = QString::fromLatin1(modelInfo.name) + QStringLiteral(": ") + detail;
    emit connectionOpened(false, text);
    emit errorOccurred(text);
}

bool RolandRemoteSwitcher::enqueueCommand(const RemoteCommand& next, QString* error)
{
    if (commandQueue.size() >= kQueueLimit) {
        const QString text = QStringLiteral("Command queue full.");
        if (error)
            *error = text;
        failConnection(text, true);
        return false;
    }
    commandQueue.append(next);
    postSendNext();
    return true;
}

void RolandRemoteSwitcher::postSendNext()
{
    QMetaObject::invokeMethod(this, [this] { sendNextCommand(); }, Qt::QueuedConnection);
}

void RolandRemoteSwitcher::sendNextCommand()
{
    if (!active || authenticating || flowPaused || currentCommand.kind != RemoteCommandKind::None
        || commandQueue.isEmpty() || reconnectTimer->isActive())
        return;
    currentCommand = commandQueue.takeFirst();
    const QByteArray frame = lan() ? currentCommand.bytes + lineEnding(false) : char(kStx) + currentCommand.bytes;
    if (!writeBytes(frame)) {
        failConnection(QStringLiteral("Command send failed."), true);
        return;
    }
    emit diagnosticEvent(QStringLiteral("TX"), latin1(currentCommand.bytes));
    responseTimer->start(kResponseMs);
}

void RolandRemoteSwitcher::completeCurrentCommand()
{
    replyDeadline.setRemainingTime(replySilenceLimitMs);
    responseTimer->stop();
    currentCommand = RemoteCommand();
    postSendNext();
}

bool RolandRemoteSwitcher::writeBytes(const QByteArray& bytes)
{
    if (lan()) {
        const SwitcherWrite written = writeWithinUnsentLimit(*socket, bytes);
        if (written == SwitcherWrite::OverLimit)
            failConnection(QStringLiteral("The switcher stopped reading: more than %1 bytes wait unsent.")
                               .arg(kSwitcherUnsentLimit),
                           true);
        return written == SwitcherWrite::Written;
    }
    int code = 0;
    return serialHandle.writeAll(bytes, kSerialWriteMs, &code);
}

QByteArray RolandRemoteSwitcher::lineEnding(bool password) const
{
    switch (model) {
    case SwitcherModel::V600Uhd: return password ? "\n" : "\r\n";
    case SwitcherModel::V80Hd:
    case SwitcherModel::Vr120Hd: return "\r\n";
    default: return "\n";
    }
}

QByteArray RolandRemoteSwitcher::programQueryCommand() const
{
    if (parameterModel())
        return "RQH:" + hexUpper(sourceDecoder.requestAddress()) + ",000001;";
    return "TLY;";
}

void RolandRemoteSwitcher::handleReceivedBytes(const QByteArray& bytes)
{
    for (const char c : bytes) {
        if (!active || reconnectTimer->isActive())
            return;
        const quint8 b = quint8(c);
        if (!lan()) {
            handleReceivedByte(b);
            continue;
        }
        TelnetReceiver telnet{telnetState, telnetVerb};
        const TelnetEvent event = telnet.feed(b);
        telnetState = telnet.state;
        telnetVerb = telnet.verb;
        if (event == TelnetEvent::Data)
            handleReceivedByte(b);
        else if (event == TelnetEvent::Option)
            answerTelnetOption(telnetVerb, b);
    }
}

void RolandRemoteSwitcher::answerTelnetOption(quint8 verb, quint8 option)
{
    // Every option is refused, once per option and direction; the switchers need none.
    const quint8 reply = telnetAnswers.answer(verb, option);
    if (reply == 0)
        return;
    const char answer[] = {char(kTelnetIac), char(reply), char(option)};
    if (!writeBytes(QByteArray(answer, 3)))
        failConnection(QStringLiteral("Telnet answer send failed."), true);
}

void RolandRemoteSwitcher::handleReceivedByte(quint8 b)
{
    if (authenticating) {
        handleLoginByte(b);
        return;
    }
    if (b == kXoff) {
        // Noise or a device that keeps pausing would otherwise hold a dead link open for ever.
        flowPaused = true;
        if (replyDeadline.hasExpired()) {
            failPausedLink();
            return;
        }
        const qint64 leftMs = std::max<qint64>(1, replyDeadline.remainingTime());
        responseTimer->start(int(std::min<qint64>(responseTimer->interval(), leftMs)));
        return;
    }
    if (b == kXon) {
        flowPaused = false;
        if (currentCommand.kind == RemoteCommandKind::None)
            responseTimer->stop();
        sendNextCommand();
        return;
    }
    if (b == kAck) {
        if (frameBuffer.isEmpty())
            handleAck();
        return;
    }
    if (b == kStx) {
        frameBuffer.clear();
        return;
    }
    if (b == ';' || b == '\r' || b == '\n') {
        if (frameBuffer.isEmpty())
            return;
        const QByteArray text = frameBuffer.trimmed();
        frameBuffer.clear();
        handleReplyFrame(text);
        return;
    }
    if (b < 0x20)
        return;
    if (frameBuffer.size() >= kFrameLimit) {
        failConnection(QStringLiteral("Response frame exceeded the limit."), true);
        return;
    }
    frameBuffer.append(char(b));
}

void RolandRemoteSwitcher::handleLoginByte(quint8 b)
{
    if (b < 0x20 && b != '\r' && b != '\n')
        return;
    loginBuffer.append(char(b));
    if (loginBuffer.size() > kLoginLimit) {
        failConnection(QStringLiteral("Authentication response exceeded the limit."), false);
        return;
    }
    const QByteArray lower = loginBuffer.toLower();
    if (lower.contains("authentication error")) {
        failConnection(QStringLiteral("Network password was rejected. Check the password and reconnect manually."), false);
        return;
    }
    if (lower.contains("wait a moment")) {
        failConnection(QStringLiteral("Device authentication lockout is active. Wait for it to clear, then reconnect manually."),
                       false);
        return;
    }
    static const QRegularExpression prompt(QStringLiteral("(?:^|[\\r\\n])(?:enter[ \\t]+)?password[ \\t]*:"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (prompt.match(QString::fromLatin1(loginBuffer)).hasMatch()) {
        if (passwordSent) {
            failConnection(QStringLiteral("Network password was rejected. Check the password and reconnect manually."), false);
            return;
        }
        passwordSent = true;
        loginBuffer.clear();
        if (!writeBytes(connection.password.toLatin1() + lineEnding(true))) {
            failConnection(QStringLiteral("Authentication send failed."), true);
            return;
        }
        emit diagnosticEvent(QStringLiteral("AUTH"), QStringLiteral("Password sent (omitted)."));
        responseTimer->start(kLoginMs);
        return;
    }
    if (!passwordSent)
        return;
    const QByteArray name = QByteArray(modelInfo.name).toLower();
    if (lower.contains("welcome to " + name + ".") || lower.contains("welcome to roland " + name + ".")) {
        acceptLogin();
        return;
    }
    if (b != ';' && b != '\r' && b != '\n')
        return;
    QByteArray line = loginBuffer.trimmed();
    if (line.endsWith(';'))
        line.chop(1);
    if (line == connection.password.toLatin1()) {
        loginBuffer.clear();
        return;
    }
    if (line.startsWith("VER:")) {
        const QList<QByteArray> fields = line.mid(4).split(',');
        if (fields.size() >= 2 && fields[0].trimmed() == QByteArray(modelInfo.name) && !fields[1].trimmed().isEmpty()) {
            acceptLogin();
            return;
        }
    }
    loginBuffer.clear();
}

void RolandRemoteSwitcher::acceptLogin()
{
    replyDeadline.setRemainingTime(replySilenceLimitMs);
    if (!authenticating || !passwordSent)
        return;
    authenticating = false;
    loginBuffer.clear();
    responseTimer->stop();
    emit diagnosticEvent(QStringLiteral("AUTH"), QStringLiteral("Authentication accepted."));
    enqueueCommand(command("VER;", RemoteCommandKind::VersionQuery), nullptr);
}

void RolandRemoteSwitcher::handleReplyFrame(const QByteArray& text)
{
    if (text == "ACK") {
        handleAck();
        return;
    }
    if (text.startsWith("ERR:")) {
        failConnection(QStringLiteral("Device rejected command: %1").arg(latin1(text.left(16))), true);
        return;
    }
    if (currentCommand.kind == RemoteCommandKind::VersionQuery && text.startsWith("VER:")) {
        const QList<QByteArray> fields = text.mid(4).split(',');
        if (fields[0].trimmed() != expectedDeviceName()) {
            failConnection(QStringLiteral("Connected device does not match the selected model."), true);
            return;
        }
        firmwareVersion = fields.size() > 1 ? latin1(fields[1]).trimmed() : QString();
        currentCommand.reply = text;
        finishQueryReply();
        return;
    }
    if (isParameterRead(currentCommand)) {
        const QByteArray prefix = "DTH:" + currentCommand.bytes.mid(4, 6).toUpper() + ",";
        if (!text.toUpper().startsWith(prefix))
            return;
        const QByteArray value = text.mid(prefix.size());
        if (value.size() != 2 || !isHexDigit(value[0]) || !isHexDigit(value[1])) {
            failConnection(QStringLiteral("Invalid parameter response."), true);
            return;
        }
        currentCommand.reply = value;
        emit diagnosticEvent(QStringLiteral("RX"), latin1(text));
        finishQueryReply();
        return;
    }
    if (currentCommand.kind == RemoteCommandKind::ProgramQuery && text.startsWith("TLY:")) {
        const QList<QByteArray> fields = text.mid(4).split(',');
        if (fields.size() != 4) {
            failConnection(QStringLiteral("Invalid tally response."), true);
            return;
        }
        bool anyOnProgram = false;
        for (const QByteArray& field : fields) {
            if (field.size() != 1 || field[0] < '0' || field[0] > '2') {
                failConnection(QStringLiteral("Invalid tally value."), true);
                return;
            }
            anyOnProgram = anyOnProgram || field == "1";
        }
        const int configured = connection.sourceNumber - 1;
        const int index = configured < fields.size() && fields[configured] == "1" ? configured : -1;
        emit diagnosticEvent(QStringLiteral("RX"), latin1(text));
        if (ready && !anyOnProgram)
            completeCurrentCommand();
        else
            reportProgramIndex(index);
    }
}

void RolandRemoteSwitcher::handleAck()
{
    if (flowPaused && replyDeadline.hasExpired()) {
        failPausedLink();
        return;
    }
    const bool query = currentCommand.kind == RemoteCommandKind::VersionQuery || isParameterRead(currentCommand);
    if (pairsReplies() && query) {
        currentCommand.acknowledged = true;
        if (!currentCommand.reply.isEmpty())
            finishQueryReply();
        return;
    }
    if (currentCommand.kind != RemoteCommandKind::Control)
        return;
    emit diagnosticEvent(QStringLiteral("RX"), QStringLiteral("ACK"));
    const int value = currentCommand.value;
    if (value >= 0) {
        lastProgramIndex = value;
        requestedProgramIndex = value + 1 == connection.sourceNumber ? value : -1;
        requestDeadline.setRemainingTime(kRequestMs);
    }
    completeCurrentCommand();
}

void RolandRemoteSwitcher::finishQueryReply()
{
    if (pairsReplies() && !currentCommand.acknowledged)
        return;
    if (isParameterRead(currentCommand)) {
        handleProgramSourceValue(currentCommand.reply.toInt(nullptr, 16));
        return;
    }
    emit diagnosticEvent(QStringLiteral("VERSION"), latin1(currentCommand.reply.left(100)));
    completeCurrentCommand();
    if (modelInfo.inputReceive) {
        sourceDecoder.reset();
        enqueueCommand(command(programQueryCommand(), RemoteCommandKind::ProgramQuery), nullptr);
    } else {
        becomeReady();
    }
}

void RolandRemoteSwitcher::handleProgramSourceValue(int value)
{
    const int result = sourceDecoder.decode(value);
    completeCurrentCommand();
    if (result == 0)
        failConnection(QStringLiteral("Invalid PGM source or INPUT assignment response."), true);
    else if (result == 1)
        enqueueCommand(command(programQueryCommand(), RemoteCommandKind::ProgramQuery), nullptr);
    else
        reportProgramIndex(sourceDecoder.resolvedInput + 1 == connection.sourceNumber ? sourceDecoder.resolvedInput : -1);
}

void RolandRemoteSwitcher::reportProgramIndex(int index)
{
    if (index < -1 || index > modelInfo.maxSourceValue) {
        failConnection(QStringLiteral("Invalid input response."), true);
        return;
    }
    const bool answersQuery = currentCommand.kind == RemoteCommandKind::ProgramQuery;
    if (requestedProgramIndex >= 0) {
        if (index == requestedProgramIndex) {
            requestedProgramIndex = -1;
        } else if (requestDeadline.hasExpired()) {
            requestedProgramIndex = -1;
            emit diagnosticEvent(QStringLiteral("OBSERVATION"),
                                 QStringLiteral("Requested input was not observed before another source became active."));
        }
    }
    // The first reading of a connection always counts, even when it shows another source (-1,
    // the index's initial value): it completes the identification.
    if (requestedProgramIndex >= 0 || (index == lastProgramIndex && programObserved)) {
        if (answersQuery)
            completeCurrentCommand();
        return;
    }
    const bool observedBefore = programObserved;
    programObserved = true;
    const int previous = lastProgramIndex;
    lastProgramIndex = index;
    if (answersQuery)
        completeCurrentCommand();
    becomeReady();
    if (observedBefore && followProgramInput && previous != index)
        emit programInputChanged(index + 1);
}

void RolandRemoteSwitcher::becomeReady()
{
    if (ready)
        return;
    ready = true;
    pollTimer->start();
    emit connectionOpened(true, statusText());
}

void RolandRemoteSwitcher::pollProgramInput()
{
    if (!ready || currentCommand.kind != RemoteCommandKind::None || !commandQueue.isEmpty())
        return;
    if (modelInfo.inputReceive) {
        sourceDecoder.reset();
        enqueueCommand(command(programQueryCommand(), RemoteCommandKind::ProgramQuery), nullptr);
    } else {
        enqueueCommand(command("VER;", RemoteCommandKind::VersionQuery), nullptr);
    }
}

void RolandRemoteSwitcher::handleResponseTimeout()
{
    if (connecting) {
        failConnection(QStringLiteral("TCP connection timed out."), true);
        return;
    }
    if (authenticating) {
        if (passwordSent)
            failConnection(QStringLiteral("No authentication result after sending the password. Check the password and reconnect manually."),
                           false);
        else
            failConnection(QStringLiteral("No authentication prompt received. Another controller may hold the LAN session."), true);
        return;
    }
    if (flowPaused && replyDeadline.hasExpired()) {
        failPausedLink();
        return;
    }
    const bool query = currentCommand.kind == RemoteCommandKind::VersionQuery || isParameterRead(currentCommand);
    if (model == SwitcherModel::V80Hd && !flowPaused && query && currentCommand.reply.isEmpty()
        && !currentCommand.acknowledged && currentCommand.retries++ == 0) {
        if (!writeBytes(currentCommand.bytes + lineEnding(false))) {
            failConnection(QStringLiteral("Read retry send failed."), true);
            return;
        }
        emit diagnosticEvent(QStringLiteral("RETRY"), latin1(currentCommand.bytes));
        responseTimer->start(kResponseMs);
        return;
    }
    if (currentCommand.kind != RemoteCommandKind::None)
        failConnection(QStringLiteral("No response to %1").arg(latin1(currentCommand.bytes)), true);
    else
        failConnection(QStringLiteral("Transport response timed out."), true);
}

void RolandRemoteSwitcher::failPausedLink()
{
    failConnection(QStringLiteral("No valid reply for %1 s while the device paused the link.").arg(replySilenceLimitMs / 1000),
                   true);
}

void RolandRemoteSwitcher::readSerialPort()
{
    if (!serialHandle.isOpen())
        return;
    QByteArray bytes;
    int code = 0;
    if (!serialHandle.readAvailable(bytes, kSerialReadLimit, &code)) {
        failConnection(QStringLiteral("RS-232 read failed (%1).").arg(code), true);
        return;
    }
    if (!bytes.isEmpty())
        handleReceivedBytes(bytes);
}

} // namespace plovis
