/*
 * Moves settings between QSettings and a JSON snapshot, guided by one table that gives a key its
 * default and its JSON type. A snapshot walks the table and reads the store. An apply works on a
 * copy of the incoming object: retired keys are dropped, MIDI bindings normalised, members checked
 * one by one, and only then is the store touched. Passwords are sealed, the old values kept aside,
 * the managed keys removed, the new members written and synced. If that fails, the kept values can
 * go back, so the order of these steps matters.
 */
#include "settings/transfer/settingstransfer.h"

#include "app/settingsstore.h"
#include "settings/settingsreaders.h"

#include "midi/midicontrolconfig.h"
#include "networkvideo/ndisendername.h"
#include "operations/widgets/shortcutbindings.h"
#include "streamdeck/streamdeckconfig.h"
#include "switcher/switchercontrolsettings.h"
#include "switcher/switchermodels.h"

#include "platform/secrets/usersecrets.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QList>
#include <QLoggingCategory>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTimeZone>
#include <QVariant>

#include <cmath>
#include <limits>

namespace {

const QString kTestPatternsKey = QStringLiteral("testPatterns/entries");
const QString kFadeToBackgroundKey = QStringLiteral("player/fadeToBackground");
const QString kSwitcherProfilesKey = QStringLiteral("switcher/roland/profiles");
// Counted in UTF-16 units, as QString::size does. It applies to string members; test pattern
// entries have their own limit of 4096.
constexpr int kMaxStringLength = 32768;

// One slot shared by the test setter, which assigns through the reference, and the apply path. It
// starts as an empty function, which has to be tested before it is called.
std::function<bool()>& applyFault()
{
    static std::function<bool()> fault;
    return fault;
}

// The type of a default is part of the rule: 0 makes a member a number and false makes it a
// boolean, and memberRefusal turns away the other. A new number key also needs a range in
// numberRangeOf, or it gets 1 to 8. A new string default has to pass stringRefusal, since a fresh
// store's snapshot consists of these defaults.
QJsonObject buildTransferKeys()
{
    QJsonObject keys;
    keys.insert(QStringLiteral("shortcuts/bindings"), QJsonObject());
    keys.insert(QStringLiteral("midi/control"), defaultMidiControlConfig());
    keys.insert(QStringLiteral("streamDeck/control"), defaultStreamDeckConfig());
    keys.insert(QStringLiteral("appearance/controllerSkin"), QStringLiteral("orvane-flat"));
    keys.insert(QStringLiteral("accessibility/textSize"), 0);
    keys.insert(QStringLiteral("ui/language"), QStringLiteral("en"));
    keys.insert(QStringLiteral("time/timeZone"), QStringLiteral("Asia/Tokyo"));
    keys.insert(QStringLiteral("time/remainingTotal"), false);
    keys.insert(QStringLiteral("time/fontFamily"), QString());
    keys.insert(QStringLiteral("time/fontSize"), 12);
    keys.insert(QStringLiteral("video/gpuAdapterId"), QString());
    keys.insert(QStringLiteral("video/softwareDecoding"), false);
    keys.insert(QStringLiteral("video/programOutput4k"), false);
    keys.insert(QStringLiteral("video/programFullscreenScaling"), QStringLiteral("stretch"));
    // Null stands for "no list stored", which differs from an empty array, a list the operator has
    // emptied.
    keys.insert(kTestPatternsKey, QJsonValue::Null);
    keys.insert(QStringLiteral("networkVideo/outputEnabled"), false);
    keys.insert(QStringLiteral("networkVideo/outputName"), QString());
    keys.insert(QStringLiteral("networkVideo/compositeEnabled"), true);
    keys.insert(QStringLiteral("networkVideo/fillEnabled"), false);
    keys.insert(QStringLiteral("networkVideo/keyEnabled"), false);
    keys.insert(QStringLiteral("networkVideo/alphaEnabled"), false);
    keys.insert(QStringLiteral("networkVideo/fillFormat"), QStringLiteral("straight"));
    keys.insert(QStringLiteral("player/backgroundColor"), QStringLiteral("#000000"));
    keys.insert(QStringLiteral("playlist/editActivationMode"), 0);
    keys.insert(QStringLiteral("playlist/autoSelectNextItemAfterOnAir"), false);
    keys.insert(QStringLiteral("playlist/preferAudioAlbumArt"), false);
    keys.insert(QStringLiteral("onAir/allowSameItemRetake"), false);
    keys.insert(QStringLiteral("onAir/toggleMode"), false);
    keys.insert(QStringLiteral("onAir/showPlaybackRateControls"), true);
    keys.insert(QStringLiteral("onAir/disableFtbButton"), false);
    keys.insert(QStringLiteral("audio/programOutputDeviceId"), QString());
    keys.insert(QStringLiteral("audio/editPflOutputDeviceId"), QString());
    keys.insert(QStringLiteral("audio/useDefaultWhenMissing"), false);
    keys.insert(QStringLiteral("audio/followDefaultDevice"), true);
    keys.insert(QStringLiteral("switcher/rolandV8Hd/enabled"), false);
    keys.insert(QStringLiteral("switcher/roland/model"), QStringLiteral("v8hd"));
    keys.insert(QStringLiteral("switcher/roland/profiles"), QJsonObject());
    keys.insert(QStringLiteral("switcher/rolandVr50Hd/host"), QString());
    keys.insert(QStringLiteral("switcher/rolandVr50Hd/port"), 8023);
    keys.insert(QStringLiteral("switcher/rolandVr50Hd/sourceNumber"), 1);
    keys.insert(QStringLiteral("switcher/rolandVr50Hd/takeProgramWhenOnAir"), false);
    keys.insert(QStringLiteral("switcher/rolandVr50Hd/takeOnAirWhenProgramSelected"), false);
    keys.insert(QStringLiteral("switcher/rolandVr50Hd/ftbFollowsProgram"), false);
    keys.insert(QStringLiteral("switcher/rolandV8Hd/sourceNumber"), 1);
    keys.insert(QStringLiteral("switcher/rolandV8Hd/takeProgramWhenOnAir"), false);
    keys.insert(QStringLiteral("switcher/rolandV8Hd/takeOnAirWhenProgramSelected"), false);
    keys.insert(QStringLiteral("switcher/rolandV8Hd/ftbFollowsProgram"), false);
    return keys;
}

// The set of keys an apply clears. The backup before the write and both removals use this same
// test, so a key that is removed has been kept first. The fade key is neither in the table nor
// among the retired keys and needs its own clause.
bool isTransferManaged(const QString& key)
{
    return settingsTransferKeys().contains(key) || isExcludedFromTransfer(key) || key == kFadeToBackgroundKey;
}

// The fallback serves a missing key only. A key that exists but holds something other than a map,
// such as plain text, gives an empty object.
QJsonObject storedObject(QSettings& settings, const QString& key, const QJsonObject& fallback)
{
    if (!settings.contains(key))
        return fallback;
    const QVariant stored = settings.value(key);
    return stored.typeId() == QMetaType::QVariantMap ? QJsonObject::fromVariantMap(stored.toMap()) : QJsonObject();
}

bool sameJsonType(const QJsonValue& a, const QJsonValue& b)
{
    return a.type() == b.type();
}

// Both ends are inclusive. The initial values are the range of a number key that numberRangeOf
// does not name.
struct NumberRange
{
    int minimum = 1;
    int maximum = 8;
};

NumberRange numberRangeOf(const QString& key)
{
    if (key == QLatin1String("accessibility/textSize"))
        return {0, 2};
    if (key == QLatin1String("time/fontSize"))
        return {8, 48};
    // Asked only for number members, so of the playlist keys in the table this concerns
    // editActivationMode; the others are booleans.
    if (key.startsWith(QLatin1String("playlist/")))
        return {0, 1};
    if (key == QLatin1String("switcher/rolandVr50Hd/port"))
        return {1, 65535};
    if (key == QLatin1String("switcher/rolandVr50Hd/sourceNumber"))
        return {1, 4};
    // In the table this is left for "switcher/rolandV8Hd/sourceNumber", which may be 1 to 8.
    return {};
}

bool numberInRange(const QString& key, double number)
{
    const NumberRange range = numberRangeOf(key);
    // Range first, so the truncation to int below is always defined.
    if (!std::isfinite(number) || number < range.minimum || number > range.maximum)
        return false;
    // Refuses fractions: 12.5 for "time/fontSize" lies within 8 to 48, but truncates to 12, which
    // is not equal to 12.5.
    return number == static_cast<double>(static_cast<qint32>(number));
}

// A value from a file as the operator may read it: a short single line, never the whole of a
// hostile text.
QString shownValue(const QString& text)
{
    constexpr int kShownCharacters = 48;
    QString shown = text.left(kShownCharacters);
    for (QChar& c : shown) {
        // Takes in line breaks and tabs as well as invisible direction marks, which could reorder
        // the message on screen. Each is replaced in place, so the length does not change.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            c = QChar(0xFFFD);
    }
    // Tests the original text, since `shown` is already cut: 60 characters give the first 48 and
    // an ellipsis, exactly 48 give no ellipsis.
    if (text.size() > kShownCharacters)
        shown += QChar(0x2026);
    return shown;
}

QString shownNumber(double number)
{
    // Fifteen digits keep a refused number recognisable: 1234567 is shown in full, where the
    // default six digits would give 1.23457e+06.
    return std::isfinite(number) ? QString::number(number, 'g', 15) : QStringLiteral("?");
}

// The key goes into the message first and `arguments` follow in list order, so the text behind
// `textId` and the call have to agree on that order. `detail` is passed on as it is and takes no
// part in the substitution.
SettingsRefusal refusal(const QString& key, const char* textId, const QString& detail, const QStringList& arguments = {})
{
    LocalizedText message = LocalizedText(textId).arg(key);
    for (const QString& argument : arguments)
        message = message.arg(argument);
    return {key, message, detail};
}

SettingsRefusal choiceRefusal(const QString& key, const QString& text, const QStringList& choices)
{
    return refusal(key, "settings.import.refused_choice",
                   QStringLiteral("not one of %1: %2").arg(choices.join(QStringLiteral(", ")), shownValue(text)),
                   {choices.join(QStringLiteral(", ")), shownValue(text)});
}

// The length limit comes first, so the pattern matches and lookups below see a bounded text. After
// that a key meets at most one rule of its own.
std::optional<SettingsRefusal> stringRefusal(const QString& key, const QString& text)
{
    if (text.size() > kMaxStringLength)
        return refusal(key, "settings.import.refused_length",
                       QStringLiteral("text of %1 characters, longer than %2").arg(text.size()).arg(kMaxStringLength),
                       {QString::number(kMaxStringLength)});
    if (key == QLatin1String("networkVideo/outputName")) {
        // Both causes share one refusal. A length above 200 in the detail means the name was too
        // long; otherwise isUsableNdiName turned it down.
        if (text.size() <= 200 && isUsableNdiName(text))
            return std::nullopt;
        return refusal(key, "settings.import.refused_name",
                       QStringLiteral("name of %1 characters or with a null character").arg(text.size()));
    }
    // Matching is exact and case-sensitive, so "EN" is refused for "ui/language". The default of
    // each of these keys has to be in its list, otherwise a store without the key would give a
    // snapshot that fails its own check.
    static const QList<QPair<QString, QStringList>> choices{
        {QStringLiteral("networkVideo/fillFormat"), {QStringLiteral("straight"), QStringLiteral("premultiplied")}},
        {QStringLiteral("appearance/controllerSkin"),
         {QStringLiteral("orvane-flat"), QStringLiteral("hardware"), QStringLiteral("material-dark"),
          QStringLiteral("plovis-clasic")}},
        {QStringLiteral("video/programFullscreenScaling"), {QStringLiteral("stretch"), QStringLiteral("fit")}},
        {QStringLiteral("ui/language"), {QStringLiteral("en"), QStringLiteral("ja")}},
    };
    for (const auto& [choiceKey, allowed] : choices) {
        if (key == choiceKey)
            return allowed.contains(text) ? std::nullopt : std::optional(choiceRefusal(key, text, allowed));
    }
    if (key == QLatin1String("switcher/roland/model")) {
        if (isSwitcherModelId(text))
            return std::nullopt;
        return refusal(key, "settings.import.refused_model", QStringLiteral("unknown switcher model %1").arg(shownValue(text)),
                       {shownValue(text)});
    }
    if (key == QLatin1String("switcher/rolandVr50Hd/host")) {
        static const QRegularExpression ipv4(QStringLiteral(
            "^(?:(?:25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])\\.){3}(?:25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])$"));
        if (text.isEmpty() || ipv4.match(text).hasMatch())
            return std::nullopt;
        return refusal(key, "settings.import.refused_address",
                       QStringLiteral("not an IPv4 address: %1").arg(shownValue(text)), {shownValue(text)});
    }
    if (key == QLatin1String("player/backgroundColor")) {
        // Exactly six digits: the short form "#fff", a form with alpha such as "#80000000" and an
        // empty text are refused.
        static const QRegularExpression colour(QStringLiteral("^#[0-9a-fA-F]{6}$"));
        if (colour.match(text).hasMatch())
            return std::nullopt;
        return refusal(key, "settings.import.refused_colour",
                       QStringLiteral("not a colour #RRGGBB: %1").arg(shownValue(text)), {shownValue(text)});
    }
    if (key == QLatin1String("time/timeZone")) {
        // The lookup uses the time zone data Qt finds on this computer, so an id accepted where
        // the file was exported can be refused here. Empty passes.
        if (text.isEmpty() || QTimeZone::isTimeZoneIdAvailable(text.toUtf8()))
            return std::nullopt;
        return refusal(key, "settings.import.refused_time_zone",
                       QStringLiteral("unknown time zone: %1").arg(shownValue(text)), {shownValue(text)});
    }
    // Strings without a rule of their own, such as "time/fontFamily" or the audio device ids, are
    // bound by the length limit alone.
    return std::nullopt;
}

// The first rule the member breaks; none when it passes.
std::optional<SettingsRefusal> memberRefusal(const QString& key, const QJsonValue& value)
{
    // The checks build on each other: a known key, then the type taken from the table, then the
    // rule for that type. The conversions further down rely on the type having been compared
    // already.
    const QJsonObject& table = settingsTransferKeys();
    if (!table.contains(key))
        return refusal(key, "settings.import.refused_unknown", QStringLiteral("not a transferable setting"));
    // Has to come before the type comparison: the table holds null for this key, so a real list,
    // an array, would be refused there.
    if (key == kTestPatternsKey) {
        if (validateTestPatternEntries(value))
            return std::nullopt;
        return refusal(key, "settings.import.refused_entries", QStringLiteral("not a valid test pattern list"));
    }
    if (!sameJsonType(value, table.value(key)))
        return refusal(key, "settings.import.refused_type", QStringLiteral("value of the wrong type"));
    // An empty text means the object passed. The functions get a temporary object and only their
    // answer is used here, so `value` stays as it came in.
    QString problem;
    if (key == QLatin1String("shortcuts/bindings"))
        problem = validateShortcutBindings(value.toObject());
    else if (key == QLatin1String(kMidiSettingsKey))
        problem = normalizeMidiControlConfig(value.toObject());
    else if (key == QLatin1String(kStreamDeckSettingsKey))
        problem = normalizeStreamDeckConfig(value.toObject());
    else if (key == QLatin1String("switcher/roland/profiles") && !isValidSwitcherProfiles(value.toObject()))
        problem = QStringLiteral("invalid switcher profiles");
    // The log detail keeps the whole problem; the operator's message gets it through shownValue,
    // cut at 48 characters.
    if (!problem.isEmpty())
        return refusal(key, "settings.import.refused_rules", problem, {shownValue(problem)});
    if (value.isString())
        return stringRefusal(key, value.toString());
    if (value.isDouble() && !numberInRange(key, value.toDouble())) {
        const NumberRange range = numberRangeOf(key);
        const QString number = shownNumber(value.toDouble());
        return refusal(key, "settings.import.refused_range",
                       QStringLiteral("%1 is not a whole number from %2 to %3").arg(number).arg(range.minimum).arg(range.maximum),
                       {QString::number(range.minimum), QString::number(range.maximum), number});
    }
    // A boolean gets here on its type alone, an object with no problem found and a number within
    // its range.
    return std::nullopt;
}

// Picks the type a member has in the store. It relies on the check before it: toInt would turn an
// unchecked 12.5 into 0.
QVariant storeValue(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toInt(); // every number member is a checked whole number
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
        // Has to be a QVariantMap, because storedObject reads any other type back as an empty
        // object.
        return value.toObject().toVariantMap();
    default:
        return value.toVariant();
    }
}

