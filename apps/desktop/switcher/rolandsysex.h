#pragma once

// Roland's exclusive messages: RQ1 reads one parameter, DT1 writes one and answers a read.
// F0 41 <device> <model id> <command> <body> <checksum> F7; the checksum makes the body sum to
// a multiple of 128. Pure functions of their arguments and the model table, any thread.

#include "switcher/switchermodels.h"

#include <QByteArray>

#include <functional>
#include <initializer_list>

inline constexpr quint8 kRolandRq1 = 0x11;
inline constexpr quint8 kRolandDt1 = 0x12;

quint8 rolandSysExChecksum(const QByteArray& body);
// The bytes of small values (addresses and data), each taken modulo 256.
QByteArray rolandBytes(std::initializer_list<int> values);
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

