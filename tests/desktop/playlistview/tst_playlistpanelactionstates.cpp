// The states of the playlist panel's action buttons and menu on their own: which bulk operations
// a playlist allows, the removal refused for the ON AIR clip, ▲/▼ at the ends of the list, the
// ON AIR button in toggle mode, the bulk Apply button following the chosen operation. Offscreen.
#include "playlistview/widgets/playlistpanelactionstates.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playlistview/playlistitemoperations.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

using plovis::test::testHeader;

// Playlists 1 (three clips, active) and 2 (empty); the list shows playlist 1's clips in order.
struct Rig {
    // With withModel false the model pointer is null and goes on as null to the item operations
    // and the states, which is the case withoutModelNothingIsAvailable needs. The initialisers run
    // in member order, so operations exists before itemOperations takes its address.
    explicit Rig(bool withModel = true)
        : model(withModel ? plovis::test::newModelWithPlaylists({testHeader(1), testHeader(2)}, 1) : nullptr)
        , itemOperations(model.get(), &operations, nullptr)
    {
        if (model) {
            // The arguments are playlist 1, first ID 1 and three clips, so the IDs are 1, 2 and 3
            // at rows 0, 1 and 2. The tests use these IDs as literals.
            plovis::test::appendTestClips(*model, 1, 1, 3);
            for (quint64 id : plovis::test::playlistItemIdsOf(*model, 1))
                list.addItem(QString::number(id));
        }
        // The menu and the combo get the same operations in the same order: Undo at index 0,
        // ClearPlaylist at index 1. applyFollowsTheChosenOperation picks both by index, so a new
        // operation belongs at the end.
        for (PlaylistBulkOperation operation : {PlaylistBulkOperation::Undo, PlaylistBulkOperation::ClearPlaylist}) {
            QAction* action = menu.addAction(QStringLiteral("bulk"));
            action->setData(int(operation));
            combo.addItem(QStringLiteral("bulk"), int(operation));
        }
        // QMenu::addAction makes the menu the parent of the action, so menuAction() can find these
        // two by object name among its children.
        menu.addAction(QStringLiteral("copy"))->setObjectName(QStringLiteral("playlistMenuCopyStateAction"));
        menu.addAction(QStringLiteral("paste"))->setObjectName(QStringLiteral("playlistMenuPasteStateAction"));
        // Built last, once the menu and the combo are filled. The selection goes in as functions,
        // not values: a test just assigns selected, and the next query or update sees it.
        states = std::make_unique<PlaylistPanelActionStates>(
            model.get(), &itemOperations,
            PlaylistPanelActionStates::Controls{&list, &up, &down, &remove, &edit, &onAir, &menu, &combo, &apply},
            PlaylistPanelActionStates::Selection{[this] { return selected; },
                                                 [this](quint64 itemId) {
                                                     return model ? model->rowOfItem(itemId) : -1;
                                                 }});
    }
    QAction* menuAction(const QString& name) const { return menu.findChild<QAction*>(name); }

    // The order of the members matters: states is declared last and so destroyed first, while the
    // model, operations and widgets it was given pointers to still exist.
    std::unique_ptr<PlaylistModel> model;
    ControllerOperations operations;
    PlaylistItemOperations itemOperations;
    QListWidget list;
    QPushButton up, down, remove, edit, onAir, apply;
    QMenu menu;
    QComboBox combo;
    // 0 stands for no selected clip; the clip IDs here start at 1.
    quint64 selected = 0;
    std::unique_ptr<PlaylistPanelActionStates> states;
};

} // namespace

