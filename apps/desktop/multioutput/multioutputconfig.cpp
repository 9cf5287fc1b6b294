/*
 * Converts the multi-output configuration to and from one compact JSON value kept under a single
 * settings key. Reading replaces missing or mistyped fields with defaults and folds older forms
 * into the current one, so a configuration that was loaded and saved again no longer depends on
 * them. Corner sets travel as text, and the per-screen and program maps leave out identity ones. A
 * separate reader takes clip assignments from a JSON file beside the project; nothing here writes
 * that file.
 */
#include "multioutput/multioutputconfig.h"

#include "app/settingsstore.h"
#include "platform/files/regularfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

const QString kConfigKey = QStringLiteral("multiOutput/config");
// An assignment file holds two small maps; anything far larger is not one.
constexpr qint64 kLegacyFileMaxBytes = 64 * 1024 * 1024;

// Checked before toULongLong, which also accepts surrounding spaces and a plus sign. Only the
// characters 0 to 9 pass; whether the number fits is left to the conversion.
bool isDecimalNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// An empty object is valid input and gives a disabled output that is synced and stretched. sync is
// the one flag that defaults to true, so its absence must not be read as off.
AuxOutputConfig auxFromJson(const QJsonObject& o)
{
    AuxOutputConfig aux;
    aux.enabled = o.value(QLatin1String("enabled")).toBool(false);
    const int target = o.value(QLatin1String("target")).toInt(0);
    aux.screen = o.value(QLatin1String("screen")).toString();
    aux.ndiName = o.value(QLatin1String("ndiName")).toString();
    aux.audioDeviceId = o.value(QLatin1String("audioDeviceId")).toString();
    aux.audioEnabled = o.value(QLatin1String("audioEnabled")).toBool(false);
    aux.keystone = parseKeystoneCorners(o.value(QLatin1String("keystone")).toString());
    aux.sync = o.value(QLatin1String("sync")).toBool(true);
    aux.scaling = o.value(QLatin1String("scaling")).toString() == QLatin1String("fit")
                      ? AuxOutputConfig::Scaling::Fit
                      : AuxOutputConfig::Scaling::Stretch;
    // Older configurations chose the output kind by "target": 1 was off, 2 was NDI only.
    aux.target = 0;
    // These overrides must follow the reads of enabled and screen, or the stored values would undo
    // them. Stored enabled true with target 1 becomes disabled with target 0. Since the reset
    // target is what gets saved, the old choice is not applied again after the user re-enables the
    // output.
    if (target == 1)
        aux.enabled = false;
    if (target == 2)
        aux.screen = QString::fromLatin1(kNoOutputScreen);
    return aux;
}

// Keys and the two scaling words must match auxFromJson, which silently falls back to a default
// for anything it does not recognise.
QJsonObject auxToJson(const AuxOutputConfig& aux)
{
    QJsonObject o;
    o.insert(QLatin1String("enabled"), aux.enabled);
    o.insert(QLatin1String("target"), aux.target);
    o.insert(QLatin1String("screen"), aux.screen);
    o.insert(QLatin1String("ndiName"), aux.ndiName);
    o.insert(QLatin1String("audioDeviceId"), aux.audioDeviceId);
    o.insert(QLatin1String("audioEnabled"), aux.audioEnabled);
    o.insert(QLatin1String("keystone"), formatKeystoneCorners(aux.keystone));
    o.insert(QLatin1String("sync"), aux.sync);
    o.insert(QLatin1String("scaling"), aux.scaling == AuxOutputConfig::Scaling::Fit ? QLatin1String("fit")
                                                                                   : QLatin1String("stretch"));
    return o;
}

} // namespace

MultiOutputConfig multiOutputConfigFromJson(const QByteArray& json)
{
    MultiOutputConfig config;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonObject root = document.object();
    // Unparsable bytes give a null document, whose object is empty, so absent, broken and empty
    // values all end here with the default configuration.
    if (!document.isObject() || root.isEmpty())
        return config;

    config.multiDeckMode = root.value(QLatin1String("multiDeckMode")).toBool(false);
    config.mainKeystone = parseKeystoneCorners(root.value(QLatin1String("mainKeystone")).toString());
    const QJsonObject screens = root.value(QLatin1String("screenKeystones")).toObject();
    for (auto it = screens.begin(); it != screens.end(); ++it) {
        const plovis::KeystoneCorners corners = parseKeystoneCorners(it.value().toString());
        // The parser returns the identity for bad text, so this test drops broken entries along
        // with those that correct nothing.
        if (!it.key().isEmpty() && !isIdentityKeystone(corners))
            config.screenKeystones.insert(it.key(), corners);
    }
    const QJsonObject program = root.value(QLatin1String("programOutputKeystones")).toObject();
    // Entry 1 is the only program output keystone stored; other entries keep their defaults after
    // a load.
    config.programOutputKeystones[1] = parseKeystoneCorners(program.value(QLatin1String("ndi")).toString());

    const QJsonArray aux = root.value(QLatin1String("aux")).toArray();
    // Bounded by both sizes: surplus stored outputs are ignored and missing ones keep their
    // defaults.
    for (qsizetype i = 0; i < qsizetype(config.aux.size()) && i < aux.size(); ++i)
        config.aux[std::size_t(i)] = auxFromJson(aux.at(i).toObject());

    const QJsonValue enabled = root.value(QLatin1String("enabled"));
    // An absent key differs from a stored false. Without the key the switch is derived from what
    // was in use: multi-deck mode off and only the second output enabled gives true. The mode and
    // the outputs must therefore be read before this point.
    if (!enabled.isUndefined())
        config.enabled = enabled.toBool(false);
    else
        config.enabled = config.multiDeckMode || config.aux[0].enabled || config.aux[1].enabled;
    // Multi-deck mode never survives a load with the whole feature off. The writer stores both
    // flags as given, so this rule is applied on reading.
    if (!config.enabled)
        config.multiDeckMode = false;
    return config;
}

