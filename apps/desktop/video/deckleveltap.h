#pragma once

// The ON AIR meter readings, held back until the sound they measure is heard. The level
// elements post their messages when the audio is processed, well ahead of the device; the tap
// queues them by running time (streaming threads) and the GUI thread's poll lets an entry
// through once the pipeline's running time has passed it.
//
// handleLevelMessage runs on any streaming thread; everything else on the GUI thread. Only the
// tap's own short lock is taken on the streaming side.

#include "audio/onair/programaudiolevels.h"
#include "video/deckbuslevels.h"
#include "video/levelhistory.h"

#include <gst/gst.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>

// -60 for NaN, infinities and anything below -60; 0 above 0.
double clampLevelDb(double db);
// The first value as left, the second (or the first again) as right, from a GValueArray, a
// GstValueArray or a GstValueList of doubles. False for anything else or an empty one.
bool readLevelPair(const GValue* value, double* left, double* right);
// The element's clock time minus its base time in ns; -1 without element or clock, or before
// the base time.
std::int64_t elementRunningTimeNs(GstElement* element);

class DeckLevelTap
{
public:
    DeckLevelTap() = default;
    ~DeckLevelTap();
    DeckLevelTap(const DeckLevelTap&) = delete;
    DeckLevelTap& operator=(const DeckLevelTap&) = delete;

    // Streaming threads: a "level" message of one of the three elements.
    void handleLevelMessage(GstMessage* message);

    // GUI thread.
    void setProgramLevel(GstElement* element);
    void reset(bool recording);
    void setRecording(bool recording) { recording_.store(recording); }
    bool isRecording() const { return recording_.load(); }
    void setElements(GstElement* deckInputLevel, GstElement* itemLevel, bool recording);
    // Lets due entries through: deck input by the deck's running time, item and master by the
    // audio pipeline's (-1 = unknown, nothing moves).
    AudioLevelSnapshot advance(std::int64_t deckTimeNs, std::int64_t programTimeNs);
    std::size_t queued(LevelHistory::Queue queue);

private:
    GstElement* programLevel_ = nullptr;
    std::atomic<bool> recording_{false};
    std::atomic<std::uint64_t> generation_{0};
    std::mutex lock_;
    GstElement* deckInputLevel_ = nullptr;
    GstElement* itemLevel_ = nullptr;
    LevelHistory history_;
};
