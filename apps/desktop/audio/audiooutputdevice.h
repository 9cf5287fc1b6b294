#pragma once

// Audio render devices as `orvane-pfl-output --list` reports them, the rules that compare
// device ids against such a list, and the four audio output settings. Ids compare exactly
// (case-sensitive). For the ON AIR output an empty id is the system's default device; for the
// EDIT PFL output an empty id is no device and "@system-default" the system's default device.
// Settings accessors open the settings file on each call: GUI thread.

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QString>

#include <memory>

struct AudioOutputDevice
{
    QString id;     // never empty in a stored list
    QString name;   // never empty in a stored list

    bool operator==(const AudioOutputDevice&) const = default;
};

inline const QString kSystemDefaultAudioDeviceId = QStringLiteral("@system-default");

// One accepted "--list" answer.
struct AudioOutputDeviceListAnswer
{
    QList<AudioOutputDevice> devices;
    QString defaultId;
};

// Reads a "--list" answer: false unless it is a JSON object whose "devices" is an array.
// Entries whose id or name is not a non-empty string are skipped; order and duplicates kept;
// a missing or non-string "default" gives an empty default id.
bool parseAudioOutputDeviceList(const QByteArray& json, AudioOutputDeviceListAnswer* answer);

struct MissingAudioDevices
{
    bool programMissing = false;
    bool pflMissing = false;
};

// The ON AIR id (programId, or defaultId when empty) is missing when it is empty or no
// device has it; "@system-default" as a program id is looked up unchanged. The PFL id is
// never missing when empty; otherwise it (defaultId for "@system-default") is missing when
// empty or no device has it.
MissingAudioDevices findMissingAudioDevices(const QList<AudioOutputDevice>& devices, const QString& defaultId,
                                            const QString& programId, const QString& pflId);

// True when the PFL output would play on the ON AIR device: both resolve to the same
// non-empty id. An empty PFL id is never the same device.
bool sameAudioDevice(const QString& programId, const QString& pflId, const QString& defaultId);

// A QSettings on the settings file in INI format, for one read or one write.
std::unique_ptr<QSettings> openAudioOutputSettings();

// "audio/programOutputDeviceId" (default empty).
QString programOutputDeviceId();
bool setProgramOutputDeviceId(const QString& id);
// "audio/editPflOutputDeviceId" (default empty: no PFL device).
QString editPflOutputDeviceId();
bool setEditPflOutputDeviceId(const QString& id);
// "audio/followDefaultDevice" (default true).
bool followDefaultDevice();
bool setFollowDefaultDevice(bool follow);
// "audio/useDefaultWhenMissing" (default false).
bool useDefaultWhenMissing();
bool setUseDefaultWhenMissing(bool use);
