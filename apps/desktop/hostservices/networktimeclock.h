#pragma once

// A wall clock that follows a network time server over SNTP instead of the computer clock.
//
// Owner and thread: created on the GUI thread (the playlist panel makes one as its child) and
// used only there; the socket, the three timers and the host lookup result all arrive through
// that thread's event loop. It synchronises right after construction, every 30 minutes and on
// `synchronize` (the controller also asks after a resume from sleep). After a success it answers
// from the corrected reference time plus the time elapsed on the boot-time clock, which keeps
// counting while the computer sleeps, so neither later changes of the computer clock nor a
// suspend move it; a failed synchronisation never changes the time it reports. Replies are
// checked strictly (sender address and port, server mode, version, stratum, echoed originate,
// sane times, round-trip delay) and anything else is dropped silently: a forged or stale
// datagram never moves the clock. The request's transmit time carries random bits below the
// millisecond, so an off-path sender cannot guess the originate a reply must echo. A time before
// the program's build date is refused; one more than a day from the computer clock is taken only
// when a second request gets an agreeing reply. Every applied offset is logged (the clock drives
// timed macros).
//
// Test seam: the environment variable ORVANE_NTP_SERVER, read by the constructor without a host.
// "off" (or an empty value) turns the network off (no socket, no lookup; every synchronisation
// fails at once); "host", "host:port", "[IPv6]:port" name the server. A value that cannot be read
// also means off, so a mistyped test setting never reaches the public default server.

#include "hostservices/networktimesource.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <functional>
#include <optional>

class QHostInfo;
class QTimer;
class QUdpSocket;

namespace plovis {

// The server the default constructor uses, read from ORVANE_NTP_SERVER (see above).
struct NetworkTimeServer {
    bool networkOff = false;
    QString host;
    quint16 port = 123;
};
NetworkTimeServer networkTimeServerFromText(const QString& text);
NetworkTimeServer defaultNetworkTimeServer();

// The addresses of a lookup in the order they are tried: every IPv4 address, then every IPv6
// address, each in the order given, an address given twice kept once.
QList<QHostAddress> orderNetworkTimeAddresses(const QList<QHostAddress>& lookedUp);

class NetworkTimeClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int kResyncIntervalMs = 1800000;
    static constexpr int kRequestTimeoutMs = 1600;
    static constexpr int kSynchronizationDeadlineMs = 8000;
    static constexpr quint16 kDefaultPort = 123;
    // Requests for a second reply within one synchronisation before the address is given up.
    static constexpr int kMaxConfirmationRequests = 3;
    // Datagrams read per turn of the event loop.
    static constexpr int kMaxDatagramsPerRead = 32;
    static QString defaultServerHost();

    NetworkTimeClock(const QString& host, quint16 port, QObject* parent = nullptr);
    NetworkTimeClock(const QString& host, quint16 port, NetworkTimeSource source, QObject* parent = nullptr);
    // The default server and port 123, or what ORVANE_NTP_SERVER names.
    explicit NetworkTimeClock(QObject* parent = nullptr);
    ~NetworkTimeClock() override;

    // Network time after a success, the computer's UTC time before; in the clock's zone.
    QDateTime currentDateTime() const;
    // An invalid zone selects the system time zone, or UTC when the system's zone is unknown to
    // Qt. No signal.
    void setTimeZone(const QTimeZone& zone);
    QTimeZone timeZone() const { return m_timeZone; }
    // True once any synchronisation has succeeded; never reset.
    bool isSynchronized() const { return m_synchronized; }
    bool isSynchronizing() const { return m_synchronizing; }
    // False when the network is turned off through the test seam.
    bool isNetworkEnabled() const { return m_networkEnabled; }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

public slots:
    // Starts a synchronisation; ignored while one is in progress.
    void synchronize();

signals:
    void networkSynchronizationChanged(bool synchronized);
    void synchronizationStarted();
    void synchronizationFinished(bool succeeded);

private:
    NetworkTimeClock(const NetworkTimeServer& server, NetworkTimeSource source, QObject* parent);
    void handleLookup(const QHostInfo& info);
    void sendNextRequest();
    void handleRequestTimeout();
    void readResponses();
    bool sendRequestToTarget();
    // A checked corrected time: taken, or held until a second reply agrees (true: this request is
    // done with), or refused (false: the request stays outstanding).
    bool considerCorrectedTime(std::int64_t correctedUnixMs, std::int64_t t4, double delayMs);
    bool isFromTarget(const QHostAddress& sender, int senderPort) const;
    void finishSucceeded(std::int64_t correctedUnixMs);
    void finishFailed();
    void stopExchange();

    QTimeZone m_timeZone;
    QString m_host;
    quint16 m_port = kDefaultPort;
    QUdpSocket* m_socket = nullptr;
    QTimer* m_resyncTimer = nullptr;
    QTimer* m_requestTimer = nullptr;
    QTimer* m_deadlineTimer = nullptr;
    QList<QHostAddress> m_addresses;
    qint64 m_addressIndex = -1;
    QHostAddress m_targetAddress;
    QByteArray m_sentTransmitBytes;
    std::int64_t m_t1UnixMs = 0;
    int m_lookupId = -1;
    bool m_synchronizing = false;
    bool m_synchronized = false;
    std::int64_t m_referenceUnixMs = 0;    // corrected time at the last success
    std::int64_t m_referenceBootTimeMs = 0;
    bool m_referenceValid = false;         // the elapsed timer runs
    bool m_networkEnabled = true;
    // The offset of a reply far from the computer clock, waiting for a second one that agrees.
    std::optional<std::int64_t> m_unconfirmedOffsetMs;
    int m_confirmationRequests = 0;
    NetworkTimeSource m_source;
};

} // namespace plovis
