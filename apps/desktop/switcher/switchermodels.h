#pragma once

// The switcher models this program drives, the one record that says how to reach a switcher,
// and the rules around both. Everything here is a pure function without side effects and may
// be called from any thread; the table is built once on first use and lives until exit.

#include <QJsonObject>
#include <QList>
#include <QString>

enum class SwitcherModel : qint32 {
    V8Hd = 0,
    Vr50HdMk2 = 1,
    V600Uhd = 2,
    V160Hd = 3,
    V80Hd = 4,
    V14K = 5,
    V1HdPlus = 6,
    V1Sdi = 7,
    V1Hd = 8,
    V02HdMk2 = 9,
    Vr4Hd = 10,
    Vr6Hd = 11,
    Vr120Hd = 12,
};

enum class SwitcherTransport : qint32 {
    UsbMidi = 0,
    Lan = 1,
    Serial = 2,
};

struct SwitcherModelInfo
{
    SwitcherModel model;
    const char* id;
    const char* name;
    SwitcherTransport defaultTransport;
    qint32 inputCount;
    qint32 maxSourceValue;
    const char* sysExProgramAddress; // 6 hex digits, empty when not addressed by parameter memory
    const char* sysExModelId;        // hex, empty when the model has none
    bool inputReceive;
    bool fade;
    qint32 networkPasswordLength; // 0: no password
    const char* referenceDocument;
};

// How to reach and use one switcher. A plain value; the defaults are the stored defaults.
struct SwitcherConnectionSettings
{
    QString host;
    qint32 port = 8023;
    QString password;
    QString serialPort;
    qint32 baudRate = 38400;
    qint32 midiDeviceId = 16;
    qint32 sourceNumber = 1;
    bool takeProgramWhenOnAir = false;
    bool takeOnAirWhenProgramSelected = false;
    bool ftbFollowsProgram = false;
    bool useUsbMidi = false;

    friend bool operator==(const SwitcherConnectionSettings&, const SwitcherConnectionSettings&) = default;
};

const QList<SwitcherModelInfo>& switcherModelTable();
// The row of the model; the V-8HD row for a value outside the table.
const SwitcherModelInfo& switcherModelInfo(SwitcherModel model);
// Exact, case-sensitive match of the whole id; V8Hd when no row matches.
SwitcherModel switcherModelFromId(const QString& id);
bool isSwitcherModelId(const QString& id);
bool switcherModelUsesLanSysEx(SwitcherModel model);
SwitcherTransport effectiveSwitcherTransport(SwitcherModel model, const SwitcherConnectionSettings& connection);
// Callers pass the effective transport.
bool switcherModelSupportsFade(SwitcherModel model, int transport);
QString switcherTransportName(int transport);
QString switcherInputLabel(SwitcherModel model);
QString switcherFadeFirmwareMinimum(SwitcherModel model);

SwitcherConnectionSettings normalizeSwitcherConnection(SwitcherModel model, SwitcherConnectionSettings connection);
SwitcherConnectionSettings readSwitcherConnection(const QJsonObject& object);
// Everything that leaves the machine or is shown is written without the password.
QJsonObject writeSwitcherConnection(const SwitcherConnectionSettings& connection, bool includePassword);
QJsonObject stripSwitcherPassword(const QJsonObject& profiles);
// For imported settings: true only for a map of known model ids whose profiles are already in
// normal form (see the rules in the source).
bool isValidSwitcherProfiles(const QJsonObject& profiles);
