/*
 * Keeps a clock from an SNTP server while leaving the computer's own clock alone. synchronize(),
 * run by timer or by call, resolves the host and tries its addresses in turn, with a timer for
 * each request and one deadline over the whole exchange. Replies pass through readResponses() and
 * considerCorrectedTime(), and the exchange ends in finishSucceeded() or finishFailed(), with
 * m_synchronizing marking it as running in between. Success stores the corrected time together
 * with the boot time of that moment, and currentDateTime() counts on from this pair; a failure
 * leaves the previous pair in force.
 */
#include "networktimeclock.h"

#include "sntppacket.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <cstdlib>

Q_LOGGING_CATEGORY(lcNetworkTime, "plovis.networktime")

namespace plovis {
namespace {

constexpr const char* kServerVariable = "ORVANE_NTP_SERVER";

// Port 0 and values above 65535 are refused before the cast, which would otherwise wrap 65536 to
// 0.
std::optional<quint16> parsePort(QStringView text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return static_cast<quint16>(port);
}

// Qt has no zone for a TZ it cannot read (an unknown zone name, a missing zone file), while the C
// library keeps local time on UTC for it; a clock without a zone would answer no time at all.
QTimeZone machineTimeZone()
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone.isValid() ? zone : QTimeZone::utc();
}

NetworkTimeServer networkOff()
{
    NetworkTimeServer server;
    server.networkOff = true;
    return server;
}

} // namespace

// A bad port or address turns the network off as a whole instead of falling back to part of the
// text. Text without a port leaves server.port as NetworkTimeServer initialises it.
NetworkTimeServer networkTimeServerFromText(const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty() || value.compare(QLatin1StringView("off"), Qt::CaseInsensitive) == 0)
        return networkOff();
    NetworkTimeServer server;
    if (value.startsWith(u'[')) {
        // "[IPv6]" or "[IPv6]:port"
        const qsizetype close = value.indexOf(u']');
        if (close < 0)
            return networkOff();
        // For "[::1]:1123" close is 4, so the host is the three characters "::1" and rest is
        // ":1123".
        server.host = value.mid(1, close - 1);
        const QStringView rest = QStringView(value).mid(close + 1);
        if (!rest.isEmpty()) {
            const auto port = rest.startsWith(u':') ? parsePort(rest.mid(1)) : std::nullopt;
            if (!port)
                return networkOff();
            server.port = *port;
        }
        // Brackets are for IPv6 only: "[]", a bracketed name and a bracketed IPv4 address all end
        // here.
        if (QHostAddress(server.host).protocol() != QAbstractSocket::IPv6Protocol)
            return networkOff();
        return server;
    }
    const qsizetype colon = value.indexOf(u':');
    // A second colon rules out host:port, so "fe80::1:1123" is read as one address; giving a port
    // with IPv6 takes the bracketed form.
    if (colon >= 0 && value.indexOf(u':', colon + 1) >= 0) {
        // A bare IPv6 literal: no port in it.
        if (QHostAddress(value).protocol() != QAbstractSocket::IPv6Protocol)
            return networkOff();
        server.host = value;
        return server;
    }
    server.host = colon >= 0 ? value.left(colon) : value;
    if (colon >= 0) {
        const auto port = parsePort(QStringView(value).mid(colon + 1));
        if (!port)
            return networkOff();
        server.port = *port;
    }
    // ":1123" gets this far with a valid port but no host.
    if (server.host.isEmpty())
        return networkOff();
    return server;
}

NetworkTimeServer defaultNetworkTimeServer()
{
    // A variable that is set but empty does not select the default server: it turns the network
    // off, with the warning below.
    if (!qEnvironmentVariableIsSet(kServerVariable)) {
        NetworkTimeServer server;
        server.host = NetworkTimeClock::defaultServerHost();
        server.port = NetworkTimeClock::kDefaultPort;
        return server;
    }
    const QString text = qEnvironmentVariable(kServerVariable);
    NetworkTimeServer server = networkTimeServerFromText(text);
    if (server.networkOff && text.trimmed().compare(QLatin1StringView("off"), Qt::CaseInsensitive) != 0)
        qCWarning(lcNetworkTime) << "Cannot read" << kServerVariable << "- network time is off";
    return server;
}

