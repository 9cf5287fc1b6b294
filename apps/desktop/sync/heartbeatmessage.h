#pragma once

// The plaintext of one heartbeat datagram: compact JSON {"s": sequence as text, "t": sender's
// sync clock, "e": echo of the peer's last "t", "h": hold time since that "t" arrived, "g":
// payload age, "p": payload when not empty}. Re-entrant free functions; the pump seals and
// opens the datagrams.

#include "sync/rttsamplewindow.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

namespace plovis::sync {

inline constexpr qint64 kMaxRttSampleMs = 4999;

struct HeartbeatMessage
{
    quint64 sequence = 0;
    qint64 sentMs = 0;        // "t"
    qint64 echoMs = 0;        // "e", 0 before the first heartbeat of the peer
    qint64 holdMs = 0;        // "h"
    qint64 payloadAgeMs = 0;  // "g", 0 when the payload was never set
    QJsonObject payload;      // "p", left out when empty
};

QByteArray encodeHeartbeat(const HeartbeatMessage& message);

// A received heartbeat as the pump uses it.
struct HeartbeatReading
{
    qint64 peerSentMs = 0;    // "t"
    qint64 payloadAgeMs = 0;  // "g"
    bool hasPayload = false;  // the object carries "p"
    QJsonObject payload;      // "p" as an object (empty when it is not one)
    // The peer's clock when its GUI thread produced the payload, t - g (saturated).
    qint64 payloadProducedMs = 0;
    // A round trip of 0 to 4999 ms when "e" is set: rtt = now - h - e, offset = rtt / 2 + t - now.
    std::optional<RttSample> sample;
};

// The reading of a plaintext received at nowMs, or nothing when it is not a JSON object.
// Numbers are truncated toward zero; a missing, non-numeric, non-finite or out-of-range number
// reads as 0, and arithmetic that would overflow gives no sample.
std::optional<HeartbeatReading> parseHeartbeat(const QByteArray& plaintext, qint64 nowMs);

} // namespace plovis::sync
