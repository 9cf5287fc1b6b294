// Adapters and displays on Linux: the built-in CPU compositor first, then the DRM cards of
// /sys/class/drm for information; monitors from QScreen. A simulation file named by
// "ORVANE_GPU_SIMULATION" replaces the adapter list for tests.

#include "platform/gpu/gpu.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

#include <sys/utsname.h>

#include <cmath>

namespace plovis::platform {

namespace {

// A larger simulation file is refused before it is read.
constexpr qint64 kMaxSimulationBytes = 1 << 20;
constexpr qint64 kMaxSysfsBytes = 4096;

// Missing, unreadable and blank files all give an empty string, so callers test only for that. The
// trim drops the newline that sysfs puts after a value.
QString readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(kMaxSysfsBytes)).trimmed();
}

// A text that is not hexadecimal gives 0, so an absent sysfs attribute leaves its id at 0 and does
// not drop the adapter.
std::uint32_t parseHex(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);  // accepts a leading "0x"
    return ok ? value : 0;
}

// Up to four numbers of a version text such as "6.1.0-13-amd64".
std::optional<std::array<std::uint16_t, 4>> parseVersion(const QString& text)
{
    static const QRegularExpression numbers(QStringLiteral("\\d+"));
    std::array<std::uint16_t, 4> parts{0, 0, 0, 0};
    int count = 0;
    // The example above gives 6, 1, 0, 13; the 64 of amd64 would be a fifth number, and the count
    // ends the loop before it. Fewer numbers leave zeros behind them: "550.54" gives 550, 54, 0,
    // 0.
    for (auto it = numbers.globalMatch(text); it.hasNext() && count < 4;) {
        const uint value = it.next().captured().toUInt();
        // Clamped because plain narrowing would wrap 65537 to 1.
        parts[std::size_t(count++)] = std::uint16_t(std::min<uint>(value, 0xffff));
    }
    if (count == 0)
        return std::nullopt;
    return parts;
}

QList<GpuOutputDescription> screenOutputs()
{
    QList<GpuOutputDescription> outputs;
    // Screens exist only under a GUI application; a process with a plain QCoreApplication, or with
    // none yet, gets an empty list.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return outputs;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        GpuOutputDescription output;
        output.deviceName = screen->name();
        output.left = geometry.left();
        output.top = geometry.top();
        // Right and bottom are exclusive: a screen at 1920 with a width of 2560 ends at 4480,
        // where QRect::right() would say 4479.
        output.right = geometry.left() + geometry.width();
        output.bottom = geometry.top() + geometry.height();
        // The QScreen address is the monitor's identity. displayForWindow gives the same value for
        // the same screen, so callers can match the two; it means nothing once the QScreen is
        // gone.
        output.monitor = reinterpret_cast<quintptr>(screen);
        outputs.append(output);
    }
    return outputs;
}

QList<GpuAdapterDescription> drmAdapters()
{
    QList<GpuAdapterDescription> adapters;
    const QDir drm(QStringLiteral("/sys/class/drm"));
    // The anchors keep out connector entries such as card0-HDMI-A-1 and render nodes such as
    // renderD128.
    static const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    QList<int> cards;
    for (const QString& entry : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const auto match = cardName.match(entry);
        if (match.hasMatch())
            cards.append(match.captured(1).toInt());
    }
    // Sorted as numbers, since by name card10 would come before card2.
    std::sort(cards.begin(), cards.end());
    utsname uts{};
    const QString kernel = uname(&uts) == 0 ? QString::fromLocal8Bit(uts.release) : QString();
    for (int card : cards) {
        const QString device = drm.filePath(QStringLiteral("card%1/device").arg(card));
        const QString vendor = readSmallFile(device + QStringLiteral("/vendor"));
        if (vendor.isEmpty())
            continue;  // not a PCI device
        GpuAdapterDescription adapter;
        adapter.vendorId = parseHex(vendor);
        adapter.deviceId = parseHex(readSmallFile(device + QStringLiteral("/device")));
        // Subsystem device in the upper half, subsystem vendor in the lower: 0x1234 and 0x5678
        // give 0x12345678.
        adapter.subSysId = (parseHex(readSmallFile(device + QStringLiteral("/subsystem_device"))) << 16)
            | parseHex(readSmallFile(device + QStringLiteral("/subsystem_vendor")));
        adapter.revision = parseHex(readSmallFile(device + QStringLiteral("/revision")));
        // The driver entry is a link whose last path component names the driver. With no driver
        // bound there is no link, and the name stays empty.
        const QString driver = QFileInfo(QFileInfo(device + QStringLiteral("/driver")).symLinkTarget()).fileName();
        adapter.description = QStringLiteral("DRM card%1 (%2)").arg(card).arg(driver.isEmpty() ? QStringLiteral("no driver") : driver);
        // Each card gets a LUID of its own above the compositor's.
        adapter.luid = (std::int64_t(0x10000) << 32) | std::int64_t(card);
        const QString moduleVersion = readSmallFile(QStringLiteral("/sys/module/%1/version").arg(driver));
        // Many modules have no version file; the kernel release then stands in, as it does for a
        // card without a driver. If uname failed too, the version stays unset.
        adapter.driverVersion = parseVersion(moduleVersion.isEmpty() ? kernel : moduleVersion);
        adapter.software = driver == QLatin1String("vgem") || driver == QLatin1String("vkms")
            || driver == QLatin1String("simpledrm");
        adapters.append(adapter);
    }
    return adapters;
}

