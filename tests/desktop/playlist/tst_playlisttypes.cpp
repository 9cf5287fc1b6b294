// Playlist records and enumerations: defaults, text forms, the settings validity rule at its
// boundaries, equality and meta-type transport.

#include "playlist/playlisttypes.h"
#include "playlist/uuidtext.h"

#include "support/testmain.h"

#include <QObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using SettingsEdit = std::function<void(PlaylistItemSettings&)>;

// Emits settings through a queued connection, which needs the type by name.
class SettingsSender : public QObject {
    Q_OBJECT
signals:
    // The settings travel by value. A queued delivery holds its own copy until the event loop
    // hands it over, so the sender's object may change or go away in between.
    void settingsSent(PlaylistItemSettings settings);
    // The signal spy finds this signal by the text of its signature, so the parameter type here
    // and the text inside SIGNAL() have to agree.
    void endModeSent(PlaylistEndMode mode);
};

} // namespace

// Lets a std::function travel through the QVariant-like storage of Qt Test tables. It has to stand
// at global scope and before the first addColumn or QFETCH that uses SettingsEdit.
Q_DECLARE_METATYPE(SettingsEdit)

class TestPlaylistTypes : public QObject {
    Q_OBJECT

private slots:
    void defaultItemAndSettings();
    void defaultInfoAndDocument();
    void enumerationValues();
    // Qt Test pairs a slot with the one of the same name plus _data: the data slot builds the
    // table, then the test runs once per row. Rename both together, or QFETCH finds no table.
    void names_data();
    void names();
    void namesOutsideTheTable();
    void parseRefusesOtherTexts_data();
    void parseRefusesOtherTexts();
    void validity_data();
    void validity();
    void equalityComparesEveryField_data();
    void equalityComparesEveryField();
    void metaTypesHaveTheirNames_data();
    void metaTypesHaveTheirNames();
    void settingsPassQueuedConnection();
    void enumerationInVariant();
};

void TestPlaylistTypes::defaultItemAndSettings()
{
    // A const object without an initializer compiles only if the type has a user-provided
    // constructor or gives its members defaults, so this line also guards against uninitialized
    // numbers.
    const PlaylistItem item;
    QCOMPARE(item.id, 0u);
    QCOMPARE(item.row, 0);
    QCOMPARE(item.playlistNumber, 0);
    QVERIFY(item.filePath.isEmpty());
    QVERIFY(item.displayName.isEmpty());
    QCOMPARE(item.sourceType, PlaylistSourceType::File);
    QCOMPARE(item.mediaType, PlaylistMediaType::Unknown);
    QCOMPARE(item.color, PlaylistItemColor::Default);
    QVERIFY(!item.separatorBelow);
    QCOMPARE(item.rowItem, 0u);

    const PlaylistItemSettings& s = item.settings;
    QCOMPARE(s.inPointMs, 0);
    QVERIFY(!s.outPointMs.has_value());
    QCOMPARE(s.startMode, PlaylistStartMode::Pause);
    // The default is Pause, which is 1 in this enumeration, while Stop is 0. Zero-filling the
    // settings would therefore not give the defaults; the same holds for repeatEndMode below.
    QCOMPARE(s.endMode, PlaylistEndMode::Pause);
    // A disabled fade still carries 1000 ms, because the validity rule checks durations whether or
    // not the fade is enabled. A default of 0 would make fresh settings invalid.
    for (const PlaylistFadeSettings& fade : {s.fadeIn, s.fadeOut, s.endCrossfade}) {
        QVERIFY(!fade.enabled);
        QCOMPARE(fade.durationMs, 1000);
    }
    QCOMPARE(s.gotoTargetItemId, 0u);
    QCOMPARE(s.repeatCount, 0);
    QCOMPARE(s.repeatEndMode, PlaylistRepeatEndMode::Pause);
    QCOMPARE(s.nominalVolumeTenthsDb, 0);
    QCOMPARE(s.nominalAudioDelayFrames, 0);
    // QCOMPARE wants both sides to have the same type, hence the size_t. Sixteen trims match the
    // highest accepted channel mask, 65535, which has 16 bits set.
    QCOMPARE(s.channelTrimTenthsDb.size(), size_t(16));
    for (qint32 trim : s.channelTrimTenthsDb)
        QCOMPARE(trim, 0);
    QCOMPARE(s.audioChannelMask, -1);
    QCOMPARE(s.aspectMode, PlaylistAspectMode::Fit);
    // An empty optional means that no position was set, which is distinct from position 0; the
    // equality test relies on that difference.
    QVERIFY(!s.thumbnailPositionMs.has_value());
    QVERIFY(!s.showStartMs.has_value());
    QVERIFY(!s.showEndMs.has_value());
    QCOMPARE(s.rowTiming, PlaylistRowTiming::Once);
    QCOMPARE(s.rowStartMs, 0);
    QCOMPARE(s.rowLength, PlaylistRowLength::Longest);
    // The validity table starts each row from the defaults and applies one edit. Only because the
    // defaults pass can a refusal there be blamed on the edit.
    QVERIFY(isValidItemSettings(s));
}

