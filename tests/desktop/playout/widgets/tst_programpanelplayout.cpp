// The ON AIR panel as the playout controller drives it, on the fake engine: what the panel shows
// for the state the controller pushes (transport, FTB, rate, seek bar, the DSK row's lamps and
// texts, the audio strip's meters and mute buttons), and the strip's controls reaching the
// engine. The rules themselves are proven against the recording view (tests/desktop/playout).

#include "playout/programplayoutcontroller.h"

#include "audio/onair/programaudiocontroller.h"
#include "audio/widgets/audiometerwidget.h"
#include "englishuilanguage.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/widgets/programpanel.h"
#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using Action = ControllerOperations::Action;

namespace {

// Clips of End Mode Pause on the playout rig, with the ON AIR panel as its view.
struct Rig : ProgramPlayoutRig<ProgramPanel, RecordingMessageCentre>
{
    explicit Rig(int clipCount = 3, PlaylistStartMode startMode = PlaylistStartMode::Play)
        : ProgramPlayoutRig(clipCount, playoutClip(PlaylistMediaType::Video, startMode, PlaylistEndMode::Pause))
    {
    }

    QPushButton* button(const char* name) { return view->findChild<QPushButton*>(QLatin1String(name)); }
    bool isDskLit() { return button("dskOnButton")->isChecked(); }
    QString dskAccessible() { return button("dskOnButton")->accessibleName(); }
    QString dskToolTip() { return button("dskOnButton")->toolTip(); }
    bool isDskPlayLit() { return button("dskPlayButton")->property("active").toBool(); }
};

const QString kDskQueued = QStringLiteral("DSK ON is queued; press to cancel");
const QString kDskInactiveReady = QStringLiteral("DSK is inactive; press to send the selected clip");

} // namespace

class TestProgramPanelPlayout : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<plovis::UiLanguageManager> language;