// IPv4 comes first, and the lookup's order is kept within each family: v6a, v4b, v4b, v4c becomes
// v4b, v4c, v6a. Duplicates go, so a silent address costs its request timeout only once. The
// result may be empty, which handleLookup() treats as a failure.
QList<QHostAddress> orderNetworkTimeAddresses(const QList<QHostAddress>& lookedUp)
{
    QList<QHostAddress> ordered;
    for (const auto protocol : {QAbstractSocket::IPv4Protocol, QAbstractSocket::IPv6Protocol}) {
        for (const QHostAddress& address : lookedUp) {
            if (address.protocol() == protocol && !ordered.contains(address))
                ordered.append(address);
        }
    }
    return ordered;
}

QString NetworkTimeClock::defaultServerHost()
{
    return QStringLiteral("pool.ntp.org");
}

NetworkTimeClock::NetworkTimeClock(const QString& host, quint16 port, QObject* parent)
    : NetworkTimeClock(host, port, NetworkTimeSource::system(), parent)
{
}

NetworkTimeClock::NetworkTimeClock(const QString& host, quint16 port, NetworkTimeSource source, QObject* parent)
    : NetworkTimeClock(NetworkTimeServer{false, host, port}, std::move(source), parent)
{
}

NetworkTimeClock::NetworkTimeClock(QObject* parent)
    : NetworkTimeClock(defaultNetworkTimeServer(), NetworkTimeSource::system(), parent)
{
}

NetworkTimeClock::NetworkTimeClock(const NetworkTimeServer& server, NetworkTimeSource source, QObject* parent)
    : QObject(parent)
    , m_timeZone(machineTimeZone())
    , m_host(server.host)
    , m_port(server.port)
    , m_networkEnabled(!server.networkOff)
    , m_source(std::move(source))
{
    m_socket = new QUdpSocket(this);
    m_resyncTimer = new QTimer(this);
    m_requestTimer = new QTimer(this);
    m_deadlineTimer = new QTimer(this);
    // These two are armed anew for each request and each exchange, while the resync timer repeats
    // and so also retries after a failure.
    m_requestTimer->setSingleShot(true);
    m_deadlineTimer->setSingleShot(true);
    connect(m_resyncTimer, &QTimer::timeout, this, &NetworkTimeClock::synchronize);
    connect(m_requestTimer, &QTimer::timeout, this, &NetworkTimeClock::handleRequestTimeout);
    connect(m_deadlineTimer, &QTimer::timeout, this, &NetworkTimeClock::finishFailed);
    connect(m_socket, &QUdpSocket::readyRead, this, &NetworkTimeClock::readResponses);
    m_resyncTimer->start(kResyncIntervalMs);
    // The first exchange waits for the event loop, which lets the creator connect to the signals
    // before synchronizationStarted is emitted.
    QTimer::singleShot(0, this, &NetworkTimeClock::synchronize);
}

NetworkTimeClock::~NetworkTimeClock()
{
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(m_lookupId);
}

// Once there is a reference, time advances with bootTimeMs, so later jumps of unixMs do not move
// it. A reference of 1000000 taken at boot time 5000 gives 1003000 at boot time 8000. Until the
// first success the answer is the computer clock.
QDateTime NetworkTimeClock::currentDateTime() const
{
    const std::int64_t nowMs = m_referenceValid
        ? m_referenceUnixMs + (m_source.bootTimeMs() - m_referenceBootTimeMs)
        : m_source.unixMs();
    return QDateTime::fromMSecsSinceEpoch(nowMs, QTimeZone::utc()).toTimeZone(m_timeZone);
}

void NetworkTimeClock::setTimeZone(const QTimeZone& zone)
{
    m_timeZone = zone.isValid() ? zone : machineTimeZone();
}

