#pragma once

// The GPU of this run: stable adapter IDs, the operator's GPU preferences (frozen at start-up),
// the adapter choice for the program output with its application properties, the GPU
// environment log, the GStreamer registry refresh after a GPU change, the display behind a
// window and the operator texts for a lost GPU.
//
// GUI thread, except reportGpuDeviceRemoved (any thread). Adapters come from
// plovis::platform::gpuSystem().

#include <QList>
#include <QString>

#include <cstdint>

class QSettings;

namespace plovis::platform {
struct GpuAdapterDescription;
}

// One hardware adapter.
struct GpuAdapterInfo
{
    QString id;          // "vvvv:dddd:ssssssss:rr:n", n = earlier adapters with the same four numbers
    QString name;        // the adapter description
    std::int64_t luid = 0;
};

struct GpuPreferences
{
    QString adapterId;           // empty = the adapter that drives the program display
    bool softwareDecoding = false;
};

struct GpuSelection
{
    QString id;                  // empty = none
    QString name;
    std::int64_t luid = 0;       // 0 = none
    bool requestedAdapterMissing = false;
    std::int64_t displayLuid = 0;
};

// What shows a window.
struct DisplayTarget
{
    quintptr monitor = 0;        // 0 = none
    std::int64_t adapterLuid = 0;
    bool found = false;          // an adapter output showing the monitor was found
    bool crossAdapter = false;   // set by the users
    std::uint32_t refreshNumerator = 0;
    std::uint32_t refreshDenominator = 0;
    QString gdiDeviceName;       // the monitor's device name
};

// Hardware adapters (software ones and unreadable ones skipped) in enumeration order.
QList<GpuAdapterInfo> listGpuAdapters();
// The monitor, adapter and refresh rate behind a native window; an empty record for a null
// or vanished window.
DisplayTarget resolveWindowDisplay(quintptr window);
// Refresh rate of the display with this device name; false (values untouched) when unknown.
bool queryDisplayRefreshRate(const QString& gdiDeviceName, std::uint32_t* numerator,
                             std::uint32_t* denominator);

// "video/gpuAdapterId" (string) and "video/softwareDecoding" (bool, default false).
GpuPreferences readGpuPreferences(QSettings& settings);
// Writes both keys; false when the store is unusable or the sync fails (then the previous
// values are written back).
bool writeGpuPreferences(QSettings& settings, const GpuPreferences& preferences);
// Once per run: reads the preferences into "gpu.startupAdapterId", "gpu.startupSoftwareDecoding"
// and sets "gpu.preferencesFrozen". Without an application object it does nothing.
void freezeGpuPreferences();
// The frozen values (freezing first when needed); empty and false without an application.
GpuPreferences startupGpuPreferences();

GpuSelection chooseGpuAdapter(const QList<GpuAdapterInfo>& adapters, const QString& requestedId,
                              std::int64_t displayLuid);
// Sets the "gpu.active…" properties and writes the "GPU_SELECTED" line.
void publishActiveGpu(const GpuSelection& selection, bool softwareDecoding);
// Logs "GPU_ENV" and "GPU_ADAPTER #" lines, the first call of the process only.
void reportGpuEnvironment();

// One line per hardware adapter with its driver version, sorted; empty without an adapter list.
QString gpuSignature();
// Deletes the GStreamer registry file when the GPU signature changed since the last start
// (signature kept in registryFilePath + ".gpu"). True when the registry file was deleted.
// Called before GStreamer is initialised.
bool refreshGstRegistryOnGpuChange(const QString& registryFilePath);

// Operator text for a removed or reset device; logs it and remembers the first such text.
// Any thread.
QString reportGpuDeviceRemoved(std::uint32_t reason);
// Empty, or the GPU loss text once per run ("gpu.lossReported").
QString reportGpuLoss();

// Description, a space and the LUID text; "-" without an adapter or description.
QString adapterLabel(const plovis::platform::GpuAdapterDescription* adapter);
// "0x" + high part + low part, eight lower-case hexadecimal digits each.
QString gpuLuidText(std::int64_t luid);

// Tests only: forgets that the environment was reported and the first GPU failure text.
void resetGpuEnvironmentStateForTesting();