std::optional<std::uint64_t> jsonNumber(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Doubles hold every whole number up to 2^53, about 9.007e15, so within this limit none is
        // rounded; larger values have to be written as strings. The test must come before the
        // cast, which is undefined for values out of range. A fraction is dropped: 3.7 gives 3.
        if (!std::isfinite(number) || number < 0 || number > 9.0e15)
            return std::nullopt;
        return std::uint64_t(number);
    }
    if (value.isString()) {
        bool ok = false;
        const QString text = value.toString();
        // "10" is ten and "0x10" is sixteen. Stray characters after the digits clear ok, and the
        // value is refused.
        const qulonglong number = text.startsWith(QLatin1String("0x")) ? text.mid(2).toULongLong(&ok, 16)
                                                                      : text.toULongLong(&ok, 10);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// Numbers are strict: a bad one returns false with *error set and the adapter not yet touched.
// Texts, flags and outputs are lenient and take defaults when absent or of the wrong type.
bool parseSimulatedAdapter(const QJsonObject& object, GpuAdapterDescription* adapter, QString* error)
{
    auto number = [&](const char* key, std::uint64_t limit, std::uint64_t fallback) -> std::optional<std::uint64_t> {
        const QJsonValue value = object.value(QLatin1String(key));
        // Only an absent key takes the fallback; an explicit null goes on to jsonNumber and is
        // refused.
        if (value.isUndefined())
            return fallback;
        const auto parsed = jsonNumber(value);
        if (!parsed || *parsed > limit) {
            *error = QStringLiteral("bad value for \"%1\"").arg(QLatin1String(key));
            return std::nullopt;
        }
        return parsed;
    };
    // All of them are read before the test, so with several bad values *error names the last. The
    // limits also keep the casts below lossless: a subSysId of 4294967296 is refused rather than
    // wrapping to 0.
    const auto vendor = number("vendorId", 0xffff, 0), device = number("deviceId", 0xffff, 0),
               subSys = number("subSysId", 0xffffffffu, 0), revision = number("revision", 0xff, 0),
               luid = number("luid", std::uint64_t(INT64_MAX), 0),
               dedicated = number("dedicatedVideoMemory", UINT64_MAX, 0),
               shared = number("sharedSystemMemory", UINT64_MAX, 0);
    if (!vendor || !device || !subSys || !revision || !luid || !dedicated || !shared)
        return false;
    adapter->vendorId = std::uint32_t(*vendor);
    adapter->deviceId = std::uint32_t(*device);
    adapter->subSysId = std::uint32_t(*subSys);
    adapter->revision = std::uint32_t(*revision);
    adapter->luid = std::int64_t(*luid);
    adapter->dedicatedVideoMemory = *dedicated;
    adapter->sharedSystemMemory = *shared;
    adapter->description = object.value(QLatin1String("description")).toString();
    adapter->descriptionReadable = !object.value(QLatin1String("descriptionUnreadable")).toBool();
    adapter->software = object.value(QLatin1String("software")).toBool();
    const QJsonValue driver = object.value(QLatin1String("driverVersion"));
    if (driver.isString())
        adapter->driverVersion = parseVersion(driver.toString());
    for (const QJsonValue& entry : object.value(QLatin1String("outputs")).toArray()) {
        const QJsonObject out = entry.toObject();
        GpuOutputDescription output;
        output.deviceName = out.value(QLatin1String("deviceName")).toString();
        // Edges may be negative, for a monitor left of or above the primary one, which jsonNumber
        // would refuse. A missing edge becomes 0.
        output.left = out.value(QLatin1String("left")).toInt();
        output.top = out.value(QLatin1String("top")).toInt();
        output.right = out.value(QLatin1String("right")).toInt();
        output.bottom = out.value(QLatin1String("bottom")).toInt();
        output.descriptionReadable = !out.value(QLatin1String("descriptionUnreadable")).toBool();
        output.monitor = quintptr(out.value(QLatin1String("monitor")).toInteger());
        adapter->outputs.append(output);
    }
    return true;
}

class LinuxGpuSystem final : public GpuSystem
{
public:
    std::optional<QList<GpuAdapterDescription>> enumerateAdapters() override
    {
        // Read at each call, so the variable may change between calls. When the simulation file
        // fails, the result is nullopt; the machine's real adapters never take its place.
        const QString simulation = qEnvironmentVariable("ORVANE_GPU_SIMULATION");
        if (!simulation.isEmpty())
            return readSimulatedAdapters(simulation);
        QList<GpuAdapterDescription> adapters{cpuCompositorAdapter()};
        adapters += drmAdapters();
        return adapters;
    }

    std::optional<int> adapterByPreference(GpuPreference) override
    {
        return std::nullopt;  // no ranking of adapters by power on Linux
    }

    std::optional<GpuWindowDisplay> displayForWindow(quintptr window) override
    {
        if (!window || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return std::nullopt;
        for (QWindow* candidate : QGuiApplication::allWindows()) {
            // winId() would create a platform window for a QWindow that has none, so handle() is
            // tested first and the search changes nothing.
            if (!candidate->handle() || candidate->winId() != WId(window))
                continue;
            QScreen* screen = candidate->screen();
            if (!screen)
                return std::nullopt;
            return GpuWindowDisplay{reinterpret_cast<quintptr>(screen), screen->name()};
        }
        return std::nullopt;
    }

    bool refreshRate(const QString& deviceName, std::uint32_t* numerator, std::uint32_t* denominator) override
    {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return false;
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen->name().compare(deviceName, Qt::CaseInsensitive) != 0)
                continue;
            const double hz = screen->refreshRate();
            // The upper bound keeps hz * 1000 within 10000000, which fits 32 bits. On false the
            // caller's numerator and denominator are left untouched.
            if (!std::isfinite(hz) || hz <= 0 || hz > 10000)
                return false;
            const double whole = std::round(hz);
            // A nearly whole rate becomes n/1, so 60.0004 gives 60/1. Others are kept to a
            // thousandth and not reduced: 59.94 gives 59940/1000.
            if (std::abs(hz - whole) < 1e-3) {
                *numerator = std::uint32_t(whole);
                *denominator = 1;
            } else {
                *numerator = std::uint32_t(std::round(hz * 1000));
                *denominator = 1000;
            }
            return true;
        }
        return false;
    }
};

