// The streaming read of the playlist document: records are filled as the JSON text is read,
// with no QJsonObject tree. Members may come in any order and unknown keys are skipped, so each
// object's members are taken into a small record first and judged when the object ends, with
// the tree read's rules. A member it cannot take or a rule broken ends the read as NotTaken.

#include "playlist/playlistdocumentreader_p.h"

#include "playlist/enumtexts.h"
#include "playlist/jsonstreamreader.h"
#include "playlist/macrosection.h"
#include "playlist/uuidtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

namespace {

using Type = JsonStreamReader::Type;

// Both limits are held as qint64 so a member's value is range-checked at full width before any
// cast to qint32; after the cast an overflow could no longer be seen.
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();

// The index of `key` among `names`; -1 for an unknown key.
template <size_t N>
int keyIndex(QByteArrayView key, const std::array<QByteArrayView, N>& names)
{
    // A linear scan with exact, case-sensitive comparison; if a name stood twice in the array, the
    // first position would win.
    for (size_t i = 0; i < N; ++i) {
        if (key == names[i])
            return int(i);
    }
    return -1;
}

// keyIndex that learns the order keys come in: the writer always writes the same order, so
// after the first object nearly every key is found at its first guess. Answers as keyIndex.
template <size_t N>
class KeyMatcher
{
public:
    // Only a reference to the array is kept, so it must outlive the matcher; the namespace
    // constants passed here do. The zero fill makes index 0 the first guess everywhere, which is a
    // valid index and at worst costs one scan.
    explicit KeyMatcher(const std::array<QByteArrayView, N>& names) : m_names(names) { m_next.fill(0); }

    // At the start of each object.
    void restart() { m_previous = N; }

    // Once "displayName" (2) has followed "color" (5) among the clip keys, m_next[5] holds 2, and
    // in the next clip the key after "color" is compared with "displayName" first. A wrong guess
    // falls back to the scan and is replaced by what the scan found.
    int match(QByteArrayView key)
    {
        const int guess = m_next[m_previous];
        const int index = key == m_names[size_t(guess)] ? guess : keyIndex(key, m_names);
        // An unknown key teaches nothing and leaves m_previous alone, so the next known key is
        // still guessed from the last known one. Storing -1 here would make the next guess index
        // outside the names.
        if (index >= 0) {
            m_next[m_previous] = index;
            m_previous = size_t(index);
        }
        return index;
    }

private:
    const std::array<QByteArrayView, N>& m_names;
    std::array<int, N + 1> m_next;  // by the key before; the last entry: the first key
    size_t m_previous = N;
};

// One member's value as far as the rules look at it: its type and, for scalars, its value.
struct Member {
    // Set once the value has been read. It tells an absent member from an explicit null and also
    // serves to detect a repeated key.
    bool present = false;
    Type type = Type::Null;
    bool boolean = false;
    qint64 integer = 0;

    // Both bounds are inclusive. Absent members and values of another type fail, whatever the
    // integer field holds.
    bool isInteger(qint64 minimum, qint64 maximum) const
    {
        return present && type == Type::Integer && integer >= minimum && integer <= maximum;
    }
    bool isBool() const { return present && type == Type::Bool; }
    bool isString() const { return present && type == Type::String; }
    // The type starts out as Null, so without the test of present an absent member would pass as
    // an explicit null.
    bool isNull() const { return present && type == Type::Null; }
};

// The members of one fade object. Both are required: a missing one, a wrong type or a negative
// duration makes read return false and leaves its output untouched.
struct FadeMembers {
    Member enabled;
    Member durationMs;

