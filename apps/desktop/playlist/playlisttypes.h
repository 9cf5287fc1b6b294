#pragma once

// Value types of the playlist: clips, their playout settings, playlist headers and whole
// documents, with the enumerations they use. Plain values with no identity; they travel by value
// between threads and through queued signals, so each is declared to Qt's meta-type system.

#include "playlist/macrorecords.h"

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <array>
#include <optional>

// Enumerations are 32-bit with fixed values: documents store the values and the text forms.

enum class PlaylistStartMode : qint32 { Pause = 0, Play = 1 };

enum class PlaylistEndMode : qint32 { Stop = 0, Pause = 1, Repeat = 2, Next = 3, Goto = 4 };

// What follows the last counted repeat. Its values differ from PlaylistEndMode's.
enum class PlaylistRepeatEndMode : qint32 { Stop = 0, Pause = 1, Next = 2, Goto = 3 };

enum class PlaylistItemColor : qint32 { Default = 0, Red = 1, Yellow = 2, Blue = 3, Green = 4 };

enum class PlaylistMediaType : qint32 { Unknown = 0, Video = 1, Audio = 2, StillImage = 3 };

enum class PlaylistSourceType : qint32 { File = 0 };

enum class PlaylistAspectMode : qint32 { Fit = 0, Stretch = 1, Fill = 2 };

// How a clip plays in its MULTI row.
enum class PlaylistRowTiming : qint32 { Once = 0, Repeat = 1 };

// What ends a MULTI row; set on the main clip.
enum class PlaylistRowLength : qint32 { Longest = 0, Out1 = 1 };

// An optional time: empty and 0 are different states.
using PlaylistOptionalMs = std::optional<qint64>;

inline constexpr int kPlaylistChannelCount = 16;

struct PlaylistFadeSettings {
    bool enabled = false;
    qint64 durationMs = 1000;  // kept, and kept valid, while disabled

    friend bool operator==(const PlaylistFadeSettings&, const PlaylistFadeSettings&) = default;
};

// A clip's playout settings. Times are ms of media time; levels are tenths of a dB.
struct PlaylistItemSettings {
    qint64 inPointMs = 0;
    PlaylistOptionalMs outPointMs;  // empty = end of media
    PlaylistStartMode startMode = PlaylistStartMode::Pause;
    PlaylistEndMode endMode = PlaylistEndMode::Pause;
    PlaylistFadeSettings fadeIn;
    PlaylistFadeSettings fadeOut;
    PlaylistFadeSettings endCrossfade;
    quint64 gotoTargetItemId = 0;  // 0 = none chosen
    qint32 repeatCount = 0;        // total plays including the first; 0 = without end
    PlaylistRepeatEndMode repeatEndMode = PlaylistRepeatEndMode::Pause;
    qint32 nominalVolumeTenthsDb = 0;  // -960 = off .. +60
    qint32 nominalAudioDelayFrames = 0;
    std::array<qint32, kPlaylistChannelCount> channelTrimTenthsDb{};  // index 0 = channel 1
    qint32 audioChannelMask = -1;  // bit n = channel n+1; -1 = no mask chosen
    PlaylistAspectMode aspectMode = PlaylistAspectMode::Fit;
    PlaylistOptionalMs thumbnailPositionMs;  // empty = automatic
    PlaylistOptionalMs showStartMs;          // empty = follow In
    PlaylistOptionalMs showEndMs;            // empty = follow Out
    PlaylistRowTiming rowTiming = PlaylistRowTiming::Once;
    qint64 rowStartMs = 0;
    PlaylistRowLength rowLength = PlaylistRowLength::Longest;

    // Every field; the model skips a change that compares equal.
    friend bool operator==(const PlaylistItemSettings&, const PlaylistItemSettings&) = default;
};

// One clip of one playlist.
struct PlaylistItem {
    quint64 id = 0;  // 0 = no clip
    qint32 row = 0;  // 1-based here; model arguments and signals count from 0
    qint32 playlistNumber = 0;
    QString filePath;
    QString displayName;
    PlaylistSourceType sourceType = PlaylistSourceType::File;
    PlaylistMediaType mediaType = PlaylistMediaType::Unknown;
    PlaylistItemColor color = PlaylistItemColor::Default;
    bool separatorBelow = false;
    PlaylistItemSettings settings;
    quint64 rowItem = 0;  // aux-output clip: the main clip of its MULTI row; 0 = none
    // The file came in the other sync machine's project, not from this machine's operator: the
    // media transfer never serves it. Saved with the project, so that no reopening launders it.
    bool peerNamed = false;

    friend bool operator==(const PlaylistItem&, const PlaylistItem&) = default;
};

