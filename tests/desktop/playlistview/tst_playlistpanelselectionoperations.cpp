// The playlist panel's selection actions on their own, on a real ControllerOperations: the clip a
// relative step reaches, SelectItemNumber and SelectRelativeItem through SelectItem, the guards
// (another playlist's clip, a number out of range, a step that stays put, the ON AIR clip's
// removal), a panel that ends while it selects, no bindings without a model. Offscreen.
#include "playlistview/widgets/playlistpanelselectionoperations.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemoperations.h"
#include "playlistview/widgets/playlistpanelactionstates.h"
#include "support/logcapture.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;
using plovis::test::testHeader;

// Playlist 1 (clips 1-4, active) and playlist 2 (clips 11-12). The panel's selection is a
// number; selecting from an operation sets it unless the clip is unknown or `endOnSelect` asks
// the panel (the context) to go away instead.
struct Rig {
    // With withModel false the model pointer stays null and the same null goes to the item
    // operations, the action states and the selection object. One button fills all the button
    // slots of Controls, since the tests here look at operation results and not at widgets.
    explicit Rig(bool withModel = true)
        : model(withModel ? plovis::test::newModelWithPlaylists({testHeader(1), testHeader(2)}, 1) : nullptr)
        , context(std::make_unique<QObject>())
        , itemOperations(model.get(), &operations, nullptr)
        , states(model.get(), &itemOperations,
                 PlaylistPanelActionStates::Controls{&list, &button, &button, &button, &button, &button, &menu,
                                                     &combo, &button},
                 PlaylistPanelActionStates::Selection{[this] { return selected; }, [](quint64) { return -1; }})
    {
        if (model) {
            plovis::test::appendTestClips(*model, 1, 1, 4);
            plovis::test::appendTestClips(*model, 2, 11, 2);
        }
        // Takes the place of the real removal: the id is noted and true reported, while the model
        // keeps the clip. RemoveSelectedItem is seen to work by its id arriving in `removed`.
        operations.bind<qulonglong>(Action::RemoveItem, &operations, [this](qulonglong itemId) {
            removed.append(itemId);
            return true;
        });
        // This handler refuses nothing itself, so a Rejected PlaylistBulk result comes from the
        // guard in front of it.
        operations.bind<PlaylistBulkOperation>(Action::PlaylistBulk, &operations,
                                               [this](PlaylistBulkOperation operation) { bulk.append(operation); });
        selection = std::make_unique<PlaylistPanelSelectionOperations>(
            &operations, model.get(), &itemOperations, &states,
            PlaylistPanelSelectionOperations::Panel{context.get(), [this] { return selected; },
                                                    [this](quint64 itemId) {
                                                        // Noted before anything is checked, so selectCalls
                                                        // lists the ids that got past the operation's own
                                                        // guards, even those the panel then turns down.
                                                        selectCalls.append(itemId);
                                                        if (endOnSelect) {
                                                            selection.reset();
                                                            context.reset();
                                                            return false;
                                                        }
                                                        // A refused id leaves `selected` as it was. The null
                                                        // test comes first because a Rig can be built
                                                        // without a model.
                                                        if (!model || !model->item(itemId))
                                                            return false;
                                                        selected = itemId;
                                                        return true;
                                                    }});
    }

    // Declaration order matters: the objects below take pointers to the ones above, and members
    // are destroyed from the bottom up, so the selection and the states end while the model, the
    // operations and the widgets still exist.
    std::unique_ptr<PlaylistModel> model;
    std::unique_ptr<QObject> context;
    ControllerOperations operations;
    PlaylistItemOperations itemOperations;
    QListWidget list;
    QPushButton button;
    QMenu menu;
    QComboBox combo;
    PlaylistPanelActionStates states;
    // Held by pointer so that it can be created last, in the constructor's body, and ended before
    // the Rig itself.
    std::unique_ptr<PlaylistPanelSelectionOperations> selection;
    // 0 stands for no selected clip. The panel callbacks read this field at each call, so a test
    // may set it after the Rig is built.
    quint64 selected = 0;
    bool endOnSelect = false;
    QList<quint64> selectCalls;
    QList<quint64> removed;
    QList<PlaylistBulkOperation> bulk;
};

} // namespace

