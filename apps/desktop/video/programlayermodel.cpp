#include "video/programlayermodel.h"

#include "app/levelclamp.h"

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
    return setMix(deckMixes, first, firstLevel, second, secondLevel);
}

bool ProgramLayerModel::setDskMix(int first, float firstLevel, int second, float secondLevel)
{
    return setMix(dskMixes, first, firstLevel, second, secondLevel);
}

void ProgramLayerModel::setItemLevel(float level)
{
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
