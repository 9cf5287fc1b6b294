// The clip and playlist actions requested through ControllerOperations on a real model.

#include "playlistview/playlistitemoperations.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;


// Sends action requests through ControllerOperations and checks both the status that comes back
// and what happened to a real PlaylistModel. Tests that touch the model build a new Fixture, in
// which a PlaylistItemOperations object stands between the two: a request enters through execute
// or executeValue, and that object changes the model or refuses. A data table covers the argument
// checks. The other tests follow edits, the copied clip state, clips under analysis and the
// lifetime of the handling object. The metatype declarations here let both enums serve as QTest
// data columns.
Q_DECLARE_METATYPE(ControllerOperations::Action)
Q_DECLARE_METATYPE(ControllerOperations::Status)

namespace {

// The first three ids must stay consecutive: the fixture adds clips 1 to 3 with one call that
// names only the first id and a count of 3.
constexpr quint64 kPlainClip = 1;
constexpr quint64 kOnAirClip = 2;
constexpr quint64 kAnalysingClip = 3;
constexpr quint64 kOtherClip = 4;

// A clip id must arrive as a QVariant holding exactly qulonglong. The table below shows that the
// same number as int or qlonglong is answered with InvalidArguments, so the type is spelled out
// here.
QVariant clip(quint64 id)
{
    return QVariant::fromValue<qulonglong>(id);
}

// Playlists 1 and 2 (regular) and the library playlist (position 3); clips 1, 2 (ON AIR), 3
// (being analysed) in playlist 1 and clip 4 in playlist 2.
struct Fixture {
    Fixture()
        : model(plovis::test::newModelWithPlaylists(
              {plovis::test::testHeader(1), plovis::test::testHeader(2), plovis::test::testHeader(3, true)}, 1))
    {
        plovis::test::appendTestClips(*model, 1, kPlainClip, 3);
        plovis::test::appendTestClips(*model, 2, kOtherClip, 1);
        // Makes clip 3 the one whose copy, paste and start mode requests are refused, while its
        // display name can still be changed.
        PlaylistModelTestAccess::setAnalysisState(*model, kAnalysingClip, ItemAnalysisState{1, 200});
        // Clip 2 is ON AIR from the start, which lets the tests show that this alone does not lock
        // its settings: switching its fade out and pasting onto it both succeed.
        PlaylistModelTestAccess::setReferences(*model, kOnAirClip, 0, 0, 0);
        operations = std::make_unique<ControllerOperations>();
        items = std::make_unique<PlaylistItemOperations>(model.get(), operations.get(), nullptr);
    }

    // Returns a copy, so a test can edit the result freely and hand it back through
    // setItemSettings. The id must exist in the model, because the result of item() is
    // dereferenced at once.
    PlaylistItemSettings settingsOf(quint64 id) const { return model->item(id)->settings; }

    std::unique_ptr<PlaylistModel> model;
    std::unique_ptr<ControllerOperations> operations;
    // Declared last because members are destroyed in reverse order: this object goes first, while
    // the model and the operations it was given as raw pointers still exist.
    std::unique_ptr<PlaylistItemOperations> items;
};

} // namespace

class TestPlaylistItemOperations : public QObject
{
    Q_OBJECT

private slots:
    // The expected status tells at which stage a request stops. A wrong count, type or mode number
    // gives InvalidArguments, and well-formed arguments that are turned down later give Rejected.
    void requestsAreAnswered_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<Status>("expected");

        // The casts let a row carry a number that is not accepted as a mode while the QVariant
        // still has the enum's type. So start(2) and end(5) test the check of the value and not
        // that of the type.
        const auto start = [](int v) { return QVariant::fromValue(static_cast<PlaylistStartMode>(v)); };
        const auto end = [](int v) { return QVariant::fromValue(static_cast<PlaylistEndMode>(v)); };
        const auto colour = [](int v) { return QVariant::fromValue(static_cast<PlaylistItemColor>(v)); };
        const QVariant on = QVariant::fromValue(true);