void TestPlaylistTypes::defaultInfoAndDocument()
{
    const PlaylistInfo info;
    QCOMPARE(info.number, 0);
    QVERIFY(info.name.isEmpty());
    QVERIFY(!info.manualCrossfadeEnabled);
    QVERIFY(!info.library);
    QCOMPARE(info.auxOutput, 0);

    // Two documents are built to show that the id is generated for each new one rather than being
    // a shared constant.
    const PlaylistDocument first;
    const PlaylistDocument second;
    QVERIFY(first.playlists.isEmpty());
    QVERIFY(first.items.isEmpty());
    QVERIFY(first.macros.isEmpty());
    // The active number is 1 although the list of playlists is empty, so a lookup of the active
    // playlist in a new document finds nothing.
    QCOMPARE(first.activePlaylistNumber, 1);
    QCOMPARE(first.manualCrossfadeDurationMs, 1000);
    // Numbering begins at 1, so the first id on offer differs from the 0 that a default item and a
    // default goto target carry.
    QCOMPARE(first.nextItemId, 1u);
    // 32 hexadecimal digits and 4 hyphens make 36 characters. The form with braces would have 38.
    QCOMPARE(first.documentId.size(), 36);
    QVERIFY(isValidUuidText(first.documentId));
    QVERIFY(!first.documentId.startsWith(QLatin1Char('{')));
    QVERIFY(first.documentId != second.documentId);
    // Both documents hold defaults apart from their ids, so this inequality shows that the id
    // takes part in the comparison.
    QVERIFY(!(first == second));
    // Copying keeps the id; only default construction makes a new one. Otherwise a copy would
    // never equal its source.
    PlaylistDocument copy = first;
    QVERIFY(copy == first);
}

void TestPlaylistTypes::enumerationValues()
{
    // Checked at compile time: changing the underlying type of one of these enumerations to
    // another size stops the build instead of failing a run.
    static_assert(sizeof(PlaylistStartMode) == 4 && sizeof(PlaylistEndMode) == 4
                  && sizeof(PlaylistRepeatEndMode) == 4 && sizeof(PlaylistItemColor) == 4
                  && sizeof(PlaylistMediaType) == 4 && sizeof(PlaylistSourceType) == 4
                  && sizeof(PlaylistAspectMode) == 4 && sizeof(PlaylistRowTiming) == 4
                  && sizeof(PlaylistRowLength) == 4 && sizeof(PlaylistCueState) == 4);
    // The numbers are pinned, not just the names, so inserting or reordering enumerators shows up
    // here. The rows of names_data depend on the same numbers.
    QCOMPARE(int(PlaylistStartMode::Play), 1);
    QCOMPARE(int(PlaylistEndMode::Goto), 4);
    // Repeat end modes have their own numbering: Next is 2 here, 3 as an End Mode.
    QCOMPARE(int(PlaylistRepeatEndMode::Next), 2);
    // Goto is 3 here but 4 as an End Mode. A direct cast between the two types would turn this
    // Goto into End Mode Next, so convert by name and not by number.
    QCOMPARE(int(PlaylistRepeatEndMode::Goto), 3);
    QCOMPARE(int(PlaylistEndMode::Next), 3);
    QCOMPARE(int(PlaylistItemColor::Green), 4);
    QCOMPARE(int(PlaylistMediaType::StillImage), 3);
    QCOMPARE(int(PlaylistAspectMode::Fill), 2);
    QCOMPARE(int(PlaylistRowTiming::Repeat), 1);
    QCOMPARE(int(PlaylistRowLength::Out1), 1);
    QCOMPARE(int(PlaylistCueState::Failed), 4);
    QCOMPARE(int(ItemAnalysisStage::Analyzing), 1);
}

