/*
 * Runs message lines through translateRuntimeMessage() under the English and the Japanese
 * catalogue and compares the results. Each test loads a catalogue from the resources, installs it
 * on the application, confirms with isJapaneseUi() that it decides the language, and only then
 * translates. The installed translator is application-wide state, so it is removed again at the
 * end of each row.
 */
#include "app/runtimemessagetranslation.h"

#include "support/testmain.h"

#include <QTest>
#include <QTranslator>

// The English table shows that nothing is touched; the Japanese one covers whole phrases, patterns
// with captures, several lines, "prefix: rest" splitting and the depth limit.
class TestRuntimeMessageTranslation : public QObject
{
    Q_OBJECT

private slots:
    void englishUiKeepsEveryMessage_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("known phrase") << "Playback failed.";
        QTest::newRow("pattern") << "Playlist file exceeds 10 bytes.";
        // Text that is already Japanese passes through an English UI as it is; there is no
        // translation back.
        QTest::newRow("japanese text") << "再生に失敗しました。";
        QTest::newRow("empty") << "";
    }

    void englishUiKeepsEveryMessage()
    {
        QFETCH(QString, message);
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
        QVERIFY(!isJapaneseUi());
        QCOMPARE(translateRuntimeMessage(message), message);
        QCoreApplication::removeTranslator(&english);
    }

    void japaneseUi_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        // The two prefixes lie on either side of the length limit: 39 characters still split, 40
        // do not.
        const QString longPrefix(40, QLatin1Char('x'));
        const QString prefix39(39, QLatin1Char('x'));

        // White space around a known phrase is ignored for the match and dropped from the result.
        QTest::newRow("exact, trimmed") << "  Playback failed.  " << "再生に失敗しました。";
        // The whole line has to be tried before the split at ": ", or "Released" would be taken
        // for a prefix and kept in English.
        QTest::newRow("exact with inner colon") << "Released: the secondary PC controls the switcher"
                                                << "二重化：スイッチャーはセカンダリーPCが制御しています";
        QTest::newRow("exact with quotes") << "Could not execute DSK End Mode \"GOTO\"."
                                           << "DSK の終了モード「GOTO」を実行できませんでした。";
        QTest::newRow("pattern") << "Playlist file exceeds 4096 bytes." << "プレイリストファイルが 4096 バイトを超えています。";
        // The Japanese text names the macro before the step, so captures must be placed by marker
        // number and not by order of appearance.
        QTest::newRow("pattern, reordered markers") << "Invalid macro step 3 in Opening."
                                                    << "Opening のステップ 3 が正しくありません。";
        // The text captured after the colon is a known phrase and is translated in its turn.
        QTest::newRow("pattern, translated capture") << "Macro 2, step 5: Unknown transport operation."
                                                     << "マクロ 2、ステップ 5：不明な再生操作です。";
        // An unknown capture stays English, but the pattern around it is still translated.
        QTest::newRow("pattern, unknown capture") << "Macro 2, step 5: Something new."
                                                  << "マクロ 2、ステップ 5：Something new.";
        QTest::newRow("pattern, capture is a pattern") << "Media transfer failed: Sync peer lost (timeout)."
                                                       << "素材の転送に失敗しました：同期相手との接続が切れました（timeout）。";
        QTest::newRow("pattern, picture beyond the limit")
            << "The picture is too large to play (20000 x 20000 pixels; at most 16384 pixels a side and 64 megapixels)."
            << "画像が大きすぎるため再生できません（20000 x 20000 ピクセル。一辺 16384 ピクセル、64 メガピクセルまで）。";
        // The first capture is the text "%3". Filling the markers one after another would then
        // replace it with the third capture and give "マクロ x"; captured text must not be scanned
        // for markers.
        QTest::newRow("capture holding a marker is not expanded")
            << "Macro %3, step 1: x" << "マクロ %3、ステップ 1：x";
        // Each line is translated by itself, so the unknown path does not keep the first line in
        // English.
        QTest::newRow("two lines, second kept") << "Could not open the playlist file:\n/tmp/a b.json"
                                                << "プレイリストファイルを開けませんでした：\n/tmp/a b.json";
        QTest::newRow("two lines, both known") << "Playback failed.\nPause failed."
                                               << "再生に失敗しました。\n一時停止に失敗しました。";
        QTest::newRow("empty line kept") << "Playback failed.\n\nPause failed."
                                         << "再生に失敗しました。\n\n一時停止に失敗しました。";
        QTest::newRow("white space only") << "   " << "   ";
        // The prefix is kept as it stands, and the separator ": " becomes a full-width colon.
        QTest::newRow("prefix split") << "DECK A: Playback failed." << "DECK A：再生に失敗しました。";
        QTest::newRow("prefix with pattern rest") << "OUT2: Playlist %1 has an invalid mode."
                                                  << "OUT2：プレイリスト %1 のモードが正しくありません。";
        QTest::newRow("prefix of 39") << prefix39 + ": Playback failed." << prefix39 + "：再生に失敗しました。";
        QTest::newRow("prefix of 40 never splits") << longPrefix + ": Playback failed." << longPrefix + ": Playback failed.";
        QTest::newRow("leading separator never splits") << ": Playback failed." << ": Playback failed.";
        // The split counts only if the rest can be translated; otherwise even the separator stays
        // as it was.
        QTest::newRow("prefix with unknown rest") << "DECK A: Nothing known" << "DECK A: Nothing known";
        // Trimming serves the match alone: an unmatched line comes back with its spaces.
        QTest::newRow("unknown stays english, untrimmed") << "  Nothing known  " << "  Nothing known  ";
        // Depth 0 is the line; depths 1 and 2 are translated, depth 3 stays English.
        QTest::newRow("two levels deep") << "A: B: Playback failed." << "A：B：再生に失敗しました。";
        // The rests are "B: C: Playback failed." at depth 1, "C: Playback failed." at depth 2 and
        // "Playback failed." at depth 3. The last is not translated, so no split above it holds
        // and the whole line stays English.
        QTest::newRow("three levels deep") << "A: B: C: Playback failed." << "A: B: C: Playback failed.";
        QTest::newRow("captures two levels deep")
            << "Media transfer failed: Media transfer failed: Playback failed."
            << "素材の転送に失敗しました：素材の転送に失敗しました：再生に失敗しました。";
        // Unlike a prefix, a pattern holds even when its capture stays English, so three levels
        // are translated and just the innermost phrase is left.
        QTest::newRow("captures three levels deep")
            << "Media transfer failed: Media transfer failed: Media transfer failed: Playback failed."
            << "素材の転送に失敗しました：素材の転送に失敗しました：素材の転送に失敗しました：Playback failed.";
    }

    void japaneseUi()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QTranslator japanese;
        QVERIFY(japanese.load(QStringLiteral(":/i18n/plovis_ja.qm")));
        QCoreApplication::installTranslator(&japanese);
        QVERIFY(isJapaneseUi());
        QCOMPARE(translateRuntimeMessage(message), expected);
        QCoreApplication::removeTranslator(&japanese);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestRuntimeMessageTranslation)
#include "tst_runtimemessagetranslation.moc"
