#pragma once

// The master clip limit: the LIM control of the ON AIR panel switches the peak limiter of the
// ON AIR master bus and sets its ceiling. The two settings "audio/masterClipLimit" (default on)
// and "audio/masterClipLimitCeilingDb" (dBFS, default -1) are applied to the panel and the
// engine at start-up and stored on every change; a 100 ms lamp timer lights the panel's
// "limiting" lamp while the limiter takes away more than 0.1 dB. The stored ceiling is kept as
// it is; the panel and the engine each clamp it to -12..0 dB.
//
// Owned by MainController::Impl; the engine is reached through the calls in Engine, which the
// composition root fills from the playout controller (guarded: they answer nothing once it is
// gone). The lamp timer is a child of the ON AIR panel and dies with it (a child of this object
// when there is no panel; its ticks then do nothing). GUI thread only.

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ProgramPanel;
class ProgramPlayoutController;
class QTimer;

class MasterClipLimit : public QObject
{
public:
    struct Engine
    {
        std::function<void(bool enabled, double ceilingDb)> setMasterLimiter;
        // dB the limiter takes away; none while the engine is gone (the lamp keeps its state).
        std::function<std::optional<double>()> gainReductionDb;
    };

    static constexpr int kLampIntervalMs = 100;
    static constexpr double kLampThresholdDb = 0.1;

    MasterClipLimit(ProgramPanel* panel, Engine engine, QObject* parent = nullptr);
    ~MasterClipLimit() override;

    MasterClipLimit(const MasterClipLimit&) = delete;
    MasterClipLimit& operator=(const MasterClipLimit&) = delete;

    // The engine calls of the playout controller's ON AIR engine.
    static Engine engineOf(ProgramPlayoutController* playout);

    // Once, after the panel and the engine exist: stored values to both, the panel's LIM
    // changes connected, the lamp timer started.
    void applyMasterClipLimit();
    // The panel's masterClipLimitChanged: stored (a failed write is logged as a warning), applied,
    // and one "AUDIO CLIP LIMIT" record.
    void storeMasterClipLimit(bool enabled, double ceilingDb);

    QTimer* lampTimer() const { return lampTimer_; }

private:
    QPointer<ProgramPanel> panel_;
    Engine engine_;
    QPointer<QTimer> lampTimer_;
};
