/*
 * Translates between panel bytes and program values in both directions. Input reports are compared
 * with the held state in StreamDeckInputState, which the decoder updates, so that a key or dial
 * press gives an event only when it changes. Encoded images are cut by chunkImage into
 * fixed-length reports, with a small callback writing the header each layout needs. Reset and
 * brightness reports have one layout for protocol generation 0 and another for the rest.
 */
#include "streamdeck/streamdeckreports.h"

#include <algorithm>

namespace {

constexpr char kInputReportId = 0x01;
constexpr char kOutputReportId = 0x02;
// Must equal the number of the "plus" row in the family table; it selects the input layout and the
// display header.
constexpr int kPlusFamily = 4;

// A byte past the end reads as 0, so the fixed offsets used below need no length check of their
// own.
quint8 byteAt(const QByteArray& report, qsizetype index)
{
    return index < report.size() ? static_cast<quint8>(report.at(index)) : 0;
}

// Little-endian: bytes 0x90, 0x01 give 0x0190 = 400.
int u16At(const QByteArray& report, qsizetype index)
{
    return byteAt(report, index) | (byteAt(report, index + 1) << 8);
}

// Little-endian, upper bits dropped: 1016 (0x03F8) is stored as F8 03.
void putU16(QByteArray& report, int index, int value)
{
    report[index] = static_cast<char>(value & 0xFF);
    report[index + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void decodeKeys(QByteArray& states, const QByteArray& report, int offset, int count,
                QList<StreamDeckEvent>& events)
{
    // A short report is dropped whole, so keys it does not reach are not taken as released. Offset
    // 4 with 15 keys needs 19 bytes.
    if (report.size() < qsizetype(offset) + count)
        return;
    for (int i = 0; i < count && i < states.size(); ++i) {
        // Any nonzero byte becomes 1, so it can be compared with the stored state.
        const char pressed = report.at(offset + i) != 0 ? 1 : 0;
        if (states.at(i) == pressed)
            continue;
        // Readings 0, 1, 1, 0 for one key thus give one down and one up.
        states[i] = pressed;
        events.append({pressed ? StreamDeckEventType::KeyDown : StreamDeckEventType::KeyUp, i});
    }
}

void decodeTouch(const QByteArray& report, QList<StreamDeckEvent>& events)
{
    StreamDeckEvent event;
    switch (byteAt(report, 4)) {
    case 1: event.type = StreamDeckEventType::TouchShort; break;
    case 2: event.type = StreamDeckEventType::TouchLong; break;
    case 3: event.type = StreamDeckEventType::TouchDrag; break;
    default: return;
    }
    event.x = u16At(report, 6);
    event.y = u16At(report, 8);
    // Only a drag has an end point; for the other touches x2 and y2 stay 0.
    if (event.type == StreamDeckEventType::TouchDrag) {
        event.x2 = u16At(report, 10);
        event.y2 = u16At(report, 12);
    }
    events.append(event);
}

void decodeDials(QByteArray& states, int dialCount, const QByteArray& report,
                 QList<StreamDeckEvent>& events)
{
    // Tells how the bytes from 5 on are read, one per dial: 1 for turns, 0 for presses.
    const quint8 kind = byteAt(report, 4);
    for (int i = 0; i < dialCount && i < states.size(); ++i) {
        const quint8 value = byteAt(report, 5 + i);
        if (kind == 1) {
            // Turns are relative, so no state is kept and 0 means the dial did not move. The byte
            // is signed: 0xFF is one tick back, -1.
            if (value != 0)
                events.append({StreamDeckEventType::DialTurn, i, static_cast<qint8>(value)});
        } else if (kind == 0) {
            const char pressed = value != 0 ? 1 : 0;
            if (states.at(i) == pressed)
                continue;
            states[i] = pressed;
            events.append({pressed ? StreamDeckEventType::DialDown : StreamDeckEventType::DialUp, i});
        } else {
            return;
        }
    }
}

// Splits an image into pages of the payload size; `header` fills a zeroed report's header.
template<typename Header>
QList<QByteArray> chunkImage(const StreamDeckFamily& family, int headerLength, const QByteArray& image,
                             Header header)
{
    QList<QByteArray> reports;
    const qsizetype payload = family.outputReportLength - headerLength;
    // Also keeps the loop below finite: with a payload of 0 its start would never advance.
    if (payload <= 0)
        return reports;
    // 2500 bytes at a payload of 1016 make pages of 1016, 1016 and 468 bytes, the third marked
    // last.
    for (qsizetype page = 0; page * payload < image.size(); ++page) {
        const qsizetype start = page * payload;
        const qsizetype length = std::min(payload, image.size() - start);
        const bool last = start + length >= image.size();
        // Every report has the full length; what the last page does not fill stays zero.
        QByteArray report(family.outputReportLength, '\0');
        header(report, int(page), int(length), last);
        // Copied after the header is written, so a header callback must stay within headerLength
        // or lose its bytes to the payload.
        std::copy_n(image.constData() + start, length, report.data() + headerLength);
        reports.append(report);
    }
    return reports;
}

} // namespace

QList<StreamDeckEvent> decodeStreamDeckInput(StreamDeckInputState& state, const QByteArray& report)
{
    QList<StreamDeckEvent> events;
    if (report.isEmpty() || report.at(0) != kInputReportId)
        return events;
    const StreamDeckFamily& family = *state.m_family;
    if (family.number != kPlusFamily) {
        // Touch keys are decoded as a continuation of the keys: on the neo, with 8 keys, they are
        // indexes 8 and 9.
        decodeKeys(state.m_keyStates, report, family.keyStateOffset,
                   family.keyCount + family.touchKeyCount, events);
        return events;
    }
    // This family sends several kinds of report, told apart by byte 1; an unknown kind gives no
    // events.
    switch (byteAt(report, 1)) {
    case 0: decodeKeys(state.m_keyStates, report, 4, family.keyCount, events); break;
    case 2: decodeTouch(report, events); break;
    case 3: decodeDials(state.m_dialStates, family.dialCount, report, events); break;
    default: break;
    }
    return events;
}

QString describeStreamDeckEvent(const StreamDeckEvent& event)
{
    switch (event.type) {
    case StreamDeckEventType::KeyDown: return QStringLiteral("key %1 down").arg(event.index);
    case StreamDeckEventType::KeyUp: return QStringLiteral("key %1 up").arg(event.index);
    case StreamDeckEventType::DialTurn:
        return QStringLiteral("dial %1 turn %2").arg(event.index).arg(event.value);
    case StreamDeckEventType::DialDown: return QStringLiteral("dial %1 down").arg(event.index);
    case StreamDeckEventType::DialUp: return QStringLiteral("dial %1 up").arg(event.index);
    case StreamDeckEventType::TouchShort:
        return QStringLiteral("touch short x=%1 y=%2").arg(event.x).arg(event.y);
    case StreamDeckEventType::TouchLong:
        return QStringLiteral("touch long x=%1 y=%2").arg(event.x).arg(event.y);
    case StreamDeckEventType::TouchDrag:
        return QStringLiteral("touch drag %1,%2 -> %3,%4").arg(event.x).arg(event.y).arg(event.x2).arg(event.y2);
    }
    return {};
}

QList<QByteArray> buildKeyImageReports(const StreamDeckFamily& family, int key, const QByteArray& image)
{
    if (key < 0 || key >= family.keyCount || image.isEmpty())
        return {};
    if (family.protocolGeneration == 0) {
        // This header has no length field, and its key numbers start at 1. The one-byte page
        // number is enough for the mini: 19254 bytes at 1008 a page are 20 pages.
        return chunkImage(family, family.imageHeaderLength, image,
                          [key](QByteArray& report, int page, int, bool last) {
                              report[0] = kOutputReportId;
                              report[1] = 0x01;
                              report[2] = static_cast<char>(page & 0xFF);
                              report[4] = last ? 1 : 0;
                              report[5] = static_cast<char>(key + 1);
                          });
    }
    // Here keys count from 0, and the header carries the payload length, so the padding of the
    // last page can be told from image data.
    return chunkImage(family, family.imageHeaderLength, image,
                      [key](QByteArray& report, int page, int length, bool last) {
                          report[0] = kOutputReportId;
                          report[1] = 0x07;
                          report[2] = static_cast<char>(key);
                          report[3] = last ? 1 : 0;
                          putU16(report, 4, length);
                          putU16(report, 6, page);
                      });
}

QList<QByteArray> buildLcdImageReports(const StreamDeckFamily& family, const QByteArray& image,
                                       const QRect& rect)
{
    if (family.lcdSize.isEmpty() || image.isEmpty())
        return {};
    // Only the plus header below carries the rectangle; the other display layout has no field for
    // it.
    const QRect target = rect.width() > 0 && rect.height() > 0 ? rect : QRect(QPoint(0, 0), family.lcdSize);
    if (family.number == kPlusFamily) {
        // The display header is 16 bytes here, not the family's imageHeaderLength, which leaves
        // 1008 of 1024 bytes for the image.
        return chunkImage(family, 16, image, [target](QByteArray& report, int page, int length, bool last) {
            report[0] = kOutputReportId;
            report[1] = 0x0C;
            putU16(report, 2, target.x());
            putU16(report, 4, target.y());
            putU16(report, 6, target.width());
            putU16(report, 8, target.height());
            report[10] = last ? 1 : 0;
            putU16(report, 11, page);
            putU16(report, 13, length);
        });
    }
    return chunkImage(family, 8, image, [](QByteArray& report, int page, int length, bool last) {
        report[0] = kOutputReportId;
        report[1] = 0x0B;
        report[3] = last ? 1 : 0;
        putU16(report, 4, length);
        putU16(report, 6, page);
    });
}

QByteArray buildBlankOutputReport(const StreamDeckFamily& family)
{
    QByteArray report(family.outputReportLength, '\0');
    report[0] = kOutputReportId;
    return report;
}

QByteArray buildResetFeatureReport(const StreamDeckFamily& family)
{
    QByteArray report(family.featureReportLength, '\0');
    if (family.protocolGeneration == 0) {
        report[0] = 0x0B;
        report[1] = 0x63;
    } else {
        report[0] = 0x03;
        report[1] = 0x02;
    }
    return report;
}

QByteArray buildBrightnessFeatureReport(const StreamDeckFamily& family, int percent)
{
    // Clamped before the cast, which would wrap larger values: 150 gives 100 and -5 gives 0.
    const char p = static_cast<char>(std::clamp(percent, 0, 100));
    QByteArray report(family.featureReportLength, '\0');
    if (family.protocolGeneration == 0) {
        // The two casts are needed because values above 0x7F do not fit a signed char in a braced
        // list.
        const char header[] = {0x05, 0x55, char(0xAA), char(0xD1), 0x01};
        std::copy(std::begin(header), std::end(header), report.begin());
        report[5] = p;
    } else {
        report[0] = 0x03;
        report[1] = 0x08;
        report[2] = p;
    }
    return report;
}
