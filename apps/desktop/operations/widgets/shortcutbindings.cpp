#include "operations/widgets/shortcutbindings.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QSettings>
#include <QVariant>

using plovis::shortcutSettings::Action;

namespace {

// Catalog entries from this position on arrived after users already had stored bindings, so
// their defaults yield to keys the stored object has given to other actions.
constexpr int firstLateCatalogIndex = static_cast<int>(Action::PlaylistPlayOnce);

QString portableText(const QKeySequence& sequence)
{
    return sequence.toString(QKeySequence::PortableText);
}

bool isCatalogId(const QString& id)
{
    for (const ControllerActionEntry& entry : controllerActionCatalog()) {
        if (entry.id == id)
            return true;
    }
    return false;
}

// One key combination in its exact portable form; nothing Qt would read differently.
bool isValidKeyText(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    if (sequence.count() != 1)
        return false;
    const Qt::Key key = sequence[0].key();
    if (key == 0 || key == Qt::Key_unknown)
        return false;
    return portableText(sequence) == text;
}

bool storedValuesContain(const QJsonObject& stored, const QJsonValue& key)
{
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) {
        if (it.value().isArray() && it.value().toArray().contains(key))
            return true;
    }
    return false;
}

} // namespace

const QStringList& reservedShortcutKeyTexts()
{
    static const QStringList reserved{
        QStringLiteral("Ctrl+Alt+S"), QStringLiteral("Ctrl+Up"), QStringLiteral("Ctrl+Down"),
        QStringLiteral("Shift+Up"), QStringLiteral("Shift+Down"),
    };
    return reserved;
}

QJsonObject defaultShortcutBindings()
{
    QJsonObject bindings;
    for (const ControllerActionEntry& entry : controllerActionCatalog()) {
        QJsonArray keys;
        for (const QKeySequence& key : entry.defaultKeys)
            keys.append(portableText(key));
        bindings.insert(entry.id, keys);
    }
    return bindings;
}

QJsonObject readShortcutBindings(QSettings& settings)
{
    const QVariantMap map = settings.value(QString::fromLatin1(shortcutBindingsSettingsKey)).toMap();
    const QJsonObject stored = QJsonObject::fromVariantMap(map);
    if (validateShortcutBindings(stored).isEmpty())
        return mergeShortcutBindings(stored);
    return defaultShortcutBindings();
}

QJsonObject mergeShortcutBindings(const QJsonObject& stored)
{
    QJsonObject merged = defaultShortcutBindings();
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        merged.insert(it.key(), it.value());

    // Ctrl+Shift+Delete once deleted the playlist by default; it is no longer offered.
    const QString playlistDelete = QStringLiteral("PlaylistDelete");
    const QJsonValue retiredDeleteKey(portableText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)));
    QJsonArray deleteKeys;
    const QJsonValue deleteValue = merged.value(playlistDelete);
    if (deleteValue.isArray()) {
        for (const QJsonValue& key : deleteValue.toArray()) {
            if (key != retiredDeleteKey)
                deleteKeys.append(key);
        }
    }
    merged.insert(playlistDelete, deleteKeys);

    const QList<ControllerActionEntry>& catalog = controllerActionCatalog();
    for (int index = firstLateCatalogIndex; index < catalog.size(); ++index) {
        const ControllerActionEntry& entry = catalog.at(index);
        if (stored.contains(entry.id))
            continue;
        QJsonArray keys;
        for (const QKeySequence& key : entry.defaultKeys) {
            const QJsonValue text(portableText(key));
            if (!storedValuesContain(stored, text))
                keys.append(text);
        }
        merged.insert(entry.id, keys);
    }
    return merged;
}

QString validateShortcutBindings(const QJsonObject& candidate)
{
    for (auto it = candidate.constBegin(); it != candidate.constEnd(); ++it) {
        if (!isCatalogId(it.key()))
            return it.key();
    }

    const QJsonObject merged = mergeShortcutBindings(candidate);
    QHash<QString, QString> owners;
    for (const QString& reserved : reservedShortcutKeyTexts())
        owners.insert(reserved, QStringLiteral("reserved"));

    for (auto it = merged.constBegin(); it != merged.constEnd(); ++it) {
        const QString& id = it.key();
        if (!it.value().isArray() || it.value().toArray().size() > 2)
            return id;
        for (const QJsonValue& element : it.value().toArray()) {
            if (!element.isString() || !isValidKeyText(element.toString()))
                return id;
            // A valid element is its own portable text.
            const QString keyText = element.toString();
            const auto owner = owners.constFind(keyText);
            if (owner != owners.constEnd())
                return id + QStringLiteral(" / ") + owner.value() + QStringLiteral(" : ") + keyText;
            owners.insert(keyText, id);
        }
    }
    return {};
}

QList<QKeySequence> shortcutKeysForAction(const QJsonObject& bindings, Action action)
{
    const int index = static_cast<int>(action);
    const QList<ControllerActionEntry>& catalog = controllerActionCatalog();
    if (index < 0 || index >= catalog.size())
        return {};
    QList<QKeySequence> keys;
    for (const QJsonValue& element : bindings.value(catalog.at(index).id).toArray())
        keys.append(QKeySequence::fromString(element.toString(), QKeySequence::PortableText));
    return keys;
}
