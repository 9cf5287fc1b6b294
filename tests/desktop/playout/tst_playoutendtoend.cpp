// The playout controller on the real dual-deck engine and a real X server (xvfb-run), as an
// operator runs it: select a red clip, TAKE, NEXT STANDBY prepares the blue clip, the red one
// plays to its end and End Mode Next takes the blue one, OFF AIR. Screenshots of the program
// window (tests/artifacts/playout-*.png) show each step; the log names each step. Then the bad
// inputs: a standby clip whose file is deleted after its CUE, a truncated file and a still
// image without a duration, each leaving the ON AIR clip as it was.

#include "controller/playoutwiring.h"

#include "app/uilanguagemanager.h"
#include "app/widgets/controllerskin.h"
#include "app/widgets/userinfocenter.h"
#include "audio/widgets/audiometerwidget.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/privatepulseserver.h"
#include "support/testmain.h"
#include "video/dualdeckbackend.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <gst/gst.h>

using plovis::test::LogCapture;
using Action = ControllerOperations::Action;

namespace {

// The upper limit for polled waits, which return as soon as their condition holds; it only costs
// time when something fails.
constexpr int kWait = 30000;

// One colour (a videotestsrc pattern), H.264 with sound in Matroska.
bool makeColourClip(const QString& path, const char* pattern, int frames)
{
    // QString::arg fills the lowest placeholder number first, not the leftmost one, so the pattern
    // goes to %1 and the frame count to %2 although %2 stands first. The sound length follows the
    // frame count, taken at 48000 samples a second: 50 frames give 50 * 48000 / 25 / 1024 = 93
    // buffers, rounded down.
    const QString description =
        QStringLiteral("videotestsrc num-buffers=%2 %1 ! video/x-raw,format=I420,width=640,height=360,framerate=25/1 ! "
                       "x264enc speed-preset=ultrafast tune=zerolatency key-int-max=10 ! h264parse ! queue ! "
                       "matroskamux name=mux ! filesink name=out "
                       "audiotestsrc num-buffers=%3 samplesperbuffer=1024 volume=0.2 ! audioconvert ! vorbisenc ! "
                       "queue ! mux.")
            .arg(QString::fromLatin1(pattern))
            .arg(frames)
            .arg(frames * 48000 / 25 / 1024);
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    if (!pipeline)
        return false;
    // The path is set as a property and not written into the description, so spaces or quotes in
    // it need no escaping. The lookup returns a reference of its own, which is released below.
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", path.toUtf8().constData(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Blocks until the muxer's file is finished, an error arrives or 60 seconds pass. A timeout
    // returns no message and therefore counts as a failure below.
    GstMessage* message =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    // An element must be back in the NULL state before its last reference is dropped; this also
    // closes the written file.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ok;
}

// Compares each channel on its own, because the way through I420 and H.264 shifts pure colours a
// little. With the default tolerance, blue needs at least 231 in its blue channel and at most 24
// in the other two.
bool near(QRgb pixel, int r, int g, int b, int tolerance = 24)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance
        && std::abs(qBlue(pixel) - b) <= tolerance;
}

} // namespace

// Each scenario calls build() first and tearDown() last, so it starts with a new window, model and
// engine, while the three colour clips are made once and shared. Qt Test runs the slots in the
// order of their declaration, which the last test relies on because it changes the environment of
// the process.
class PlayoutEndToEndTest : public QObject
{
    Q_OBJECT

private:
    // Holds the generated clips and the copies that single tests delete or cut; the directory is
    // removed together with the fixture.
    QTemporaryDir folder_;
    QString red_, blue_, green_;
    // These objects refer to each other through raw pointers while the fixture owns them, so the
    // order in which build() creates them and tearDown() releases them matters.
    std::unique_ptr<QWidget> program_;
    std::unique_ptr<PlaylistModel> model_;
    std::unique_ptr<ControllerOperations> operations_;
    std::unique_ptr<ProgramPanel> panel_;
    std::unique_ptr<ModelPlayoutSelection> selection_;
    std::unique_ptr<UserInfoCenter> info_;
    std::unique_ptr<QObject> root_;
    std::unique_ptr<PlayoutWiring> wiring_;

