#include "sync/heartbeatmessage.h"

#include "sync/syncnumbers.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <limits>

namespace plovis::sync {

namespace {

qint64 numberOf(const QJsonObject& object, const char* key)
{
    return syncIntegerFromJson<qint64>(object.value(QLatin1String(key))).value_or(0);
}

std::optional<qint64> checkedSub(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_sub_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

} // namespace

QByteArray encodeHeartbeat(const HeartbeatMessage& message)
{
    QJsonObject object{
        {QStringLiteral("s"), QString::number(message.sequence)},
        {QStringLiteral("t"), double(message.sentMs)},
        {QStringLiteral("e"), double(message.echoMs)},
        {QStringLiteral("h"), double(message.holdMs)},
        {QStringLiteral("g"), double(message.payloadAgeMs)},
    };
    if (!message.payload.isEmpty())
        object.insert(QStringLiteral("p"), message.payload);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<HeartbeatReading> parseHeartbeat(const QByteArray& plaintext, qint64 nowMs)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(plaintext, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    HeartbeatReading reading;
    reading.peerSentMs = numberOf(object, "t");
    reading.payloadAgeMs = numberOf(object, "g");
    const qint64 echo = numberOf(object, "e");
    const qint64 hold = numberOf(object, "h");
    reading.payloadProducedMs = syncSaturatedSub(reading.peerSentMs, reading.payloadAgeMs);
    const QJsonValue payload = object.value(QLatin1String("p"));
    reading.hasPayload = !payload.isUndefined();
    reading.payload = payload.toObject();

    if (echo > 0) {
        const std::optional<qint64> sinceHold = checkedSub(nowMs, hold);
        const std::optional<qint64> rtt = sinceHold ? checkedSub(*sinceHold, echo) : std::nullopt;
        if (rtt && *rtt >= 0 && *rtt <= kMaxRttSampleMs) {
            // rtt / 2 is small, so only t - now can overflow.
            const std::optional<qint64> skew = checkedSub(reading.peerSentMs, nowMs);
            qint64 offset = 0;
            if (skew && !__builtin_add_overflow(*skew, *rtt / 2, &offset))
                reading.sample = RttSample{*rtt, offset};
        }
    }
    return reading;
}

} // namespace plovis::sync
