// Removing clips and the bulk operations of the main controller on a real model, a real playlist
// panel and the real playout controller on the fake engine, with an EDIT session that may take
// its time to unload: ON AIR and DSK refusals, the EDIT clip leaving only after its unload, the
// refusals of the bulk menu and the undo after a clear that stopped part-way.

#include "controller/playlistcontrols.h"
#include "controller/playlistremoval.h"
#include "fakeeditunloader.h"
#include "playoutrig.h"

#include "playlistview/widgets/playlistpanel.h"
#include "support/testmain.h"

#include <QTranslator>
#include <QtTest>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

namespace {

// Compared in full with the text the info center emits. The wording is the English one, so these
// comparisons rely on the translator that initTestCase installs.
const QString kNoRemove = QStringLiteral("Clips cannot be removed while ON AIR. Go OFF AIR first.");
const QString kNoBulk =
    QStringLiteral("Playlist-wide playback settings cannot be changed while ON AIR. Go OFF AIR first.");
const QString kPendingImports =
    QStringLiteral("Wait for media analysis to finish before applying a playlist bulk operation.");
// Expected when an undo meets a clip removed after the recorded operation. An undo with nothing
// changed since then is expected to post no message.
const QString kKeptLaterChanges = QStringLiteral("Undo completed. Later edits and deletions were kept.");
const QString kBulkFailed = QStringLiteral("Could not apply the playlist bulk operation.");

// Playlist 1 holds six clips (the first two start with Play, the others with Pause).
struct Rig : PlayoutRig
{
    // The panel is built before the controls and the removal handler because both receive its raw
    // pointer. The message listener is connected last, so texts posted while the rig is being
    // built are not recorded.
    Rig()
    {
        // These four become ids[2] to ids[5], behind the two ids already there. The tests pick
        // clips by these indices, for example ids[2] as a clip whose start mode is Pause.
        ids += addClips(QStringLiteral("b.mp4"), PlaylistStartMode::Pause, 4);
        wire(&selection);
        playlistPanel = std::make_unique<PlaylistPanel>(&model, nullptr, true, &info, true, &operations);
        controls = std::make_unique<PlaylistControls>(
            PlaylistControls::Services{&operations, &model, playlistPanel.get(), &info});
        controls->connectPlaylistControls();
        // The lambda captures this and reads importsPending at the moment it is called, so a test
        // can switch the flag after the rig is built. It also ties the handler to this Rig
        // object's address.
        removal = std::make_unique<PlaylistRemoval>(PlaylistRemoval::Services{
            &operations, &model, playlistPanel.get(), &info, controller(), &edit, [this] { return importsPending; }});
        removal->bindActions();
        // Keeps the message text alone and drops severity and the other arguments. A test can
        // therefore compare the whole list, which also catches an unexpected extra message.
        QObject::connect(&info, &UserInfoCenter::messageChanged, &info,
                         [this](UserInfoSeverity, const QString&, const QString& text, const QString&) {
                             messages.append(text);
                         });
    }

    // Reads playlist 1 row by row, so two results are equal only when the same clips stand in the
    // same rows.
    QList<quint64> order() const
    {
        QList<quint64> list;
        for (int row = 0; row < model.itemCount(1); ++row)
            list.append(model.itemIdAt(1, row));
        return list;
    }
    // Sends the request through the operations registry instead of calling the handler. The
    // returned status thus covers the same route that bindActions() has set up.
    Status remove(quint64 id) { return operations.executeValue(Action::RemoveItem, qulonglong(id)).status; }
    Status bulk(PlaylistBulkOperation operation)
    {
        return operations.executeValue(Action::PlaylistBulk, operation).status;
    }
    // Selects the clip and emits the toggle signal of the playout panel, which is a different
    // object from playlistPanel. The model is polled for up to 10 seconds, since the clip need not
    // be on the DSK when the signal returns.
    void putOnDsk(quint64 id)
    {
        selection.select(id);
        emit panel.dskToggleRequested();
        QTRY_COMPARE_WITH_TIMEOUT(model.dskItemId(), id, 10000);
    }

    // The removal handler keeps this object's address. Members are destroyed in reverse order of
    // declaration, so the handler, declared further down, goes first.
    FakeEditUnloader edit{model};
    bool importsPending = false;
    std::unique_ptr<PlaylistPanel> playlistPanel;
    std::unique_ptr<PlaylistControls> controls;
    std::unique_ptr<PlaylistRemoval> removal;
    QStringList messages;
};

} // namespace

