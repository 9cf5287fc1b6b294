#pragma once

// Two sync runtimes in one process, a primary and a secondary, each with its own playlist model
// (two show clips, two Filler Content clips), request path, playout on the fake engine and
// message centre, joined by a real link on 127.0.0.1. The settings, key and notice clock are the
// machine's own members, which applyEnabled reads through the runtime's hooks.

#include "sync/runtime/syncruntime.h"

#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "video/fakedualdeckengine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace plovis::sync::test {

using RigAction = ControllerOperations::Action;
using RigStatus = ControllerOperations::Status;

SyncSecret keyOf(char fill)
{
    const QByteArray bytes(32, fill);
    return SyncSecret(bytes.constData(), bytes.size());
}

// One machine: its project (two show clips, two Filler Content clips), request path, playout
// on the fake engine and sync runtime. The settings and key are what applyEnabled reads.
struct Machine
{
    // cueCount: the CUEs the fake engine has ready (each ready at once, ten minutes long).
    Machine(SyncRole role, quint16 port, int cueCount = 64)
    {
        model.enableLibraryPlaylist();
        show = addClips(QStringLiteral("show"), 0);
        filler = addClips(QStringLiteral("filler"), model.libraryPlaylistNumber());
        for (int i = 0; i < cueCount; ++i) {
            FakeCueOutcome longMedia;
            longMedia.durationMs = 600000;
            engine->scriptCue(longMedia);
        }
        playout = std::make_unique<ProgramPlayoutController>(DualDeckBackend::createFake(engine), nullptr, &panel,
                                                             &selection, &model, &info, nullptr);
        ProgramPlayoutController* p = playout.get();
        operations.bind<>(RigAction::TakeSelectedOnAir, p, [p] { p->takeSelectedPlaylistItemOnAir(); });
        operations.bind<>(RigAction::OffAir, p, [p] { p->clearOnAir(); });
        operations.bind<>(RigAction::ProgramPlay, p, [p] { p->playOnAir(); });
        operations.bind<>(RigAction::ProgramPause, p, [p] { p->pauseOnAir(); });
        operations.bind<>(RigAction::ToggleFtb, p, [p] { p->toggleFtb(); });
        operations.bind<qulonglong>(RigAction::SelectItem, &selection, [this](qulonglong id) {
            if (!model.item(id))
                return RigStatus::Rejected;
            selection.select(id);
            return RigStatus::Invoked;
        });
        QObject::connect(&operations, &ControllerOperations::operationExecuted,
                         [this](RigAction action, const QVariantList&, const QString& source, bool topLevel) {
                             if (topLevel)
                                 executed << SyncRuntime::actionKeyName(action) + "/" + source;
                         });

        settings.enabled = true;
        settings.role = role;
        settings.peerHost = QStringLiteral("127.0.0.1");
        settings.port = port;
        settings.syncRoot = dir.filePath(QStringLiteral("sync"));
        key = keyOf('k');

        makeRuntime();
    }

    // A new runtime on the same project, as after a restart of the program; not yet enabled.
    void makeRuntime()
    {
        runtime.reset();
        SyncRuntime::Dependencies dependencies;
        dependencies.operations = &operations;
        dependencies.playlistModel = &model;
        dependencies.playlistPanel = &selection;
        dependencies.playout = playout.get();
        dependencies.userInfo = &info;
        SyncRuntime::Hooks hooks;
        hooks.loadSettings = [this] { return settings; };
        hooks.loadKey = [this] { return key; };
        hooks.clock = [this] { return clockMs; };
        runtime = std::make_unique<SyncRuntime>(dependencies, nullptr, hooks);
    }

    ~Machine()
    {
        runtime.reset();
        playout.reset();
    }

    QList<quint64> addClips(const QString& stem, int playlistNumber)
    {
        QList<PlaylistItemRequest> requests;
        for (int i = 0; i < 2; ++i) {
            PlaylistItemRequest request;
            request.filePath = dir.filePath(QStringLiteral("%1%2.mp4").arg(stem).arg(i + 1));
            QFile file(request.filePath);
            file.open(QIODevice::WriteOnly);
            file.write("media");
            request.mediaType = PlaylistMediaType::Video;
            request.settings.startMode = PlaylistStartMode::Play;
            request.playlistNumber = playlistNumber;
            requests.append(request);
        }
        return model.addItems(requests);
    }

    // Clears what the message centre shows and holds, so that the next post is seen.
    void clearMessages()
    {
        for (int i = 0; i < 1000 && !(info.source().isEmpty() && info.queuedMessages().isEmpty()); ++i)
            info.advance();
    }

    QTemporaryDir dir;
    PlaylistModel model;
    ControllerOperations operations;
    ProgramPanel panel{nullptr, &operations};
    ModelPlayoutSelection selection{&model};
    UserInfoCenter info;
    std::shared_ptr<FakeDualDeckEngine> engine = std::make_shared<FakeDualDeckEngine>();
    std::unique_ptr<ProgramPlayoutController> playout;
    std::unique_ptr<SyncRuntime> runtime;
    SyncSettings settings;
    SyncSecret key;
    qint64 clockMs = 100000;
    QList<quint64> show;
    QList<quint64> filler;
    QStringList executed;
};

struct Pair
{
    explicit Pair(quint16 port, int cueCount = 64)
        : Pair(port, port, cueCount)
    {
    }
    // The secondary on a base port of its own, so that a proxy and a relay can sit between.
    Pair(quint16 primaryPort, quint16 secondaryPort, int cueCount = 64)
        : primary(SyncRole::Primary, primaryPort, cueCount)
        , secondary(SyncRole::Secondary, secondaryPort, cueCount)
    {
    }

    // Both started and settled: the primary leads, the secondary follows its project and has
    // received its media (the leader serves files only while nothing is ON AIR there).
    bool connect()
    {
        primary.runtime->applyEnabled();
        secondary.runtime->applyEnabled();
        return QTest::qWaitFor(
            [this] {
                if (primary.runtime->coordinator().mode() != SyncCoordinator::Leading
                    || secondary.runtime->coordinator().mode() != SyncCoordinator::Following
                    || secondary.runtime->coordinator().receivedProjectRevision() == 0
                    || secondary.runtime->currentState().xfer != 0)
                    return false;
                for (const quint64 id : secondary.show + secondary.filler) {
                    const std::optional<PlaylistItem> item = secondary.model.item(id);
                    if (!item || !QFile::exists(item->filePath) || secondary.model.isItemOffline(id))
                        return false;
                }
                return true;
            },
            20000);
    }

    Machine primary;
    Machine secondary;
};


} // namespace plovis::sync::test