// One playlist's header.
struct PlaylistInfo {
    qint32 number = 0;
    QString name;
    bool manualCrossfadeEnabled = false;
    bool library = false;
    qint32 auxOutput = 0;  // 0 = ordinary; above 0 = that output's aux-output playlist

    friend bool operator==(const PlaylistInfo&, const PlaylistInfo&) = default;
};

// The whole content of a project, a playlist file or a sync transfer.
struct PlaylistDocument {
    QList<PlaylistInfo> playlists;  // display order
    QList<PlaylistItem> items;      // grouped by playlist, in row order
    qint32 activePlaylistNumber = 1;
    qint64 manualCrossfadeDurationMs = 1000;
    QString documentId;  // fresh UUID text without braces per default-constructed document
    QList<MacroDefinition> macros;
    quint64 nextItemId = 1;

    PlaylistDocument() : documentId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    friend bool operator==(const PlaylistDocument&, const PlaylistDocument&) = default;
};

// Preparation state of the cue (standby) clip; the model stores whatever value it is given.
enum class PlaylistCueState : qint32 { None = 0, Requested = 1, Preparing = 2, Ready = 3, Failed = 4 };

enum class ItemAnalysisStage : qint32 { Waiting = 0, Analyzing = 1 };

// A clip's pending media analysis.
struct ItemAnalysisState {
    qint32 stage = static_cast<qint32>(ItemAnalysisStage::Waiting);  // any value but 1 shows as waiting
    qint32 progress = 0;                                               // per mille, 0..1000

    friend bool operator==(const ItemAnalysisState&, const ItemAnalysisState&) = default;
};

// Text forms. A value outside the enumeration gives an empty text, except repeatEndModeName,
// which gives "pause" for any value other than 0, 2 and 3.
QString startModeName(PlaylistStartMode mode);
QString endModeName(PlaylistEndMode mode);
QString repeatEndModeName(PlaylistRepeatEndMode mode);
QString itemColorName(PlaylistItemColor color);
QString mediaTypeName(PlaylistMediaType type);
QString sourceTypeName(PlaylistSourceType type);
QString aspectModeName(PlaylistAspectMode mode);

// True with `out` set when `text` is exactly (case-sensitively) a text form; `out` untouched
// otherwise.
bool parseStartMode(const QString& text, PlaylistStartMode& out);
bool parseEndMode(const QString& text, PlaylistEndMode& out);
bool parseRepeatEndMode(const QString& text, PlaylistRepeatEndMode& out);
bool parseItemColor(const QString& text, PlaylistItemColor& out);
bool parseMediaType(const QString& text, PlaylistMediaType& out);
bool parseSourceType(const QString& text, PlaylistSourceType& out);
bool parseAspectMode(const QString& text, PlaylistAspectMode& out);

// Whether settings may be stored: the one rule the model, the document check and the bulk
// operations apply.
bool isValidItemSettings(const PlaylistItemSettings& settings);

// Log forms: the text form, or the number for a value outside the enumeration. Declared beside
// the types so every QVariant holding one prints its value (the request log's arguments).
QDebug operator<<(QDebug debug, PlaylistStartMode mode);
QDebug operator<<(QDebug debug, PlaylistEndMode mode);
QDebug operator<<(QDebug debug, PlaylistRepeatEndMode mode);
QDebug operator<<(QDebug debug, PlaylistItemColor color);
QDebug operator<<(QDebug debug, PlaylistMediaType type);
QDebug operator<<(QDebug debug, PlaylistSourceType type);
QDebug operator<<(QDebug debug, PlaylistAspectMode mode);

// Registers every type of this header by name, for queued connections and QVariant look-ups by
// name. Idempotent; runs at load time and again from PlaylistModel's constructor.
void registerPlaylistMetaTypes();

Q_DECLARE_METATYPE(PlaylistStartMode)
Q_DECLARE_METATYPE(PlaylistEndMode)
Q_DECLARE_METATYPE(PlaylistRepeatEndMode)
Q_DECLARE_METATYPE(PlaylistItemColor)
Q_DECLARE_METATYPE(PlaylistMediaType)
Q_DECLARE_METATYPE(PlaylistSourceType)
Q_DECLARE_METATYPE(PlaylistAspectMode)
Q_DECLARE_METATYPE(PlaylistRowTiming)
Q_DECLARE_METATYPE(PlaylistRowLength)
Q_DECLARE_METATYPE(PlaylistFadeSettings)
Q_DECLARE_METATYPE(PlaylistItemSettings)
Q_DECLARE_METATYPE(PlaylistItem)
Q_DECLARE_METATYPE(PlaylistInfo)
Q_DECLARE_METATYPE(PlaylistDocument)
Q_DECLARE_METATYPE(PlaylistCueState)
Q_DECLARE_METATYPE(ItemAnalysisStage)
Q_DECLARE_METATYPE(ItemAnalysisState)
