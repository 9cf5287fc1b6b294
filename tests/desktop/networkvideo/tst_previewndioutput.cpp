// The NDI preview sender against the stand-in runtime: one sender thread per settings
// generation, the name it publishes, which pictures it sends, its log lines and counters, and
// the end at shutdown. The same binary runs a second time from a folder without the add-on.

#include "networkvideo/networkvideoaddon.h"
#include "networkvideo/previewndistate.h"
#include "networkvideo/programndistate.h"
#include "support/logcapture.h"
#include "support/ndistandin.h"
#include "support/testmain.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <semaphore>
#include <thread>

namespace {

constexpr int kDeadlineMs = 20000;

bool waitFor(const std::function<bool()>& condition, int timeoutMs = kDeadlineMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QTest::qWait(10);
    }
    return true;
}

void addName(void* user, const char* name)
{
    static_cast<QStringList*>(user)->append(QString::fromUtf8(name));
}

struct Received
{
    QList<char> firstBytes;
    int width = 0;
};

void keepVideo(void* user, const NvVideoFrame* frame)
{
    auto* received = static_cast<Received*>(user);
    if (frame->data && frame->width > 0) {
        received->firstBytes.append(char(frame->data[0]));
        received->width = frame->width;
    }
}
void keepAudio(void*, const NvAudioFrame*) {}

constexpr int kWidth = 4;
constexpr int kHeight = 2;

QByteArray picture(char value, int bytes = kWidth * kHeight * 4)
{
    return QByteArray(bytes, value);
}

bool pictureWaiting()
{
    PreviewNdiState& state = previewNdiState();
    std::lock_guard lock(state.mutex);
    return state.generation != 0;
}

} // namespace

class TestPreviewNdiOutput : public QObject
{
    Q_OBJECT

    QTemporaryDir discovery_;
    NetworkVideoAddon receiverSide_;
    bool installed_ = false;

    QStringList sources()
    {
        QStringList names;
        receiverSide_.api->nvEnumerateSources(receiverSide_.context, addName, &names);
        return names;
    }

    // Enables under the name and waits until the sender of the new generation is live alone.
    void enableAndSettle(const QString& name)
    {
        setPreviewNdiOutput(true, name);
        PreviewNdiState& state = previewNdiState();
        QVERIFY2(waitFor([&] {
                     return state.activeGeneration.load() == state.settingsGeneration.load()
                         && runningPreviewNdiSenderThreads() == 1;
                 }),
                 qPrintable(previewNdiStatus().lastError));
    }

    void disableAndSettle()
    {
        setPreviewNdiOutput(false, QString());
        QVERIFY(waitFor([] { return runningPreviewNdiSenderThreads() == 0; }));
        QCOMPARE(activePreviewNdiGeneration(), std::int64_t(0));
    }

