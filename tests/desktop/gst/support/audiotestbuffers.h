/*
 * Turns float samples into GstBuffers and back, and makes the sine input and the caps that go with
 * them. A test typically takes samples from sineFrames, wraps them with floatBuffer and reads an
 * element's output with floatSamples.
 */
#pragma once

// Float PCM buffers for element tests.

#include <gst/gst.h>

#include <cmath>
#include <vector>

namespace plovis::test {

// The samples are copied, and the caller owns the returned buffer. Without times given, the buffer
// carries no timestamp or duration.
inline GstBuffer* floatBuffer(const std::vector<float>& samples, GstClockTime pts = GST_CLOCK_TIME_NONE,
                              GstClockTime duration = GST_CLOCK_TIME_NONE)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, samples.size() * sizeof(float), nullptr);
    gst_buffer_fill(buffer, 0, samples.data(), samples.size() * sizeof(float));
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DURATION(buffer) = duration;
    return buffer;
}

inline std::vector<float> floatSamples(GstBuffer* buffer)
{
    // The division drops trailing bytes that don't fill a float: 10 bytes give 2 samples.
    std::vector<float> samples(gst_buffer_get_size(buffer) / sizeof(float));
    gst_buffer_extract(buffer, 0, samples.data(), samples.size() * sizeof(float));
    return samples;
}

// Interleaved sine on every channel (or only on `onlyChannel` when >= 0).
inline std::vector<float> sineFrames(std::size_t frames, int channels, double frequency, double peak,
                                     std::size_t firstFrame = 0, int onlyChannel = -1, double rate = 48000.0)
{
    std::vector<float> samples(frames * std::size_t(channels));
    for (std::size_t f = 0; f < frames; ++f) {
        // The phase follows the absolute frame number. A block of 480 frames followed by one with
        // firstFrame 480 therefore continues the sine without a jump.
        const float value = float(peak * std::sin(2.0 * M_PI * frequency * double(firstFrame + f) / rate));
        for (int c = 0; c < channels; ++c)
            samples[f * std::size_t(channels) + std::size_t(c)] = (onlyChannel < 0 || c == onlyChannel) ? value : 0.0f;
    }
    return samples;
}

inline GstCaps* floatCaps(int channels, int rate = 48000)
{
    // F32LE equals the in-memory float on a little-endian machine. The caller owns the caps.
    return gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "rate", G_TYPE_INT, rate, "channels",
                               G_TYPE_INT, channels, "layout", G_TYPE_STRING, "interleaved", nullptr);
}

} // namespace plovis::test
