#pragma once

// Bits of a frame or sequence header (VP9, AV1), most significant first, read in place. Reading
// past the end gives zeros and marks the reader failed.

#include <cstddef>
#include <cstdint>

namespace plovis {

class MsbBitReader
{
public:
    MsbBitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool failed() const { return failed_; }
    // A field the caller found out of its range.
    void fail() { failed_ = true; }

    std::uint32_t bits(int count)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (at_ >= size_ * 8) {
                failed_ = true;
                return 0;
            }
            value = (value << 1) | ((data_[at_ / 8] >> (7 - at_ % 8)) & 1);
            ++at_;
        }
        return value;
    }

    bool flag() { return bits(1) != 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

} // namespace plovis