class TestPlaylistPanelActionStates : public QObject
{
    Q_OBJECT

private slots:
    void bulkOperationAvailability_data()
    {
        QTest::addColumn<PlaylistBulkOperation>("operation");
        QTest::addColumn<bool>("withClips");
        QTest::addColumn<bool>("undoAvailable");
        QTest::addColumn<bool>("available");
        QTest::newRow("undo offered") << PlaylistBulkOperation::Undo << true << true << true;
        QTest::newRow("undo not offered") << PlaylistBulkOperation::Undo << true << false << false;
        // Deleting depends on how many playlists there are, not on clips: the active playlist 2 is
        // empty here, and playlist 1 would remain.
        QTest::newRow("delete with two playlists") << PlaylistBulkOperation::DeletePlaylist << false << false << true;
        QTest::newRow("clear with clips") << PlaylistBulkOperation::ClearPlaylist << true << false << true;
        QTest::newRow("clear without clips") << PlaylistBulkOperation::ClearPlaylist << false << false << false;
        QTest::newRow("shuffle without clips") << PlaylistBulkOperation::Shuffle << false << false << false;
        QTest::newRow("repeat all with clips") << PlaylistBulkOperation::RepeatAll << true << false << true;
    }
    void bulkOperationAvailability()
    {
        QFETCH(PlaylistBulkOperation, operation);
        QFETCH(bool, withClips);
        QFETCH(bool, undoAvailable);
        QFETCH(bool, available);
        Rig rig;
        // "Without clips" is made by activating the empty playlist 2; the three clips stay in
        // playlist 1. So the answer has to come from the active playlist and not from the whole
        // model.
        if (!withClips)
            QVERIFY(rig.model->setActivePlaylist(2));
        rig.states->setBulkUndoAvailable(undoAvailable);
        QCOMPARE(rig.states->isBulkOperationAvailable(operation), available);
    }

    void withoutModelNothingIsAvailable()
    {
        Rig rig(false);
        // Undo is reported as available and, further down, a clip as selected, so each refusal can
        // only come from the missing model.
        rig.states->setBulkUndoAvailable(true);
        QVERIFY(!rig.states->isBulkOperationAvailable(PlaylistBulkOperation::Undo));
        rig.selected = 1;
        QVERIFY(!rig.states->canRemoveSelectedItem());
        rig.states->updateActionButtons();
        QVERIFY(!rig.onAir.isEnabled());
        QVERIFY(!rig.remove.isEnabled());
    }

    void theOnAirClipCannotBeRemoved()
    {
        Rig rig;
        // The refusals differ in cause: first nothing is selected, then clip 2 is ON AIR, and at
        // the end ID 99 is in no playlist. The allowed case in between shows that clip 2 is
        // refused for being ON AIR only.
        QVERIFY(!rig.states->canRemoveSelectedItem());
        rig.selected = 2;
        QVERIFY(rig.states->canRemoveSelectedItem());
        rig.model->setOnAirItem(2);
        QVERIFY(!rig.states->canRemoveSelectedItem());
        rig.states->updateActionButtons();
        QVERIFY(!rig.remove.isEnabled());
        rig.selected = 99;
        QVERIFY(!rig.states->canRemoveSelectedItem());
    }

    void moveButtonsStopAtTheEnds_data()
    {
        QTest::addColumn<quint64>("selected");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::newRow("none") << quint64(0) << false << false;
        // Clip 1 is at row 0 with nothing above it, and clip 3 at row 2 of three with nothing
        // below, so each of them loses one direction. Without a selection both buttons are off.
        QTest::newRow("first") << quint64(1) << false << true;
        QTest::newRow("middle") << quint64(2) << true << true;
        QTest::newRow("last") << quint64(3) << true << false;
    }
    void moveButtonsStopAtTheEnds()
    {
        QFETCH(quint64, selected);
        QFETCH(bool, up);
        QFETCH(bool, down);
        Rig rig;
        rig.selected = selected;
        rig.states->updateActionButtons();
        QCOMPARE(rig.up.isEnabled(), up);
        QCOMPARE(rig.down.isEnabled(), down);
        // ON AIR and edit depend on a selection alone; the row of the clip plays no part.
        QCOMPARE(rig.onAir.isEnabled(), selected != 0);
        QCOMPARE(rig.edit.isEnabled(), selected != 0);
    }

