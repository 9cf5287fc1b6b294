#pragma once

// Sample maths of the channel map: route plan, routing and the optional output delay line.
// Interleaved 32-bit float frames; no GStreamer types. A plan is built once per buffer from
// the element's settings and holds only non-zero gains; the kernel is chosen from it.

#include "gst/audio/kernels/audiochannelmatrix.h"

#include <cstddef>
#include <cstdint>

struct ChannelMapSettings
{
    int inChannels = 2;   // 1..16
    int outChannels = 2;  // 1..16
    bool padMode = false;
    AudioChannelMatrix matrix = stereoIdentityMatrix();
    AudioChannelGains inputGains = filledGains(1.0f);

    static AudioChannelGains filledGains(float value)
    {
        AudioChannelGains gains;
        gains.fill(value);
        return gains;
    }
};

struct ChannelMapPlan
{
    int inChannels = 0;
    int outChannels = 0;
    bool padMode = false;
    // Pad mode: output routeOutput[r] = input routeSource[r] x routeGain[r].
    int routeCount = 0;
    int routeOutput[16] = {};
    int routeSource[16] = {};
    float routeGain[16] = {};
    // Matrix mode: active rows in increasing input order, each with its outputs in order.
    int rowCount = 0;
    int rowInput[16] = {};
    float rowGain[16] = {};
    int rowOutputCount[16] = {};
    int rowOutput[16][16] = {};
    float rowCell[16][16] = {};

    bool empty() const { return padMode ? routeCount == 0 : rowCount == 0; }
};

void buildChannelMapPlan(const ChannelMapSettings& settings, ChannelMapPlan* plan);

// Interleaved output delay of whole frames (delay-ms x 48 frames). Storage is owned by the
// caller; size is a multiple of the output channel count, 0 = no delay.
struct ChannelMapDelayLine
{
    float* samples = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

// Routes `frames` frames from `input` (plan.inChannels interleaved) into `output`
// (plan.outChannels interleaved). `input` may be null or `silent` true: the input counts as
// silence (the delay line still plays out). Returns true when every written sample is 0.0.
bool runChannelMap(const ChannelMapPlan& plan, const float* input, bool silent, std::size_t frames,
                   float* output, ChannelMapDelayLine* delay);