    // Publishes the value until the receiver gets a picture other than those to skip; returns
    // the first such picture's first byte (0 when none came).
    char receiveSkipping(NvReceiver receiver, const QList<char>& skip, char publish)
    {
        Received received;
        QDeadlineTimer deadline(kDeadlineMs);
        while (!deadline.hasExpired()) {
            if (publish && !pictureWaiting())
                publishPreviewNdiFrame(picture(publish), kWidth, kHeight, activePreviewNdiGeneration(), 0);
            received.firstBytes.clear();
            receiverSide_.api->nvCapture(receiverSide_.context, receiver, 0, keepVideo, keepAudio, &received, 20);
            for (char value : received.firstBytes) {
                if (!skip.contains(value))
                    return value;
            }
        }
        return 0;
    }

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(discovery_.isValid());
        qputenv("ORVANE_NDI_STANDIN_DIR", discovery_.path().toUtf8());
        installed_ = isNetworkVideoAddonInstalled();
        QCOMPARE(installed_, bool(ORVANE_ADDON_BESIDE));
        if (installed_) {
            receiverSide_ = loadNetworkVideoAddon();
            QVERIFY2(receiverSide_.usable(), qPrintable(receiverSide_.error));
        }
    }

    void cleanupTestCase()
    {
        if (receiverSide_.usable())
            releaseNetworkVideoAddon(receiverSide_);
    }

    // The intake on the draw thread: only a picture of the live generation whose byte count
    // matches its size waits for the sender; a busy lock drops it.
    void intake_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("generationOffset");  // 0: the live one; -1: none given
        QTest::addColumn<bool>("lockBusy");
        QTest::addColumn<bool>("stored");
        QTest::newRow("fits") << 4 << 2 << 32 << 0 << false << true;
        QTest::newRow("one byte short") << 4 << 2 << 31 << 0 << false << false;
        QTest::newRow("one byte over") << 4 << 2 << 33 << 0 << false << false;
        QTest::newRow("width 0") << 0 << 2 << 0 << 0 << false << false;
        QTest::newRow("width above 8192") << 8193 << 1 << 8193 * 4 << 0 << false << false;
        QTest::newRow("height above 4320") << 1 << 4321 << 4321 * 4 << 0 << false << false;
        QTest::newRow("widest row") << 8192 << 1 << 8192 * 4 << 0 << false << true;
        QTest::newRow("row of 8191") << 8191 << 1 << 8191 * 4 << 0 << false << true;
        QTest::newRow("tallest column") << 1 << 4320 << 4320 * 4 << 0 << false << true;
        QTest::newRow("column of 4319") << 1 << 4319 << 4319 * 4 << 0 << false << true;
        QTest::newRow("one pixel") << 1 << 1 << 4 << 0 << false << true;
        QTest::newRow("height 0") << 2 << 0 << 0 << 0 << false << false;
        QTest::newRow("old generation") << 4 << 2 << 32 << 1 << false << false;
        QTest::newRow("generation 0") << 4 << 2 << 32 << -1 << false << false;
        QTest::newRow("lock busy") << 4 << 2 << 32 << 0 << true << false;
    }
    void intake()
    {
        if (installed_)
            QSKIP("the run without the add-on drives the intake by hand");
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, bytes);
        QFETCH(int, generationOffset);
        QFETCH(bool, lockBusy);
        QFETCH(bool, stored);
        PreviewNdiState& state = previewNdiState();
        const std::int64_t live = state.settingsGeneration.load() + 10;
        state.activeGeneration.store(live);
        std::int64_t generation = generationOffset < 0 ? 0 : live - generationOffset;
        if (lockBusy) {
            // Held by another thread, as the sender holds it; it lets go after 5 s at most, so a
            // publish that waits for the lock stores its frame instead of hanging the test.
            std::binary_semaphore held(0);
            std::binary_semaphore published(0);
            std::thread holder([&] {
                std::lock_guard busy(state.mutex);
                held.release();
                (void)published.try_acquire_for(std::chrono::seconds(5));
            });
            held.acquire();
            publishPreviewNdiFrame(picture('x', bytes), width, height, generation, 77);
            published.release();
            holder.join();
        } else {
            publishPreviewNdiFrame(picture('x', bytes), width, height, generation, 77);
        }
        std::lock_guard lock(state.mutex);
        QCOMPARE(state.generation != 0, stored);
        if (stored) {
            QCOMPARE(state.frame, picture('x', bytes));
            QCOMPARE(state.timecode, std::int64_t(77));
            QVERIFY(state.capturedAt > 0);
        }
        state.generation = 0;
        state.frame.clear();
        state.activeGeneration.store(0);
    }

    void notInstalled()
    {
        if (installed_)
            QSKIP("the add-on is beside this run");
        setPreviewNdiOutput(true, QStringLiteral("Stage"));
        QCOMPARE(previewNdiStatus().lastError, QStringLiteral("The NDI add-on is not installed."));
        QCOMPARE(runningPreviewNdiSenderThreads(), 0);
        QCOMPARE(activePreviewNdiGeneration(), std::int64_t(0));
        setPreviewNdiOutput(false, QString());
        QVERIFY(previewNdiStatus().lastError.isEmpty());
    }

    void generations()
    {
        if (!installed_)
            QSKIP("needs the add-on");
        PreviewNdiState& state = previewNdiState();
        const std::int64_t start = state.settingsGeneration.load();
        // A new name while disabled changes nothing.
        setPreviewNdiOutput(false, QStringLiteral("Ignored"));
        QCOMPARE(state.settingsGeneration.load(), start);
        QCOMPARE(runningPreviewNdiSenderThreads(), 0);

        enableAndSettle(QStringLiteral("Stage"));
        QCOMPARE(state.settingsGeneration.load(), start + 1);
        const QString first = plovis::test::ndiStandInHost() + " (Stage)";
        QCOMPARE(previewNdiStatus().publishedName, first);
        // The same again starts nothing.
        setPreviewNdiOutput(true, QStringLiteral("Stage"));
        QCOMPARE(state.settingsGeneration.load(), start + 1);
        QCOMPARE(activePreviewNdiGeneration(), start + 1);
        QCOMPARE(runningPreviewNdiSenderThreads(), 1);

        // Another name: a new generation, the old thread ends by itself and its source goes.
        enableAndSettle(QStringLiteral("Stage 2"));
        QCOMPARE(state.settingsGeneration.load(), start + 2);
        const QString second = plovis::test::ndiStandInHost() + " (Stage 2)";
        QCOMPARE(previewNdiStatus().publishedName, second);
        QVERIFY(waitFor([&] {
            const QStringList found = sources();
            return found.contains(second) && !found.contains(first);
        }));
        // A picture of the old generation is not taken.
        publishPreviewNdiFrame(picture('o'), kWidth, kHeight, start + 1, 0);
        QVERIFY(!pictureWaiting());

        disableAndSettle();
        QVERIFY(waitFor([&] { return !sources().contains(second); }));
        QVERIFY(previewNdiStatus().publishedName.isEmpty());
    }

    void publishedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("published");
        QTest::newRow("empty") << "" << "Orvane-NDI-OUTPUT";
        QTest::newRow("blank") << "   " << "Orvane-NDI-OUTPUT";
        QTest::newRow("trimmed, no suffix") << "  Main  " << "Main";
        QTest::newRow("characters replaced") << "A/B:C" << "A B C";
    }
    void publishedName()
    {
        if (!installed_)
            QSKIP("needs the add-on");
        QFETCH(QString, name);
        QFETCH(QString, published);
        enableAndSettle(name);
        QCOMPARE(previewNdiStatus().publishedName, plovis::test::ndiStandInHost() + " (" + published + ")");
        disableAndSettle();
    }

    // What the receiver gets after a picture was put in the slot: connection pictures 'c' come
    // first, then either the put picture or the next fresh one 'm'.
    void pictures_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<bool>("sent");
        QTest::newRow("fresh") << kWidth * kHeight * 4 << 0 << true;
        QTest::newRow("wrong byte size") << kWidth * kHeight * 4 - 4 << 0 << false;
        QTest::newRow("250 ms old") << kWidth * kHeight * 4 << 250 << false;
    }
    void pictures()
    {
        if (!installed_)
            QSKIP("needs the add-on");
        QFETCH(int, bytes);
        QFETCH(int, ageMs);
        QFETCH(bool, sent);
        enableAndSettle(QStringLiteral("Pictures"));
        const QString name = previewNdiStatus().publishedName;
        QVERIFY(waitFor([&] { return sources().contains(name); }));
        NvReceiver receiver = receiverSide_.api->nvCreateReceiver(receiverSide_.context, name.toUtf8().constData(), 0);
        QVERIFY(receiver);
        QCOMPARE(receiveSkipping(receiver, {}, 'c'), 'c');  // connected
        QVERIFY(waitFor([] { return !pictureWaiting(); }));
        {
            // Put in the slot as the intake would have; the size test lives in the sender too.
            PreviewNdiState& state = previewNdiState();
            std::lock_guard lock(state.mutex);
            state.frame = picture('p', bytes);
            state.width = kWidth;
            state.height = kHeight;
            state.generation = state.activeGeneration.load();
            state.capturedAt = ndiSteadyNowNs() - std::int64_t(ageMs) * 1000000;
            state.changed.notify_all();
        }
        const char first = receiveSkipping(receiver, {'c'}, 'm');
        receiverSide_.api->nvDestroyReceiver(receiverSide_.context, receiver);
        QCOMPARE(first, sent ? 'p' : 'm');
        disableAndSettle();
    }

    // The first picture of each generation is logged once; the count starts again at 0.
    void firstFrameAndCount()
    {
        if (!installed_)
            QSKIP("needs the add-on");
        plovis::test::LogCapture log;
        for (const QString& name : {QStringLiteral("Count"), QStringLiteral("Count 2")}) {
            enableAndSettle(name);
            QCOMPARE(previewNdiStatus().framesSent, std::int64_t(0));
            QVERIFY(waitFor([&] {
                if (!pictureWaiting())
                    publishPreviewNdiFrame(picture('f'), kWidth, kHeight, activePreviewNdiGeneration(), 0);
                return previewNdiStatus().framesSent >= 3;
            }));
            QVERIFY(previewNdiStatus().active);
            QVERIFY(log.contains("PREVIEW_NDI started: " + previewNdiStatus().publishedName));
        }
        QCOMPARE(log.matching("PREVIEW_NDI first frame").size(), 2);
        QCOMPARE(log.matching("PREVIEW_NDI first frame").first().text, QStringLiteral("PREVIEW_NDI first frame 4 x 2"));
        disableAndSettle();
        QVERIFY(waitFor([&] { return log.matching("PREVIEW_NDI stopped").size() == 2; }));
        QCOMPARE(previewNdiStatus().framesSent, std::int64_t(0));
    }

    // Last: after shutdown has begun no preview sender runs or starts again.
    void stopEndsForGood()
    {
        if (!installed_)
            QSKIP("needs the add-on");
        enableAndSettle(QStringLiteral("Last"));
        stopPreviewNdi();
        QVERIFY(waitFor([] { return runningPreviewNdiSenderThreads() == 0; }));
        QCOMPARE(activePreviewNdiGeneration(), std::int64_t(0));
        setPreviewNdiOutput(true, QStringLiteral("After stop"));
        QCOMPARE(runningPreviewNdiSenderThreads(), 0);
        QCOMPARE(activePreviewNdiGeneration(), std::int64_t(0));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestPreviewNdiOutput)
#include "tst_previewndioutput.moc"
