#include "sntppacket.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>

namespace plovis::sntp {
namespace {

constexpr double kTwoTo32 = 4294967296.0;
// Corrected times beyond this cannot be held exactly in a double nor by QDateTime's range.
constexpr double kLargestUsableUnixMs = 9007199254740991.0; // 2^53 - 1

void writeNtpWord(QByteArray& packet, int offset, std::uint32_t word)
{
    packet[offset] = static_cast<char>((word >> 24) & 0xff);
    packet[offset + 1] = static_cast<char>((word >> 16) & 0xff);
    packet[offset + 2] = static_cast<char>((word >> 8) & 0xff);
    packet[offset + 3] = static_cast<char>(word & 0xff);
}

std::uint32_t readNtpWord(const QByteArray& packet, int offset)
{
    const auto byte = [&](int i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(packet[offset + i])); };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

} // namespace

void writeNtpTimestamp(QByteArray& packet, int offset, std::int64_t unixMs)
{
    // Unsigned arithmetic: the seconds field is defined modulo 2^32, also for times before 1970.
    const auto seconds = static_cast<std::uint64_t>(unixMs / 1000 + kNtpUnixEpochOffsetSeconds);
    std::int64_t remainderMs = unixMs % 1000;
    const auto fraction = static_cast<std::uint64_t>(remainderMs < 0 ? 0 : remainderMs) * (1ULL << 32) / 1000ULL;
    writeNtpWord(packet, offset, static_cast<std::uint32_t>(seconds & 0xffffffffULL));
    writeNtpWord(packet, offset + 4, static_cast<std::uint32_t>(fraction));
}

double readNtpTimestampMs(const QByteArray& packet, int offset)
{
    const std::uint32_t seconds = readNtpWord(packet, offset);
    const std::uint32_t fraction = readNtpWord(packet, offset + 4);
    return static_cast<double>(static_cast<std::int64_t>(seconds) - kNtpUnixEpochOffsetSeconds) * 1000.0
        + static_cast<double>(fraction) * 1000.0 / kTwoTo32;
}

QByteArray buildClientRequest(std::int64_t transmitUnixMs)
{
    QByteArray request(kPacketSize, '\0');
    request[0] = kClientRequestFirstByte;
    writeNtpTimestamp(request, kTransmitOffset, transmitUnixMs);
    return request;
}

QByteArray buildClientRequest(std::int64_t transmitUnixMs, std::uint32_t randomBits)
{
    QByteArray request = buildClientRequest(transmitUnixMs);
    // The fractions of this millisecond and of the next one; the bits fill the gap between them.
    const std::int64_t remainderMs = ((transmitUnixMs % 1000) + 1000) % 1000;
    const std::uint64_t low = std::uint64_t(remainderMs) * (1ULL << 32) / 1000ULL;
    const std::uint64_t high = std::uint64_t(remainderMs + 1) * (1ULL << 32) / 1000ULL;
    writeNtpWord(request, kTransmitOffset + 4, static_cast<std::uint32_t>(low + randomBits % (high - low)));
    return request;
}

std::int64_t buildDateUnixMs()
{
    // __DATE__ is "Mmm dd yyyy", the day padded with a space.
    static const std::int64_t value = [] {
        const QDate date = QLocale::c().toDate(QString::fromLatin1(__DATE__).simplified(), QStringLiteral("MMM d yyyy"));
        return date.isValid() ? QDateTime(date, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() : std::int64_t(0);
    }();
    return value;
}

bool isAcceptableReplyHeader(const QByteArray& reply, const QByteArray& sentTransmitBytes)
{
    if (reply.size() < kPacketSize || sentTransmitBytes.size() != kTimestampSize)
        return false;
    const auto first = static_cast<unsigned char>(reply[0]);
    const int leapIndicator = first >> 6;
    const int version = (first >> 3) & 0x7;
    const int mode = first & 0x7;
    const int stratum = static_cast<unsigned char>(reply[1]);
    if (leapIndicator == 3 || (version != 3 && version != 4) || mode != 4)
        return false;
    if (stratum < 1 || stratum > 15)
        return false;
    return reply.mid(kOriginateOffset, kTimestampSize) == sentTransmitBytes;
}

std::optional<std::int64_t> correctedUnixMs(std::int64_t t1, double t2, double t3, std::int64_t t4)
{
    if (!std::isfinite(t2) || !std::isfinite(t3) || !(t2 > 0.0) || !(t3 > 0.0) || t2 > t3)
        return std::nullopt;
    const double t1Ms = static_cast<double>(t1);
    const double t4Ms = static_cast<double>(t4);
    const double delay = (t4Ms - t1Ms) - (t3 - t2);
    if (!(delay >= kMinimumDelayMs && delay <= kMaximumDelayMs))
        return std::nullopt;
    const double corrected = t4Ms + ((t2 - t1Ms) + (t3 - t4Ms)) / 2.0;
    if (!std::isfinite(corrected) || std::fabs(corrected) > kLargestUsableUnixMs)
        return std::nullopt;
    return static_cast<std::int64_t>(std::llround(corrected));
}

} // namespace plovis::sntp
