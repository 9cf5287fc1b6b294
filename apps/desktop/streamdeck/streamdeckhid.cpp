#include "streamdeck/streamdeckhid.h"

#include "platform/hid/hidsocket.h"
#include "platform/hid/hidtransport.h"
#include "streamdeck/streamdeckmodels.h"
#include "streamdeck/streamdeckreports.h"

#include <QMetaObject>
#include <QtGlobal>

#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

namespace plovis::streamDeck {

namespace {

using platform::HidConnection;
using platform::HidOpenResult;
using platform::HidTransport;

constexpr auto kEnumerationPeriod = std::chrono::seconds(2);
// Input reports waiting for the GUI thread per device; beyond it the oldest go.
constexpr std::size_t kPendingReportLimit = 64;

std::atomic<bool> failNextThreadStart{false};
std::atomic<bool> oversizeReportWarned{false};

// Thread starts may fail (no memory, a thread limit); the caller turns that into an open failure.
std::optional<QString> startThread(std::thread& thread, std::function<void()> body)
{
    if (failNextThreadStart.exchange(false))
        return platform::systemErrorText(EAGAIN);
    try {
        thread = std::thread(std::move(body));
    } catch (const std::system_error& failure) {
        return platform::systemErrorText(failure.code().value());
    }
    return std::nullopt;
}

class SteadyEnumerationClock final : public EnumerationClock
{
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    bool waitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& wake,
                   std::chrono::steady_clock::time_point deadline, const std::function<bool()>& stop) override
    {
        return wake.wait_until(lock, deadline, stop);
    }
};

class HidDevice final : public Device
{
public:
    HidDevice(const DeviceInfo& info, std::shared_ptr<HidTransport> transport)
        : Device(info, nullptr), transport_(std::move(transport))
    {
    }
    ~HidDevice() override { close(false); }

    void open() override
    {
        if (openStarted_ || stopRequested_ || closed_)
            return;
        openStarted_ = true;
        if (const std::optional<QString> error = startThread(readerThread_, [this] { readerMain(); })) {
            const QString detail = *error;
            QMetaObject::invokeMethod(this, [this, detail] { emit openFailed(detail); }, Qt::QueuedConnection);
        }
    }

    void setBrightness(int percent) override
    {
        std::lock_guard lock(mutex_);
        pendingBrightness_ = percent;
        wake_.notify_one();
    }

    void setKeyImage(int key, const QByteArray& image) override
    {
        std::lock_guard lock(mutex_);
        pendingKeyImages_[key] = image;
        wake_.notify_one();
    }

    void setLcdImage(const QByteArray& image, const QRect& rect) override
    {
        std::lock_guard lock(mutex_);
        pendingLcdImage_ = image;
        pendingLcdRect_ = rect;
        wake_.notify_one();
    }

    void requestClose(bool resetDevice) override
    {
        if (closed_ || stopRequested_)
            return;
        stopRequested_ = true;
        std::lock_guard lock(mutex_);
        resetOnClose_ = resetDevice;
        stopping_ = true;
        pendingKeyImages_.clear();
        pendingLcdImage_.reset();
        if (connection_)
            connection_->stop();
        wake_.notify_all();
    }

    void close(bool resetDevice) override
    {
        if (closed_)
            return;
        if (!stopRequested_)
            requestClose(resetDevice);
        closed_ = true;
        if (readerThread_.joinable())
            readerThread_.join();
        if (writerThread_.joinable())
            writerThread_.join();
        connection_.reset();
    }

private:
    void post(std::function<void(HidDevice*)> emitter)
    {
        QMetaObject::invokeMethod(this, [this, emitter = std::move(emitter)] { emitter(this); }, Qt::QueuedConnection);
    }

    void readerMain()
    {
        HidOpenResult result = transport_->open(info().path, info().vendorId, info().productId);
        if (result.status == HidOpenResult::Status::Opened) {
            const platform::HidReportLengths lengths = result.connection->lengths();
            if (lengths.input == 0 || lengths.output == 0)
                result.status = HidOpenResult::Status::CapabilitiesUnavailable;
        }
        if (result.status != HidOpenResult::Status::Opened) {
            const QString detail = result.status == HidOpenResult::Status::CapabilitiesUnavailable
                ? QStringLiteral("HID capabilities unavailable")
                : result.error;
            {
                // The node stays open until close, as a node without usable lengths would.
                std::lock_guard lock(mutex_);
                connection_ = std::move(result.connection);
            }
            post([detail](HidDevice* device) { emit device->openFailed(detail); });
            return;
        }
        {
            std::lock_guard lock(mutex_);
            connection_ = std::move(result.connection);
            lengths_ = connection_->lengths();
            if (stopping_)
                connection_->stop();
        }
        qInfo("STREAMDECK opened %s input=%d output=%d feature=%d", qUtf8Printable(info().modelName),
              int(lengths_.input), int(lengths_.output), int(lengths_.feature));
        if (const std::optional<QString> error = startThread(writerThread_, [this] { writerMain(); })) {
            const QString detail = *error;
            post([detail](HidDevice* device) { emit device->openFailed(detail); });
            return;
        }
        post([](HidDevice* device) { emit device->opened(); });
        readInputReports();
    }

