/*
 * Maps a switcher model to the parameter addresses and bodies that read its status, select an
 * input or fade it. Read addresses are three bytes long, while write bodies carry their data
 * behind the address and still need the framing of buildRolandSysEx(). An empty result means the
 * model has nothing to read or send there.
 */
#include "switcher/rolandsysexcatalogue.h"

#include "switcher/rolandsysex.h"

#include <algorithm>

QByteArray RolandSysExCatalogue::operationModeAddress(SwitcherModel model)
{
    switch (model) {
    case SwitcherModel::V8Hd: return rolandBytes({0x02, 0x01, 0x05});
    case SwitcherModel::V1Hd: return rolandBytes({0x70, 0x01, 0x15});
    case SwitcherModel::V1Sdi: return rolandBytes({0x70, 0x01, 0x00});
    default: return {};
    }
}

QByteArray RolandSysExCatalogue::outputFaderModeAddress(SwitcherModel model)
{
    return model == SwitcherModel::V1Sdi ? rolandBytes({0x70, 0x01, 0x21}) : QByteArray();
}

QList<QByteArray> RolandSysExCatalogue::programInputWrites(SwitcherModel model, int sourceNumber)
{
    // The device counts inputs from 0, so input 3 is written as data byte 02.
    return {QByteArray::fromHex(switcherModelInfo(model).sysExProgramAddress) + char((sourceNumber - 1) & 0x7F)};
}

QList<QByteArray> RolandSysExCatalogue::fadeToBlackWrites(SwitcherModel model, bool on)
{
    // Bodies are sent in list order. The V-1SDI and V-1HD bodies hold two data bytes after the
    // address, the others one.
    switch (model) {
    case SwitcherModel::V8Hd:
        return on ? QList<QByteArray>{rolandBytes({0x02, 0x01, 0x07, 0x00})} : QList<QByteArray>{};
    case SwitcherModel::Vr4Hd:
        return on ? QList<QByteArray>{rolandBytes({0x00, 0x06, 0x12, 0x00}), rolandBytes({0x00, 0x07, 0x05, 0x01})}
                  : QList<QByteArray>{rolandBytes({0x00, 0x07, 0x05, 0x00})};
    case SwitcherModel::V02HdMk2:
        return on ? QList<QByteArray>{rolandBytes({0x02, 0x01, 0x04, 0x00}), rolandBytes({0x00, 0x25, 0x03, 0x00})}
                  : QList<QByteArray>{rolandBytes({0x00, 0x25, 0x03, 0x40})};
    case SwitcherModel::V1Sdi:
        return {rolandBytes({0x71, 0x03, 0x06, on ? 0x00 : 0x01, 0x00})};
    case SwitcherModel::V1Hd:
        return {rolandBytes({0x71, 0x00, 0x06, on ? 0x00 : 0x01, 0x00})};
    default: return {};
    }
}

QList<int> RolandSysExCatalogue::fadeLevelSteps(int from, int to)
{
    QList<int> steps;
    int level = from;
    // From 0 to 63 this gives 4, 8, and so on to 60, then 63: 16 levels, the last step clamped.
    // Equal ends give an empty list.
    while (level != to) {
        level = level < to ? std::min(level + 4, to) : std::max(level - 4, to);
        steps.append(level);
    }
    return steps;
}

QByteArray RolandSysExCatalogue::fadeLevelMessage(int level)
{
    return rolandBytes({0xB0, 0x23, 0x00, 0xB0, 0x22, level & 0x7F});
}
