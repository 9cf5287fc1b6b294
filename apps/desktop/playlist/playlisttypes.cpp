/*
 * Converts the playlist enumerations to and from their text forms, checks clip settings against
 * their allowed ranges, and registers the value types with Qt. The name and parse functions for an
 * enumeration share one table in which an entry's position is the enumerator's value, so a parsed
 * name gives back the value it was written from. The log operators build on the name functions and
 * print the number when there is no name.
 */
#include "playlist/playlisttypes.h"

#include <QUuid>

#include <algorithm>

namespace {

// Text forms indexed by enumerator value; values are dense from 0.
constexpr const char* kStartModeNames[] = {"pause", "play"};
constexpr const char* kEndModeNames[] = {"stop", "pause", "repeat", "next", "goto"};
// There is no "repeat" entry, so the later entries sit one place lower than in kEndModeNames:
// "next" is 2 here but 3 there. A value must therefore never be cast from one enumeration to the
// other.
constexpr const char* kRepeatEndModeNames[] = {"stop", "pause", "next", "goto"};
constexpr const char* kItemColorNames[] = {"default", "red", "yellow", "blue", "green"};
constexpr const char* kMediaTypeNames[] = {"unknown", "video", "audio", "stillImage"};
constexpr const char* kSourceTypeNames[] = {"file"};
constexpr const char* kAspectModeNames[] = {"fit", "stretch", "fill"};

// N is deduced from the table, so the bounds check follows the table's length. An enumerator added
// without a table entry gives an empty text instead of a read past the end.
template <typename Enum, size_t N>
QString nameOf(Enum value, const char* const (&names)[N])
{
    const auto index = static_cast<qint32>(value);
    if (index < 0 || index >= static_cast<qint32>(N))
        return {};
    return QString::fromLatin1(names[index]);
}

// Compares the text with each entry and turns the matching position into the value: "blue" matches
// kItemColorNames at 3, which is Blue. `out` is written only on a match, so a caller can preset a
// default and keep it on failure.
template <typename Enum, size_t N>
bool parseInto(const QString& text, Enum& out, const char* const (&names)[N])
{
    for (size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(names[i])) {
            out = static_cast<Enum>(i);
            return true;
        }
    }
    return false;
}

// Both ends are inclusive. The qint64 parameters take the 32-bit fields and the 64-bit times alike
// without narrowing.
bool inRange(qint64 value, qint64 minimum, qint64 maximum)
{
    return value >= minimum && value <= maximum;
}

bool emptyOrNonNegative(const PlaylistOptionalMs& value)
{
    return !value || *value >= 0;
}

// The enabled flag is not consulted: a disabled fade of 50 ms still makes the whole settings
// invalid.
bool validFadeDuration(const PlaylistFadeSettings& fade)
{
    return inRange(fade.durationMs, 100, 60000);
}

} // namespace

QString startModeName(PlaylistStartMode mode) { return nameOf(mode, kStartModeNames); }
QString endModeName(PlaylistEndMode mode) { return nameOf(mode, kEndModeNames); }
QString itemColorName(PlaylistItemColor color) { return nameOf(color, kItemColorNames); }
QString mediaTypeName(PlaylistMediaType type) { return nameOf(type, kMediaTypeNames); }
QString sourceTypeName(PlaylistSourceType type) { return nameOf(type, kSourceTypeNames); }
QString aspectModeName(PlaylistAspectMode mode) { return nameOf(mode, kAspectModeNames); }

QString repeatEndModeName(PlaylistRepeatEndMode mode)
{
    // Anything unknown reads as the default, so a stray value never loses the clip's behaviour.
    switch (mode) {
    case PlaylistRepeatEndMode::Stop:
    case PlaylistRepeatEndMode::Next:
    case PlaylistRepeatEndMode::Goto:
        return nameOf(mode, kRepeatEndModeNames);
    // Pause shares the final return with the unknown values. That literal has to stay equal to
    // entry 1 of kRepeatEndModeNames, or parseRepeatEndMode could not read it back.
    case PlaylistRepeatEndMode::Pause:
        break;
    }
    return QStringLiteral("pause");
}

bool parseStartMode(const QString& text, PlaylistStartMode& out)
{
    return parseInto(text, out, kStartModeNames);
}
bool parseEndMode(const QString& text, PlaylistEndMode& out)
{
    return parseInto(text, out, kEndModeNames);
}
// Stricter than repeatEndModeName: an unknown text is refused here, not read as "pause".
bool parseRepeatEndMode(const QString& text, PlaylistRepeatEndMode& out)
{
    return parseInto(text, out, kRepeatEndModeNames);
}
bool parseItemColor(const QString& text, PlaylistItemColor& out)
{
    return parseInto(text, out, kItemColorNames);
}
bool parseMediaType(const QString& text, PlaylistMediaType& out)
{
    return parseInto(text, out, kMediaTypeNames);
}
bool parseSourceType(const QString& text, PlaylistSourceType& out)
{
    return parseInto(text, out, kSourceTypeNames);
}
bool parseAspectMode(const QString& text, PlaylistAspectMode& out)
{
    return parseInto(text, out, kAspectModeNames);
}

