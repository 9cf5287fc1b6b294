#pragma once

// Roland's exclusive messages: RQ1 reads one parameter, DT1 writes one and answers a read.
// F0 41 <device> <model id> <command> <body> <checksum> F7; the checksum makes the body sum to
// a multiple of 128. Pure functions of their arguments and the model table, any thread.

#include "switcher/switchermodels.h"

#include <QByteArray>

#include <functional>

inline constexpr quint8 kRolandRq1 = 0x11;
inline constexpr quint8 kRolandDt1 = 0x12;

quint8 rolandSysExChecksum(const QByteArray& body);
// Builds any outgoing message; checks nothing.
QByteArray buildRolandSysEx(SwitcherModel model, int deviceId, quint8 command, const QByteArray& body);
// RQ1 of one byte at a 3-byte address.
QByteArray buildRolandRead(SwitcherModel model, int deviceId, const QByteArray& address);
// DT1 of data at a 3-byte address.
QByteArray buildRolandWrite(SwitcherModel model, int deviceId, const QByteArray& address, const QByteArray& data);
// True for a well-formed DT1 of that device and model; address and data are set only then.
bool parseRolandDt1(SwitcherModel model, int deviceId, const QByteArray& message, QByteArray& address, QByteArray& data);

// Assembles exclusive messages from a MIDI input stream: real-time bytes are skipped, F0 starts
// a message, F7 hands it over, another status byte or more than 1024 bytes discards it. The
// buffer carries a partial message from one call to the next.
void collectSysExBytes(QByteArray& buffer, const QByteArray& bytes, const std::function<void(const QByteArray&)>& complete);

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