// Each test builds its own Rig, so no selection, ON AIR clip or recorded call carries over. Apart
// from relativeItemId, the behaviour is driven through executeValue, which makes the guards and
// the bindings part of what is checked.
class TestPlaylistPanelSelectionOperations : public QObject
{
    Q_OBJECT

private slots:
    void relativeItemId_data()
    {
        QTest::addColumn<quint64>("selected");
        QTest::addColumn<int>("step");
        QTest::addColumn<quint64>("expected");
        // A step of 1 or -1 moves to the neighbour and stops at the ends: from clip 4, step 1
        // answers 4 again.
        QTest::newRow("next") << quint64(2) << 1 << quint64(3);
        QTest::newRow("previous") << quint64(2) << -1 << quint64(1);
        QTest::newRow("next stops at the end") << quint64(4) << 1 << quint64(4);
        QTest::newRow("previous stops at the start") << quint64(1) << -1 << quint64(1);
        // 2 and -2 also move by a single clip, but go round at the ends. From clip 4, step 2 gives
        // clip 1 and not clip 2.
        QTest::newRow("next wraps") << quint64(4) << 2 << quint64(1);
        QTest::newRow("previous wraps") << quint64(1) << -2 << quint64(4);
        // Without a selection both plain steps and their direction come to the first clip; only
        // the wrapping step back starts from the end and gives clip 4.
        QTest::newRow("none: first") << quint64(0) << 1 << quint64(1);
        QTest::newRow("none: previous is first") << quint64(0) << -1 << quint64(1);
        QTest::newRow("none: wrapping back is last") << quint64(0) << -2 << quint64(4);
        // Clip 11 is in playlist 2 while playlist 1 is active, so it counts as no selection and
        // step 1 gives clip 1.
        QTest::newRow("another playlist's clip: first") << quint64(11) << 1 << quint64(1);
        // Steps other than the four above reach no clip, which is answered with 0.
        QTest::newRow("another step") << quint64(2) << 3 << quint64(0);
        QTest::newRow("no step") << quint64(2) << 0 << quint64(0);
    }
    void relativeItemId()
    {
        QFETCH(quint64, selected);
        QFETCH(int, step);
        QFETCH(quint64, expected);
        Rig rig;
        rig.selected = selected;
        QCOMPARE(rig.selection->relativeItemId(step), expected);
    }

    void emptyPlaylistHasNoRelativeClip()
    {
        Rig rig;
        // Checked because the test depends on it: if playlist 1 stayed active, step 1 without a
        // selection would answer clip 1 instead of 0.
        QVERIFY(rig.model->setActivePlaylist(2));
        rig.model->removeItem(11);
        rig.model->removeItem(12);
        QCOMPARE(rig.selection->relativeItemId(1), quint64(0));
    }

    void selectItemTakesOnlyTheActivePlaylistsClips()
    {
        Rig rig;
        QCOMPARE(rig.operations.executeValue(Action::SelectItem, qulonglong(3)).status, Status::Invoked);
        QCOMPARE(rig.selected, quint64(3));
        // Clip 11 exists, but in the playlist that is not active; 99 is in neither playlist. Both
        // get the same answer.
        QCOMPARE(rig.operations.executeValue(Action::SelectItem, qulonglong(11)).status, Status::Rejected);
        QCOMPARE(rig.operations.executeValue(Action::SelectItem, qulonglong(99)).status, Status::Rejected);
        // Only clip 3 came as far as the panel, so the two refusals were made before the select
        // callback ran.
        QCOMPARE(rig.selectCalls, QList<quint64>({3}));
        QCOMPARE(rig.selected, quint64(3));
    }

