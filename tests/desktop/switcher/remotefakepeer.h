#pragma once

// Stand-ins for the Roland text-command switchers: one answering core and two transports, a
// loopback TCP server (the LAN models, with the password login) and the master side of a
// pseudo-terminal (the RS-232 model). The core keeps the parameter memory, the tally, the fade
// state and every byte received; it answers "VER;", "RQH:", "DTH:", "TLY;", "PGM:", "FTB:",
// "OFD:" and "FDE:" like the device unless a hook answers first. Lives on the creating thread.

#include "switcher/switcherdevice.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTest>
#include <QMap>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <termios.h>
#include <functional>
#include <unistd.h>

struct RemotePeerProfile
{
    QByteArray name;
    QByteArray version;
    QByteArray password;        // empty: no login
    QByteArray passwordLineEnd; // what ends the password line
    QByteArray banner;          // before the prompt
    QByteArray prompt = "Password:";
    bool echo = false;          // echoes the password line
    QByteArray welcome;         // after an accepted password
    bool pairedReplies = false; // a query is answered by its data and a separate ACK
    bool ackFirst = false;
    bool serial = false;        // STX framing, no line end, no login
    QByteArray programAddress;  // upper-case hex, empty for the tally models

    static RemotePeerProfile forModel(const QByteArray& id)
    {
        RemotePeerProfile p;
        auto lan = [&p](const char* name, const char* version, const char* password, const char* end) {
            p.name = name;
            p.version = version;
            p.password = password;
            p.passwordLineEnd = end;
            p.banner = QByteArray("Roland ") + name + " remote\r\n";
            p.welcome = QByteArray("Welcome to ") + name + ".\r\n";
        };
        if (id == "v600uhd") {
            lan("V-600UHD", "1.50", "ab12", "\n");
        } else if (id == "v160hd") {
            lan("V-160HD", "3.30", "s3cr", "\n");
            p.programAddress = "002100";
        } else if (id == "v80hd") {
            lan("V-80HD", "1.10", "pass8chr", "\r\n");
            p.programAddress = "001500";
            p.pairedReplies = true;
        } else if (id == "v1-4k") {
            lan("V-1-4K", "1.00", "k8chars!", "\n");
            p.programAddress = "001200";
            p.pairedReplies = true;
            p.ackFirst = true;
        } else if (id == "vr6hd") {
            lan("VR-6HD", "2.10", "vr6p", "\n");
            p.programAddress = "000F00";
        } else if (id == "vr120hd") {
            lan("VR-120HD", "2.20", "v120", "\r\n");
            p.programAddress = "001B00";
        } else if (id == "v1hd-plus") {
            p.name = "V-1HD PLUS";
            p.version = "1.00";
            p.serial = true;
        }
        return p;
    }
};

class RemotePeerCore
{
public:
    explicit RemotePeerCore(RemotePeerProfile profile) : profile(std::move(profile)) { reset(); }

    // A new connection: the login starts again, the memory stays.
    void reset()
    {
        loggedIn = profile.password.isEmpty() || profile.serial;
        pending.clear();
    }
    QByteArray greeting() const { return loggedIn ? QByteArray() : profile.banner + profile.prompt; }

    // Bytes from the driver; returns the answer bytes.
    QByteArray feed(const QByteArray& bytes)
    {
        transcript += bytes;
        pending += bytes;
        QByteArray out;
        if (!loggedIn) {
            const int end = pending.indexOf(profile.passwordLineEnd);
            if (end < 0)
                return out;
            const QByteArray line = pending.left(end);
            pending.remove(0, end + profile.passwordLineEnd.size());
            passwordLines.append(line);
            if (line != profile.password)
                return out + "authentication error\r\n";
            loggedIn = true;
            if (profile.echo)
                out += line + "\r\n";
            out += profile.welcome;
        }
        for (;;) {
            while (!pending.isEmpty() && (pending[0] == '\r' || pending[0] == '\n' || pending[0] == '\x02'))
                pending.remove(0, 1);
            const int end = pending.indexOf(';');
            if (end < 0)
                break;
            const QByteArray command = pending.left(end + 1);
            pending.remove(0, end + 1);
            commands.append(command);
            if (!(hook && hook(command, out)))
                out += answer(command);
        }
        return out;
    }

    QByteArray frame(const QByteArray& text) const { return profile.serial ? "\x02" + text + ";" : text + ";\r\n"; }

    QByteArray answer(const QByteArray& command)
    {
        if (silent)
            return {};
        if (command == "VER;")
            return query(frame("VER:" + profile.name + "," + profile.version));
        if (command.startsWith("RQH:")) {
            const QByteArray address = command.mid(4, 6);
            return query(frame("DTH:" + address + "," + QByteArray::number(memory.value(address), 16).rightJustified(2, '0').toUpper()));
        }
        if (command == "TLY;") {
            QByteArray fields;
            for (int i = 0; i < 4; ++i)
                fields += QByteArray(i ? "," : "") + (i == program ? "1" : "0");
            return frame("TLY:" + fields);
        }
        if (command.startsWith("DTH:")) {
            memory[command.mid(4, 6)] = command.mid(11, 2).toInt(nullptr, 16);
            return "\x06";
        }
        if (command.startsWith("PGM:")) {
            program = command.mid(4).chopped(1).toInt();
            return "\x06";
        }
        if (command.startsWith("FTB:") || command.startsWith("OFD:") || command.startsWith("FDE:")) {
            faded = command == "FTB:ON;" || command == "OFD:-63;" || command == "FDE:1;";
            return "\x06";
        }
        return {};
    }