private slots:
    void initTestCase()
    {
        language = englishUiLanguage(folder.filePath(QStringLiteral("user.ini")));
        QVERIFY(language);
    }

    // TAKE, play and pause, the rate (also after a refusal), a seek past the media end, FTB and
    // OFF AIR as the panel's transport, rate module and seek bar show them.
    void transportFollowsTheController()
    {
        Rig rig(1, PlaylistStartMode::Pause);
        QVERIFY(!rig.view->hasMedia());
        rig.takeOnAir(rig.ids[0]);
        QVERIFY(rig.view->hasMedia());
        QVERIFY(!rig.view->isPlayActive());
        rig.controller->playOnAir();
        QVERIFY(rig.view->isPlayActive());
        rig.controller->togglePlayback();
        QVERIFY(!rig.view->isPlayActive());

        rig.controller->setPlaybackRate(1.5);
        QCOMPARE(rig.view->playbackRate(), 1.5);
        rig.controller->setPlaybackRate(std::numeric_limits<double>::quiet_NaN());  // refused
        QCOMPARE(rig.view->playbackRate(), 1.5);

        QCOMPARE(rig.operations.executeValue(Action::ProgramSeek, qint64(60000)).status,
                 ControllerOperations::Status::Invoked);
        rig.controller->pollOnAir();
        QCOMPARE(rig.view->seekBarPositionMs(), 10000);  // the fake clip's end

        rig.controller->toggleFtb();
        QVERIFY(rig.view->isFtbActive());
        rig.controller->clearOnAir();
        QVERIFY(!rig.view->hasMedia());
        QVERIFY(!rig.view->isPlayActive());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.view->isFtbActive(), 20000);
    }

    // The DSK button's texts and lamps through a queued show, a cancel, the play lamp and a
    // fade-out (no transport while it runs).
    void dskRowFollowsTheController()
    {
        Rig rig;
        rig.scriptSlowDsk(300, 2);
        rig.selection.select(rig.ids[0]);
        rig.controller->toggleDsk();
        QCOMPARE(rig.dskAccessible(), kDskQueued);
        QVERIFY(!rig.isDskLit());
        rig.controller->toggleDsk();  // cancelled
        QCOMPARE(rig.dskAccessible(), kDskInactiveReady);
        QVERIFY(!rig.isDskLit());

        rig.controller->toggleDsk();
        rig.poll(100);
        QCOMPARE(rig.dskAccessible(), kDskQueued);
        rig.poll(200);
        QVERIFY(rig.isDskLit());
        QVERIFY(rig.isDskPlayLit());
        QVERIFY(rig.button("dskPlayButton")->isEnabled());
        rig.controller->pauseDsk();
        QVERIFY(!rig.isDskPlayLit());
        rig.controller->playDsk();
        QVERIFY(rig.isDskPlayLit());

        // Without a fade-out DSK goes off at once.
        rig.controller->toggleDsk();
        QVERIFY(!rig.isDskLit());
        QCOMPARE(rig.dskAccessible(), kDskInactiveReady);

        rig.edit(rig.ids[1], [](PlaylistItemSettings& s) { s.fadeOut = {true, 2000}; });
        rig.showDsk(rig.ids[1]);
        rig.controller->toggleDsk();
        QVERIFY(rig.isDskLit());
        QVERIFY(!rig.button("dskPlayButton")->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!rig.isDskLit(), 20000);
    }

    void dskFailureOnTheButton_data()
    {
        QTest::addColumn<bool>("whileShown");
        QTest::newRow("the CUE fails") << false;
        QTest::newRow("the shown deck fails") << true;
    }

    // A failure reads on the DSK button's tooltip until the next preparation.
    void dskFailureOnTheButton()
    {
        QFETCH(bool, whileShown);
        Rig rig;
        QString error;
        if (whileShown) {
            rig.showDsk(rig.ids[0]);
            error = QStringLiteral("Internal data stream error.");
            rig.engine->injectDskError(3, error);
        } else {
            FakeDskOutcome broken;
            broken.result = 4;
            broken.message = error = QStringLiteral("No video stream.");
            broken.readyAfterMs = 100;
            rig.engine->scriptDsk(broken);
            rig.selection.select(rig.ids[0]);
            rig.controller->toggleDsk();
        }
        rig.poll(100);
        QVERIFY(!rig.isDskLit());
        QCOMPARE(rig.dskToolTip(), QStringLiteral("DSK error: ") + error);
        rig.poll(100);
        QCOMPARE(rig.dskToolTip(), QStringLiteral("DSK error: ") + error);
    }

    // The DSK button is enabled for a clip still being analysed (the press is refused) and
    // disabled once a press found no valid clip.
    void dskButtonFollowsTheSelection()
    {
        Rig rig;
        const QString path = rig.dir.filePath(QStringLiteral("pending.mp4"));
        QFile(path).open(QIODevice::WriteOnly);
        const quint64 pending = rig.model.addPendingItem(path, rig.model.activePlaylistNumber());
        QVERIFY(pending != 0);
        rig.selection.select(pending);
        QVERIFY(rig.button("dskOnButton")->isEnabled());
        rig.controller->toggleDsk();
        QVERIFY(!rig.isDskLit());

        rig.selection.select(rig.ids[0]);
        QVERIFY(rig.button("dskOnButton")->isEnabled());
        rig.model.markItemMediaOffline(rig.ids[0]);
        rig.controller->toggleDsk();
        QVERIFY(!rig.button("dskOnButton")->isEnabled());
    }

    // The meters and the input signal while ON AIR, the strip's faders, mutes and delay
    // reaching the engine, the MASTER mute button's states, and OFF AIR clearing the meters.
    void onAirAudioReachesPanelAndEngine()
    {
        Rig rig;
        FakeAudioState& audio = rig.feedMeterLevels();
        ProgramAudioController& audioController = rig.controller->programAudioController();
        QVERIFY(!audioController.isMetering());

        rig.takeOnAir(rig.ids[0]);
        QVERIFY(audioController.isMetering());
        auto* itemMeter = rig.view->findChild<AudioMeterWidget*>(QStringLiteral("programItemAudioMeter"));
        auto* masterMeter = rig.view->findChild<AudioMeterWidget*>(QStringLiteral("programAudioMeter"));
        QTRY_VERIFY_WITH_TIMEOUT(itemMeter->ballistics().leftPeakHold() > -20.0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(masterMeter->ballistics().leftPeakHold() > -20.0, 10000);
        auto* signal = rig.view->findChild<QWidget*>(QStringLiteral("programItemInputSignal"));
        QTRY_VERIFY_WITH_TIMEOUT(signal->property("signalActive").toBool(), 10000);

        // The panel's controls reach the engine.
        ControllerOperations& operations = rig.operations;
        operations.executeValue(Action::SetItemVolume, -60);
        QCOMPARE(rig.controller->playoutBackend().engine().itemVolume(), std::pow(10.0, -0.3));
        rig.button("programItemMute")->click();
        QCOMPARE(rig.controller->playoutBackend().engine().itemVolume(), 0.0);
        operations.executeValue(Action::SetMasterVolume, -120);
        QCOMPARE(audio.masterVolume, std::pow(10.0, -0.6));
        QPushButton* masterMute = rig.button("programMasterMute");
        masterMute->click();
        QVERIFY(audio.masterMuted);
        QCOMPARE(masterMute->property("effectivelyMuted").toBool(), true);
        masterMute->click();
        QVERIFY(!audio.masterMuted);
        operations.executeValue(Action::SetMasterVolume, -960);
        QCOMPARE(masterMute->property("effectivelyMuted").toBool(), true);
        QCOMPARE(masterMute->property("explicitlyMuted").toBool(), false);
        rig.view->findChild<QSpinBox*>(QStringLiteral("programMasterDelaySpin"))->setValue(4);
        QCOMPARE(audio.masterDelayFrames, 4);

        // OFF AIR stops the meters and clears them.
        rig.controller->clearOnAir();
        QVERIFY(!audioController.isMetering());
        QCOMPARE(itemMeter->ballistics().leftPeakHold(), -60.0);
        QCOMPARE(signal->property("signalActive").toBool(), false);
    }
};

PLOVIS_TEST_MAIN(TestProgramPanelPlayout)

#include "tst_programpanelplayout.moc"
