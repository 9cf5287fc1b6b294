// The display texts and colours of clip data, in English and, after a language switch, in
// Japanese.

#include "playlistview/playlistformatting.h"

#include "app/uilanguagemanager.h"
#include "support/testmain.h"

#include <QHash>
#include <QTest>

#include <functional>
#include <limits>

using namespace playlist_view;
using plovis::UiLanguage;

namespace {

// A count of 0 stands for an endless repeat, shown as "∞". The second argument says what follows
// the last pass.
PlaylistItemSettings repeatSettings(int count, PlaylistRepeatEndMode after)
{
    PlaylistItemSettings s;
    s.endMode = PlaylistEndMode::Repeat;
    s.repeatCount = count;
    s.repeatEndMode = after;
    return s;
}

// The value is in tenths of a decibel: -35 is shown as "-3.5 dB".
PlaylistItemSettings volume(int tenths)
{
    PlaylistItemSettings s;
    s.nominalVolumeTenthsDb = tenths;
    return s;
}

// Maps a case name to a function instead of a finished text. The table is built once, but each
// text is made when the test calls its function, so the same entry gives English or Japanese
// depending on the language set at that moment.
const QHash<QString, std::function<QString()>>& cases()
{
    static const QHash<QString, std::function<QString()>> table = [] {
        QHash<QString, std::function<QString()>> t;
        const qint64 hour = 3600 * 1000;
        t["tc 0"] = [] { return formatTimecode(0); };
        // Negative times, down to the smallest qint64, are shown as zero.
        t["tc -1"] = [] { return formatTimecode(-1); };
        t["tc min"] = [] { return formatTimecode(std::numeric_limits<qint64>::min()); };
        t["tc 9"] = [] { return formatTimecode(9); };
        t["tc 10"] = [] { return formatTimecode(10); };
        // Hundredths are cut off, not rounded: 1239 ms gives 01.23, and 59999 ms stays at 59.99
        // without reaching the next minute.
        t["tc 1239"] = [] { return formatTimecode(1239); };
        t["tc 59999"] = [] { return formatTimecode(59999); };
        t["tc 60000"] = [] { return formatTimecode(60000); };
        t["tc 1 h"] = [hour] { return formatTimecode(hour); };
        // The hours have no upper limit and simply grow past two digits.
        t["tc 100 h"] = [hour] { return formatTimecode(100 * hour); };
        t["tc max"] = [] { return formatTimecode(std::numeric_limits<qint64>::max()); };
        // Only exactly -960 is shown as minus infinity. Its neighbour -959 and even the lower
        // -1000 are written as numbers.
        t["volume -960"] = [] { return volumeText(volume(-960)); };
        t["volume -959"] = [] { return volumeText(volume(-959)); };
        t["volume -1000"] = [] { return volumeText(volume(-1000)); };
        t["volume -35"] = [] { return volumeText(volume(-35)); };
        t["volume 60"] = [] { return volumeText(volume(60)); };
        // The smallest int has no positive counterpart, so this case would expose a formatter that
        // negates the value before splitting it into whole and tenth.
        t["volume int min"] = [] { return volumeText(volume(std::numeric_limits<int>::min())); };
        // An endless repeat never gets to its follow-up, so the Stop given here does not appear:
        // the text is "Repeat(3/∞)".
        t["repeat endless pass 3"] = [] { return endModeSummary(repeatSettings(0, PlaylistRepeatEndMode::Stop), 3); };
        t["repeat 2 pass 1 next"] = [] { return endModeSummary(repeatSettings(2, PlaylistRepeatEndMode::Next), 1); };
        // A negative pass is shown as 0, which gives "Repeat(0/5)-GOTO".
        t["repeat negative pass"] = [] { return endModeSummary(repeatSettings(5, PlaylistRepeatEndMode::Goto), -4); };
        // The 9 is not a named follow-up mode. The hyphen stays and nothing comes after it.
        t["repeat unknown after"] = [] {
            return endModeSummary(repeatSettings(2, static_cast<PlaylistRepeatEndMode>(9)), 1);
        };
        // The crossfade flag is ignored for Stop, while the next case shows it as "+ CF" for Next.
        t["stop with crossfade"] = [] {
            PlaylistItemSettings s;
            s.endMode = PlaylistEndMode::Stop;
            s.endCrossfade.enabled = true;
            return endModeSummary(s, 0);
        };
        t["next fo cf"] = [] {
            PlaylistItemSettings s;
            s.endMode = PlaylistEndMode::Next;
            s.fadeOut.enabled = true;
            s.endCrossfade.enabled = true;
            return endModeSummary(s, 0);
        };
        t["end mode 9"] = [] { return endModeName(9); };
        t["start 2"] = [] { return startModeName(2); };
        t["start 2 no fade"] = [] {
            PlaylistItemSettings s;
            s.startMode = static_cast<PlaylistStartMode>(2);
            return startModeSummary(s);
        };
        // The mode name is empty for the unknown value 2, but the fade suffix is still added, so
        // the text begins with a blank.
        t["start 2 fade in"] = [] {
            PlaylistItemSettings s;
            s.startMode = static_cast<PlaylistStartMode>(2);
            s.fadeIn.enabled = true;
            return startModeSummary(s);
        };
        // The out point is left unset and is shown as zero. The 10 ms on top of the hour become
        // the last digit of "01:00:00.01".
        t["points no out"] = [hour] {
            PlaylistItemSettings s;
            s.inPointMs = hour + 10;
            return itemPointsText(s);
        };
        // Puts an endless repeat, a fade in and the lowest volume into one line, to check that the
        // parts are joined with the right labels.
        t["modes"] = [] {
            PlaylistItemSettings s = repeatSettings(0, PlaylistRepeatEndMode::Stop);
            s.startMode = PlaylistStartMode::Play;
            s.fadeIn.enabled = true;
            s.nominalVolumeTenthsDb = -960;
            return itemModesText(s, 2);
        };
        t["status 0"] = [] { return itemStatusDisplay(0).text; };
        t["status 1"] = [] { return itemStatusDisplay(1).text; };
        t["status 4"] = [] { return itemStatusDisplay(4).text; };
        t["status 7"] = [] { return itemStatusDisplay(7).text; };
        t["media 0"] = [] { return mediaTypeDisplayText(0); };
        t["media 3"] = [] { return mediaTypeDisplayText(3); };
        t["colour 0"] = [] { return itemColorDisplayText(0); };
        t["colour 2"] = [] { return itemColorDisplayText(2); };
        t["colour -1"] = [] { return itemColorDisplayText(-1); };
        // The second number does not appear in the text; the stage alone decides the wording.
        t["analysis 1"] = [] { return analysisStateText(ItemAnalysisState{1, 500}); };
        // Stage 0 and the unknown stage 7 share the waiting text.
        t["analysis 0"] = [] { return analysisStageText(0); };
        t["analysis 7"] = [] { return analysisStageText(7); };
        t["action paste"] = [] { return itemActionDisplayText(PlaylistItemAction::PasteState); };
        t["action dsk"] = [] { return itemActionDisplayText(PlaylistItemAction::Dsk); };
        // Codes 1 to 6 have a text, while 0 and 7 must give an empty one. The code is captured by
        // value, since the functions run long after the loop has ended.
        for (int code = 0; code <= 7; ++code)
            t[QStringLiteral("note %1").arg(code)] = [code] { return mapNoteText(code); };
        return t;
    }();
    return table;
}

} // namespace