    bool read(PlaylistFadeSettings& out) const
    {
        if (!enabled.isBool() || !durationMs.isInteger(0, kPlaylistJsonMaxSafeInteger))
            return false;
        out = {enabled.boolean, durationMs.integer};
        return true;
    }
};

// A member holding an enumeration text (or "repeat", "out1"): whether its text was one.
template <typename Enum>
struct EnumMember : Member {
    // Stays false for an absent member, a value that is not a string and an unknown text, so
    // present together with known tells an absent member from a bad one.
    bool known = false;
    Enum value{};
};

// These values index kSettingsKeys and SettingsMembers::plain, so a new key needs an entry here
// and a name at the same position in the array below.
enum SettingsKey {
    InPoint, OutPoint, StartMode, EndMode, FadeIn, FadeOut, EndCrossfade, GotoTarget, RepeatCount,
    RepeatEndMode, AudioDelay, ChannelTrims, ChannelMask, ThumbnailPosition, ShowStart, ShowEnd,
    RowTiming, RowLength, RowStart, AspectMode, Volume, SettingsKeyCount
};

// A name left out at the end would still compile, as std::array fills the rest with empty views. A
// name at the wrong position would send its value to another member.
constexpr std::array<QByteArrayView, SettingsKeyCount> kSettingsKeys = {
    "inPointMs", "outPointMs", "startMode", "endMode", "fadeIn", "fadeOut", "endCrossfade",
    "gotoTargetItemId", "repeatCount", "repeatEndMode", "nominalAudioDelayFrames",
    "channelTrimTenthsDb", "audioChannelMask", "thumbnailPositionMs", "showStartMs", "showEndMs",
    "rowTiming", "rowLength", "rowStartMs", "aspectMode", "nominalVolumeTenthsDb",
};

// What one settings object held, before any rule is applied. The four enumeration members keep
// their presence in their own EnumMember, so their slots in plain stay unused:
// plain[StartMode].present is false even when the key was read.
struct SettingsMembers {
    std::array<Member, SettingsKeyCount> plain;
    EnumMember<PlaylistStartMode> startMode;
    EnumMember<PlaylistEndMode> endMode;
    EnumMember<PlaylistRepeatEndMode> repeatEndMode;
    EnumMember<PlaylistAspectMode> aspectMode;
    std::array<FadeMembers, 3> fades;  // fadeIn, fadeOut, endCrossfade
    // Zero also stands for a number, a null or an unusable text; readInto tells these apart by the
    // type kept in plain.
    quint64 gotoTarget = 0;            // of a string value
    bool rowTimingRepeat = false;
    bool rowLengthOut1 = false;
    // One bad entry spoils the whole array; readInto then refuses the settings instead of keeping
    // the good entries.
    bool trimsNumbers = true;          // every entry a number, at most 16
    std::array<qint64, kPlaylistChannelCount> trims{};
    qsizetype trimCount = 0;

