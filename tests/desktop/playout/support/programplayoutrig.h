#pragma once

// The playout controller on the fake engine over empty clip files in a temporary folder, with
// the view and message centre the test chooses: the recording ones for the playout rules without
// widgets, the ON AIR panel and UserInfoCenter for the panel's own tests. A template in a header
// so this support stays free of widgets. GUI thread.

#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "video/fakedualdeckengine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

template <class View, class Centre>
class ProgramPlayoutRig
{
public:
    // clipCount clips of one media type with Start Mode Play and End Mode Next.
    explicit ProgramPlayoutRig(int clipCount = 3, PlaylistMediaType mediaType = PlaylistMediaType::Video)
        : ProgramPlayoutRig(playingClips(clipCount, mediaType))
    {
    }
    // The clips of these requests; one without a file path gets an empty file in the folder (the
    // fake engine plays any path).
    explicit ProgramPlayoutRig(QList<PlaylistItemRequest> requests)
    {
        for (int i = 0; i < requests.size(); ++i) {
            if (!requests[i].filePath.isEmpty())
                continue;
            requests[i].filePath = dir.filePath(QStringLiteral("clip%1.mp4").arg(i + 1));
            QFile file(requests[i].filePath);
            file.open(QIODevice::WriteOnly);
        }
        ids = model.addItems(requests);
        Q_ASSERT(ids.size() == requests.size());
        controller = std::make_unique<ProgramPlayoutController>(DualDeckBackend::createFake(engine), nullptr,
                                                                view.get(), &selection, &model, &centre, nullptr);
    }

    // Moves the fake clock on, then runs one ON AIR poll.
    void poll(qint64 advanceMs = 0)
    {
        engine->advanceMs(advanceMs);
        controller->pollOnAir();
    }
    void edit(quint64 id, const std::function<void(PlaylistItemSettings&)>& change)
    {
        PlaylistItemSettings settings = model.item(id)->settings;
        change(settings);
        QVERIFY(model.setItemSettings(id, settings));
    }
    // Select, prepare and TAKE a clip; the fake clock then counts its position from 0.
    void takeOnAir(quint64 id)
    {
        selection.select(id);
        poll();
        QCOMPARE(model.cueState(), PlaylistCueState::Ready);
        controller->takeSelectedPlaylistItemOnAir();
        QCOMPARE(model.onAirItemId(), id);
    }

    QTemporaryDir dir;
    PlaylistModel model;
    ControllerOperations operations;
    std::unique_ptr<View> view = makeView(&operations);
    ModelPlayoutSelection selection{&model};
    Centre centre;
    std::shared_ptr<FakeDualDeckEngine> engine = std::make_shared<FakeDualDeckEngine>();
    std::unique_ptr<ProgramPlayoutController> controller;
    QList<quint64> ids;

private:
    static QList<PlaylistItemRequest> playingClips(int count, PlaylistMediaType mediaType)
    {
        PlaylistItemRequest request;
        request.mediaType = mediaType;
        request.settings.startMode = PlaylistStartMode::Play;
        request.settings.endMode = PlaylistEndMode::Next;
        return QList<PlaylistItemRequest>(count, request);
    }

    // The recording view takes the operations alone; a panel widget, a parent first (none here).
    static std::unique_ptr<View> makeView(ControllerOperations* operations)
    {
        if constexpr (std::is_constructible_v<View, ControllerOperations*>)
            return std::make_unique<View>(operations);
        else
            return std::make_unique<View>(nullptr, operations);
    }
};
