#pragma once

// Turns the replies of program-source reads into the input on program. Models addressed through
// their parameter memory report a source value; a value inside the model's window of indirect
// sources (buses, slots) names a source whose input is assigned elsewhere and has to be read
// second, after which the program source is read once more to confirm it. A plain value type.

#include "switcher/switchermodels.h"

#include <QByteArray>

struct SwitcherProgramSourceDecoder
{
    explicit SwitcherProgramSourceDecoder(SwitcherModel model) : model(qint32(model)) {}

    void reset();
    // The three address bytes to read next; empty for a model without a program address.
    QByteArray requestAddress() const;
    // 0 refused (state unchanged), 1 read again at requestAddress, 2 resolved.
    int decode(int value);

    qint32 model;
    qint32 step = 0; // 0 nothing read, 1 waiting for an assignment, 2 resolved through one
    qint32 lastSource = -1;
    qint32 assignIndex = -1;
    qint32 resolvedInput = -1; // 0-based, -1 when the source is no input

private:
    int decodeSource(int value);
};
