#include "support/audiblesection.h"
#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <thread>
#include <vector>

using namespace plovis::test;

class TestSupportTest : public QObject
{
    Q_OBJECT
private slots:
    void userFoldersAreIsolated()
    {
        const QString home = isolatedHome();
        QVERIFY(!home.isEmpty());
        QVERIFY(QDir::homePath().startsWith(home));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).startsWith(home));
        QVERIFY(QStandardPaths::writableLocation(QStandardPaths::CacheLocation).startsWith(home));
    }

    void logCaptureSeesMessagesFromOtherThreads()
    {
        LogCapture capture;
        qWarning("main thread marker");
        std::thread([] { qInfo("worker marker"); }).join();
        QVERIFY(capture.contains(QStringLiteral("main thread marker")));
        QVERIFY(capture.contains(QStringLiteral("worker marker")));
    }

    // Silence of a millisecond and more is a gap, split off and counted; a shorter quiet stretch
    // (a zero crossing, a sound that is quiet on one channel) stays in the sound.
    void gapsAreSplitOffTheRecordedSound()
    {
        std::vector<float> samples;
        int frames = 0;
        auto add = [&](int count, bool sound) {
            for (int i = 0; i < count; ++i, ++frames) {
                const float value = sound ? 0.25f * float(std::sin(frames * 0.13)) + 0.5f : 0.0f;
                samples.push_back(value);
                samples.push_back(0.0f);  // the right channel silent throughout
            }
        };
        add(30, false);   // quiet at the start, too short for a gap
        add(1000, true);
        add(200, false);  // a gap
        add(500, true);
        add(47, false);   // too short for a gap
        add(300, true);
        add(48, false);   // a gap at the end
        const QByteArray recording(reinterpret_cast<const char*>(samples.data()),
                                   qsizetype(samples.size() * sizeof(float)));
        const GapFreeSound split = withoutGaps(recording, 2, 48);
        QCOMPARE(split.gaps, 2);
        QCOMPARE(split.gapFrames, 248);
        QCOMPARE(split.sound.size(), qsizetype((30 + 1000 + 500 + 47 + 300) * 2 * sizeof(float)));
        // The frames around a gap join without one lost.
        QCOMPARE(split.sound.mid(30 * 8, 1000 * 8), recording.mid(30 * 8, 1000 * 8));
        QCOMPARE(split.sound.mid(1030 * 8, 847 * 8), recording.mid(1230 * 8, 847 * 8));
    }

    void generatesEveryKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("video+audio mkv") << int(MediaSpec::Kind::VideoWithAudio) << "clip.mkv";
        QTest::newRow("video+audio mp4") << int(MediaSpec::Kind::VideoWithAudio) << "clip.mp4";
        QTest::newRow("audio wav") << int(MediaSpec::Kind::AudioOnly) << "tone.wav";
        QTest::newRow("still png") << int(MediaSpec::Kind::StillImage) << "still.png";
    }

    void generatesEveryKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, fileName);
        QTemporaryDir dir;
        MediaSpec media;
        media.kind = MediaSpec::Kind(kind);
        media.durationMs = 500;
        QString error;
        QVERIFY2(generateMediaFile(dir.filePath(fileName), media, &error), qPrintable(error));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSupportTest)
#include "tst_testsupport.moc"
