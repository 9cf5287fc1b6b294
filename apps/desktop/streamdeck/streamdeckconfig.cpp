/*
 * Builds the default layouts, brings older settings values into the current form, checks them and
 * picks the layout for a device. A read runs in one fixed order: the stored map becomes a JSON
 * object, the migration rewrites it, then the check accepts or refuses it. The migration has to
 * come first, because texts in place of numbers and retired ids would fail the check. The two
 * check functions only report: an empty text means valid, any other text names what failed.
 */
#include "streamdeck/streamdeckconfig.h"

#include "operations/catalog/controlleractioncatalog.h"
#include "streamdeck/streamdeckmodels.h"

#include <QJsonArray>
#include <QSettings>
#include <QVariantMap>
#include <QtDebug>

#include <cmath>

namespace {

// Upper limit of pages in one layout. A layout with no page at all is refused as well, so a valid
// one has 1 to 10.
constexpr int kMaxPages = 10;

QJsonArray stringArray(std::initializer_list<const char*> ids)
{
    QJsonArray array;
    for (const char* id : ids)
        array.append(QLatin1String(id));
    return array;
}

// Two pages of eight ids each, shared by the defaults of families 1 and 4. A page must have
// exactly as many ids as the family has keys, so a change of length here affects both families.
QJsonArray twoPages()
{
    return QJsonArray{
        stringArray({"TakeOnAir", "ToggleOnAirPlayback", "OffAir", "ToggleFtb", "SelectPreviousItem",
                     "SelectNextItem", "ToggleItemMute", "ItemFadeOut"}),
        stringArray({"ItemFadeIn", "ItemFadeOut", "MasterFadeIn", "MasterFadeOut", "IncreaseMasterVolume",
                     "DecreaseMasterVolume", "TogglePfl", "LoadEdit"}),
    };
}

// True for an empty array too, so the callers compare the length with the family's count before
// they rely on this.
bool allStringsIn(const QJsonArray& array, const QStringList& allowed)
{
    for (const QJsonValue& element : array) {
        if (!element.isString() || !allowed.contains(element.toString()))
            return false;
    }
    return true;
}

// Retired ids become "None"; elements of other types stay.
QJsonArray retireIds(QJsonArray array)
{
    const QStringList& retired = retiredActionIds();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (array.at(i).isString() && retired.contains(array.at(i).toString()))
            array[i] = QStringLiteral("None");
    }
    return array;
}

// Works on copies: Qt's JSON values do not share changes with the object they were read from, so
// each changed array has to be inserted again. Members of a wrong type are left as they are, for
// the later check to refuse.
QJsonObject migrateLayout(QJsonObject layout)
{
    if (layout.value(QLatin1String("pages")).isArray()) {
        QJsonArray pages = layout.value(QLatin1String("pages")).toArray();
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (pages.at(i).isArray())
                pages[i] = retireIds(pages.at(i).toArray());
        }
        layout.insert(QLatin1String("pages"), pages);
    }
    if (layout.value(QLatin1String("dials")).isArray())
        layout.insert(QLatin1String("dials"), retireIds(layout.value(QLatin1String("dials")).toArray()));
    return layout;
}

} // namespace

QJsonObject defaultStreamDeckConfig()
{
    return QJsonObject{{"enabled", false}, {"brightness", 70}, {"layouts", QJsonObject()}};
}

