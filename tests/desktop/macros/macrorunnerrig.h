#pragma once

// The macro runner against the ON AIR half of the composition root: a real model and real
// controller operations, the playout controller on the fake engine, the macro actions bound as
// the main controller binds them, and both clocks of the runner in the test's hand.

#include "controller/macrobindings.h"
#include "macros/macrorunner.h"
#include "playoutrig.h"

#include "playlist/uuidtext.h"

#include <QTimeZone>
#include <QTimer>

#include <memory>

struct ManualClock
{
    qint64 monotonicMs = 1'000'000;
    QDateTime wall = QDateTime(QDate(2026, 6, 1), QTime(9, 50), QTimeZone::utc());

    void advance(qint64 ms)
    {
        monotonicMs += ms;
        wall = wall.addMSecs(ms);
    }
};

struct MacroRunnerRig : PlayoutRig
{
    MacroRunnerRig()
    {
        // A clip of unknown media beside the two videos.
        PlaylistItemRequest request;
        request.filePath = dir.filePath(QStringLiteral("unknown.bin"));
        QFile file(request.filePath);
        file.open(QIODevice::WriteOnly);
        ids << model.addItems({request});
        wire(&selection);
        bindings = std::make_unique<MacroBindings>(MacroBindings::Services{&operations, controller(), &model});
        bindings->bindActions();
        runner = std::make_unique<MacroRunner>(
            &model, &operations, MacroClockHooks{[this] { return clock.wall; }, [this] { return clock.monotonicMs; }});
        QObject::connect(bindings.get(), &MacroBindings::requestFinished, runner.get(), &MacroRunner::finishRequest);
        QObject::connect(bindings.get(), &MacroBindings::intervention, runner.get(), &MacroRunner::interrupt);
        QObject::connect(bindings.get(), &MacroBindings::reservationFailed, runner.get(), &MacroRunner::fail);
    }

    // Both clocks (and, unless told otherwise, the fake engine) move on, then the runner polls.
    void tick(qint64 ms = MacroRunner::kPollIntervalMs, bool engineToo = true)
    {
        clock.advance(ms);
        if (engineToo) {
            engine->advanceMs(ms);
            controller()->pollOnAir();
        }
        runner->poll();
    }
    // Polls in steps of at most 1000 ms (below the clock guard's limit) until the wall clock
    // shows `at`.
    void tickTo(const QDateTime& at)
    {
        while (clock.wall < at)
            tick(std::min<qint64>(1000, clock.wall.msecsTo(at)));
    }
    // The next preparation on the fake engine never ends while the engine clock stands still.
    void scriptEndlessCue()
    {
        FakeCueOutcome outcome;
        outcome.readyAfterMs = 1'000'000'000;
        engine->scriptCue(outcome);
    }
    // Polls every 25 ms until the runner leaves step `index` or stops being active.
    bool tickUntilPast(int index, int maxTicks = 400)
    {
        for (int i = 0; i < maxTicks; ++i) {
            if (runner->currentStepIndex() > index || !runner->isActive())
                return runner->currentStepIndex() > index;
            tick();
        }
        return false;
    }

    MacroStep step(MacroStepType type, quint64 itemId = 0) const
    {
        MacroStep s;
        s.type = type;
        s.itemId = itemId;
        s.documentId = model.documentId();
        return s;
    }
    MacroStep delay(qint64 ms) const
    {
        MacroStep s = step(MacroStepType::Delay);
        s.durationMs = ms;
        return s;
    }
    MacroStep waitUntil(const QDateTime& at) const
    {
        MacroStep s = step(MacroStepType::WaitUntil);
        s.scheduledAt = at;
        return s;
    }
    static MacroDefinition macro(const QList<MacroStep>& steps, const QString& name = QStringLiteral("Opening"))
    {
        MacroDefinition m;
        m.name = name;
        m.steps = steps;
        return m;
    }
    // The clip ON AIR through the operator's TAKE, before any macro runs.
    bool takeOnAir(quint64 itemId)
    {
        selection.select(itemId);
        controller()->pollOnAir();
        operations.execute(ControllerOperations::Action::TakeSelectedOnAir, {});
        for (int i = 0; i < 200 && model.onAirItemId() != itemId; ++i) {
            engine->advanceMs(25);
            controller()->pollOnAir();
        }
        return model.onAirItemId() == itemId;
    }
    QTimer* pollTimer() const { return runner->findChild<QTimer*>(QStringLiteral("macroPollTimer")); }

    ManualClock clock;
    std::unique_ptr<MacroBindings> bindings;
    std::unique_ptr<MacroRunner> runner;
};