// Each row: a kind, the value, its text form. One table drives name and parse both ways.
void TestPlaylistTypes::names_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    // Builds the row tag from kind and number, for example "end 3", so a failure names the exact
    // enumerator and tags stay unique across kinds.
    const auto row = [](const char* kind, int value, const char* text) {
        QTest::addRow("%s %d", kind, value) << QString::fromLatin1(kind) << value << QString::fromLatin1(text);
    };
    row("start", 0, "pause");
    row("start", 1, "play");
    row("end", 0, "stop");
    row("end", 1, "pause");
    row("end", 2, "repeat");
    row("end", 3, "next");
    row("end", 4, "goto");
    // This list has no "repeat" entry, which is why "next" and "goto" sit one number lower than in
    // the "end" rows.
    row("repeatEnd", 0, "stop");
    row("repeatEnd", 1, "pause");
    row("repeatEnd", 2, "next");
    row("repeatEnd", 3, "goto");
    row("color", 0, "default");
    row("color", 1, "red");
    row("color", 2, "yellow");
    row("color", 3, "blue");
    row("color", 4, "green");
    row("media", 0, "unknown");
    row("media", 1, "video");
    row("media", 2, "audio");
    row("media", 3, "stillImage");
    row("source", 0, "file");
    row("aspect", 0, "fit");
    row("aspect", 1, "stretch");
    row("aspect", 2, "fill");
}

namespace {

// Name of `value` and the parse of `text` for one enumeration kind; parsed is -1 on refusal.
struct NameAndParse {
    QString name;
    // Starts as refusal. A successful parse replaces it with the enumerator's number, and -2 marks
    // a parse that returned false but still wrote to its output.
    int parsed = -1;
};

// Enum is deduced from both function pointers, so a name function and a parse function of
// different enumerations do not compile together. For "end", 3, "next" the name becomes "next",
// the parse overwrites the -7 with 3, and parsed is 3.
template <typename Enum>
NameAndParse nameAndParse(int value, const QString& text, QString (*name)(Enum),
                          bool (*parse)(const QString&, Enum&))
{
    NameAndParse result;
    result.name = name(static_cast<Enum>(value));
    // -7 belongs to no row of the tables, so any write by the parser is noticeable. A parser that
    // returns true without writing yields -7 and fails the comparison too.
    Enum out = static_cast<Enum>(-7);
    if (parse(text, out))
        result.parsed = static_cast<int>(out);
    else if (static_cast<int>(out) != -7)
        result.parsed = -2;  // a refused parse must leave its output alone
    return result;
}

// Turns the kind text of a table row into the matching pair of functions, since a test table
// cannot easily carry functions of differing types in one column.
NameAndParse nameAndParseOf(const QString& kind, int value, const QString& text)
{
    if (kind == u"start")
        return nameAndParse(value, text, &startModeName, &parseStartMode);
    if (kind == u"end")
        return nameAndParse(value, text, &endModeName, &parseEndMode);
    if (kind == u"repeatEnd")
        return nameAndParse(value, text, &repeatEndModeName, &parseRepeatEndMode);
    if (kind == u"color")
        return nameAndParse(value, text, &itemColorName, &parseItemColor);
    if (kind == u"media")
        return nameAndParse(value, text, &mediaTypeName, &parseMediaType);
    if (kind == u"source")
        return nameAndParse(value, text, &sourceTypeName, &parseSourceType);
    // Takes "aspect" and whatever matched no branch above, so a new kind needs its own branch
    // before this line.
    return nameAndParse(value, text, &aspectModeName, &parseAspectMode);
}

} // namespace

void TestPlaylistTypes::names()
{
    QFETCH(QString, kind);
    QFETCH(int, value);
    QFETCH(QString, text);
    // One call covers both directions: value to text and text to value. A row passes only if the
    // two functions agree with the table and so with each other.
    const NameAndParse result = nameAndParseOf(kind, value, text);
    QCOMPARE(result.name, text);
    QCOMPARE(result.parsed, value);
}

