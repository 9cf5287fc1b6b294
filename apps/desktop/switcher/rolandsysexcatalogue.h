#pragma once

// The Roland parameter-memory models' addresses: what the drivers read and write (the messages
// around them are built in rolandsysex.h).

#include "switcher/switchermodels.h"

#include <QByteArray>
#include <QList>

// The status reads and commands of the parameter-memory models.
struct RolandSysExCatalogue
{
    // Operation mode read (1 = PGM/PST); empty for a model that has none.
    static QByteArray operationModeAddress(SwitcherModel model);
    static QByteArray outputFaderModeAddress(SwitcherModel model); // V-1SDI only
    // The DT1 bodies (address and data) that put input n (1-based) on program.
    static QList<QByteArray> programInputWrites(SwitcherModel model, int sourceNumber);
    // The DT1 bodies of fade to black on or off; the V-8HD fades by control changes instead
    // (its on starts with one write, see fadeLevelSteps).
    static QList<QByteArray> fadeToBlackWrites(SwitcherModel model, bool on);
    // V-8HD fade level ramp: the levels sent from `from` toward `to`, at most 4 apart.
    static QList<int> fadeLevelSteps(int from, int to);
    // The two control changes of one V-8HD fade step.
    static QByteArray fadeLevelMessage(int level);
};
