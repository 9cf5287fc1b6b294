#include "switcher/switchermodels.h"

#include <QHostAddress>
#include <QJsonValue>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

using T = SwitcherTransport;
using M = SwitcherModel;

const char* const kConnectionKeys[] = {
    "host", "port", "password", "serialPort", "baudRate", "midiDeviceId", "sourceNumber",
    "takeProgramWhenOnAir", "takeOnAirWhenProgramSelected", "ftbFollowsProgram", "useUsbMidi",
};

enum class KeyType { Text, Number, Flag };

KeyType keyType(const QString& key)
{
    if (key == u"host" || key == u"password" || key == u"serialPort")
        return KeyType::Text;
    if (key == u"port" || key == u"baudRate" || key == u"midiDeviceId" || key == u"sourceNumber")
        return KeyType::Number;
    return KeyType::Flag;
}

bool isConnectionKey(const QString& key)
{
    for (const char* known : kConnectionKeys) {
        if (key == QLatin1String(known))
            return true;
    }
    return false;
}

// A JSON number as a whole 32-bit value; a fraction, NaN or out-of-range value is no whole number.
bool wholeNumber(double value, qint32* out)
{
    if (!std::isfinite(value) || value < double(std::numeric_limits<qint32>::min())
        || value > double(std::numeric_limits<qint32>::max()) || std::floor(value) != value)
        return false;
    *out = qint32(value);
    return true;
}

qint32 numberOr(const QJsonObject& object, const char* key, qint32 fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    qint32 whole = 0;
    if (value.isDouble() && wholeNumber(value.toDouble(), &whole))
        return whole;
    return fallback;
}

QString textOr(const QJsonObject& object, const char* key, const QString& fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : fallback;
}

bool flagOr(const QJsonObject& object, const char* key, bool fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? value.toBool() : fallback;
}

bool isValidProfile(SwitcherModel model, const QJsonObject& profile)
{
    for (auto it = profile.begin(); it != profile.end(); ++it) {
        const QString key = it.key();
        if (!isConnectionKey(key))
            return false;
        const QJsonValue value = it.value();
        switch (keyType(key)) {
        case KeyType::Text: {
            if (!value.isString())
                return false;
            const QString text = value.toString();
            if (text.size() > 32 || text.contains(QChar(u'\0')))
                return false;
            break;
        }
        case KeyType::Number: {
            qint32 whole = 0;
            if (!value.isDouble() || !wholeNumber(value.toDouble(), &whole))
                return false;
            break;
        }
        case KeyType::Flag:
            if (!value.isBool())
                return false;
            break;
        }
    }
    const SwitcherConnectionSettings read = readSwitcherConnection(profile);
    if (!(normalizeSwitcherConnection(model, read) == read))
        return false;
    if (!read.host.isEmpty()) {
        QHostAddress address;
        if (!address.setAddress(read.host) || address.protocol() != QAbstractSocket::IPv4Protocol)
            return false;
    }
    static const QRegularExpression serialPattern(QStringLiteral("^COM[1-9][0-9]{0,3}$"));
    return read.serialPort.isEmpty() || serialPattern.match(read.serialPort).hasMatch();
}

} // namespace

