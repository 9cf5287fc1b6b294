// Every text ID the code uses must be in both translations, and both must hold the same IDs.
// IDs are found in the sources as the literal of qtTrId, QT_TRID_NOOP or LocalizedText, plus the
// label IDs the controller action catalog builds from its ids.

#include "operations/catalog/controlleractioncatalog.h"

#include "support/testmain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

#include <functional>

namespace {

QString sourceRoot()
{
    return qEnvironmentVariable("ORVANE_SOURCE_DIR");
}

// id -> translation text of one .ts file.
QMap<QString, QString> readTranslationSource(const QString& path, QString* error)
{
    QMap<QString, QString> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return texts;
    }
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("message")) {
            id = xml.attributes().value(QLatin1String("id")).toString();
        } else if (xml.name() == QLatin1String("translation")) {
            if (texts.contains(id))
                *error = path + QStringLiteral(": duplicate id ") + id;
            texts.insert(id, xml.readElementText());
        }
    }
    if (xml.hasError())
        *error = path + QStringLiteral(": ") + xml.errorString();
    return texts;
}

// id -> translation text of every "<area>_<language>.ts" file; an ID in two files is an error,
// since lrelease would silently keep one of them.
QMap<QString, QString> readLanguage(const QString& language, QString* error)
{
    QMap<QString, QString> texts;
    const QDir folder(sourceRoot() + QStringLiteral("/i18n"));
    const QStringList files = folder.entryList({QStringLiteral("*_") + language + QStringLiteral(".ts")},
                                               QDir::Files, QDir::Name);
    if (files.isEmpty())
        *error = folder.path() + QStringLiteral(": no translation files for ") + language;
    for (const QString& name : files) {
        const QMap<QString, QString> part = readTranslationSource(folder.filePath(name), error);
        for (auto it = part.cbegin(); it != part.cend(); ++it) {
            if (texts.contains(it.key()))
                *error = name + QStringLiteral(": id also in another file: ") + it.key();
            texts.insert(it.key(), it.value());
        }
    }
    return texts;
}

// Calls `visit` with the path (relative to the source root) and the text of every source file
// of the program's folders.
void forEachSource(const std::function<void(const QString& path, const QString& text)>& visit)
{
    for (const char* folder : {"apps", "libs", "addons", "platform"}) {
        QDirIterator it(sourceRoot() + QLatin1Char('/') + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                visit(path.mid(sourceRoot().size() + 1), QString::fromUtf8(file.readAll()));
        }
    }
}

// id -> first file that uses it.
QMap<QString, QString> idsUsedInSources()
{
    static const QRegularExpression use(QStringLiteral(
        "\\b(?:qtTrId|QT_TRID_NOOP|QT_TRID_N_NOOP|LocalizedText)\\s*[({]\\s*\"([a-z][A-Za-z0-9_.]*)\""));
    static const QRegularExpression declaration(QStringLiteral(
        "\\bLocalizedText\\s+[A-Za-z_][A-Za-z0-9_]*\\s*[({]\\s*\"([a-z][A-Za-z0-9_.]*)\""));
    // Message-centre calls convert a bare ID literal to a LocalizedText.
    static const QRegularExpression messageCall(QStringLiteral(
        "\\b(?:showError|showWarning|showSuccess|systemError|systemWarning|flash|post)\\s*\\(([^;]*)"));
    static const QRegularExpression idLiteral(QStringLiteral("\"([a-z][a-z0-9_]*(?:\\.[a-z0-9_]+)+)\""));
    QMap<QString, QString> ids;
    forEachSource([&](const QString& path, const QString& text) {
        QStringList found;
        for (const QRegularExpression* expression : {&use, &declaration}) {
            QRegularExpressionMatchIterator matches = expression->globalMatch(text);
            while (matches.hasNext())
                found.append(matches.next().captured(1));
        }
        QRegularExpressionMatchIterator calls = messageCall.globalMatch(text);
        while (calls.hasNext()) {
            QRegularExpressionMatchIterator literals = idLiteral.globalMatch(calls.next().captured(1));
            while (literals.hasNext())
                found.append(literals.next().captured(1));
        }
        for (const QString& id : std::as_const(found)) {
            if (!ids.contains(id))
                ids.insert(id, path);
        }
    });
    return ids;
}

// id -> first file, for every literal shaped like a text ID ("area.word…") whose area is one the
// translations use. Catches IDs handed to any helper (postError("…"), tables of IDs) that the
// call patterns above do not name; the areas keep settings keys and object names out.
QMap<QString, QString> idShapedLiteralsInSources(const QSet<QString>& areas)
{
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9_]*(?:\\.[A-Za-z0-9_]+)+)\""));
    QMap<QString, QString> ids;
    forEachSource([&](const QString& path, const QString& text) {
        QRegularExpressionMatchIterator matches = literal.globalMatch(text);
        while (matches.hasNext()) {
            const QString id = matches.next().captured(1);
            if (areas.contains(id.section(QLatin1Char('.'), 0, 0)) && !ids.contains(id))
                ids.insert(id, path);
        }
    });
    return ids;
}

