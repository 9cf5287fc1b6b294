#include "switcher/switchercontrolsettings.h"

#include "app/settingsstore.h"
#include "platform/secrets/usersecrets.h"

#include <QJsonObject>
#include <QSettings>

namespace plovis {
namespace {

const QString kProfilesKey = QStringLiteral("switcher/roland/profiles");
const QString kPasswordMember = QStringLiteral("password");

QVariantMap protectedPasswords(QSettings& store)
{
    return store.value(QLatin1String(kSwitcherProtectedPasswordsKey)).toMap();
}

} // namespace

void SwitcherControlSettings::setConnection(const SwitcherConnectionSettings& connection)
{
    const SwitcherConnectionSettings c = normalizeSwitcherConnection(model, connection);
    if (model == SwitcherModel::V8Hd) {
        v8SourceNumber = c.sourceNumber;
        v8TakeProgramWhenOnAir = c.takeProgramWhenOnAir;
        v8TakeOnAirWhenProgramSelected = c.takeOnAirWhenProgramSelected;
        v8FtbFollowsProgram = c.ftbFollowsProgram;
    } else if (model == SwitcherModel::Vr50HdMk2) {
        vr50Host = c.host;
        vr50Port = c.port;
        vr50SourceNumber = c.sourceNumber;
        vr50TakeProgramWhenOnAir = c.takeProgramWhenOnAir;
        vr50TakeOnAirWhenProgramSelected = c.takeOnAirWhenProgramSelected;
        vr50FtbFollowsProgram = c.ftbFollowsProgram;
    } else {
        profiles.insert(QString::fromLatin1(switcherModelInfo(model).id), c);
    }
}

SwitcherConnectionSettings switcherConnectionForModel(const SwitcherControlSettings& s)
{
    SwitcherConnectionSettings c;
    if (s.model == SwitcherModel::V8Hd) {
        c.sourceNumber = s.v8SourceNumber;
        c.takeProgramWhenOnAir = s.v8TakeProgramWhenOnAir;
        c.takeOnAirWhenProgramSelected = s.v8TakeOnAirWhenProgramSelected;
        c.ftbFollowsProgram = s.v8FtbFollowsProgram;
    } else if (s.model == SwitcherModel::Vr50HdMk2) {
        c.host = s.vr50Host;
        c.port = s.vr50Port;
        c.sourceNumber = s.vr50SourceNumber;
        c.takeProgramWhenOnAir = s.vr50TakeProgramWhenOnAir;
        c.takeOnAirWhenProgramSelected = s.vr50TakeOnAirWhenProgramSelected;
        c.ftbFollowsProgram = s.vr50FtbFollowsProgram;
    } else {
        c = s.profiles.value(QString::fromLatin1(switcherModelInfo(s.model).id));
    }
    return normalizeSwitcherConnection(s.model, c);
}

SwitcherControlSettings clampSwitcherControlSettings(SwitcherControlSettings s)
{
    s.vr50Host = s.vr50Host.trimmed();
    s.vr50Port = qBound(1, s.vr50Port, 65535);
    s.vr50SourceNumber = qBound(1, s.vr50SourceNumber, 4);
    s.v8SourceNumber = qBound(1, s.v8SourceNumber, 8);
    if (qint32(s.model) < 0 || qint32(s.model) >= switcherModelTable().size())
        s.model = SwitcherModel::V8Hd;
    return s;
}

SwitcherControlSettings readSwitcherControlSettings(QSettings& store)
{
    SwitcherControlSettings s;
    s.enabled = store.value(QStringLiteral("switcher/rolandV8Hd/enabled"), false).toBool();
    s.model = switcherModelFromId(store.value(QStringLiteral("switcher/roland/model")).toString());

    const QJsonObject profiles = QJsonObject::fromVariantMap(store.value(kProfilesKey).toMap());
    const QVariantMap sealed = protectedPasswords(store);
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        if (!isSwitcherModelId(it.key()) || !it.value().isObject())
            continue;
        QJsonObject member = it.value().toObject();
        QByteArray plain;
        if (sealed.contains(it.key())
            && platform::unsealUserSecret(sealed.value(it.key()).toString(), &plain, nullptr))
            member.insert(kPasswordMember, QString::fromUtf8(plain));
        const SwitcherModel model = switcherModelFromId(it.key());
        s.profiles.insert(it.key(), normalizeSwitcherConnection(model, readSwitcherConnection(member)));
    }