    bool readInto(PlaylistItemSettings& s) const;
};

// Absent and null both mean no position. The reset comes first so that a value already in the
// output cannot survive either case; a negative number or another type is refused.
bool readOptionalPosition(const Member& member, PlaylistOptionalMs& out)
{
    out.reset();
    if (!member.present || member.type == Type::Null)
        return true;
    if (!member.isInteger(0, kPlaylistJsonMaxSafeInteger))
        return false;
    out = member.integer;
    return true;
}

// The tree read's parseItemSettings, on the members taken.
bool SettingsMembers::readInto(PlaylistItemSettings& s) const
{
    // From here on a refusal can leave s partly filled, so the caller has to go by the return
    // value and not by the contents.
    if (!plain[InPoint].isInteger(0, kPlaylistJsonMaxSafeInteger))
        return false;
    s.inPointMs = plain[InPoint].integer;
    // The key itself is required: null means no out point, while an absent key passes neither test
    // and is refused.
    if (plain[OutPoint].isNull())
        s.outPointMs.reset();
    else if (plain[OutPoint].isInteger(0, kPlaylistJsonMaxSafeInteger))
        s.outPointMs = plain[OutPoint].integer;
    else
        return false;
    // One test covers absence, a wrong type and an unknown text, which makes both modes required.
    if (!startMode.known || !endMode.known)
        return false;
    s.startMode = startMode.value;
    s.endMode = endMode.value;
    if (!plain[FadeIn].present || plain[FadeIn].type != Type::Object || !fades[0].read(s.fadeIn)
        || !plain[FadeOut].present || plain[FadeOut].type != Type::Object
        || !fades[1].read(s.fadeOut))
        return false;
    // Optional, unlike the two fades above; when absent, s.endCrossfade keeps the value it came in
    // with.
    if (plain[EndCrossfade].present
        && (plain[EndCrossfade].type != Type::Object || !fades[2].read(s.endCrossfade)))
        return false;
    s.gotoTargetItemId = 0;
    // Absent and null mean no target. A present value of another kind leaves gotoTarget at 0, so a
    // plain number such as 12 is refused while the text "12" is taken.
    if (plain[GotoTarget].present && plain[GotoTarget].type != Type::Null) {
        if (gotoTarget == 0)
            return false;
        s.gotoTargetItemId = gotoTarget;
    }
    s.repeatCount = 0;
    s.repeatEndMode = PlaylistRepeatEndMode::Pause;
    // The two repeat members come as a pair, so one without the other is refused. Either may still
    // be null: a null count beside a known end mode gives a count of 0 with that mode.
    if (plain[RepeatCount].present != repeatEndMode.present)
        return false;
    if (plain[RepeatCount].present && !plain[RepeatCount].isNull()) {
        if (!plain[RepeatCount].isInteger(1, 9999))
            return false;
        s.repeatCount = qint32(plain[RepeatCount].integer);
    }
    if (repeatEndMode.present && !repeatEndMode.isNull()) {
        if (!repeatEndMode.known)
            return false;
        s.repeatEndMode = repeatEndMode.value;
    }
    if (plain[AudioDelay].present) {
        if (!plain[AudioDelay].isInteger(0, 6))
            return false;
        s.nominalAudioDelayFrames = qint32(plain[AudioDelay].integer);
    }
    // Cleared first, so an array shorter than the channel count leaves the remaining channels at
    // 0.
    s.channelTrimTenthsDb.fill(0);
    if (plain[ChannelTrims].present) {
        if (plain[ChannelTrims].type != Type::Array || !trimsNumbers)
            return false;
        for (qsizetype i = 0; i < trimCount; ++i) {
            // A trim that does not fit qint32 counts as 0 and is not clamped to the nearer limit.
            // So 5000 becomes 120 and -900 becomes -600, but 3000000000 becomes 0.
            const qint64 trim = trims[size_t(i)] >= kInt32Min && trims[size_t(i)] <= kInt32Max
                ? trims[size_t(i)]
                : 0;
            s.channelTrimTenthsDb[size_t(i)] = qint32(std::clamp<qint64>(trim, -600, 120));
        }
    }
    // -1 stands for no mask. The writer leaves out negative masks, so absence has to lead back to
    // -1.
    s.audioChannelMask = -1;
    if (plain[ChannelMask].present) {
        if (!plain[ChannelMask].isInteger(-1, 65535))
            return false;
        s.audioChannelMask = qint32(plain[ChannelMask].integer);
    }
    if (!readOptionalPosition(plain[ThumbnailPosition], s.thumbnailPositionMs)
        || !readOptionalPosition(plain[ShowStart], s.showStartMs)
        || !readOptionalPosition(plain[ShowEnd], s.showEndMs))
        return false;
    // An unknown text or a wrong type falls back to Once and Longest without refusing the
    // settings, whereas a bad aspectMode below ends them.
    s.rowTiming = rowTimingRepeat ? PlaylistRowTiming::Repeat : PlaylistRowTiming::Once;
    s.rowLength = rowLengthOut1 ? PlaylistRowLength::Out1 : PlaylistRowLength::Longest;
    s.rowStartMs = 0;
    if (plain[RowStart].present) {
        if (!plain[RowStart].isInteger(0, kPlaylistJsonMaxSafeInteger))
            return false;
        s.rowStartMs = plain[RowStart].integer;
    }
    s.aspectMode = PlaylistAspectMode::Fit;
    if (aspectMode.present) {
        if (!aspectMode.known)
            return false;
        s.aspectMode = aspectMode.value;
    }
    // The volume is required and is not clamped; any value that fits qint32 is kept as it stands.
    if (!plain[Volume].isInteger(kInt32Min, kInt32Max))
        return false;
    s.nominalVolumeTenthsDb = qint32(plain[Volume].integer);
    return true;
}

// The order is tied to kClipKeys and to ClipMembers::plain in the same way as for the settings
// keys.
enum ClipKey {
    ClipId, FilePath, DisplayName, SourceType, MediaType, Color, SeparatorBelow, Settings, RowItem,
    PeerNamed, ClipKeyCount
};

constexpr std::array<QByteArrayView, ClipKeyCount> kClipKeys = {
    "id", "filePath", "displayName", "sourceType", "mediaType", "color", "separatorBelow",
    "settings", "rowItem", "peerNamed",
};

// The source and media type texts as far as the rules tell them apart.
enum class KindText { Other, LiveInput, Removed, Known };

// Gathers one clip until its object ends. Which members are required depends on the source and
// media types, and in the writer's key order sourceType comes last, so nothing can be decided
// while reading.
struct ClipMembers {
    std::array<Member, ClipKeyCount> plain;
    quint64 id = 0;
    QString filePath;
    QString displayName;
    KindText sourceKind = KindText::Other;
    PlaylistSourceType sourceType{};
    KindText mediaKind = KindText::Other;
    PlaylistMediaType mediaType{};
    EnumMember<PlaylistItemColor> color;
    // True only when the settings were an object and readInto accepted it; settings must not be
    // used otherwise.
    bool settingsRead = false;
    PlaylistItemSettings settings;
    quint64 rowItem = 0;
};

// Indexes kPlaylistKeys, so both must keep the same order. Items uses only the present flag of its
// slot, as its array is read in place and never becomes a Member.
enum PlaylistKey { ManualCrossfade, Library, AuxOutput, Number, Name, Mode, Items, PlaylistKeyCount };

constexpr std::array<QByteArrayView, PlaylistKeyCount> kPlaylistKeys = {
    "manualCrossfadeEnabled", "library", "auxOutput", "number", "name", "mode", "items",
};

enum RootKey {
    Format, Version, NextItemId, DocumentId, AudioOnly, Macros, CrossfadeDuration, ActivePlaylist,
    Playlists, RootKeyCount
};

constexpr std::array<QByteArrayView, RootKeyCount> kRootKeys = {
    "format", "version", "nextItemId", "documentId", "audioOnly", "macros",
    "manualCrossfadeDurationMs", "activePlaylistNumber", "playlists",
};

// A clip left out of the document, remembered until the whole read has succeeded. The indexes
// count every entry of the file's arrays, so they point at the right place even after earlier
// clips were skipped.
struct SkippedClip {
    bool liveInput;
    quint64 id;
    QString text;  // the display name of a live input, else the file path
    qsizetype playlistIndex;
    qsizetype clipIndex;
};

// One read of one text; the sets, counters and m_document gather state, so an object serves a
// single run. The reading methods return false for bad JSON, a broken rule and a cancel alike, and
// only run tells the cancel apart through m_cancelled. Everything is built in m_document, and the
// caller's document is written only on success.
class StreamRead
{
public:
    StreamRead(QByteArrayView bytes, const PlaylistCancelFlag* cancelFlag)
        : m_json(bytes, {kPlaylistJsonMaxValues, kPlaylistJsonMaxStringLength,
                         kPlaylistJsonMaxTotalStringLength})
        , m_cancelFlag(cancelFlag)
    {
    }