// Every test function builds its own Rig, and so does every data row, so playlists, undo records
// and messages do not carry over. The installed translator is the one thing they share.
class TestPlaylistRemoval : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. If the catalogue does not load, Qt Test runs none of them, which
    // avoids a series of misleading text mismatches.
    void initTestCase()
    {
        QVERIFY(translator.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&translator);
    }

    void removalChecks_data();
    void removalChecks();
    void editClipLeavesAfterItsUnload_data();
    void editClipLeavesAfterItsUnload();
    void clearWithAClipOnTheDskRemovesNothing();
    void bulkRefusals_data();
    void bulkRefusals();
    void undoAfterShuffleRestoresTheOrder_data();
    void undoAfterShuffleRestoresTheOrder();
    void clearStoppedPartWayCanBeUndone();
    void deletePlaylistGoesWithItsClips();

private:
    QTranslator translator;
};

// Both indices point into Rig::ids. The second row shows that the refusal covers the whole
// playlist: clip 3 must stay although clip 0 is the one ON AIR.
void TestPlaylistRemoval::removalChecks_data()
{
    QTest::addColumn<int>("onAirIndex"); // -1: nothing ON AIR
    QTest::addColumn<int>("removeIndex");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QString>("message");
    QTest::newRow("plain clip") << -1 << 2 << true << QString();
    QTest::newRow("another clip while one is ON AIR") << 0 << 3 << false << kNoRemove;
    QTest::newRow("the ON AIR clip") << 3 << 3 << false << kNoRemove;
}

void TestPlaylistRemoval::removalChecks()
{
    QFETCH(int, onAirIndex);
    QFETCH(int, removeIndex);
    QFETCH(bool, removed);
    QFETCH(QString, message);
    Rig rig;
    if (onAirIndex >= 0)
        rig.model.setOnAirItem(rig.ids[onAirIndex]);
    const quint64 clip = rig.ids[removeIndex];
    // One flag drives three checks. With clip 0 ON AIR and clip 3 to remove, the status is not
    // Invoked, the clip is still in the model and the order still has 6 entries; the plain removal
    // leaves 5.
    QCOMPARE(rig.remove(clip) == Status::Invoked, removed);
    QCOMPARE(rig.model.item(clip).has_value(), !removed);
    QCOMPARE(rig.order().size(), removed ? 5 : 6);
    if (message.isEmpty())
        QVERIFY2(rig.messages.isEmpty(), qPrintable(rig.messages.join(QLatin1Char('|'))));
    else
        QCOMPARE(rig.messages, QStringList{message});
}

void TestPlaylistRemoval::editClipLeavesAfterItsUnload_data()
{
    QTest::addColumn<bool>("onAirMeanwhile");
    QTest::newRow("removed once EDIT is free") << false;
    QTest::newRow("checked again: ON AIR meanwhile keeps it") << true;
}

void TestPlaylistRemoval::editClipLeavesAfterItsUnload()
{
    QFETCH(bool, onAirMeanwhile);
    Rig rig;
    const quint64 clip = rig.ids[2];
    rig.edit.load(clip);
    // Has to be set before the removal is requested. It holds the unload open, so the test can
    // look at the state between the request and the end of the unload.
    rig.edit.unloadTakesTime = true;
    rig.remove(clip);
    // While the unload is pending the clip must still be in the model, because EDIT has not let go
    // of it yet.
    QVERIFY(rig.model.item(clip).has_value());
    QVERIFY(rig.edit.unloading);
    if (onAirMeanwhile)
        rig.model.setOnAirItem(rig.ids[0]);
    // Completing the unload resumes the waiting removal, which must check ON AIR again. The answer
    // from the time of the request no longer counts when clip 0 went ON AIR in between.
    rig.edit.finishUnload();
    QCOMPARE(rig.model.item(clip).has_value(), onAirMeanwhile);
    // EDIT ends up empty in both rows: a removal refused at the second check does not load the
    // clip back.
    QCOMPARE(rig.model.editItemId(), 0u);
    QCOMPARE(rig.messages, onAirMeanwhile ? QStringList{kNoRemove} : QStringList{});
}