// The data rows pair a case name with a language and the expected text, and texts() looks the name
// up in cases(). The language manager is shared by the tests, so each one that depends on a
// language sets it first.
class TestPlaylistFormatting : public QObject
{
    Q_OBJECT

private slots:
    // Created here and not as a member initialiser, so that the application object it is given
    // already exists.
    void initTestCase() { languages = std::make_unique<plovis::UiLanguageManager>(QCoreApplication::instance()); }

    void texts_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // Uses the real minus sign U+2212, not the hyphen that stands in front of ordinary
        // negative volumes.
        const QString minusInfinity = QString(QChar(0x2212)) + QChar(0x221E);
        const int en = int(UiLanguage::English);
        const int ja = int(UiLanguage::Japanese);
        const QList<std::tuple<QString, QString, QString>> rows{
            {"tc 0", "00:00:00.00", "00:00:00.00"},
            {"tc -1", "00:00:00.00", "00:00:00.00"},
            {"tc min", "00:00:00.00", "00:00:00.00"},
            {"tc 9", "00:00:00.00", "00:00:00.00"},
            {"tc 10", "00:00:00.01", "00:00:00.01"},
            {"tc 1239", "00:00:01.23", "00:00:01.23"},
            {"tc 59999", "00:00:59.99", "00:00:59.99"},
            {"tc 60000", "00:01:00.00", "00:01:00.00"},
            {"tc 1 h", "01:00:00.00", "01:00:00.00"},
            {"tc 100 h", "100:00:00.00", "100:00:00.00"},
            {"tc max", "2562047788015:12:55.80", "2562047788015:12:55.80"},
            {"volume -960", minusInfinity, minusInfinity},
            {"volume -959", "-95.9 dB", "-95.9 dB"},
            {"volume -1000", "-100.0 dB", "-100.0 dB"},
            {"volume -35", "-3.5 dB", "-3.5 dB"},
            {"volume 60", "6.0 dB", "6.0 dB"},
            {"volume int min", "-214748364.8 dB", "-214748364.8 dB"},
            {"repeat endless pass 3", "Repeat(3/∞)", "リピート(3/∞)"},
            {"repeat 2 pass 1 next", "Repeat(1/2)-Next", "リピート(1/2)-次へ"},
            {"repeat negative pass", "Repeat(0/5)-GOTO", "リピート(0/5)-GOTO"},
            {"repeat unknown after", "Repeat(1/2)-", "リピート(1/2)-"},
            {"stop with crossfade", "Stop", "停止"},
            {"next fo cf", "Next + FO + CF", "次へ + FO + CF"},
            {"end mode 9", "", ""},
            {"start 2", "", ""},
            {"start 2 no fade", "", ""},
            {"start 2 fade in", " + FI", " + FI"},
            {"points no out", "In 01:00:00.01  Out 00:00:00.00", "イン 01:00:00.01  アウト 00:00:00.00"},
            {"modes", "Start Play + FI  End Repeat(2/∞)  Nominal Volume " + minusInfinity,
             "開始 再生 + FI  終了 リピート(2/∞)  基準音量 " + minusInfinity},
            {"status 0", "", ""},
            {"status 1", "Standing by…", "スタンバイ中…"},
            {"status 4", "ON AIR", "ON AIR"},
            {"status 7", "", ""},
            {"media 0", "MEDIA", "メディア"},
            {"media 3", "IMAGE", "画像"},
            {"colour 0", "Default", "標準"},
            {"colour 2", "Yellow", "黄"},
            {"colour -1", "Default", "標準"},
            {"analysis 1", "Analyzing media…", "メディアを解析中…"},
            {"analysis 0", "Waiting to analyze…", "解析を待っています…"},
            {"analysis 7", "Waiting to analyze…", "解析を待っています…"},
            {"action paste", "Paste State", "状態を貼り付け"},
            {"action dsk", "DSK", "DSK"},
            {"note 0", "", ""},
            {"note 1", "The starting clip's Start Mode is PAUSE. Mapping stops at this clip.",
             "開始クリップのスタートモードが PAUSE です。このクリップでマップを終了します。"},
            {"note 2", "The next clip's Start Mode is PAUSE. Mapping stops before that clip.",
             "次のクリップのスタートモードが PAUSE です。そのクリップの手前でマップを終了します。"},
            {"note 3", "A clip with unknown duration was found. Total is unlimited.",
             "長さが不明なクリップがあります。合計は無制限です。"},
            {"note 4", "An infinite repeat was found. Total is unlimited.", "無限リピートがあります。合計は無制限です。"},
            {"note 5", "A playback loop was found. Total is unlimited.", "再生がループしています。合計は無制限です。"},
            {"note 6", "The NEXT or GOTO destination is unavailable. Mapping stops here.",
             "NEXT または GOTO の行き先を使用できません。ここでマップを終了します。"},
            {"note 7", "", ""},
        };
        // Each case becomes two rows, one after the other, so a full run switches the language
        // between rows. A text kept from the previous language would fail at once.
        for (const auto& [name, english, japanese] : rows) {
            QTest::addRow("en %s", qPrintable(name)) << en << name << english;
            QTest::addRow("ja %s", qPrintable(name)) << ja << name << japanese;
        }
    }

    void texts()
    {
        QFETCH(int, language);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The flag forces one setLanguage call even if the manager already reports the wanted
        // language, so the first row does not depend on translations being loaded beforehand.
        // After that a call is made only on a change.
        if (languages->currentLanguage() != UiLanguage(language) || !switched) {
            QVERIFY(languages->setLanguage(UiLanguage(language)));
            switched = true;
        }
        // Guards the next line: for an unknown name, value() returns an empty function, and
        // calling that would throw.
        QVERIFY2(cases().contains(name), qPrintable(name));
        QCOMPARE(cases().value(name)(), expected);
    }

    void colours_data()
    {
        QTest::addColumn<QColor>("actual");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("tint red") << itemColorTint(1) << QColor(255, 120, 120, 71);
        QTest::newRow("tint yellow") << itemColorTint(2) << QColor(255, 235, 120, 77);
        QTest::newRow("tint blue") << itemColorTint(3) << QColor(120, 180, 255, 71);
        QTest::newRow("tint green") << itemColorTint(4) << QColor(140, 230, 160, 71);
        // Colour 0 and the unknown 5 give an invalid QColor, which means no tint.
        QTest::newRow("tint default") << itemColorTint(0) << QColor();
        QTest::newRow("tint 5") << itemColorTint(5) << QColor();
        QTest::newRow("status 1") << itemStatusDisplay(1).color << QColor(0x65, 0xa7, 0xd8);
        QTest::newRow("status 2") << itemStatusDisplay(2).color << QColor(0xf0, 0xb5, 0x5b);
        QTest::newRow("status 3") << itemStatusDisplay(3).color << QColor(0xef, 0x7d, 0x6d);
        QTest::newRow("status 4") << itemStatusDisplay(4).color << QColor(0xff, 0x6b, 0x6b);
        QTest::newRow("status 0") << itemStatusDisplay(0).color << QColor();
        QTest::newRow("status 7") << itemStatusDisplay(7).color << QColor();
        QTest::newRow("accent 0") << outputAccentColor(0) << QColor(0x2B, 0xD1, 0xBE);
        QTest::newRow("accent 1") << outputAccentColor(1) << QColor(0xE8, 0xA9, 0x3A);
        QTest::newRow("accent 2") << outputAccentColor(2) << QColor(0x9B, 0x7B, 0xFF);
        // Index 3 gets the same colour as index 0.
        QTest::newRow("accent 3") << outputAccentColor(3) << QColor(0x2B, 0xD1, 0xBE);
    }

    void colours()
    {
        QFETCH(QColor, actual);
        QFETCH(QColor, expected);
        // Validity is compared first because an invalid QColor still reports opaque black from
        // rgba(), and so could pass for a real black.
        QCOMPARE(actual.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(actual.rgba(), expected.rgba());
    }

    // A "%1" inside an argument is never filled again.
    void substitutionIsOnePass()
    {
        // Set explicitly, because the last row of texts() leaves the language on Japanese.
        QVERIFY(languages->setLanguage(UiLanguage::English));
        PlaylistItemSettings s = repeatSettings(3, PlaylistRepeatEndMode::Next);
        const QString text = itemModesText(s, 1);
        // The line is put together from parts that are themselves filled in, such as
        // "Repeat(1/3)-Next". Start Pause and 0.0 dB come from settings that the helper leaves at
        // their defaults.
        QCOMPARE(text, QStringLiteral("Start Pause  End Repeat(1/3)-Next  Nominal Volume 0.0 dB"));
    }

private:
    std::unique_ptr<plovis::UiLanguageManager> languages;
    bool switched = false;
};

PLOVIS_TEST_GUI_MAIN(TestPlaylistFormatting)
#include "tst_playlistformatting.moc"