    StreamReadOutcome run(PlaylistDocument& document, bool& audioOnly);

private:
    // Once seen, the request stays latched in m_cancelled, so run reports Cancelled for a read
    // that stopped because of it. A null flag means the read cannot be cancelled.
    bool cancelled()
    {
        if (m_cancelFlag && m_cancelFlag->load(std::memory_order_relaxed))
            m_cancelled = true;
        return m_cancelled;
    }

    bool member(Member& out);
    bool containerMember(Member& plain, std::optional<Type> wanted, bool& entered);
    bool trimsMember(SettingsMembers& settings);
    template <typename Enum>
    bool enumMember(EnumMember<Enum>& out, const EnumTexts<Enum>& texts);
    bool fadeMember(Member& plain, FadeMembers& fade);
    bool settingsMember(Member& plain, ClipMembers& clip);
    bool readSettingsObject(SettingsMembers& settings);
    bool readClip(qsizetype playlistIndex, qsizetype clipIndex, int& row);
    bool takeClip(ClipMembers& clip, qsizetype playlistIndex, qsizetype clipIndex, int& row);
    bool readItems(qsizetype playlistIndex);
    bool readPlaylist(qsizetype playlistIndex);
    bool readPlaylists();
    bool readMacros();
    bool readRoot(bool& audioOnly);