        // Exact types.
        QTest::newRow("activate 2") << Action::ActivatePlaylist << QVariantList{2} << Status::Invoked;
        QTest::newRow("create") << Action::CreatePlaylist << QVariantList{} << Status::Invoked;
        QTest::newRow("copy state") << Action::CopyItemState << QVariantList{clip(kPlainClip)} << Status::Invoked;
        QTest::newRow("start play") << Action::SetItemStartMode << QVariantList{clip(kPlainClip), start(1)} << Status::Invoked;
        QTest::newRow("end next") << Action::SetItemEndMode << QVariantList{clip(kPlainClip), end(3)} << Status::Invoked;
        QTest::newRow("fade in") << Action::SetItemFadeInEnabled << QVariantList{clip(kPlainClip), on} << Status::Invoked;
        QTest::newRow("fade out") << Action::SetItemFadeOutEnabled << QVariantList{clip(kPlainClip), on} << Status::Invoked;
        QTest::newRow("crossfade") << Action::SetItemEndCrossfadeEnabled << QVariantList{clip(kPlainClip), on} << Status::Invoked;
        QTest::newRow("rename") << Action::RenamePlaylist << QVariantList{2, QStringLiteral(" B ")} << Status::Invoked;
        QTest::newRow("display name") << Action::SetItemDisplayName << QVariantList{clip(kPlainClip), QStringLiteral("x")} << Status::Invoked;
        QTest::newRow("colour") << Action::SetItemColor << QVariantList{clip(kPlainClip), colour(4)} << Status::Invoked;
        QTest::newRow("separator") << Action::SetItemSeparatorBelow << QVariantList{clip(kPlainClip), on} << Status::Invoked;
        // An empty playlist name is a valid request, unlike the display name made of blanks
        // further down, which is refused.
        QTest::newRow("rename empty") << Action::RenamePlaylist << QVariantList{1, QString()} << Status::Invoked;
        QTest::newRow("fade out ON AIR") << Action::SetItemFadeOutEnabled << QVariantList{clip(kOnAirClip), on} << Status::Invoked;

        // Wrong types and values.
        QTest::newRow("clip as int") << Action::SetItemColor << QVariantList{1, colour(1)} << Status::InvalidArguments;
        QTest::newRow("clip as qlonglong") << Action::CopyItemState << QVariantList{QVariant::fromValue<qlonglong>(1)} << Status::InvalidArguments;
        // A plain int does not stand in for the enum, although end() builds its value from just
        // such an int. The variant's own type has to match.
        QTest::newRow("enum as int") << Action::SetItemEndMode << QVariantList{clip(kPlainClip), 2} << Status::InvalidArguments;
        QTest::newRow("colour as int") << Action::SetItemColor << QVariantList{clip(kPlainClip), 1} << Status::InvalidArguments;
        QTest::newRow("start 2") << Action::SetItemStartMode << QVariantList{clip(kPlainClip), start(2)} << Status::InvalidArguments;
        QTest::newRow("end 5") << Action::SetItemEndMode << QVariantList{clip(kPlainClip), end(5)} << Status::InvalidArguments;
        QTest::newRow("create with value") << Action::CreatePlaylist << QVariantList{1} << Status::InvalidArguments;
        QTest::newRow("too few") << Action::SetItemSeparatorBelow << QVariantList{clip(kPlainClip)} << Status::InvalidArguments;

