// The frame sizes VP8 and VP9 headers state, read from hand-made headers: every kind of frame
// that states a size, those that do not, superframes, and damaged bytes that must state nothing
// (or only what the intact frames before them state) without reading past their end.

#include "support/testmain.h"

#include "media/vpxframeheader.h"

#include <QList>
#include <QtTest>

namespace {

using Codec = plovis::VpxFrameHeader::Codec;

// Bits written most significant first, padded with zeros to whole bytes.
class Bits
{
public:
    Bits& put(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bits_.append((value >> i) & 1 ? '1' : '0');
        return *this;
    }
    QByteArray bytes() const
    {
        QByteArray out;
        for (qsizetype at = 0; at < bits_.size(); at += 8)
            out.append(char(bits_.mid(at, 8).leftJustified(8, '0').toUInt(nullptr, 2)));
        return out;
    }

private:
    QByteArray bits_;
};

// The frame marker, the profile and the frame type of a VP9 header.
Bits vp9Start(int profile, bool key, bool shown, bool errorResilient = false)
{
    Bits bits;
    bits.put(2, 2).put(profile & 1, 1).put(profile >> 1, 1);
    if (profile == 3)
        bits.put(0, 1);
    return bits.put(0, 1).put(key ? 0 : 1, 1).put(shown ? 1 : 0, 1).put(errorResilient ? 1 : 0, 1);
}

void syncCode(Bits& bits)
{
    bits.put(0x49, 8).put(0x83, 8).put(0x42, 8);
}

// The colour configuration: bit depth (profiles 2 and 3), colour space, range, subsampling.
void colorConfig(Bits& bits, int profile, int bitDepth, int colorSpace, int subsamplingX, int subsamplingY)
{
    if (profile >= 2)
        bits.put(bitDepth == 12 ? 1 : 0, 1);
    bits.put(quint32(colorSpace), 3);
    if (colorSpace != 7) {
        bits.put(0, 1);
        if (profile == 1 || profile == 3)
            bits.put(quint32(subsamplingX), 1).put(quint32(subsamplingY), 1).put(0, 1);
    } else if (profile == 1 || profile == 3) {
        bits.put(0, 1);
    }
}

QByteArray vp9Size(Bits bits, QSize size)
{
    bits.put(quint32(size.width() - 1), 16).put(quint32(size.height() - 1), 16).put(0, 1);
    return bits.bytes() + QByteArray(16, char(0x5a)); // what follows the size is not read
}

QByteArray vp9Key(int profile, QSize size, int bitDepth = 8, int colorSpace = 1, int subsamplingX = 1,
                  int subsamplingY = 1)
{
    Bits bits = vp9Start(profile, true, true);
    syncCode(bits);
    colorConfig(bits, profile, bitDepth, colorSpace, subsamplingX, subsamplingY);
    return vp9Size(bits, size);
}

// An intra-only frame (never shown directly), with its own colour configuration past profile 0.
QByteArray vp9IntraOnly(int profile, QSize size, int subsamplingX = 1, int subsamplingY = 1)
{
    Bits bits = vp9Start(profile, false, false);
    bits.put(1, 1).put(0, 2); // intra only, frame context kept
    syncCode(bits);
    if (profile > 0)
        colorConfig(bits, profile, 10, 1, subsamplingX, subsamplingY);
    bits.put(0xff, 8); // refreshes every slot
    return vp9Size(bits, size);
}

// An inter frame; with a found reference it states no size of its own.
QByteArray vp9Inter(int profile, int foundReference, QSize size = {}, bool errorResilient = false)
{
    Bits bits = vp9Start(profile, false, true, errorResilient);
    if (!errorResilient)
        bits.put(0, 2);
    bits.put(1, 8).put(0, 12);
    for (int i = 0; i < 3; ++i) {
        bits.put(i == foundReference ? 1 : 0, 1);
        if (i == foundReference)
            return bits.put(0, 1).bytes() + QByteArray(16, char(0x5a));
    }
    return vp9Size(bits, size);
}

QByteArray superframe(const QList<QByteArray>& frames, int sizeBytes = 2)
{
    const char marker = char(0xc0 | ((sizeBytes - 1) << 3) | (frames.size() - 1));
    QByteArray joined, index(1, marker);
    for (const QByteArray& frame : frames) {
        joined += frame;
        for (int b = 0; b < sizeBytes; ++b)
            index.append(char((frame.size() >> (8 * b)) & 0xff));
    }
    return joined + index + marker;
}

// A VP8 frame: its tag, and for a key frame the start code, the size and the scaling bits.
QByteArray vp8Frame(bool key, QSize size, QByteArray startCode = QByteArray("\x9d\x01\x2a", 3))
{
    QByteArray frame;
    frame.append(char(key ? 0x10 : 0x11)).append(char(0x02)).append(char(0x00));
    if (key) {
        frame += startCode;
        frame.append(char(size.width() & 0xff)).append(char(((size.width() >> 8) & 0x3f) | 0xc0));
        frame.append(char(size.height() & 0xff)).append(char(((size.height() >> 8) & 0x3f) | 0x40));
    }
    return frame + QByteArray(16, char(0x5a));
}

// What the reader states for each buffer in turn: "WxH chroma depth", frames joined by ", ",
// buffers by " | ".
QString statedText(Codec codec, const QList<QByteArray>& buffers)
{
    plovis::VpxFrameHeader reader(codec);
    QStringList perBuffer;
    for (const QByteArray& buffer : buffers) {
        QStringList frames;
        for (const auto& picture :
             reader.read(reinterpret_cast<const std::uint8_t*>(buffer.constData()), std::size_t(buffer.size())))
            frames << QStringLiteral("%1x%2 %3 %4")
                          .arg(picture.size.width())
                          .arg(picture.size.height())
                          .arg(picture.chroma)
                          .arg(picture.bitDepth);
        perBuffer << frames.join(QStringLiteral(", "));
    }
    return perBuffer.join(QStringLiteral(" | "));
}

} // namespace