void NetworkTimeClock::synchronize()
{
    // A call during a running exchange is dropped, so the resync timer cannot restart one halfway.
    if (m_synchronizing)
        return;
    m_synchronizing = true;
    m_addresses.clear();
    m_addressIndex = -1;
    m_targetAddress.clear();
    m_sentTransmitBytes.clear();
    m_unconfirmedOffsetMs.reset();
    m_confirmationRequests = 0;
    m_socket->close();
    // Started before the lookup, so that a slow name resolution counts towards the deadline too.
    m_deadlineTimer->start(kSynchronizationDeadlineMs);
    emit synchronizationStarted();
    if (!m_synchronizing)
        return; // a receiver ended it
    // With the network off, listeners still get the usual pair of signals, started and then
    // finished with false.
    if (!m_networkEnabled) {
        finishFailed();
        return;
    }
    const QHostAddress literal(m_host);
    if (literal.protocol() == QAbstractSocket::IPv4Protocol || literal.protocol() == QAbstractSocket::IPv6Protocol) {
        m_addresses.append(literal);
        sendNextRequest();
        return;
    }
    m_lookupId = QHostInfo::lookupHost(m_host, this, &NetworkTimeClock::handleLookup);
}

void NetworkTimeClock::handleLookup(const QHostInfo& info)
{
    // Cleared first, so that finishFailed() does not try to abort a lookup that has already ended.
    m_lookupId = -1;
    if (!m_synchronizing || info.error() != QHostInfo::NoError) {
        finishFailed();
        return;
    }
    m_addresses = orderNetworkTimeAddresses(info.addresses());
    if (m_addresses.isEmpty())
        finishFailed();
    else
        sendNextRequest();
}

void NetworkTimeClock::sendNextRequest()
{
    // A send that fails moves on to the next address at once; a loop, not recursion, so a long
    // address list cannot deepen the stack.
    for (;;) {
        m_requestTimer->stop();
        // The index starts at -1, so the first call takes address 0; running past the end of the
        // list is what fails the exchange.
        ++m_addressIndex;
        if (!m_synchronizing || m_addressIndex >= m_addresses.size()) {
            finishFailed();
            return;
        }
        m_targetAddress = m_addresses.at(m_addressIndex);
        // An offset awaiting confirmation belongs to one address; keeping it would let a different
        // server confirm it.
        m_unconfirmedOffsetMs.reset();
        m_confirmationRequests = 0;
        if (sendRequestToTarget())
            return;
    }
}

// Serves both the first request to an address and the confirmations, so it leaves the address
// index alone. It overwrites m_t1UnixMs and m_sentTransmitBytes, which means replies are checked
// against the newest request only.
bool NetworkTimeClock::sendRequestToTarget()
{
    m_requestTimer->stop();
    m_t1UnixMs = m_source.unixMs();
    const QByteArray request =
        sntp::buildClientRequest(m_t1UnixMs, m_source.randomBits ? m_source.randomBits() : 0U);
    m_sentTransmitBytes = request.mid(sntp::kTransmitOffset, sntp::kTimestampSize);
    if (m_socket->writeDatagram(request, m_targetAddress, m_port) != sntp::kPacketSize)
        return false;
    m_requestTimer->start(kRequestTimeoutMs);
    return true;
}

void NetworkTimeClock::handleRequestTimeout()
{
    if (m_synchronizing)
        sendNextRequest();
}

// The tolerant comparison matches an IPv4 target with a sender reported in IPv4-mapped IPv6 form,
// as a dual-stack socket does.
bool NetworkTimeClock::isFromTarget(const QHostAddress& sender, int senderPort) const
{
    return sender.isEqual(m_targetAddress, QHostAddress::TolerantConversion) && senderPort == m_port;
}

void NetworkTimeClock::readResponses()
{
    // Anyone can aim datagrams at this port faster than they are read; draining them all in one
    // go would hold the GUI thread (and the request and deadline timers) for as long as the flood
    // lasts. The socket notifies again for what is left.
    for (int read = 0; read < kMaxDatagramsPerRead && m_socket->hasPendingDatagrams(); ++read) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        // A rejected datagram is skipped without ending the exchange, so a stray one cannot
        // displace the real reply behind it, but it still counts towards the limit.
        if (!datagram.isValid() || !m_synchronizing)
            continue;
        if (!isFromTarget(datagram.senderAddress(), datagram.senderPort()))
            continue;
        const QByteArray reply = datagram.data();
        if (!sntp::isAcceptableReplyHeader(reply, m_sentTransmitBytes))
            continue;
        const std::int64_t t4 = m_source.unixMs();
        const double t2 = sntp::readNtpTimestampMs(reply, sntp::kReceiveOffset);
        const double t3 = sntp::readNtpTimestampMs(reply, sntp::kTransmitOffset);
        const auto corrected = sntp::correctedUnixMs(m_t1UnixMs, t2, t3, t4);
        if (!corrected)
            continue;
        // The delay leaves out the server's own processing time: t1 1000, t4 1080 and t3 - t2 of
        // 20 give 60 ms.
        if (considerCorrectedTime(*corrected, t4, double(t4 - m_t1UnixMs) - (t3 - t2)))
            return;
    }
}

