#include "controller/panelplayoutselection.h"
#include "controller/playoutwiring.h"

#include "app/settingsstore.h"
#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using Action = ControllerOperations::Action;
using Status = ControllerOperations::Status;

namespace {

struct Rig
{
    Rig()
    {
        PlaylistItemRequest request;
        request.filePath = dir.filePath(QStringLiteral("a.mp4"));
        QFile file(request.filePath);
        file.open(QIODevice::WriteOnly);
        request.mediaType = PlaylistMediaType::Video;
        request.settings.startMode = PlaylistStartMode::Play;
        ids = model.addItems({request, request});
    }

    void wire()
    {
        wiring = std::make_unique<PlayoutWiring>(PlayoutWiring::Services{
            &programWindow, &panel, &selection, &model, &info, &operations, false, &root,
            [this] { return DualDeckBackend::createFake(engine); }});
    }

    QTemporaryDir dir;
    QObject root;
    QWidget programWindow;
    PlaylistModel model;
    ControllerOperations operations;
    ProgramPanel panel{nullptr, &operations};
    ModelPlayoutSelection selection{&model};
    UserInfoCenter info;
    std::shared_ptr<FakeDualDeckEngine> engine = std::make_shared<FakeDualDeckEngine>();
    std::unique_ptr<PlayoutWiring> wiring;
    QList<quint64> ids;
};

// A stand-in with the playlist panel's selection operations.
class FakePanel : public QObject
{
    Q_OBJECT

public:
    explicit FakePanel(PlaylistModel* model)
        : model_(model)
    {
    }
    quint64 selectedItemId() const { return selected; }
    std::optional<PlaylistItem> selectedItemInfo() const { return model_->item(selected); }
    bool selectItem(quint64 itemId)  // the panel's name: selects the next playable clip after it
    {
        selected = model_->nextPlayableItem(itemId, 0);
        emit selectionChanged();
        return selected != 0;
    }
    bool ensureItemReady(quint64 itemId, PlaylistItemAction action)
    {
        lastAction = action;
        return !model_->isItemAnalyzing(itemId);
    }
    qint64 crossfadeDurationMs() const { return 400; }
    bool isCrossfadeEnabled() const { return crossfade; }

    quint64 selected = 0;
    bool crossfade = false;
    PlaylistItemAction lastAction = PlaylistItemAction::Copy;

signals:
    void selectionChanged();

private:
    PlaylistModel* model_;
};

} // namespace

class TestPlayoutWiring : public QObject
{
    Q_OBJECT

private slots:
    void actionsReachTheController();
    void panelButtonsGoThroughActions();
    void backendThatDidNotStart();
    void optionsFromSettings();
    void shutdownStepConfirms();
    void panelSelectionAdapter();
};

void TestPlayoutWiring::actionsReachTheController()
{
    Rig rig;
    rig.wire();
    QVERIFY(rig.wiring->isBackendStarted());
    rig.selection.select(rig.ids[0]);
    rig.wiring->controller()->pollOnAir();
    QCOMPARE(rig.operations.executeValue(Action::TakeSelectedOnAir).status, Status::Invoked);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    QCOMPARE(rig.operations.execute(Action::TakeSelectedOnAir, {QVariant(1)}).status, Status::InvalidArguments);
    QCOMPARE(rig.operations.executeValue(Action::ToggleFtb).status, Status::Invoked);
    QVERIFY(rig.wiring->controller()->isFtbActive());
    QCOMPARE(rig.operations.executeValue(Action::OffAir).status, Status::Invoked);
    QCOMPARE(rig.model.onAirItemId(), 0u);
}

void TestPlayoutWiring::panelButtonsGoThroughActions()
{
    Rig rig;
    rig.wire();
    rig.selection.select(rig.ids[0]);
    rig.operations.executeValue(Action::TakeSelectedOnAir);
    QSignalSpy executed(&rig.operations, &ControllerOperations::operationExecuted);
    emit rig.panel.pauseRequested();
    QVERIFY(rig.wiring->controller()->programDeckClip().loadedClip());
    emit rig.panel.offAirRequested();
    QCOMPARE(rig.model.onAirItemId(), 0u);
    QCOMPARE(executed.count(), 2);
    QCOMPARE(executed.at(1).at(0).value<Action>(), Action::OffAir);
}

