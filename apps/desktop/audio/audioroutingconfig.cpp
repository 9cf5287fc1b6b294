/*
 * Converts the audio routing between its JSON form and a normalised config, and derives channel
 * masks, matrices and gains from it. Loading passes the stored bytes through audioRoutingFromJson,
 * where each field is defaulted and clamped on its own, so one bad field does not discard the
 * rest. Saving writes the fields as they are and leaves the clamping to the next load. The gain
 * functions build on each other: tenths of a decibel become a factor, then the channel mask sets
 * unselected channels to zero.
 */
#include "audio/audioroutingconfig.h"

#include "app/settingsstore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString kRoutingKey = QStringLiteral("audio/routing");

// Only a whole JSON number inside the 32-bit range; anything else is the fallback.
int readInt(const QJsonValue& value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    // The range is tested before the cast because converting an out-of-range double to int is
    // undefined. 3.0 gives 3, while 2.5 and 1e12 give the fallback.
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || number < double(std::numeric_limits<int>::min())
        || number > double(std::numeric_limits<int>::max()))
        return fallback;
    return int(number);
}

bool readBool(const QJsonValue& value, bool fallback)
{
    return value.isBool() ? value.toBool() : fallback;
}

QString readString(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

AudioRoutingOutput readOutput(const QJsonObject& object)
{
    AudioRoutingOutput output;
    output.deviceId = readString(object.value(QLatin1String("deviceId")));
    output.deviceName = readString(object.value(QLatin1String("deviceName")));
    // The fallback is chosen before the clamp: a missing or fractional count becomes 2, a stored 0
    // becomes 1 and a stored 40 becomes 16.
    output.channels = std::clamp(readInt(object.value(QLatin1String("channels")), 2), 1, 16);
    output.delayMs = std::clamp(readInt(object.value(QLatin1String("delayMs")), 0), 0, kAudioRoutingMaxDelayMs);
    output.enabled = readBool(object.value(QLatin1String("enabled")), true);
    output.deckMatrix = parseChannelMatrix(readString(object.value(QLatin1String("deckMatrix"))));
    output.mixMatrix = parseChannelMatrix(readString(object.value(QLatin1String("mixMatrix"))));
    return output;
}

// The enabled flags are not looked at: a list holding nothing but disabled outputs still counts as
// active while multichannel is on.
bool hasActiveOutputs(const plovis::AudioRoutingConfig& config)
{
    return config.multichannel && !config.outputs.isEmpty();
}

} // namespace

plovis::AudioRoutingConfig::AudioRoutingConfig()
    : mainMatrix(stereoIdentityMatrix())
{
}