QStringList catalogLabelIds()
{
    QStringList ids{QStringLiteral("settings.shortcuts.SelectItem"), QStringLiteral("settings.shortcuts.ActivatePlaylist")};
    for (const QString& id : midiBindableActionIds()) {
        bool special = isVolumeActionId(id);
        for (const ControllerFixedAction& fixed : controllerActionTextTable())
            special = special || fixed.id == id;
        if (special)
            ids.append(QStringLiteral("midi.") + id);
        else if (!id.startsWith(QLatin1String("SelectItem")) && !id.startsWith(QLatin1String("ActivatePlaylist")))
            ids.append(QStringLiteral("settings.shortcuts.") + id);
    }
    for (const char* hidden : {"ToggleDsk", "OpenNominalEq", "OpenItemEq", "OpenMasterEq"})
        ids.append(QStringLiteral("settings.shortcuts.") + QLatin1String(hidden));
    return ids;
}

QStringList placeMarkers(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%L?\\d{1,2}"));
    QStringList markers;
    QRegularExpressionMatchIterator it = marker.globalMatch(text);
    while (it.hasNext())
        markers.append(it.next().captured(0));
    markers.sort();
    markers.removeDuplicates();
    return markers;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!sourceRoot().isEmpty(), "ORVANE_SOURCE_DIR is not set");
        QString error;
        english = readLanguage(QStringLiteral("en"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        japanese = readLanguage(QStringLiteral("ja"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!english.isEmpty());
    }

    void bothLanguagesHoldTheSameIds()
    {
        const QStringList englishIds = english.keys();
        const QStringList japaneseIds = japanese.keys();
        for (const QString& id : englishIds)
            QVERIFY2(japanese.contains(id), qPrintable(QStringLiteral("missing in Japanese: ") + id));
        for (const QString& id : japaneseIds)
            QVERIFY2(english.contains(id), qPrintable(QStringLiteral("missing in English: ") + id));
    }

    void everyUsedIdIsTranslated()
    {
        QMap<QString, QString> used = idsUsedInSources();
        for (const QString& id : catalogLabelIds())
            used.insert(id, QStringLiteral("controller action catalog"));
        QVERIFY(used.contains(QStringLiteral("runtime.language")));
        QStringList missing;
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            if (!english.contains(it.key()) || !japanese.contains(it.key()))
                missing.append(it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')'));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("untranslated IDs:\n") + missing.join(QLatin1Char('\n'))));
    }

    // An ID the code names in any form, e.g. passed to postError(), needs its texts too.
    void everyIdShapedLiteralIsTranslated()
    {
        QSet<QString> areas;
        for (const QString& id : english.keys())
            areas.insert(id.section(QLatin1Char('.'), 0, 0));
        const QMap<QString, QString> used = idShapedLiteralsInSources(areas);
        QVERIFY(used.contains(QStringLiteral("edit.error.on_air_clip")));
        QStringList missing;
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            if (!english.contains(it.key()) || !japanese.contains(it.key()))
                missing.append(it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')'));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("untranslated IDs:\n") + missing.join(QLatin1Char('\n'))));
    }

    // The texts describe the system the program runs on: no step to take in another one.
    void textsNameNoOtherOperatingSystem()
    {
        for (const QMap<QString, QString>* language : {&english, &japanese}) {
            for (auto it = language->cbegin(); it != language->cend(); ++it)
                QVERIFY2(!it.value().contains(QLatin1String("Windows")), qPrintable(it.key() + QStringLiteral(": ") + it.value()));
        }
    }

    void textsAreCompleteAndKeepTheirMarkers()
    {
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const QString& id = it.key();
            QVERIFY2(!it.value().isEmpty(), qPrintable(id));
            QVERIFY2(!japanese.value(id).isEmpty(), qPrintable(id));
            QVERIFY2(placeMarkers(it.value()) == placeMarkers(japanese.value(id)), qPrintable(id));
        }
        QCOMPARE(english.value(QStringLiteral("runtime.language")), QStringLiteral("en"));
        QCOMPARE(japanese.value(QStringLiteral("runtime.language")), QStringLiteral("ja"));
    }

    // A Japanese screen shows no English where Japanese is meant: a text with English words is
    // translated, unless it is one the screens keep in Latin letters in both languages (the
    // names ON AIR, OFF AIR, EDIT, GOTO, FTB and NDI, product names, signal and meter codes).
    void japaneseTextsAreJapanese()
    {
        static const QSet<QString> sameInBothLanguages{
            QStringLiteral("common.goto"), QStringLiteral("edit.section"), QStringLiteral("info.source.edit"),
            QStringLiteral("info.source.program"), QStringLiteral("mal.context.edit"), QStringLiteral("menu.on_air.ToggleFtb"),
            QStringLiteral("multi_output.target.ndi"), QStringLiteral("multi_output.target.ndi_named"),
            QStringLiteral("settings.group.ndi"), QStringLiteral("settings.preview_output.ndi"),
            QStringLiteral("playlist.on_air"), QStringLiteral("playlist.status.on_air"),
            QStringLiteral("settings.category.on_air"), QStringLiteral("settings.on_air.title"),
            QStringLiteral("settings.shortcuts.OffAir"), QStringLiteral("streamdeck.title"),
            QStringLiteral("playlist.item.in_label"), QStringLiteral("playlist.item.out_label"),
            QStringLiteral("playlist.item.end_crossfade"), QStringLiteral("playlist.item.fade_in"),
            QStringLiteral("playlist.item.fade_out"), QStringLiteral("routing.source.mix_l"),
            QStringLiteral("routing.source.mix_r"), QStringLiteral("system_load.pc"), QStringLiteral("system_load.av"),
            QStringLiteral("system_load.io"), QStringLiteral("system_load.fullscreen"), QStringLiteral("system_load.preview"),
            QStringLiteral("footer.tip.pair"), QStringLiteral("multi_output.menu.title")};
        static const QRegularExpression englishWord(QStringLiteral("[A-Za-z]{2,}"));
        QStringList untranslated;
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const QString& id = it.key();
            const bool same = japanese.value(id) == it.value();
            if (sameInBothLanguages.contains(id))
                QVERIFY2(same, qPrintable(QStringLiteral("no longer the same in both languages: ") + id));
            else if (same && englishWord.match(it.value()).hasMatch())
                untranslated << id + QStringLiteral(": ") + it.value();
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(QStringLiteral("English in Japanese:\n") + untranslated.join(QLatin1Char('\n'))));
    }

    // A word that the Japanese screens show in Japanese (a label such as "Controller",
    // "Apply" or "Audio OUTPUT", whose own Japanese text has no Latin letters) is not left in
    // English inside another Japanese text, where the operator would look for a name the screen
    // does not show. Key names after a tab are left out; so are the few texts that name what a
    // key, a device's own menu or a fixed Japanese text shows in Latin letters.
    void japaneseTextsUseTheNamesTheScreensShow()
    {
        static const QSet<QString> latinOnPurpose{
            // the keyboard's key
            QStringLiteral("audio_fader.item_description|Page"), QStringLiteral("audio_fader.master_description|Page"),
            QStringLiteral("audio_fader.nominal_description|Page"),
            // the switcher's own menu: Output Fade set to Black
            QStringLiteral("switcher.trial.fade_firmware|Black")};
        static const QRegularExpression latinTerm(QStringLiteral("^[A-Za-z][A-Za-z /-]*[A-Za-z]$"));
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        QMap<QString, QString> terms; // English term -> its Japanese text
        for (auto it = english.cbegin(); it != english.cend(); ++it) {
            const QString term = QString(it.value()).remove(QLatin1Char('&')).trimmed();
            // Names in capitals (ON AIR, OFF, MASTER, …) stay Latin in Japanese texts on purpose;
            // a name of several words may keep some of them ("MIDI Learn" is "MIDI ラーン").
            const QString shownAs = japanese.value(it.key());
            const bool translatedName = !latin.match(shownAs).hasMatch()
                || (term.contains(u' ') && QString(shownAs).remove(QLatin1Char('&')).section(QLatin1Char('('), 0, 0).trimmed() != term);
            if (term != term.toUpper() && latinTerm.match(term).hasMatch() && translatedName)
                terms.insert(term, shownAs);
        }
        QVERIFY(terms.contains(QStringLiteral("Controller")));
        QVERIFY(terms.contains(QStringLiteral("MIDI Learn")));
        QStringList left;
        for (auto it = japanese.cbegin(); it != japanese.cend(); ++it) {
            const QString shown = it.value().section(QLatin1Char('\t'), 0, 0);
            for (auto term = terms.cbegin(); term != terms.cend(); ++term) {
                const QRegularExpression word(QStringLiteral("(?<![A-Za-z])%1(?![A-Za-z])").arg(QRegularExpression::escape(term.key())));
                if (word.match(shown).hasMatch() && !latinOnPurpose.contains(it.key() + QLatin1Char('|') + term.key()))
                    left << QStringLiteral("%1: \"%2\" (shown as %3): %4").arg(it.key(), term.key(), term.value(), it.value());
            }
        }
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("English names in Japanese texts:\n") + left.join(QLatin1Char('\n'))));
    }

    void compiledTranslationsHoldEveryId_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QString>("language");
        QTest::newRow("en") << ":/i18n/plovis_en.qm" << "en";
        QTest::newRow("ja") << ":/i18n/plovis_ja.qm" << "ja";
    }

    void compiledTranslationsHoldEveryId()
    {
        QFETCH(QString, resource);
        QFETCH(QString, language);
        QTranslator translator;
        QVERIFY(translator.load(resource));
        QCoreApplication::installTranslator(&translator);
        const QMap<QString, QString>& source = language == QLatin1String("en") ? english : japanese;
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            const QByteArray id = it.key().toUtf8();
            QCOMPARE(qtTrId(id.constData()), it.value());
        }
        QCoreApplication::removeTranslator(&translator);
    }

private:
    QMap<QString, QString> english;
    QMap<QString, QString> japanese;
};

PLOVIS_TEST_GUI_MAIN(TestTranslations)
#include "tst_translations.moc"