// Returns true when the exchange has ended or moved on to another request, so the caller must stop
// reading with the old timestamps; false means the same request is still waiting for a reply.
bool NetworkTimeClock::considerCorrectedTime(std::int64_t correctedUnixMs, std::int64_t t4, double delayMs)
{
    const QString server = m_targetAddress.toString();
    if (correctedUnixMs < m_source.earliestUnixMs) {
        qCWarning(lcNetworkTime).noquote()
            << "NTP reply from" << server << "refused: its time"
            << QDateTime::fromMSecsSinceEpoch(correctedUnixMs, QTimeZone::utc()).toString(Qt::ISODateWithMs)
            << "is before this program was built";
        return false; // the request stays outstanding until its timer moves on
    }
    const std::int64_t offsetMs = correctedUnixMs - t4;
    // A small offset is applied at once, a large one only when the next large one from the same
    // address agrees. Offsets are compared instead of times because time passes between replies:
    // 7200000 and 7200040 differ by just 40 ms however far apart they arrive.
    if (std::llabs(offsetMs) > sntp::kMaxUnconfirmedOffsetMs) {
        const bool agrees = m_unconfirmedOffsetMs
            && std::llabs(offsetMs - *m_unconfirmedOffsetMs) <= sntp::kAgreeingOffsetMs;
        if (!agrees) {
            // The newest offset replaces the older one, so each comparison is with the large reply
            // just before. An address gets at most kMaxConfirmationRequests + 1 such replies
            // before the next one is tried.
            m_unconfirmedOffsetMs = offsetMs;
            if (m_confirmationRequests >= kMaxConfirmationRequests) {
                qCWarning(lcNetworkTime).noquote() << "NTP replies from" << server << "disagree; trying the next address";
                sendNextRequest();
                return true;
            }
            ++m_confirmationRequests;
            qCInfo(lcNetworkTime).noquote() << "NTP reply from" << server << "is" << offsetMs / 1000
                                            << "s from the computer clock; asking again to confirm it";
            if (!sendRequestToTarget())
                sendNextRequest();
            return true;
        }
    }
    qCInfo(lcNetworkTime).noquote() << "NTP applied offset" << QStringLiteral("%1%2").arg(offsetMs > 0 ? "+" : "").arg(offsetMs)
                                    << "ms from" << server << "(round trip" << QString::number(delayMs, 'f', 1) << "ms)";
    finishSucceeded(correctedUnixMs);
    return true;
}

// Both endings run this before they emit, so a receiver that calls synchronize() from
// synchronizationFinished is not turned away. Closing the socket also drops datagrams still
// queued; the next send binds it again.
void NetworkTimeClock::stopExchange()
{
    m_requestTimer->stop();
    m_deadlineTimer->stop();
    m_socket->close();
    m_synchronizing = false;
}

void NetworkTimeClock::finishSucceeded(std::int64_t correctedUnixMs)
{
    stopExchange();
    // The corrected time and the boot time form a pair and must be replaced together, or
    // currentDateTime() would add the wrong elapsed time.
    m_referenceUnixMs = correctedUnixMs;
    m_referenceBootTimeMs = m_source.bootTimeMs();
    m_referenceValid = true;
    // Announced on the first success only; a later failure does not reset m_synchronized.
    if (!m_synchronized) {
        m_synchronized = true;
        emit networkSynchronizationChanged(true);
    }
    emit synchronizationFinished(true);
}

void NetworkTimeClock::finishFailed()
{
    if (!m_synchronizing)
        return;
    // The deadline can expire during the lookup; without the abort its late result could land in
    // the following exchange.
    if (m_lookupId != -1) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
    }
    stopExchange();
    emit synchronizationFinished(false);
}

} // namespace plovis
