#include "midi/midicontrolconfig.h"

#include "operations/catalog/controlleractioncatalog.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace {

bool isWholeNumber(const QJsonValue& value, int minimum, int maximum)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number >= minimum && number <= maximum && number == std::trunc(number);
}

const QStringList& bindingMembers()
{
    static const QStringList members{QStringLiteral("type"),    QStringLiteral("channel"), QStringLiteral("number"),
                                     QStringLiteral("mode"),    QStringLiteral("pickup"),  QStringLiteral("reverse"),
                                     QStringLiteral("minimum"), QStringLiteral("maximum"), QStringLiteral("scale")};
    return members;
}

const QStringList& controllerModes()
{
    static const QStringList modes{QStringLiteral("absolute"), QStringLiteral("twos-complement"),
                                   QStringLiteral("binary-offset"), QStringLiteral("signed-bit"),
                                   QStringLiteral("signed-bit-2")};
    return modes;
}

bool bindingIsValid(const QString& id, const QJsonObject& binding)
{
    for (auto it = binding.begin(); it != binding.end(); ++it) {
        if (!bindingMembers().contains(it.key()))
            return false;
    }
    const bool volume = isVolumeActionId(id);
    const QString type = binding.value(QLatin1String("type")).toString();
    if (!binding.value(QLatin1String("type")).isString() || (type != QLatin1String("note") && type != QLatin1String("cc"))
        || (volume && type != QLatin1String("cc")))
        return false;
    if (!isWholeNumber(binding.value(QLatin1String("channel")), 1, 16)
        || !isWholeNumber(binding.value(QLatin1String("number")), 0, 127))
        return false;
    if (binding.contains(QLatin1String("mode"))
        && (!binding.value(QLatin1String("mode")).isString()
            || !controllerModes().contains(binding.value(QLatin1String("mode")).toString())))
        return false;
    for (const char* flag : {"pickup", "reverse"}) {
        if (binding.contains(QLatin1String(flag)) && !binding.value(QLatin1String(flag)).isBool())
            return false;
    }
    if (binding.contains(QLatin1String("scale")) && binding.value(QLatin1String("scale")) != QJsonValue(QStringLiteral("fader")))
        return false;
    for (const char* bound : {"minimum", "maximum"}) {
        if (binding.contains(QLatin1String(bound)) && !isWholeNumber(binding.value(QLatin1String(bound)), -960, 60))
            return false;
    }
    if (binding.value(QLatin1String("minimum")).toInt(-960) >= binding.value(QLatin1String("maximum")).toInt(60))
        return false;
    if (!volume && binding.value(QLatin1String("mode")).toString(QStringLiteral("absolute")) != QLatin1String("absolute"))
        return false;
    return true;
}

} // namespace

QJsonObject defaultMidiControlConfig()
{
    return QJsonObject{{QStringLiteral("enabled"), false},
                       {QStringLiteral("device"), QString()},
                       {QStringLiteral("bindings"), QJsonObject()}};
}

QJsonObject normalizeMidiBindings(const QJsonObject& config)
{
    const QJsonValue bindingsValue = config.value(QLatin1String("bindings"));
    if (!bindingsValue.isObject())
        return config;
    QJsonObject bindings = bindingsValue.toObject();
    for (const char* legacy : {"ManualTransition", "DocumentNext", "DocumentPrevious"})
        bindings.remove(QLatin1String(legacy));
    for (const QString& retired : retiredActionIds())
        bindings.remove(retired);
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        if (!isVolumeActionId(it.key()) || !it.value().isObject())
            continue;
        QJsonObject binding = it.value().toObject();
        if (!binding.contains(QLatin1String("scale"))) {
            // Ranges written before the fader law were -60..0 dB; they meant the whole fader.
            if (binding.value(QLatin1String("minimum")) == QJsonValue(-600)
                && binding.value(QLatin1String("maximum")) == QJsonValue(0)) {
                binding.insert(QLatin1String("minimum"), -960);
                binding.insert(QLatin1String("maximum"), 60);
            }
            binding.insert(QLatin1String("scale"), QStringLiteral("fader"));
        }
        it.value() = binding;
    }
    QJsonObject result = config;
    result.insert(QLatin1String("bindings"), bindings);
    return result;
}

QString normalizeMidiControlConfig(const QJsonObject& config)
{
    const QJsonValue device = config.value(QLatin1String("device"));
    if (config.size() != 3 || !config.value(QLatin1String("enabled")).isBool() || !device.isString()
        || device.toString().size() > 512 || device.toString().contains(QChar(0))
        || !config.value(QLatin1String("bindings")).isObject())
        return QStringLiteral("configuration");
    const QStringList bindable = midiBindableActionIds();
    const QJsonObject bindings = config.value(QLatin1String("bindings")).toObject();
    QHash<QString, QString> owners;
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        const QString id = it.key();
        if (!bindable.contains(id) || !it.value().isObject() || !bindingIsValid(id, it.value().toObject()))
            return id;
        const QJsonObject binding = it.value().toObject();
        const QString key = QStringLiteral("%1/%2/%3")
                                .arg(binding.value(QLatin1String("type")).toString())
                                .arg(binding.value(QLatin1String("channel")).toInt())
                                .arg(binding.value(QLatin1String("number")).toInt());
        const auto owner = owners.constFind(key);
        if (owner != owners.constEnd())
            return id + QStringLiteral(" / ") + owner.value();
        owners.insert(key, id);
    }
    return {};
}

QJsonObject loadMidiControlSettings(QSettings& settings)
{
    const QString key = QLatin1String(kMidiControlSettingsKey);
    if (!settings.contains(key))
        return defaultMidiControlConfig();
    const QVariant stored = settings.value(key);
    const QJsonObject object =
        stored.typeId() == QMetaType::QVariantMap ? QJsonObject::fromVariantMap(stored.toMap()) : QJsonObject();
    const QJsonObject config = normalizeMidiBindings(object);
    return normalizeMidiControlConfig(config).isEmpty() ? config : defaultMidiControlConfig();
}