void TestPlayoutWiring::backendThatDidNotStart()
{
    Rig rig;
    rig.engine->setStarts(false);
    rig.programWindow.show();
    rig.wire();
    QVERIFY(!rig.wiring->isBackendStarted());
    rig.wiring->reportBackendState();
    QVERIFY(rig.programWindow.isHidden());
    QCOMPARE(rig.info.currentMessage().source, QStringLiteral("SYSTEM"));
    QCOMPARE(rig.info.currentMessage().text.textId(), QByteArray("startup.playbin_creation_failed"));
    // Its actions still answer (the ON AIR panel lets OFF AIR through while it shows a clip).
    rig.panel.setPlaybackState(true, false);
    QCOMPARE(rig.operations.executeValue(Action::OffAir).status, Status::Invoked);
}

void TestPlayoutWiring::optionsFromSettings()
{
    {
        const auto store = openSettingsFile();
        store->setValue(QStringLiteral("onAir/allowSameItemRetake"), true);
        store->setValue(QStringLiteral("playlist/autoSelectNextItemAfterOnAir"), true);
    }
    Rig rig;
    rig.wire();
    rig.wiring->applySettings();
    rig.selection.select(rig.ids[0]);
    rig.operations.executeValue(Action::TakeSelectedOnAir);
    QCOMPARE(rig.model.onAirItemId(), rig.ids[0]);
    // NEXT STANDBY selects the following clip (at the latest 5 s after the TAKE).
    QTRY_COMPARE_WITH_TIMEOUT(rig.selection.selectedItemId(), rig.ids[1], 10000);
    {
        const auto store = openSettingsFile();
        store->remove(QStringLiteral("onAir/allowSameItemRetake"));
        store->remove(QStringLiteral("playlist/autoSelectNextItemAfterOnAir"));
    }
    // Same-clip retake on: the ON AIR clip selected again is prepared on the other deck.
    rig.selection.select(rig.ids[0]);
    QCOMPARE(rig.model.cueItemId(), rig.ids[0]);
}

void TestPlayoutWiring::shutdownStepConfirms()
{
    Rig rig;
    rig.engine->setShutdown(true, 50);
    rig.wire();
    QVERIFY(!rig.wiring->shutdownStep());
    rig.engine->advanceMs(60);
    QVERIFY(rig.wiring->shutdownStep());
    rig.panel.setPlaybackState(true, false); // the panel's guard: OFF AIR needs a clip shown
    QCOMPARE(rig.operations.executeValue(Action::OffAir).status, Status::Invoked);
}

void TestPlayoutWiring::panelSelectionAdapter()
{
    Rig rig;
    auto panel = std::make_unique<FakePanel>(&rig.model);
    PanelPlayoutSelection<FakePanel> selection(panel.get());
    QSignalSpy changed(&selection, &PlayoutSelection::selectionChanged);
    panel->selected = rig.ids[0];
    emit panel->selectionChanged();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(selection.selectedItemId(), rig.ids[0]);
    QCOMPARE(selection.selectedItemInfo()->id, rig.ids[0]);
    QVERIFY(selection.ensureItemReady(rig.ids[0], 0));
    QCOMPARE(panel->lastAction, PlaylistItemAction::OnAir);
    QCOMPARE(selection.crossfadeDurationMs(), 400);
    QVERIFY(selection.selectNextItemAfter(rig.ids[0]));
    QCOMPARE(selection.selectedItemId(), rig.ids[1]);
    panel.reset();
    QCOMPARE(selection.selectedItemId(), 0u);
    QVERIFY(!selection.selectedItemInfo());
    QCOMPARE(selection.crossfadeDurationMs(), 1000);
    QVERIFY(!selection.ensureItemReady(rig.ids[0], 0));
}

PLOVIS_TEST_MAIN(TestPlayoutWiring)
#include "tst_playoutwiring.moc"