    // The lookup goes by object name on each call, so no pointer to the output outlives the
    // program window between tests. build() checks the result once the wiring has started the
    // engine.
    QWidget* output() const { return program_->findChild<QWidget*>(QStringLiteral("program-gpu-output")); }

    QImage shot(const QString& name)
    {
        QTest::qWait(300);  // a few ticks and presents at 60 fps
        QWidget* target = output();
        // Reads the pixels from the X screen, so the picture is checked as it was really
        // presented, whatever drew it. The window must therefore be visible and not covered.
        const QImage image = target->screen()->grabWindow(target->winId()).toImage();
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(dir);
        image.save(dir + QStringLiteral("/playout-") + name + QStringLiteral(".png"));
        return image;
    }

    // Returns 0 when the model adds nothing. The model also reports 0 as the ON AIR item after OFF
    // AIR, so 0 can't be mistaken for a clip.
    quint64 addClip(const QString& path, PlaylistMediaType type, PlaylistStartMode start, PlaylistEndMode end)
    {
        PlaylistItemRequest request;
        request.filePath = path;
        request.mediaType = type;
        request.settings.startMode = start;
        request.settings.endMode = end;
        const QList<quint64> ids = model_->addItems({request});
        return ids.isEmpty() ? 0 : ids.first();
    }

    // Looks at the model's one cue state and not at a particular item, so the clip has to be
    // selected before the call. Waiting through qWait keeps the event loop running, without which
    // the preparation could not report back.
    bool waitForCue(PlaylistCueState state)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kWait) {
            if (model_->cueState() == state)
                return true;
            QTest::qWait(20);
        }
        return false;
    }

    void build()
    {
        program_ = std::make_unique<QWidget>();
        program_->setWindowFlags(Qt::FramelessWindowHint);
        // Without a frame the window covers exactly 1920 by 1080, and the tests read its centre at
        // (960, 540).
        program_->setGeometry(0, 0, 1920, 1080);
        program_->show();
        QVERIFY(QTest::qWaitForWindowExposed(program_.get()));
        model_ = std::make_unique<PlaylistModel>();
        operations_ = std::make_unique<ControllerOperations>();
        panel_ = std::make_unique<ProgramPanel>(nullptr, operations_.get());
        // Placed directly to the right of the program window: the screenshots are taken from the
        // screen, and an overlapping panel would appear in them.
        panel_->setGeometry(1920, 0, 900, 900);
        panel_->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));
        selection_ = std::make_unique<ModelPlayoutSelection>(model_.get());
        info_ = std::make_unique<UserInfoCenter>();
        root_ = std::make_unique<QObject>();
        // The wiring gets plain pointers, so everything it names has to exist by now, and the
        // program window is already exposed when the engine starts its output.
        wiring_ = std::make_unique<PlayoutWiring>(PlayoutWiring::Services{
            program_.get(), panel_.get(), selection_.get(), model_.get(), info_.get(), operations_.get(), false,
            root_.get(), {}});
        QVERIFY(wiring_->isBackendStarted());
        QVERIFY(output());
    }

    void tearDown()
    {
        QElapsedTimer clock;
        clock.start();
        bool confirmed = false;
        // shutdownStep() is repeated until it confirms, with the event loop running in between.
        // The step comes first in the condition, so a confirmation counts even when it arrives
        // just as the time runs out.
        while (!(confirmed = wiring_->shutdownStep()) && clock.elapsed() < kWait)
            QTest::qWait(25);
        QVERIFY(confirmed);
        // Only after a confirmed shutdown are the objects released. Dropping root_ also ends the
        // connections that use it as context, whose lambdas refer to local variables of the
        // running test. The program window goes last because the video output is its child.
        root_.reset();
        wiring_.reset();
        panel_.reset();
        program_.reset();
    }

    // Red ON AIR by the operator's TAKE.
    void takeRed(quint64 red)
    {
        // Selecting starts the CUE. The TAKE waits for Ready, and the ON AIR item is compared
        // directly after it, so the change must happen within the call.
        selection_->select(red);
        QVERIFY(waitForCue(PlaylistCueState::Ready));
        operations_->executeFrom("KEYBOARD", Action::TakeSelectedOnAir);
        QCOMPARE(model_->onAirItemId(), red);
    }