// Every clip is checked before the first one goes.
void TestPlaylistRemoval::clearWithAClipOnTheDskRemovesNothing()
{
    Rig rig;
    // The blocked clip is the fourth of six. A clear that checked and removed clip by clip would
    // already have taken the first three before meeting the refusal.
    rig.putOnDsk(rig.ids[3]);
    const QList<quint64> before = rig.order();
    rig.messages.clear();
    rig.bulk(PlaylistBulkOperation::ClearPlaylist);
    QCOMPARE(rig.order(), before);
    QCOMPARE(rig.messages.size(), 1); // the playout's reason
    // A clear that removed nothing must not leave an undo record, or Undo would be offered with
    // nothing to bring back.
    QVERIFY(!rig.model.isBulkUndoAvailable());
    // The direct call reports the refusal through its return value and must leave the order alone
    // just as the bulk request did.
    QCOMPARE(rig.removal->removeAllPlaylistItems(1), false);
    QCOMPARE(rig.order(), before);
}

void TestPlaylistRemoval::bulkRefusals_data()
{
    // Carried as int so that a row can hold 7, a value for which the handler has no operation.
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("onAir");
    QTest::addColumn<bool>("importsPending");
    QTest::addColumn<bool>("changes");
    QTest::addColumn<QString>("message");
    using Op = PlaylistBulkOperation;
    QTest::newRow("shuffle while ON AIR") << int(Op::Shuffle) << true << false << false << kNoBulk;
    QTest::newRow("play once while ON AIR") << int(Op::PlayOnce) << true << false << false << kNoBulk;
    QTest::newRow("clear while ON AIR") << int(Op::ClearPlaylist) << true << false << false << kNoRemove;
    // The one row that expects a change: start modes may be set while ON AIR, whereas Shuffle and
    // Play once are refused.
    QTest::newRow("start all with Play while ON AIR") << int(Op::SetAllStartToPlay) << true << false << true
                                                      << QString();
    QTest::newRow("repeat all while imports are pending") << int(Op::RepeatAll) << false << true << false
                                                          << kPendingImports;
    QTest::newRow("clear while imports are pending") << int(Op::ClearPlaylist) << false << true << false
                                                     << kPendingImports;
    QTest::newRow("undo while imports are pending") << int(Op::Undo) << false << true << false << kPendingImports;
    QTest::newRow("delete the only regular playlist") << int(Op::DeletePlaylist) << false << false << false
                                                      << QString();
    QTest::newRow("value 7") << 7 << false << false << false << QString();
}

