#pragma once

// A device sink opened on a chosen device stays on it. When that device goes away, the sound
// server (PulseAudio, PipeWire's pulse server) moves the stream to its default device and the
// sink follows without a word, so ON AIR sound would go on from another device, against the
// operator's choice, and the program would never learn that its device went and came back.
// The pin turns such a move into what a device loss is elsewhere: an error on the sink's bus
// and silence from the sink until its device is set again.
//
// Only sinks whose loss the owner answers get a pin: the ON AIR main output and an extra
// output deck's sound. The ON AIR routing's extra device sinks share the main pipeline, whose
// owner counts any sink's error as the main device's loss, so they are not pinned.

#include <gst/gst.h>

#include <QByteArray>
#include <QString>

// Remembers device (null: the default device, which the sink may follow anywhere) as the one
// the sink must play on, and lifts a silence a move away put on it. Adds the sink pad's probes
// the first time. Call it wherever the sink's device is set, with the element not playing.
void pinSinkToDevice(GstElement* sink, const QByteArray& device);

// True while the sink is silent because its stream was moved off its device. Any thread.
bool isSinkMovedOffDevice(GstElement* sink);

// True for the text of the error a pinned sink posts when its stream was moved.
bool isDeviceMovedError(const QString& text);