// Writes just the members it is given. The caller has removed the managed keys before, so a key
// missing from `members` stays absent and the next snapshot shows its default. An object holding
// only "ui/language" would therefore reset the other transferable settings, which is why a writer
// starts from a full snapshot.
void writeMembers(QSettings& settings, const QJsonObject& members)
{
    for (auto it = members.begin(); it != members.end(); ++it) {
        if (it.key() == kTestPatternsKey) {
            // Leaving the key absent makes the list the catalogue again. An empty array does not
            // end up here: it is stored as an empty list.
            if (it.value().isNull())
                continue;
            QStringList entries;
            for (const QJsonValue& entry : it.value().toArray())
                entries.append(entry.toString());
            settings.setValue(it.key(), entries);
        } else {
            settings.setValue(it.key(), storeValue(it.value()));
        }
    }
}

// Moves every password of the checked profiles out of them: sealed into `sealed` under the
// profile's model id, or dropped with a line in the log when it cannot be sealed. The profiles
// map never holds a password, whatever the incoming file carried.
QJsonObject sealProfilePasswords(const QJsonObject& profiles, QVariantMap& sealed)
{
    static const QString passwordMember = QStringLiteral("password");
    QJsonObject stripped = profiles;
    // Walks the original while `stripped` is changed, so the inserts cannot disturb the iterators.
    for (auto it = profiles.begin(); it != profiles.end(); ++it) {
        QJsonObject profile = it.value().toObject();
        if (!profile.contains(passwordMember))
            continue;
        const QString password = profile.value(passwordMember).toString();
        profile.remove(passwordMember);
        stripped.insert(it.key(), profile);
        // The member is already out of the profile. An empty password seals nothing and leaves an
        // entry that `sealed` holds for this model as it was.
        if (password.isEmpty())
            continue;
        QString error;
        const QString text = plovis::platform::sealUserSecret(password.toUtf8(), &error);
        // An empty result is the sign of failure. The loop goes on, so one password that cannot be
        // sealed does not stop the import or the other profiles.
        if (text.isEmpty()) {
            qWarning().noquote() << "SETTINGS import: the switcher password of" << it.key()
                                 << "was dropped, it could not be sealed:" << error;
            continue;
        }
        sealed.insert(it.key(), text);
    }
    return stripped;
}

} // namespace

