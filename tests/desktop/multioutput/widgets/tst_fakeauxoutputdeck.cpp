// The stand-in deck the window's tests use: it replaces the window's decks and records calls.

#include "fakeauxoutputdeck.h"

#include <QTest>

class TestFakeAuxOutputDeck : public QObject
{
    Q_OBJECT

private slots:
    void installsIntoWindow()
    {
        plovis::MultiOutputWindow window(plovis::MultiOutputHooks{});
        const auto fakes = plovis::MultiOutputWindowFakeDecks::install(window);
        QCOMPARE(window.outputDeck(0), fakes[0]);
        QCOMPARE(window.outputDeck(1), fakes[1]);
        window.outputDeck(1)->seek(500);
        QCOMPARE(fakes[1]->calls.last(), QStringLiteral("seek 500"));
    }
};

QTEST_MAIN(TestFakeAuxOutputDeck)
#include "tst_fakeauxoutputdeck.moc"
