#include "midi/midicontrolconfig.h"

#include "operations/catalog/controlleractioncatalog.h"
#include "streamdeck/streamdeckconfig.h"

#include <QHash>
#include <QJsonValue>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <QtDebug>

namespace {

const QString kType = QStringLiteral("type");
const QString kChannel = QStringLiteral("channel");
const QString kNumber = QStringLiteral("number");
const QString kMode = QStringLiteral("mode");
const QString kPickup = QStringLiteral("pickup");
const QString kReverse = QStringLiteral("reverse");
const QString kMinimum = QStringLiteral("minimum");
const QString kMaximum = QStringLiteral("maximum");
const QString kScale = QStringLiteral("scale");
const QString kAbsolute = QStringLiteral("absolute");

// Why a binding is wrong is not reported: the caller names the binding's id.
bool bindingAcceptable(const QString& id, const QJsonValue& value)
{
    static const QStringList bindable = midiBindableActionIds();
    if (!bindable.contains(id) || !value.isObject())
        return false;
    const QJsonObject binding = value.toObject();
    static const QStringList members = {kType, kChannel, kNumber, kMode, kPickup,
                                        kReverse, kMinimum, kMaximum, kScale};
    for (auto it = binding.begin(); it != binding.end(); ++it) {
        if (!members.contains(it.key()))
            return false;
    }
    const bool volume = isVolumeActionId(id);
    const QString type = binding.value(kType).toString();
    if (!binding.value(kType).isString() || (type != QLatin1String("cc") && (volume || type != QLatin1String("note"))))
        return false;
    if (!isIntegerInRange(binding.value(kChannel), 1, 16) || !isIntegerInRange(binding.value(kNumber), 0, 127))
        return false;
    if (binding.contains(kMode)
        && (!binding.value(kMode).isString() || !isMidiControllerMode(binding.value(kMode).toString())))
        return false;
    for (const QString& flag : {kPickup, kReverse}) {
        if (binding.contains(flag) && !binding.value(flag).isBool())
            return false;
    }
    if (binding.contains(kScale) && binding.value(kScale) != QJsonValue(QStringLiteral("fader")))
        return false;
    for (const QString& level : {kMinimum, kMaximum}) {
        if (binding.contains(level) && !isIntegerInRange(binding.value(level), -960, 60))
            return false;
    }
    if (binding.value(kMinimum).toInt(-960) >= binding.value(kMaximum).toInt(60))
        return false;
    return volume || binding.value(kMode).toString(kAbsolute) == kAbsolute;
}

} // namespace

QJsonObject defaultMidiControlConfig()
{
    return QJsonObject{{QStringLiteral("enabled"), false},
                       {QStringLiteral("device"), QString()},
                       {QStringLiteral("bindings"), QJsonObject()}};
}

QString midiBindingKey(const QString& type, int channel, int number)
{
    return QStringLiteral("%1/%2/%3").arg(type).arg(channel).arg(number);
}

bool isMidiControllerMode(const QString& mode)
{
    static const QStringList modes = {kAbsolute, QStringLiteral("twos-complement"), QStringLiteral("binary-offset"),
                                      QStringLiteral("signed-bit"), QStringLiteral("signed-bit-2")};
    return modes.contains(mode);
}

int midiRelativeSteps(const QString& mode, int value)
{
    if (mode == QLatin1String("twos-complement"))
        return value >= 64 ? value - 128 : value;
    if (mode == QLatin1String("binary-offset"))
        return value - 64;
    if (mode == QLatin1String("signed-bit"))
        return value >= 64 ? 64 - value : value;
    if (mode == QLatin1String("signed-bit-2"))
        return value >= 64 ? value - 64 : -value;
    return 0;
}

QJsonObject normalizeMidiBindings(const QJsonObject& config)
{
    const QJsonValue stored = config.value(QStringLiteral("bindings"));
    if (!stored.isObject())
        return config;
    QJsonObject bindings = stored.toObject();
    for (const char* dropped : {"ManualTransition", "DocumentNext", "DocumentPrevious"})
        bindings.remove(QLatin1String(dropped));
    for (const QString& retired : retiredActionIds())
        bindings.remove(retired);
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        if (!isVolumeActionId(it.key()) || !it.value().isObject())
            continue;
        QJsonObject binding = it.value().toObject();
        if (binding.contains(kScale))
            continue;
        // The old linear travel ran from -60 dB to 0 dB; on the fader law it becomes the full travel.
        if (binding.value(kMinimum) == QJsonValue(-600) && binding.value(kMaximum) == QJsonValue(0)) {
            binding.insert(kMinimum, -960);
            binding.insert(kMaximum, 60);
        }
        binding.insert(kScale, QStringLiteral("fader"));
        it.value() = binding;
    }
    QJsonObject migrated = config;
    migrated.insert(QStringLiteral("bindings"), bindings);
    return migrated;
}

QString normalizeMidiControlConfig(const QJsonObject& config)
{
    const QString failure = QStringLiteral("configuration");
    const QJsonValue device = config.value(QStringLiteral("device"));
    if (config.size() != 3 || !config.value(QStringLiteral("enabled")).isBool() || !device.isString()
        || device.toString().size() > kMidiDeviceIdMaximum || device.toString().contains(QChar(u'\0'))
        || !config.value(QStringLiteral("bindings")).isObject())
        return failure;
    const QJsonObject bindings = config.value(QStringLiteral("bindings")).toObject();
    QHash<QString, QString> owners;
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        if (!bindingAcceptable(it.key(), it.value()))
            return it.key();
        const QJsonObject binding = it.value().toObject();
        const QString key = midiBindingKey(binding.value(kType).toString(), binding.value(kChannel).toInt(),
                                           binding.value(kNumber).toInt());
        const auto owner = owners.constFind(key);
        if (owner != owners.constEnd())
            return it.key() + QStringLiteral(" / ") + *owner;
        owners.insert(key, it.key());
    }
    return {};
}

QJsonObject loadMidiControlSettings(QSettings& settings)
{
    const QString key = QLatin1String(kMidiSettingsKey);
    if (!settings.contains(key))
        return defaultMidiControlConfig();
    const QVariant stored = settings.value(key);
    const QJsonObject object =
        stored.typeId() == QMetaType::QVariantMap ? QJsonObject::fromVariantMap(stored.toMap()) : QJsonObject();
    const QJsonObject config = normalizeMidiBindings(object);
    const QString problem = normalizeMidiControlConfig(config);
    if (problem.isEmpty())
        return config;
    qWarning().noquote() << "MIDI stored settings rejected, using the defaults:" << problem;
    return defaultMidiControlConfig();
}

MidiControllerKinds midiControllerKinds(const QJsonObject& config)
{
    MidiControllerKinds kinds;
    kinds.fill(MidiControllerKind::Absolute);
    const QJsonObject bindings = config.value(QStringLiteral("bindings")).toObject();
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        const QJsonObject binding = it.value().toObject();
        if (binding.value(kType).toString() != QLatin1String("cc"))
            continue;
        const int channel = binding.value(kChannel).toInt();
        const int number = binding.value(kNumber).toInt();
        if (channel < 1 || channel > 16 || number < 0 || number > 127)
            continue;
        MidiControllerKind& kind = kinds[static_cast<std::size_t>((channel - 1) * 128 + number)];
        if (!isVolumeActionId(it.key()))
            kind = MidiControllerKind::Button;
        else if (binding.value(kMode).toString(kAbsolute) != kAbsolute)
            kind = MidiControllerKind::Relative;
    }
    return kinds;
}