        // Refused by the handler or the model.
        QTest::newRow("end goto") << Action::SetItemEndMode << QVariantList{clip(kPlainClip), end(4)} << Status::Rejected;
        QTest::newRow("activate 0") << Action::ActivatePlaylist << QVariantList{0} << Status::Rejected;
        // The fixture has three playlists, so 4 is the first number past the end.
        QTest::newRow("activate past end") << Action::ActivatePlaylist << QVariantList{4} << Status::Rejected;
        QTest::newRow("activate library") << Action::ActivatePlaylist << QVariantList{3} << Status::Rejected;
        QTest::newRow("spaces name") << Action::SetItemDisplayName << QVariantList{clip(kPlainClip), QStringLiteral("   ")} << Status::Rejected;
        // A refused colour number is turned down later than a bad mode number: colour 7 gives
        // Rejected, where end mode 5 gives InvalidArguments.
        QTest::newRow("colour 7") << Action::SetItemColor << QVariantList{clip(kPlainClip), colour(7)} << Status::Rejected;
        // Depends on the new fixture made for each row. The copy requests in earlier rows leave
        // nothing behind that could be pasted here.
        QTest::newRow("paste before copy") << Action::PasteItemState << QVariantList{clip(kPlainClip)} << Status::Rejected;
        QTest::newRow("rename unknown") << Action::RenamePlaylist << QVariantList{9, QStringLiteral("x")} << Status::Rejected;
        QTest::newRow("unknown clip") << Action::SetItemSeparatorBelow << QVariantList{clip(99), on} << Status::Rejected;
        QTest::newRow("start of analysed clip") << Action::SetItemStartMode << QVariantList{clip(kAnalysingClip), start(1)} << Status::Rejected;
        // Belongs with the row above: analysis holds back the start mode of clip 3 but not its
        // display name.
        QTest::newRow("name of analysed clip") << Action::SetItemDisplayName << QVariantList{clip(kAnalysingClip), QStringLiteral("n")} << Status::Invoked;
    }

    void requestsAreAnswered()
    {
        QFETCH(Action, action);
        QFETCH(QVariantList, arguments);
        QFETCH(Status, expected);
        Fixture f;
        // CreatePlaylist is the one action here that may change the number of playlists, and only
        // when it is carried out: "create" goes from 3 to 4, while "create with value" stays at 3.
        const int playlistsBefore = f.model->playlists().size();
        QSignalSpy blocked(f.items.get(), &PlaylistItemOperations::actionBlocked);
        QCOMPARE(f.operations->execute(action, arguments).status, expected);
        // A refusal alone does not emit actionBlocked, not even for the start mode of the analysed
        // clip. In the tests below the signal comes from copy, paste and ensureItemReady.
        QCOMPARE(blocked.size(), 0);
        const int created = action == Action::CreatePlaylist && expected == Status::Invoked ? 1 : 0;
        QCOMPARE(f.model->playlists().size(), playlistsBefore + created);
    }

    void editsChangeTheModel()
    {
        Fixture f;
        QVERIFY(f.operations->executeValue(Action::ActivatePlaylist, 2) == Status::Invoked);
        QCOMPARE(f.model->activePlaylistNumber(), 2);
        QVERIFY(f.operations->executeValue(Action::CreatePlaylist) == Status::Invoked);
        // The new playlist becomes active at once, taking over from playlist 2 activated above.
        QCOMPARE(f.model->activePlaylistNumber(), 4);
        // Number and position are different things: playlist 4 takes position 3, which the library
        // playlist, number 3, held until now.
        QCOMPARE(f.model->playlistPosition(4), 3); // before the library playlist
        QVERIFY(f.operations->executeValue(Action::RenamePlaylist, 1, QString()) == Status::Invoked);
        QCOMPARE(f.model->playlistName(1), QString());
        QVERIFY(f.operations->executeValue(Action::SetItemEndMode, qulonglong(kPlainClip), PlaylistEndMode::Repeat)
                == Status::Invoked);
        QCOMPARE(f.settingsOf(kPlainClip).endMode, PlaylistEndMode::Repeat);
        QVERIFY(f.operations->executeValue(Action::SetItemEndCrossfadeEnabled, qulonglong(kPlainClip), true)
                == Status::Invoked);
        QVERIFY(f.settingsOf(kPlainClip).endCrossfade.enabled);
        // Crossfade and fade out are separate switches, so turning on the first must leave the
        // second off.
        QVERIFY(!f.settingsOf(kPlainClip).fadeOut.enabled);
        QVERIFY(f.operations->executeValue(Action::SetItemFadeOutEnabled, qulonglong(kOnAirClip), true)
                == Status::Invoked);
        QVERIFY(f.settingsOf(kOnAirClip).fadeOut.enabled);
    }

    // Copying carries the start mode, the end mode and the enabled switches of fade in, fade out
    // and crossfade. Durations and the nominal volume stay with the target. Source and target
    // differ in these on purpose of the check: a paste that carried them would turn the fade in
    // from 400 to 2500 ms and the volume from 20 to -35.
    void copyAndPasteCarryTheFiveFieldsOnly()
    {
        Fixture f;
        PlaylistItemSettings source = f.settingsOf(kPlainClip);
        source.startMode = PlaylistStartMode::Play;
        source.endMode = PlaylistEndMode::Next;
        source.fadeIn = {true, 2500};
        source.fadeOut = {false, 700};
        source.endCrossfade = {true, 3000};
        source.nominalVolumeTenthsDb = -35;
        QVERIFY(f.model->setItemSettings(kPlainClip, source));
        PlaylistItemSettings target = f.settingsOf(kOtherClip);
        target.fadeIn = {false, 400};
        target.fadeOut = {true, 900};
        target.nominalVolumeTenthsDb = 20;
        QVERIFY(f.model->setItemSettings(kOtherClip, target));

        QVERIFY(!f.items->hasCopiedState());
        QVERIFY(f.operations->executeValue(Action::CopyItemState, qulonglong(kPlainClip)) == Status::Invoked);
        QVERIFY(f.items->hasCopiedState());
        QVERIFY(f.operations->executeValue(Action::PasteItemState, qulonglong(kOtherClip)) == Status::Invoked);

        // Starts from the target and changes just the five carried fields. Comparing the whole
        // struct then also catches a field that was carried by mistake.
        PlaylistItemSettings expected = target;
        expected.startMode = PlaylistStartMode::Play;
        expected.endMode = PlaylistEndMode::Next;
        expected.fadeIn.enabled = true;
        expected.fadeOut.enabled = false;
        expected.endCrossfade.enabled = true;
        QCOMPARE(f.settingsOf(kOtherClip), expected);
        QCOMPARE(f.settingsOf(kOtherClip).fadeIn.durationMs, qint64(400));

        // Pasting again onto the same clip changes nothing and still answers Invoked.
        QSignalSpy changed(f.model.get(), &PlaylistModel::itemChanged);
        QVERIFY(f.operations->executeValue(Action::PasteItemState, qulonglong(kOtherClip)) == Status::Invoked);
        // The spy was attached after the first paste, so a count of 0 speaks of the second paste
        // alone.
        QCOMPARE(changed.size(), 0);
    }

    // A refused paste must not use up the copied state: after the locked clip 4 turns it down, the
    // same state can still be pasted onto clip 2.
    void pasteOntoLockedClipKeepsTheCopiedState()
    {
        Fixture f;
        QVERIFY(f.items->copyItemState(kPlainClip));
        PlaylistModelTestAccess::setSettingsLocked(*f.model, kOtherClip, true);
        QVERIFY(f.operations->executeValue(Action::PasteItemState, qulonglong(kOtherClip)) == Status::Rejected);
        QVERIFY(f.items->hasCopiedState());
        QVERIFY(f.items->pasteItemState(kOnAirClip));
    }

    // Copying from a clip under analysis and pasting onto it are both refused, and each attempt
    // emits actionBlocked once with the action that was tried. A state copied earlier survives the
    // refused copy.
    void analysedClipBlocksCopyAndPaste()
    {
        Fixture f;
        PlaylistItemSettings settings = f.settingsOf(kPlainClip);
        settings.startMode = PlaylistStartMode::Play;
        QVERIFY(f.model->setItemSettings(kPlainClip, settings));
        QVERIFY(f.items->copyItemState(kPlainClip));
        // Held by value, so that the comparison after the refused copy is made against the state
        // as it was before.
        const std::optional<CopiedItemState> earlier = f.items->copiedState();

        QSignalSpy blocked(f.items.get(), &PlaylistItemOperations::actionBlocked);
        QVERIFY(f.operations->executeValue(Action::CopyItemState, qulonglong(kAnalysingClip)) == Status::Rejected);
        QCOMPARE(blocked.size(), 1);
        QCOMPARE(blocked.at(0).at(0).value<PlaylistItemAction>(), PlaylistItemAction::CopyState);
        QCOMPARE(f.items->copiedState(), earlier);

        QVERIFY(f.operations->executeValue(Action::PasteItemState, qulonglong(kAnalysingClip)) == Status::Rejected);
        QCOMPARE(blocked.size(), 2);
        QCOMPARE(blocked.at(1).at(0).value<PlaylistItemAction>(), PlaylistItemAction::PasteState);
        // Checks the type apart from the value. value<PlaylistItemAction>() can also convert from
        // an int, so the comparisons above do not prove that the signal carries the enum itself.
        QCOMPARE(blocked.at(1).at(0).metaType(), QMetaType::fromType<PlaylistItemAction>());
    }

    // Analysis is checked before the question whether anything was copied, so the signal comes
    // even with nothing to paste. In the table, "paste before copy" on the plain clip 1 is refused
    // without a signal.
    void pasteWithoutCopyOnAnalysedClipStillBlocks()
    {
        Fixture f;
        QSignalSpy blocked(f.items.get(), &PlaylistItemOperations::actionBlocked);
        QVERIFY(!f.items->pasteItemState(kAnalysingClip));
        QCOMPARE(blocked.size(), 1);
    }

    // True means only that no analysis stands in the way: id 0 and the unknown id 99 pass as well,
    // so a caller cannot take the answer as proof that the clip exists. For clip 3 the answer is
    // false, and the signal repeats the action that was passed in.
    void ensureItemReady()
    {
        Fixture f;
        QSignalSpy blocked(f.items.get(), &PlaylistItemOperations::actionBlocked);
        QVERIFY(f.items->ensureItemReady(0, PlaylistItemAction::OnAir));
        QVERIFY(f.items->ensureItemReady(99, PlaylistItemAction::Edit));
        QVERIFY(f.items->ensureItemReady(kPlainClip, PlaylistItemAction::Dsk));
        QCOMPARE(blocked.size(), 0);
        QVERIFY(!f.items->ensureItemReady(kAnalysingClip, PlaylistItemAction::Copy));
        QCOMPARE(blocked.size(), 1);
        QCOMPARE(blocked.at(0).at(0).value<PlaylistItemAction>(), PlaylistItemAction::Copy);
    }

    // ControllerOperations outlives the object that handles its requests. Afterwards it must
    // answer Unavailable and not reach into the destroyed object.
    void destroyedObjectAnswersUnavailable()
    {
        Fixture f;
        f.items.reset();
        QVERIFY(f.operations->executeValue(Action::SetItemSeparatorBelow, qulonglong(kPlainClip), true)
                == Status::Unavailable);
        QVERIFY(f.operations->executeValue(Action::CreatePlaylist) == Status::Unavailable);
        QVERIFY(f.operations->executeValue(Action::CopyItemState, qulonglong(kPlainClip)) == Status::Unavailable);
    }

    // The first object keeps the handlers. A second one on the same ControllerOperations gets none
    // of them, and it does not take over when the first is destroyed.
    void secondInstanceBindsNothing()
    {
        Fixture f;
        PlaylistItemOperations second(f.model.get(), f.operations.get(), nullptr);
        QVERIFY(f.operations->executeValue(Action::CopyItemState, qulonglong(kPlainClip)) == Status::Invoked);
        QVERIFY(f.items->hasCopiedState());
        QVERIFY(!second.hasCopiedState());
        f.items.reset();
        // The second object is still alive here. Had it taken over, the answer would be Rejected,
        // since it holds no copied state; Unavailable shows that nobody handles the request.
        QVERIFY(f.operations->executeValue(Action::PasteItemState, qulonglong(kPlainClip)) == Status::Unavailable);
    }

    void itemActionIsItsOwnMetaType()
    {
        // Looking a type up by name gives an invalid metatype if that name is not registered, so
        // these lines also hold the unqualified names of both enums fixed.
        QCOMPARE(QMetaType::fromName("PlaylistItemAction"), QMetaType::fromType<PlaylistItemAction>());
        QCOMPARE(QMetaType::fromName("PlaylistBulkOperation"), QMetaType::fromType<PlaylistBulkOperation>());
        // The enum is as wide as a 32-bit integer and yet a type of its own, so equal size must
        // not lead to treating the two as interchangeable in a QVariant.
        QCOMPARE(QMetaType::fromType<PlaylistItemAction>().sizeOf(), int(sizeof(qint32)));
        QVERIFY(QMetaType::fromType<PlaylistItemAction>() != QMetaType::fromType<int>());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file:
// its generated code has to be compiled together with it.
PLOVIS_TEST_GUILESS_MAIN(TestPlaylistItemOperations)
#include "tst_playlistitemoperations.moc"
