/*
 * Lists the hardware GPUs under ids built from their hardware numbers, picks one from the user's
 * choice or the display's adapter, and reports what was found and what was later lost. Adapter
 * data is asked of gpuSystem() afresh by each function that needs it. State that must outlast a
 * call sits mostly in dynamic properties of the QCoreApplication, so those parts need an
 * application object. publishActiveGpu() has to run before reportGpuLoss() can notice a vanished
 * adapter, because the LUID it looks for is stored there.
 */
#include "video/gpuenvironment.h"

#include "app/settingsstore.h"
#include "platform/files/filereplacement.h"
#include "platform/files/regularfiles.h"
#include "platform/gpu/gpu.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

namespace {

using plovis::platform::GpuAdapterDescription;

// 1,048,576 bytes, the most that is read from a stamp file; anything past that is ignored in the
// comparison.
constexpr qint64 kMaxStampBytes = 1 << 20;

QMutex firstFailureMutex;
QString firstFailureText;  // under firstFailureMutex
std::atomic<bool> environmentReported{false};

// Fixed-width lower-case hex: vendor 0x12, device 0xab34, subsystem 1 and revision 0xc give
// "0012:ab34:00000001:0c". The masks matter because arg() treats the width as a minimum and would
// let a larger value widen the field. Saved preferences hold ids built on this, so a change of
// format would make them match nothing.
QString adapterIdPrefix(const GpuAdapterDescription& adapter)
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(adapter.vendorId & 0xffff, 4, 16, QLatin1Char('0'))
        .arg(adapter.deviceId & 0xffff, 4, 16, QLatin1Char('0'))
        .arg(adapter.subSysId, 8, 16, QLatin1Char('0'))
        .arg(adapter.revision & 0xff, 2, 16, QLatin1Char('0'));
}

// Empty without a version; the signature then simply ends in "driver=".
QString driverVersionText(const GpuAdapterDescription& adapter)
{
    if (!adapter.driverVersion)
        return {};
    const auto& parts = *adapter.driverVersion;
    return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

// Decides what may be chosen and what counts in the signature. reportGpuEnvironment() does not use
// it, so software adapters still appear in the log.
bool isListedHardware(const GpuAdapterDescription& adapter)
{
    return adapter.descriptionReadable && !adapter.software;
}

QCoreApplication* app()
{
    return QCoreApplication::instance();
}

} // namespace

QString gpuLuidText(std::int64_t luid)
{
    // Made unsigned first, so the shift brings in zeros even for a negative LUID. The two halves
    // are printed as eight digits each: 4294967298 gives 0x0000000100000002.
    const auto bits = quint64(luid);
    return QStringLiteral("0x%1%2")
        .arg(quint32(bits >> 32), 8, 16, QLatin1Char('0'))
        .arg(quint32(bits & 0xffffffffu), 8, 16, QLatin1Char('0'));
}

QString adapterLabel(const GpuAdapterDescription* adapter)
{
    if (!adapter || !adapter->descriptionReadable || adapter->description.isEmpty())
        return QStringLiteral("-");
    return adapter->description + QLatin1Char(' ') + gpuLuidText(adapter->luid);
}

QList<GpuAdapterInfo> listGpuAdapters()
{
    QList<GpuAdapterInfo> result;
    const auto adapters = plovis::platform::gpuSystem().enumerateAdapters();
    // A failed enumeration looks the same to the caller as a machine without hardware GPUs: an
    // empty list.
    if (!adapters)
        return result;
    QHash<QString, int> seen;
    for (const GpuAdapterDescription& adapter : *adapters) {
        if (!isListedHardware(adapter))
            continue;
        const QString prefix = adapterIdPrefix(adapter);
        // Identical cards share a prefix, so a running number tells them apart: the first ends in
        // ":0", the second in ":1". The number follows the enumeration order.
        const int earlier = seen.value(prefix, 0);
        seen.insert(prefix, earlier + 1);
        result.append({prefix + QLatin1Char(':') + QString::number(earlier), adapter.description, adapter.luid});
    }
    return result;
}

