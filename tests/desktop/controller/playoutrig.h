#pragma once

// The ON AIR half of the composition root on the fake engine, for the controller tests: a model
// with two file clips, the ON AIR panel on shared operations, and the playout wiring with its
// controller (a child of `root`). wire() takes the selection the controller follows.

#include "controller/playoutwiring.h"

#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistitemrequest.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "video/fakedualdeckengine.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

struct PlayoutRig
{
    PlayoutRig() { ids = addClips(QStringLiteral("a.mp4"), PlaylistStartMode::Play, 2); }

    // `count` clips of one (empty) file in the active playlist.
    QList<quint64> addClips(const QString& name, PlaylistStartMode startMode, int count)
    {
        PlaylistItemRequest request;
        request.filePath = dir.filePath(name);
        QFile file(request.filePath);
        file.open(QIODevice::WriteOnly);
        request.mediaType = PlaylistMediaType::Video;
        request.settings.startMode = startMode;
        return model.addItems(QList<PlaylistItemRequest>(count, request));
    }

    void wire(PlayoutSelection* selection)
    {
        wiring = std::make_unique<PlayoutWiring>(PlayoutWiring::Services{
            &programWindow, &panel, selection, &model, &info, &operations, false, &root,
            [this] { return DualDeckBackend::createFake(engine); }});
    }

    ProgramPlayoutController* controller() const { return wiring->controller(); }

    // The actions whose handlers answered Invoked, in order.
    static QList<ControllerOperations::Action> executedActions(const QSignalSpy& spy)
    {
        QList<ControllerOperations::Action> actions;
        for (const QList<QVariant>& call : spy)
            actions << call.at(0).value<ControllerOperations::Action>();
        return actions;
    }

    QTemporaryDir dir;
    QObject root;
    QWidget programWindow;
    PlaylistModel model;
    ControllerOperations operations;
    ProgramPanel panel{nullptr, &operations};
    UserInfoCenter info;
    ModelPlayoutSelection selection{&model};
    std::shared_ptr<FakeDualDeckEngine> engine = std::make_shared<FakeDualDeckEngine>();
    std::unique_ptr<PlayoutWiring> wiring;
    QList<quint64> ids;
};
