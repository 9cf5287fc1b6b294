// The playout controller behind its view interface, without a widget: a recording view stands in
// for the ON AIR panel under a QCoreApplication. What a TAKE and OFF AIR push to the view, the
// view's requests reaching the controller through the actions, a view destroyed first, and the
// message centre's calls.

#include "playout/programplayoutcontroller.h"

#include "audio/onair/programaudiocontroller.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/recordingplayoutview.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Two clips of Start Mode Play and End Mode Pause on the playout rig, with the recording view
// and message centre.
struct Rig : ProgramPlayoutRig<RecordingPlayoutView, RecordingMessageCentre>
{
    Rig()
        : ProgramPlayoutRig(2, playoutClip(PlaylistMediaType::Video, PlaylistStartMode::Play, PlaylistEndMode::Pause))
    {
    }
};

} // namespace

class TestProgramPlayoutView : public QObject
{
    Q_OBJECT

private slots:
    void constructionShowsAnEmptyDeck()
    {
        Rig rig;
        QVERIFY(!rig.view->hasMedia);
        QCOMPARE(rig.view->dskState, 0);
        QVERIFY(!rig.view->dskOn);
    }

    void takeAndOffAirReachTheView()
    {
        Rig rig;
        rig.takeOnAir(rig.ids[0]);
        QCOMPARE(rig.view->fileName, QStringLiteral("clip1.mp4"));
        QCOMPARE(rig.view->filePath, rig.dir.filePath(QStringLiteral("clip1.mp4")));
        QVERIFY(rig.view->hasMedia);
        QVERIFY(rig.view->playing);  // Start Mode Play
        QCOMPARE(rig.view->markerInMs, std::optional<qint64>(0));
        QCOMPARE(rig.view->rate, 1.0);
        QVERIFY(rig.view->rateEnabled);

        rig.controller->clearOnAir();
        QVERIFY(rig.view->fileName.isEmpty());
        QVERIFY(!rig.view->hasMedia);
        QVERIFY(!rig.view->playing);
        QVERIFY(!rig.view->markerInMs);
        QCOMPARE(rig.view->positionMs, 0);
        QCOMPARE(rig.view->durationMs, -1);
        QVERIFY(!rig.view->rateEnabled);
        QVERIFY(!rig.view->endModeShown);
        QCOMPARE(rig.view->monitorRepaints, 1);
        QCOMPARE(rig.windowRepaints, 1);
    }

    // The view's gestures go through the controller's actions, as every other source does.
    void viewRequestsGoThroughTheActions()
    {
        Rig rig;
        rig.takeOnAir(rig.ids[0]);
        emit rig.view->playbackRateRequested(2.0);
        QCOMPARE(rig.controller->currentPlaybackRate(), 2.0);
        QCOMPARE(rig.view->rate, 2.0);
        emit rig.view->seekRequested(1200);
        QCOMPARE(rig.controller->pendingSeekPosition(), std::optional<qint64>(1200));
    }

    // The panel may be destroyed before the controller: nothing reaches it afterwards, OFF AIR
    // still clears the model, and a TAKE without a panel is refused.
    void aViewDestroyedFirstIsLeftAlone()
    {
        Rig rig;
        rig.takeOnAir(rig.ids[0]);
        rig.view.reset();
        rig.engine->advanceMs(500);
        rig.controller->pollOnAir();
        rig.controller->toggleFtb();
        rig.controller->clearOnAir();
        QCOMPARE(rig.model.onAirItemId(), 0u);
        rig.selection.select(rig.ids[1]);
        rig.controller->pollOnAir();
        rig.controller->takeSelectedPlaylistItemOnAir();
        QCOMPARE(rig.model.onAirItemId(), 0u);
        rig.controller.reset();
    }

    void messagesReachTheCentreThroughTheMatchingCall()
    {
        Rig rig;
        rig.controller->showWarning(QStringLiteral("Select a clip to take ON AIR."));
        rig.controller->showWarning(QStringLiteral("Something else happened."));
        rig.controller->reportPlaybackError(QStringLiteral("decoder gone"));
        using Severity = RecordingMessageCentre::Severity;
        const QList<RecordingMessageCentre::Message>& messages = rig.centre.messages;
        QCOMPARE(rig.centre.texts(), (QStringList{QStringLiteral("program.warning.select_on_air_item"),
                                                  QStringLiteral("Something else happened."),
                                                  QStringLiteral("program.error.gstreamer_playback")}));
        for (const RecordingMessageCentre::Message& message : messages)
            QCOMPARE(message.source, QStringLiteral("PROGRAM"));
        QCOMPARE(messages[0].severity, Severity::Warning);
        QVERIFY(!messages[0].literal);
        QCOMPARE(messages[1].severity, Severity::Warning);
        QVERIFY(messages[1].literal);
        QCOMPARE(messages[2].severity, Severity::Error);
        QVERIFY(!messages[2].literal);
        QCOMPARE(messages[2].detail, QStringLiteral("decoder gone"));
        QCOMPARE(rig.view->error, QStringLiteral("decoder gone"));
    }

    void withoutACentreMessagesAreDropped()
    {
        PlaylistModel model;
        ControllerOperations operations;
        RecordingPlayoutView view(&operations);
        ModelPlayoutSelection selection(&model);
        ProgramPlayoutController controller(DualDeckBackend::createFake(std::make_shared<FakeDualDeckEngine>()), nullptr,
                                            &view, &selection, &model, nullptr, nullptr);
        controller.showWarning(QStringLiteral("Select a clip to take ON AIR."));
        controller.reportPlaybackError(QStringLiteral("decoder gone"));
        QCOMPARE(view.error, QStringLiteral("decoder gone"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestProgramPlayoutView)

#include "tst_programplayoutview.moc"
