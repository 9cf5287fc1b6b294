// Fade to black, the ON AIR clip's fades and the crossfade of the playout controller, on the
// fake engine. The animations run on real time: their lengths are read from the slope of the
// levels they publish (each level with the time it was published), never from a fixed wait.

#include "playout/programplayoutcontroller.h"

#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "support/playlistmodeltestaccess.h"
#include "support/programplayoutrig.h"
#include "support/recordingmessagecentre.h"
#include "support/recordingplayoutview.h"
#include "support/testmain.h"
#include "video/fakedualdeckengine.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The length the controller gave the clip's Fade Out animation: the rule, apart from how
// promptly a busy machine runs the animation.
struct ProgramPlayoutControllerTestAccess
{
    static int itemFadeOutMs(const ProgramPlayoutController& c) { return c.fades.itemFadeOutAnimation.duration(); }
};

namespace {

constexpr qint64 kClipMs = 10000;
// Qt's animation clock may count a tick from just before an animation started, and a coarse
// timer may fire a little early: lower bounds on wall time allow for both.
constexpr qint64 kAnimationSlackMs = 40;
constexpr qint64 kTimerSlackMs = 30;

struct LevelSample
{
    quint64 itemId = 0;
    double level = 0.0;
    qint64 atMs = 0;
};

// The playlist view's level bars, with the time each level arrived.
class RecordingSelection : public ModelPlayoutSelection
{
public:
    explicit RecordingSelection(PlaylistModel* model)
        : ModelPlayoutSelection(model)
    {
        clock.start();
    }
    void setItemProgress(quint64 itemId, double progress) override
    {
        samples.append({itemId, progress, clock.elapsed()});
    }
    QList<LevelSample> of(quint64 itemId) const
    {
        QList<LevelSample> result;
        for (const LevelSample& sample : samples) {
            if (sample.itemId == itemId)
                result.append(sample);
        }
        return result;
    }
    QElapsedTimer clock;
    QList<LevelSample> samples;
};

// Three clips of Start Mode Play and End Mode Pause on the playout rig, whose selection records
// the level bars.
struct Rig : ProgramPlayoutRig<RecordingPlayoutView, RecordingMessageCentre, RecordingSelection>
{
    Rig()
        : ProgramPlayoutRig(3, playoutClip(PlaylistMediaType::Video, PlaylistStartMode::Play, PlaylistEndMode::Pause))
    {
    }
    float level() { return controller->playoutBackend().itemVideoLevel(); }
};

// The length of a linear fade from the levels published strictly inside it: the time for the
// whole distance at the slope between the first and the last of them; -1 when too few.
double fadeLengthMs(const QList<LevelSample>& samples, qint64 minimumSpanMs)
{
    const LevelSample* first = nullptr;
    const LevelSample* last = nullptr;
    for (const LevelSample& sample : samples) {
        if (sample.level <= 0.0 || sample.level >= 1.0)
            continue;
        if (!first)
            first = &sample;
        last = &sample;
    }
    if (!first || last->atMs - first->atMs < minimumSpanMs || last->level == first->level)
        return -1.0;
    return double(last->atMs - first->atMs) / std::abs(last->level - first->level);
}

} // namespace

class TestProgramFades : public QObject
{
    Q_OBJECT

private slots:
    void ftbReversesFromCurrentCoverage();
    void offAirClearsPictureAtOnceAndSoundLater();
    void takeAppliesPendingFtbSound();
    void fadeInClamped_data();
    void fadeInClamped();
    void fadeOutEndsAtClipEnd();
    void fadeOutWithOneMsLeft();
    void repeatNeverFadesOut();
    void passEndHoldsFadedOutClip_data();
    void passEndHoldsFadedOutClip();
    void crossfadeLeavesOutgoingAtZero();
    void cutTakeStartsNoCrossfade();
};

