#include "controller/mastercliplimit.h"

#include "app/settingsstore.h"
#include "controller/controllerlog.h"
#include "playout/programplayoutcontroller.h"
#include "playout/widgets/programpanel.h"

#include <QLocale>
#include <QSettings>
#include <QTimer>

#include <cmath>

namespace {

const QString kEnabledKey = QStringLiteral("audio/masterClipLimit");
const QString kCeilingKey = QStringLiteral("audio/masterClipLimitCeilingDb");
constexpr double kDefaultCeilingDb = -1.0;

// A stored ceiling that is no finite number falls back to the default; any number stays as it
// is (the panel and the engine clamp it).
double storedCeilingDb(const QSettings& store)
{
    bool ok = false;
    const double value = store.value(kCeilingKey, kDefaultCeilingDb).toDouble(&ok);
    return ok && std::isfinite(value) ? value : kDefaultCeilingDb;
}

} // namespace

MasterClipLimit::MasterClipLimit(ProgramPanel* panel, Engine engine, QObject* parent)
    : QObject(parent)
    , panel_(panel)
    , engine_(std::move(engine))
{
}

MasterClipLimit::~MasterClipLimit() = default;

MasterClipLimit::Engine MasterClipLimit::engineOf(ProgramPlayoutController* playout)
{
    const QPointer<ProgramPlayoutController> guarded(playout);
    Engine engine;
    engine.setMasterLimiter = [guarded](bool enabled, double ceilingDb) {
        if (guarded)
            guarded->playoutBackend().engine().setMasterLimiter(enabled, ceilingDb);
    };
    engine.gainReductionDb = [guarded]() -> std::optional<double> {
        if (!guarded)
            return std::nullopt;
        return guarded->playoutBackend().engine().masterLimiterGainReduction();
    };
    return engine;
}

void MasterClipLimit::applyMasterClipLimit()
{
    bool enabled = true;
    double ceilingDb = kDefaultCeilingDb;
    {
        const auto store = openSettingsFile();
        enabled = store->value(kEnabledKey, true).toBool();
        ceilingDb = storedCeilingDb(*store);
    }
    if (panel_)
        panel_->setMasterLimiter(enabled, ceilingDb);
    if (engine_.setMasterLimiter)
        engine_.setMasterLimiter(enabled, ceilingDb);
    if (panel_) {
        connect(panel_, &ProgramPanel::masterClipLimitChanged, this, &MasterClipLimit::storeMasterClipLimit);
    }

    auto* timer = new QTimer(panel_ ? static_cast<QObject*>(panel_.data()) : this);
    lampTimer_ = timer;
    timer->setInterval(kLampIntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [panel = panel_, reading = engine_.gainReductionDb] {
        if (!panel || !reading)
            return;
        if (const std::optional<double> reductionDb = reading())
            panel->setLimiterActive(*reductionDb > kLampThresholdDb);
    });
    timer->start();
}

void MasterClipLimit::storeMasterClipLimit(bool enabled, double ceilingDb)
{
    // A ceiling that is no number is not written; the panel never sends one.
    if (!std::isfinite(ceilingDb))
        ceilingDb = kDefaultCeilingDb;
    {
        const auto store = openSettingsFile();
        store->setValue(kEnabledKey, enabled);
        store->setValue(kCeilingKey, ceilingDb);
        // A store without a file (the settings file unusable) keeps nothing either.
        if (!syncSettingsChecked(*store) || store->fileName().isEmpty()) {
            const QString problem = settingsFileProblem();
            qCWarning(lcController).noquote()
                << "AUDIO CLIP LIMIT not saved:" << (problem.isEmpty() ? settingsFilePath() : problem);
        }
    }
    if (engine_.setMasterLimiter)
        engine_.setMasterLimiter(enabled, ceilingDb);
    qCInfo(lcController).noquote() << QStringLiteral("AUDIO CLIP LIMIT %1 ceiling=%2 dBFS")
                                          .arg(QLatin1String(enabled ? "on" : "off"),
                                               QString::number(ceilingDb, 'g', QLocale::FloatingPointShortest));
}
