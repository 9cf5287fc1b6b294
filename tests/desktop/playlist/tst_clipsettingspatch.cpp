// Clip settings patches: every key's accepted values and messages, key-order precedence and the
// strict form's final tests.

#include "playlist/clipsettingspatch.h"

#include "support/playlistsignalrecorder.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Turns a row's JSON text into the patch object. Text that does not parse, or parses to something
// other than an object, ends the run through qFatal. Otherwise object() would give back an empty
// object, and a typo in a row would be tested as the patch "{}".
QJsonObject patchOf(const char* json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad patch in test table: %s", json);
    return document.object();
}

// A base that passes the strict tests and differs from the defaults where a patch may write.
PlaylistItemSettings strictBase()
{
    PlaylistItemSettings s;
    // IN below OUT lets a strict row change one point alone: outPointMs 5000 passes against 1000,
    // outPointMs 10 does not.
    s.inPointMs = 1000;
    s.outPointMs = 9000;
    // Both halves are set so that a patch writing one of them shows whether the other survives.
    s.fadeIn = {true, 500};
    // With a target in the base, endMode goto passes the strict test by itself; rows that want the
    // refusal clear the target with null.
    s.gotoTargetItemId = 4;
    // The patch has no key for channel trims, so trim3=-10 in a result shows that the base was
    // carried over. Index 2 prints as trim3.
    s.channelTrimTenthsDb[2] = -10;
    return s;
}

} // namespace

// The patch() table covers both functions with a fresh output and a base that passes the strict
// tests. The other slots take what the table cannot express: an output that already holds values,
// a null output, and a base that fails the strict tests before any key is applied.
class TestClipSettingsPatch : public QObject {
    Q_OBJECT

private slots:
    void patch_data();
    void patch();
    void failureLeavesOutputAndBase();
    void missingOutput();
    void emptyPatchOnBrokenBase();
};