void TestPlaylistTypes::namesOutsideTheTable()
{
    // 5 is one past the last End Mode, and -1 lies below the first. Unknown numbers give an empty
    // text, so a name function needs a bound on both sides.
    QCOMPARE(endModeName(static_cast<PlaylistEndMode>(5)), QString());
    QCOMPARE(endModeName(static_cast<PlaylistEndMode>(-1)), QString());
    QCOMPARE(startModeName(static_cast<PlaylistStartMode>(2)), QString());
    QCOMPARE(itemColorName(static_cast<PlaylistItemColor>(5)), QString());
    QCOMPARE(mediaTypeName(static_cast<PlaylistMediaType>(4)), QString());
    QCOMPARE(sourceTypeName(static_cast<PlaylistSourceType>(1)), QString());
    QCOMPARE(aspectModeName(static_cast<PlaylistAspectMode>(3)), QString());
    // The repeat end mode reads every unknown value as the default.
    QCOMPARE(repeatEndModeName(static_cast<PlaylistRepeatEndMode>(7)), QStringLiteral("pause"));
    QCOMPARE(repeatEndModeName(static_cast<PlaylistRepeatEndMode>(-1)), QStringLiteral("pause"));
}

void TestPlaylistTypes::parseRefusesOtherTexts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("capital end mode") << "end" << "Pause";
    // The empty text is what endModeName gives for an unknown value such as 5, so that result
    // cannot be parsed back into a mode.
    QTest::newRow("empty") << "end" << "";
    QTest::newRow("trailing blank") << "start" << "play ";
    // "repeat" is a good End Mode text. It is refused here because the two enumerations have
    // separate lists of names.
    QTest::newRow("repeat is no repeat end mode") << "repeatEnd" << "repeat";
    // 1 is the number of red, but the parsers accept names only.
    QTest::newRow("number text") << "color" << "1";
    QTest::newRow("still image case") << "media" << "stillimage";
    QTest::newRow("upper case source") << "source" << "FILE";
    QTest::newRow("unknown aspect") << "aspect" << "crop";
}

void TestPlaylistTypes::parseRefusesOtherTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    // The 0 only feeds the name function, whose result is ignored here. Expecting exactly -1
    // demands both a refusal and an untouched output, as -2 would fail.
    QCOMPARE(nameAndParseOf(kind, 0, text).parsed, -1);
}