// Each refusal leaves the playlists as they were.
void TestPlaylistRemoval::bulkRefusals()
{
    QFETCH(int, operation);
    QFETCH(bool, onAir);
    QFETCH(bool, importsPending);
    QFETCH(bool, changes);
    QFETCH(QString, message);
    Rig rig;
    // An undo record to refuse.
    rig.bulk(PlaylistBulkOperation::RepeatAll);
    QVERIFY(rig.model.isBulkUndoAvailable());
    // One clip that Start all with Play changes.
    PlaylistItemSettings paused = rig.model.item(rig.ids[3])->settings;
    paused.startMode = PlaylistStartMode::Pause;
    QVERIFY(rig.model.setItemSettings(rig.ids[3], paused));
    if (onAir)
        rig.model.setOnAirItem(rig.ids[0]);
    // Set only now because the Repeat all request above would itself be refused with
    // kPendingImports, and there would be no undo record for the Undo row.
    rig.importsPending = importsPending;
    // Taken after the whole setup, so any difference found later comes from the operation under
    // test.
    const PlaylistDocument before = rig.model.toDocument();
    rig.messages.clear();
    rig.bulk(PlaylistBulkOperation(operation));
    // The handler itself, past the panel's guard, refuses the same way.
    if (operation == int(PlaylistBulkOperation::DeletePlaylist))
        rig.removal->applyPlaylistBulkOperation(PlaylistBulkOperation::DeletePlaylist);
    QCOMPARE(rig.model.toDocument() == before, !changes);
    QCOMPARE(rig.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    if (changes) {
        for (quint64 id : rig.order())
            QCOMPARE(rig.model.item(id)->settings.startMode, PlaylistStartMode::Play);
    }
    // Out of range past the guard: the handler's own failure notice.
    if (operation == 7) {
        rig.removal->applyPlaylistBulkOperation(PlaylistBulkOperation(7));
        // The first request with 7 went through the panel and posted nothing, as checked above.
        // The single message here therefore comes from the direct call.
        QCOMPARE(rig.messages, QStringList{kBulkFailed});
        QVERIFY(rig.model.toDocument() == before);
    }
}

void TestPlaylistRemoval::undoAfterShuffleRestoresTheOrder_data()
{
    QTest::addColumn<bool>("laterRemoval");
    QTest::newRow("plain undo, silent") << false;
    QTest::newRow("a clip removed later stays out") << true;
}

void TestPlaylistRemoval::undoAfterShuffleRestoresTheOrder()
{
    QFETCH(bool, laterRemoval);
    Rig rig;
    const QList<quint64> original = rig.order();
    QCOMPARE(rig.bulk(PlaylistBulkOperation::Shuffle), Status::Invoked);
    QVERIFY(rig.model.isBulkUndoAvailable());
    // Removes a clip between the shuffle and its undo. Undo must then keep that deletion and say
    // so, instead of bringing the clip back.
    if (laterRemoval)
        QCOMPARE(rig.remove(rig.ids[4]), Status::Invoked);
    QCOMPARE(rig.bulk(PlaylistBulkOperation::Undo), Status::Invoked);
    // The start modes come back either way; the order only when no clip left it since.
    QCOMPARE(rig.model.item(rig.ids[2])->settings.startMode, PlaylistStartMode::Pause);
    if (laterRemoval)
        QVERIFY(!rig.model.item(rig.ids[4]));
    else
        QCOMPARE(rig.order(), original);
    QCOMPARE(rig.messages, laterRemoval ? QStringList{kKeptLaterChanges} : QStringList{});
}

// The model refuses the fifth removal of a clear (that clip went ON AIR meanwhile): the four
// clips already gone come back with Undo.
void TestPlaylistRemoval::clearStoppedPartWayCanBeUndone()
{
    Rig rig;
    const QList<quint64> before = rig.order();
    int removedCount = 0;
    // The slot runs inside the removal loop. On the fourth itemRemoved it puts the fifth clip ON
    // AIR, so the check made before the first removal has passed and the refusal comes from the
    // model.
    QObject::connect(&rig.model, &PlaylistModel::itemRemoved, &rig.model, [&](quint64, int) {
        if (++removedCount == 4)
            rig.model.setOnAirItem(before[4]);
    });
    rig.bulk(PlaylistBulkOperation::ClearPlaylist);
    // Six clips minus four removed: the fifth, now ON AIR, and the sixth, which the stopped clear
    // never reached.
    QCOMPARE(rig.order(), (QList<quint64>{before[4], before[5]}));
    QVERIFY(rig.model.isBulkUndoAvailable());
    // Taken off air first, so that the undo is tried on the shortened playlist alone, without an
    // ON AIR clip in play.
    rig.model.clearOnAirItem();
    QCOMPARE(rig.bulk(PlaylistBulkOperation::Undo), Status::Invoked);
    QCOMPARE(rig.order(), before);
    QVERIFY2(rig.messages.isEmpty(), qPrintable(rig.messages.join(QLatin1Char('|'))));
}

void TestPlaylistRemoval::deletePlaylistGoesWithItsClips()
{
    Rig rig;
    // With a second regular playlist the active one may go. With a single one the same request is
    // refused, as the bulk refusals show.
    const int second = rig.model.createPlaylist();
    QVERIFY(second > 0);
    QCOMPARE(rig.model.regularPlaylistCount(), 2);
    // The EDIT clip of the active playlist is unloaded, then the playlist goes.
    rig.edit.load(rig.ids[1]);
    QCOMPARE(rig.bulk(PlaylistBulkOperation::DeletePlaylist), Status::Invoked);
    QCOMPARE(rig.model.regularPlaylistCount(), 1);
    QVERIFY(!rig.model.item(rig.ids[1]));
    QCOMPARE(rig.model.editItemId(), 0u);
    QCOMPARE(rig.bulk(PlaylistBulkOperation::Undo), Status::Invoked);
    QCOMPARE(rig.model.regularPlaylistCount(), 2);
    // The undo restores the playlist under its old number and the clips under their old ids, since
    // order() reads playlist 1 and the result is compared with the ids from the setup.
    QCOMPARE(rig.order(), rig.ids);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
PLOVIS_TEST_MAIN(TestPlaylistRemoval)
#include "tst_playlistremoval.moc"
