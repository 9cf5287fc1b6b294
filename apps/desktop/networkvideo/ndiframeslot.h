#pragma once

// What waits in one program sender slot: the newest read-back picture and the queued sound.

#include <QByteArray>

#include <cstdint>
#include <deque>

// One program audio buffer, interleaved 32-bit float at 48000 Hz.
struct NdiAudioChunk
{
    QByteArray pcm;
    std::int64_t generation = 0;
    std::int64_t queuedAt = 0;  // steady clock, ns
    std::int64_t timecode = 0;  // 100 ns units
    std::int32_t channels = 0;
};

// A slot holds one picture at most: a newer one replaces it. Audio is bounded to 200 ms.
struct NdiFrameSlot
{
    QByteArray frame;  // composite, BGRA, width × height × 4 bytes, or empty
    QByteArray layer;  // overlay layer, BGRA premultiplied, same size, or empty
    std::int64_t timecode = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int64_t generation = 0;  // 0: no picture waiting
    std::int64_t capturedAt = 0;  // steady clock, ns
    std::deque<NdiAudioChunk> audio;
    std::int64_t audioBytes = 0;
};
