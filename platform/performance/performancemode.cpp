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

QString failedMark(bool ok)
{
    return ok ? QString() : QStringLiteral(" (failed)");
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
    QStringList items;
    const QString level = prioritize ? QStringLiteral("high") : QStringLiteral("normal");

    items << QStringLiteral("CPU ") + level + failedMark(resources.setCpuPriority(prioritize));

    if (prioritize)
        items << QStringLiteral("power throttling off") + failedMark(resources.disablePowerThrottling());
    else
        resources.restorePowerThrottling();

    if (prioritize && !timerRaised) {
        timerRaised = resources.raiseTimer();
    } else if (!prioritize && timerRaised) {
        resources.restoreTimer();
        timerRaised = false;
    }

    items << QStringLiteral("GPU ") + level + failedMark(resources.setGpuPriority(prioritize));

    if (prioritize) {
        const std::optional<std::uint64_t> total = resources.totalPhysicalMemory();
        if (total) {
            const std::uint64_t keep = residentMemoryToKeep(*total);
            const bool ok = resources.setResidentMemoryFloor(keep, residentMemoryMaximum(*total));
            items << QStringLiteral("memory %1 MB kept%2").arg(keep >> 20).arg(failedMark(ok));
        } else {
            items << QStringLiteral("memory 0 MB kept (failed)");
        }
    } else {
        resources.clearResidentMemoryLimits();
        items << QStringLiteral("memory normal");
    }

    lastSummary = items.join(QStringLiteral(", "));
    qInfo().noquote() << "PLAYOUT_RESOURCES" << (prioritize ? "prioritized:" : "normal:") << lastSummary;
    return lastSummary;
}

QString playoutResourcesText()
{
    return lastSummary;
}

} // namespace plovis