// Either output pointer may be null. Both are written only on success, so a caller's defaults
// survive a failure.
bool queryDisplayRefreshRate(const QString& gdiDeviceName, std::uint32_t* numerator, std::uint32_t* denominator)
{
    std::uint32_t n = 0, d = 0;
    if (gdiDeviceName.isEmpty() || !plovis::platform::gpuSystem().refreshRate(gdiDeviceName, &n, &d))
        return false;
    // A rate with a zero part is useless as a fraction, so it counts as no answer.
    if (n == 0 || d == 0)
        return false;
    if (numerator)
        *numerator = n;
    if (denominator)
        *denominator = d;
    return true;
}

// The result can be partly filled: monitor and device name are set as soon as the display is
// known, while found turns true only when an adapter lists that monitor among its outputs.
DisplayTarget resolveWindowDisplay(quintptr window)
{
    DisplayTarget target;
    auto& system = plovis::platform::gpuSystem();
    const auto display = system.displayForWindow(window);
    if (!display || !display->monitor)
        return target;
    target.monitor = display->monitor;
    target.gdiDeviceName = display->deviceName;
    // The result is ignored on purpose of the search: without a rate the target keeps its default
    // one and the adapter is still looked up.
    queryDisplayRefreshRate(target.gdiDeviceName, &target.refreshNumerator, &target.refreshDenominator);
    const auto adapters = system.enumerateAdapters();
    if (!adapters)
        return target;
    for (const GpuAdapterDescription& adapter : *adapters) {
        for (const auto& output : adapter.outputs) {
            if (output.descriptionReadable && output.monitor == target.monitor) {
                target.adapterLuid = adapter.luid;
                target.found = true;
                return target;
            }
        }
    }
    return target;
}

// Missing keys give an empty id, which chooseGpuAdapter() takes as "use the display's adapter",
// and software decoding off.
GpuPreferences readGpuPreferences(QSettings& settings)
{
    GpuPreferences preferences;
    preferences.adapterId = settings.value(QStringLiteral("video/gpuAdapterId")).toString();
    preferences.softwareDecoding = settings.value(QStringLiteral("video/softwareDecoding"), false).toBool();
    return preferences;
}

bool writeGpuPreferences(QSettings& settings, const GpuPreferences& preferences)
{
    // Brings in what other processes wrote, so that the values saved as previous are current, and
    // shows an unusable file before anything is changed.
    settings.sync();
    if (settings.status() != QSettings::NoError || !settings.isWritable())
        return false;
    const GpuPreferences previous = readGpuPreferences(settings);
    settings.setValue(QStringLiteral("video/gpuAdapterId"), preferences.adapterId);
    settings.setValue(QStringLiteral("video/softwareDecoding"), preferences.softwareDecoding);
    if (syncSettingsChecked(settings))
        return true;
    // After a cut-short write the last complete file is back: it holds the previous choice.
    if (settings.status() == QSettings::NoError)
        return false;
    // QSettings keeps unsaved values and would write them at a later sync or on destruction.
    // Putting the old ones back stops a choice reported as failed from being saved after all.
    settings.setValue(QStringLiteral("video/gpuAdapterId"), previous.adapterId);
    settings.setValue(QStringLiteral("video/softwareDecoding"), previous.softwareDecoding);
    settings.sync();
    return false;
}

// The first call with an application object wins: later edits to the settings do not change the
// startup values in this run. Without an application nothing is marked, so a later call can still
// freeze them.
void freezeGpuPreferences()
{
    QCoreApplication* application = app();
    if (!application || application->property("gpu.preferencesFrozen").toBool())
        return;
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    const GpuPreferences preferences = readGpuPreferences(*settings);
    application->setProperty("gpu.startupAdapterId", preferences.adapterId);
    application->setProperty("gpu.startupSoftwareDecoding", preferences.softwareDecoding);
    application->setProperty("gpu.preferencesFrozen", true);
}

