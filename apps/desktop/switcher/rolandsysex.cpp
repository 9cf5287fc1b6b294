/*
 * Builds outgoing Roland exclusive messages, checks incoming ones and cuts them out of a byte
 * stream. Building and parsing share header(), so a reply is accepted only if its prefix equals,
 * byte for byte, that of a DT1 built for the same device and model. The stream collector looks at
 * framing only; what it hands over still has to pass parseRolandDt1().
 */
#include "switcher/rolandsysex.h"

#include <algorithm>

namespace {

QByteArray header(SwitcherModel model, int deviceId, quint8 command)
{
    QByteArray out;
    out.append(char(0xF0));
    out.append(char(0x41));
    out.append(char(deviceId & 0xFF));
    out.append(QByteArray::fromHex(switcherModelInfo(model).sysExModelId));
    out.append(char(command));
    return out;
}

} // namespace

QByteArray rolandBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (const int v : values)
        out.append(char(v));
    return out;
}

quint8 rolandSysExChecksum(const QByteArray& body)
{
    // The body 00 25 03 40 sums to 104, so its checksum is 24 (0x18). The outer modulo turns 128
    // into 0 when the sum is already a multiple; 0x80 would be a status byte inside the message.
    unsigned sum = 0;
    for (const char c : body)
        sum += quint8(c);
    return quint8((128 - (sum % 128)) % 128);
}

QByteArray buildRolandSysEx(SwitcherModel model, int deviceId, quint8 command, const QByteArray& body)
{
    QByteArray out = header(model, deviceId, command);
    out.append(body);
    out.append(char(rolandSysExChecksum(body)));
    out.append(char(0xF7));
    return out;
}

QByteArray buildRolandRead(SwitcherModel model, int deviceId, const QByteArray& address)
{
    return buildRolandSysEx(model, deviceId, kRolandRq1, address + rolandBytes({0, 0, 1}));
}

QByteArray buildRolandWrite(SwitcherModel model, int deviceId, const QByteArray& address, const QByteArray& data)
{
    return buildRolandSysEx(model, deviceId, kRolandDt1, address + data);
}

bool parseRolandDt1(SwitcherModel model, int deviceId, const QByteArray& message, QByteArray& address, QByteArray& data)
{
    const QByteArray head = header(model, deviceId, kRolandDt1);
    // The 6 bytes are three of address, at least one of data, the checksum and F7.
    if (!message.startsWith(head) || message.size() < head.size() + 6 || quint8(message.back()) != 0xF7)
        return false;
    unsigned sum = 0;
    for (qsizetype i = head.size(); i < message.size() - 1; ++i) {
        const quint8 b = quint8(message[i]);
        if (b > 0x7F)
            return false;
        sum += b;
    }
    if (sum % 128 != 0)
        return false;
    address = message.mid(head.size(), 3);
    data = message.mid(head.size() + 3, message.size() - head.size() - 5);
    return true;
}

void collectSysExBytes(QByteArray& buffer, const QByteArray& input, const std::function<void(const QByteArray&)>& complete)
{
    for (const char c : input) {
        const quint8 b = quint8(c);
        if (b >= 0xF8)
            continue;
        if (b == 0xF0) {
            buffer = QByteArray(1, c);
            continue;
        }
        if (b >= 0x80 && b != 0xF7) {
            buffer.clear();
            continue;
        }
        if (buffer.isEmpty())
            continue;
        buffer.append(c);
        if (buffer.size() > 1024) {
            buffer.clear();
            continue;
        }
        if (b == 0xF7) {
            // The buffer is emptied before the callback runs, because the callback may reset its
            // owner's state, this buffer included.
            const QByteArray message = buffer;
            buffer.clear();
            complete(message);
        }
    }
}