class VpxFrameHeaderTest : public QObject
{
    Q_OBJECT

private slots:
    void statedSizes_data()
    {
        QTest::addColumn<bool>("vp9");
        QTest::addColumn<QList<QByteArray>>("buffers");
        QTest::addColumn<QString>("stated");
        const QSize large(6144, 6144), small(64, 64);
        QTest::newRow("VP9 key frame, profile 0")
            << true << QList<QByteArray>{vp9Key(0, QSize(1920, 1080))} << QStringLiteral("1920x1080 4:2:0 8");
        QTest::newRow("VP9 key frame, profile 1 4:4:4")
            << true << QList<QByteArray>{vp9Key(1, large, 8, 1, 0, 0)} << QStringLiteral("6144x6144 4:4:4 8");
        QTest::newRow("VP9 key frame, profile 1 4:4:0 counts as 4:2:2")
            << true << QList<QByteArray>{vp9Key(1, small, 8, 1, 1, 0)} << QStringLiteral("64x64 4:2:2 8");
        QTest::newRow("VP9 key frame, profile 1 RGB")
            << true << QList<QByteArray>{vp9Key(1, small, 8, 7)} << QStringLiteral("64x64 4:4:4 8");
        QTest::newRow("VP9 key frame, profile 2 10-bit")
            << true << QList<QByteArray>{vp9Key(2, QSize(4096, 2160), 10)} << QStringLiteral("4096x2160 4:2:0 10");
        QTest::newRow("VP9 key frame, profile 3 12-bit 4:2:2")
            << true << QList<QByteArray>{vp9Key(3, QSize(65536, 1), 12, 2, 1, 0)}
            << QStringLiteral("65536x1 4:2:2 12");
        QTest::newRow("VP9 intra-only frame, profile 0")
            << true << QList<QByteArray>{vp9IntraOnly(0, large)} << QStringLiteral("6144x6144 4:2:0 8");
        QTest::newRow("VP9 intra-only frame, profile 1 with its own layout")
            << true << QList<QByteArray>{vp9IntraOnly(1, large, 0, 0)} << QStringLiteral("6144x6144 4:4:4 8");
        QTest::newRow("VP9 inter frames after a 4:4:4 key frame")
            << true << QList<QByteArray>{vp9Key(1, small, 8, 1, 0, 0), vp9Inter(1, 0), vp9Inter(1, 2),
                                         vp9Inter(1, -1, large), vp9Inter(1, -1, large, true)}
            << QStringLiteral("64x64 4:4:4 8 |  |  | 6144x6144 4:4:4 8 | 6144x6144 4:4:4 8");
        QTest::newRow("VP9 inter frame before any key frame, the profile's largest layout")
            << true << QList<QByteArray>{vp9Inter(3, -1, large)} << QStringLiteral("6144x6144 4:4:4 12");
        QTest::newRow("VP9 frame shown again")
            << true << QList<QByteArray>{Bits().put(2, 2).put(0, 2).put(1, 1).put(3, 3).bytes()} << QString();
        QTest::newRow("VP9 superframe")
            << true << QList<QByteArray>{superframe({vp9Inter(1, 0), vp9Key(1, large, 8, 1, 0, 0)})}
            << QStringLiteral("6144x6144 4:4:4 8");
        QTest::newRow("VP9 superframe of two sizes, one-byte index")
            << true << QList<QByteArray>{superframe({vp9IntraOnly(0, small), vp9Key(0, large)}, 1)}
            << QStringLiteral("64x64 4:2:0 8, 6144x6144 4:2:0 8");
        // An index whose first byte is not its marker is no index: one frame, read from the start.
        QByteArray badIndex = superframe({vp9Key(0, small), vp9Key(0, large)});
        badIndex[badIndex.size() - 1 - 2 * 2 - 1] = char(0x00);
        badIndex[badIndex.size() - 1] = char(0xc9); // the same frame count and size bytes
        QTest::newRow("VP9 superframe index without its first marker")
            << true << QList<QByteArray>{badIndex} << QStringLiteral("64x64 4:2:0 8");
        // A frame size past the data: the frames before it only, as the decoders decode them.
        QByteArray pastEnd = superframe({vp9Key(0, small), vp9Key(0, large)});
        pastEnd[pastEnd.size() - 2] = char(0x7f);
        QTest::newRow("VP9 superframe with a frame past its data")
            << true << QList<QByteArray>{pastEnd} << QStringLiteral("64x64 4:2:0 8");
        QTest::newRow("VP9 index alone") << true << QList<QByteArray>{QByteArray("\xc1\x00\x00\xc1", 4)} << QString();
        QByteArray badSync = vp9Key(0, large);
        badSync[1] = char(badSync[1] ^ 0x01);
        QTest::newRow("VP9 key frame with a bad sync code") << true << QList<QByteArray>{badSync} << QString();
        QByteArray badMarker = vp9Key(0, large);
        badMarker[0] = char(badMarker[0] | 0x40);
        QTest::newRow("VP9 bad frame marker") << true << QList<QByteArray>{badMarker} << QString();
        QTest::newRow("VP9 empty buffer") << true << QList<QByteArray>{QByteArray()} << QString();
        QTest::newRow("VP8 key frame, scaling bits aside")
            << false << QList<QByteArray>{vp8Frame(true, QSize(16383, 640))} << QStringLiteral("16383x640 4:2:0 8");
        QTest::newRow("VP8 inter frame") << false << QList<QByteArray>{vp8Frame(false, large)} << QString();
        QTest::newRow("VP8 key frame with a bad start code")
            << false << QList<QByteArray>{vp8Frame(true, large, QByteArray("\x9d\x01\x2b", 3))} << QString();
    }