const QList<SwitcherModelInfo>& switcherModelTable()
{
    static const QList<SwitcherModelInfo> table = {
        {M::V8Hd, "v8hd", "V-8HD", T::UsbMidi, 8, 7, "001200", "00000068", true, true, 0, "V-8HD_reference_v2_eng03_W.pdf"},
        {M::Vr50HdMk2, "vr50hd-mk2", "VR-50HD MK II", T::Lan, 4, 4, "", "", true, true, 0, "VR-50HD-MK2_reference_eng02_W.pdf"},
        {M::V600Uhd, "v600uhd", "V-600UHD", T::Lan, 8, 7, "", "", false, true, 4, "V-600UHD_reference_eng07_W.pdf"},
        {M::V160Hd, "v160hd", "V-160HD", T::Lan, 16, 51, "002100", "0000000002", true, true, 4, "V-160HD_Control_eng06_W.pdf"},
        {M::V80Hd, "v80hd", "V-80HD", T::Lan, 8, 56, "001500", "010514", true, true, 8, "V-80HD_Control_eng01_W.pdf"},
        {M::V14K, "v1-4k", "V-1-4K", T::Lan, 5, 15, "001200", "010610", true, true, 8, "V-1-4K_Remote_Control_eng01_W.pdf"},
        {M::V1HdPlus, "v1hd-plus", "V-1HD+", T::Serial, 4, 3, "", "", true, true, 0, "V-1HD_plus_reference_eng02_W.pdf"},
        {M::V1Sdi, "v1sdi", "V-1SDI", T::UsbMidi, 4, 3, "710308", "00000031", true, true, 0, "V-1SDI_reference_v15_eng02_W.pdf"},
        {M::V1Hd, "v1hd", "V-1HD", T::UsbMidi, 4, 3, "710008", "00000020", true, true, 0, "V-1HD_RC_guide_e01_W.pdf"},
        {M::V02HdMk2, "v02hd-mk2", "V-02HD MK II", T::UsbMidi, 2, 1, "002500", "000000000a", true, true, 0, "V-02HD_MKII_reference_eng03_W.pdf"},
        {M::Vr4Hd, "vr4hd", "VR-4HD", T::UsbMidi, 4, 3, "000700", "00000029", true, true, 0, "VR-4HD_reference_v2_eng01_W.pdf"},
        {M::Vr6Hd, "vr6hd", "VR-6HD", T::Lan, 6, 28, "000f00", "000000002c", true, true, 4, "VR-6HD_Control_eng02_W.pdf"},
        {M::Vr120Hd, "vr120hd", "VR-120HD", T::Lan, 12, 36, "001b00", "0000000025", true, true, 4, "VR-120HD_Control_eng04_W.pdf"},
    };
    return table;
}

const SwitcherModelInfo& switcherModelInfo(SwitcherModel model)
{
    const auto& table = switcherModelTable();
    const qint32 index = qint32(model);
    return index >= 0 && index < table.size() ? table[index] : table.first();
}

SwitcherModel switcherModelFromId(const QString& id)
{
    for (const SwitcherModelInfo& row : switcherModelTable()) {
        if (id == QLatin1String(row.id))
            return row.model;
    }
    return SwitcherModel::V8Hd;
}

bool isSwitcherModelId(const QString& id)
{
    for (const SwitcherModelInfo& row : switcherModelTable()) {
        if (id == QLatin1String(row.id))
            return true;
    }
    return false;
}

bool switcherModelUsesLanSysEx(SwitcherModel model)
{
    const SwitcherModelInfo& row = switcherModelInfo(model);
    return row.defaultTransport == T::Lan && row.sysExModelId[0] != '\0';
}

SwitcherTransport effectiveSwitcherTransport(SwitcherModel model, const SwitcherConnectionSettings& connection)
{
    if (connection.useUsbMidi && switcherModelUsesLanSysEx(model))
        return T::UsbMidi;
    return switcherModelInfo(model).defaultTransport;
}

bool switcherModelSupportsFade(SwitcherModel model, int transport)
{
    if (!switcherModelInfo(model).fade)
        return false;
    return !(switcherModelUsesLanSysEx(model) && transport == int(T::UsbMidi));
}

QString switcherTransportName(int transport)
{
    if (transport == int(T::Lan))
        return QStringLiteral("LAN");
    if (transport == int(T::UsbMidi))
        return QStringLiteral("USB MIDI");
    return QStringLiteral("RS-232 / USB–RS-232");
}

QString switcherInputLabel(SwitcherModel model)
{
    switch (switcherModelInfo(model).model) {
    case M::V160Hd: return QStringLiteral("1–8: HDMI 1–8 / 9–16: SDI 1–8");
    case M::V80Hd: return QStringLiteral("1–4: HDMI IN 1–4 / 5–8: SDI IN 1–4");
    case M::Vr120Hd: return QStringLiteral("1–6: HDMI IN 1–6 / 7–12: SDI IN 1–6");
    case M::Vr6Hd: return QStringLiteral("VIDEO IN 1–6 (HDMI)");
    case M::V600Uhd: return QStringLiteral("XPT 1–8");
    case M::V14K: return QStringLiteral("HDMI IN 1–5");
    default: return QStringLiteral("INPUT 1–%1").arg(switcherModelInfo(model).inputCount);
    }
}