bool isValidItemSettings(const PlaylistItemSettings& s)
{
    // Trims are tenths of a dB, so each channel may range from -60.0 to +12.0 dB; one channel
    // outside rejects the settings.
    const bool trimsValid = std::all_of(s.channelTrimTenthsDb.begin(), s.channelTrimTenthsDb.end(),
                                        [](qint32 trim) { return inRange(trim, -600, 120); });
    // All conditions must hold, and the result does not tell which one failed. Out has to lie
    // strictly after In: In 5000 with Out 5000 fails, while an empty Out passes. The mask limit
    // 65535 is 16 set bits, one per channel; -1 passes as "no mask chosen" and 0 as a mask without
    // channels. A repeat count of 0 is valid because it means without end.
    return inRange(static_cast<qint32>(s.repeatEndMode), 0, 3)
        && inRange(s.nominalAudioDelayFrames, 0, 6)
        && trimsValid
        && inRange(s.audioChannelMask, -1, 65535)
        && emptyOrNonNegative(s.thumbnailPositionMs)
        && emptyOrNonNegative(s.showStartMs)
        && emptyOrNonNegative(s.showEndMs)
        && inRange(static_cast<qint32>(s.aspectMode), 0, 2)
        && s.inPointMs >= 0
        && (!s.outPointMs || *s.outPointMs > s.inPointMs)
        && validFadeDuration(s.fadeIn)
        && validFadeDuration(s.fadeOut)
        && validFadeDuration(s.endCrossfade)
        && inRange(s.repeatCount, 0, 9999)
        && inRange(s.nominalVolumeTenthsDb, -960, 60);
}

void registerPlaylistMetaTypes()
{
    // The string is the key that look-ups by name search for, so it has to match the type's
    // spelling exactly and change together with the type.
    qRegisterMetaType<PlaylistStartMode>("PlaylistStartMode");
    qRegisterMetaType<PlaylistEndMode>("PlaylistEndMode");
    qRegisterMetaType<PlaylistRepeatEndMode>("PlaylistRepeatEndMode");
    qRegisterMetaType<PlaylistItemColor>("PlaylistItemColor");
    qRegisterMetaType<PlaylistMediaType>("PlaylistMediaType");
    qRegisterMetaType<PlaylistSourceType>("PlaylistSourceType");
    qRegisterMetaType<PlaylistAspectMode>("PlaylistAspectMode");
    qRegisterMetaType<PlaylistRowTiming>("PlaylistRowTiming");
    qRegisterMetaType<PlaylistRowLength>("PlaylistRowLength");
    qRegisterMetaType<PlaylistFadeSettings>("PlaylistFadeSettings");
    qRegisterMetaType<PlaylistItemSettings>("PlaylistItemSettings");
    qRegisterMetaType<PlaylistItem>("PlaylistItem");
    qRegisterMetaType<PlaylistInfo>("PlaylistInfo");
    qRegisterMetaType<PlaylistDocument>("PlaylistDocument");
    qRegisterMetaType<PlaylistCueState>("PlaylistCueState");
    qRegisterMetaType<ItemAnalysisStage>("ItemAnalysisStage");
    qRegisterMetaType<ItemAnalysisState>("ItemAnalysisState");
    qRegisterMetaType<MacroStepType>("MacroStepType");
    qRegisterMetaType<MacroStep>("MacroStep");
    qRegisterMetaType<MacroDefinition>("MacroDefinition");
}

// Registered at load time as well, so look-ups by name work before any model exists.
Q_CONSTRUCTOR_FUNCTION(registerPlaylistMetaTypes)

namespace {

// `debug` is a copy that still writes to the caller's stream. An empty name is the signal to print
// the number: end mode 3 logs as next without quotes, a stray 7 logs as 7.
template <typename Enum>
QDebug logForm(QDebug debug, Enum value, const QString& name)
{
    // Restores the stream's spacing and quoting on return; without it, nospace() and noquote()
    // would carry over to whatever the caller prints next.
    const QDebugStateSaver saver(debug);
    if (name.isEmpty())
        debug.nospace() << qint32(value);
    else
        debug.noquote() << name;
    return debug;
}

} // namespace

QDebug operator<<(QDebug debug, PlaylistStartMode mode) { return logForm(debug, mode, startModeName(mode)); }
QDebug operator<<(QDebug debug, PlaylistEndMode mode) { return logForm(debug, mode, endModeName(mode)); }
QDebug operator<<(QDebug debug, PlaylistRepeatEndMode mode)
{
    // repeatEndModeName answers "pause" for every unknown value; the log shows the number then.
    const qint32 value = qint32(mode);
    // The empty string selects logForm's numeric branch: 1 logs as pause, but 9 logs as 9. The
    // upper bound 3 is the last enumerator and has to grow with the enumeration.
    return logForm(debug, mode, value >= 0 && value <= 3 ? repeatEndModeName(mode) : QString());
}
QDebug operator<<(QDebug debug, PlaylistItemColor color) { return logForm(debug, color, itemColorName(color)); }
QDebug operator<<(QDebug debug, PlaylistMediaType type) { return logForm(debug, type, mediaTypeName(type)); }
QDebug operator<<(QDebug debug, PlaylistSourceType type) { return logForm(debug, type, sourceTypeName(type)); }
QDebug operator<<(QDebug debug, PlaylistAspectMode mode) { return logForm(debug, mode, aspectModeName(mode)); }
