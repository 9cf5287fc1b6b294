// The AUTO plan of an End Mode without a widget: when a Next target is prepared, that an armed
// plan holds, the pending manual TAKE and the staged-settings hold, the cancel of a plan whose
// End Mode went away, and when a prepared target may be taken.

#include "playlist/deckclipstate.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/endmodeplan.h"

#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// A clip file "clip<number>.mp4" of End Mode Next.
PlaylistItemRequest nextClip(const QTemporaryDir& dir, int number)
{
    PlaylistItemRequest request;
    request.filePath = dir.filePath(QStringLiteral("clip%1.mp4").arg(number));
    // The file is on disk before the request reaches the model.
    plovis::test::createEmptyFile(request.filePath);
    request.mediaType = PlaylistMediaType::Video;
    request.settings.endMode = PlaylistEndMode::Next;
    return request;
}

// Three such clips, the first loaded and playing on a deck.
struct Rig
{
    Rig()
    {
        ids = model.addItems({nextClip(dir, 1), nextClip(dir, 2), nextClip(dir, 3)});
        // value(0) gives 0 instead of asserting if the model took no items.
        clip.load(ids.value(0));
        clip.start();
    }

    // Built afresh for each plan() call, so a test can change blocked or otherItemId between two
    // calls and the next plan sees it. The planner's changes to the state stay in the rig, where
    // the tests read them.
    EndModePlanLayer layer()
    {
        return EndModePlanLayer{
            state,
            clip,
            otherItemId,
            false,
            blocked,
            [](const PlaylistItem& item) { return buildPlayoutRequest(item); },
            [this](bool resync) {
                // Notes the resync flag, then resets the state as the cancel callback's own duty:
                // after a cancel the plan is no longer armed and has no target.
                cancels.append(resync);
                state = AutoTransitionState{};
            },
            [this](quint64) { return holdStaged; },
            [this](const PlaylistItem& target, const ClipPlayoutRequest&) { prepared.append(target.id); },
        };
    }
    // Answers what the planner answers: true while a plan is armed, on the call that arms it and
    // on later ones.
    bool plan(qint64 positionMs, qint64 endMs) { return planEndModeTarget(model, layer(), positionMs, endMs); }

    QTemporaryDir dir;
    PlaylistModel model;
    QList<quint64> ids;
    // Holds a pointer to the model, so it is declared after it: built later and destroyed first.
    DeckClipState clip{&model};
    AutoTransitionState state;
    quint64 otherItemId = 0;
    bool blocked = false;
    bool holdStaged = false;
    // One entry for each cancel, holding its resync flag.
    QList<bool> cancels;
    // One id for each preparation, so a repeated preparation shows up as a second entry.
    QList<quint64> prepared;
};

} // namespace

class TestEndModePlan : public QObject
{
    Q_OBJECT

private slots:
    void theNextTargetIsPreparedOnlyInTheLastSecond()
    {
        Rig rig;
        // 5000 - 2000 leaves 3000 ms, too early to prepare; the End Mode is recorded all the same.
        // At 4100 only 900 ms are left and the plan arms.
        QVERIFY(!rig.plan(2000, 5000));
        QVERIFY(!rig.state.armed);
        QVERIFY(rig.prepared.isEmpty());
        QCOMPARE(rig.state.mode, std::optional<PlaylistEndMode>(PlaylistEndMode::Next));

        QVERIFY(rig.plan(4100, 5000));
        QVERIFY(rig.state.armed);
        QCOMPARE(rig.state.targetItemId, std::optional<quint64>(rig.ids.at(1)));
        QCOMPARE(rig.prepared, QList<quint64>{rig.ids.at(1)});
    }

    void anArmedPlanHoldsWithoutPreparingAgain()
    {
        Rig rig;
        QVERIFY(rig.plan(4500, 5000));
        // The second call, with 400 ms left, still answers true, but from the armed state: no new
        // preparation and no cancel.
        QVERIFY(rig.plan(4600, 5000));
        QCOMPARE(rig.prepared.size(), 1);
        QVERIFY(rig.cancels.isEmpty());
    }

