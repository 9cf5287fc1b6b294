// EditSessionAudio on its own: the input lamp's holds on the session clock (250 ms after a
// signal, 500 ms after a clip), cleared by a meter reset, and the channel trims, limited and
// refused without a ready clip.

#include "edit/session/editsessionaudio.h"

#include "edit/session/editsessionsettings.h"
#include "tests/desktop/edit/session/editsessionfixture.h"

#include "support/testmain.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace plovis;

class EditSessionAudioTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString clipPath_;
    std::unique_ptr<test::EditSessionFixture> fixture_;
    std::unique_ptr<EditSessionSettings> settings_;
    std::unique_ptr<EditSessionAudio> audio_;
    QObject outputParent_;
    int panelRefreshes_ = 0;

    QLabel* lamp() const { return fixture_->panel->findChild<QLabel*>(QStringLiteral("editInputSignal")); }

private slots:
    void initTestCase()
    {
        clipPath_ = test::prepareEditSessionTest(folder_, 3000);
        QVERIFY(!clipPath_.isEmpty());
    }

    void init()
    {
        panelRefreshes_ = 0;
        fixture_ = std::make_unique<test::EditSessionFixture>();
        settings_ = std::make_unique<EditSessionSettings>(
            fixture_->context, EditSessionSettings::Hooks{[] {}, [] { return true; }});
        audio_ = std::make_unique<EditSessionAudio>(fixture_->context, *settings_, [this] { ++panelRefreshes_; },
                                                    &outputParent_, QString());
        QVERIFY(lamp());
    }

    void cleanup()
    {
        audio_.reset();
        settings_.reset();
        fixture_.reset();
        qDeleteAll(outputParent_.children());
    }

    void theInputLampHoldsOnTheSessionClock_data()
    {
        QTest::addColumn<double>("peakDb");
        QTest::addColumn<bool>("clipped");
        QTest::addColumn<qint64>("holdMs");
        QTest::newRow("signal") << -20.0 << false << qint64(250);
        QTest::newRow("clip") << 0.0 << true << qint64(500);
    }

    void theInputLampHoldsOnTheSessionClock()
    {
        QFETCH(double, peakDb);
        QFETCH(bool, clipped);
        QFETCH(qint64, holdMs);
        EditMeterLevels loud;
        loud.peakLeftDb = peakDb;
        loud.clipped = clipped;
        const EditMeterLevels silent;
        audio_->updateInputSignal(loud);
        QVERIFY(lamp()->property("signalActive").toBool());
        QCOMPARE(lamp()->property("signalClipped").toBool(), clipped);
        fixture_->nowMs += holdMs - 1;
        audio_->updateInputSignal(silent);
        QCOMPARE(lamp()->property(clipped ? "signalClipped" : "signalActive").toBool(), true);
        fixture_->nowMs += 1;
        audio_->updateInputSignal(silent);
        QCOMPARE(lamp()->property(clipped ? "signalClipped" : "signalActive").toBool(), false);
    }

    void aMeterResetEndsTheHolds()
    {
        EditMeterLevels loud;
        loud.peakLeftDb = 0.0;
        loud.clipped = true;
        audio_->updateInputSignal(loud);
        audio_->resetMeters();
        audio_->updateInputSignal(EditMeterLevels());
        QVERIFY(!lamp()->property("signalActive").toBool());
        QVERIFY(!lamp()->property("signalClipped").toBool());
    }

    void channelTrimsAreLimitedAndNeedAReadyClip_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("tenthsDb");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("storedTenthsDb");
        QTest::newRow("not loaded") << false << -30 << false << 0;
        QTest::newRow("in range") << true << -30 << true << -30;
        QTest::newRow("below -60 dB") << true << -900 << true << -600;
        QTest::newRow("above +12 dB") << true << 500 << true << 120;
    }

    void channelTrimsAreLimitedAndNeedAReadyClip()
    {
        QFETCH(bool, loaded);
        QFETCH(int, tenthsDb);
        QFETCH(bool, accepted);
        QFETCH(int, storedTenthsDb);
        const quint64 itemId = fixture_->addClip(clipPath_);
        fixture_->putInEdit(itemId);
        if (loaded)
            QVERIFY(fixture_->loadPlayer(clipPath_));
        QCOMPARE(audio_->setChannelTrim(3, tenthsDb), accepted);
        // Stored at once (not staged), and the panel shows it either way.
        QCOMPARE(fixture_->model.item(itemId)->settings.channelTrimTenthsDb[3], storedTenthsDb);
        QVERIFY(!settings_->hasPendingChanges());
        QCOMPARE(panelRefreshes_, 1);
        QCOMPARE(audio_->channelTrimsEditable(), loaded);
    }
};

PLOVIS_TEST_MAIN(EditSessionAudioTest)
#include "tst_editsessionaudio.moc"
