/*
 * Checks that a text kept as an id with arguments, or as a literal, becomes words only when text()
 * is called, in the language of the translator installed at that moment. The substitution table
 * calls the marker replacement directly, while the other tests go through LocalizedText.
 * Translators are installed for the whole application, so a test that installs one removes it
 * before it ends; the first test relies on none being present. The two language tests load their
 * packs from resources, which have to be linked into this program.
 */
#include "app/localizedtext.h"
#include "app/runtimemessagetranslation.h"

#include "support/testmain.h"

#include <QTest>
#include <QTranslator>

class TestLocalizedText : public QObject
{
    Q_OBJECT

private slots:
    void withoutTranslationIdsShowThemselves()
    {
        // With no translator installed, qtTrId hands back the id itself.
        QCOMPARE(qtTrId("info.severity.error"), QStringLiteral("info.severity.error"));
        QVERIFY(!isJapaneseUi());
        QCOMPARE(LocalizedText("settings.language.unknown").text(), QStringLiteral("settings.language.unknown"));
    }

    void substitution_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in order") << "Exported %1 playlist(s) and %2 clip(s)." << QStringList{"2", "15"}
                                  << "Exported 2 playlist(s) and 15 clip(s).";
        QTest::newRow("reordered") << "%2 / %1" << QStringList{"a", "b"} << "b / a";
        QTest::newRow("repeated marker") << "%1-%1" << QStringList{"x"} << "x-x";
        // All markers are filled in one pass. Chained QString::arg calls would find the %2 brought
        // in by the first argument and give "xy and y".
        QTest::newRow("argument holds a marker") << "%1 and %2" << QStringList{"x%2", "y"} << "x%2 and y";
        QTest::newRow("missing argument") << "%1 of %2" << QStringList{"3"} << "3 of %2";
        QTest::newRow("surplus argument") << "only %1" << QStringList{"a", "b"} << "only a";
        QTest::newRow("no marker") << "plain" << QStringList{"a"} << "plain";
        // Arguments go by the rank of the numbers present, not by the numbers: 1 and 3 rank first
        // and second, so "b" lands on %3.
        QTest::newRow("gap in numbers") << "%1 %3" << QStringList{"a", "b"} << "a b";
        // %10 is read as ten, not as %1 followed by a 0. Of 2 and 10 the lower takes the first
        // argument, so "two" belongs to %2.
        QTest::newRow("two digits") << "%10 %2" << QStringList{"two", "ten"} << "ten two";
        QTest::newRow("locale marker") << "%L1!" << QStringList{"7"} << "7!";
        QTest::newRow("percent sign") << "100% %1" << QStringList{"done"} << "100% done";
        // Marker numbers start at 1, so %0 stays and uses up no argument.
        QTest::newRow("zero is no marker") << "%0 %1" << QStringList{"a"} << "%0 a";
    }

    void substitution()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(substitutePlaceMarkers(text, arguments), expected);
    }

    void argumentsAndEquality()
    {
        const LocalizedText base("settings.language.load_failed");
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; a detour through double would
        // show ...992. Each arg() returns a new object, so base must still have no arguments on
        // the next line.
        const LocalizedText withArgument = base.arg(-5).arg(qint64(9007199254740993LL)).arg(QStringLiteral("x"));
        QVERIFY(base.arguments().isEmpty());
        QCOMPARE(withArgument.arguments(), (QStringList{"-5", "9007199254740993", "x"}));
        QCOMPARE(withArgument.textId(), QByteArray("settings.language.load_failed"));

        QVERIFY(LocalizedText() == LocalizedText());
        QVERIFY(LocalizedText().isEmpty());
        QVERIFY(base == LocalizedText("settings.language.load_failed"));
        QVERIFY(base != withArgument);
        QVERIFY(base.arg(1) != base.arg(2));
        QVERIFY(LocalizedText::fromLiteral(QStringLiteral("A")) != LocalizedText::fromLiteral(QStringLiteral("a")));
        QVERIFY(LocalizedText::fromLiteral(QStringLiteral("A")) == LocalizedText::fromLiteral(QStringLiteral("A")));
        QVERIFY(LocalizedText::fromLiteral(QStringLiteral("x")) != LocalizedText());
    }

    void textInEnglish()
    {
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);

        QCOMPARE(LocalizedText("settings.language.load_failed").arg(QStringLiteral(":/x.qm")).text(),
                 QStringLiteral("Could not load the language pack: :/x.qm"));
        // An argument that looks like a marker is shown as it is.
        QCOMPARE(LocalizedText("settings.language.load_failed").arg(QStringLiteral("%1")).text(),
                 QStringLiteral("Could not load the language pack: %1"));
        // With no argument given, the marker stays visible instead of turning into an empty gap.
        QCOMPARE(LocalizedText("settings.language.load_failed").text(),
                 QStringLiteral("Could not load the language pack: %1"));

        QCOMPARE(LocalizedText("settings.language.unknown").text(), QStringLiteral("Unknown display language."));
        // A literal is shown as written: the argument added to it does not fill the %1.
        QCOMPARE(LocalizedText::fromLiteral(QStringLiteral("Playback failed. %1")).arg(1).text(),
                 QStringLiteral("Playback failed. %1"));
        QCOMPARE(LocalizedText::fromLiteral(QStringLiteral("Playback failed.")).text(), QStringLiteral("Playback failed."));
        QCoreApplication::removeTranslator(&english);
    }

    void literalsFollowTheLanguage()
    {
        QTranslator japanese;
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&japanese);
        QVERIFY(isJapaneseUi());
        // The literal's English wording is also its lookup key. One object has to give Japanese
        // now and English after the translator is removed, so the translated text must not be kept
        // inside it.
        const LocalizedText literal = LocalizedText::fromLiteral(QStringLiteral("Playback failed."));
        QCOMPARE(literal.text(), QStringLiteral("再生に失敗しました。"));
        QCOMPARE(LocalizedText("settings.language.unknown").text(), QStringLiteral("不明な表示言語です。"));
        QCoreApplication::removeTranslator(&japanese);
        QCOMPARE(literal.text(), QStringLiteral("Playback failed."));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestLocalizedText)
#include "tst_localizedtext.moc"