    JsonStreamReader m_json;
    KeyMatcher<ClipKeyCount> m_clipKeys{kClipKeys};
    KeyMatcher<SettingsKeyCount> m_settingsKeys{kSettingsKeys};
    const PlaylistCancelFlag* m_cancelFlag;
    bool m_cancelled = false;
    PlaylistDocument m_document;
    QSet<qint32> m_playlistNumbers;
    // Holds the ids of skipped clips too, so a kept clip that repeats a skipped one's id is
    // refused.
    QSet<quint64> m_clipIds;
    QSet<quint64> m_skippedIds;
    QList<SkippedClip> m_skipped;
    // Counted over all playlists together, skipped clips included.
    qsizetype m_clipEntries = 0;
};

// A member's value of any kind; a container is skipped and only its type kept.
bool StreamRead::member(Member& out)
{
    // With no wanted type the comparison in containerMember never matches, so a container's
    // content is passed over and entered stays false.
    bool entered = false;
    return containerMember(out, std::nullopt, entered);
}

template <typename Enum>
bool StreamRead::enumMember(EnumMember<Enum>& out, const EnumTexts<Enum>& texts)
{
    if (!member(out))
        return false;
    // After member() the reader's utf8() gives the value's text where it gave the key before, so
    // it must be used before the next read. A value that is not a string is no error yet; it only
    // leaves known false for the rules to judge.
    out.known = out.type == Type::String && texts.parse(m_json.utf8(), out.value);
    return true;
}

// A member read further only when it is a container of type `wanted`: then `entered` is set
// and its content is the caller's to read; any other value is skipped past.
bool StreamRead::containerMember(Member& plain, std::optional<Type> wanted, bool& entered)
{
    entered = false;
    // A repeated key is QJsonDocument's to resolve.
    if (plain.present)
        return m_json.fail();
    if (!m_json.readValue())
        return false;
    plain.present = true;
    plain.type = m_json.type();
    plain.boolean = m_json.boolean();
    plain.integer = m_json.integer();
    // Reached by scalars as well as by containers of an unwanted type. For a container this moves
    // past its end, so the caller's nextMember goes on with the next sibling.
    if (plain.type != wanted)
        return m_json.skipEntered();
    entered = true;
    return true;
}

bool StreamRead::fadeMember(Member& plain, FadeMembers& fade)
{
    // The return below serves two cases. If the JSON failed the result is false; if the value was
    // merely of another type the result is true, and readInto refuses it later by the type kept in
    // plain.
    bool entered = false;
    if (!containerMember(plain, Type::Object, entered) || !entered)
        return !m_json.failed();
    while (m_json.nextMember()) {
        const QByteArrayView key = m_json.utf8();
        if (key == "enabled") {
            if (!member(fade.enabled))
                return false;
        } else if (key == "durationMs") {
            if (!member(fade.durationMs))
                return false;
        } else if (!m_json.skipValue()) {
            return false;
        }
    }
    // nextMember returns false both at the closing brace and on an error, so each such loop has to
    // ask failed() before it counts as finished.
    return !m_json.failed();
}

bool StreamRead::trimsMember(SettingsMembers& settings)
{
    bool entered = false;
    if (!containerMember(settings.plain[ChannelTrims], Type::Array, entered) || !entered)
        return !m_json.failed();
    while (m_json.nextElement()) {
        if (!m_json.readValue())
            return false;
        // The count is tested before the store, which keeps the index inside trims. After a bad or
        // surplus entry the loop still runs to the end of the array, so the reader stands behind
        // it for the next key.
        if (m_json.type() != Type::Integer || settings.trimCount >= kPlaylistChannelCount)
            settings.trimsNumbers = false;
        else
            settings.trims[size_t(settings.trimCount++)] = m_json.integer();
        // An entry may itself be an array or object; its content has to be passed before
        // nextElement can find the next entry.
        if (!m_json.skipEntered())
            return false;
    }
    return !m_json.failed();
}

bool StreamRead::readSettingsObject(SettingsMembers& s)
{
    // Without the restart the first key would be guessed from the last key of the previous object.
    // The answer would still be right, but the guess would usually miss.
    m_settingsKeys.restart();
    while (m_json.nextMember()) {
        const int key = m_settingsKeys.match(m_json.utf8());
        bool ok = true;
        switch (key) {
        case StartMode: ok = enumMember(s.startMode, startModeTexts()); break;
        case EndMode: ok = enumMember(s.endMode, endModeTexts()); break;
        case RepeatEndMode: ok = enumMember(s.repeatEndMode, repeatEndModeTexts()); break;
        case AspectMode: ok = enumMember(s.aspectMode, aspectModeTexts()); break;
        case FadeIn: ok = fadeMember(s.plain[FadeIn], s.fades[0]); break;
        case FadeOut: ok = fadeMember(s.plain[FadeOut], s.fades[1]); break;
        case EndCrossfade: ok = fadeMember(s.plain[EndCrossfade], s.fades[2]); break;
        case ChannelTrims: ok = trimsMember(s); break;
        case GotoTarget:
            ok = member(s.plain[GotoTarget]);
            // Only a string can name a target. For other types gotoTarget stays 0, and readInto
            // accepts that only with null or an absent key.
            if (ok && s.plain[GotoTarget].type == Type::String)
                s.gotoTarget = positiveIdFromUtf8(m_json.utf8());
            break;
        case RowTiming:
            ok = member(s.plain[RowTiming]);
            s.rowTimingRepeat = s.plain[RowTiming].type == Type::String && m_json.utf8() == "repeat";
            break;
        case RowLength:
            ok = member(s.plain[RowLength]);
            s.rowLengthOut1 = s.plain[RowLength].type == Type::String && m_json.utf8() == "out1";
            break;
        case -1: ok = m_json.skipValue(); break;
        // The keys with no case of their own need just type and value, so they go straight into
        // their plain slot.
        default: ok = member(s.plain[size_t(key)]); break;
        }
        if (!ok)
            return false;
    }
    return !m_json.failed();
}

bool StreamRead::settingsMember(Member& plain, ClipMembers& clip)
{
    // A value that is not an object leaves settingsRead false and is judged by takeClip, like
    // settings that break a rule.
    bool entered = false;
    if (!containerMember(plain, Type::Object, entered) || !entered)
        return !m_json.failed();
    SettingsMembers members;
    if (!readSettingsObject(members))
        return false;
    // Broken settings only matter for a clip that is kept, which is known at the clip's end.
    clip.settingsRead = members.readInto(clip.settings);
    return true;
}

bool StreamRead::readClip(qsizetype playlistIndex, qsizetype clipIndex, int& row)
{
    if (!m_json.readValue() || m_json.type() != Type::Object)
        return false;
    ClipMembers clip;
    m_clipKeys.restart();
    while (m_json.nextMember()) {
        const int key = m_clipKeys.match(m_json.utf8());
        bool ok = true;
        switch (key) {
        case ClipId:
            // The id, both names and the source type must be strings, and another type ends the
            // read at once, even for a clip that would have been skipped.
            ok = member(clip.plain[ClipId]) && clip.plain[ClipId].type == Type::String;
            clip.id = ok ? positiveIdFromUtf8(m_json.utf8()) : 0;
            break;
        case FilePath:
        case DisplayName:
            ok = member(clip.plain[size_t(key)]) && clip.plain[size_t(key)].type == Type::String;
            if (ok)
                (key == FilePath ? clip.filePath : clip.displayName) = m_json.string();
            break;
        case SourceType:
            ok = member(clip.plain[SourceType]) && clip.plain[SourceType].type == Type::String;
            if (ok) {
                const QByteArrayView text = m_json.utf8();
                // The live input and removed texts are tested before the table of known types.
                // They have to come out as kinds of their own: takeClip skips such clips, while
                // Other makes it refuse the document.
                clip.sourceKind = text == "uvc" ? KindText::LiveInput
                    : text == "powerpoint" || text == "pdf"
                    ? KindText::Removed
                    : sourceTypeTexts().parse(text, clip.sourceType) ? KindText::Known
                                                                     : KindText::Other;
            }
            break;
        case MediaType:
            ok = member(clip.plain[MediaType]);
            // A value of another type is let through here because a live input is skipped without
            // its media type being looked at; takeClip asks for the string only after that.
            if (ok && clip.plain[MediaType].type == Type::String) {
                const QByteArrayView text = m_json.utf8();
                clip.mediaKind = text == "presentation" || text == "pdf" ? KindText::Removed
                    : mediaTypeTexts().parse(text, clip.mediaType)        ? KindText::Known
                                                                          : KindText::Other;
            }
            break;
        case Color: ok = enumMember(clip.color, itemColorTexts()); break;
        case Settings: ok = settingsMember(clip.plain[Settings], clip); break;
        case RowItem:
            ok = member(clip.plain[RowItem]);
            // A row link that is not a string, or whose text gives no id, becomes 0, which means
            // no link and does not refuse the clip.
            if (ok && clip.plain[RowItem].type == Type::String)
                clip.rowItem = positiveIdFromUtf8(m_json.utf8());
            break;
        case -1: ok = m_json.skipValue(); break;
        default: ok = member(clip.plain[size_t(key)]); break;
        }
        if (!ok)
            return false;
    }
    // The failed test comes first, so a clip cut short by bad JSON is never judged or added.
    return !m_json.failed() && takeClip(clip, playlistIndex, clipIndex, row);
}

// The tree read's readClip, on the members taken.
bool StreamRead::takeClip(ClipMembers& clip, qsizetype playlistIndex, qsizetype clipIndex,
                          int& row)
{
    // An id of 0 stands for a missing or unusable one. The id is checked and recorded before the
    // kind is looked at, so skipped clips take part in the duplicate test.
    if (clip.id == 0 || m_clipIds.contains(clip.id))
        return false;
    m_clipIds.insert(clip.id);
    // Presence is enough here, since readClip has already refused these members when they were not
    // strings.
    if (!clip.plain[FilePath].present || !clip.plain[DisplayName].present
        || !clip.plain[SourceType].present)
        return false;
    // Decided before the media type, color and settings are checked, so faults in those do not
    // refuse a document over a clip that is left out anyway.
    if (clip.sourceKind == KindText::LiveInput) {
        m_skippedIds.insert(clip.id);
        m_skipped.append({true, clip.id, clip.displayName, playlistIndex, clipIndex});
        return true;
    }
    if (!clip.plain[MediaType].isString())
        return false;
    // Either type text is enough to drop the clip. This must precede the test for known types
    // below, which would refuse the whole document instead.
    if (clip.sourceKind == KindText::Removed || clip.mediaKind == KindText::Removed) {
        m_skippedIds.insert(clip.id);
        m_skipped.append({false, clip.id, clip.filePath, playlistIndex, clipIndex});
        return true;
    }
    if (clip.sourceKind != KindText::Known || clip.mediaKind != KindText::Known)
        return false;
    // Absence keeps the item's default color; a null or an unknown text is refused.
    if (clip.color.present && !clip.color.known)
        return false;
    const Member& separator = clip.plain[SeparatorBelow];
    if (separator.present && !separator.isBool())
        return false;
    if (!clip.plain[Settings].present || clip.plain[Settings].type != Type::Object
        || !clip.settingsRead)
        return false;
    PlaylistItem item;
    item.id = clip.id;
    // Rows start at 1 and count kept clips only: with the second of three entries skipped, the
    // others get rows 1 and 2, while the third still has clipIndex 2.
    item.row = ++row;
    item.filePath = std::move(clip.filePath);
    item.displayName = std::move(clip.displayName);
    item.sourceType = clip.sourceType;
    item.mediaType = clip.mediaType;
    if (clip.color.present)
        item.color = clip.color.value;
    if (separator.present)
        item.separatorBelow = separator.boolean;
    item.settings = clip.settings;
    item.rowItem = clip.rowItem;
    // Anything but false keeps the mark, as in the tree read.
    const Member& peerNamed = clip.plain[PeerNamed];
    // An absent key gives false; null, 0 or any text gives true.
    item.peerNamed = peerNamed.present && !(peerNamed.isBool() && !peerNamed.boolean);
    m_document.items.append(std::move(item));
    return true;
}

bool StreamRead::readItems(qsizetype playlistIndex)
{
    int row = 0;
    qsizetype clipIndex = 0;
    while (m_json.nextElement()) {
        // The limit itself is still allowed: the count is raised first, and the read ends at the
        // first entry beyond it. The cancel flag is looked at before each clip, so a long list
        // stops between two clips.
        if (cancelled() || ++m_clipEntries > kPlaylistDocumentMaxClips)
            return false;
        if (!readClip(playlistIndex, clipIndex++, row))
            return false;
    }
    return !m_json.failed();
}

bool StreamRead::readPlaylist(qsizetype playlistIndex)
{
    if (!m_json.readValue() || m_json.type() != Type::Object)
        return false;
    std::array<Member, PlaylistKeyCount> plain;
    bool modeKnown = false;
    QString name;
    // The clips come before "number" in the written order; they get it when the object ends.
    const qsizetype firstItem = m_document.items.size();
    while (m_json.nextMember()) {
        const int key = keyIndex(m_json.utf8(), kPlaylistKeys);
        if (key < 0) {
            if (!m_json.skipValue())
                return false;
            continue;
        }
        if (key == Items) {
            // The array does not go through member(), so the repeated key has to be caught here. A
            // second "items" would otherwise add its clips to the first.
            if (plain[Items].present || !m_json.readValue() || m_json.type() != Type::Array)
                return false;
            plain[Items].present = true;
            if (!readItems(playlistIndex))
                return false;
            continue;
        }
        if (!member(plain[size_t(key)]))
            return false;
        if (key == Name && plain[Name].type == Type::String)
            name = m_json.string();
        if (key == Mode && plain[Mode].type == Type::String)
            modeKnown = isKnownPlaylistMode(m_json.string());
    }
    if (m_json.failed())
        return false;

    PlaylistInfo info;
    // An absent flag passes and keeps the default in info. For a wrong type out is overwritten,
    // but false is returned and info is dropped.
    const auto optionalBool = [&](PlaylistKey key, bool& out) {
        if (!plain[key].present)
            return true;
        out = plain[key].boolean;
        return plain[key].isBool();
    };
    if (!optionalBool(ManualCrossfade, info.manualCrossfadeEnabled)
        || !optionalBool(Library, info.library))
        return false;
    if (plain[AuxOutput].present) {
        if (!plain[AuxOutput].isInteger(0, 3))
            return false;
        info.auxOutput = qint32(plain[AuxOutput].integer);
    }
    // Number, name and items are required, though the name may be empty. The mode may be missing
    // but must be a known text when given; it is only checked and not stored.
    if (!plain[Number].isInteger(1, kInt32Max) || !plain[Name].isString()
        || (plain[Mode].present && !modeKnown) || !plain[Items].present)
        return false;
    info.number = qint32(plain[Number].integer);
    info.name = name;
    if (m_playlistNumbers.contains(info.number))
        return false;
    m_playlistNumbers.insert(info.number);
    m_document.playlists.append(info);
    // Playlists are read one after another, so everything from firstItem on belongs to this one.
    // If the first playlist kept 3 clips, the second starts at index 3 and renumbers only its own.
    for (qsizetype i = firstItem; i < m_document.items.size(); ++i)
        m_document.items[i].playlistNumber = info.number;
    return true;
}

bool StreamRead::readPlaylists()
{
    if (!m_json.readValue() || m_json.type() != Type::Array)
        return false;
    qsizetype index = 0;
    while (m_json.nextElement()) {
        // Tested before the next playlist is read, so exactly the maximum number is accepted and
        // one more ends the read.
        if (cancelled() || index >= kPlaylistDocumentMaxPlaylists)
            return false;
        if (!readPlaylist(index++))
            return false;
    }
    return !m_json.failed();
}

// Macros are few and hold arbitrary JSON (settings patches) that the model keeps as
// QJsonObject: their stretch of text goes through QJsonDocument and the macro section's reader.
bool StreamRead::readMacros()
{
    // This setting must be on before readValue and off again once the array is passed, so that it
    // covers the macros only. The early return leaves it on, which does not matter because the
    // read ends there.
    m_json.setAnyNumbers(true);
    const bool skipped = m_json.readValue() && m_json.type() == Type::Array;
    // Taken while the reader is still at the value; skipEntered then moves it to the end, and the
    // two offsets bound the array's text.
    const qsizetype begin = m_json.valueOffset();
    if (!skipped || !m_json.skipEntered())
        return false;
    m_json.setAnyNumbers(false);
    const QByteArrayView text = m_json.text().sliced(begin, m_json.offset() - begin);
    QJsonParseError error;
    const QJsonDocument macros = QJsonDocument::fromJson(text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !macros.isArray())
        return false;
    std::optional<QList<MacroDefinition>> parsed = parseMacros(QJsonValue(macros.array()));
    if (!parsed)
        return false;
    m_document.macros = std::move(*parsed);
    return true;
}

bool StreamRead::readRoot(bool& audioOnly)
{
    if (!m_json.readValue() || m_json.type() != Type::Object)
        return false;
    std::array<Member, RootKeyCount> plain;
    bool formatKnown = false;
    bool nextIdCanonical = false;
    bool documentIdValid = false;
    while (m_json.nextMember()) {
        const int key = keyIndex(m_json.utf8(), kRootKeys);
        bool ok = true;
        if (key == Playlists || key == Macros) {
            // These two sections are read in place and not through member(), so a repeated key is
            // refused here. The flag is set before the section is read.
            ok = !plain[size_t(key)].present;
            plain[size_t(key)].present = true;
            ok = ok && (key == Playlists ? readPlaylists() : readMacros());
        } else if (key < 0) {
            ok = m_json.skipValue();
        } else {
            ok = member(plain[size_t(key)]);
            const bool isString = plain[size_t(key)].type == Type::String;
            const QByteArrayView text = m_json.utf8();
            if (key == Format)
                formatKnown = isString && text == "plovis-playlist";
            // Only plain decimal digits without a leading zero count: "42" is taken, while "042",
            // "+42" and "0" are not and end the read below.
            if (key == NextItemId && isString && !text.isEmpty() && text.front() != '0'
                && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                m_document.nextItemId = positiveIdFromUtf8(text);
                // A text of digits for which positiveIdFromUtf8 returns 0 is no usable id either.
                nextIdCanonical = m_document.nextItemId != 0;
            }
            if (key == DocumentId && isString) {
                m_document.documentId = m_json.string();
                documentIdValid = isValidUuidText(m_document.documentId);
            }
        }
        if (!ok)
            return false;
    }
    // Anything left after the root object makes the text unusable, even though the object itself
    // was complete.
    if (m_json.failed() || !m_json.atEnd())
        return false;

    // The members can be judged only now. In the writer's key order "version" comes last, so a
    // file of another version is read in full before it is refused.
    if (!formatKnown || !plain[Version].isInteger(1, 1))
        return false;
    // Both ids are optional, but one that is present must be good; a number or a null is refused,
    // not treated as absent.
    if ((plain[NextItemId].present && !nextIdCanonical)
        || (plain[DocumentId].present && !documentIdValid))
        return false;
    if (plain[AudioOnly].present) {
        if (!plain[AudioOnly].isBool())
            return false;
        audioOnly = plain[AudioOnly].boolean;
    }
    if (plain[CrossfadeDuration].present) {
        if (!plain[CrossfadeDuration].isInteger(100, 60000))
            return false;
        m_document.manualCrossfadeDurationMs = plain[CrossfadeDuration].integer;
    }
    // The macros have no such test, so a document without them is accepted.
    if (!plain[ActivePlaylist].isInteger(1, kInt32Max) || !plain[Playlists].present)
        return false;
    m_document.activePlaylistNumber = qint32(plain[ActivePlaylist].integer);
    return true;
}

StreamReadOutcome StreamRead::run(PlaylistDocument& document, bool& audioOnly)
{
    bool audioOnlyRead = false;
    // finishReadDocument runs only after the whole root was read, because the sets of skipped ids
    // and playlist numbers are not complete before that.
    const bool read = readRoot(audioOnlyRead)
        && finishReadDocument(m_document, m_skippedIds, m_playlistNumbers, nullptr);
    // A cancel wins over both other outcomes, so even a read that was already finished is dropped.
    // The flag is asked once more because it may have been raised after the last clip.
    if (m_cancelled || cancelled())
        return StreamReadOutcome::Cancelled;
    if (!read)
        return StreamReadOutcome::NotTaken;
    // Warnings wait until success is certain; a read that ends as NotTaken or Cancelled has
    // reported nothing.
    for (const SkippedClip& skipped : std::as_const(m_skipped)) {
        const QString path = clipPath(skipped.playlistIndex, skipped.clipIndex);
        if (skipped.liveInput)
            warnSkippedLiveInput(skipped.id, skipped.text, path);
        else
            warnSkippedRemovedKind(skipped.id, skipped.text, path);
    }
    document = std::move(m_document);
    audioOnly = audioOnlyRead;
    return StreamReadOutcome::Read;
}

} // namespace

// For any outcome but Read, document and audioOnly keep the caller's values.
StreamReadOutcome readPlaylistDocumentStream(QByteArrayView bytes,
                                             const PlaylistCancelFlag* cancelFlag,
                                             PlaylistDocument& document, bool& audioOnly)
{
    return StreamRead(bytes, cancelFlag).run(document, audioOnly);
}
