// GUI time of one EDIT tick (EditSessionController::handlePlayerEvent) with a generated clip
// loaded, paused and playing, in the controller's EDIT panel. Beside it in the same run, the
// player's own share: EditPlayer::poll and the reads the tick makes of it, without the panel.

#include "bench/videooutput/benchmarkmain.h"

#include "edit/session/editsessioncontroller.h"
#include "edit/widgets/editpanel.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "support/mediagenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

struct Media
{
    QTemporaryDir folder;
    QString path;
    bool ok = false;

    Media()
    {
        path = folder.filePath(QStringLiteral("bench.mkv"));
        plovis::test::MediaSpec spec;
        spec.durationMs = 600000;
        ok = folder.isValid() && plovis::test::generateMediaFile(path, spec);
    }
};

Media& media()
{
    static Media generated;
    return generated;
}

// A session with the clip loaded through its own ticks, playing when asked.
struct Session
{
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    EditPanel* panel = new EditPanel(nullptr, window.get(), nullptr);
    PlaylistModel model{nullptr, [](const QString&) { return true; }, 1000};
    std::unique_ptr<EditSessionController> session;
    bool ok = false;

    explicit Session(bool playing)
    {
        window->resize(620, 900);
        window->show();
        session = std::make_unique<EditSessionController>(panel, EditSessionPlaylist{}, &model);
        PlaylistItemRequest request;
        request.filePath = media().path;
        request.mediaType = PlaylistMediaType::Video;
        const QList<quint64> ids = model.addItems({request});
        if (ids.isEmpty())
            return;
        session->loadItem(ids.first(), media().path);
        ok = waitFor([&] { return !session->isLoading() && session->player().isReady(); });
        if (ok && playing) {
            session->play();
            ok = waitFor([&] { return session->player().isPlaying() && session->player().positionMs() > 100; });
        }
    }
    ~Session()
    {
        session->shutdown();
        waitFor([&] { return session->isShutDown(); });
    }

    static bool waitFor(const std::function<bool()>& condition)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            if (condition())
                return true;
        }
        return false;
    }
};

void BM_EditSessionTick(benchmark::State& state)
{
    if (!media().ok)
        return state.SkipWithError("media generation failed");
    Session session(state.range(0) != 0);
    if (!session.ok)
        return state.SkipWithError("the clip did not load into EDIT");
    for (auto _ : state) {
        session.session->handlePlayerEvent();
        QApplication::sendPostedEvents();  // the panel's repaints and updates of this tick
        QApplication::processEvents();
    }
}
BENCHMARK(BM_EditSessionTick)->Arg(0)->Arg(1)->ArgName("playing")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The player's share of a tick: poll and the values the tick reads.
void BM_EditPlayerPollAndReads(benchmark::State& state)
{
    if (!media().ok)
        return state.SkipWithError("media generation failed");
    Session session(state.range(0) != 0);
    if (!session.ok)
        return state.SkipWithError("the clip did not load into EDIT");
    EditPlayer& player = session.session->player();
    for (auto _ : state) {
        player.poll();
        benchmark::DoNotOptimize(player.sourceChannelCount());
        benchmark::DoNotOptimize(player.durationMs());
        benchmark::DoNotOptimize(player.positionMs());
        benchmark::DoNotOptimize(player.outputLevels());
        benchmark::DoNotOptimize(player.inputLevels());
        QString text;
        benchmark::DoNotOptimize(player.takeStatus(&text));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_EditPlayerPollAndReads)->Arg(0)->Arg(1)->ArgName("playing")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    return runOutputBenchmarks<QApplication>(argc, argv);
}
