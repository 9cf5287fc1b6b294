#pragma once

// Bits of a parameter set's payload (H.264 and HEVC), the emulation prevention bytes (00 00 03)
// taken out. Reading past the end gives zeros and marks the reader failed.

#include <QByteArray>

#include <cstdint>

namespace plovis {

class NalBitReader
{
public:
    // headerBytes: the NAL unit header before the payload (1 for H.264, 2 for HEVC).
    NalBitReader(const QByteArray& nal, int headerBytes)
    {
        int zeros = 0;
        for (qsizetype i = headerBytes; i < nal.size(); ++i) {
            const auto byte = std::uint8_t(nal[i]);
            if (zeros >= 2 && byte == 3) {
                zeros = 0;
                continue;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            payload_.append(char(byte));
        }
    }

    bool failed() const { return failed_; }

    std::uint32_t bits(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= payload_.size() * 8) {
                failed_ = true;
                return 0;
            }
            value = (value << 1) | ((std::uint8_t(payload_[at_ / 8]) >> (7 - at_ % 8)) & 1);
            ++at_;
        }
        return value;
    }

    void skip(int count)
    {
        while (count > 0 && !failed_) {
            const int step = count > 32 ? 32 : count;
            bits(step);
            count -= step;
        }
    }

    // Exp-Golomb, unsigned.
    std::uint32_t ue()
    {
        int zeros = 0;
        while (!failed_ && bits(1) == 0) {
            if (++zeros > 31) {
                failed_ = true;
                return 0;
            }
        }
        return failed_ ? 0 : (std::uint32_t(1) << zeros) - 1 + bits(zeros);
    }

    std::int32_t se()
    {
        const std::uint32_t code = ue();
        return (code & 1) ? std::int32_t((code + 1) / 2) : -std::int32_t(code / 2);
    }

private:
    QByteArray payload_;
    qsizetype at_ = 0;
    bool failed_ = false;
};

} // namespace plovis