    void anUnknownPositionPlansNothing()
    {
        Rig rig;
        // -1 stands for no known position, and 6000 lies past the end at 5000. Both return before
        // the End Mode is recorded, unlike a position that is merely too early.
        QVERIFY(!rig.plan(-1, 5000));
        QVERIFY(!rig.plan(6000, 5000));
        QVERIFY(!rig.state.mode);
        QVERIFY(rig.prepared.isEmpty());
    }

    void aPendingManualTakeOrStagedSettingsWait()
    {
        Rig rig;
        // All three calls use the same position, 500 ms before the end, so only the two flags
        // decide. The last call shows that waiting leaves nothing behind that stops a later plan
        // from arming.
        rig.blocked = true;
        QVERIFY(!rig.plan(4500, 5000));
        QVERIFY(!rig.state.armed);
        rig.blocked = false;
        rig.holdStaged = true;
        QVERIFY(!rig.plan(4500, 5000));
        QVERIFY(!rig.state.armed);
        QVERIFY(rig.prepared.isEmpty());
        rig.holdStaged = false;
        QVERIFY(rig.plan(4500, 5000));
    }

    void aPlanWhoseEndModeWentAwayIsCancelledWithTheSelection()
    {
        Rig rig;
        QVERIFY(rig.plan(4500, 5000));
        PlaylistItemSettings settings = rig.model.item(rig.ids.at(0))->settings;
        // Pause has no next clip to go to, so the armed plan loses its reason. The edit goes
        // through the model because the planner reads the End Mode from there.
        settings.endMode = PlaylistEndMode::Pause;
        QVERIFY(rig.model.setItemSettings(rig.ids.at(0), settings));
        QVERIFY(!rig.plan(4600, 5000));
        // Exactly one cancel, with resync set.
        QCOMPARE(rig.cancels, QList<bool>{true});
        QVERIFY(!rig.state.armed);
    }

    void theOtherLayersClipIsNeverTheTarget()
    {
        Rig rig;
        // Clip 2 would be the normal target after clip 1.
        rig.otherItemId = rig.ids.at(1);
        // The clip after, the other layer's, is passed over for the one after it.
        QVERIFY(rig.plan(4500, 5000));
        QCOMPARE(rig.state.targetItemId, std::optional<quint64>(rig.ids.at(2)));
        QCOMPARE(rig.prepared, QList<quint64>{rig.ids.at(2)});
    }

    void aPreparedTargetIsTakenOnlyWhenDueAndUnchanged()
    {
        Rig rig;
        QVERIFY(rig.plan(4500, 5000));
        // Rebuilds the request from the item as the model holds it now, to be compared with the
        // one prepared earlier.
        const auto current = [](const PlaylistItem& item) { return buildPlayoutRequest(item); };
        const std::optional<ClipPlayoutRequest> prepared = rig.state.request;
        // Armed but not yet due, so there is nothing to take even though the request matches.
        QVERIFY(!preparedEndModeTarget(rig.model, rig.state, prepared, current));
        rig.state.due = true;
        const std::optional<PlaylistItem> item = preparedEndModeTarget(rig.model, rig.state, prepared, current);
        QVERIFY(item);
        QCOMPARE(item->id, rig.ids.at(1));
        // Due, but with no prepared request to compare, so again no target.
        QVERIFY(!preparedEndModeTarget(rig.model, rig.state, std::nullopt, current));
        // Edited since its preparation: not taken with the old settings.
        PlaylistItemSettings settings = rig.model.item(rig.ids.at(1))->settings;
        // A new In Point changes the rebuilt request, so it no longer equals the copy kept in
        // prepared.
        settings.inPointMs = 250;
        QVERIFY(rig.model.setItemSettings(rig.ids.at(1), settings));
        QVERIFY(!preparedEndModeTarget(rig.model, rig.state, prepared, current));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestEndModePlan)
#include "tst_endmodeplan.moc"