// The lists follow the key order of the panel: 6 ids for family 0, 15 for family 2, 32 for family
// 3 and two pages of 8 for families 1 and 4. Unused keys are filled with "None" because a short
// page would not pass the check. No default page spends a key on paging; the controller also
// changes pages on touch keys and strip drags.
QJsonObject defaultStreamDeckLayout(int family)
{
    switch (family) {
    case 0:
        return {{"pages", QJsonArray{stringArray({"TakeOnAir", "ToggleOnAirPlayback", "OffAir", "SelectNextItem",
                                                  "ToggleFtb", "ToggleItemMute"})}}};
    case 1: return {{"pages", twoPages()}};
    case 2:
        return {{"pages",
                 QJsonArray{stringArray({"TakeOnAir", "ToggleOnAirPlayback", "OffAir", "ToggleFtb", "ToggleItemMute",
                                         "SelectPreviousItem", "SelectNextItem", "ItemFadeIn", "ItemFadeOut",
                                         "TogglePfl", "MasterFadeIn", "MasterFadeOut", "IncreaseMasterVolume",
                                         "DecreaseMasterVolume", "LoadEdit"})}}};
    case 3:
        return {{"pages",
                 QJsonArray{stringArray(
                     {"TakeOnAir", "ToggleOnAirPlayback", "OffAir", "ToggleFtb", "ToggleItemMute", "OnAirFrameBack",
                      "OnAirFrameForward", "None", "SelectPreviousItem", "SelectNextItem", "LoadEdit", "TogglePfl",
                      "EditPlay", "EditPause", "EditFrameForward", "OpenSettings", "ItemFadeIn", "ItemFadeOut",
                      "MasterFadeIn", "MasterFadeOut", "IncreaseMasterVolume", "DecreaseMasterVolume",
                      "IncreaseItemVolume", "DecreaseItemVolume", "ActivatePlaylist1", "ActivatePlaylist2",
                      "ActivatePlaylist3", "ActivatePlaylist4", "PlaylistRepeatAll", "PlaylistPlayOnce",
                      "PlaylistShuffle", "None"})}}};
    case 4:
        return {{"pages", twoPages()}, {"dials", stringArray({"ItemVolume", "MasterVolume", "EditVolume", "None"})}};
    default: return {};
    }
}

QStringList streamDeckKeyActionIds()
{
    QStringList ids{QStringLiteral("None"), QStringLiteral("PagePrevious"), QStringLiteral("PageNext")};
    // The volume ids take a number of ticks, which a key press does not supply, so they are left
    // to the dials.
    for (const QString& id : midiBindableActionIds()) {
        if (!isVolumeActionId(id))
            ids.append(id);
    }
    return ids;
}

QStringList streamDeckDialActionIds()
{
    return {QStringLiteral("None"), QStringLiteral("ItemVolume"), QStringLiteral("MasterVolume"),
            QStringLiteral("EditVolume")};
}

bool isIntegerInRange(const QJsonValue& value, int minimum, int maximum)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    // Range first: truncating 1e300 or NaN to int is undefined.
    if (!std::isfinite(number) || number < minimum || number > maximum)
        return false;
    // 70 and 70.0 pass, since JSON numbers are read as doubles here; 70.5 fails. The text "70" was
    // already refused above as not being a number.
    return std::trunc(number) == number;
}

// Changes nothing in spite of its name. The first violation ends the check, and the result is the
// same family id whichever rule was broken.
QString normalizeStreamDeckLayout(int familyNumber, const QJsonValue& value)
{
    const StreamDeckFamily& family = streamDeckFamily(familyNumber);
    const QString failure = QLatin1String(family.id);
    if (!value.isObject())
        return failure;
    const QJsonObject layout = value.toObject();
    for (auto it = layout.begin(); it != layout.end(); ++it) {
        // Unknown members make the layout invalid instead of being ignored, and "dials" counts as
        // unknown on a family without dials.
        if (it.key() != QLatin1String("pages") && !(it.key() == QLatin1String("dials") && family.dialCount > 0))
            return failure;
    }
    const QJsonValue pagesValue = layout.value(QLatin1String("pages"));
    if (!pagesValue.isArray())
        return failure;
    const QJsonArray pages = pagesValue.toArray();
    if (pages.isEmpty() || pages.size() > kMaxPages)
        return failure;
    const QStringList keyIds = streamDeckKeyActionIds();
    for (const QJsonValue& page : pages) {
        // The length must match exactly: with a key count of 8, a page of 7 or 9 ids fails, and
        // nothing is padded or cut.
        if (!page.isArray() || page.toArray().size() != family.keyCount || !allStringsIn(page.toArray(), keyIds))
            return failure;
    }
    // A layout may leave out "dials" and still be valid; streamDeckLayoutFor adds the default ones
    // later.
    if (family.dialCount > 0 && layout.contains(QLatin1String("dials"))) {
        const QJsonValue dials = layout.value(QLatin1String("dials"));
        if (!dials.isArray() || dials.toArray().size() != family.dialCount
            || !allStringsIn(dials.toArray(), streamDeckDialActionIds()))
            return failure;
    }
    return {};
}