// Freezes on demand, so callers need no set order. Without an application the defaults come back.
GpuPreferences startupGpuPreferences()
{
    freezeGpuPreferences();
    GpuPreferences preferences;
    if (QCoreApplication* application = app()) {
        preferences.adapterId = application->property("gpu.startupAdapterId").toString();
        preferences.softwareDecoding = application->property("gpu.startupSoftwareDecoding").toBool();
    }
    return preferences;
}

// Tries the requested id first, then the adapter that drives the display. If neither is in the
// list, id and name stay empty. For example, with a request ending in ":1" after the second of two
// equal cards was taken out, the display's adapter is used and requestedAdapterMissing is true.
GpuSelection chooseGpuAdapter(const QList<GpuAdapterInfo>& adapters, const QString& requestedId,
                              std::int64_t displayLuid)
{
    GpuSelection selection;
    // Set before any match, so that publishActiveGpu() can compare it with the chosen adapter's
    // LUID.
    selection.displayLuid = displayLuid;
    auto take = [&](const GpuAdapterInfo& adapter) {
        selection.id = adapter.id;
        selection.name = adapter.name;
        selection.luid = adapter.luid;
    };
    if (!requestedId.isEmpty()) {
        const auto it = std::find_if(adapters.begin(), adapters.end(),
                                     [&](const GpuAdapterInfo& adapter) { return adapter.id == requestedId; });
        if (it != adapters.end()) {
            take(*it);
            return selection;
        }
    }
    const auto it = std::find_if(adapters.begin(), adapters.end(),
                                 [&](const GpuAdapterInfo& adapter) { return adapter.luid == displayLuid; });
    if (it != adapters.end())
        take(*it);
    // This point is reached only when no id matched, so a request that is not empty is a missing
    // one.
    selection.requestedAdapterMissing = !requestedId.isEmpty();
    return selection;
}

void publishActiveGpu(const GpuSelection& selection, bool softwareDecoding)
{
    if (QCoreApplication* application = app()) {
        application->setProperty("gpu.activeName", selection.name);
        application->setProperty("gpu.activeAdapterId", selection.id);
        application->setProperty("gpu.activeSoftwareDecoding", softwareDecoding);
        application->setProperty("gpu.requestedAdapterMissing", selection.requestedAdapterMissing);
        // reportGpuLoss() reads this back and treats 0 as nothing published.
        application->setProperty("gpu.activeLuid", qint64(selection.luid));
    }
    qInfo().noquote() << "GPU_SELECTED" << selection.name << "id=" << selection.id << "luid=" << qint64(selection.luid)
                      << "softwareDecoding=" << softwareDecoding
                      << "missingAdapterFallback=" << selection.requestedAdapterMissing
                      << "displayLuid=" << qint64(selection.displayLuid)
                      << "crossAdapterPresent=" << (selection.luid != selection.displayLuid);
}