// Each row: the patch, strict or not, and either the settings it yields (as the recorder's
// description, against strictBase()) or the message it fails with.
void TestClipSettingsPatch::patch_data()
{
    // Rows stream their values in this column order, and QFETCH in patch() must name the same
    // types.
    QTest::addColumn<QJsonObject>("patch");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<QString>("result");  // description on success
    QTest::addColumn<QString>("error");   // message on failure; empty on success

    const QString base = plovis::test::describeItemSettings(strictBase());
    // Chained arg() calls fill the lowest-numbered marker first: the key, then the lowest and the
    // highest value.
    const QString range = QStringLiteral("%1 must be an integer from %2 to %3.");
    // The empty error string is what marks a row as a success for patch().
    const auto ok = [&](const char* name, const char* json, bool strict, const QString& result) {
        QTest::newRow(name) << patchOf(json) << strict << result << QString();
    };
    // The result stays empty because patch() checks the output of a refused row against default
    // settings instead.
    const auto fail = [&](const char* name, const char* json, bool strict, const QString& error) {
        QTest::newRow(name) << patchOf(json) << strict << QString() << error;
    };
    // The description lists fields that differ from the defaults, in declaration order.
    const auto with = [](const char* fields) {
        // Fits rows that leave IN and OUT alone. The caller spells out the remaining fields,
        // including those inherited from strictBase().
        return QStringLiteral("{inPointMs=1000,outPointMs=9000,%1}").arg(QLatin1String(fields));
    };

    ok("empty", "{}", true, base);
    ok("in point", R"({"inPointMs": 2000})", true,
       "{inPointMs=2000,outPointMs=9000,fadeIn=on/500,gotoTargetItemId=4,trim3=-10}");
    // Non-strict, because an IN this large lies beyond OUT 9000 and the strict form would refuse
    // the pair.
    ok("in point 2^53-1 non-strict", R"({"inPointMs": 9007199254740991})", false,
       "{inPointMs=9007199254740991,outPointMs=9000,fadeIn=on/500,gotoTargetItemId=4,trim3=-10}");
    // One above the limit. Up to 2^53-1 a JSON number read as a double still stands for exactly
    // one integer; 2^53+1 would already round to this value.
    fail("in point 2^53", R"({"inPointMs": 9007199254740992})", false,
         range.arg("inPointMs").arg(0).arg(9007199254740991));
    fail("in point null", R"({"inPointMs": null})", false, range.arg("inPointMs").arg(0).arg(9007199254740991));
    fail("in point -1", R"({"inPointMs": -1})", false, range.arg("inPointMs").arg(0).arg(9007199254740991));
    fail("in point text", R"({"inPointMs": "5"})", false, range.arg("inPointMs").arg(0).arg(9007199254740991));
    fail("in point fraction", R"({"inPointMs": 1.5})", false, range.arg("inPointMs").arg(0).arg(9007199254740991));
    // null removes OUT, and without an OUT there is nothing to compare with IN, so the strict form
    // accepts it. For inPointMs null is refused.
    ok("out point null", R"({"outPointMs": null})", true,
       "{inPointMs=1000,fadeIn=on/500,gotoTargetItemId=4,trim3=-10}");
    ok("out point", R"({"outPointMs": 5000})", true,
       "{inPointMs=1000,outPointMs=5000,fadeIn=on/500,gotoTargetItemId=4,trim3=-10}");
    // Far beyond any 64-bit integer, yet it must get the ordinary range message.
    fail("out point huge", R"({"outPointMs": 1e300})", false, range.arg("outPointMs").arg(0).arg(9007199254740991));
    // Equal points fail, since OUT has to be greater than IN. The next two rows show that the
    // non-strict form checks each point's own range but not their order: it takes even OUT 10 with
    // IN 8000.
    fail("out equal to in strict", R"({"inPointMs": 5000, "outPointMs": 5000})", true,
         QStringLiteral("OUT must be after IN."));
    ok("out equal to in non-strict", R"({"inPointMs": 5000, "outPointMs": 5000})", false,
       "{inPointMs=5000,outPointMs=5000,fadeIn=on/500,gotoTargetItemId=4,trim3=-10}");
    ok("out before in non-strict", R"({"inPointMs": 8000, "outPointMs": 10})", false,
       "{inPointMs=8000,outPointMs=10,fadeIn=on/500,gotoTargetItemId=4,trim3=-10}");
    ok("start play", R"({"startMode": "play"})", true, with("startMode=play,fadeIn=on/500,gotoTargetItemId=4,trim3=-10"));
    fail("start capital", R"({"startMode": "Play"})", false, QStringLiteral("startMode must be pause or play."));
    fail("start number", R"({"startMode": 1})", false, QStringLiteral("startMode must be pause or play."));
    ok("end stop", R"({"endMode": "stop"})", true, with("endMode=stop,fadeIn=on/500,gotoTargetItemId=4,trim3=-10"));
    ok("end goto with target", R"({"endMode": "goto"})", true, with("endMode=goto,fadeIn=on/500,gotoTargetItemId=4,trim3=-10"));
    // The strict test judges the merged settings: the base's target 4 no longer counts once the
    // same patch clears it.
    fail("end goto target cleared", R"({"endMode": "goto", "gotoTargetItemId": null})", true,
         QStringLiteral("GOTO requires a target clip."));
    ok("end goto target cleared non-strict", R"({"endMode": "goto", "gotoTargetItemId": null})", false,
       with("endMode=goto,fadeIn=on/500,trim3=-10"));
    fail("end unknown", R"({"endMode": "loop"})", false, QStringLiteral("Unsupported endMode."));
    fail("end number", R"({"endMode": 2})", false, QStringLiteral("Unsupported endMode."));
    // The description prints this mode as its number: next is 2 here, goto is 3 further down.
    ok("repeat end next", R"({"repeatEndMode": "next"})", true,
       with("fadeIn=on/500,gotoTargetItemId=4,repeatEndMode=2,trim3=-10"));
    fail("repeat end repeat", R"({"repeatEndMode": "repeat"})", false, QStringLiteral("Unsupported repeatEndMode."));
    ok("repeat count 9999", R"({"repeatCount": 9999})", true,
       with("fadeIn=on/500,gotoTargetItemId=4,repeatCount=9999,trim3=-10"));
    fail("repeat count 0", R"({"repeatCount": 0})", false, range.arg("repeatCount").arg(1).arg(9999));
    fail("repeat count 10000", R"({"repeatCount": 10000})", false, range.arg("repeatCount").arg(1).arg(9999));
    // strictBase() sets no repeat count, so null leaves the description as it was. The number 0 is
    // no substitute for null; it is refused as out of range.
    ok("repeat count null", R"({"repeatCount": null})", true, base);
    // A finite count means the repeat end mode will be reached, so goto there needs a target just
    // as endMode goto does. Without a count, as in the next row, the strict form asks for no
    // target.
    fail("repeat goto without target", R"({"endMode": "repeat", "repeatCount": 3, "repeatEndMode": "goto", "gotoTargetItemId": null})",
         true, QStringLiteral("GOTO requires a target clip."));
    ok("repeat goto without count", R"({"endMode": "repeat", "repeatCount": null, "repeatEndMode": "goto", "gotoTargetItemId": null})",
       true, with("endMode=repeat,fadeIn=on/500,repeatEndMode=3,trim3=-10"));
    // Accepted without knowing whether clip 77 exists: the patch functions are given no playlist
    // to look it up in.
    ok("goto target", R"({"gotoTargetItemId": "77"})", true, with("fadeIn=on/500,gotoTargetItemId=77,trim3=-10"));
    fail("goto target 0", R"({"gotoTargetItemId": "0"})", false,
         QStringLiteral("gotoTargetItemId must be an integer ID string."));
    fail("goto target number", R"({"gotoTargetItemId": 77})", false,
         QStringLiteral("gotoTargetItemId must be an integer ID string."));
    // Refused although the digits would parse to 77.
    fail("goto target leading zero", R"({"gotoTargetItemId": "077"})", false,
         QStringLiteral("gotoTargetItemId must be an integer ID string."));
    ok("fade empty object", R"({"fadeIn": {}})", true, base);
    // A fade merges key by key, so switching it off leaves the 500 ms in place.
    ok("fade off keeps duration", R"({"fadeIn": {"enabled": false}})", true,
       with("fadeIn=off/500,gotoTargetItemId=4,trim3=-10"));
    ok("fade out both", R"({"fadeOut": {"enabled": true, "durationMs": 60000}})", true,
       with("fadeIn=on/500,fadeOut=on/60000,gotoTargetItemId=4,trim3=-10"));
    // 100 is the lowest duration allowed. Setting a duration does not switch the crossfade on,
    // hence off/100.
    ok("crossfade 100", R"({"endCrossfade": {"durationMs": 100}})", true,
       with("fadeIn=on/500,endCrossfade=off/100,gotoTargetItemId=4,trim3=-10"));
    fail("fade not an object", R"({"fadeIn": true})", false, QStringLiteral("fadeIn must be an object."));
    fail("fade array", R"({"fadeOut": []})", false, QStringLiteral("fadeOut must be an object."));
    fail("fade duration 50", R"({"fadeIn": {"durationMs": 50}})", false,
         range.arg("fadeIn.durationMs").arg(100).arg(60000));
    fail("crossfade duration 60001", R"({"endCrossfade": {"durationMs": 60001}})", false,
         range.arg("endCrossfade.durationMs").arg(100).arg(60000));
    fail("fade enabled number", R"({"fadeOut": {"enabled": 1}})", false,
         QStringLiteral("fadeOut.enabled must be boolean."));
    fail("fade unknown inner key", R"({"fadeIn": {"curve": "linear"}})", false,
         QStringLiteral("Unknown setting fadeIn.curve."));
    // Inner keys go in text order too: "durationMs" before "enabled" before "zeta".
    fail("fade inner order", R"({"fadeIn": {"zeta": 1, "enabled": 3, "durationMs": 5}})", false,
         range.arg("fadeIn.durationMs").arg(100).arg(60000));
    ok("volume -960", R"({"nominalVolumeTenthsDb": -960})", true,
       with("fadeIn=on/500,gotoTargetItemId=4,nominalVolumeTenthsDb=-960,trim3=-10"));
    fail("volume 61", R"({"nominalVolumeTenthsDb": 61})", false, range.arg("nominalVolumeTenthsDb").arg(-960).arg(60));
    // Inside the range, but a fraction is refused rather than rounded.
    fail("volume 6.5", R"({"nominalVolumeTenthsDb": 6.5})", false, range.arg("nominalVolumeTenthsDb").arg(-960).arg(60));
    ok("delay 6", R"({"nominalAudioDelayFrames": 6})", true,
       with("fadeIn=on/500,gotoTargetItemId=4,nominalAudioDelayFrames=6,trim3=-10"));
    fail("delay 7", R"({"nominalAudioDelayFrames": 7})", false, range.arg("nominalAudioDelayFrames").arg(0).arg(6));
    // These three keys are recognised but have no effect: a text, a null and a number all pass,
    // even in the strict form, and the base comes back unchanged.
    ok("equaliser keys ignored", R"({"nominalEqLowTenthsDb": "loud", "nominalEqMidTenthsDb": null, "nominalEqHighTenthsDb": 5})",
       true, base);
    fail("aspect mode refused", R"({"aspectMode": "fill"})", false, QStringLiteral("Unknown clip setting: aspectMode."));
    // The trims are a field of the settings, as strictBase() shows, but not a patch key, so they
    // get the same message as an invented name.
    fail("trims refused", R"({"channelTrimTenthsDb": []})", false, QStringLiteral("Unknown clip setting: channelTrimTenthsDb."));
    fail("mask refused", R"({"audioChannelMask": 3})", false, QStringLiteral("Unknown clip setting: audioChannelMask."));
    fail("row start refused", R"({"rowStartMs": 0})", false, QStringLiteral("Unknown clip setting: rowStartMs."));
    fail("key case matters", R"({"InPointMs": 0})", false, QStringLiteral("Unknown clip setting: InPointMs."));
    // Precedence: keys are taken in ascending text order and the first refusal wins.
    fail("endMode before startMode", R"({"startMode": "x", "endMode": "y"})", false,
         QStringLiteral("Unsupported endMode."));
    fail("unknown key sorts first", R"({"startMode": "x", "aaa": 1})", false, QStringLiteral("Unknown clip setting: aaa."));
    fail("upper case sorts before lower", R"({"fadeIn": 1, "Zed": 1})", false, QStringLiteral("Unknown clip setting: Zed."));
    // OUT 10 also lies before IN 1000, but the strict tests run after the keys have been taken, so
    // the startMode refusal is the one reported.
    fail("key refusal before strict test", R"({"outPointMs": 10, "startMode": "x"})", true,
         QStringLiteral("startMode must be pause or play."));
    // This patch breaks both final tests, so the message shows which of them runs first.
    fail("out before in before goto", R"({"outPointMs": 10, "endMode": "goto", "gotoTargetItemId": null})", true,
         QStringLiteral("OUT must be after IN."));
}

