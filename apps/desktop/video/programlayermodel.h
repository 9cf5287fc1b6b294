#pragma once

// The layer model of the program compositor: which decks and DSK players are mixed in at which
// level, the item fade, the fade-to-black coverage and the background colour, as the GUI thread
// sets them; the compositor tick reads them (under the mixes' locks and from atomics) into the
// layers it composes. Owned by ProgramGpuOutput. Setters on the GUI thread, reads on the render
// thread; both are safe at once.

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <mutex>

class ProgramLayerModel
{
public:
    // What one tick composes: the layers, the borrowed samples (one reference each) and the rest
    // of the picture's inputs.
    struct TickLayers
    {
        int decks[2] = {-1, -1}, dsks[2] = {-1, -1};
        float deckLevels[2] = {0, 0}, dskLevels[2] = {0, 0};
        GstSample* samples[4] = {nullptr, nullptr, nullptr, nullptr};  // deck 1, deck 2, DSK 1, DSK 2
        // The samples the inputs moved on from at this tick's borrows, released with the
        // previous picture's (not part of the picture).
        GstSample* passedOn[4] = {nullptr, nullptr, nullptr, nullptr};
        std::uint64_t generations[2] = {0, 0};
        float itemLevel = 1.0f, ftbCoverage = 0.0f;
        std::uint32_t backgroundColor = 0;
        bool transparentWanted = false;
        bool taken = false;
        bool samePicture(const TickLayers& other) const
        {
            return std::equal(std::begin(samples), std::end(samples), std::begin(other.samples))
                && std::equal(std::begin(decks), std::end(decks), std::begin(other.decks))
                && std::equal(std::begin(dsks), std::end(dsks), std::begin(other.dsks))
                && std::equal(std::begin(deckLevels), std::end(deckLevels), std::begin(other.deckLevels))
                && std::equal(std::begin(dskLevels), std::end(dskLevels), std::begin(other.dskLevels))
                && itemLevel == other.itemLevel && ftbCoverage == other.ftbCoverage
                && backgroundColor == other.backgroundColor && transparentWanted == other.transparentWanted;
        }
    };

    // Indexes -1 (none), 0 or 1; levels clamped to 0..1 (NaN = 0). False for another index.
    // Drops a held cut (the item level set meanwhile still applies).
    bool setDeckMix(int first, float firstLevel, int second, float secondLevel);
    // A cut that waits for the first played frame of `waitDeck`: the deck layers and the item
    // level now on screen stay until that deck's played-frame count passes `playedBase`, the
    // cut is made (makeHeldCut) or the steady clock passes `deadlineUs`; then the given layers
    // and the item level set meanwhile take their place. False for a bad index.
    bool holdDeckCut(int first, float firstLevel, int second, float secondLevel, int waitDeck,
                     std::uint64_t playedBase, std::int64_t deadlineUs);
    void extendHeldCut(std::int64_t deadlineUs);
    // Makes a held cut now; false when none was held.
    bool makeHeldCut();
    // The deck a held cut waits for; -1 when none.
    int heldCutDeck() const { return heldCutWaitDeck.load(); }
    bool setDskMix(int first, float firstLevel, int second, float secondLevel);
    void setItemLevel(float level);      // clamped to 0..1
    void setFtbCoverage(float coverage); // clamped to 0..1
    void setBackgroundColor(std::uint32_t rgb);
    void deckMix(int* first, float* firstLevel, int* second, float* secondLevel);
    void dskMix(int* first, float* firstLevel, int* second, float* secondLevel);

    // Both DSK layers out (a failed DSK draw, a detach).
    void clearDskMix();
    void setDskCompositionFailed(bool failed) { dskCompositionFailed.store(failed); }
    bool takeDskCompositionFailure() { return dskCompositionFailed.exchange(false); }

    // Render thread: the mixes (a held cut made first when its deck's played-frame count, from
    // `playedCount`, or the clock says so), then (after the samples are borrowed) the levels and colour.
    template<typename PlayedCount>
    void readMixes(TickLayers& layers, PlayedCount playedCount)
    {
        const int waitDeck = heldCutWaitDeck.load();
        if (waitDeck >= 0)
            resolveHeldCut(playedCount(waitDeck));
        readMixes(layers);
    }
    void readMixes(TickLayers& layers);
    void readLevels(TickLayers& layers) const;

private:
    struct Mix
    {
        std::mutex lock;
        int first = -1, second = -1;
        float firstLevel = 0.0f, secondLevel = 0.0f;
    };
    // The layers and item level a held cut puts on screen; under deckMixes.lock.
    struct HeldCut
    {
        int first = -1, second = -1;
        float firstLevel = 0.0f, secondLevel = 0.0f;
        float itemLevel = 1.0f;
        bool itemLevelSet = false;
        std::uint64_t playedBase = 0;
        std::int64_t deadlineUs = 0;
    };
    static bool setMix(Mix& mix, int first, float firstLevel, int second, float secondLevel);
    void resolveHeldCut(std::uint64_t played);
    void applyHeldCut(bool withLayers);  // under deckMixes.lock
    static void readMix(Mix& mix, int* first, float* firstLevel, int* second, float* secondLevel);

    Mix deckMixes;
    Mix dskMixes;
    HeldCut heldCut;
    std::atomic<int> heldCutWaitDeck{-1};  // written under deckMixes.lock
    std::atomic<bool> dskCompositionFailed{false};
    std::atomic<float> itemLevel{1.0f};
    std::atomic<float> ftbCoverage{0.0f};
    std::atomic<std::uint32_t> backgroundColor{0};
};