    s.vr50Host = store.value(QStringLiteral("switcher/rolandVr50Hd/host")).toString();
    s.vr50Port = store.value(QStringLiteral("switcher/rolandVr50Hd/port"), 8023).toInt();
    s.vr50SourceNumber = store.value(QStringLiteral("switcher/rolandVr50Hd/sourceNumber"), 1).toInt();
    s.vr50TakeProgramWhenOnAir = store.value(QStringLiteral("switcher/rolandVr50Hd/takeProgramWhenOnAir"), false).toBool();
    s.vr50TakeOnAirWhenProgramSelected = store.value(QStringLiteral("switcher/rolandVr50Hd/takeOnAirWhenProgramSelected"), false).toBool();
    s.vr50FtbFollowsProgram = store.value(QStringLiteral("switcher/rolandVr50Hd/ftbFollowsProgram"), false).toBool();
    s.v8SourceNumber = store.value(QStringLiteral("switcher/rolandV8Hd/sourceNumber"), 1).toInt();
    s.v8TakeProgramWhenOnAir = store.value(QStringLiteral("switcher/rolandV8Hd/takeProgramWhenOnAir"), false).toBool();
    s.v8TakeOnAirWhenProgramSelected = store.value(QStringLiteral("switcher/rolandV8Hd/takeOnAirWhenProgramSelected"), false).toBool();
    s.v8FtbFollowsProgram = store.value(QStringLiteral("switcher/rolandV8Hd/ftbFollowsProgram"), false).toBool();
    return clampSwitcherControlSettings(s);
}

bool writeSwitcherControlSettings(QSettings& store, const SwitcherControlSettings& input)
{
    // A store without a usable file (openSettingsFile's answer to a bad path) would take every
    // value and report no error.
    if (store.fileName().isEmpty() || !store.isWritable())
        return false;
    const SwitcherControlSettings s = clampSwitcherControlSettings(input);
    store.setValue(QStringLiteral("switcher/rolandV8Hd/enabled"), s.enabled);
    store.setValue(QStringLiteral("switcher/roland/model"), QString::fromLatin1(switcherModelInfo(s.model).id));

    bool sealedAll = true;
    const QVariantMap oldSealed = protectedPasswords(store);
    QVariantMap sealed;
    QVariantMap profiles;
    for (auto it = s.profiles.begin(); it != s.profiles.end(); ++it) {
        if (!isSwitcherModelId(it.key()))
            continue;
        const SwitcherConnectionSettings c = normalizeSwitcherConnection(switcherModelFromId(it.key()), it.value());
        profiles.insert(it.key(), writeSwitcherConnection(c, false).toVariantMap());
        if (c.password.isEmpty())
            continue;
        QString error;
        const QString text = platform::sealUserSecret(c.password.toUtf8(), &error);
        if (!text.isEmpty()) {
            sealed.insert(it.key(), text);
        } else {
            sealedAll = false;
            if (oldSealed.contains(it.key()))
                sealed.insert(it.key(), oldSealed.value(it.key()));
        }
    }
    store.setValue(kProfilesKey, profiles);
    if (sealed.isEmpty())
        store.remove(QLatin1String(kSwitcherProtectedPasswordsKey));
    else
        store.setValue(QLatin1String(kSwitcherProtectedPasswordsKey), sealed);

    store.setValue(QStringLiteral("switcher/rolandVr50Hd/host"), s.vr50Host);
    store.setValue(QStringLiteral("switcher/rolandVr50Hd/port"), s.vr50Port);
    store.setValue(QStringLiteral("switcher/rolandVr50Hd/sourceNumber"), s.vr50SourceNumber);
    store.setValue(QStringLiteral("switcher/rolandVr50Hd/takeProgramWhenOnAir"), s.vr50TakeProgramWhenOnAir);
    store.setValue(QStringLiteral("switcher/rolandVr50Hd/takeOnAirWhenProgramSelected"), s.vr50TakeOnAirWhenProgramSelected);
    store.setValue(QStringLiteral("switcher/rolandVr50Hd/ftbFollowsProgram"), s.vr50FtbFollowsProgram);
    store.setValue(QStringLiteral("switcher/rolandV8Hd/sourceNumber"), s.v8SourceNumber);
    store.setValue(QStringLiteral("switcher/rolandV8Hd/takeProgramWhenOnAir"), s.v8TakeProgramWhenOnAir);
    store.setValue(QStringLiteral("switcher/rolandV8Hd/takeOnAirWhenProgramSelected"), s.v8TakeOnAirWhenProgramSelected);
    store.setValue(QStringLiteral("switcher/rolandV8Hd/ftbFollowsProgram"), s.v8FtbFollowsProgram);
    store.remove(QStringLiteral("switcher/atem"));
    return syncSettingsChecked(store) && sealedAll;
}

SwitcherControlSettings loadSwitcherControlSettings()
{
    const auto store = openSettingsFile();
    return readSwitcherControlSettings(*store);
}

bool saveSwitcherControlSettings(const SwitcherControlSettings& settings)
{
    const auto store = openSettingsFile();
    return writeSwitcherControlSettings(*store, settings);
}

} // namespace plovis