void TestPlaylistTypes::validity_data()
{
    QTest::addColumn<SettingsEdit>("edit");
    QTest::addColumn<bool>("valid");
    // Taking a SettingsEdit converts each lambda to the column's type. A lambda streamed directly
    // would have its own type and not match the column.
    const auto row = [](const char* name, SettingsEdit edit, bool valid) {
        QTest::newRow(name) << edit << valid;
    };
    row("defaults", [](PlaylistItemSettings&) {}, true);
    // The out point has to be strictly later than the in point: 500 and 500 are refused, while the
    // next row passes with 1 against the default in point 0.
    row("out equal to in", [](PlaylistItemSettings& s) { s.inPointMs = 500; s.outPointMs = 500; }, false);
    row("out 1 after in 0", [](PlaylistItemSettings& s) { s.outPointMs = 1; }, true);
    row("out 0 with in 0", [](PlaylistItemSettings& s) { s.outPointMs = 0; }, false);
    row("in -1", [](PlaylistItemSettings& s) { s.inPointMs = -1; }, false);
    // Fade durations run from 100 to 60000 ms, both included. The limits hold for a disabled fade
    // as well, as this row never enables it.
    row("disabled fade in 99", [](PlaylistItemSettings& s) { s.fadeIn.durationMs = 99; }, false);
    row("fade in 100", [](PlaylistItemSettings& s) { s.fadeIn.durationMs = 100; }, true);
    row("fade out 60000", [](PlaylistItemSettings& s) { s.fadeOut.durationMs = 60000; }, true);
    row("fade out 60001", [](PlaylistItemSettings& s) { s.fadeOut.durationMs = 60001; }, false);
    row("crossfade 99 enabled", [](PlaylistItemSettings& s) {
        s.endCrossfade = {true, 99};
    }, false);
    row("crossfade 60001", [](PlaylistItemSettings& s) { s.endCrossfade.durationMs = 60001; }, false);
    // Trims are in tenths of a decibel, so the accepted range of -600 to 120 is -60.0 to +12.0 dB.
    row("trim -600", [](PlaylistItemSettings& s) { s.channelTrimTenthsDb[0] = -600; }, true);
    row("trim 120", [](PlaylistItemSettings& s) { s.channelTrimTenthsDb[15] = 120; }, true);
    row("trim -601", [](PlaylistItemSettings& s) { s.channelTrimTenthsDb[3] = -601; }, false);
    // Index 15 is the last element, so a check that stops short of the end of the array would
    // wrongly pass this row.
    row("trim 121 on channel 16", [](PlaylistItemSettings& s) { s.channelTrimTenthsDb[15] = 121; }, false);
    // -1 is the one negative mask allowed and is also the default. The upper limit 65535 is 2^16 -
    // 1, one bit for each of the 16 channels.
    row("mask -1", [](PlaylistItemSettings& s) { s.audioChannelMask = -1; }, true);
    row("mask 65535", [](PlaylistItemSettings& s) { s.audioChannelMask = 65535; }, true);
    row("mask -2", [](PlaylistItemSettings& s) { s.audioChannelMask = -2; }, false);
    row("mask 65536", [](PlaylistItemSettings& s) { s.audioChannelMask = 65536; }, false);
    row("repeat count 0", [](PlaylistItemSettings& s) { s.repeatCount = 0; }, true);
    row("repeat count 9999", [](PlaylistItemSettings& s) { s.repeatCount = 9999; }, true);
    row("repeat count 10000", [](PlaylistItemSettings& s) { s.repeatCount = 10000; }, false);
    row("repeat count -1", [](PlaylistItemSettings& s) { s.repeatCount = -1; }, false);
    // Again tenths of a decibel: -960 to 60 is -96.0 to +6.0 dB, a different range from that of
    // the trims.
    row("volume -960", [](PlaylistItemSettings& s) { s.nominalVolumeTenthsDb = -960; }, true);
    row("volume 60", [](PlaylistItemSettings& s) { s.nominalVolumeTenthsDb = 60; }, true);
    row("volume -961", [](PlaylistItemSettings& s) { s.nominalVolumeTenthsDb = -961; }, false);
    row("volume 61", [](PlaylistItemSettings& s) { s.nominalVolumeTenthsDb = 61; }, false);
    row("delay -1", [](PlaylistItemSettings& s) { s.nominalAudioDelayFrames = -1; }, false);
    row("delay 6", [](PlaylistItemSettings& s) { s.nominalAudioDelayFrames = 6; }, true);
    row("delay 7", [](PlaylistItemSettings& s) { s.nominalAudioDelayFrames = 7; }, false);
    row("repeat end mode 3", [](PlaylistItemSettings& s) {
        s.repeatEndMode = PlaylistRepeatEndMode::Goto;
    }, true);
    // The repeat end mode is checked even though the default End Mode is not Repeat. It thus
    // differs from endMode, where an unknown number passes further down.
    row("repeat end mode 4", [](PlaylistItemSettings& s) {
        s.repeatEndMode = static_cast<PlaylistRepeatEndMode>(4);
    }, false);
    row("repeat end mode -1", [](PlaylistItemSettings& s) {
        s.repeatEndMode = static_cast<PlaylistRepeatEndMode>(-1);
    }, false);
    row("aspect 2", [](PlaylistItemSettings& s) { s.aspectMode = PlaylistAspectMode::Fill; }, true);
    row("aspect 3", [](PlaylistItemSettings& s) { s.aspectMode = static_cast<PlaylistAspectMode>(3); }, false);
    // An empty position passes with the defaults, 0 passes as a real position, and only a negative
    // value is refused. The show times follow the same pattern for negative values.
    row("thumbnail 0", [](PlaylistItemSettings& s) { s.thumbnailPositionMs = 0; }, true);
    row("thumbnail -1", [](PlaylistItemSettings& s) { s.thumbnailPositionMs = -1; }, false);
    row("show start -1", [](PlaylistItemSettings& s) { s.showStartMs = -1; }, false);
    row("show end -1", [](PlaylistItemSettings& s) { s.showEndMs = -1; }, false);
    // Not part of the rule: ShowTime order, modes, targets and the MULTI row fields.
    row("show end before start", [](PlaylistItemSettings& s) { s.showStartMs = 900; s.showEndMs = 100; }, true);
    // Valid settings may therefore hold an End Mode without an enumerator, so code that switches
    // on endMode cannot lean on isValidItemSettings to exclude it.
    row("unknown end mode", [](PlaylistItemSettings& s) { s.endMode = static_cast<PlaylistEndMode>(9); }, true);
    // The target id stays at its default 0 here, so whether a goto leads anywhere has to be
    // decided elsewhere.
    row("goto without target", [](PlaylistItemSettings& s) { s.endMode = PlaylistEndMode::Goto; }, true);
    row("negative row start", [](PlaylistItemSettings& s) { s.rowStartMs = -5; }, true);
}