void TestProgramFades::ftbReversesFromCurrentCoverage()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    QSignalSpy ftb(rig.controller.get(), &ProgramPlayoutController::ftbChanged);
    QSignalSpy coverage(rig.controller.get(), &ProgramPlayoutController::ftbCoverageChanged);
    rig.controller->toggleFtb();
    QCOMPARE(ftb.count(), 1);
    QCOMPARE(ftb.at(0).at(0).toBool(), true);
    QVERIFY(rig.view->ftbActive);
    QTRY_VERIFY_WITH_TIMEOUT(rig.controller->ftbCoverageValue() >= 0.3, 20000);
    QVERIFY(rig.controller->ftbCoverageValue() < 1.0 || !rig.controller->isFtbActive());

    const double reversedAt = rig.controller->ftbCoverageValue();
    coverage.clear();
    QElapsedTimer back;
    back.start();
    rig.controller->toggleFtb();
    QCOMPARE(ftb.count(), 2);
    QCOMPARE(ftb.at(1).at(0).toBool(), false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller->ftbCoverageValue(), 0.0, 20000);
    // The whole second again, from where it was, falling all the way.
    QVERIFY2(back.elapsed() >= 1000 - kAnimationSlackMs, qPrintable(QString::number(back.elapsed())));
    QVERIFY(!coverage.isEmpty());
    double previous = reversedAt;
    for (const QList<QVariant>& value : coverage) {
        QVERIFY2(value.at(0).toDouble() <= previous + 1e-9,
                 qPrintable(QStringLiteral("%1 after %2").arg(value.at(0).toDouble()).arg(previous)));
        previous = value.at(0).toDouble();
    }
    QCOMPARE(rig.controller->playoutBackend().ftbVideoCoverage(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(!rig.view->ftbActive, 20000);
}

void TestProgramFades::offAirClearsPictureAtOnceAndSoundLater()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    QSignalSpy ftb(rig.controller.get(), &ProgramPlayoutController::ftbChanged);
    rig.controller->toggleFtb();
    QTRY_VERIFY_WITH_TIMEOUT(rig.controller->ftbCoverageValue() >= 0.4, 20000);
    rig.controller->toggleFtb();  // reversed: fading back
    const double sound = rig.controller->playoutBackend().ftbAudioCoverage();
    QVERIFY(sound > 0.0);
    QSignalSpy coverage(rig.controller.get(), &ProgramPlayoutController::ftbCoverageChanged);
    QElapsedTimer sinceOffAir;
    sinceOffAir.start();
    rig.controller->clearOnAir();
    QCOMPARE(rig.controller->playoutBackend().ftbVideoCoverage(), 0.0);
    QCOMPARE(coverage.count(), 1);
    QCOMPARE(coverage.at(0).at(0).toDouble(), 0.0);
    QCOMPARE(ftb.count(), 2);  // on, off; OFF AIR found it off already
    QCOMPARE(rig.controller->playoutBackend().ftbAudioCoverage(), sound);
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller->playoutBackend().ftbAudioCoverage(), 0.0, 20000);
    QVERIFY(sinceOffAir.elapsed() >= 300 - kTimerSlackMs);

    // FTB fully on: OFF AIR also turns it off.
    rig.takeOnAir(rig.ids[1]);
    rig.controller->toggleFtb();
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller->ftbCoverageValue(), 1.0, 20000);
    ftb.clear();
    rig.controller->clearOnAir();
    QCOMPARE(ftb.count(), 1);
    QCOMPARE(ftb.at(0).at(0).toBool(), false);
    QVERIFY(!rig.controller->isFtbActive());
}

void TestProgramFades::takeAppliesPendingFtbSound()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    rig.controller->toggleFtb();
    QTRY_COMPARE_WITH_TIMEOUT(rig.controller->ftbCoverageValue(), 1.0, 20000);
    rig.controller->clearOnAir();
    QCOMPARE(rig.controller->playoutBackend().ftbAudioCoverage(), 1.0);
    rig.takeOnAir(rig.ids[1]);
    QCOMPARE(rig.controller->playoutBackend().ftbAudioCoverage(), 0.0);
}

void TestProgramFades::fadeInClamped_data()
{
    QTest::addColumn<qint64>("configuredMs");
    QTest::addColumn<qint64>("expectedMs");
    // The model keeps fade lengths inside 100..60000 ms; the controller holds to them as well,
    // also for a length that reached it from outside those bounds.
    QTest::newRow("the shortest") << qint64(100) << qint64(100);
    QTest::newRow("ordinary") << qint64(800) << qint64(800);
    QTest::newRow("the longest") << qint64(60000) << qint64(60000);
    QTest::newRow("below the shortest") << qint64(50) << qint64(100);
    QTest::newRow("beyond the longest") << qint64(120000) << qint64(60000);
}

void TestProgramFades::fadeInClamped()
{
    QFETCH(qint64, configuredMs);
    QFETCH(qint64, expectedMs);
    Rig rig;
    if (configuredMs >= 100 && configuredMs <= 60000) {
        rig.edit(rig.ids[0], [&](PlaylistItemSettings& s) { s.fadeIn = {true, configuredMs}; });
    } else {
        // The model refuses such a length; set it underneath to reach the controller's own clamp.
        PlaylistModelTestAccess::items(rig.model)[rig.ids[0]].settings.fadeIn = {true, configuredMs};
    }
    rig.takeOnAir(rig.ids[0]);
    const quint64 id = rig.ids[0];
    QVERIFY(rig.level() < 0.05F);
    const qint64 startedMs = rig.selection.clock.elapsed();
    if (expectedMs <= 1000) {
        QTRY_COMPARE_WITH_TIMEOUT(rig.level(), 1.0F, 20000);
        const QList<LevelSample> samples = rig.selection.of(id);
        // Never faster than the clamped length (a lower bound that load cannot break) ...
        QVERIFY(samples.last().atMs - startedMs >= expectedMs - kAnimationSlackMs);
        // ... and at its slope, when enough of it was seen.
        if (const double length = fadeLengthMs(samples, expectedMs / 2); length > 0)
            QVERIFY2(length > expectedMs * 0.7 && length < expectedMs * 1.4, qPrintable(QString::number(length)));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.selection.of(id).size() >= 2 && rig.selection.of(id).last().atMs - startedMs >= 400
                                 && fadeLengthMs(rig.selection.of(id), 300) > 0,
                             20000);
    const double length = fadeLengthMs(rig.selection.of(id), 300);
    QVERIFY2(length > expectedMs * 0.7 && length < expectedMs * 1.4, qPrintable(QString::number(length)));
}

