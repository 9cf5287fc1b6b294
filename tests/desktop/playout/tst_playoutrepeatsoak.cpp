// End Mode Repeat for about three minutes on the real dual-deck engine and a real X server
// (xvfb-run): a 2 s clip with sound and picture, Start Mode Play, repeating without end. Every
// pass builds a fresh deck graph and retires the old one; the old graphs must be freed and the
// process's resident memory must stay flat after the first passes.

#include "realplayoutrig.h"

#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "support/mediagenerator.h"
#include "support/privatepulseserver.h"
#include "support/testmain.h"
#include "video/asyncpipelinestop.h"
#include "video/dualdeckbackend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <gst/gst.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

using Action = ControllerOperations::Action;

namespace {

constexpr int kWait = 30000;
constexpr int kSoakSeconds = 180;
constexpr int kClipMs = 2000;
// The first passes fill the pools, the audio bridge and the allocator's arenas.
constexpr int kBaselineFirstPass = 3, kBaselineLastPass = 7;
constexpr int kLatePasses = 10;
// Settled resident memory (sampled once the previous pass's graph is gone) may rise this much
// from the first passes to the last ten (medians), and at any single pass. Each repeat used to
// leave the freed frames of its graph in the heap arenas: about 400 MiB over this soak (medians
// and peak alike); returned to the system, the median rises some 50 MiB and the peak some
// 115 MiB on a loaded machine.
constexpr double kMedianGrowthMiB = 128.0;
constexpr double kPeakGrowthMiB = 256.0;
// Retired graphs still alive at any time: more means their stops pile up.
constexpr std::size_t kMaxRetiredAlive = 4;

double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0)
                             : -1.0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// A weak reference to one pass's deck pipeline: empty once the graph was freed.
class PassGraph
{
public:
    explicit PassGraph(GstElement* pipeline) { g_weak_ref_init(&ref_, pipeline); }
    ~PassGraph() { g_weak_ref_clear(&ref_); }
    PassGraph(const PassGraph&) = delete;
    PassGraph& operator=(const PassGraph&) = delete;

    bool alive()
    {
        GObject* object = static_cast<GObject*>(g_weak_ref_get(&ref_));
        if (object)
            g_object_unref(object);
        return object != nullptr;
    }

private:
    GWeakRef ref_;
};

} // namespace

class PlayoutRepeatSoakTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        plovis::test::ensureGStreamer();
    }

    void repeatKeepsMemoryFlat()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        plovis::test::PrivatePulseServer sound;
        QString error;
        QVERIFY2(sound.start(&error), qPrintable(error));
        sound.exportToEnvironment();
        const QString clip = folder.filePath(QStringLiteral("repeat.mkv"));
        plovis::test::MediaSpec media;
        media.durationMs = kClipMs;
        media.width = 1280;
        media.height = 720;
        QVERIFY2(plovis::test::generateMediaFile(clip, media, &error), qPrintable(error));

        RealPlayoutRig rig;
        rig.build(kWait);
        if (QTest::currentTestFailed())
            return;
        PlaylistModel& model = rig.model;
        ControllerOperations& operations = rig.operations;
        ModelPlayoutSelection& selection = rig.selection;
        DualDeckBackend& engine = rig.engine();

        PlaylistItemRequest request;
        request.filePath = clip;
        request.mediaType = PlaylistMediaType::Video;
        request.settings.startMode = PlaylistStartMode::Play;
        request.settings.endMode = PlaylistEndMode::Repeat;
        request.settings.repeatCount = 0;
        const QList<quint64> ids = model.addItems({request});
        QCOMPARE(ids.size(), 1);
        const quint64 item = ids.first();
        selection.select(item);
        QTRY_COMPARE_WITH_TIMEOUT(model.cueState(), PlaylistCueState::Ready, kWait);
        operations.executeFrom("KEYBOARD", Action::TakeSelectedOnAir);
        QCOMPARE(model.onAirItemId(), item);

        // One settled sample per pass: the resident memory once only this pass's graph is alive.
        std::deque<std::unique_ptr<PassGraph>> graphs;
        std::vector<double> settled;  // index = pass - 1; -1 when the pass was never settled
        int pass = 0;
        bool sampled = true;
        QElapsedTimer soak, passClock;
        soak.start();
        passClock.start();
        while (soak.elapsed() < kSoakSeconds * 1000) {
            QTest::qWait(20);
            const int current = model.itemRepeatPass(item);
            if (current != pass) {
                pass = current;
                passClock.restart();
                GstElement* pipeline = engine.deckPipeline(engine.onAirDeckIndex());
                QVERIFY(pipeline);
                graphs.push_back(std::make_unique<PassGraph>(pipeline));
                settled.resize(std::size_t(std::max(pass, 0)), -1.0);
                sampled = false;
            }
            QVERIFY2(passClock.elapsed() < kWait, qPrintable(QStringLiteral("pass %1 did not end").arg(pass)));
            while (graphs.size() > 1 && !graphs.front()->alive())
                graphs.pop_front();
            QVERIFY2(graphs.size() <= kMaxRetiredAlive + 1,
                     qPrintable(QStringLiteral("%1 retired graphs alive at pass %2").arg(graphs.size() - 1).arg(pass)));
            if (sampled || graphs.size() > 1 || pass < 1)
                continue;
            sampled = true;
            settled[std::size_t(pass - 1)] = residentMiB();
            qInfo("pass %d resident %.1f MiB", pass, settled[std::size_t(pass - 1)]);
        }
        QCOMPARE(model.onAirItemId(), item);
        QCOMPARE(retainedPipelineCount(), 0);

        std::vector<double> early, late;
        double peak = 0.0;
        for (int index = kBaselineFirstPass; index <= int(settled.size()); ++index) {
            const double value = settled[std::size_t(index - 1)];
            if (value < 0.0)
                continue;
            if (index <= kBaselineLastPass)
                early.push_back(value);
            peak = std::max(peak, value);
        }
        for (int index = std::max(kBaselineLastPass + 1, int(settled.size()) - kLatePasses + 1);
             index <= int(settled.size()); ++index) {
            if (settled[std::size_t(index - 1)] >= 0.0)
                late.push_back(settled[std::size_t(index - 1)]);
        }
        // At least some 60 passes at real time; a pass lost to a slow machine is only skipped.
        QVERIFY2(pass >= kSoakSeconds * 1000 / kClipMs / 3, qPrintable(QStringLiteral("only %1 passes").arg(pass)));
        QVERIFY(early.size() >= 3 && late.size() >= 5);
        const double baseline = median(early);
        const double growth = median(late) - baseline;
        qInfo("passes %d baseline %.1f MiB median growth %.1f MiB peak growth %.1f MiB (%.2f MiB per pass)", pass,
              baseline, growth, peak - baseline, growth / double(pass - kBaselineLastPass));
        QVERIFY2(growth <= kMedianGrowthMiB,
                 qPrintable(QStringLiteral("resident memory grew %1 MiB over %2 passes").arg(growth).arg(pass)));
        QVERIFY2(peak - baseline <= kPeakGrowthMiB,
                 qPrintable(QStringLiteral("resident memory peaked %1 MiB above the first passes").arg(peak - baseline)));

        operations.executeFrom("KEYBOARD", Action::OffAir);
        rig.shutDown(kWait);
    }
};

PLOVIS_TEST_MAIN(PlayoutRepeatSoakTest)
#include "tst_playoutrepeatsoak.moc"