    // Key reports carry the whole key state, so one that changes nothing (a panel repeating its
    // state, or a hostile flood) is dropped here; the rest wait in a bounded queue that the GUI
    // thread takes whole, with one hand-over posted at a time. When the GUI falls behind, the
    // oldest reports go: the newest state still arrives.
    void queueInputReport(const QByteArray& report, StreamDeckInputState& filter)
    {
        if (decodeStreamDeckInput(filter, report).isEmpty())
            return;
        bool postNow = false;
        {
            std::lock_guard lock(mutex_);
            pendingReports_.push_back(report);
            while (pendingReports_.size() > kPendingReportLimit) {
                pendingReports_.pop_front();
                ++droppedReports_;
            }
            postNow = !reportsPosted_;
            reportsPosted_ = true;
        }
        if (postNow)
            post([](HidDevice* device) { device->deliverInputReports(); });
    }

    // GUI thread.
    void deliverInputReports()
    {
        std::deque<QByteArray> reports;
        std::uint64_t dropped = 0;
        {
            std::lock_guard lock(mutex_);
            reports.swap(pendingReports_);
            reportsPosted_ = false;
            dropped = droppedReports_;
        }
        if (dropped != reportedDrops_) {
            qWarning("STREAMDECK %s: %llu input reports dropped in all, the GUI could not keep up",
                     qUtf8Printable(info().modelName), static_cast<unsigned long long>(dropped));
            reportedDrops_ = dropped;
        }
        for (const QByteArray& report : reports) {
            if (closed_ || stopRequested_)
                return;
            emit inputReport(report);
        }
    }

    void readInputReports()
    {
        StreamDeckInputState filter(streamDeckFamily(info().family));
        for (;;) {
            QByteArray report;
            QString error;
            switch (connection_->read(report, error)) {
            case HidConnection::ReadStatus::Report:
                if (!report.isEmpty())
                    queueInputReport(report, filter);
                continue;
            case HidConnection::ReadStatus::Stopped:
                return;
            case HidConnection::ReadStatus::Failed: {
                post([error](HidDevice* device) { emit device->disconnected(error); });
                std::lock_guard lock(mutex_);
                readerGone_ = true;
                wake_.notify_all();
                return;
            }
            }
        }
    }

    bool stopSeen()
    {
        std::lock_guard lock(mutex_);
        return stopping_ || readerGone_;
    }

    // The report fitted to the device's feature length. A cut that would drop a non-zero byte is
    // refused: the device would get a different command than the one built.
    bool sendFeatureReport(const QByteArray& report, QString& error)
    {
        if (lengths_.feature == 0) {
            error = QStringLiteral("the device declares no feature report");
            return false;
        }
        QByteArray fitted = report;
        if (fitted.size() > lengths_.feature) {
            for (qsizetype i = lengths_.feature; i < fitted.size(); ++i) {
                if (fitted.at(i) != 0) {
                    error = QStringLiteral("feature report longer than the device report: %1 > %2")
                                .arg(fitted.size())
                                .arg(lengths_.feature);
                    return false;
                }
            }
        }
        fitted.resize(lengths_.feature, '\0');
        return connection_->sendFeature(fitted, error);
    }

    bool writeOutputReport(const QByteArray& report)
    {
        if (report.size() > lengths_.output) {
            if (!oversizeReportWarned.exchange(true))
                qWarning("STREAMDECK output report larger than the device report: %lld > %d",
                         qlonglong(report.size()), int(lengths_.output));
            return false;
        }
        QByteArray padded = report;
        padded.resize(lengths_.output, '\0');
        switch (connection_->write(padded)) {
        case HidConnection::WriteStatus::Written:
            return true;
        case HidConnection::WriteStatus::TimedOut:
            writesHealthy_ = false;
            qWarning("STREAMDECK write timed out");
            return false;
        case HidConnection::WriteStatus::Failed:
        case HidConnection::WriteStatus::Stopped:
            return false;
        }
        return false;
    }

    void writeReports(const QList<QByteArray>& reports)
    {
        for (const QByteArray& report : reports) {
            if (!writeOutputReport(report))
                return;
        }
    }