void TestPlaylistTypes::validity()
{
    QFETCH(SettingsEdit, edit);
    QFETCH(bool, valid);
    // A fresh object for each row keeps one edit from leaking into the next.
    PlaylistItemSettings settings;
    edit(settings);
    QCOMPARE(isValidItemSettings(settings), valid);
}

void TestPlaylistTypes::equalityComparesEveryField_data()
{
    QTest::addColumn<SettingsEdit>("edit");
    // An optional holding 0 differs from an empty one. Comparing with value_or(0) would treat them
    // as equal and fail this row.
    QTest::newRow("thumbnail empty versus 0") << SettingsEdit([](PlaylistItemSettings& s) { s.thumbnailPositionMs = 0; });
    QTest::newRow("out point") << SettingsEdit([](PlaylistItemSettings& s) { s.outPointMs = 10; });
    // The duration counts even while the fade is disabled, so two settings that would play alike
    // can still be unequal.
    QTest::newRow("disabled fade duration") << SettingsEdit([](PlaylistItemSettings& s) { s.fadeOut.durationMs = 2000; });
    QTest::newRow("fade enabled") << SettingsEdit([](PlaylistItemSettings& s) { s.endCrossfade.enabled = true; });
    QTest::newRow("last trim") << SettingsEdit([](PlaylistItemSettings& s) { s.channelTrimTenthsDb[15] = 1; });
    QTest::newRow("row length") << SettingsEdit([](PlaylistItemSettings& s) { s.rowLength = PlaylistRowLength::Out1; });
    QTest::newRow("row start") << SettingsEdit([](PlaylistItemSettings& s) { s.rowStartMs = 1; });
    QTest::newRow("goto target") << SettingsEdit([](PlaylistItemSettings& s) { s.gotoTargetItemId = 3; });
}

void TestPlaylistTypes::equalityComparesEveryField()
{
    QFETCH(SettingsEdit, edit);
    const PlaylistItemSettings base;
    PlaylistItemSettings changed;
    // Equality is confirmed before the edit, so the inequality afterwards can come only from the
    // edited field.
    QVERIFY(changed == base);
    edit(changed);
    QVERIFY(!(changed == base));
    QVERIFY(changed != base);
}

void TestPlaylistTypes::metaTypesHaveTheirNames_data()
{
    QTest::addColumn<QMetaType>("type");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("start") << QMetaType::fromType<PlaylistStartMode>() << QByteArray("PlaylistStartMode");
    QTest::newRow("end") << QMetaType::fromType<PlaylistEndMode>() << QByteArray("PlaylistEndMode");
    QTest::newRow("repeat end") << QMetaType::fromType<PlaylistRepeatEndMode>() << QByteArray("PlaylistRepeatEndMode");
    QTest::newRow("color") << QMetaType::fromType<PlaylistItemColor>() << QByteArray("PlaylistItemColor");
    QTest::newRow("media") << QMetaType::fromType<PlaylistMediaType>() << QByteArray("PlaylistMediaType");
    QTest::newRow("source") << QMetaType::fromType<PlaylistSourceType>() << QByteArray("PlaylistSourceType");
    QTest::newRow("aspect") << QMetaType::fromType<PlaylistAspectMode>() << QByteArray("PlaylistAspectMode");
    QTest::newRow("row timing") << QMetaType::fromType<PlaylistRowTiming>() << QByteArray("PlaylistRowTiming");
    QTest::newRow("row length") << QMetaType::fromType<PlaylistRowLength>() << QByteArray("PlaylistRowLength");
    QTest::newRow("settings") << QMetaType::fromType<PlaylistItemSettings>() << QByteArray("PlaylistItemSettings");
    QTest::newRow("item") << QMetaType::fromType<PlaylistItem>() << QByteArray("PlaylistItem");
    QTest::newRow("document") << QMetaType::fromType<PlaylistDocument>() << QByteArray("PlaylistDocument");
}

