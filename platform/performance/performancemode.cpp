#include "performancemode.h"

#include <QDebug>
#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace plovis {

namespace {

constexpr std::uint64_t kMiB = 1024ull * 1024;
constexpr std::uint64_t kGiB = 1024 * kMiB;

// Whether this process holds a raised timer: requests never stack.
bool timerRaised = false;
QString lastSummary;
QList<PerformanceStep> lastSteps;

using Outcome = PerformanceStep::Outcome;
using Kind = PerformanceStep::Kind;

Outcome outcomeOf(bool ok)
{
    return ok ? Outcome::Done : Outcome::Failed;
}

// The English item of the summary (the log's text).
QString stepText(const PerformanceStep& step)
{
    const QString level = step.raised ? QStringLiteral("high") : QStringLiteral("normal");
    QString text;
    switch (step.kind) {
    case Kind::Cpu:
        text = QStringLiteral("CPU ") + level;
        break;
    case Kind::PowerThrottling:
        text = QStringLiteral("power throttling off");
        break;
    case Kind::Gpu:
        text = QStringLiteral("GPU ") + level;
        break;
    case Kind::Memory:
        if (!step.raised)
            text = QStringLiteral("memory normal");
        else if (step.outcome == Outcome::NotAvailable)
            text = QStringLiteral("memory kept resident");
        else
            text = QStringLiteral("memory %1 MB kept").arg(step.keptMiB);
        break;
    }
    if (step.outcome == Outcome::Failed)
        text += QStringLiteral(" (failed)");
    else if (step.outcome == Outcome::NotAvailable)
        text += QStringLiteral(" (not available here)");
    return text;
}

} // namespace

bool readPrioritizePlayout(const QSettings& settings)
{
    return settings.value(QLatin1String(kPrioritizePlayoutKey), true).toBool();
}

void writePrioritizePlayout(QSettings& settings, bool prioritize)
{
    settings.setValue(QLatin1String(kPrioritizePlayoutKey), prioritize);
    settings.sync();
}

std::uint64_t residentMemoryToKeep(std::uint64_t totalPhysicalBytes)
{
    return std::max(std::min(totalPhysicalBytes / 8, 2 * kGiB), 512 * kMiB);
}

std::uint64_t residentMemoryMaximum(std::uint64_t totalPhysicalBytes)
{
    return std::max(2 * residentMemoryToKeep(totalPhysicalBytes), totalPhysicalBytes / 2);
}

QString applyPerformanceMode(bool prioritize, platform::ProcessResources& resources)
{
    QList<PerformanceStep> steps;
    const auto add = [&steps, prioritize](Kind kind, Outcome outcome, std::uint64_t keptMiB = 0) {
        steps.append(PerformanceStep{kind, prioritize, outcome, keptMiB});
    };

    add(Kind::Cpu, outcomeOf(resources.setCpuPriority(prioritize)));

    // A claim the system does not have is neither asked for nor reported as failed.
    if (prioritize)
        add(Kind::PowerThrottling, resources.hasPowerThrottling() ? outcomeOf(resources.disablePowerThrottling())
                                                                  : Outcome::NotAvailable);
    else if (resources.hasPowerThrottling())
        resources.restorePowerThrottling();

    if (prioritize && !timerRaised) {
        timerRaised = resources.raiseTimer();
    } else if (!prioritize && timerRaised) {
        resources.restoreTimer();
        timerRaised = false;
    }

    add(Kind::Gpu, resources.hasGpuPriority() ? outcomeOf(resources.setGpuPriority(prioritize)) : Outcome::NotAvailable);

    if (!resources.hasResidentMemoryFloor()) {
        add(Kind::Memory, Outcome::NotAvailable);
    } else if (prioritize) {
        const std::optional<std::uint64_t> total = resources.totalPhysicalMemory();
        if (total) {
            const std::uint64_t keep = residentMemoryToKeep(*total);
            const bool ok = resources.setResidentMemoryFloor(keep, residentMemoryMaximum(*total));
            add(Kind::Memory, outcomeOf(ok), keep >> 20);
        } else {
            add(Kind::Memory, Outcome::Failed);
        }
    } else {
        resources.clearResidentMemoryLimits();
        add(Kind::Memory, Outcome::Done);
    }

    QStringList items;
    for (const PerformanceStep& step : std::as_const(steps))
        items << stepText(step);
    lastSteps = steps;
    lastSummary = items.join(QStringLiteral(", "));
    qInfo().noquote() << "PLAYOUT_RESOURCES" << (prioritize ? "prioritized:" : "normal:") << lastSummary;
    return lastSummary;
}

QString playoutResourcesText()
{
    return lastSummary;
}

QList<PerformanceStep> lastPerformanceSteps()
{
    return lastSteps;
}

} // namespace plovis
