#pragma once

// A simulated Stream Deck of one family on the simulated HID bus: it reassembles the image
// reports the program sends (keys and the extra display), decodes the images, counts resets and
// remembers the brightness, and builds the input reports its keys, dials and touch strip would
// send. Reports arrive on a device writer thread; every accessor locks, so tests read from any
// thread.

#include "platform/hid/simulatedhidbus.h"
#include "streamdeck/streamdeckmodels.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>

#include <mutex>

namespace plovis::streamDeck {

class SimulatedStreamDeck final : public platform::SimulatedHidNode
{
public:
    enum class ReportKind { Reset, Brightness, Blank, KeyImage, LcdImage, OtherFeature, OtherOutput };
    struct Received
    {
        ReportKind kind;
        int key = -1; // KeyImage: the key; every report of a series is one entry
        QByteArray bytes;
    };

    explicit SimulatedStreamDeck(int family);

    const StreamDeckFamily& family() const { return *family_; }
    // The node of this panel as the bus lists it, with the family's own report lengths.
    platform::SimulatedNodeSpec nodeSpec(const QString& path, std::shared_ptr<SimulatedStreamDeck> self) const;

    void outputReport(const QByteArray& report) override;
    void featureReport(const QByteArray& report) override;

    QList<Received> received() const;
    void clearReceived();
    // The last complete encoded image of a key (empty before one), and how many completed.
    QByteArray keyImageBytes(int key) const;
    int completedKeyImages(int key) const;
    QImage keyImage(int key) const;
    QByteArray lcdImageBytes() const;
    int resetCount() const;
    int brightness() const; // -1 before the first brightness report

    // Input reports as the panel sends them (report id first), sized as the family's.
    QByteArray keysReport(const QList<int>& pressedKeys) const; // touch key t is keyCount + t
    QByteArray dialTurnReport(int dial, int ticks) const;
    QByteArray dialPushReport(const QList<int>& pressedDials) const;
    QByteArray touchDragReport(int x, int y, int x2, int y2) const;

private:
    const StreamDeckFamily* family_;
    mutable std::mutex mutex_;
    QList<Received> received_;
    QMap<int, QByteArray> assembling_;
    QMap<int, QByteArray> keyImages_;
    QMap<int, int> completed_;
    QByteArray lcdAssembling_;
    QByteArray lcdImage_;
    int resets_ = 0;
    int brightness_ = -1;
};

} // namespace plovis::streamDeck