    void writerMain()
    {
        const StreamDeckFamily& family = streamDeckFamily(info().family);
        QString error;
        if (!sendFeatureReport(buildResetFeatureReport(family), error))
            qWarning("STREAMDECK reset failed: %s", qUtf8Printable(error));
        writeOutputReport(buildBlankOutputReport(family));
        for (;;) {
            std::optional<int> brightness;
            std::map<int, QByteArray> keyImages;
            std::optional<QByteArray> lcdImage;
            QRect lcdRect;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] {
                    return stopping_ || readerGone_ || pendingBrightness_ || !pendingKeyImages_.empty()
                        || pendingLcdImage_;
                });
                if (stopping_ || readerGone_)
                    break;
                brightness.swap(pendingBrightness_);
                keyImages.swap(pendingKeyImages_);
                lcdImage.swap(pendingLcdImage_);
                lcdRect = pendingLcdRect_;
            }
            if (brightness && !sendFeatureReport(buildBrightnessFeatureReport(family, *brightness), error))
                qWarning("STREAMDECK brightness failed: %s", qUtf8Printable(error));
            bool stopped = false;
            for (const auto& [key, image] : keyImages) {
                writeReports(buildKeyImageReports(family, key, image));
                if ((stopped = stopSeen()))
                    break;
            }
            if (lcdImage && !stopped && !stopSeen())
                writeReports(buildLcdImageReports(family, *lcdImage, lcdRect));
        }
        bool resetDue = false;
        {
            std::lock_guard lock(mutex_);
            resetDue = resetOnClose_ && !readerGone_ && writesHealthy_;
        }
        if (resetDue && !sendFeatureReport(buildResetFeatureReport(family), error))
            qWarning("STREAMDECK reset at close failed: %s", qUtf8Printable(error));
    }

    std::shared_ptr<HidTransport> transport_;
    std::thread readerThread_;
    std::thread writerThread_; // started by the reader thread; settled once that is joined
    platform::HidReportLengths lengths_; // set by the reader before the writer starts
    bool openStarted_ = false;           // GUI thread
    bool stopRequested_ = false;         // GUI thread
    bool closed_ = false;                // GUI thread
    std::atomic<bool> writesHealthy_{true};

    std::mutex mutex_; // never held during I/O
    std::condition_variable wake_;
    std::unique_ptr<HidConnection> connection_;
    bool stopping_ = false;
    bool readerGone_ = false;
    bool resetOnClose_ = false;
    std::optional<int> pendingBrightness_;
    std::map<int, QByteArray> pendingKeyImages_;
    std::optional<QByteArray> pendingLcdImage_;
    QRect pendingLcdRect_;
    std::deque<QByteArray> pendingReports_;
    bool reportsPosted_ = false;
    std::uint64_t droppedReports_ = 0;
    std::uint64_t reportedDrops_ = 0; // GUI thread
};

class HidBackend final : public Backend
{
public:
    HidBackend(std::shared_ptr<HidTransport> transport, std::shared_ptr<EnumerationClock> clock)
        : transport_(std::move(transport)), clock_(clock ? std::move(clock) : std::make_shared<SteadyEnumerationClock>())
    {
        qRegisterMetaType<plovis::streamDeck::DeviceInfo>();
        qRegisterMetaType<QList<plovis::streamDeck::DeviceInfo>>();
    }
    ~HidBackend() override { stop(); }

    void start() override
    {
        if (enumerationThread_.joinable())
            return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = false;
        }
        if (const std::optional<QString> error = startThread(enumerationThread_, [this] { enumerationLoop(); }))
            qWarning("STREAMDECK enumeration could not start: %s", qUtf8Printable(*error));
    }

    void stop() override
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            wake_.notify_all();
        }
        if (enumerationThread_.joinable())
            enumerationThread_.join();
    }

    std::unique_ptr<Device> createDevice(const DeviceInfo& info) override
    {
        return std::make_unique<HidDevice>(info, transport_);
    }

private:
    void enumerationLoop()
    {
        for (;;) {
            const QList<DeviceInfo> devices = enumerateStreamDeckDevices(*transport_);
            const bool running = transport_->isVendorSoftwareRunning();
            QMetaObject::invokeMethod(
                this, [this, devices, running] { emit devicesEnumerated(devices, running); }, Qt::QueuedConnection);
            std::unique_lock lock(mutex_);
            const auto deadline = clock_->now() + kEnumerationPeriod;
            if (stopping_ || clock_->waitUntil(lock, wake_, deadline, [this] { return stopping_; }))
                return;
        }
    }

    std::shared_ptr<HidTransport> transport_;
    std::shared_ptr<EnumerationClock> clock_;
    std::thread enumerationThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

} // namespace

QList<DeviceInfo> enumerateStreamDeckDevices(HidTransport& transport)
{
    QList<DeviceInfo> devices;
    for (const platform::HidNodeInfo& node : transport.enumerate()) {
        const std::optional<StreamDeckModel> model = findStreamDeckModel(node.vendorId, node.productId);
        if (!model)
            continue;
        devices.append(DeviceInfo{node.path, node.vendorId, node.productId, model->family,
                                  QString::fromLatin1(model->name)});
    }
    return devices;
}

bool isElgatoSoftwareRunning()
{
    return platform::isProcessRunning(QStringLiteral("/proc"), QStringLiteral("StreamDeck.exe"));
}

std::unique_ptr<Backend> createHidBackend(std::shared_ptr<HidTransport> transport,
                                          std::shared_ptr<EnumerationClock> clock)
{
    return std::make_unique<HidBackend>(std::move(transport), std::move(clock));
}

std::unique_ptr<Backend> createHidBackend()
{
    const QString socketPath = qEnvironmentVariable(platform::kHidSocketEnvironmentVariable);
    if (!socketPath.isEmpty())
        return createHidBackend(platform::createSocketHidTransport(socketPath));
    return createHidBackend(platform::createHidrawTransport());
}

void failNextDeviceThreadStartForTests()
{
    failNextThreadStart = true;
}

} // namespace plovis::streamDeck
