/*
 * Hands the layer state from the GUI thread's setters to the render thread's readMixes and
 * readLevels. Each mix is written and read whole under its own mutex, while the item level, the
 * coverage and the colour are independent atomics. A held cut parks new deck layers and an item
 * level in heldCut until applyHeldCut moves them into the live state. That happens by frame count
 * or clock in resolveHeldCut, through makeHeldCut, or when a newer deck mix or cut arrives.
 */
#include "video/programlayermodel.h"

#include "app/levelclamp.h"

#include <chrono>

namespace {

// Deadlines of held cuts are compared with this value, so they must be microseconds of the same
// steady clock.
std::int64_t steadyNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool ProgramLayerModel::setMix(Mix& mix, int first, float firstLevel, int second, float secondLevel)
{
    if (first < -1 || first > 1 || second < -1 || second > 1)
        return false;
    std::lock_guard lock(mix.lock);
    mix.first = first;
    mix.second = second;
    mix.firstLevel = clampUnit(firstLevel);
    mix.secondLevel = clampUnit(secondLevel);
    return true;
}

void ProgramLayerModel::readMix(Mix& mix, int* first, float* firstLevel, int* second, float* secondLevel)
{
    std::lock_guard lock(mix.lock);
    *first = mix.first;
    *firstLevel = mix.firstLevel;
    *second = mix.second;
    *secondLevel = mix.secondLevel;
}

bool ProgramLayerModel::setDeckMix(int first, float firstLevel, int second, float secondLevel)
{
    if (first < -1 || first > 1 || second < -1 || second > 1)
        return false;
    std::lock_guard lock(deckMixes.lock);
    // The held layers would be overwritten just below, so only the held item level is carried
    // over. Doing both under one lock keeps the render thread from reading a mix in between.
    if (heldCutWaitDeck.load() >= 0)
        applyHeldCut(false);
    deckMixes.first = first;
    deckMixes.second = second;
    deckMixes.firstLevel = clampUnit(firstLevel);
    deckMixes.secondLevel = clampUnit(secondLevel);
    return true;
}

bool ProgramLayerModel::holdDeckCut(int first, float firstLevel, int second, float secondLevel, int waitDeck,
                                    std::uint64_t playedBase, std::int64_t deadlineUs)
{
    if (first < -1 || first > 1 || second < -1 || second > 1 || waitDeck < 0 || waitDeck > 1)
        return false;
    std::lock_guard lock(deckMixes.lock);
    // An earlier cut is made at once, so its layers are what stays on screen while the new one
    // waits.
    if (heldCutWaitDeck.load() >= 0)
        applyHeldCut(true);
    heldCut = HeldCut{first, second, clampUnit(firstLevel), clampUnit(secondLevel), 1.0f, false, playedBase, deadlineUs};
    heldCutWaitDeck.store(waitDeck);
    return true;
}

void ProgramLayerModel::extendHeldCut(std::int64_t deadlineUs)
{
    std::lock_guard lock(deckMixes.lock);
    if (heldCutWaitDeck.load() >= 0)
        heldCut.deadlineUs = deadlineUs;
}

bool ProgramLayerModel::makeHeldCut()
{
    std::lock_guard lock(deckMixes.lock);
    if (heldCutWaitDeck.load() < 0)
        return false;
    applyHeldCut(true);
    return true;
}

void ProgramLayerModel::resolveHeldCut(std::uint64_t played)
{
    std::lock_guard lock(deckMixes.lock);
    if (heldCutWaitDeck.load() < 0)
        return;
    // The count must exceed the base: with playedBase 120, a count of 120 keeps waiting and 121
    // makes the cut. The deadline ends the wait when the deck plays nothing.
    if (played > heldCut.playedBase || steadyNowUs() >= heldCut.deadlineUs)
        applyHeldCut(true);
}

void ProgramLayerModel::applyHeldCut(bool withLayers)
{
    if (withLayers) {
        deckMixes.first = heldCut.first;
        deckMixes.second = heldCut.second;
        deckMixes.firstLevel = heldCut.firstLevel;
        deckMixes.secondLevel = heldCut.secondLevel;
    }
    if (heldCut.itemLevelSet)
        itemLevel.store(heldCut.itemLevel);
    heldCut = HeldCut{};
    // Cleared last: once this reads -1, setItemLevel stores into itemLevel without the lock, and
    // an older held level stored after that would overwrite the newer one.
    heldCutWaitDeck.store(-1);
}

bool ProgramLayerModel::setDskMix(int first, float firstLevel, int second, float secondLevel)
{
    return setMix(dskMixes, first, firstLevel, second, secondLevel);
}

void ProgramLayerModel::setItemLevel(float level)
{
    // While a cut is held the picture on screen keeps its level; the new clip's comes with the cut.
    if (heldCutWaitDeck.load() >= 0) {
        std::lock_guard lock(deckMixes.lock);
        // Asked again under the lock, since the render thread may have made the cut after the
        // first test; the level then goes straight to itemLevel.
        if (heldCutWaitDeck.load() >= 0) {
            heldCut.itemLevel = clampUnit(level);
            heldCut.itemLevelSet = true;
            return;
        }
    }
    itemLevel.store(clampUnit(level));
}

void ProgramLayerModel::setFtbCoverage(float coverage)
{
    ftbCoverage.store(clampUnit(coverage));
}

void ProgramLayerModel::setBackgroundColor(std::uint32_t rgb)
{
    backgroundColor.store(rgb & 0xffffffu);
}

void ProgramLayerModel::deckMix(int* first, float* firstLevel, int* second, float* secondLevel)
{
    readMix(deckMixes, first, firstLevel, second, secondLevel);
}

void ProgramLayerModel::dskMix(int* first, float* firstLevel, int* second, float* secondLevel)
{
    readMix(dskMixes, first, firstLevel, second, secondLevel);
}

void ProgramLayerModel::clearDskMix()
{
    std::lock_guard lock(dskMixes.lock);
    dskMixes.first = dskMixes.second = -1;
    dskMixes.firstLevel = dskMixes.secondLevel = 0.0f;
}

void ProgramLayerModel::readMixes(TickLayers& t)
{
    readMix(deckMixes, &t.decks[0], &t.deckLevels[0], &t.decks[1], &t.deckLevels[1]);
    readMix(dskMixes, &t.dsks[0], &t.dskLevels[0], &t.dsks[1], &t.dskLevels[1]);
}

void ProgramLayerModel::readLevels(TickLayers& t) const
{
    t.itemLevel = itemLevel.load();
    t.ftbCoverage = ftbCoverage.load();
    t.backgroundColor = backgroundColor.load();
}