// Built at the first call and shared by reference from then on; snapshot, check and removal all
// read this one object.
const QJsonObject& settingsTransferKeys()
{
    static const QJsonObject keys = buildTransferKeys();
    return keys;
}

bool isExcludedFromTransfer(const QString& key)
{
    // Matches only names with exactly 64 lower-case hex digits after the folder. Another name
    // under "audio/uvcMappings/" does not count as retired: it stays in the store, and an incoming
    // object that holds it is refused as unknown.
    static const QRegularExpression uvcMapping(QStringLiteral("^audio/uvcMappings/[0-9a-f]{64}$"));
    if (uvcMapping.match(key).hasMatch())
        return true;
    static const QStringList exact{QStringLiteral("networkVideo/inputEnabled"),
                                   QStringLiteral("files/documentConversionDirectory"),
                                   QStringLiteral("networkVideo/returnMonitorEnabled"),
                                   QStringLiteral("files/stillCaptureDirectory"),
                                   QStringLiteral("audio/showBgmPlayerControls")};
    if (exact.contains(key))
        return true;
    // The closing slash limits each prefix to its own group: "switcher/atem/" leaves the
    // "switcher/roland" keys alone.
    static const QStringList prefixes{QStringLiteral("operatorMonitor/"), QStringLiteral("switcher/atem/"),
                                      QStringLiteral("deckLink/"),        QStringLiteral("virtualCamera/"),
                                      QStringLiteral("updates/"),         QStringLiteral("privacy/")};
    for (const QString& prefix : prefixes) {
        if (key.startsWith(prefix))
            return true;
    }
    return false;
}

