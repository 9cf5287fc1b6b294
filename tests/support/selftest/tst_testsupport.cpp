#include "support/logcapture.h"
#include "support/mediagenerator.h"
#include "support/testmain.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <thread>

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
