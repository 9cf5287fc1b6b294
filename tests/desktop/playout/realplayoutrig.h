#pragma once

// The playout controller on the real dual-deck engine, as the running program composes it: a
// full-screen program window on the X server (xvfb-run), the ON AIR panel beside it, a model,
// the operations and the playout wiring. For the tests that play real media for a long time.

#include "controller/playoutwiring.h"

#include "app/widgets/userinfocenter.h"
#include "operations/controlleroperations.h"
#include "playlist/playlistmodel.h"
#include "playout/modelplayoutselection.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"
#include "video/dualdeckbackend.h"

#include <QElapsedTimer>
#include <QWidget>
#include <QtTest>

#include <memory>

struct RealPlayoutRig
{
    // Shows the windows and builds the wiring; a failed check ends the calling test.
    void build(int waitMs)
    {
        program.setWindowFlags(Qt::FramelessWindowHint);
        program.setGeometry(0, 0, 1920, 1080);
        program.show();
        QVERIFY(QTest::qWaitForWindowExposed(&program));
        panel.setGeometry(1920, 0, 900, 900);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        wiring = std::make_unique<PlayoutWiring>(PlayoutWiring::Services{
            &program, &panel, &selection, &model, &info, &operations, false, root.get(), {}});
        QVERIFY(wiring->isBackendStarted());
        QTRY_VERIFY_WITH_TIMEOUT(engine().isProgramAudioOutputOpen(), waitMs);
    }

    DualDeckBackend& engine() { return wiring->controller()->playoutBackend().engine(); }

    // Stops the engine as the shutdown poll does and waits for its confirmation.
    void shutDown(int waitMs)
    {
        QElapsedTimer clock;
        clock.start();
        bool confirmed = false;
        while (!(confirmed = wiring->shutdownStep()) && clock.elapsed() < waitMs)
            QTest::qWait(25);
        QVERIFY(confirmed);
        root.reset();
        wiring.reset();
    }

    QWidget program;
    PlaylistModel model;
    ControllerOperations operations;
    ProgramPanel panel{nullptr, &operations};
    ModelPlayoutSelection selection{&model};
    UserInfoCenter info;
    std::unique_ptr<QObject> root = std::make_unique<QObject>();
    std::unique_ptr<PlayoutWiring> wiring;
};
