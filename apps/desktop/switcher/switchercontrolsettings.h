#pragma once

// The stored configuration of the switcher control ("switcher/" keys of the settings file): on
// or off, the configured model and every model's connection. A plain value, copied into the
// switcher worker and carried by the settings dialog's signal.
//
// The profiles' passwords never reach the settings file in the clear: they are sealed for this
// user (platform/secrets) under "switcher/roland/protectedPasswords", a key of its own beside
// "switcher/roland/profiles", and merged into the profiles on reading. So a writer that stores
// the profiles from a password-free copy keeps them, and the key is never part of an export.
// A plain "password" left in a profile by an older file is still read and used; the next save
// seals it and removes it from the profiles map.

#include "switcher/switchermodels.h"

#include <QMap>
#include <QMetaType>

class QSettings;

namespace plovis {

struct SwitcherControlSettings
{
    bool enabled = false;
    SwitcherModel model = SwitcherModel::V8Hd;
    QMap<QString, SwitcherConnectionSettings> profiles;
    QString vr50Host;
    qint32 vr50Port = 8023;
    qint32 vr50SourceNumber = 1;
    bool vr50TakeProgramWhenOnAir = false;
    bool vr50TakeOnAirWhenProgramSelected = false;
    bool vr50FtbFollowsProgram = false;
    qint32 v8SourceNumber = 1;
    bool v8TakeProgramWhenOnAir = false;
    bool v8TakeOnAirWhenProgramSelected = false;
    bool v8FtbFollowsProgram = false;

    // Stores a connection for the configured model (normalised; what the V-8HD and the
    // VR-50HD MK II do not keep is dropped for them).
    void setConnection(const SwitcherConnectionSettings& connection);

    friend bool operator==(const SwitcherControlSettings&, const SwitcherControlSettings&) = default;
};

inline constexpr char kSwitcherProtectedPasswordsKey[] = "switcher/roland/protectedPasswords";

// The connection of the configured model, normalised for it.
SwitcherConnectionSettings switcherConnectionForModel(const SwitcherControlSettings& settings);

// The clamps applied on reading and writing the V-8HD and VR-50HD MK II keys.
SwitcherControlSettings clampSwitcherControlSettings(SwitcherControlSettings settings);

// Read from / written to the settings file (a fresh store per call). GUI thread or any thread
// that owns no open store on the same file.
SwitcherControlSettings loadSwitcherControlSettings();
SwitcherControlSettings readSwitcherControlSettings(QSettings& store);
// False when the store has no usable file, reports an error or a password could not be sealed
// (the earlier sealed value of that profile is kept then); what was already written is not
// rolled back.
bool saveSwitcherControlSettings(const SwitcherControlSettings& settings);
bool writeSwitcherControlSettings(QSettings& store, const SwitcherControlSettings& settings);

} // namespace plovis

Q_DECLARE_METATYPE(plovis::SwitcherControlSettings)