void reportGpuEnvironment()
{
    // exchange() returns the old value, so of several callers only one goes on. The flag stays set
    // even if the enumeration below fails; there is no second attempt.
    if (environmentReported.exchange(true))
        return;
    auto& system = plovis::platform::gpuSystem();
    const auto adapters = system.enumerateAdapters();
    if (!adapters) {
        qWarning().noquote() << "GPU_ENV DXGI factory unavailable";
        return;
    }
    int hardwareAdapters = 0;
    for (int index = 0; index < adapters->size(); ++index) {
        const GpuAdapterDescription& adapter = adapters->at(index);
        if (!adapter.descriptionReadable)
            continue;
        // Software adapters are logged but not counted, so "hybrid" means at least two hardware
        // GPUs.
        if (!adapter.software)
            ++hardwareAdapters;
        QStringList outputs;
        for (const auto& output : adapter.outputs) {
            // Size, then position on the desktop: left 1920, top 0, right 3840 and bottom 1080
            // print as "1920x1080@1920,0".
            if (output.descriptionReadable)
                outputs << QStringLiteral("%1 %2x%3@%4,%5")
                               .arg(output.deviceName)
                               .arg(output.right - output.left)
                               .arg(output.bottom - output.top)
                               .arg(output.left)
                               .arg(output.top);
        }
        // The description is joined with + rather than arg(), since a "%1" inside it would be
        // taken for a placeholder by the later calls. The last arg() fills its three texts in one
        // pass for the same reason. Shifting by 20 turns bytes into MB: 8589934592 becomes 8192.
        const QString line = QStringLiteral("GPU_ADAPTER #%1 ").arg(index) + QLatin1Char('"') + adapter.description
            + QLatin1Char('"')
            + QStringLiteral(" vendor=0x%1 device=0x%2 luid=%3 vram=%4MB shared=%5MB driver=%6%7 outputs=[%8]")
                  .arg(adapter.vendorId & 0xffff, 4, 16, QLatin1Char('0'))
                  .arg(adapter.deviceId & 0xffff, 4, 16, QLatin1Char('0'))
                  .arg(gpuLuidText(adapter.luid))
                  .arg(adapter.dedicatedVideoMemory >> 20)
                  .arg(adapter.sharedSystemMemory >> 20)
                  .arg(driverVersionText(adapter), adapter.software ? QStringLiteral(" software") : QString(),
                       outputs.join(QStringLiteral(", ")));
        qInfo().noquote() << line;
    }
    auto labelFor = [&](plovis::platform::GpuPreference preference) {
        const auto index = system.adapterByPreference(preference);
        // The index comes from a separate system call, so it is checked against the list fetched
        // earlier before use.
        if (!index || *index < 0 || *index >= adapters->size())
            return QStringLiteral("-");
        return adapterLabel(&adapters->at(*index));
    };
    const QString highPerformance = labelFor(plovis::platform::GpuPreference::HighPerformance);
    const QString minimumPower = labelFor(plovis::platform::GpuPreference::MinimumPower);
    // The per-application graphics preference lives in the Windows registry, absent here.
    const QString windowsGraphicsPreference = QStringLiteral("none");
    // Set by refreshGstRegistryOnGpuChange(), which must have run before this report for the value
    // to show.
    const bool refreshed = app() && app()->property("gpu.registryRefreshed").toBool();
    qInfo().noquote() << "GPU_ENV hardwareAdapters=" << hardwareAdapters << "hybrid=" << (hardwareAdapters > 1)
                      << "highPerformance=" << highPerformance << "minimumPower=" << minimumPower
                      << "windowsGraphicsPreference=" << windowsGraphicsPreference
                      << "registryRebuiltForGpuChange=" << refreshed;
}

// One line per hardware adapter with id prefix, name and driver version, so a driver update
// changes the text as a new card does. The LUID is left out, as it is not a lasting identifier.
// Empty when the enumeration fails or finds no hardware.
QString gpuSignature()
{
    const auto adapters = plovis::platform::gpuSystem().enumerateAdapters();
    if (!adapters)
        return {};
    QStringList lines;
    for (const GpuAdapterDescription& adapter : *adapters) {
        if (!isListedHardware(adapter))
            continue;
        lines << QStringLiteral("%1 %2 driver=%3").arg(adapterIdPrefix(adapter), adapter.description,
                                                       driverVersionText(adapter));
    }
    // Sorted so that the same cards listed in another order give the same signature.
    lines.sort(Qt::CaseSensitive);
    return lines.join(QLatin1Char('\n'));
}