void removeTransferManagedKeys(QSettings& settings)
{
    // allKeys returns a list of its own, so removing keys inside the loop does not affect the
    // iteration.
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        if (isTransferManaged(key))
            settings.remove(key);
    }
}

// Goes through the table rather than the store, so the result holds each transferable key once and
// none from outside. Values are read leniently but not range-checked, so a caller that needs a
// valid object has to run validateSettingsSnapshot.
QJsonObject settingsSnapshot(QSettings& settings)
{
    QJsonObject snapshot;
    const QJsonObject& table = settingsTransferKeys();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString& key = it.key();
        const QJsonValue& fallback = it.value();
        if (key == kTestPatternsKey) {
            snapshot.insert(key, settings.contains(key) ? QJsonValue(QJsonArray::fromStringList(settings.value(key).toStringList()))
                                                        : QJsonValue(QJsonValue::Null));
        } else if (key == QLatin1String(kMidiSettingsKey)) {
            snapshot.insert(key, normalizeMidiBindings(storedObject(settings, key, fallback.toObject())));
        } else if (key == QLatin1String(kStreamDeckSettingsKey)) {
            const QJsonObject migrated =
                normalizeImportedStreamDeckConfig(storedObject(settings, key, fallback.toObject()));
            // A stored configuration that still breaks its rules is replaced by the default.
            // Passed on as it is, it would make the whole snapshot invalid, and each export or
            // save built on it would be refused because of this one key.
            snapshot.insert(key, normalizeStreamDeckConfig(migrated).isEmpty() ? migrated : defaultStreamDeckConfig());
        } else if (key == QLatin1String("switcher/roland/profiles")) {
            snapshot.insert(key, stripSwitcherPassword(storedObject(settings, key, fallback.toObject())));
        } else if (fallback.isObject()) {
            snapshot.insert(key, storedObject(settings, key, fallback.toObject()));
        } else if (fallback.isBool()) {
            // An edited value that reads as neither goes out as the default the program uses.
            snapshot.insert(key, readSettingsBool(settings, key, fallback.toBool()));
        } else if (fallback.isDouble()) {
            bool whole = false;
            // Text that is no number falls back to the default: "abc" for "time/fontSize" gives
            // 12. A number outside the range is kept: 99 stays 99 and is refused by the check.
            const int number = settings.value(key, fallback.toInt()).toInt(&whole);
            snapshot.insert(key, whole ? number : fallback.toInt());
        } else {
            // Only string defaults are left at this point; the one null in the table was handled
            // at the top of the chain.
            snapshot.insert(key, settings.value(key, fallback.toString()).toString());
        }
    }
    return snapshot;
}

