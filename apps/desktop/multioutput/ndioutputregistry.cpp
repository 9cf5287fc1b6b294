#include "multioutput/ndioutputregistry.h"

#include "app/settingsstore.h"
#include "multioutput/multioutputconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSettings>

#include <algorithm>
#include <atomic>

namespace {

const QString kRegistryKey = QStringLiteral("ndiOutputs/config");
const QString kMultiOutputKey = QStringLiteral("multiOutput/config");
const QString kDefaultBaseName = QStringLiteral("Orvane-NDI");
const QString kOnAirEnabledKey = QStringLiteral("networkVideo/outputEnabled");
const QString kOnAirNameKey = QStringLiteral("networkVideo/outputName");
const QString kPreviewEnabledKey = QStringLiteral("previewOutput/ndiEnabled");
const QString kPreviewNameKey = QStringLiteral("previewOutput/ndiName");
const QString kOnAirDefaultName = QStringLiteral("Orvane-NDI-OUTPUT");

std::atomic<qint64> entriesScanned{0};

// Keys of "assigned", by source index.
const std::array<QLatin1String, NdiOutputRegistry::kSourceCount> kAssignedKeys{
    QLatin1String("onAir"), QLatin1String("preview"), QLatin1String("out2"), QLatin1String("out3")};

bool isSourceIndex(int source)
{
    return source >= 0 && source < NdiOutputRegistry::kSourceCount;
}

bool holdsId(const NdiOutputRegistry& registry, const QString& id)
{
    return std::find(registry.assigned.begin(), registry.assigned.end(), id) != registry.assigned.end();
}

// Gives the picture a destination named like `name` when it wants one, adding a destination of
// that name when none exists yet (wanted or not) or when another picture already holds it.
void adopt(NdiOutputRegistry& registry, int source, const QString& wantedName, bool wanted)
{
    const QString name = wantedName.trimmed();
    QString id = registry.idForName(name);
    const bool taken = !id.isEmpty() && holdsId(registry, id);
    if (id.isEmpty()) {
        id = registry.addOutput(uniqueNdiOutputName(registry, name));
    } else if (!wanted) {
        return;
    } else if (taken) {
        id = registry.addOutput(uniqueNdiOutputName(registry, name));
    }
    if (wanted && registry.assigned[std::size_t(source)].isEmpty())
        registry.assign(source, id);
}

QString trimmedOr(const QString& text, const QString& fallback)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

QString NdiOutputRegistry::addOutput(const QString& name)
{
    const QString id = nextId();
    entries.append({id, name});
    return id;
}

void NdiOutputRegistry::removeOutput(const QString& id)
{
    entries.removeIf([&id](const NdiOutputEntry& entry) { return entry.id == id; });
    for (QString& slot : assigned) {
        if (slot == id)
            slot.clear();
    }
}

void NdiOutputRegistry::assign(int source, const QString& id)
{
    if (!isSourceIndex(source))
        return;
    const QString held = findById(id) ? id : QString();
    if (!held.isEmpty()) {
        for (QString& slot : assigned) {
            if (slot == held)
                slot.clear();
        }
    }
    assigned[std::size_t(source)] = held;
}

QString NdiOutputRegistry::assignedName(int source) const
{
    if (!isSourceIndex(source))
        return QString();
    const std::optional<NdiOutputEntry> entry = findById(assigned[std::size_t(source)]);
    return entry ? entry->name : QString();
}

QString NdiOutputRegistry::effectiveAssignedName(int source) const
{
    return enabled ? assignedName(source) : QString();
}

std::optional<NdiOutputEntry> NdiOutputRegistry::findById(const QString& id) const
{
    if (id.isEmpty())
        return std::nullopt;
    for (const NdiOutputEntry& entry : entries) {
        entriesScanned.fetch_add(1, std::memory_order_relaxed);
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

QString NdiOutputRegistry::idForName(const QString& name) const
{
    for (const NdiOutputEntry& entry : entries) {
        entriesScanned.fetch_add(1, std::memory_order_relaxed);
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.id;
    }
    return QString();
}

QString NdiOutputRegistry::nextId() const
{
    qint64 largest = 0;
    for (const NdiOutputEntry& entry : entries) {
        if (!entry.id.startsWith(QLatin1Char('o')))
            continue;
        bool ok = false;
        const qint64 number = entry.id.mid(1).toLongLong(&ok, 10);
        if (ok)
            largest = std::max(largest, number);
    }
    // Unsigned so that even the largest stored number has a successor.
    return QStringLiteral("o%1").arg(quint64(largest) + 1);
}

NdiOutputRegistry ndiOutputsFromJson(const QByteArray& json)
{
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    NdiOutputRegistry registry;
    const QJsonArray entries = root.value(QLatin1String("entries")).toArray();
    // Every window and settings page that shows the destinations reads them: looking each one up
    // in the list read so far froze the program for seconds with thousands of them.
    QSet<QString> ids;
    QSet<QString> foldedNames;  // the same names as a case-insensitive compare sees them
    ids.reserve(entries.size());
    foldedNames.reserve(entries.size());
    for (const QJsonValue& value : entries) {
        const QJsonObject o = value.toObject();
        const QString id = o.value(QLatin1String("id")).toString();
        const QString name = o.value(QLatin1String("name")).toString().trimmed();
        const QString folded = name.toCaseFolded();
        if (id.isEmpty() || name.isEmpty() || ids.contains(id) || foldedNames.contains(folded))
            continue;
        ids.insert(id);
        foldedNames.insert(folded);
        registry.entries.append({id, name});
    }
    const QJsonObject assigned = root.value(QLatin1String("assigned")).toObject();
    for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source)
        registry.assign(source, assigned.value(kAssignedKeys[std::size_t(source)]).toString());
    registry.enabled = root.value(QLatin1String("enabled")).toBool(true);
    return registry;
}

qint64 ndiOutputEntriesScanned()
{
    return entriesScanned.load(std::memory_order_relaxed);
}

QByteArray ndiOutputsToJson(const NdiOutputRegistry& registry)
{
    QJsonArray entries;
    for (const NdiOutputEntry& entry : registry.entries)
        entries.append(QJsonObject{{QLatin1String("id"), entry.id}, {QLatin1String("name"), entry.name}});
    QJsonObject assigned;
    for (int source = 0; source < NdiOutputRegistry::kSourceCount; ++source)
        assigned.insert(kAssignedKeys[std::size_t(source)], registry.assigned[std::size_t(source)]);
    const QJsonObject root{{QLatin1String("version"), 1},
                           {QLatin1String("entries"), entries},
                           {QLatin1String("assigned"), assigned},
                           {QLatin1String("enabled"), registry.enabled}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

NdiOutputRegistry loadNdiOutputs()
{
    const auto settings = openSettingsFile();
    if (!settings->contains(kRegistryKey)) {
        const NdiOutputRegistry registry = migrateNdiOutputs(*settings);
        writeNdiOutputs(*settings, registry);
        return registry;
    }
    return ndiOutputsFromJson(settings->value(kRegistryKey).toByteArray());
}

bool saveNdiOutputs(const NdiOutputRegistry& registry)
{
    if (!writeNdiOutputs(*openSettingsFile(), registry))
        return false;
    emit plovis::NdiOutputsNotifier::instance()->changed();
    return true;
}

bool writeNdiOutputs(QSettings& settings, const NdiOutputRegistry& registry)
{
    settings.setValue(kRegistryKey, ndiOutputsToJson(registry));
    const QString onAirName = registry.assignedName(0);
    settings.setValue(kOnAirEnabledKey, !registry.effectiveAssignedName(0).isEmpty());
    settings.setValue(kOnAirNameKey, onAirName);
    settings.setValue(kPreviewEnabledKey, !registry.effectiveAssignedName(1).isEmpty());
    settings.setValue(kPreviewNameKey, registry.assignedName(1));

    const QString composite = QStringLiteral("networkVideo/compositeEnabled");
    const std::array<QString, 4> streamKinds{composite, QStringLiteral("networkVideo/fillEnabled"),
                                             QStringLiteral("networkVideo/keyEnabled"),
                                             QStringLiteral("networkVideo/alphaEnabled")};
    if (onAirName.isEmpty()) {
        for (const QString& key : streamKinds)
            settings.setValue(key, false);
    } else {
        // A destination with every stream kind off would send nothing: fall back to composite.
        bool anyOn = false;
        for (const QString& key : streamKinds)
            anyOn = anyOn || settings.value(key, key == composite).toBool();
        if (!anyOn)
            settings.setValue(composite, true);
    }
    return syncSettingsChecked(settings);
}

NdiOutputRegistry migrateNdiOutputs(QSettings& settings)
{
    NdiOutputRegistry registry;
    adopt(registry, 0,
          trimmedOr(settings.value(kOnAirNameKey).toString(),
                    kOnAirDefaultName),
          settings.value(kOnAirEnabledKey, false).toBool());
    adopt(registry, 1,
          trimmedOr(settings.value(kPreviewNameKey).toString(),
                    QStringLiteral("Orvane-NDI-PREVIEW")),
          settings.value(kPreviewEnabledKey, false).toBool());

    QJsonObject config = QJsonDocument::fromJson(settings.value(kMultiOutputKey).toByteArray()).object();
    QJsonArray aux = config.value(QLatin1String("aux")).toArray();
    QJsonObject screenKeystones = config.value(QLatin1String("screenKeystones")).toObject();
    bool changed = false;
    for (int d = 0; d < 2; ++d) {
        QJsonObject o = d < aux.size() ? aux.at(d).toObject() : QJsonObject();
        const QString name = trimmedOr(o.value(QLatin1String("ndiName")).toString(),
                                       QStringLiteral("Orvane Output %1").arg(d + 2));
        const int target = o.value(QLatin1String("target")).toInt(0);
        adopt(registry, 2 + d, name, target == 2);
        const QString screen = o.value(QLatin1String("screen")).toString();
        const QString keystone = o.value(QLatin1String("keystone")).toString();
        if (target == 2) {
            // The output was NDI only: it keeps its destination and gets no window.
            o.insert(QLatin1String("target"), 0);
            o.insert(QLatin1String("screen"), QString::fromLatin1(kNoOutputScreen));
        } else if (!keystone.isEmpty() && !screen.isEmpty() && screen != QLatin1String(kNoOutputScreen)) {
            // Keystones now belong to the screen, not to the output shown on it.
            if (!screenKeystones.contains(screen))
                screenKeystones.insert(screen, keystone);
            o.insert(QLatin1String("keystone"), QString());
        } else {
            continue;
        }
        aux.replace(d, o);
        changed = true;
    }
    if (changed) {
        config.insert(QLatin1String("screenKeystones"), screenKeystones);
        config.insert(QLatin1String("aux"), aux);
        settings.setValue(kMultiOutputKey, QJsonDocument(config).toJson(QJsonDocument::Compact));
    }
    return registry;
}

void applyLegacyNetworkVideoKeysToNdiRegistry()
{
    NdiOutputRegistry registry = loadNdiOutputs();
    bool keyEnabled = false;
    QString keyName;
    {
        const auto settings = openSettingsFile();
        keyEnabled = settings->value(kOnAirEnabledKey, false).toBool();
        keyName = trimmedOr(settings->value(kOnAirNameKey).toString(),
                            kOnAirDefaultName);
    }
    const QString sentName = registry.effectiveAssignedName(0);
    if (keyEnabled ? sentName == keyName : sentName.isEmpty())
        return;
    if (keyEnabled) {
        registry.enabled = true;
        QString id = registry.idForName(keyName);
        if (id.isEmpty())
            id = registry.addOutput(keyName);
        registry.assign(0, id);
    } else {
        registry.assign(0, QString());
    }
    saveNdiOutputs(registry);
}

QString uniqueNdiOutputName(const NdiOutputRegistry& registry, const QString& wanted)
{
    const QString base = trimmedOr(wanted, kDefaultBaseName);
    if (registry.idForName(base).isEmpty())
        return base;
    for (int suffix = 2;; ++suffix) {
        const QString candidate = base + QLatin1Char(' ') + QString::number(suffix);
        if (registry.idForName(candidate).isEmpty())
            return candidate;
    }
}

QString ndiSourceTitle(int source)
{
    switch (source) {
    case 0:
        return qtTrId("ndi_outputs.source.on_air");
    case 1:
        return qtTrId("ndi_outputs.source.preview");
    case 2:
    case 3:
        return qtTrId("multi_output.output_title").arg(source);
    default:
        return QString();
    }
}