QByteArray multiOutputConfigToJson(const MultiOutputConfig& config)
{
    QJsonObject root;
    root.insert(QLatin1String("enabled"), config.enabled);
    root.insert(QLatin1String("multiDeckMode"), config.multiDeckMode);
    root.insert(QLatin1String("mainKeystone"), formatKeystoneCorners(config.mainKeystone));
    QJsonArray aux;
    for (const AuxOutputConfig& output : config.aux)
        aux.append(auxToJson(output));
    root.insert(QLatin1String("aux"), aux);
    QJsonObject screens;
    for (auto it = config.screenKeystones.cbegin(); it != config.screenKeystones.cend(); ++it) {
        // A screen without an entry reads back as having no correction, so leaving out the
        // identity loses nothing.
        if (!isIdentityKeystone(it.value()))
            screens.insert(it.key(), formatKeystoneCorners(it.value()));
    }
    root.insert(QLatin1String("screenKeystones"), screens);
    QJsonObject program;
    if (!isIdentityKeystone(config.programOutputKeystones[1]))
        program.insert(QLatin1String("ndi"), formatKeystoneCorners(config.programOutputKeystones[1]));
    root.insert(QLatin1String("programOutputKeystones"), program);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// A key that was never written gives empty bytes, and with them the default configuration.
MultiOutputConfig loadMultiOutputConfig()
{
    return multiOutputConfigFromJson(openSettingsFile()->value(kConfigKey).toByteArray());
}

void saveMultiOutputConfig(const MultiOutputConfig& config)
{
    // A failed write leaves the stored value as it was; the caller keeps its copy.
    writeSettingGuarded(kConfigKey, multiOutputConfigToJson(config));
}

QString legacyMultiOutputFilePath(const QString& projectPath)
{
    if (projectPath.isEmpty())
        return QString();
    const QFileInfo project(projectPath);
    // completeBaseName drops only the last suffix, so a project named show.v2.json maps to
    // show.v2.multiout.json in the same folder.
    return QDir(project.path()).filePath(project.completeBaseName() + QStringLiteral(".multiout.json"));
}

// Returns one map per deck from clip ID to media text. Failures are not reported: a project
// without a path, a file that cannot be opened and malformed JSON all give two empty maps.
std::array<QMap<quint64, QString>, 2> readLegacyMultiOutputDecks(const QString& projectPath)
{
    std::array<QMap<quint64, QString>, 2> decks;
    const QString path = legacyMultiOutputFilePath(projectPath);
    if (path.isEmpty())
        return decks;
    QFile file;
    if (!plovis::platform::openRegularFileForReading(file, path, kLegacyFileMaxBytes, nullptr))
        return decks;
    // Each conversion in this chain yields an empty value on a type mismatch, so a wrong shape at
    // any level ends as an empty array.
    const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("decks")).toArray();
    for (qsizetype i = 0; i < qsizetype(decks.size()) && i < stored.size(); ++i) {
        const QJsonObject deck = stored.at(i).toObject();
        for (auto it = deck.begin(); it != deck.end(); ++it) {
            bool ok = false;
            // ok stays false for a key that is not plain digits and is also false when the number
            // exceeds 64 bits, such as 18446744073709551616. A literal 0 converts well and is
            // refused by the ID test below.
            const quint64 clipId = isDecimalNumber(it.key()) ? it.key().toULongLong(&ok, 10) : 0;
            const QString media = it.value().toString();
            // Bad entries are skipped one by one, so the rest of the deck still loads. Keys such
            // as 07 and 7 name the same clip, and the one visited later replaces the other.
            if (ok && clipId != 0 && !media.isEmpty())
                decks[std::size_t(i)].insert(clipId, media);
        }
    }
    return decks;
}
