#include "sync/framecipher.h"

#include <QtEndian>

#include <cstring>

namespace plovis::sync {
namespace {

constexpr char kMagic[4] = {'O', 'R', 'S', '1'};
constexpr int kSenderOffset = 5;
constexpr int kCounterOffset = 9;
constexpr quint64 kCounterMask = (quint64(1) << 63) - 1;

const unsigned char* bytesOf(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

FrameCipher::FrameCipher(SyncRandomSource& random)
    : random(&random)
{
}

bool FrameCipher::setKey(const SyncSecret& key)
{
    clearKey();
    unsigned char drawn[12];
    if (key.size() != kKeyBytes || !random->fill(drawn, int(sizeof drawn)))
        return false;
    if (!sealContext.setKey(key.data(), key.size()) || !openContext.setKey(key.data(), key.size())) {
        clearKey();
        return false;
    }
    ownSender = qFromBigEndian<quint32>(drawn);
    firstCounter = qFromBigEndian<quint64>(drawn + 4) & kCounterMask;
    sealed = 0;
    return true;
}

void FrameCipher::clearKey()
{
    sealContext.clearKey();
    openContext.clearKey();
    windows.clear();
}

bool FrameCipher::hasKey() const
{
    return sealContext.hasKey() && openContext.hasKey();
}

QByteArray FrameCipher::seal(char type, const QByteArray& plaintext)
{
    if (!hasKey() || plaintext.size() > kMaxPlaintextBytes)
        return {};
    const int size = int(plaintext.size());
    QByteArray frame(size + kOverheadBytes, Qt::Uninitialized);
    auto* bytes = reinterpret_cast<unsigned char*>(frame.data());
    std::memcpy(bytes, kMagic, sizeof kMagic);
    bytes[4] = static_cast<unsigned char>(type);
    qToBigEndian<quint32>(ownSender, bytes + kSenderOffset);
    // Advanced before sealing, also when sealing fails: a counter is never used twice.
    ++sealed;
    qToBigEndian<quint64>(firstCounter + sealed, bytes + kCounterOffset);
    if (!sealContext.seal(bytes + kSenderOffset, bytes, kHeaderBytes, bytesOf(plaintext), size, bytes + kHeaderBytes,
                          bytes + kHeaderBytes + size))
        return {};
    return frame;
}

std::optional<QByteArray> FrameCipher::open(char type, const QByteArray& frame)
{
    if (!hasKey() || frame.size() < kOverheadBytes || frame.size() > kMaxFrameBytes)
        return std::nullopt;
    const unsigned char* bytes = bytesOf(frame);
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || bytes[4] != static_cast<unsigned char>(type))
        return std::nullopt;
    const quint32 sender = qFromBigEndian<quint32>(bytes + kSenderOffset);
    if (sender == ownSender)
        return std::nullopt;
    const int size = int(frame.size()) - kOverheadBytes;
    QByteArray plaintext(size, Qt::Uninitialized);
    if (!openContext.open(bytes + kSenderOffset, bytes, kHeaderBytes, bytes + kHeaderBytes, size,
                          reinterpret_cast<unsigned char*>(plaintext.data()), bytes + kHeaderBytes + size))
        return std::nullopt;
    // Only an authentic frame may move the window.
    if (!acceptCounter(sender, qFromBigEndian<quint64>(bytes + kCounterOffset)))
        return std::nullopt;
    return plaintext;
}

bool FrameCipher::acceptCounter(quint32 sender, quint64 counter)
{
    auto it = windows.find(sender);
    if (it == windows.end()) {
        if (windows.size() >= kMaxSenders)
            return false;
        windows.insert(sender, ReplayWindow{counter, 1});
        return true;
    }
    ReplayWindow& window = *it;
    if (counter <= window.highest) {
        const quint64 behind = window.highest - counter;
        if (behind >= 64 || (window.bitmap & (quint64(1) << behind)) != 0)
            return false;
        window.bitmap |= quint64(1) << behind;
        return true;
    }
    const quint64 ahead = counter - window.highest;
    window.highest = counter;
    window.bitmap = ahead < 64 ? (window.bitmap << ahead) | 1 : 1;
    return true;
}

} // namespace plovis::sync
