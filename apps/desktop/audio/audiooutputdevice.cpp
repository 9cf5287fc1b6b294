/*
 * Reads the device list that the list program prints, tests chosen ids against it and keeps the
 * four output settings. A JSON answer becomes devices plus a default id, and the comparison
 * functions work on those values alone, without I/O or shared state. The setting accessors go
 * through readSetting and writeSetting, so nothing is cached here.
 */
#include "audio/audiooutputdevice.h"

#include "app/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kProgramDeviceKey = QStringLiteral("audio/programOutputDeviceId");
const QString kPflDeviceKey = QStringLiteral("audio/editPflOutputDeviceId");
const QString kFollowDefaultKey = QStringLiteral("audio/followDefaultDevice");
const QString kUseDefaultWhenMissingKey = QStringLiteral("audio/useDefaultWhenMissing");

bool listHasId(const QList<AudioOutputDevice>& devices, const QString& id)
{
    for (const AudioOutputDevice& device : devices) {
        if (device.id == id)
            return true;
    }
    return false;
}

// An empty id passes through unchanged, so callers rule out "no PFL device" first. The result is
// also empty when the default is asked for but none is known.
QString resolvedPflId(const QString& pflId, const QString& defaultId)
{
    return pflId == kSystemDefaultAudioDeviceId ? defaultId : pflId;
}

QVariant readSetting(const QString& key, const QVariant& fallback)
{
    // The temporary QSettings lives until the end of this statement, so the value is copied out
    // before the object is destroyed.
    return openAudioOutputSettings()->value(key, fallback);
}

bool writeSetting(const QString& key, const QVariant& value)
{
    return writeSettingChecked(key, value);
}

} // namespace

bool parseAudioOutputDeviceList(const QByteArray& json, AudioOutputDeviceListAnswer* answer)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return false;
    const QJsonObject root = document.object();
    const QJsonValue devices = root.value(QLatin1String("devices"));
    if (!devices.isArray())
        return false;
    // Filled locally and handed over at the end, so a refused answer leaves the caller's object as
    // it was.
    AudioOutputDeviceListAnswer result;
    result.defaultId = root.value(QLatin1String("default")).toString();
    const QJsonArray entries = devices.toArray();
    for (const QJsonValue& entry : entries) {
        // An entry that is no object turns into an empty one here, so it has neither id nor name
        // and is skipped below.
        const QJsonObject object = entry.toObject();
        AudioOutputDevice device{object.value(QLatin1String("id")).toString(),
                                 object.value(QLatin1String("name")).toString()};
        if (device.id.isEmpty() || device.name.isEmpty())
            continue;
        result.devices.append(device);
    }
    if (answer)
        *answer = result;
    return true;
}

MissingAudioDevices findMissingAudioDevices(const QList<AudioOutputDevice>& devices, const QString& defaultId,
                                            const QString& programId, const QString& pflId)
{
    MissingAudioDevices missing;
    const QString program = programId.isEmpty() ? defaultId : programId;
    // With default "A" and an empty programId, "A" is looked up. With no default either, the id
    // stays empty and counts as missing without a search.
    missing.programMissing = program.isEmpty() || !listHasId(devices, program);
    if (!pflId.isEmpty()) {
        const QString pfl = resolvedPflId(pflId, defaultId);
        missing.pflMissing = pfl.isEmpty() || !listHasId(devices, pfl);
    }
    return missing;
}

bool sameAudioDevice(const QString& programId, const QString& pflId, const QString& defaultId)
{
    if (pflId.isEmpty())
        return false;
    const QString program = programId.isEmpty() ? defaultId : programId;
    // The emptiness test matters when no default is known: an empty programId and
    // "@system-default" then both resolve to an empty id and would compare equal.
    return !program.isEmpty() && program == resolvedPflId(pflId, defaultId);
}

std::unique_ptr<QSettings> openAudioOutputSettings()
{
    return openSettingsFile();
}

QString programOutputDeviceId()
{
    return readSetting(kProgramDeviceKey, QString()).toString();
}

bool setProgramOutputDeviceId(const QString& id)
{
    return writeSetting(kProgramDeviceKey, id);
}

QString editPflOutputDeviceId()
{
    return readSetting(kPflDeviceKey, QString()).toString();
}

bool setEditPflOutputDeviceId(const QString& id)
{
    return writeSetting(kPflDeviceKey, id);
}

bool followDefaultDevice()
{
    return readSetting(kFollowDefaultKey, true).toBool();
}

bool setFollowDefaultDevice(bool follow)
{
    return writeSetting(kFollowDefaultKey, follow);
}

bool useDefaultWhenMissing()
{
    return readSetting(kUseDefaultWhenMissingKey, false).toBool();
}

bool setUseDefaultWhenMissing(bool use)
{
    return writeSetting(kUseDefaultWhenMissingKey, use);
}
