// EditSessionTransport on its own with a real player on a generated clip: slots only record a
// seek, the tick lands it and the display holds the target until the player arrives or the hold
// runs out; quick frame steps add up; an end of stream far from the end is logged and dropped.

#include "edit/session/editsessiontransport.h"

#include "edit/session/editscanlog.h"
#include "edit/session/editsessionsettings.h"
#include "tests/desktop/edit/session/editsessionfixture.h"

#include "support/hostilefiles.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace plovis;

namespace {

// Gives an empty string for a log that cannot be opened as well as for one without content. A
// check for emptiness therefore also passes when no log was ever written.
QString scanLog()
{
    QFile file(editScanLogPath());
    return file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// Qt Test calls init() and cleanup() around each test row, so each one gets its own player,
// settings and transport. Only the folder and the generated clip are shared.
class EditSessionTransportTest : public QObject
{
    Q_OBJECT

private:
    // Outlives every test, since the clip in it is generated once in initTestCase().
    QTemporaryDir folder_;
    QString clipPath_;
    std::unique_ptr<test::EditSessionFixture> fixture_;
    std::unique_ptr<EditSessionSettings> settings_;
    // Declared after the fixture and the settings it is built from, so even without cleanup() the
    // members are destroyed in the reverse of the order they were built in.
    std::unique_ptr<EditSessionTransport> transport_;
    int meterResets_ = 0;
    QStringList failures_;

private slots:
    // A failure here makes Qt Test skip all the tests, so none of them has to check the clip path
    // again.
    void initTestCase()
    {
        clipPath_ = test::prepareEditSessionTest(folder_, 4000);
        QVERIFY(!clipPath_.isEmpty());
    }

    void init()
    {
        meterResets_ = 0;
        failures_.clear();
        fixture_ = std::make_unique<test::EditSessionFixture>();
        settings_ = std::make_unique<EditSessionSettings>(
            fixture_->context, EditSessionSettings::Hooks{[] {}, [] { return true; }});
        // The hooks write into members of this object, which init() clears first, so counts and
        // messages belong to one test row only.
        transport_ = std::make_unique<EditSessionTransport>(
            fixture_->context, *settings_,
            EditSessionTransport::Hooks{[this] { ++meterResets_; },
                                        [this](const QString& message) { failures_.append(message); }});
        fixture_->putInEdit(fixture_->addClip(clipPath_));
        QVERIFY(fixture_->loadPlayer(clipPath_));
        // Done last, so that whatever the set-up may have logged is gone and scanLog() shows only
        // what the test itself caused.
        QFile::remove(editScanLogPath());
    }

    void cleanup()
    {
        // Takes things down in the reverse of the order in init(): the transport was built on the
        // settings, and both on the fixture's context.
        transport_.reset();
        settings_.reset();
        fixture_.reset();
    }

    void aSeekWaitsForTheTick()
    {
        transport_->seek(1200);
        // Compared as an optional, so a missing target fails the comparison instead of being
        // dereferenced.
        QCOMPARE(transport_->pendingSeekMs(), std::optional<qint64>(1200));
        QVERIFY(!transport_->heldPositionMs());
        transport_->runPendingSeek();
        QVERIFY(!transport_->pendingSeekMs());
        QCOMPARE(transport_->heldPositionMs(), std::optional<qint64>(1200));
        QVERIFY(failures_.isEmpty());
    }

    void theTargetIsHeldUntilThePlayerArrivesOrTheHoldEnds_data()
    {
        QTest::addColumn<bool>("frameStep");
        QTest::addColumn<qint64>("offsetMs");  // of the player's reported position from the target
        QTest::addColumn<int>("heldTicks");    // ticks that show the target instead
        // A jump is held for 9 ticks at this distance, and the 10th shows the player's own
        // position. At 999 ms the player counts as arrived, so the very first tick shows it.
        QTest::newRow("jump, player far away") << false << qint64(2000) << 9;
        QTest::newRow("jump, player within a second") << false << qint64(999) << 0;
        // A frame step needs a tighter match than a jump: 40 ms off is still not there. The hold
        // also lasts longer, 59 ticks, with the 60th showing the player.
        QTest::newRow("frame step, player a frame away") << true << qint64(40) << 59;
        QTest::newRow("frame step, player on the frame") << true << qint64(0) << 0;
    }

    // Feeds shownPositionMs() the same reported position again and again, so each call stands for
    // one tick. The player's real position plays no part in the comparison.
    void theTargetIsHeldUntilThePlayerArrivesOrTheHoldEnds()
    {
        QFETCH(bool, frameStep);
        QFETCH(qint64, offsetMs);
        QFETCH(int, heldTicks);
        if (frameStep)
            transport_->stepFrames(1);
        else
            transport_->seek(1000);
        transport_->runPendingSeek();
        // Read back from the transport because the target of a frame step depends on the clip's
        // frames and cannot be written down here as the 1000 of the jump could.
        const std::optional<qint64> target = transport_->heldPositionMs();
        QVERIFY(target);
        const qint64 reported = *target + offsetMs;
        for (int tick = 0; tick < heldTicks; ++tick)
            QCOMPARE(transport_->shownPositionMs(reported), *target);
        // This is call number heldTicks + 1. Arrival and an expired hold end alike: the reported
        // position is shown and the target is forgotten.
        QCOMPARE(transport_->shownPositionMs(reported), reported);
        QVERIFY(!transport_->heldPositionMs());
    }

    void quickFrameStepsStartFromThePreviousTarget()
    {
        EditPlayer& player = fixture_->player;
        transport_->stepFrames(1);
        const qint64 first = *transport_->pendingSeekMs();
        transport_->stepFrames(2);
        // No tick runs in this test, so the player has not moved. Two frames from its own position
        // would give a different target than two frames from the first one.
        QCOMPARE(*transport_->pendingSeekMs(), player.stepTargetMs(first, 2));
        transport_->stepFrames(-3);
        // One and two frames forward, then three back, lead to about the start, so the expected
        // value is kept from going below 0.
        QCOMPARE(*transport_->pendingSeekMs(), std::max<qint64>(player.stepTargetMs(player.stepTargetMs(first, 2), -3), 0));
        // Each of the three calls resets the meters once, though no seek has been carried out yet.
        QCOMPARE(meterResets_, 3);
    }

    void anEndOfStreamFarFromTheEndIsDropped()
    {
        QVERIFY(fixture_->player.seekAccurate(0));
        // Waits until the player reports a position at all. Near 0 it is far from the clip's end,
        // which is what makes the end of stream a stale one.
        QTRY_VERIFY_WITH_TIMEOUT(fixture_->player.positionMs() >= 0, test::EditSessionFixture::kWaitMs);
        // Recorded but not run, this seek tells the two outcomes apart: a dropped end of stream
        // leaves it pending, a stop clears it.
        transport_->seek(700);
        transport_->takeEndOfStream();
        QVERIFY2(scanLog().contains(QStringLiteral("ignore stale eos pos=")), qPrintable(scanLog()));
        // Not a stop: the recorded seek still waits for the tick.
        QCOMPARE(transport_->pendingSeekMs(), std::optional<qint64>(700));
    }

    // A special file at the scan log's name is skipped, not waited on: the line is lost and the
    // session goes on.
    void aSpecialScanLogIsNotWaitedOn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to fifo") << "link to fifo";
    }

    void aSpecialScanLogIsNotWaitedOn()
    {
        QFETCH(QString, kind);
        QTemporaryDir nodes;
        // Keeps an empty path unless the wanted kind could be made on this system, and the test is
        // then skipped.
        test::HostileFile chosen;
        for (const test::HostileFile& file : test::makeHostileFiles(nodes.path())) {
            if (file.name == kind)
                chosen = file;
        }
        if (chosen.path.isEmpty())
            QSKIP("this special file cannot be made here");
        const QString log = editScanLogPath();
        QVERIFY(QDir().mkpath(QFileInfo(log).absolutePath()));
        // When path and node are the same, the entry is the special file itself and is moved to
        // the log's name. The node is updated too, so the check at the end looks at its new place.
        // Otherwise the entry is a link, and the log becomes a link to that link while the node
        // stays put. Both calls need the name to be free, which init() has seen to.
        if (chosen.path == chosen.node) {
            QVERIFY(QFile::rename(chosen.node, log));
            chosen.node = log;
        } else {
            QVERIFY(QFile::link(chosen.path, log));
        }
        QVERIFY(fixture_->player.seekAccurate(0));
        QTRY_VERIFY_WITH_TIMEOUT(fixture_->player.positionMs() >= 0, test::EditSessionFixture::kWaitMs);
        transport_->seek(700);
        transport_->takeEndOfStream();
        QCOMPARE(transport_->pendingSeekMs(), std::optional<qint64>(700));
        // The special file must still be there as the same kind, not replaced by an ordinary log
        // file.
        QVERIFY(test::isSameSpecialFile(chosen.node, test::hostileKind(chosen)));
        QFile::remove(log);
    }

    void anEndOfStreamAtTheEndStops()
    {
        EditPlayer& player = fixture_->player;
        const qint64 durationMs = player.durationMs();
        QVERIFY(player.seekAccurate(durationMs));
        // Arriving within the last second is enough here, as the player need not report the exact
        // duration.
        QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() >= durationMs - 1000, test::EditSessionFixture::kWaitMs);
        transport_->seek(700);
        transport_->takeEndOfStream();
        // The log was removed in init(), so an empty one means that this end of stream was not
        // reported as stale.
        QVERIFY(scanLog().isEmpty());
        // The stop forgets the recorded seek.
        QVERIFY(!transport_->pendingSeekMs());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included at the end for its
// slots to be found.
PLOVIS_TEST_MAIN(EditSessionTransportTest)
#include "tst_editsessiontransport.moc"
