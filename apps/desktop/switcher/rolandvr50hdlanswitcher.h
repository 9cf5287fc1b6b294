#pragma once

// The VR-50HD MK II over its Telnet-style LAN port: one TCP connection, the Telnet option
// negotiation answered (suppress-go-ahead accepted, everything else refused), "VER;" to identify
// the device, "QPG;" to read and poll the program input, "PGM:n;" and "FDE:1;"/"FDE:0;" as
// commands acknowledged by ACK. One command is outstanding at a time. Any failure drops the link,
// is reported as connectionOpened(false, text) then errorOccurred(text), and a new connection is
// tried 3000 ms later while the driver stays open. Lives in the switcher worker thread.
//
// The device takes no password; what it sends and receives is in the clear, so the switcher
// belongs on a control network.

#include "switcher/switcherdevice.h"
#include "switcher/switcherlan.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

#include <functional>

class QTcpSocket;
class QTimer;

namespace plovis {

enum class Vr50HdCommandKind : qint32 { None = 0, VersionQuery = 1, ProgramQuery = 2, Control = 3 };

struct Vr50HdCommand
{
    QByteArray bytes;
    Vr50HdCommandKind kind = Vr50HdCommandKind::None;
    qint32 value = -1;
};

class RolandVr50HdLanSwitcher final : public SwitcherDevice
{
public:
    RolandVr50HdLanSwitcher(const QString& host, qint32 port, bool followProgramInput, QObject* parent = nullptr);
    ~RolandVr50HdLanSwitcher() override;

    bool open(QString* error) override;
    bool opensAsynchronously() const override { return true; }
    void close() override;
    bool selectProgramInput(int sourceNumber, QString* error) override;
    bool setFadeToBlack(bool on, QString* error) override;
    QString statusText() const override;

    // Diagnostics text of raw bytes: printable ASCII as is, every other byte "<XX>".
    static QString printableBytes(const QByteArray& bytes);
    // printableBytes with the host and dotted quads omitted, cut to n, a trailing number hidden.
    static QString maskedForDiagnostics(const QByteArray& bytes, int n, const QString& host);

    // Milliseconds of a monotonic clock for the 5000 ms a requested input is waited for; empty
    // restores the real one. Called on the driver's thread.
    void setClockForTesting(std::function<qint64()> clock);

private:
    void startConnection();
    void onConnected();
    void sendVersionQuery();
    void pollProgramInput();
    void readSocket();
    void feedTelnet(char byte);
    void answerTelnetOption(quint8 verb, quint8 option);
    void handleReceivedByte(char byte);
    qint64 now() const;
    void handleReplyFrame(const QByteArray& text, quint64 serial, bool duringInit);
    void handleProgramReply(const QByteArray& text, quint64 serial);
    bool enqueueCommand(const Vr50HdCommand& command, QString* error);
    void postSendNext();
    void sendNextCommand();
    void writeCurrentCommand();
    void completeCurrentCommand();
    void handlePhaseTimeout();
    bool writeOrFail(const QByteArray& bytes, const QString& shortText);
    void countWrittenBytes(qint64 count);
    void failConnection(const QString& detail);
    bool isInitializationQuery() const;
    void reportInitialReceive();
    QString linkSummary() const;
    void clearLinkState();
    bool linkLive() const;

    QString host;
    quint16 port = 0;
    bool portValid = false;
    bool followProgramInput = false;
    QTcpSocket* socket = nullptr;
    QTimer* phaseTimer = nullptr;
    QTimer* pollTimer = nullptr;
    QTimer* reconnectTimer = nullptr;
    QTimer* settleTimer = nullptr;
    QList<Vr50HdCommand> commandQueue;
    Vr50HdCommand currentCommand;
    QByteArray frameBuffer;
    bool frameOpen = false;
    quint64 commandsSent = 0;
    quint64 frameSerial = 0;
    bool frameDuringInit = false;
    qint32 telnetState = 0;
    quint8 telnetVerb = 0;
    TelnetOptionAnswers telnetAnswers{3}; // suppress go-ahead
    bool active = false;
    bool ready = false;
    bool chunkDuringInit = false;
    bool connecting = false;
    bool crlfFraming = false;
    qint32 versionAttempts = 0;
    QDeadlineTimer initDeadline;
    quint64 rxBytes = 0;
    quint64 txBytes = 0;
    qint32 telnetOptionCount = 0;
    qint32 ackCount = 0;
    qint32 ignoredFrameCount = 0;
    QByteArray initialReceive;
    quint64 initialReceiveReported = 0;
    qint32 txWrittenReports = 0;
    qint32 lastProgramIndex = -1;
    qint32 requestedProgramIndex = -1;
    qint64 requestDeadlineMs = 0;  // now() by which the requested input must show
    std::function<qint64()> clock;
};

} // namespace plovis
