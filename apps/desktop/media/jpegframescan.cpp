#include "media/jpegframescan.h"

#include "media/picturesizelimit.h"

#include <cstring>

namespace plovis {

namespace {

// Start-of-frame markers: every coding process (not DHT C4, JPG C8 or DAC CC).
bool isFrameMarker(std::uint8_t marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Markers without a length: TEM, the restart markers, start and end of image.
bool standsAlone(std::uint8_t marker)
{
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd9);
}

} // namespace

void JpegFrameScan::restart()
{
    state_ = State::Marker;
    inImage_ = false;
}

void JpegFrameScan::feed(const std::uint8_t* data, std::size_t size)
{
    std::size_t at = 0;
    while (at < size && !refused_) {
        switch (state_) {
        case State::Marker: {
            // Between segments and in compressed data alike: the next 0xff.
            const void* found = std::memchr(data + at, 0xff, size - at);
            if (!found)
                return;
            at = std::size_t(static_cast<const std::uint8_t*>(found) - data) + 1;
            state_ = State::MarkerCode;
            break;
        }
        case State::MarkerCode: {
            const std::uint8_t code = data[at++];
            if (code == 0xff) // fill byte
                break;
            if (code == 0xd8 || code == 0xd9) {
                inImage_ = code == 0xd8;
                state_ = State::Marker;
                break;
            }
            if (!inImage_) {
                state_ = State::Marker;
                break;
            }
            if (code == 0x00 || standsAlone(code)) { // a stuffed 0xff in compressed data, or no body
                state_ = State::Marker;
                break;
            }
            marker_ = code;
            length_ = 0;
            lengthBytes_ = 0;
            state_ = State::Length;
            break;
        }
        case State::Length:
            length_ = (length_ << 8) | data[at++];
            if (++lengthBytes_ < 2)
                break;
            if (length_ < 2) { // corrupt: look for the next marker
                state_ = State::Marker;
                break;
            }
            length_ -= 2;
            fieldBytes_ = 0;
            state_ = isFrameMarker(marker_) ? State::FrameHeader : State::Skip;
            break;
        case State::FrameHeader:
            if (length_ == 0) {
                state_ = State::Marker;
                break;
            }
            field_[fieldBytes_++] = data[at++];
            --length_;
            if (fieldBytes_ == 5) {
                ++frames_;
                const QSize stated(int(field_[3]) << 8 | field_[4], int(field_[1]) << 8 | field_[2]);
                if (!pictureSizeAllowed(stated))
                    refused_ = stated;
                state_ = State::Skip;
            }
            break;
        case State::Skip: {
            const std::size_t skipped = std::min<std::size_t>(length_, size - at);
            at += skipped;
            length_ -= std::uint32_t(skipped);
            if (length_ == 0) // after a scan header, the compressed data follows
                state_ = State::Marker;
            break;
        }
        }
    }
}

} // namespace plovis
