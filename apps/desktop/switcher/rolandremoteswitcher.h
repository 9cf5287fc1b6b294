#pragma once

// The Roland switchers driven by text commands: V-600UHD, V-160HD, V-80HD, V-1-4K, VR-6HD and
// VR-120HD over one TCP connection with the switcher's network password, and the V-1HD+ over
// RS-232. "VER;" identifies the device; the program input is polled ("TLY;", or "RQH:" reads of
// the parameter memory resolved by SwitcherProgramSourceDecoder); "PGM:"/"DTH:" select and
// "FTB:"/"OFD:"/"FDE:" fade, each acknowledged by ACK. One command is outstanding and at most 32
// wait. Every failure drops the link, is reported once, and a new connection follows 3000 ms
// later unless the failure needs the operator (a refused password, a lockout). Everything the
// model decides comes from its row of the model table. Lives in the switcher worker thread.
//
// The password travels in the clear, as the switchers' protocol has it; it never appears in a
// diagnostic or an error text.

#include "platform/serial/seriallink.h"
#include "switcher/switcherdevice.h"
#include "switcher/switcherlan.h"
#include "switcher/switchermodels.h"
#include "switcher/switcherprogramsourcedecoder.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>

class QTcpSocket;
class QTimer;

namespace plovis {

enum class RemoteCommandKind : qint32 { None = 0, VersionQuery = 1, ProgramQuery = 2, Control = 3 };

struct RemoteCommand
{
    QByteArray bytes; // as sent, ";" included, without STX and line end
    RemoteCommandKind kind = RemoteCommandKind::None;
    qint32 value = -1;
    QByteArray reply;
    bool acknowledged = false;
    qint32 retries = 0;
};

class RolandRemoteSwitcher final : public SwitcherDevice
{
public:
    RolandRemoteSwitcher(SwitcherModel model, const SwitcherConnectionSettings& connection, bool followProgramInput,
                         QObject* parent = nullptr);
    ~RolandRemoteSwitcher() override;

    bool open(QString* error) override;
    bool opensAsynchronously() const override { return true; }
    void close() override;
    bool selectProgramInput(int sourceNumber, QString* error) override;
    bool setFadeToBlack(bool active, QString* error) override;
    QString statusText() const override;

    // "3.30" and "3.3" give 330, "1.10" 110, "10.2" 1020; a text that is no version gives -1.
    static int firmwareNumber(const QString& version);
    // The receive path without a peer, for the fuzz target: the TCP connect as if completed, and
    // bytes as if read from the socket.
    void connectedForTesting() { onConnected(); }
    void receiveForTesting(const QByteArray& bytes) { handleReceivedBytes(bytes); }
    // How long XOFF may hold the link without a finished reply (30 s).
    void setReplySilenceLimitForTesting(int ms) { replySilenceLimitMs = ms; }

private:
    bool lan() const;
    bool parameterModel() const;
    void startConnection();
    void onConnected();
    void closeTransport();
    void failConnection(const QString& detail, bool reconnect);
    void clearLinkState();
    bool enqueueCommand(const RemoteCommand& command, QString* error);
    void postSendNext();
    void sendNextCommand();
    void completeCurrentCommand();
    void handleReceivedBytes(const QByteArray& bytes);
    void handleReceivedByte(quint8 byte);
    void answerTelnetOption(quint8 verb, quint8 option);
    void handleLoginByte(quint8 byte);
    void acceptLogin();
    void handleReplyFrame(const QByteArray& text);
    void handleAck();
    void finishQueryReply();
    void handleProgramSourceValue(int value);
    void reportProgramIndex(int index);
    void becomeReady();
    void pollProgramInput();
    void handleResponseTimeout();
    void failPausedLink();
    void readSerialPort();
    bool writeBytes(const QByteArray& bytes);
    QByteArray lineEnding(bool password) const;
    QByteArray programQueryCommand() const;
    bool pairsReplies() const;
    bool isParameterRead(const RemoteCommand& command) const;
    QByteArray expectedDeviceName() const;

    SwitcherModel model;
    const SwitcherModelInfo& modelInfo;
    SwitcherConnectionSettings connection;
    bool followProgramInput = false;
    bool active = false;
    bool ready = false;
    bool authenticating = false;
    bool passwordSent = false;
    bool flowPaused = false;
    bool connecting = false;
    bool programObserved = false;
    SwitcherProgramSourceDecoder sourceDecoder;
    QString firmwareVersion;
    qint32 lastProgramIndex = -1;
    qint32 telnetState = 0;
    qint32 requestedProgramIndex = -1;
    QDeadlineTimer requestDeadline;
    // Restarted by every finished command: XOFF restarts the response timer, but not past this.
    QDeadlineTimer replyDeadline;
    int replySilenceLimitMs = 30000;
    quint8 telnetVerb = 0;
    TelnetOptionAnswers telnetAnswers;
    QByteArray frameBuffer;
    QByteArray loginBuffer;
    RemoteCommand currentCommand;
    QList<RemoteCommand> commandQueue;
    QTcpSocket* socket = nullptr;
    QTimer* responseTimer = nullptr;
    QTimer* pollTimer = nullptr;
    QTimer* reconnectTimer = nullptr;
    QTimer* serialReadTimer = nullptr;
    platform::SerialLink serialHandle;
};

} // namespace plovis
