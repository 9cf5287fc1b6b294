#pragma once

// The command line of orvane-pfl-output, without its application object, so tests call it
// directly. One thread; no event loop.

#include "platform/audiodevices/audiodevices.h"

#include <QByteArray>
#include <QStringList>

// Exit codes of orvane-pfl-output.
enum PflOutputExitCode : int {
    PflExitOk = 0,
    PflExitListFailed = 1,        // "--list": the sound server could not be reached; nothing printed
    PflExitBadArguments = 2,
    PflExitNoParent = 3,          // the parent process cannot be watched
    PflExitNoSection = 4,
    PflExitBadSection = 5,
    PflExitPlaybackFailed = 6,
};

struct PflPlaybackArguments
{
    QString section;
    QString device;               // an id of the list, or "@system-default"
    qint64 parentProcessId = 0;   // > 0
    int channelOffset = 0;        // 0..14
};

// The arguments after the program name: "--list", or section device parent [offset].
int pflOutputMain(const QStringList& arguments);

// The playback form: false for anything but 3 or 4 arguments, an empty device, or a parent
// that is not a decimal process id above 0. An offset that does not parse counts as 0 and is
// clamped to 0..14.
bool parsePflPlaybackArguments(const QStringList& arguments, PflPlaybackArguments* parsed);

// The "--list" answer: compact JSON {"default": id, "devices": [{"id", "name"}]}, no newline.
QByteArray deviceListJson(const plovis::platform::AudioRenderDeviceList& list);