    void toggleModeOffersOffAirWhileAClipIsOnAir()
    {
        Rig rig;
        rig.model->setOnAirItem(1);
        rig.states->updateActionButtons();
        // Nothing is selected in this test. Outside toggle mode the button therefore stays
        // disabled although clip 1 is ON AIR, while its onAirActive property already reports the
        // clip.
        QVERIFY(!rig.onAir.isEnabled());
        QCOMPARE(rig.onAir.property("onAirActive").toBool(), true);
        rig.states->setOnAirToggleMode(true);
        QVERIFY(rig.states->isOnAirToggleMode());
        rig.states->updateActionButtons();
        // In toggle mode the button takes the running clip off air, which needs no selection, so
        // it is enabled and its texts change to off air.
        QVERIFY(rig.onAir.isEnabled());
        QCOMPARE(rig.onAir.accessibleName(), qtTrId("program.off_air.accessible"));
        QCOMPARE(rig.onAir.toolTip(), qtTrId("program.off_air.accessible"));
        // With no clip ON AIR there is nothing to take off. The button returns to its normal
        // tooltip and needs a selection again, even though toggle mode is still set.
        rig.model->setOnAirItem(0);
        rig.states->updateActionButtons();
        QVERIFY(!rig.onAir.isEnabled());
        QCOMPARE(rig.onAir.property("onAirActive").toBool(), false);
        QCOMPARE(rig.onAir.toolTip(), qtTrId("playlist.on_air.tooltip"));
    }

    void onAirTooltipNamesTheKeys()
    {
        Rig rig;
        rig.states->setOnAirShortcutText(QStringLiteral("F12"));
        QCOMPARE(rig.states->onAirShortcutText(), QStringLiteral("F12"));
        rig.states->updateActionButtons();
        QCOMPARE(rig.onAir.toolTip(), qtTrId("playlist.on_air.shortcut_tooltip").arg(QStringLiteral("F12")));
    }

    void applyFollowsTheChosenOperation()
    {
        Rig rig;
        rig.combo.setCurrentIndex(0); // Undo, not offered yet
        rig.states->updateMenuActions();
        QVERIFY(!rig.apply.isEnabled());
        rig.states->setBulkUndoAvailable(true); // the menu follows at once
        // No updateMenuActions() comes before this check: setBulkUndoAvailable() itself has to
        // refresh both the Apply button and the menu entry.
        QVERIFY(rig.apply.isEnabled());
        QVERIFY(rig.menu.actions().at(0)->isEnabled());
        rig.combo.setCurrentIndex(1); // ClearPlaylist, with clips
        // Playlist 2 is empty, so ClearPlaylist has nothing to clear and one update turns off both
        // Apply and the menu entry at index 1.
        QVERIFY(rig.model->setActivePlaylist(2));
        rig.states->updateMenuActions();
        QVERIFY(!rig.apply.isEnabled());
        QVERIFY(!rig.menu.actions().at(1)->isEnabled());
    }

    void copyNeedsAClipAndPasteACopiedState()
    {
        Rig rig;
        rig.states->updateMenuActions();
        QVERIFY(!rig.menuAction(QStringLiteral("playlistMenuCopyStateAction"))->isEnabled());
        rig.selected = 1;
        rig.states->updateMenuActions();
        QVERIFY(rig.menuAction(QStringLiteral("playlistMenuCopyStateAction"))->isEnabled());
        // The selected clip is enough for copying, but no state has been copied in this rig, so
        // pasting stays off.
        QVERIFY(!rig.menuAction(QStringLiteral("playlistMenuPasteStateAction"))->isEnabled());
    }
};

PLOVIS_TEST_MAIN(TestPlaylistPanelActionStates)

#include "tst_playlistpanelactionstates.moc"
