#pragma once

// The audio render devices of the sound server. Blocking calls with their own private main
// loop, so any thread may use them; nothing here keeps state between calls.

#include <QList>
#include <QString>

namespace plovis::platform {

// The id that stands for the server's default render device.
inline constexpr char kSystemDefaultAudioDevice[] = "@system-default";

struct AudioRenderDevice
{
    QString id;     // the server's device name (never empty)
    QString name;   // its description, or the id when it has none
    int channels = 0;           // its channel count
    // Two or more channels and none a speaker position (aux0, aux1, ...: the raw channels of a
    // professional interface): the server connects nothing of a stereo stream to them.
    bool unpositioned = false;
};

struct AudioRenderDeviceList
{
    bool ok = false;                   // the server answered
    QString error;                     // why not, when !ok
    QString defaultId;                 // the server's default device; empty when it has none
    QList<AudioRenderDevice> devices;  // in the server's order
};

// Asks the sound server for its render devices, waiting at most timeoutMs for the answers.
AudioRenderDeviceList listAudioRenderDevices(int timeoutMs = 2000);

} // namespace plovis::platform