AudioChannelMatrix parseChannelMatrix(const QString& text)
{
    // Kept in a named variable because the string view below points into these bytes and must not
    // outlive them.
    const QByteArray bytes = text.toUtf8();
    return parseChannelMatrixText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

plovis::AudioRoutingConfig audioRoutingFromJson(const QByteArray& json)
{
    plovis::AudioRoutingConfig config;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A setting that was never written arrives as empty bytes, fails to parse and ends here with
    // the defaults.
    if (error.error != QJsonParseError::NoError || !document.isObject() || document.object().isEmpty())
        return config;
    const QJsonObject root = document.object();
    config.multichannel = readBool(root.value(QLatin1String("multichannel")), false);
    // Without the key the matrix set by the constructor stays. A key that is present replaces it,
    // whatever its text parses to.
    if (root.contains(QLatin1String("mainMatrix")))
        config.mainMatrix = parseChannelMatrix(readString(root.value(QLatin1String("mainMatrix"))));
    config.mainDelayMs = std::clamp(readInt(root.value(QLatin1String("mainDelayMs")), 0), 0, kAudioRoutingMaxDelayMs);
    const int offset = std::clamp(readInt(root.value(QLatin1String("pflChannelOffset")), 0), 0, 14);
    // Rounds down to an even offset, so that it starts on a channel pair: 7 becomes 6. The upper
    // clamp of 14 leaves room for the last pair of 16.
    config.pflChannelOffset = offset - offset % 2;
    const QJsonArray trims = root.value(QLatin1String("masterTrimTenthsDb")).toArray();
    // Short arrays leave the remaining trims at 0 and entries after the sixteenth are ignored,
    // which keeps the index inside the fixed array.
    for (int i = 0; i < std::min<int>(16, int(trims.size())); ++i)
        config.masterTrimTenthsDb[std::size_t(i)] = std::clamp(readInt(trims.at(i), 0), -600, 120);
    for (const QJsonValue& entry : root.value(QLatin1String("outputs")).toArray()) {
        if (config.outputs.size() >= kAudioRoutingMaxOutputs)
            break;
        // An entry that is no object still takes a place, as an output with default values, so the
        // positions of later outputs do not shift.
        config.outputs.append(readOutput(entry.toObject()));
    }
    return config;
}

QByteArray audioRoutingToJson(const plovis::AudioRoutingConfig& config)
{
    QJsonObject root;
    root.insert(QLatin1String("multichannel"), config.multichannel);
    root.insert(QLatin1String("mainMatrix"), formatChannelMatrix(config.mainMatrix));
    root.insert(QLatin1String("mainDelayMs"), config.mainDelayMs);
    root.insert(QLatin1String("pflChannelOffset"), config.pflChannelOffset);
    QJsonArray trims;
    for (int trim : config.masterTrimTenthsDb)
        trims.append(trim);
    root.insert(QLatin1String("masterTrimTenthsDb"), trims);
    QJsonArray outputs;
    for (const AudioRoutingOutput& output : config.outputs) {
        QJsonObject object;
        object.insert(QLatin1String("deviceId"), output.deviceId);
        object.insert(QLatin1String("deviceName"), output.deviceName);
        object.insert(QLatin1String("channels"), output.channels);
        object.insert(QLatin1String("delayMs"), output.delayMs);
        object.insert(QLatin1String("enabled"), output.enabled);
        object.insert(QLatin1String("deckMatrix"), formatChannelMatrix(output.deckMatrix));
        object.insert(QLatin1String("mixMatrix"), formatChannelMatrix(output.mixMatrix));
        outputs.append(object);
    }
    root.insert(QLatin1String("outputs"), outputs);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

plovis::AudioRoutingConfig loadAudioRouting()
{
    const auto settings = openSettingsFile();
    return audioRoutingFromJson(settings->value(kRoutingKey).toByteArray());
}

bool saveAudioRouting(const plovis::AudioRoutingConfig& config)
{
    return writeSettingGuarded(kRoutingKey, audioRoutingToJson(config));
}

std::uint16_t effectiveChannelMask(int channelMask, bool multichannel)
{
    // Any mask from 0 up wins over the multichannel flag, and bits above the sixteenth are
    // dropped: 0x10005 gives 0x0005. A mask of 0 is a real choice that selects no channel.
    if (channelMask >= 0)
        return std::uint16_t(std::uint32_t(channelMask) & 0xFFFFu);
    return multichannel ? 0xFFFF : 0x3;
}

AudioChannelMatrix effectiveMainMatrix(const plovis::AudioRoutingConfig& config)
{
    if (config.multichannel)
        return config.mainMatrix;
    AudioChannelMatrix foldDown{};
    // Index 0 is channel 1, so even indexes feed column 0 (left) and odd ones column 1 (right).
    // The other columns stay at zero.
    for (int i = 0; i < 16; ++i)
        foldDown[std::size_t(i)][std::size_t(i % 2)] = 1.0f;
    return foldDown;
}

float tenthsDbToGain(int tenthsDb)
{
    // The formula would still give 0.001 at -600, so the lowest trim is turned into true silence
    // here.
    if (tenthsDb <= -600)
        return 0.0f;
    // Dividing by 200 covers both the tenths and the 20 of the amplitude formula: 0 gives 1.0,
    // -200 gives 0.1 and 120 gives about 3.98.
    return float(std::pow(10.0, double(tenthsDb) / 200.0));
}

AudioChannelGains trimsToGains(const std::array<int, 16>& trimsTenthsDb)
{
    AudioChannelGains gains;
    for (std::size_t i = 0; i < gains.size(); ++i)
        gains[i] = tenthsDbToGain(trimsTenthsDb[i]);
    return gains;
}

AudioChannelGains maskedChannelGains(const std::array<int, 16>& trimsTenthsDb, int channelMask, bool multichannel)
{
    AudioChannelGains gains = trimsToGains(trimsTenthsDb);
    const std::uint16_t mask = effectiveChannelMask(channelMask, multichannel);
    for (std::size_t i = 0; i < gains.size(); ++i) {
        // Bit i belongs to index i. With mask 0x3, indexes 0 and 1 keep their trim gain and 2 to
        // 15 become zero.
        if (!(mask & (1u << i)))
            gains[i] = 0.0f;
    }
    return gains;
}

AudioChannelGains itemChannelGains(const std::array<int, 16>& trimsTenthsDb, int channelMask)
{
    return maskedChannelGains(trimsTenthsDb, channelMask, loadAudioRouting().multichannel);
}

// Matrices, delays, trims and device names are left out of the comparison, so a change to those
// alone returns false.
bool audioRoutingNeedsRestart(const plovis::AudioRoutingConfig& stored, const plovis::AudioRoutingConfig& changed)
{
    const bool storedActive = hasActiveOutputs(stored);
    const bool changedActive = hasActiveOutputs(changed);
    if (storedActive != changedActive)
        return true;
    // Both sides are inactive here, so differences between their stored outputs have no effect on
    // the pipeline.
    if (!storedActive)
        return false;
    if (stored.outputs.size() != changed.outputs.size())
        return true;
    // Compared by position: swapping two outputs with different devices counts as a change even
    // though the set is the same. The size test above keeps the second index in range.
    for (qsizetype i = 0; i < stored.outputs.size(); ++i) {
        const AudioRoutingOutput& a = stored.outputs.at(i);
        const AudioRoutingOutput& b = changed.outputs.at(i);
        if (a.deviceId != b.deviceId || a.channels != b.channels || a.enabled != b.enabled)
            return true;
    }
    return false;
}