// All or nothing: one bad entry refuses the whole list. Null and an empty array pass. Whether a
// file exists is not looked at, so a list may name files this computer does not have.
bool validateTestPatternEntries(const QJsonValue& value)
{
    if (value.isNull())
        return true;
    if (!value.isArray() || value.toArray().size() > 512)
        return false;
    static const QString builtinPrefix = QStringLiteral("builtin:");
    QSet<QString> seen;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return false;
        const QString entry = element.toString();
        if (entry.isEmpty() || entry.size() > 4096 || entry.contains(QChar(0)))
            return false;
        if (entry.startsWith(builtinPrefix)) {
            const QString name = entry.mid(builtinPrefix.size());
            // fileName drops the folder part, so a name that has one no longer equals itself:
            // "sub/bars.png" becomes "bars.png" and is refused, while "bars.png" passes.
            if (name.isEmpty() || QFileInfo(name).fileName() != name)
                return false;
        } else if (!QDir::isAbsolutePath(entry)) {
            // What counts as absolute depends on the platform: "C:/clips/a.mp4" passes on Windows
            // and is refused on macOS or Linux, and the list with it.
            return false;
        }
        // Two entries that differ only in case count as the same one, so "/clips/A.mp4" beside
        // "/clips/a.mp4" refuses the list.
        const QString folded = entry.toCaseFolded();
        if (seen.contains(folded))
            return false;
        seen.insert(folded);
    }
    return true;
}