void TestPlaylistTypes::metaTypesHaveTheirNames()
{
    QFETCH(QMetaType, type);
    QFETCH(QByteArray, name);
    // The lookup by name finds only registered types, so this comes first. It runs again for each
    // row and must therefore tolerate repeated calls.
    registerPlaylistMetaTypes();
    // Wrapping the name in QByteArray compares the characters and not the pointer.
    QCOMPARE(QByteArray(type.name()), name);
    QCOMPARE(QMetaType::fromName(name), type);
}

void TestPlaylistTypes::settingsPassQueuedConnection()
{
    registerPlaylistMetaTypes();
    SettingsSender sender;
    QObject receiver;
    PlaylistItemSettings received;
    int deliveries = 0;
    // The receiver is the context object: the lambda runs in its thread, and destroying it drops
    // the connection. The captured locals are still alive at delivery because the wait happens
    // inside this function.
    connect(&sender, &SettingsSender::settingsSent, &receiver,
            [&](PlaylistItemSettings settings) { received = settings; ++deliveries; },
            Qt::QueuedConnection);
    PlaylistItemSettings sent;
    // The values differ from the defaults, so a field lost on the way would break the final
    // comparison. showStartMs is 0 on purpose, to tell a set zero from an empty optional.
    sent.outPointMs = 12000;
    sent.endMode = PlaylistEndMode::Repeat;
    sent.repeatCount = 3;
    sent.repeatEndMode = PlaylistRepeatEndMode::Goto;
    sent.gotoTargetItemId = 42;
    sent.channelTrimTenthsDb[15] = -30;
    sent.showStartMs = 0;
    emit sender.settingsSent(sent);
    QCOMPARE(deliveries, 0);  // queued: nothing until the event loop runs
    // Runs the event loop until the count reaches 1 or the time limit passes.
    QTRY_COMPARE(deliveries, 1);
    QVERIFY(received == sent);

    // Through the string-based form too, which looks the argument type up by name.
    QSignalSpy spy(&sender, SIGNAL(endModeSent(PlaylistEndMode)));
    // The spy is invalid if the signature text matches no signal, which would otherwise only show
    // as a missing emission.
    QVERIFY(spy.isValid());
    emit sender.endModeSent(PlaylistEndMode::Goto);
    // No wait is needed, because the spy records directly during the emit.
    QCOMPARE(spy.count(), 1);
    // The first index picks the emission, the second its argument, which the spy stores as a
    // QVariant.
    QCOMPARE(spy.at(0).at(0).value<PlaylistEndMode>(), PlaylistEndMode::Goto);
}

void TestPlaylistTypes::enumerationInVariant()
{
    const QVariant variant = QVariant::fromValue(PlaylistStartMode::Play);
    // The variant keeps the enumeration's own type instead of reducing it to int, so the receiving
    // side can tell a start mode from an end mode.
    QCOMPARE(variant.metaType(), QMetaType::fromType<PlaylistStartMode>());
    QVERIFY(variant.canConvert<PlaylistStartMode>());
    QCOMPARE(variant.value<PlaylistStartMode>(), PlaylistStartMode::Play);
    QCOMPARE(QVariant::fromValue(PlaylistEndMode::Goto).metaType().name(), "PlaylistEndMode");
}

// The moc output is included after this line because classes with Q_OBJECT are defined in this
// source file and not in a header.
PLOVIS_TEST_GUILESS_MAIN(TestPlaylistTypes)
#include "tst_playlisttypes.moc"
