#pragma once

// The playout snapshot one machine sends with every heartbeat, and the two flags of the
// "project" control message. Plain values and free functions without state; any thread.

#include <QJsonObject>
#include <QtGlobal>

#include <optional>

namespace plovis::sync {

// Defaults are those of a fresh record and of a missing key. Clip ids and the revision travel
// as decimal strings (a JSON number cannot hold every 64-bit value).
struct SyncPlayState
{
    quint64 item = 0;      // the clip ON AIR, 0 none
    qint64 pos = -1;       // ms of the ON AIR clip (the MULTI row clock with rowClk), -1 none
    bool play = false;     // loaded ON AIR and playing (the row runs, with rowClk)
    double rate = 1.0;     // ON AIR playback rate
    bool ftb = false;      // fade to black engaged
    quint64 rev = 0;       // project revision
    quint64 sel = 0;       // the clip selected in the playlist, 0 none
    bool cue = false;      // the selection is the prepared standby and its CUE is ready
    int xfer = 0;          // media files still to receive
    int xferPct = -1;      // 0..100 for the file in transfer, -1 none or size unknown
    std::optional<quint64> epoch;   // output epoch of the ON AIR playout
    std::optional<bool> timed;      // a timed file clip whose frames are still arriving
    std::optional<bool> stall;      // program output stalled
    std::optional<bool> render;     // program rendering healthy
    std::optional<bool> audio;      // program audio output usable
    std::optional<bool> switcher;   // video switcher usable
    std::optional<bool> demoted;    // demoted by the peer
    std::optional<bool> rowClk;     // MULTI mode: pos and play carry the row clock
    std::optional<qint64> seekAge;  // ms since the last corrective seek

    bool operator==(const SyncPlayState&) const = default;
};

// The ten keys "item" to "xferPct" always, each optional key only when it holds a value.
QJsonObject writeSyncStateJson(const SyncPlayState& state);

// Never fails: a missing or mistyped key, or a number that does not fit, gives the default.
SyncPlayState readSyncStateJson(const QJsonObject& object);

// The flags "audioOnly" and "multi" of a "project" message.
void writeProjectAudioOnly(QJsonObject& message, bool audioOnly);
void writeProjectMulti(QJsonObject& message, bool multi);
// True only when "audioOnly" is a JSON bool that is true.
bool readProjectAudioOnly(const QJsonObject& message);
// A value only when "multi" is a JSON bool.
std::optional<bool> readProjectMulti(const QJsonObject& message);

} // namespace plovis::sync
