#include "streamdeck/simulated/simulatedstreamdeck.h"

#include <algorithm>

namespace plovis::streamDeck {

namespace {

constexpr int kPlusFamily = 4;

int u16At(const QByteArray& report, int index)
{
    if (index + 1 >= report.size())
        return 0;
    return quint8(report.at(index)) | (quint8(report.at(index + 1)) << 8);
}

void putU16(QByteArray& report, int index, int value)
{
    report[index] = char(value & 0xFF);
    report[index + 1] = char((value >> 8) & 0xFF);
}

// Appends one chunk; a page 0 starts the image again. True with the whole image on the last page.
bool assemble(QByteArray& buffer, int page, const QByteArray& chunk, bool last, QByteArray& complete)
{
    if (page == 0)
        buffer.clear();
    buffer.append(chunk);
    if (!last)
        return false;
    complete = buffer;
    buffer.clear();
    return true;
}

} // namespace

SimulatedStreamDeck::SimulatedStreamDeck(int family) : family_(&streamDeckFamily(family)) {}

platform::SimulatedNodeSpec SimulatedStreamDeck::nodeSpec(const QString& path,
                                                          std::shared_ptr<SimulatedStreamDeck> self) const
{
    quint16 productId = 0;
    for (const StreamDeckModel& model : streamDeckModelTable()) {
        if (model.family == family_->number) {
            productId = model.productId;
            break;
        }
    }
    return {path, kStreamDeckVendorId, productId,
            // Every family declares 512-byte input reports; images and features use the family's lengths.
            {quint16(512), quint16(family_->outputReportLength),
             quint16(family_->featureReportLength)},
            std::move(self)};
}

void SimulatedStreamDeck::outputReport(const QByteArray& report)
{
    std::lock_guard lock(mutex_);
    Received entry{ReportKind::OtherOutput, -1, report};
    const int command = report.size() > 1 ? quint8(report.at(1)) : -1;
    const bool generation0 = family_->protocolGeneration == 0;
    if (report.size() > 1 && std::all_of(report.begin() + 1, report.end(), [](char c) { return c == 0; })) {
        entry.kind = ReportKind::Blank;
    } else if (generation0 && command == 0x01 && report.size() >= family_->imageHeaderLength) {
        entry.kind = ReportKind::KeyImage;
        entry.key = quint8(report.at(5)) - 1;
        QByteArray complete;
        if (assemble(assembling_[entry.key], quint8(report.at(2)), report.mid(family_->imageHeaderLength),
                     report.at(4) != 0, complete)) {
            // The older reports carry no chunk length: the bitmap's own size ends the padding.
            if (complete.startsWith("BM") && complete.size() >= 6) {
                const quint32 fileSize = quint32(quint8(complete.at(2))) | quint32(quint8(complete.at(3))) << 8
                    | quint32(quint8(complete.at(4))) << 16 | quint32(quint8(complete.at(5))) << 24;
                if (fileSize <= quint32(complete.size()))
                    complete.truncate(qsizetype(fileSize));
            }
            keyImages_[entry.key] = complete;
            ++completed_[entry.key];
        }
    } else if (!generation0 && command == 0x07 && report.size() >= 8) {
        entry.kind = ReportKind::KeyImage;
        entry.key = quint8(report.at(2));
        QByteArray complete;
        if (assemble(assembling_[entry.key], u16At(report, 6), report.mid(8, u16At(report, 4)), report.at(3) != 0,
                     complete)) {
            keyImages_[entry.key] = complete;
            ++completed_[entry.key];
        }
    } else if ((command == 0x0B || command == 0x0C) && !family_->lcdSize.isEmpty()) {
        entry.kind = ReportKind::LcdImage;
        const bool plus = family_->number == kPlusFamily;
        const int header = plus ? 16 : 8;
        const int page = plus ? u16At(report, 11) : u16At(report, 6);
        const int length = plus ? u16At(report, 13) : u16At(report, 4);
        const bool last = (plus ? report.at(10) : report.at(3)) != 0;
        QByteArray complete;
        if (assemble(lcdAssembling_, page, report.mid(header, length), last, complete))
            lcdImage_ = complete;
    }
    received_.append(entry);
}

void SimulatedStreamDeck::featureReport(const QByteArray& report)
{
    std::lock_guard lock(mutex_);
    Received entry{ReportKind::OtherFeature, -1, report};
    const int a = report.size() > 0 ? quint8(report.at(0)) : -1;
    const int b = report.size() > 1 ? quint8(report.at(1)) : -1;
    if ((a == 0x03 && b == 0x02) || (a == 0x0B && b == 0x63)) {
        entry.kind = ReportKind::Reset;
        ++resets_;
    } else if (a == 0x03 && b == 0x08 && report.size() > 2) {
        entry.kind = ReportKind::Brightness;
        brightness_ = quint8(report.at(2));
    } else if (a == 0x05 && b == 0x55 && report.size() > 5) {
        entry.kind = ReportKind::Brightness;
        brightness_ = quint8(report.at(5));
    }
    received_.append(entry);
}

QList<SimulatedStreamDeck::Received> SimulatedStreamDeck::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

void SimulatedStreamDeck::clearReceived()
{
    std::lock_guard lock(mutex_);
    received_.clear();
}

QByteArray SimulatedStreamDeck::keyImageBytes(int key) const
{
    std::lock_guard lock(mutex_);
    return keyImages_.value(key);
}

int SimulatedStreamDeck::completedKeyImages(int key) const
{
    std::lock_guard lock(mutex_);
    return completed_.value(key);
}

QImage SimulatedStreamDeck::keyImage(int key) const
{
    return QImage::fromData(keyImageBytes(key));
}

QByteArray SimulatedStreamDeck::lcdImageBytes() const
{
    std::lock_guard lock(mutex_);
    return lcdImage_;
}

int SimulatedStreamDeck::resetCount() const
{
    std::lock_guard lock(mutex_);
    return resets_;
}

int SimulatedStreamDeck::brightness() const
{
    std::lock_guard lock(mutex_);
    return brightness_;
}

QByteArray SimulatedStreamDeck::keysReport(const QList<int>& pressedKeys) const
{
    const bool plus = family_->number == kPlusFamily;
    const int offset = plus ? 4 : family_->keyStateOffset;
    const int count = family_->keyCount + (plus ? 0 : family_->touchKeyCount);
    QByteArray report(std::max(family_->inputReportLength, offset + count), '\0');
    report[0] = 0x01;
    for (int key : pressedKeys) {
        if (key >= 0 && key < count)
            report[offset + key] = 1;
    }
    return report;
}

QByteArray SimulatedStreamDeck::dialTurnReport(int dial, int ticks) const
{
    QByteArray report(std::max(family_->inputReportLength, 5 + family_->dialCount), '\0');
    report[0] = 0x01;
    report[1] = 0x03;
    report[4] = 0x01;
    if (dial >= 0 && dial < family_->dialCount)
        report[5 + dial] = char(qint8(std::clamp(ticks, -128, 127)));
    return report;
}

QByteArray SimulatedStreamDeck::dialPushReport(const QList<int>& pressedDials) const
{
    QByteArray report(std::max(family_->inputReportLength, 5 + family_->dialCount), '\0');
    report[0] = 0x01;
    report[1] = 0x03;
    for (int dial : pressedDials) {
        if (dial >= 0 && dial < family_->dialCount)
            report[5 + dial] = 1;
    }
    return report;
}

QByteArray SimulatedStreamDeck::touchDragReport(int x, int y, int x2, int y2) const
{
    QByteArray report(std::max(family_->inputReportLength, 14), '\0');
    report[0] = 0x01;
    report[1] = 0x02;
    report[4] = 0x03;
    putU16(report, 6, x);
    putU16(report, 8, y);
    putU16(report, 10, x2);
    putU16(report, 12, y2);
    return report;
}

} // namespace plovis::streamDeck