void TestProgramFades::fadeOutEndsAtClipEnd()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.fadeOut = {true, 3000}; });
    rig.takeOnAir(rig.ids[0]);
    rig.poll(kClipMs - 5000);
    QCOMPARE(rig.level(), 1.0F);  // 5000 ms left: not yet
    const int before = rig.selection.of(rig.ids[0]).size();
    rig.poll(3800);  // 1200 ms left, less than the fade
    // The fade lasts the time left, so that it ends with the clip. Its length in wall time is no
    // measure of that: Qt's animation clock credits a new animation with the time since its last
    // tick, which a busy machine stretches.
    QCOMPARE(ProgramPlayoutControllerTestAccess::itemFadeOutMs(*rig.controller), 1200);
    QTRY_COMPARE_WITH_TIMEOUT(rig.level(), 0.0F, 20000);
    const QList<LevelSample> samples = rig.selection.of(rig.ids[0]).mid(before);
    if (const double length = fadeLengthMs(samples, 300); length > 0)
        QVERIFY2(length > 1200 * 0.7 && length < 1200 * 1.4, qPrintable(QString::number(length)));
}

void TestProgramFades::fadeOutWithOneMsLeft()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) { s.fadeOut = {true, 3000}; });
    rig.takeOnAir(rig.ids[0]);
    rig.poll(kClipMs - 1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.level(), 0.0F, 20000);
}

void TestProgramFades::repeatNeverFadesOut()
{
    Rig rig;
    rig.edit(rig.ids[0], [](PlaylistItemSettings& s) {
        s.fadeOut = {true, 3000};
        s.endMode = PlaylistEndMode::Repeat;
    });
    rig.takeOnAir(rig.ids[0]);
    rig.poll(kClipMs - 1200);
    QTest::qWait(200);
    QCOMPARE(rig.level(), 1.0F);
}

void TestProgramFades::passEndHoldsFadedOutClip_data()
{
    QTest::addColumn<bool>("fadeOut");
    QTest::addColumn<float>("heldLevel");
    QTest::newRow("Fade Out: held faded out") << true << 0.0F;
    QTest::newRow("no Fade Out: back at full level") << false << 1.0F;
}

void TestProgramFades::passEndHoldsFadedOutClip()
{
    QFETCH(bool, fadeOut);
    QFETCH(float, heldLevel);
    Rig rig;
    rig.edit(rig.ids[0], [&](PlaylistItemSettings& s) { s.fadeOut = {fadeOut, 3000}; });
    rig.takeOnAir(rig.ids[0]);
    rig.poll(4000);
    rig.engine->injectEndOfStream();  // ends early, before any fade-out ran
    rig.poll();
    QCOMPARE(rig.controller->programDeckClip().phase(), DeckClipPhase::Held);
    QCOMPARE(rig.level(), heldLevel);
    rig.poll(5999);
    QTest::qWait(100);
    QCOMPARE(rig.level(), heldLevel);
}

void TestProgramFades::crossfadeLeavesOutgoingAtZero()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    rig.selection.setCrossfade(true, 300);
    rig.takeOnAir(rig.ids[1]);
    QVERIFY(rig.controller->playoutBackend().isCrossfading());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.controller->playoutBackend().isCrossfading(), 20000);
    const QList<LevelSample> outgoing = rig.selection.of(rig.ids[0]);
    QVERIFY(!outgoing.isEmpty());
    QCOMPARE(outgoing.last().level, 0.0);
    QCOMPARE(rig.selection.of(rig.ids[1]).last().level, 1.0);
}

void TestProgramFades::cutTakeStartsNoCrossfade()
{
    Rig rig;
    rig.takeOnAir(rig.ids[0]);
    rig.takeOnAir(rig.ids[1]);
    QVERIFY(!rig.controller->playoutBackend().isCrossfading());
    QVERIFY(rig.engine->crossfadeMixes().isEmpty());
    QCOMPARE(rig.selection.of(rig.ids[1]).last().level, 1.0);
}

PLOVIS_TEST_GUILESS_MAIN(TestProgramFades)
#include "tst_programfades.moc"