QString normalizeStreamDeckConfig(const QJsonObject& config)
{
    // The size test together with the three member tests means exactly these members and no
    // others. A missing member reads as undefined, which fails its type test.
    if (config.size() != 3 || !config.value(QLatin1String("enabled")).isBool()
        || !isIntegerInRange(config.value(QLatin1String("brightness")), 0, 100)
        || !config.value(QLatin1String("layouts")).isObject())
        return QStringLiteral("configuration");
    const QJsonObject layouts = config.value(QLatin1String("layouts")).toObject();
    for (auto it = layouts.begin(); it != layouts.end(); ++it) {
        // A key that names no known family is itself returned as the problem, so the log shows the
        // offending name.
        const std::optional<int> family = streamDeckFamilyById(it.key());
        if (!family)
            return it.key();
        const QString problem = normalizeStreamDeckLayout(*family, it.value());
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QJsonObject normalizeImportedStreamDeckConfig(const QJsonObject& config)
{
    QJsonObject result = config;
    const QJsonValue brightness = result.value(QLatin1String("brightness"));
    if (brightness.isString()) {
        bool ok = false;
        // "70" becomes 70, while "70.5" or "high" does not parse and stays a text, so the check
        // then refuses the whole value. The range is not tested here.
        const int parsed = brightness.toString().toInt(&ok, 10);
        if (ok)
            result.insert(QLatin1String("brightness"), parsed);
    }
    const QJsonValue enabled = result.value(QLatin1String("enabled"));
    // Only the exact text "true" switches control on; "True", "1" and an empty text all become
    // false.
    if (enabled.isString())
        result.insert(QLatin1String("enabled"), enabled.toString() == QLatin1String("true"));
    if (result.value(QLatin1String("layouts")).isObject()) {
        QJsonObject layouts = result.value(QLatin1String("layouts")).toObject();
        for (auto it = layouts.begin(); it != layouts.end(); ++it) {
            if (it.value().isObject())
                it.value() = migrateLayout(it.value().toObject());
        }
        result.insert(QLatin1String("layouts"), layouts);
    }
    return result;
}

QJsonObject readStreamDeckConfig(QSettings& settings)
{
    const QString key = QLatin1String(kStreamDeckSettingsKey);
    // A missing value is the normal first start and gives the defaults without a log line.
    if (!settings.contains(key))
        return defaultStreamDeckConfig();
    const QVariant stored = settings.value(key);
    // A stored value of another type becomes an empty object. That has no members, so it fails the
    // check and takes the logged path to the defaults.
    const QJsonObject object = stored.typeId() == QMetaType::QVariantMap
                                   ? QJsonObject::fromVariantMap(stored.toMap())
                                   : QJsonObject();
    const QJsonObject migrated = normalizeImportedStreamDeckConfig(object);
    const QString problem = normalizeStreamDeckConfig(migrated);
    if (problem.isEmpty())
        return migrated;
    qWarning().noquote() << "STREAMDECK stored settings rejected, using the defaults:" << problem;
    return defaultStreamDeckConfig();
}

QJsonObject streamDeckLayoutFor(const QJsonObject& config, int familyNumber)
{
    const StreamDeckFamily& family = streamDeckFamily(familyNumber);
    const QJsonValue stored =
        config.value(QLatin1String("layouts")).toObject().value(QLatin1String(family.id));
    // The stored layout is checked again here, so one that is missing or bad in the given config
    // costs only this family its layout and leaves the others alone.
    QJsonObject layout = stored.isObject() && normalizeStreamDeckLayout(family.number, stored).isEmpty()
                             ? stored.toObject()
                             : defaultStreamDeckLayout(family.number);
    if (family.dialCount > 0 && !layout.contains(QLatin1String("dials")))
        layout.insert(QLatin1String("dials"), defaultStreamDeckLayout(family.number).value(QLatin1String("dials")));
    return layout;
}
