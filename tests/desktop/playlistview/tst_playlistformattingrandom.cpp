// Random clip settings, every field at and beyond the ends of its range, through every
// formatter: built with AddressSanitizer and UndefinedBehaviorSanitizer (see the .cmake file).
// No text may keep an unfilled place marker. PLAYLIST_FORMATTING_SEED replays a run.

#include "playlistview/playlistformatting.h"

#include "support/testmain.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>

#include <cstring>
#include <limits>

using namespace playlist_view;

namespace {

// One draw in four turns raw generator bits into a T, the others pick a listed edge with equal
// chance. The list must not be empty, as the index is drawn below its size.
template <typename T>
T edgeOrRandom(QRandomGenerator& random, std::initializer_list<T> edges)
{
    if (random.bounded(4) == 0) {
        const quint64 bits = random.generate64();
        T value;
        static_assert(sizeof(T) <= sizeof(bits));
        // The copy takes sizeof(T) bytes as they stand, so a qint32 uses half of the 64 bits and
        // negative values come up too. The assertion above keeps the read within bits.
        std::memcpy(&value, &bits, sizeof(T));
        return value;
    }
    return *(edges.begin() + random.bounded(int(edges.size())));
}

qint64 anyTime(QRandomGenerator& random)
{
    using L = std::numeric_limits<qint64>;
    return edgeOrRandom<qint64>(random, {L::min(), L::min() + 1, -1, 0, 9, 10, 59999, 60000, 3600000, L::max() - 1, L::max()});
}

qint32 anyInt(QRandomGenerator& random)
{
    using L = std::numeric_limits<qint32>;
    return edgeOrRandom<qint32>(random, {L::min(), -1001, -961, -960, -959, -1, 0, 1, 2, 3, 4, 5, 7, 60, 61, 9999, 10000, L::max()});
}

// Fields are drawn independently, so an out point may lie before its in point and a fade may
// outlast the clip. The two optional positions keep their defaults in about half of the draws.
PlaylistItemSettings anySettings(QRandomGenerator& random)
{
    PlaylistItemSettings s;
    s.inPointMs = anyTime(random);
    if (random.bounded(2))
        s.outPointMs = anyTime(random);
    // The cast passes numbers that need not match an enumerator, so the formatters must cope with
    // modes outside the named ones.
    s.startMode = static_cast<PlaylistStartMode>(anyInt(random));
    s.endMode = static_cast<PlaylistEndMode>(anyInt(random));
    // Braces are evaluated from left to right, so the flag is drawn before the time and a seed
    // gives the same settings whichever compiler built the test.
    s.fadeIn = {random.bounded(2) == 1, anyTime(random)};
    s.fadeOut = {random.bounded(2) == 1, anyTime(random)};
    s.endCrossfade = {random.bounded(2) == 1, anyTime(random)};
    s.repeatCount = anyInt(random);
    s.repeatEndMode = static_cast<PlaylistRepeatEndMode>(anyInt(random));
    s.nominalVolumeTenthsDb = anyInt(random);
    if (random.bounded(2))
        s.thumbnailPositionMs = anyTime(random);
    return s;
}

} // namespace

class TestPlaylistFormattingRandom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(translator.load(QStringLiteral(":/i18n/plovis_en.qm"))); }

    void randomSettingsGiveCompleteTexts()
    {
        QCoreApplication::installTranslator(&translator);
        bool ok = false;
        const quint32 seed = qEnvironmentVariableIntValue("PLAYLIST_FORMATTING_SEED", &ok);
        QRandomGenerator random(ok ? seed : 20261226u);
        // Matches a percent sign with a digit right after it, as in "%1"; a plain "50 %" passes.
        static const QRegularExpression marker(QStringLiteral("%\\d"));
        for (int i = 0; i < 20000; ++i) {
            const PlaylistItemSettings s = anySettings(random);
            const int pass = anyInt(random);
            const int value = anyInt(random);
            const QStringList texts{
                formatTimecode(anyTime(random)),
                startModeName(value),
                startModeSummary(s),
                volumeText(s),
                itemPointsText(s),
                itemModesText(s, pass),
                endModeName(value),
                endModeSummary(s, pass),
                analysisStageText(value),
                analysisStateText(ItemAnalysisState{value, anyInt(random)}),
                mediaTypeDisplayText(value),
                itemColorDisplayText(value),
                mapNoteText(value),
                itemStatusDisplay(value).text,
                itemActionDisplayText(static_cast<PlaylistItemAction>(value)),
            };
            (void)itemColorTint(value);
            (void)outputAccentColor(value);
            // The checked text is filled in last, because a leftover "%1" in it would be replaced
            // by any later arg call.
            for (const QString& text : texts)
                QVERIFY2(!text.contains(marker), qPrintable(QStringLiteral("seed %1 step %2: %3").arg(seed).arg(i).arg(text)));
            QVERIFY(!itemModesText(s, pass).isEmpty());
        }
    }

private:
    QTranslator translator;
};

PLOVIS_TEST_GUI_MAIN(TestPlaylistFormattingRandom)
#include "tst_playlistformattingrandom.moc"