std::optional<SettingsRefusal> settingsSnapshotRefusal(const QJsonObject& snapshot)
{
    // QJsonObject iterates sorted by key, so the member reported does not depend on the order in
    // the file: with a bad "time/fontSize" and a bad "player/backgroundColor", the colour is
    // named.
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        if (auto refused = memberRefusal(it.key(), it.value()))
            return refused;
    }
    return std::nullopt;
}

bool validateSettingsSnapshot(const QJsonObject& snapshot)
{
    return !settingsSnapshotRefusal(snapshot);
}

bool applySettingsSnapshot(QSettings& settings, const QJsonObject& incoming)
{
    return applySettingsSnapshot(settings, incoming, nullptr);
}

bool applySettingsSnapshot(QSettings& settings, const QJsonObject& incoming, SettingsRefusal* refused)
{
    // Retired keys and the fade key are taken out before the check, which would refuse them as
    // unknown. An object that still carries them is thus accepted, while any other key outside the
    // table refuses it.
    QJsonObject copy = incoming;
    copy.remove(kFadeToBackgroundKey);
    for (auto it = incoming.begin(); it != incoming.end(); ++it) {
        if (isExcludedFromTransfer(it.key()))
            copy.remove(it.key());
    }
    // Done before the check, so what is checked is also what gets stored. A value that is not an
    // object is left alone here and fails the type check.
    const QString midiKey = QLatin1String(kMidiSettingsKey);
    if (copy.value(midiKey).isObject())
        copy.insert(midiKey, normalizeMidiBindings(copy.value(midiKey).toObject()));
    if (auto refusedMember = settingsSnapshotRefusal(copy)) {
        // Filled for a bad member only. When the store is the cause, the function returns false
        // and `refused` keeps what it held.
        if (refused)
            *refused = std::move(*refusedMember);
        return false;
    }
    // A store without a file (what an unusable settings file opens as) would take the write in
    // memory only and report success.
    settings.sync();
    // The sync just before also takes in what other processes have written, so the values kept for
    // the way back are current.
    if (settings.fileName().isEmpty() || settings.status() != QSettings::NoError || !settings.isWritable())
        return false;

    // `sealedBefore` and `hadSealed` serve the way back, while `sealed` is the working copy. It
    // starts with the stored entries, so a model whose profile brings no password keeps the one it
    // has.
    const QString sealedKey = QLatin1String(plovis::kSwitcherProtectedPasswordsKey);
    const bool hadSealed = settings.contains(sealedKey);
    const QVariant sealedBefore = settings.value(sealedKey);
    QVariantMap sealed = sealedBefore.toMap();
    // Changes only `copy` and `sealed`, so the store is still as it was. It follows the checks, so
    // nothing is sealed for an object that is refused.
    if (copy.value(kSwitcherProfilesKey).isObject())
        copy.insert(kSwitcherProfilesKey, sealProfilePasswords(copy.value(kSwitcherProfilesKey).toObject(), sealed));

    // Has to be filled before the removal below. It also takes the retired keys and the fade key,
    // which `copy` no longer has, so a failed write can bring them back too.
    QList<QPair<QString, QVariant>> kept;
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        if (isTransferManaged(key))
            kept.append({key, settings.value(key)});
    }
    removeTransferManagedKeys(settings);
    writeMembers(settings, copy);
    if (sealed != sealedBefore.toMap())
        settings.setValue(sealedKey, sealed);
    const bool synced = syncSettingsChecked(settings);
    // Asked after the real sync, so a test goes through the way back with the new values already
    // written. The first test guards the call, as calling an empty std::function throws.
    const bool injectedFault = applyFault() && applyFault()();
    if (synced && !injectedFault)
        return true;
    // After a cut-short write the last complete file is back: it holds the previous settings.
    if (!synced && settings.status() == QSettings::NoError)
        return false;

    // Reached when the store reports an error or when only the test fault failed the write. The
    // new values have to go first: a key that was absent before the import is not in `kept` and
    // would otherwise survive with its imported value.
    removeTransferManagedKeys(settings);
    for (const auto& [key, value] : kept)
        settings.setValue(key, value);
    // Absent and empty are kept apart: without an earlier key, storing the invalid `sealedBefore`
    // would still create one.
    if (hadSealed)
        settings.setValue(sealedKey, sealedBefore);
    else
        settings.remove(sealedKey);
    settings.sync();
    return false;
}

// The function stays in force for each later apply until it is replaced; an empty one turns the
// fault off.
void setSettingsApplyFaultForTests(std::function<bool()> fault)
{
    applyFault() = std::move(fault);
}