private slots:
    void initTestCase()
    {
        // The screenshots need a real X screen; on another platform plugin the pixel checks would
        // say nothing about the presented picture.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        plovis::test::ensureGStreamer();
        QVERIFY(folder_.isValid());
        red_ = folder_.filePath(QStringLiteral("red.mkv"));
        blue_ = folder_.filePath(QStringLiteral("blue.mkv"));
        green_ = folder_.filePath(QStringLiteral("green.mkv"));
        // At 25 frames a second red lasts 2 seconds and the other two last 3.
        QVERIFY(makeColourClip(red_, "pattern=red", 50));
        QVERIFY(makeColourClip(blue_, "pattern=blue", 75));
        QVERIFY(makeColourClip(green_, "pattern=green", 75));
    }

    void selectTakePlayToEndNextOffAir()
    {
        build();
        // Starts after build(), so that the engine's start is not in it, and before the first clip
        // is added, so that every step checked below is.
        LogCapture log;
        wiring_->controller()->setAutoSelectNextItemAfterOnAir(true);
        const quint64 red = addClip(red_, PlaylistMediaType::Video, PlaylistStartMode::Play, PlaylistEndMode::Next);
        // Blue ends with Pause and not with Next, so it stays ON AIR for its screenshot and for
        // the OFF AIR, even if its 3 seconds run out.
        const quint64 blue = addClip(blue_, PlaylistMediaType::Video, PlaylistStartMode::Play, PlaylistEndMode::Pause);
        takeRed(red);
        QVERIFY(near(shot(QStringLiteral("1-red-on-air")).pixel(960, 540), 255, 0, 0));

        // NEXT STANDBY prepares blue while red plays; red's end takes it.
        QTRY_COMPARE_WITH_TIMEOUT(selection_->selectedItemId(), blue, kWait);
        QVERIFY(waitForCue(PlaylistCueState::Ready));
        // No TAKE is sent for blue either. Its ON AIR state can only come from red reaching its
        // end with End Mode Next.
        QTRY_COMPARE_WITH_TIMEOUT(model_->onAirItemId(), blue, kWait);
        QVERIFY(near(shot(QStringLiteral("2-blue-after-next")).pixel(960, 540), 0, 0, 255));
        QVERIFY(log.contains(QStringLiteral("TAKE item=%1").arg(red)));
        QVERIFY(log.contains(QStringLiteral("NEXT STANDBY after")));
        QVERIFY(log.contains(QStringLiteral("AUTO PROGRAM completion item=%1 endMode=%2").arg(red).arg(int(PlaylistEndMode::Next))));
        // The previous item in the entry shows that blue replaced red directly, with no OFF AIR
        // between them.
        QVERIFY(log.contains(QStringLiteral("TAKE item=%1 previous=%2").arg(blue).arg(red)));

        operations_->executeFrom("KEYBOARD", Action::OffAir);
        QCOMPARE(model_->onAirItemId(), 0u);
        QVERIFY(log.contains(QStringLiteral("OFF AIR item=%1").arg(blue)));
        QVERIFY(!panel_->hasMedia());
        const QImage off = shot(QStringLiteral("3-off-air"));
        // Only the absence of blue is required; what the output shows while nothing is ON AIR is
        // left open.
        QVERIFY(!near(off.pixel(960, 540), 0, 0, 255));
        tearDown();
    }

    void fileDeletedAfterCue()
    {
        build();
        // Red starts paused here, so its 2 seconds can't run out during the waits and any change
        // of the ON AIR item must come from the bad clip.
        const quint64 red = addClip(red_, PlaylistMediaType::Video, PlaylistStartMode::Pause, PlaylistEndMode::Pause);
        const QString doomed = folder_.filePath(QStringLiteral("doomed.mkv"));
        // A copy is deleted, because green_ itself is used again by the next test.
        QVERIFY(QFile::copy(green_, doomed));
        const quint64 green = addClip(doomed, PlaylistMediaType::Video, PlaylistStartMode::Play, PlaylistEndMode::Pause);
        takeRed(red);
        selection_->select(green);
        QVERIFY(waitForCue(PlaylistCueState::Ready));
        QVERIFY(QFile::remove(doomed));
        // On Linux a removed file stays readable for whoever has it open, so the prepared player
        // need not notice the deletion. The check is what turns the Ready cue into a failed one.
        model_->requestMediaAvailabilityCheck();
        QTRY_VERIFY_WITH_TIMEOUT(model_->isItemOffline(green), kWait);
        QCOMPARE(model_->cueState(), PlaylistCueState::Failed);
        QCOMPARE(model_->cueMessage(), QStringLiteral("The registered file could not be found.\n") + doomed);
        operations_->executeFrom("KEYBOARD", Action::TakeSelectedOnAir);
        // Gives a wrongly accepted TAKE time to take effect before the ON AIR item and the picture
        // are checked.
        QTest::qWait(300);
        QCOMPARE(model_->onAirItemId(), red);
        QVERIFY(near(shot(QStringLiteral("4-deleted-file-keeps-red")).pixel(960, 540), 255, 0, 0));
        tearDown();
    }

    // A file gone before the clip is first selected (the availability check has not run yet):
    // from the first failed CUE on, the reason is the missing file, and a TAKE right after
    // says that the media is offline.
    void fileGoneBeforeTheFirstSelection()
    {
        build();
        const quint64 red = addClip(red_, PlaylistMediaType::Video, PlaylistStartMode::Pause, PlaylistEndMode::Pause);
        const QString gone = folder_.filePath(QStringLiteral("gone.mkv"));
        QVERIFY(QFile::copy(green_, gone));
        const quint64 green = addClip(gone, PlaylistMediaType::Video, PlaylistStartMode::Play, PlaylistEndMode::Pause);
        takeRed(red);
        QVERIFY(QFile::remove(gone));
        QStringList failures;
        // Connected before the selection so that the very first failure is recorded; a later look
        // at the model would show only the latest message. Changes that belong to red's cue are
        // filtered out by the item ID.
        QObject::connect(model_.get(), &PlaylistModel::cueStateChanged, root_.get(), [&] {
            if (model_->cueItemId() == green && model_->cueState() == PlaylistCueState::Failed)
                failures << model_->cueMessage();
        });
        QStringList warnings;
        // Also connected before the selection, so the count of exactly one below proves that the
        // failed CUE itself raises no notice and that the TAKE raises one.
        QObject::connect(info_.get(), &UserInfoCenter::messageChanged, root_.get(),
                         [&](UserInfoSeverity, const QString&, const QString& text, const QString& detail) {
                             warnings << text + QLatin1Char('|') + detail;
                         });
        selection_->select(green);
        QVERIFY(waitForCue(PlaylistCueState::Failed));
        operations_->executeFrom("KEYBOARD", Action::TakeSelectedOnAir);
        QTest::qWait(300);
        QCOMPARE(model_->onAirItemId(), red);
        const QString reason = QStringLiteral("The registered file could not be found.\n") + gone;
        // Without this check the loop below would pass on an empty list.
        QVERIFY(!failures.isEmpty());
        for (const QString& failure : std::as_const(failures))
            QVERIFY2(failure == reason, qPrintable(failures.join(QStringLiteral("\n---\n"))));
        QVERIFY(model_->isItemOffline(green));
        // The TAKE's notice (the text ID: this rig installs no translation) names the offline media.
        QVERIFY2(warnings.size() == 1 && warnings.first().startsWith(QLatin1String("program.warning.take_media_offline")),
                 qPrintable(warnings.join(QStringLiteral("\n---\n"))));
        tearDown();
    }

    // The engine cannot read the file: the CUE fails with its error, and TAKE retries the
    // preparation once and leaves red ON AIR.
    void truncatedFileKeepsOnAir()
    {
        build();
        const quint64 red = addClip(red_, PlaylistMediaType::Video, PlaylistStartMode::Pause, PlaylistEndMode::Pause);
        QFile source(blue_);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString path = folder_.filePath(QStringLiteral("truncated.mkv"));
        QFile cut(path);
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Keeps only the first 600 bytes of blue. The file exists and can be opened, so the
        // failure has to come from reading it and not from the availability check.
        cut.write(source.read(600));
        cut.close();
        const quint64 bad = addClip(path, PlaylistMediaType::Video, PlaylistStartMode::Play, PlaylistEndMode::Pause);
        // Adding the clip succeeds although it can't be played; the damage is found at the CUE.
        QVERIFY(bad);
        takeRed(red);
        selection_->select(bad);
        QVERIFY(waitForCue(PlaylistCueState::Failed));
        // The decoder's own error, or the preparation's when the state change fails before the
        // error reaches the bus, or its time limit when a loaded machine starves the player.
        const QString message = model_->cueMessage();
        QVERIFY2(message == QStringLiteral("GStreamer encountered a general stream error.")
                     || message == QStringLiteral("Could not prepare the media pipeline.")
                     || message == QStringLiteral("The player did not respond in time (the file itself may be fine)."),
                 qPrintable(message));
        operations_->executeFrom("KEYBOARD", Action::TakeSelectedOnAir);
        QVERIFY(waitForCue(PlaylistCueState::Failed));
        QTest::qWait(300);
        QCOMPARE(model_->onAirItemId(), red);
        QVERIFY(near(shot(QStringLiteral("5-truncated-keeps-red")).pixel(960, 540), 255, 0, 0));
        tearDown();
    }

    // A still image without an Out point has no clock of its own: it is prepared and shown as a
    // picture for as long as it stays ON AIR.
    void stillWithoutDurationShowsAsPicture()
    {
        build();
        const quint64 red = addClip(red_, PlaylistMediaType::Video, PlaylistStartMode::Pause, PlaylistEndMode::Pause);
        const QString path = folder_.filePath(QStringLiteral("still.png"));
        plovis::test::MediaSpec still;
        still.kind = plovis::test::MediaSpec::Kind::StillImage;
        QVERIFY(plovis::test::generateMediaFile(path, still));
        // The request carries no Out point, and the image has no duration, so nothing defines an
        // end for this item.
        const quint64 picture =
            addClip(path, PlaylistMediaType::StillImage, PlaylistStartMode::Play, PlaylistEndMode::Pause);
        takeRed(red);
        selection_->select(picture);
        QVERIFY(waitForCue(PlaylistCueState::Ready));
        operations_->executeFrom("KEYBOARD", Action::TakeSelectedOnAir);
        QCOMPARE(model_->onAirItemId(), picture);
        // Long enough to show that the missing duration is not taken as an end already reached,
        // which would trigger the end action.
        QTest::qWait(1500);
        QCOMPARE(model_->onAirItemId(), picture);
        const QImage image = shot(QStringLiteral("6-still-on-air"));
        // Checks only that red is gone, since the test does not fix the colours of the generated
        // image. The log line below records the actual pixel.
        QVERIFY(!near(image.pixel(960, 540), 255, 0, 0));
        qInfo("still picture centre pixel %08x", image.pixel(960, 540));
        tearDown();
    }

    // Last: from here on this process plays to a sound server of its own.
    void toneOnAirMovesThePanelMeters()
    {
        // Must be started and exported before build(), because the engine opens its audio output
        // from this environment. The server lives until the end of this function, past tearDown().
        plovis::test::PrivatePulseServer server;
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        server.exportToEnvironment();
        QVERIFY2(applyControllerSkin(qApp, defaultControllerSkinKey(), &error), qPrintable(error));
        // Set before the language manager is created, so that its path in the temporary folder is
        // in place when the language is chosen.
        qApp->setProperty("plovis.settingsFile", folder_.filePath(QStringLiteral("user.ini")));
        plovis::UiLanguageManager language(qApp);
        QVERIFY(language.setLanguage(plovis::UiLanguage::English));
        // Delivers the events that the new skin and language have posted before the panel is
        // built.
        QCoreApplication::sendPostedEvents();
        const QString tone = folder_.filePath(QStringLiteral("tone.mkv"));
        plovis::test::MediaSpec media;
        // The 2 seconds of a colour clip would not cover the meter waits and the fader step; this
        // tone keeps playing through them.
        media.durationMs = 20000;
        QVERIFY2(plovis::test::generateMediaFile(tone, media, &error), qPrintable(error));

        build();
        DualDeckBackend& engine = wiring_->controller()->playoutBackend().engine();
        // The TAKE waits for the open output, so the tone has somewhere to play from its first
        // sample.
        QTRY_VERIFY_WITH_TIMEOUT(engine.isProgramAudioOutputOpen(), kWait);
        const quint64 clip = addClip(tone, PlaylistMediaType::Video, PlaylistStartMode::Play, PlaylistEndMode::Pause);
        // The helper works for any clip; here it takes the tone.
        takeRed(clip);
        QVERIFY(wiring_->controller()->programAudioController().isMetering());

        // The clip's sine of amplitude 0.25 peaks at -12 dBFS on both meters.
        auto* item = panel_->findChild<AudioMeterWidget*>(QStringLiteral("programItemAudioMeter"));
        auto* master = panel_->findChild<AudioMeterWidget*>(QStringLiteral("programAudioMeter"));
        // 20 * log10(0.25) is about -12.04, so -18 proves that the tone arrived and leaves room
        // below it. The upper limit of -8 on the master would catch a doubled level, which is
        // about -6.
        QTRY_VERIFY_WITH_TIMEOUT(item->ballistics().leftPeakHold() > -18.0, kWait);
        QTRY_VERIFY_WITH_TIMEOUT(master->ballistics().leftPeakHold() > -18.0, kWait);
        QVERIFY2(master->ballistics().leftPeakHold() < -8.0, qPrintable(QString::number(master->ballistics().leftPeakHold())));
        QTRY_VERIFY_WITH_TIMEOUT(
            panel_->findChild<QWidget*>(QStringLiteral("programItemInputSignal"))->property("signalActive").toBool(),
            kWait);

        // The MASTER fader at -6 dB lowers the master meter and leaves the CLIP meter.
        operations_->executeValue(Action::SetMasterVolume, -60);
        // The displayed levels fall gradually, so they get time to settle on the new value.
        QTest::qWait(1500);
        // Compares the current levels, because a peak hold could still show the value from before
        // the fader moved. A difference of 3 is half of the 6 dB expected, which allows for both
        // meters moving while they are read.
        QVERIFY2(master->ballistics().leftLevel() < item->ballistics().leftLevel() - 3.0,
                 qPrintable(QStringLiteral("master %1 item %2")
                                .arg(master->ballistics().leftLevel())
                                .arg(item->ballistics().leftLevel())));

        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/artifacts");
        QDir().mkpath(dir);
        const QImage image = panel_->screen()->grabWindow(panel_->winId()).toImage();
        QVERIFY(image.save(dir + QStringLiteral("/programpanel-onair-meters.png")));

        // Clears through the controller directly and not through an operator action. The checks
        // that follow do not wait, so metering must stop within this call.
        wiring_->controller()->clearOnAir();
        QVERIFY(!wiring_->controller()->programAudioController().isMetering());
        // The peak hold is at -60 immediately, which shows a reset: falling gradually from about
        // -12 it could not be there yet.
        QCOMPARE(item->ballistics().leftPeakHold(), -60.0);
        tearDown();
    }
};

PLOVIS_TEST_MAIN(PlayoutEndToEndTest)
#include "tst_playoutendtoend.moc"
