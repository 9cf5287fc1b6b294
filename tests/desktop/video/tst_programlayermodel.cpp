// A held cut of the compositor's layer model: the deck layers and the item level on screen stay
// until the deck it waits for has played a frame, the cut is made or its deadline passes; then
// the cut's layers and the item level set meanwhile (a fade-in's start) take their place, so
// the outgoing clip keeps its own level to the last. A new deck mix drops a held cut.

#include "support/testmain.h"

#include "video/programlayermodel.h"

#include <QtTest>

#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

struct Shown
{
    int first = -2, second = -2;
    float firstLevel = -1.0f, itemLevel = -1.0f;
};

// What a tick composes when the deck the cut waits for has played `played` frames.
Shown tick(ProgramLayerModel& model, std::uint64_t played)
{
    ProgramLayerModel::TickLayers layers;
    model.readMixes(layers, [played](int) { return played; });
    model.readLevels(layers);
    return {layers.decks[0], layers.decks[1], layers.deckLevels[0], layers.itemLevel};
}

} // namespace

class ProgramLayerModelTest : public QObject
{
    Q_OBJECT

private slots:
    void aHeldCutWaitsForItsDeck_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("the deck plays a frame") << QStringLiteral("played");
        QTest::newRow("the cut is made") << QStringLiteral("made");
        QTest::newRow("the deadline passes") << QStringLiteral("deadline");
    }

    void aHeldCutWaitsForItsDeck()
    {
        QFETCH(QString, trigger);
        ProgramLayerModel model;
        QVERIFY(model.setDeckMix(0, 1.0f, -1, 0.0f));
        model.setItemLevel(0.4f);  // the outgoing clip fading out
        const std::int64_t deadline = trigger == QLatin1String("deadline") ? 0 : kNever;
        QVERIFY(model.holdDeckCut(1, 1.0f, 0, 0.0f, 1, 7, deadline));
        QCOMPARE(model.heldCutDeck(), 1);
        model.setItemLevel(0.0f);  // the new clip fades in
        if (trigger != QLatin1String("deadline")) {
            const Shown held = tick(model, 7);
            QCOMPARE(held.first, 0);
            QCOMPARE(held.itemLevel, 0.4f);
            QCOMPARE(model.heldCutDeck(), 1);
        }
        if (trigger == QLatin1String("made"))
            QVERIFY(model.makeHeldCut());
        const Shown cut = tick(model, trigger == QLatin1String("played") ? 8 : 7);
        QCOMPARE(cut.first, 1);
        QCOMPARE(cut.firstLevel, 1.0f);
        QCOMPARE(cut.second, 0);
        QCOMPARE(cut.itemLevel, 0.0f);
        QCOMPARE(model.heldCutDeck(), -1);
        QVERIFY(!model.makeHeldCut());
        // Levels set after the cut apply at once.
        model.setItemLevel(0.5f);
        QCOMPARE(tick(model, 8).itemLevel, 0.5f);
    }

    void aNewDeckMixDropsAHeldCut()
    {
        ProgramLayerModel model;
        QVERIFY(model.setDeckMix(0, 1.0f, -1, 0.0f));
        QVERIFY(model.holdDeckCut(1, 1.0f, -1, 0.0f, 1, 0, kNever));
        model.setItemLevel(0.25f);
        QVERIFY(model.setDeckMix(-1, 0.0f, -1, 0.0f));  // OFF AIR
        QCOMPARE(model.heldCutDeck(), -1);
        const Shown shown = tick(model, 1);
        QCOMPARE(shown.first, -1);
        QCOMPARE(shown.itemLevel, 0.25f);
        // A bad index holds nothing.
        QVERIFY(!model.holdDeckCut(2, 1.0f, -1, 0.0f, 1, 0, kNever));
        QVERIFY(!model.holdDeckCut(1, 1.0f, -1, 0.0f, -1, 0, kNever));
        QCOMPARE(model.heldCutDeck(), -1);
    }
};

PLOVIS_TEST_GUILESS_MAIN(ProgramLayerModelTest)
#include "tst_programlayermodel.moc"