    RemotePeerProfile profile;
    QMap<QByteArray, int> memory;
    int program = 0;
    bool faded = false;
    bool silent = false;
    bool loggedIn = false;
    QByteArray transcript;
    QList<QByteArray> commands;
    QList<QByteArray> passwordLines;
    // Return true to answer (into out) yourself.
    std::function<bool(const QByteArray& command, QByteArray& out)> hook;

private:
    QByteArray query(const QByteArray& data) const
    {
        if (!profile.pairedReplies)
            return data;
        return profile.ackFirst ? "\x06" + data : data + "\x06";
    }

    QByteArray pending;
};

// The LAN side: one client at a time on a loopback port.
class RemoteLanPeer : public QObject
{
public:
    explicit RemoteLanPeer(const RemotePeerProfile& profile, QObject* parent = nullptr) : QObject(parent), core(profile)
    {
        listen(0);
    }

    bool listen(quint16 port)
    {
        const bool ok = server.listen(QHostAddress::LocalHost, port);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* next = server.nextPendingConnection()) {
                if (client)
                    client->deleteLater();
                client = next;
                ++connections;
                core.reset();
                connect(next, &QTcpSocket::readyRead, this, [this, next] {
                    const QByteArray bytes = next->readAll();
                    if (next != client)
                        return;
                    if (!paused)
                        send(core.feed(bytes));
                    else
                        core.transcript += bytes;
                });
                if (!core.silent && !mute)
                    next->write(core.greeting());
            }
        });
        return ok;
    }
    // The peer goes away and later comes back on the same port.
    void stop()
    {
        server.close();
        disconnect(&server, nullptr, this, nullptr);
        if (client)
            client->abort();
    }

    quint16 port() const { return lastPort = server.isListening() ? server.serverPort() : lastPort; }
    void send(const QByteArray& bytes)
    {
        if (client && !bytes.isEmpty())
            client->write(bytes);
    }
    void dropClient()
    {
        if (client)
            client->abort();
    }

    RemotePeerCore core;
    int connections = 0;
    bool mute = false;   // no greeting
    bool paused = false; // records, answers nothing

private:
    QTcpServer server;
    QTcpSocket* client = nullptr;
    mutable quint16 lastPort = 0;
};

// The RS-232 side: the master of a pseudo-terminal pair; the driver opens the slave.
class RemoteSerialPeer : public QObject
{
public:
    explicit RemoteSerialPeer(const RemotePeerProfile& profile, QObject* parent = nullptr) : QObject(parent), core(profile)
    {
        openMaster();
    }
    ~RemoteSerialPeer() override { hangUp(); }

    bool openMaster()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
            return false;
        slave = QString::fromLocal8Bit(::ptsname(master));
        // Holding the slave open keeps the master from reading EIO before the driver opens it;
        // raw mode keeps the line discipline from echoing or translating.
        slaveHold = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        termios raw {};
        if (slaveHold < 0 || ::tcgetattr(slaveHold, &raw) != 0)
            return false;
        ::cfmakeraw(&raw);
        ::tcsetattr(slaveHold, TCSANOW, &raw);
        notifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] { readMaster(); });
        return true;
    }
    void closeMaster()
    {
        delete notifier;
        notifier = nullptr;
        if (master >= 0)
            ::close(master);
        master = -1;
    }
    // The device side goes away for good: the driver's next read fails.
    void hangUp()
    {
        closeMaster();
        if (slaveHold >= 0)
            ::close(slaveHold);
        slaveHold = -1;
    }
    // Stops reading and fills the terminal's buffer toward the peer, so the driver's next
    // write cannot leave.
    void stopReadingAndFill()
    {
        notifier->setEnabled(false);
        ::fcntl(slaveHold, F_SETFL, ::fcntl(slaveHold, F_GETFL) | O_NONBLOCK);
        const QByteArray block(1024, 'f');
        while (::write(slaveHold, block.constData(), size_t(block.size())) > 0) {
        }
    }
    void send(const QByteArray& bytes)
    {
        if (master >= 0 && !bytes.isEmpty())
            (void)!::write(master, bytes.constData(), size_t(bytes.size()));
    }

    // The device name relative to /dev ("pts/5").
    QString deviceName() const { return slave.mid(5); }

    RemotePeerCore core;
    QString slave;
    bool paused = false;

private:
    void readMaster()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            const QByteArray bytes(buffer, int(n));
            if (paused)
                core.transcript += bytes;
            else
                send(core.feed(bytes));
        }
    }

    int master = -1;
    int slaveHold = -1;
    QSocketNotifier* notifier = nullptr;
};

// The four signals of a device under test, and the waits the tests share.
struct DeviceSpies
{
    explicit DeviceSpies(plovis::SwitcherDevice* device)
        : opened(device, &plovis::SwitcherDevice::connectionOpened)
        , errors(device, &plovis::SwitcherDevice::errorOccurred)
        , inputs(device, &plovis::SwitcherDevice::programInputChanged)
        , diagnostics(device, &plovis::SwitcherDevice::diagnosticEvent)
    {
    }
    bool waitOpened(int count = 1) { return QTest::qWaitFor([&] { return opened.size() >= count; }, 20000); }
    bool waitError() { return QTest::qWaitFor([&] { return !errors.isEmpty(); }, 20000); }
    QString firstError() const { return errors.isEmpty() ? QString() : errors.first().at(0).toString(); }
    QStringList diagnosticsOf(const QString& kind) const
    {
        QStringList out;
        for (const auto& row : diagnostics) {
            if (row.at(0).toString() == kind)
                out << row.at(1).toString();
        }
        return out;
    }

    QSignalSpy opened;
    QSignalSpy errors;
    QSignalSpy inputs;
    QSignalSpy diagnostics;
};