    void statedSizes()
    {
        QFETCH(bool, vp9);
        QFETCH(QList<QByteArray>, buffers);
        QFETCH(QString, stated);
        QCOMPARE(statedText(vp9 ? Codec::Vp9 : Codec::Vp8, buffers), stated);
    }

    // Every cut of a header before its size is complete states nothing, and reads nothing past
    // the cut (the bytes are copied to a buffer of exactly that length).
    void shortHeadersStateNothing_data()
    {
        QTest::addColumn<bool>("vp9");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<int>("sizeEnds"); // bytes up to the last one of the size
        QTest::newRow("VP9 key frame, profile 3") << true << vp9Key(3, QSize(6144, 6144), 12, 1, 0, 0) << 10;
        QTest::newRow("VP9 inter frame") << true << vp9Inter(1, -1, QSize(6144, 6144)) << 9;
        QTest::newRow("VP8 key frame") << false << vp8Frame(true, QSize(6144, 6144)) << 10;
    }

    void shortHeadersStateNothing()
    {
        QFETCH(bool, vp9);
        QFETCH(QByteArray, frame);
        QFETCH(int, sizeEnds);
        for (int length = 0; length < sizeEnds; ++length) {
            const QByteArray cut = frame.left(length);
            QCOMPARE(statedText(vp9 ? Codec::Vp9 : Codec::Vp8, {cut}), QString());
        }
        QVERIFY(!statedText(vp9 ? Codec::Vp9 : Codec::Vp8, {frame.left(sizeEnds)}).isEmpty());
    }
};

PLOVIS_TEST_GUILESS_MAIN(VpxFrameHeaderTest)
#include "tst_vpxframeheader.moc"
