// libFuzzer target: control messages from the peer, in every mode and role, on a fake host and
// link. Whatever arrives, the coordinator changes mode only as its transition table allows for
// that message: at most one change per message, none while disabled, none for a message out of
// place. tookOver is only ever set on a secondary, and the host hears the following state of the
// mode it ends in.
//
// Heartbeats from the peer go through the same check: the only change they may bring is a
// follower that takes over (Following or Recovering to Leading), and the follower is told only
// positions and rates its playout can take.
//
// Input: byte 0 picks the starting mode, byte 1 the link and host conditions; the rest is a
// sequence of records separated by 0x00, each either JSON text (starting with '{'), a heartbeat
// (starting with 'H': JSON state after it, or bytes that build one) or bytes that build a
// message from the known types and keys.

#include "tests/desktop/sync/coordinatorrig.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace plovis::sync;
using namespace plovis::sync::test;

using Mode = SyncCoordinator::Mode;

namespace {

[[noreturn]] void fail(const char* what, const QString& type, Mode from, Mode to)
{
    std::fprintf(stderr, "sync coordinator fuzz: %s (type \"%s\", %s -> %s)\n", what, qPrintable(type),
                 qPrintable(syncModeName(from)), qPrintable(syncModeName(to)));
    std::abort();
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

const char* const kTypes[] = {"hello", "project", "needProject", "standby", "op", "remoteTake", "takeBack",
                              "takeBackWaiting", "ready", "handover", "handoverAck", "takeover", "", "HELLO",
                              "bogus"};

QJsonValue anyValue(std::uint8_t b)
{
    switch (b % 6) {
    case 0:
        return true;
    case 1:
        return false;
    case 2:
        return QJsonValue();
    case 3:
        return double(b) - 128.0;
    case 4:
        return QStringLiteral("x");
    default:
        return QJsonArray{1};
    }
}

QJsonObject builtMessage(const QByteArray& bytes)
{
    const auto at = [&](int i) { return i < bytes.size() ? std::uint8_t(bytes[i]) : std::uint8_t(0); };
    QJsonObject message;
    const std::uint8_t t = at(0);
    if (t != 0xff)  // one in 256 has no type at all
        message.insert(QStringLiteral("type"), QString::fromLatin1(kTypes[t % std::size(kTypes)]));
    const std::uint8_t roleByte = at(1);
    if (roleByte % 4 == 0)
        message.insert(QStringLiteral("role"), QStringLiteral("primary"));
    else if (roleByte % 4 == 1)
        message.insert(QStringLiteral("role"), QStringLiteral("secondary"));
    else if (roleByte % 4 == 2)
        message.insert(QStringLiteral("role"), anyValue(roleByte >> 2));
    message.insert(QStringLiteral("tookOver"), anyValue(at(2)));
    message.insert(QStringLiteral("demoted"), anyValue(at(3)));
    message.insert(QStringLiteral("onAir"), anyValue(at(4)));
    if (at(5) & 1)
        message.insert(QStringLiteral("reason"), QString::fromLatin1(bytes.mid(6, 8).toHex()));
    if (at(5) & 2)
        message.insert(QStringLiteral("rev"), QString::number(at(6)));
    if (at(5) & 4)
        message.insert(QStringLiteral("doc"), QStringLiteral("{\"filePath\":\"\"}"));
    if (at(5) & 8)
        message.insert(QStringLiteral("item"), QString::number(at(7)));
    return message;
}

const double kRates[] = {1.0, 0.5, 2.0, 0.0, -1.0, 1e308, -1e308, 1e-300, 3.0000001, 0.4999};

qint64 int64At(const QByteArray& bytes, int at)
{
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | (at + i < bytes.size() ? std::uint8_t(bytes[at + i]) : 0);
    return qint64(value);
}

// A heartbeat payload and the peer's send time from the record after its 'H'.
QJsonObject builtHeartbeat(const QByteArray& bytes, qint64 now, qint64* peerSentMs)
{
    const auto at = [&](int i) { return i < bytes.size() ? std::uint8_t(bytes[i]) : std::uint8_t(0); };
    const char* const modes[] = {"leading", "handing-over", "following", "", "standalone"};
    QJsonObject payload{{"mode", QString::fromLatin1(modes[at(0) % std::size(modes)])}};
    QJsonObject state;
    if (at(1) == '{') {
        state = QJsonDocument::fromJson(bytes.mid(1)).object();
        *peerSentMs = now;
    } else {
        SyncPlayState s;
        const std::uint8_t flags = at(2);
        s.item = at(3) % 3;
        s.play = flags & 1;
        s.ftb = flags & 2;
        s.stall = (flags & 4) ? std::optional<bool>(true) : std::nullopt;
        s.timed = (flags & 8) ? std::optional<bool>(true) : std::nullopt;
        s.epoch = (flags & 16) ? std::optional<quint64>(at(4) % 2) : std::nullopt;
        s.rowClk = (flags & 32) ? std::optional<bool>(true) : std::nullopt;
        s.rev = at(5) % 3;
        s.sel = at(6) % 3;
        s.rate = kRates[at(7) % std::size(kRates)];
        s.pos = (flags & 64) ? int64At(bytes, 8) : qint64(at(8)) * 100;
        state = writeSyncStateJson(s);
        // Mostly a send time near now, sometimes anything at all.
        *peerSentMs = (flags & 128) ? int64At(bytes, 16) : now - at(9);
    }
    payload.insert(QStringLiteral("st"), state);
    return payload;
}

bool allowed(const QString& type, SyncRole role, Mode from, Mode to, bool connected)
{
    const bool secondary = role == SyncRole::Secondary;
    if (from == Mode::Disabled)
        return false;
    if (type == QLatin1String("hello"))
        return secondary ? (to == Mode::Leading || to == Mode::Following)
                         : (to == Mode::Leading || to == Mode::Recovering);
    if (type == QLatin1String("takeover"))
        return (from == Mode::Leading || from == Mode::HandingOver)
            && to == (secondary ? Mode::Following : Mode::Recovering);
    if (type == QLatin1String("handover"))
        return !secondary && from == Mode::Recovering && to == Mode::Leading;
    if (type == QLatin1String("handoverAck"))
        return secondary && from == Mode::HandingOver && to == Mode::Following;
    if (type == QLatin1String("ready") || type == QLatin1String("takeBack"))
        return secondary && connected && from == Mode::Leading && to == Mode::HandingOver;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_synccoordinator";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const auto handler = qInstallMessageHandler(quiet);
    (void)handler;
    if (size < 2)
        return 0;

    CoordinatorRig rig;
    const QStringList setups = CoordinatorRig::setups();
    rig.enter(setups.at(data[0] % setups.size()));
    const std::uint8_t conditions = data[1];
    rig.link.connected = conditions & 1;
    rig.link.sendSucceeds = !(conditions & 2);
    rig.host.state.item = (conditions & 4) ? 5 : 0;
    rig.host.multi = conditions & 8;
    if (conditions & 16)
        rig.host.state.stall = true;

    const QByteArray input(reinterpret_cast<const char*>(data) + 2, qsizetype(size) - 2);
    const QList<QByteArray> records = input.split('\0');
    for (const QByteArray& record : records) {
        if (record.startsWith('H')) {
            qint64 peerSentMs = 0;
            const QJsonObject payload = builtHeartbeat(record.mid(1), rig.clockMs, &peerSentMs);
            const Mode from = rig.mode();
            rig.modes.clear();
            rig.host.followed.clear();
            rig.c().handleHeartbeat(payload, peerSentMs);
            if (rig.modes.size() > 1 || (rig.modes.size() == 1
                    && !((from == Mode::Following || from == Mode::Recovering) && rig.modes.first() == Mode::Leading)))
                fail("a heartbeat changed the mode outside the table", QStringLiteral("heartbeat"), from, rig.mode());
            for (const SyncPlayState& target : rig.host.followed) {
                if (!(target.rate >= SyncCoordinator::kMinFollowRate && target.rate <= SyncCoordinator::kMaxFollowRate))
                    fail("the follower was told a rate its playout cannot take", QStringLiteral("heartbeat"), from, rig.mode());
                if (target.pos < -1)
                    fail("the follower was told a negative position", QStringLiteral("heartbeat"), from, rig.mode());
            }
            rig.clockMs += 100;
            continue;
        }
        QJsonObject message;
        if (record.startsWith('{')) {
            const QJsonDocument document = QJsonDocument::fromJson(record);
            if (!document.isObject())
                continue;
            message = document.object();
        } else {
            message = builtMessage(record);
        }
        const QString type = message.value(QStringLiteral("type")).toString();
        const Mode from = rig.mode();
        rig.modes.clear();
        rig.host.calls.clear();
        rig.deliver(message);
        if (rig.modes.size() > 1)
            fail("more than one mode change for one message", type, from, rig.mode());
        if (rig.modes.size() == 1 && !allowed(type, rig.c().role(), from, rig.modes.first(), rig.link.connected))
            fail("a transition outside the table", type, from, rig.modes.first());
        if (rig.modes.isEmpty() && rig.mode() != from)
            fail("mode changed without a signal", type, from, rig.mode());
        if (rig.c().hasTakenOver() && rig.c().role() != SyncRole::Secondary)
            fail("tookOver on a primary", type, from, rig.mode());
        if (!rig.modes.isEmpty()) {
            const Mode to = rig.mode();
            const bool follows = to == Mode::Following || to == Mode::Recovering || to == Mode::HandingOver;
            if (!rig.host.calls.contains(follows ? QStringLiteral("setFollowing:true")
                                                 : QStringLiteral("setFollowing:false")))
                fail("the host was not told the following state", type, from, to);
        }
        // Time passes between messages, so the debounces run too.
        rig.clockMs += 37;
    }
    return 0;
}
