/*
 * Turns a JSON object of clip settings into a changed copy of PlaylistItemSettings.
 * mergeClipSettingsPatch hands each key to applyKey, which checks the value and writes it to a
 * field of a working copy. Rules that compare several fields run after the last key, so a patch is
 * judged by its end result and not by the order of its keys. The caller's output is assigned once,
 * when everything has passed, so a helper may leave the working copy half changed when it refuses
 * a value.
 */
#include "playlist/clipsettingspatch.h"

#include <QJsonValue>
#include <QStringList>

#include <algorithm>

namespace {

// Up to here a double tells every whole number from its neighbours; 2^53 and 2^53 + 1 already
// share one double, so a larger time could change silently on its way through JSON.
constexpr qint64 kMaxJsonSafeInteger = 9007199254740991;  // 2^53 - 1

// The order decides which error is reported when several keys are bad: with "startMode" and
// "endMode" both wrong, the message is about endMode.
QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Reads into 64 bits and narrows only after the range check; on refusal `out` keeps its value.
bool readInt32(const QJsonValue& value, qint64 minimum, qint64 maximum, qint32& out,
               const QString& name, QString* errorText)
{
    qint64 number = 0;
    if (!readJsonIntegerInRange(value, minimum, maximum, number, name, errorText))
        return false;
    out = static_cast<qint32>(number);  // bounds are within 32 bits
    return true;
}

// A value of the wrong JSON type, null included, and an unknown word give the same message.
template <typename Enum>
bool readEnumText(const QJsonValue& value, bool (*parse)(const QString&, Enum&), Enum& out,
                  const QString& message, QString* errorText)
{
    if (!value.isString() || !parse(value.toString(), out))
        return setErrorText(errorText, message);
    return true;
}

// Members that are absent keep their value: {"durationMs": 500} leaves `enabled` alone, and {} is
// accepted without any change. Null is refused, as it is not an object.
bool applyFade(const QString& key, const QJsonValue& value, PlaylistFadeSettings& fade,
               QString* errorText)
{
    if (!value.isObject())
        return setErrorText(errorText, key + QStringLiteral(" must be an object."));
    const QJsonObject object = value.toObject();
    for (const QString& inner : sortedKeys(object)) {
        const QJsonValue innerValue = object.value(inner);
        if (inner == QLatin1String("enabled")) {
            if (!innerValue.isBool())
                return setErrorText(errorText, key + QStringLiteral(".enabled must be boolean."));
            fade.enabled = innerValue.toBool();
        } else if (inner == QLatin1String("durationMs")) {
            qint64 duration = 0;
            // The range is checked even when the fade is disabled.
            if (!readJsonIntegerInRange(innerValue, 100, 60000, duration,
                                        key + QStringLiteral(".durationMs"), errorText))
                return false;
            fade.durationMs = duration;
        } else {
            return setErrorText(errorText,
                                QStringLiteral("Unknown setting %1.%2.").arg(key, inner));
        }
    }
    return true;
}

// Null is a value of its own for outPointMs, repeatCount and gotoTargetItemId, where it clears the
// setting; a key missing from the patch leaves the setting as it was.
bool applyKey(const QString& key, const QJsonValue& value, PlaylistItemSettings& s,
              QString* errorText)
{
    if (key == QLatin1String("inPointMs"))
        return readJsonIntegerInRange(value, 0, kMaxJsonSafeInteger, s.inPointMs, key, errorText);
    if (key == QLatin1String("outPointMs")) {
        if (value.isNull()) {
            s.outPointMs.reset();
            return true;
        }
        qint64 out = 0;
        if (!readJsonIntegerInRange(value, 0, kMaxJsonSafeInteger, out, key, errorText))
            return false;
        s.outPointMs = out;
        return true;
    }
    if (key == QLatin1String("startMode"))
        return readEnumText(value, &parseStartMode, s.startMode,
                            QStringLiteral("startMode must be pause or play."), errorText);
    if (key == QLatin1String("endMode"))
        return readEnumText(value, &parseEndMode, s.endMode, QStringLiteral("Unsupported endMode."),
                            errorText);
    if (key == QLatin1String("repeatEndMode"))
        return readEnumText(value, &parseRepeatEndMode, s.repeatEndMode,
                            QStringLiteral("Unsupported repeatEndMode."), errorText);
    if (key == QLatin1String("repeatCount")) {
        if (value.isNull()) {
            // 0 is the stored form of endless repeating. The range below starts at 1, so a patch
            // asks for it with null.
            s.repeatCount = 0;
            return true;
        }
        return readInt32(value, 1, 9999, s.repeatCount, key, errorText);
    }
    if (key == QLatin1String("gotoTargetItemId")) {
        if (value.isNull()) {
            // 0 stands for no target, which passesStrictTests relies on.
            s.gotoTargetItemId = 0;
            return true;
        }
        return readJsonIdString(value, s.gotoTargetItemId, key, errorText, false);
    }
    if (key == QLatin1String("fadeIn"))
        return applyFade(key, value, s.fadeIn, errorText);
    if (key == QLatin1String("fadeOut"))
        return applyFade(key, value, s.fadeOut, errorText);
    if (key == QLatin1String("endCrossfade"))
        return applyFade(key, value, s.endCrossfade, errorText);
    // In tenths of a decibel: -960 is -96.0 dB and 60 is +6.0 dB.
    if (key == QLatin1String("nominalVolumeTenthsDb"))
        return readInt32(value, -960, 60, s.nominalVolumeTenthsDb, key, errorText);
    if (key == QLatin1String("nominalAudioDelayFrames"))
        return readInt32(value, 0, 6, s.nominalAudioDelayFrames, key, errorText);
    // Older documents carry equaliser levels; they are accepted and have no effect.
    if (key == QLatin1String("nominalEqLowTenthsDb") || key == QLatin1String("nominalEqMidTenthsDb")
        || key == QLatin1String("nominalEqHighTenthsDb"))
        return true;
    // One misspelt key refuses the whole patch.
    return setErrorText(errorText, QStringLiteral("Unknown clip setting: %1.").arg(key));
}

bool passesStrictTests(const PlaylistItemSettings& s, QString* errorText)
{
    // Equal points are refused too: IN 5000 with OUT 5000 fails, OUT 5001 passes. Without an OUT
    // point there is nothing to compare.
    if (s.outPointMs && *s.outPointMs <= s.inPointMs)
        return setErrorText(errorText, QStringLiteral("OUT must be after IN."));
    // A repeating clip reaches its repeatEndMode only if the count is finite. Repeat with count 3,
    // Goto and target 0 is refused; the same with count 0 passes, as the jump never comes. Only a
    // zero target is caught, not an ID that no clip has.
    const bool usesGoto = s.endMode == PlaylistEndMode::Goto
        || (s.endMode == PlaylistEndMode::Repeat && s.repeatCount != 0
            && s.repeatEndMode == PlaylistRepeatEndMode::Goto);
    if (usesGoto && s.gotoTargetItemId == 0)
        return setErrorText(errorText, QStringLiteral("GOTO requires a target clip."));
    return true;
}

} // namespace

bool mergeClipSettingsPatch(const PlaylistItemSettings& base, const QJsonObject& patch,
                            PlaylistItemSettings* output, QString* errorText, bool strict)
{
    if (!output)
        return setErrorText(errorText, QStringLiteral("No settings output was supplied."));
    // The copy is taken before `output` is written, so `base` and `*output` may be the same
    // object.
    PlaylistItemSettings working = base;
    for (const QString& key : sortedKeys(patch)) {
        if (!applyKey(key, patch.value(key), working, errorText))
            return false;
    }
    // Values inherited from `base` count as well: a patch that only sets OUT to 3000 fails on a
    // clip whose IN is 5000.
    if (strict && !passesStrictTests(working, errorText))
        return false;
    *output = working;
    if (errorText)
        errorText->clear();
    return true;
}

bool applyClipSettingsPatchStrict(const PlaylistItemSettings& base, const QJsonObject& patch,
                                  PlaylistItemSettings* output, QString* errorText)
{
    return mergeClipSettingsPatch(base, patch, output, errorText, true);
}
