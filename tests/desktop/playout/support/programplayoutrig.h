#pragma once

// The playout controller on the fake engine over empty clip files in a temporary folder, with
// the view, message centre and selection the test chooses: the recording ones for the playout
// rules without widgets, the ON AIR panel and UserInfoCenter for the panel's own tests, a
// selection that records the level bars for the fade tests. A template in a header so this
// support stays free of widgets. A test's own rig derives from it. GUI thread.

#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/onairfilesize.h"
#include "playout/programplayoutcontroller.h"
#include "support/playoutclips.h"
#include "video/fakedualdeckengine.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

template <class View, class Centre, class Selection = ModelPlayoutSelection>
class ProgramPlayoutRig
{
public:
    // clipCount clips of one media type with Start Mode Play and End Mode Next.
    explicit ProgramPlayoutRig(int clipCount = 3, PlaylistMediaType mediaType = PlaylistMediaType::Video)
        : ProgramPlayoutRig(clipCount, playoutClip(mediaType, PlaylistStartMode::Play, PlaylistEndMode::Next))
    {
    }
    // clipCount clips as pattern says.
    ProgramPlayoutRig(int clipCount, const PlaylistItemRequest& pattern)
        : ProgramPlayoutRig(QList<PlaylistItemRequest>(clipCount, pattern))
    {
    }
    // One clip a request, "clip1.mp4".. in the folder (the fake engine plays any path).
    explicit ProgramPlayoutRig(const QList<PlaylistItemRequest>& requests)
    {
        ids = addPlayoutClips(model, dir.path(), requests);
        Q_ASSERT(ids.size() == requests.size());
        controller = std::make_unique<ProgramPlayoutController>(DualDeckBackend::createFake(engine),
                                                                [this] { ++windowRepaints; }, view.get(), &selection,
                                                                &model, &centre, nullptr);
    }

    // Moves the fake clock on, then runs one ON AIR poll (once the looks at file sizes have
    // answered, so that the poll sees them as a fast disk would).
    void poll(qint64 advanceMs = 0)
    {
        OnAirFileSize::waitForLooksForTesting();
        engine->advanceMs(advanceMs);
        controller->pollOnAir();
    }
    void edit(quint64 id, const std::function<void(PlaylistItemSettings&)>& change)
    {
        QVERIFY(editPlayoutClip(model, id, change));
    }
    // Select a clip and let it become ready.
    void cueReady(quint64 id)
    {
        selection.select(id);
        poll();
        QCOMPARE(model.cueState(), PlaylistCueState::Ready);
    }
    // Select, prepare and TAKE a clip; the fake clock then counts its position from 0.
    void takeOnAir(quint64 id)
    {
        cueReady(id);
        if (QTest::currentTestFailed())
            return;
        controller->takeSelectedPlaylistItemOnAir();
        OnAirFileSize::waitForLooksForTesting();
        QCOMPARE(model.onAirItemId(), id);
    }
    // Selects a clip, presses DSK and lets its CUE become ready and shown.
    void showDsk(quint64 id)
    {
        selection.select(id);
        controller->toggleDsk();
        poll();
        QCOMPARE(controller->playoutBackend().engine().dskState(), 3);
        QCOMPARE(model.dskItemId(), id);
    }

    // The next count DSK CUEs each take readyAfterMs of the fake clock to become ready.
    void scriptSlowDsk(qint64 readyAfterMs, int count = 1)
    {
        FakeDskOutcome slow;
        slow.readyAfterMs = readyAfterMs;
        for (int i = 0; i < count; ++i)
            engine->scriptDsk(slow);
    }
    // The fake meters' levels (dB peak left/right, RMS left/right, clipped): the deck input at
    // -10, the ON AIR clip at -6/-7, MASTER at -4/-5, none clipped. Answers the engine's audio.
    FakeAudioState& feedMeterLevels()
    {
        FakeAudioState& audio = engine->audio();
        audio.levels.deckInput = {-10.0, -10.0, -16.0, -16.0, false};
        audio.levels.item = {-6.0, -7.0, -12.0, -13.0, false};
        audio.levels.master = {-4.0, -5.0, -10.0, -11.0, false};
        return audio;
    }

    QTemporaryDir dir;
    PlaylistModel model;
    ControllerOperations operations;
    std::unique_ptr<View> view = makeView(&operations);
    Selection selection{&model};
    Centre centre;
    std::shared_ptr<FakeDualDeckEngine> engine = std::make_shared<FakeDualDeckEngine>();
    // How often the controller asked for the program window to be repainted.
    int windowRepaints = 0;
    std::unique_ptr<ProgramPlayoutController> controller;
    QList<quint64> ids;

private:
    // The recording view takes the operations alone; a panel widget, a parent first (none here).
    static std::unique_ptr<View> makeView(ControllerOperations* operations)
    {
        if constexpr (std::is_constructible_v<View, ControllerOperations*>)
            return std::make_unique<View>(operations);
        else
            return std::make_unique<View>(nullptr, operations);
    }
};