    void selectItemNumberCountsFromOne_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("status");
        QTest::addColumn<quint64>("selected");
        QTest::newRow("first") << 1 << int(Status::Invoked) << quint64(1);
        QTest::newRow("last") << 4 << int(Status::Invoked) << quint64(4);
        // A refused number leaves the selection at the Rig's starting value of 0. With four clips
        // the accepted range is 1 to 4, so 0 and 5 are the nearest numbers outside it.
        QTest::newRow("zero") << 0 << int(Status::Rejected) << quint64(0);
        QTest::newRow("past the end") << 5 << int(Status::Rejected) << quint64(0);
    }
    void selectItemNumberCountsFromOne()
    {
        QFETCH(int, number);
        QFETCH(int, status);
        QFETCH(quint64, selected);
        Rig rig;
        QCOMPARE(int(rig.operations.executeValue(Action::SelectItemNumber, number).status), status);
        QCOMPARE(rig.selected, selected);
    }

    void selectRelativeItemRefusesAStepThatStaysPut()
    {
        Rig rig;
        rig.selected = 4;
        // Created before the first operation so that its result line is among the captured ones.
        plovis::test::LogCapture log;
        QCOMPARE(rig.operations.executeValue(Action::SelectRelativeItem, 1).status, Status::Rejected);
        // The log says why, not only that it was refused.
        QVERIFY(log.contains(QStringLiteral("status=Rejected")));
        // The space in front keeps the match at the start of a field. If it fails, the first
        // result line is printed; value(0) gives an empty entry when there is none, so the message
        // itself can't index past the end.
        QVERIFY2(log.contains(QStringLiteral(" reason=the last clip is selected")), qPrintable(log.matching(QStringLiteral("OP result")).value(0).text));
        // From clip 4 the wrapping step leads to clip 1, which is a real move and therefore
        // accepted. The plain step back from clip 1 would stay there and is refused, with the
        // reason for the other end.
        QCOMPARE(rig.operations.executeValue(Action::SelectRelativeItem, 2).status, Status::Invoked);
        QCOMPARE(rig.selected, quint64(1));
        QCOMPARE(rig.operations.executeValue(Action::SelectRelativeItem, -1).status, Status::Rejected);
        QVERIFY(log.contains(QStringLiteral(" reason=the first clip is selected")));
        QCOMPARE(rig.operations.executeValue(Action::SelectRelativeItem, 1).status, Status::Invoked);
        QCOMPARE(rig.selected, quint64(2));
    }

    void removeSelectedItemRemovesTheSelectedClipUnlessOnAir()
    {
        Rig rig;
        // Nothing is selected yet, so there is no clip to remove.
        QCOMPARE(rig.operations.executeValue(Action::RemoveSelectedItem).status, Status::Rejected);
        rig.selected = 2;
        rig.model->setOnAirItem(2);
        QCOMPARE(rig.operations.executeValue(Action::RemoveSelectedItem).status, Status::Rejected);
        // The same selected clip becomes removable once ON AIR has moved to clip 3, so the guard
        // looks at the current ON AIR clip at each call.
        rig.model->setOnAirItem(3);
        QCOMPARE(rig.operations.executeValue(Action::RemoveSelectedItem).status, Status::Invoked);
        // One id for three calls: the two refused ones never reached the RemoveItem handler.
        QCOMPARE(rig.removed, QList<quint64>({2}));
    }

    void bulkGuardFollowsTheActionStates()
    {
        Rig rig;
        QCOMPARE(rig.operations.executeValue(Action::PlaylistBulk, PlaylistBulkOperation::Undo).status,
                 Status::Rejected);
        // Nothing is bound again between the two calls, so the guard must ask the action states
        // each time and not keep an earlier answer.
        rig.states.setBulkUndoAvailable(true);
        QCOMPARE(rig.operations.executeValue(Action::PlaylistBulk, PlaylistBulkOperation::Undo).status,
                 Status::Invoked);
        QCOMPARE(rig.bulk, QList<PlaylistBulkOperation>({PlaylistBulkOperation::Undo}));
    }

    void copyStateNeedsASelectedClip()
    {
        Rig rig;
        QCOMPARE(rig.operations.executeValue(Action::CopySelectedState).status, Status::Rejected);
        // The selection is 0 in both calls; what happens with a selected clip is not covered here.
        QCOMPARE(rig.operations.executeValue(Action::PasteSelectedState).status, Status::Rejected);
    }

    void aPanelEndingWhileItSelectsAnswersRejectedThenUnavailable()
    {
        Rig rig;
        rig.endOnSelect = true;
        // The callback ends the selection object and its context and returns false, so this call
        // still counts as refused by a bound action.
        QCOMPARE(rig.operations.executeValue(Action::SelectItem, qulonglong(2)).status, Status::Rejected);
        QVERIFY(!rig.context);
        // The bindings went with the panel, hence Unavailable instead of Rejected.
        QCOMPARE(rig.operations.executeValue(Action::SelectItem, qulonglong(2)).status, Status::Unavailable);
        QCOMPARE(rig.operations.executeValue(Action::SelectRelativeItem, 1).status, Status::Unavailable);
        // The second SelectItem did not reach the callback, otherwise 2 would be listed twice.
        QCOMPARE(rig.selectCalls, QList<quint64>({2}));
    }

    void withoutModelTheActionsStayFree()
    {
        Rig rig(false);
        // Unavailable tells that no handler is bound, whereas a bound action that says no answers
        // Rejected. The actions are thus left for another object to bind.
        QCOMPARE(rig.operations.executeValue(Action::SelectItem, qulonglong(1)).status, Status::Unavailable);
        QCOMPARE(rig.operations.executeValue(Action::SelectRelativeItem, 1).status, Status::Unavailable);
        // Calling the object directly is still allowed without a model and gives the same 0 as an
        // empty playlist.
        QCOMPARE(rig.selection->relativeItemId(1), quint64(0));
    }
};

PLOVIS_TEST_MAIN(TestPlaylistPanelSelectionOperations)

#include "tst_playlistpanelselectionoperations.moc"