void TestClipSettingsPatch::patch()
{
    QFETCH(QJsonObject, patch);
    QFETCH(bool, strict);
    QFETCH(QString, result);
    QFETCH(QString, error);

    const PlaylistItemSettings base = strictBase();
    // Left at the defaults, which differ from strictBase(), so that a refused patch can be shown
    // to have written nothing.
    PlaylistItemSettings output;
    // The leftover text proves that a success clears the message and that a failure replaces it.
    QString message = QStringLiteral("stale");
    const bool accepted = strict ? applyClipSettingsPatchStrict(base, patch, &output, &message)
                                 : mergeClipSettingsPatch(base, patch, &output, &message, false);
    // Compared ahead of the return value, so an unexpected outcome prints the message that
    // explains it.
    QCOMPARE(message, error);
    QCOMPARE(accepted, error.isEmpty());
    QVERIFY(base == strictBase());
    if (accepted)
        QCOMPARE(plovis::test::describeItemSettings(output), result);
    else
        QVERIFY(output == PlaylistItemSettings{});
}

void TestClipSettingsPatch::failureLeavesOutputAndBase()
{
    const PlaylistItemSettings base = strictBase();
    PlaylistItemSettings output = strictBase();
    // Makes the output differ from both the base and the defaults, so a reset or a copy of the
    // base would be noticed.
    output.repeatCount = 12;
    const PlaylistItemSettings before = output;
    // The first key applies to the working copy before the second fails: none of it may leak.
    QVERIFY(!mergeClipSettingsPatch(base, patchOf(R"({"endMode": "stop", "startMode": 3})"), &output,
                                    nullptr, false));
    QVERIFY(output == before);
    QVERIFY(base == strictBase());
}

