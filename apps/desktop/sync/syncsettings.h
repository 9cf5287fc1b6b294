#pragma once

// The "sync/" entries of the settings file: whether the link is on, the role of this machine,
// the peer, the port, the local sync folder, the switcher inputs and the media transfer limits.
// Values are clamped or fall back to their defaults on every read; the file is never rewritten
// by a read. GUI thread; every call opens the settings file for itself and closes it again.

#include "sync/syncrole.h"

#include <QString>

class QSettings;

namespace plovis::sync {

inline constexpr int kDefaultSyncPort = 47810;
inline constexpr int kMinSyncPort = 1024;
inline constexpr int kMaxSyncPort = 65530;
inline constexpr int kMaxSwitcherInput = 64;
inline constexpr int kMinTransferRateMBps = 1;
inline constexpr int kMaxTransferRateMBps = 500;

// A missing entry reads as the default shown.
struct SyncSettings
{
    bool enabled = false;
    SyncRole role = SyncRole::Primary;
    QString peerHost;                       // address or host name of the other machine, trimmed
    int port = kDefaultSyncPort;            // base port P; the link uses P, P+1 and P+2
    QString syncRoot;                       // receives the other machine's media (absolute, "/")
    bool autoSwitcher = false;              // switch the switcher between the machines' inputs
    int primaryInput = 1;                   // 1..64
    int secondaryInput = 2;                 // 1..64
    bool transferDuringOnAir = false;       // keep transferring, slowly, while a clip is ON AIR
    int transferRateMBps = 20;              // 1..500, 1 MB = 1,048,576 bytes

    bool operator==(const SyncSettings&) const = default;
};

// What the media transfer obeys.
struct SyncTransferLimits
{
    qint64 bytesPerSecond = 20 * 1048576;
    bool transferDuringOnAir = false;
    qint64 onAirBytesPerSecond = 2 * 1048576;
    qint64 freeSpaceReserveBytes = qint64(1) << 30;

    bool operator==(const SyncTransferLimits&) const = default;
};

// The Documents folder followed by "/Orvane Sync Media", cleaned, with "/" separators.
QString defaultSyncMediaFolder();

// The group read from an open store; never fails.
SyncSettings readSyncSettings(const QSettings& store);
// The ten entries written to an open store as they are ("syncRoot" empty for the default
// folder); not "sync/key". The caller syncs.
void writeSyncSettings(QSettings& store, const SyncSettings& settings);

// The same on the settings file. A missing or unreadable file gives the defaults; saving
// returns true only when the file was written without error.
SyncSettings loadSyncSettings();
bool saveSyncSettings(const SyncSettings& settings);

// The limits for a record: the rate shifted left by 20, the ON AIR flag, the two fixed values.
SyncTransferLimits syncTransferLimits(const SyncSettings& settings);

} // namespace plovis::sync
