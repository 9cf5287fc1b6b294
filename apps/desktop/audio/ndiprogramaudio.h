#pragma once

// Where the ON AIR audio pipeline hands its sound to the NDI senders. The network video
// runtime that sends it is not part of this library: its owner passes its entry points in.
// Without them the taps stay in place and pass every buffer on untouched.

#include <gst/gst.h>

#include <QtGlobal>

#include <functional>

struct ProgramAudioNdiTaps
{
    // Which tap the senders take: true = the NDI extra output (tap 1), false = the stereo
    // program (tap 0). GUI thread, at start.
    std::function<void(bool fromExtraOutput)> setProgramAudioTap;
    // One buffer of interleaved float PCM, its timecode (100 ns units), channel count and
    // tap. Streaming threads: must be thread-safe and must not block.
    std::function<void(GstBuffer* buffer, qint64 timecode, int channels, int tap)> pushProgramAudio;
    // The NDI clock in 100 ns units; empty means ndiTimecodeNow(). Any thread.
    std::function<qint64()> timecodeNow;
    // Whether an NDI sender takes the program's sound now (the pipeline then never rests, and
    // the taps hand their buffers on only meanwhile); empty means none, and then the taps hand
    // every buffer on. Any thread: must not block.
    std::function<bool()> sending;
};

// The process-wide taps that the ON AIR audio pipeline built without its own uses; set by the
// network video runtime's owner on the GUI thread before the pipeline is built.
void setProgramAudioNdiTaps(const ProgramAudioNdiTaps& taps);
const ProgramAudioNdiTaps& programAudioNdiTaps();

// The "enabled" switch of the NDI output registry ("ndiOutputs/config"; true when absent or
// unreadable). Opens the settings file: GUI or pipeline-building thread.
bool ndiOutputsEnabled();

// Wall-clock time (100 ns units since 1970) at the first call, plus the steady time since.
qint64 ndiTimecodeNow();

// A tap's buffer to pushProgramAudio with its timecode, unless no sender takes the sound
// (then nothing is worked out for it). True when it was handed on. Streaming threads.
bool forwardProgramAudio(const ProgramAudioNdiTaps& taps, GstPad* pad, GstBuffer* buffer, GstElement* pipeline,
                         int channels, int tap);

// The NDI timecode of a buffer about to pass the pad: now plus how far ahead of the pipeline
// clock the buffer is due. now alone when the pad has no TIME segment, the buffer no time
// stamp, or the pipeline no clock or base time. Streaming threads.
qint64 ndiBufferTimecode(GstPad* pad, GstBuffer* buffer, GstElement* pipeline, qint64 now);
