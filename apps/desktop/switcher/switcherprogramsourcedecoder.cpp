/*
 * Works out the input on program from one read or from three. A plain source settles at once; an
 * indirect one moves to step 1, where requestAddress() asks for the slot's assignment, and the
 * accepted reply moves to step 2, which reads the program source again. If that last read differs
 * from lastSource it is decoded afresh, so a switch made between the reads is not paired with the
 * old assignment.
 */
#include "switcher/switcherprogramsourcedecoder.h"

namespace {

struct IndirectSources
{
    int base = 0;
    int count = 0;
    int highestAssignment = -1; // -1: an assignment reply is never valid
};

IndirectSources indirectSources(SwitcherModel model)
{
    switch (model) {
    case SwitcherModel::V160Hd: return {32, 20, 32};
    case SwitcherModel::V80Hd: return {41, 16, 44};
    case SwitcherModel::V14K: return {7, 8, 4};
    case SwitcherModel::Vr6Hd: return {23, 6, 23};
    case SwitcherModel::Vr120Hd: return {29, 8, 32};
    default: return {};
    }
}

int assignmentIndex(SwitcherModel model, int value)
{
    const IndirectSources sources = indirectSources(model);
    // For the V160Hd the window is 32 to 51: 33 gives 1, 52 gives -1. A model without a window has
    // count 0 and gives -1 for any value.
    return value >= sources.base && value < sources.base + sources.count ? value - sources.base : -1;
}

} // namespace

void SwitcherProgramSourceDecoder::reset()
{
    step = 0;
    lastSource = -1;
    assignIndex = -1;
    resolvedInput = -1;
}

QByteArray SwitcherProgramSourceDecoder::requestAddress() const
{
    const SwitcherModel m = SwitcherModel(model);
    if (step == 1) {
        const int x = m == SwitcherModel::V160Hd && assignIndex >= 10 ? assignIndex + 26 : assignIndex;
        // The explicit length keeps the two zero bytes, which would otherwise end the literal at
        // once.
        return QByteArray("\x00\x00", 2) + char(x);
    }
    return QByteArray::fromHex(switcherModelInfo(m).sysExProgramAddress);
}

int SwitcherProgramSourceDecoder::decode(int value)
{
    if (step == 2 && value == lastSource)
        return 2;
    if (step != 1)
        return decodeSource(value);

    const SwitcherModel m = SwitcherModel(model);
    const int highest = indirectSources(m).highestAssignment;
    if (highest < 0 || value < 0 || value > highest)
        return 0;
    if (m == SwitcherModel::V14K) {
        // The V-1-4K reads 0 for a source that carries its own input, anything else for none.
        if (value == 0 && assignIndex >= 5)
            return 0;
        resolvedInput = value == 0 ? assignIndex : -1;
    } else {
        resolvedInput = value < switcherModelInfo(m).inputCount ? value : -1;
    }
    step = 2;
    return 1;
}

int SwitcherProgramSourceDecoder::decodeSource(int value)
{
    const SwitcherModelInfo& row = switcherModelInfo(SwitcherModel(model));
    if (value < 0 || value > row.maxSourceValue)
        return 0;
    lastSource = value;
    assignIndex = assignmentIndex(SwitcherModel(model), value);
    if (assignIndex >= 0) {
        step = 1;
        return 1;
    }
    // A source beyond the inputs still returns 2: the read is complete, there is just no input
    // behind it.
    resolvedInput = value < row.inputCount ? value : -1;
    return 2;
}