// Compares the signature with the one stored beside the registry and deletes the registry when
// they differ. True means that a registry file was really removed. On a first run there is no
// stamp: the registry stays, the stamp is written and the result is false.
bool refreshGstRegistryOnGpuChange(const QString& registryFilePath)
{
    const QString signature = gpuSignature().trimmed();
    // Without a signature there is nothing to compare, so both files are left alone and a failed
    // enumeration does not pass for a GPU change.
    if (signature.isEmpty() || registryFilePath.isEmpty())
        return false;
    const QString stampPath = registryFilePath + QStringLiteral(".gpu");
    QFile stamp;
    // Opened without blocking: a FIFO at the name would hold start-up in the open for ever.
    const bool stampRead = plovis::platform::openRegularFileForReading(stamp, stampPath,
                                                                       std::numeric_limits<qint64>::max(), nullptr);
    if (stampRead) {
        const QString previous = QString::fromUtf8(stamp.read(kMaxStampBytes)).trimmed();
        stamp.close();
        if (previous == signature)
            return false;
    }
    bool refreshed = false;
    if (stampRead && QFileInfo::exists(registryFilePath)) {
        // On failure the function returns before the new stamp is written, so the next start sees
        // the difference again and retries.
        if (!QFile::remove(registryFilePath)) {
            qWarning().noquote() << "GPU_ENV could not delete the GStreamer registry" << registryFilePath;
            return false;
        }
        refreshed = true;
    }
    // QSaveFile writes to a temporary file and renames it, so a cut-short write leaves the old
    // stamp whole. A failure here is only logged; the old stamp then makes the next start refresh
    // again.
    QSaveFile out(stampPath);
    // A save would put a plain file in place of whatever special file stands at the name.
    if (!plovis::platform::saveTargetProblem(stampPath).isEmpty() || !out.open(QIODevice::WriteOnly)
        || out.write(signature.toUtf8()) < 0 || !plovis::platform::commitSaveFile(out, nullptr))
        qWarning().noquote() << "GPU_ENV could not write the GPU signature" << stampPath;
    if (QCoreApplication* application = app())
        application->setProperty("gpu.registryRefreshed", refreshed);
    return refreshed;
}

// The reason is padded to eight hex digits, so 5 reads 0x00000005. The caller gets the text for
// its own reason, even when an earlier failure is the one kept.
QString reportGpuDeviceRemoved(std::uint32_t reason)
{
    const QString code = QStringLiteral("%1").arg(reason, 8, 16, QLatin1Char('0'));
    const QString text = QStringLiteral(
                             "The GPU used for the ON AIR output was reset or removed (0x%1). This happens after a "
                             "GPU driver update or crash (TDR), or when an external GPU is disconnected. Restart Orvane.")
                             .arg(code);
    qWarning().noquote() << "GPU_DEVICE_REMOVED reason=" << (QStringLiteral("0x") + code);
    QMutexLocker lock(&firstFailureMutex);
    // Only the first failure is kept for reportGpuLoss(); later ones do not replace it.
    if (firstFailureText.isEmpty())
        firstFailureText = text;
    return text;
}

// Gives a text at most once per application object and an empty string otherwise, so it can be
// called repeatedly. A stored device failure takes precedence; without one, the published LUID is
// looked up among the adapters present now.
QString reportGpuLoss()
{
    QCoreApplication* application = app();
    if (!application || application->property("gpu.lossReported").toBool())
        return {};
    QString text;
    {
        // The inner block releases the mutex before the adapters are enumerated, so
        // reportGpuDeviceRemoved() is not held up by that call.
        QMutexLocker lock(&firstFailureMutex);
        text = firstFailureText;
    }
    const qint64 luid = application->property("gpu.activeLuid").toLongLong();
    if (text.isEmpty() && luid != 0) {
        const auto adapters = listGpuAdapters();
        const bool present = std::any_of(adapters.begin(), adapters.end(),
                                         [&](const GpuAdapterInfo& adapter) { return adapter.luid == luid; });
        if (!present) {
            text = QStringLiteral("The GPU used for the ON AIR output (%1) is no longer available: its driver was "
                                  "updated or restarted, or the GPU was disconnected. Restart Orvane.")
                       .arg(application->property("gpu.activeName").toString());
            qWarning().noquote() << "GPU_ADAPTER_LOST luid=" << luid;
        }
    }
    // Marked only when there is something to tell, so calls that find no loss leave later ones
    // free to check again.
    if (!text.isEmpty())
        application->setProperty("gpu.lossReported", true);
    return text;
}

// Clears only the two process-wide variables. Properties such as gpu.lossReported and
// gpu.preferencesFrozen stay on the application object, so a test that depends on them must reset
// them itself.
void resetGpuEnvironmentStateForTesting()
{
    environmentReported.store(false);
    QMutexLocker lock(&firstFailureMutex);
    firstFailureText.clear();
}