LinuxGpuSystem& linuxSystem()
{
    static LinuxGpuSystem system;
    return system;
}

// Null selects the Linux system. Atomic so that one thread can install a system while others ask
// for it.
std::atomic<GpuSystem*> installedSystem{nullptr};

} // namespace

// Built anew at each call, so the outputs are the screens of that moment.
GpuAdapterDescription cpuCompositorAdapter()
{
    GpuAdapterDescription adapter;
    adapter.description = QString::fromLatin1(kCpuCompositorName);
    adapter.luid = kCpuCompositorLuid;
    adapter.driverVersion = std::array<std::uint16_t, 4>{1, 0, 0, 0};
    adapter.outputs = screenOutputs();
    return adapter;
}

GpuSystem& gpuSystem()
{
    // Loaded once: with a second load after the test, a concurrent setGpuSystem(nullptr) could
    // lead to a null dereference.
    GpuSystem* system = installedSystem.load();
    return system ? *system : linuxSystem();
}

// The system is borrowed, so it must outlive its installation and every reference taken from
// gpuSystem. Null brings back the Linux system.
void setGpuSystem(GpuSystem* system)
{
    installedSystem.store(system);
}

std::optional<QList<GpuAdapterDescription>> readSimulatedAdapters(const QString& path, QString* error)
{
    QString ignored;
    // Always bound to a real string, so a reason can be written below without testing for null.
    QString& why = error ? *error : ignored;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return std::nullopt;
    }
    if (file.size() > kMaxSimulationBytes) {
        why = QStringLiteral("simulation file too large");
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        why = parseError.errorString();
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    // Plays a system whose list cannot be read, which gives nullopt; an empty list would mean that
    // there are no adapters.
    if (root.value(QLatin1String("factoryUnavailable")).toBool()) {
        why = QStringLiteral("adapter list unavailable");
        return std::nullopt;
    }
    QList<GpuAdapterDescription> adapters;
    if (root.value(QLatin1String("includeCpuCompositor")).toBool())
        adapters.append(cpuCompositorAdapter());
    for (const QJsonValue& entry : root.value(QLatin1String("adapters")).toArray()) {
        const QJsonObject object = entry.toObject();
        // Tested before parsing, so a removed entry may hold bad numbers without failing the file.
        if (object.value(QLatin1String("removed")).toBool())
            continue;
        GpuAdapterDescription adapter;
        // One bad adapter fails the whole file, and those parsed before it are dropped.
        if (!parseSimulatedAdapter(object, &adapter, &why))
            return std::nullopt;
        adapters.append(adapter);
    }
    return adapters;
}

} // namespace plovis::platform