QString switcherFadeFirmwareMinimum(SwitcherModel model)
{
    switch (model) {
    case M::V160Hd: return QStringLiteral("3.30");
    case M::V80Hd: return QStringLiteral("1.10");
    case M::V14K: return QStringLiteral("1.00");
    case M::Vr6Hd:
    case M::Vr120Hd: return QStringLiteral("2.10");
    default: return {};
    }
}

SwitcherConnectionSettings normalizeSwitcherConnection(SwitcherModel model, SwitcherConnectionSettings c)
{
    const SwitcherModelInfo& row = switcherModelInfo(model);
    c.host = c.host.trimmed().left(15);
    c.port = qBound(1, c.port, 65535);
    c.password = c.password.left(32);
    c.serialPort = c.serialPort.trimmed().toUpper().left(12);
    if (c.baudRate != 38400 && c.baudRate != 115200)
        c.baudRate = 38400;
    c.midiDeviceId = row.model == M::V1Hd ? qBound(0, c.midiDeviceId, 31) : 16;
    c.sourceNumber = qBound(1, c.sourceNumber, row.inputCount);
    c.takeOnAirWhenProgramSelected = c.takeOnAirWhenProgramSelected && row.inputReceive;
    c.ftbFollowsProgram = c.ftbFollowsProgram && row.fade;
    c.useUsbMidi = c.useUsbMidi && switcherModelUsesLanSysEx(row.model);
    return c;
}

SwitcherConnectionSettings readSwitcherConnection(const QJsonObject& o)
{
    const SwitcherConnectionSettings d;
    SwitcherConnectionSettings c;
    c.host = textOr(o, "host", d.host);
    c.port = numberOr(o, "port", d.port);
    c.password = textOr(o, "password", d.password);
    c.serialPort = textOr(o, "serialPort", d.serialPort);
    c.baudRate = numberOr(o, "baudRate", d.baudRate);
    c.midiDeviceId = numberOr(o, "midiDeviceId", d.midiDeviceId);
    c.sourceNumber = numberOr(o, "sourceNumber", d.sourceNumber);
    c.takeProgramWhenOnAir = flagOr(o, "takeProgramWhenOnAir", d.takeProgramWhenOnAir);
    c.takeOnAirWhenProgramSelected = flagOr(o, "takeOnAirWhenProgramSelected", d.takeOnAirWhenProgramSelected);
    c.ftbFollowsProgram = flagOr(o, "ftbFollowsProgram", d.ftbFollowsProgram);
    c.useUsbMidi = flagOr(o, "useUsbMidi", d.useUsbMidi);
    return c;
}

QJsonObject writeSwitcherConnection(const SwitcherConnectionSettings& c, bool includePassword)
{
    QJsonObject o{
        {QStringLiteral("host"), c.host},
        {QStringLiteral("port"), c.port},
        {QStringLiteral("serialPort"), c.serialPort},
        {QStringLiteral("baudRate"), c.baudRate},
        {QStringLiteral("midiDeviceId"), c.midiDeviceId},
        {QStringLiteral("sourceNumber"), c.sourceNumber},
        {QStringLiteral("takeProgramWhenOnAir"), c.takeProgramWhenOnAir},
        {QStringLiteral("takeOnAirWhenProgramSelected"), c.takeOnAirWhenProgramSelected},
        {QStringLiteral("ftbFollowsProgram"), c.ftbFollowsProgram},
        {QStringLiteral("useUsbMidi"), c.useUsbMidi},
    };
    if (includePassword)
        o.insert(QStringLiteral("password"), c.password);
    return o;
}

QJsonObject stripSwitcherPassword(const QJsonObject& profiles)
{
    QJsonObject out;
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        QJsonObject member = it.value().toObject();
        member.remove(QStringLiteral("password"));
        out.insert(it.key(), member);
    }
    return out;
}

bool isValidSwitcherProfiles(const QJsonObject& profiles)
{
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        if (!isSwitcherModelId(it.key()) || !it.value().isObject())
            return false;
        if (!isValidProfile(switcherModelFromId(it.key()), it.value().toObject()))
            return false;
    }
    return true;
}