// Both forms must refuse a null output with a message, even for an empty patch that has nothing to
// write.
void TestClipSettingsPatch::missingOutput()
{
    QString error;
    QVERIFY(!applyClipSettingsPatchStrict(strictBase(), QJsonObject(), nullptr, &error));
    QCOMPARE(error, QStringLiteral("No settings output was supplied."));
    // Cleared so that the second comparison cannot pass on the first call's text.
    error.clear();
    QVERIFY(!mergeClipSettingsPatch(strictBase(), QJsonObject(), nullptr, &error, false));
    QCOMPARE(error, QStringLiteral("No settings output was supplied."));
}

// The strict tests look at the whole merged result, not just at what the patch touched. A base
// already in goto without a target therefore fails with an empty patch, while the non-strict form
// hands it through unchanged.
void TestClipSettingsPatch::emptyPatchOnBrokenBase()
{
    PlaylistItemSettings base;
    base.endMode = PlaylistEndMode::Goto;  // no target
    PlaylistItemSettings output;
    QString error;
    QVERIFY(!applyClipSettingsPatchStrict(base, QJsonObject(), &output, &error));
    QCOMPARE(error, QStringLiteral("GOTO requires a target clip."));
    QVERIFY(mergeClipSettingsPatch(base, QJsonObject(), &output, &error, false));
    // The message of the strict call was still in this string, so the successful merge had to
    // clear it.
    QVERIFY(error.isEmpty());
    QVERIFY(output == base);
}

// The Q_OBJECT class is defined in this .cpp, so moc's output has to be included after it for the
// program to link.
PLOVIS_TEST_GUILESS_MAIN(TestClipSettingsPatch)
#include "tst_clipsettingspatch.moc"
