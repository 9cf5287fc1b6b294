#include "controller/clipinfopanel.h"

#include "fakemediathumbnailer.h"
#include "media/playlistthumbnailstore.h"
#include "support/playlisttestdata.h"
#include "support/testmain.h"

#include <QTest>
#include <QTranslator>

namespace {

using plovis::test::FakeMediaThumbnailer;

struct StoreFacts {
    bool present = true;
    bool answered = false;
    QSize videoSize;
    QString codec;
    QString frameRate;
    int channels = -1;
    std::optional<qint64> durationMs;
};

struct Fixture {
    std::unique_ptr<PlaylistModel> model =
        plovis::test::newModelWithPlaylists({plovis::test::testHeader(1)}, 1);
    FakeMediaThumbnailer* fake = new FakeMediaThumbnailer;
    std::unique_ptr<PlaylistThumbnailStore> store =
        std::make_unique<PlaylistThumbnailStore>(model.get(), fake, nullptr);

    void add(const PlaylistItem& item, const StoreFacts& facts)
    {
        PlaylistModelTestAccess::appendItem(*model, item);
        if (!facts.answered)
            return;
        MediaThumbnailResult result = FakeMediaThumbnailer::videoResult(Qt::red);
        result.videoSize = facts.videoSize;
        result.codecText = facts.codec;
        result.frameRateText = facts.frameRate;
        result.audioChannels = facts.channels;
        result.durationMs = facts.durationMs;
        fake->answer(item.id, result);
    }
};

PlaylistItem clip(qint64 inMs, std::optional<qint64> outMs, int volume, PlaylistMediaType type)
{
    PlaylistItem item = plovis::test::testClip(7, 1, QStringLiteral("/media/show/clip.mp4"));
    item.settings.inPointMs = inMs;
    item.settings.outPointMs = outMs;
    item.settings.nominalVolumeTenthsDb = volume;
    item.mediaType = type;
    return item;
}

} // namespace

Q_DECLARE_METATYPE(StoreFacts)

class TestClipInfoPanel : public QObject
{
    Q_OBJECT

    QTranslator english;

private slots:
    void initTestCase()
    {
        QVERIFY(english.load(QStringLiteral(":/i18n/plovis_en.qm")));
        QCoreApplication::installTranslator(&english);
    }

    void lines_data()
    {
        QTest::addColumn<PlaylistItem>("item");
        QTest::addColumn<StoreFacts>("facts");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("playLength");
        using T = PlaylistMediaType;
        const QString file = QStringLiteral("FILE  /media/show/clip.mp4");
        StoreFacts unknown;
        QTest::newRow("no Out, no duration") << clip(0, std::nullopt, 0, T::Video) << unknown
                                             << QStringList{"IN  00:00:00.00    OUT  --",
                                                            "DUR  --    VOL  +0.00 dB", "RES  --    TYPE  VIDEO",
                                                            "AUDIO  --", file}
                                             << qint64(-1);
        QTest::newRow("Out before In") << clip(5000, 2000, -35, T::Video) << unknown
                                       << QStringList{"IN  00:00:05.00    OUT  00:00:02.00",
                                                      "DUR  00:00:00.00    VOL  -3.50 dB", "RES  --    TYPE  VIDEO",
                                                      "AUDIO  --", file}
                                       << qint64(0);
        StoreFacts plainVideo{true, true, QSize(1280, 720), QString(), QString(), 0, 10000};
        QTest::newRow("known duration, size alone") << clip(2000, std::nullopt, 60, T::Video) << plainVideo
                                                    << QStringList{"IN  00:00:02.00    OUT  00:00:10.00",
                                                                   "DUR  00:00:08.00    VOL  +6.00 dB",
                                                                   "RES  1280x720    TYPE  VIDEO", "AUDIO  None", file}
                                                    << qint64(8000);
        StoreFacts fullVideo{true, true, QSize(1920, 1080), "H.264", "50i", 2, 90000};
        QTest::newRow("codec and rate") << clip(0, 61230, 0, T::Video) << fullVideo
                                        << QStringList{"IN  00:00:00.00    OUT  00:01:01.23",
                                                       "DUR  00:01:01.23    VOL  +0.00 dB",
                                                       "RES  1920x1080 H.264    TYPE  VIDEO (50i)", "AUDIO  2 ch", file}
                                        << qint64(61230);
        StoreFacts audio{true, true, QSize(-1, -1), "MP3", QString(), 2, 180000};
        QTest::newRow("audio only") << clip(0, std::nullopt, 0, T::Audio) << audio
                                    << QStringList{"IN  00:00:00.00    OUT  00:03:00.00",
                                                   "DUR  00:03:00.00    VOL  +0.00 dB", "RES  --    TYPE  AUDIO",
                                                   "AUDIO  2 ch", file}
                                    << qint64(180000);
        StoreFacts gone = fullVideo;
        gone.present = false;
        QTest::newRow("panel gone: three lines") << clip(2000, std::nullopt, 0, T::Video) << gone
                                                 << QStringList{"IN  00:00:02.00    OUT  --",
                                                                "DUR  --    VOL  +0.00 dB", file}
                                                 << qint64(-1);
    }
    void lines()
    {
        QFETCH(PlaylistItem, item);
        QFETCH(StoreFacts, facts);
        QFETCH(QStringList, lines);
        QFETCH(qint64, playLength);
        Fixture f;
        f.add(item, facts);
        const PlaylistThumbnailStore* store = facts.present ? f.store.get() : nullptr;
        QCOMPARE(formatClipInfoPanel(f.model.get(), store, item.id), lines);
        QCOMPARE(clipPlayLengthMs(f.model.get(), store, item.id), playLength);
    }

    void unknownClip()
    {
        Fixture f;
        QVERIFY(formatClipInfoPanel(f.model.get(), f.store.get(), 99).isEmpty());
        QVERIFY(formatClipInfoPanel(nullptr, f.store.get(), 7).isEmpty());
        QCOMPARE(clipPlayLengthMs(f.model.get(), f.store.get(), 99), qint64(-1));
        QCOMPARE(clipDisplayName(f.model.get(), 99), QString());
        QCOMPARE(clipDisplayName(nullptr, 7), QString());
    }

    void displayName()
    {
        Fixture f;
        PlaylistItem named = clip(0, std::nullopt, 0, PlaylistMediaType::Video);
        PlaylistItem unnamed = plovis::test::testClip(8, 1, QStringLiteral("/media/show/other take.mov"));
        unnamed.displayName.clear();
        f.add(named, {});
        f.add(unnamed, {});
        QCOMPARE(clipDisplayName(f.model.get(), 7), QStringLiteral("clip7"));
        QCOMPARE(clipDisplayName(f.model.get(), 8), QStringLiteral("other take.mov"));
    }

    void shortDuration_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "00:00";
        QTest::newRow("59 999 ms") << qint64(59999) << "00:59";
        QTest::newRow("3 599 999 ms") << qint64(3599999) << "59:59";
        QTest::newRow("3 600 000 ms") << qint64(3600000) << "1:00:00";
        QTest::newRow("hours unpadded") << qint64(45296000) << "12:34:56";
    }
    void shortDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatShortDuration(ms), text);
    }
};

PLOVIS_TEST_MAIN(TestClipInfoPanel)
#include "tst_clipinfopanel.moc"
