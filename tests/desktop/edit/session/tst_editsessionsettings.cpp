// EditSessionSettings on its own: staging against the playlist model (staged fields win, the
// rest follows changes made elsewhere), the automatic apply before ON AIR with frozen points,
// and the settings slots' refusals, each followed by a panel refresh.

#include "edit/session/editsessionsettings.h"

#include "tests/desktop/edit/session/editsessionfixture.h"

#include "support/testmain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace plovis;

class EditSessionSettingsTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder_;
    QString clipPath_;
    std::unique_ptr<test::EditSessionFixture> fixture_;
    std::unique_ptr<EditSessionSettings> settings_;
    int panelRefreshes_ = 0;
    int editorResets_ = 0;

    quint64 clipInEdit()
    {
        const quint64 itemId = fixture_->addClip(clipPath_);
        fixture_->putInEdit(itemId);
        return itemId;
    }

    PlaylistItemSettings stored(quint64 itemId) const { return fixture_->model.item(itemId)->settings; }

private slots:
    void initTestCase()
    {
        clipPath_ = test::prepareEditSessionTest(folder_, 3000);
        QVERIFY(!clipPath_.isEmpty());
    }

    void init()
    {
        panelRefreshes_ = editorResets_ = 0;
        fixture_ = std::make_unique<test::EditSessionFixture>();
        settings_ = std::make_unique<EditSessionSettings>(
            fixture_->context, EditSessionSettings::Hooks{[this] { ++panelRefreshes_; },
                                                          [this] {
                                                              ++editorResets_;
                                                              return true;
                                                          }});
    }

    void cleanup()
    {
        settings_.reset();
        fixture_.reset();
    }

    void stagedFieldsWinAndTheRestFollowsTheModel()
    {
        const quint64 itemId = clipInEdit();
        PlaylistItemSettings staged = stored(itemId);
        staged.inPointMs = 500;
        QVERIFY(settings_->stage(staged));
        QCOMPARE(panelRefreshes_, 1);
        QVERIFY(settings_->hasPendingChanges());

        // A change made elsewhere to a field the operator did not touch shows through.
        PlaylistItemSettings elsewhere = stored(itemId);
        elsewhere.fadeIn = {true, 700};
        QVERIFY(fixture_->model.setItemSettings(itemId, elsewhere));
        const std::optional<PlaylistItemSettings> current = settings_->current();
        QVERIFY(current);
        QCOMPARE(current->inPointMs, qint64(500));
        QVERIFY(current->fadeIn.enabled);
        QCOMPARE(current->fadeIn.durationMs, qint64(700));

        // Staging what the model holds leaves nothing pending.
        QVERIFY(settings_->stage(stored(itemId)));
        QVERIFY(!settings_->hasPendingChanges());
        QCOMPARE(settings_->current()->inPointMs, stored(itemId).inPointMs);
    }

    void nothingIsStagedWithoutAClipInEdit()
    {
        fixture_->addClip(clipPath_);
        QVERIFY(!settings_->stage(PlaylistItemSettings()));
        QVERIFY(!settings_->effective());
        QVERIFY(!settings_->hasPendingChanges());
        QCOMPARE(panelRefreshes_, 0);
    }

    void autoApplyWritesTheMergeAndResetsTheEditor_data()
    {
        QTest::addColumn<bool>("pointsFrozen");
        QTest::newRow("points free") << false;
        QTest::newRow("points frozen ON AIR") << true;
    }

    void autoApplyWritesTheMergeAndResetsTheEditor()
    {
        QFETCH(bool, pointsFrozen);
        const quint64 itemId = clipInEdit();
        PlaylistItemSettings staged = stored(itemId);
        const qint64 storedIn = staged.inPointMs;
        staged.inPointMs = 800;
        staged.endMode = PlaylistEndMode::Repeat;
        QVERIFY(settings_->stage(staged));
        // ON AIR the model freezes the points: the rest is still written, In/Out stay.
        if (pointsFrozen)
            fixture_->model.setOnAirItem(itemId);

        QVERIFY(settings_->autoApply());
        QCOMPARE(editorResets_, 1);
        QVERIFY(!settings_->hasPendingChanges());
        QCOMPARE(stored(itemId).endMode, PlaylistEndMode::Repeat);
        QCOMPARE(stored(itemId).inPointMs, pointsFrozen ? storedIn : qint64(800));
    }

    void slotsRefuseWithoutAReadyClipAndRefreshThePanel_data()
    {
        QTest::addColumn<int>("slot");
        QTest::newRow("Start Mode") << 0;
        QTest::newRow("End Mode") << 1;
        QTest::newRow("Fade In") << 2;
        QTest::newRow("End Crossfade") << 3;
        QTest::newRow("nominal volume") << 4;
        QTest::newRow("aspect out of range") << 5;
    }

    void slotsRefuseWithoutAReadyClipAndRefreshThePanel()
    {
        QFETCH(int, slot);
        const quint64 itemId = clipInEdit();
        const PlaylistItemSettings before = stored(itemId);
        switch (slot) {
        case 0: settings_->setStartMode(PlaylistStartMode::Play); break;
        case 1: settings_->setEndMode(PlaylistEndMode::Repeat); break;
        case 2: settings_->setFadeIn(true, 400); break;
        case 3: settings_->setEndCrossfade(true, 400); break;
        case 4: settings_->setNominalVolume(-60); break;
        case 5: settings_->setAspectMode(PlaylistAspectMode(7)); break;
        }
        // The player has loaded nothing: no staging, and the panel shows the state again.
        QVERIFY(!settings_->hasPendingChanges());
        QVERIFY(stored(itemId) == before);
        QVERIFY(panelRefreshes_ >= 1);
    }

    void theEndCrossfadeNeedsAnEndModeThatContinues_data()
    {
        QTest::addColumn<PlaylistEndMode>("endMode");
        QTest::addColumn<bool>("staged");
        QTest::newRow("Stop") << PlaylistEndMode::Stop << false;
        QTest::newRow("Pause") << PlaylistEndMode::Pause << false;
        QTest::newRow("Repeat") << PlaylistEndMode::Repeat << true;
        QTest::newRow("Next") << PlaylistEndMode::Next << true;
        QTest::newRow("GOTO") << PlaylistEndMode::Goto << true;
    }

    void theEndCrossfadeNeedsAnEndModeThatContinues()
    {
        QFETCH(PlaylistEndMode, endMode);
        QFETCH(bool, staged);
        const quint64 itemId = clipInEdit();
        PlaylistItemSettings start = stored(itemId);
        start.endMode = endMode;
        QVERIFY(fixture_->model.setItemSettings(itemId, start));
        QVERIFY(fixture_->loadPlayer(clipPath_));
        settings_->setEndCrossfade(true, 1500);
        QCOMPARE(settings_->hasPendingChanges(), staged);
        QCOMPARE(settings_->current()->endCrossfade.enabled, staged);
    }
};

PLOVIS_TEST_MAIN(EditSessionSettingsTest)
#include "tst_editsessionsettings.moc"
