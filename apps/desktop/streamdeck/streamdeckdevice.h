#pragma once

// The two interfaces under the Stream Deck controller: a Backend finds panels, a Device stands
// for one connected panel. Both live on the GUI thread and emit every signal there; their
// workers hand results over by queued calls. The HID implementation is in streamdeckhid.h.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>

namespace plovis::streamDeck {

// One listed panel.
struct DeviceInfo
{
    QString path; // the node a device opens, and the panel's identity from one list to the next
    quint16 vendorId = 0;
    quint16 productId = 0;
    int family = 0;
    QString modelName;
};

class Device;

class Backend : public QObject
{
    Q_OBJECT

public:
    Backend() = default;
    ~Backend() override = default;

    // Starts the enumeration thread (its first pass runs at once); nothing while running.
    virtual void start() = 0;
    // Stops it and waits for the pass under way, which still posts its list; nothing while stopped.
    virtual void stop() = 0;
    // A new, unopened device for a listed panel, or none.
    virtual std::unique_ptr<Device> createDevice(const DeviceInfo& info) = 0;

signals:
    // After every pass while running, 2 s apart, also when nothing changed.
    void devicesEnumerated(const QList<plovis::streamDeck::DeviceInfo>& devices, bool elgatoSoftwareRunning);
};

class Device : public QObject
{
    Q_OBJECT

public:
    Device(const DeviceInfo& info, QObject* parent) : QObject(parent), info_(info) {}
    ~Device() override = default;

    const DeviceInfo& info() const { return info_; }

    // Returns at once; the outcome arrives as opened or openFailed. Nothing after close.
    virtual void open() = 0;
    // The three setters return at once; only the newest value of each kind (and key) waits.
    virtual void setBrightness(int percent) = 0;
    virtual void setKeyImage(int key, const QByteArray& image) = 0;
    virtual void setLcdImage(const QByteArray& image, const QRect& rect) = 0;
    // Asks the device's threads to end without waiting for them, so that several devices can
    // wind down at once; close still has to follow. Nothing pending is sent after it.
    virtual void requestClose(bool resetDevice) { (void)resetDevice; }
    // Ends the threads (after the reset at close, when due) and closes the node; safe to repeat.
    // Signals posted before may still arrive until the object is destroyed.
    virtual void close(bool resetDevice) = 0;

signals:
    void opened();
    void openFailed(const QString& detail);
    void inputReport(const QByteArray& report);
    void disconnected(const QString& detail);

private:
    DeviceInfo info_;
};

} // namespace plovis::streamDeck

Q_DECLARE_METATYPE(plovis::streamDeck::DeviceInfo)
