#pragma once

// The 48-byte SNTP packet of the network time clock (NTP version 4 header, big-endian fields) and
// the checks a reply must pass before its times are used. Pure functions: no sockets, no clocks.

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace plovis::sntp {

constexpr int kPacketSize = 48;
constexpr int kOriginateOffset = 24;
constexpr int kReceiveOffset = 32;
constexpr int kTransmitOffset = 40;
constexpr int kTimestampSize = 8;
// Seconds from 1900-01-01 (NTP era 0) to 1970-01-01 (Unix epoch).
constexpr std::int64_t kNtpUnixEpochOffsetSeconds = 2208988800LL;
// Leap 0, version 4, mode 3 (client).
constexpr char kClientRequestFirstByte = 0x23;

constexpr double kMinimumDelayMs = -10.0;
constexpr double kMaximumDelayMs = 5000.0;

// Writes the Unix time unixMs (milliseconds, UTC) as an NTP timestamp at offset. The seconds
// field wraps modulo 2^32 and the fraction is truncated. packet must hold offset + 8 bytes.
void writeNtpTimestamp(QByteArray& packet, int offset, std::int64_t unixMs);

// Reads the NTP timestamp at offset as Unix milliseconds (era 0; seconds before 1970 give a
// negative value). packet must hold offset + 8 bytes.
double readNtpTimestampMs(const QByteArray& packet, int offset);

// A client request carrying transmitUnixMs (T1) in its transmit field.
QByteArray buildClientRequest(std::int64_t transmitUnixMs);
// The same with the fraction below the millisecond taken from randomBits, so that the originate
// a reply must echo cannot be guessed from the time alone; the field still reads as
// transmitUnixMs plus less than one millisecond.
QByteArray buildClientRequest(std::int64_t transmitUnixMs, std::uint32_t randomBits);

// The header checks of a reply, without the sender checks: at least 48 bytes, leap indicator not
// 3, version 3 or 4, mode 4 (server), stratum 1 to 15, and the originate field equal byte for byte
// to sentTransmitBytes (the transmit field of the request this reply answers).
bool isAcceptableReplyHeader(const QByteArray& reply, const QByteArray& sentTransmitBytes);

// The corrected time in Unix milliseconds from the four times of one exchange (T1 request built,
// T2 server receive, T3 server transmit, T4 reply read), or nothing when the exchange cannot be
// trusted: T2 or T3 not finite or not above 0, T2 after T3, or a round-trip delay
// (T4 - T1) - (T3 - T2) outside -10 ms .. 5000 ms. Rounded with halves away from zero.
std::optional<std::int64_t> correctedUnixMs(std::int64_t t1, double t2, double t3, std::int64_t t4);

// A corrected time is taken at once only when it is not before earliestUnixMs (the program's
// build date) and at most kMaxUnconfirmedOffsetMs from the computer clock; a larger offset needs
// a second reply within kAgreeingOffsetMs of the first.
constexpr std::int64_t kMaxUnconfirmedOffsetMs = 86400000; // one day
constexpr std::int64_t kAgreeingOffsetMs = 1000;

// The build date of this program (UTC midnight of the compiler's date) in Unix milliseconds.
std::int64_t buildDateUnixMs();

} // namespace plovis::sntp
