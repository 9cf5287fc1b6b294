/*
 * Builds small QuickTime files byte by byte and checks what the timecode reader takes from them,
 * then checks the arithmetic and text formatting around a playback position. The free functions
 * nest boxes from the inside out, and the test class writes the result to a numbered file in a
 * temporary folder, whose path goes to the reader. The formatting and stepping tests need no file
 * and run from tables of rows. The later tests cover asynchronous lookups with their cache, then
 * the memory used on oversized pictures. Those picture tests initialise GStreamer for the whole
 * process, so they stay behind the others.
 */
#include "media/sourcetimecode.h"

#include "support/mediagenerator.h"
#include "support/picturefiles.h"
#include "support/processmemory.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Big-endian, as QuickTime stores its integers: the shift runs 24, 16, 8, 0, so 5000 (0x1388)
// becomes 00 00 13 88.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xff);
    return bytes;
}

// The high half goes first, which keeps the eight bytes big-endian as a whole.
QByteArray be64(quint64 value)
{
    return be32(quint32(value >> 32)) + be32(quint32(value));
}

// The size field counts its own four bytes and the four of the type, so a 16-byte payload makes a
// box that states 24. The type must have at least four characters, and only the first four are
// copied. Tests that need a wrong or special size write the header by hand instead.
QByteArray box(const char* type, const QByteArray& payload)
{
    return be32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

QByteArray zeros(int count)
{
    return QByteArray(count, '\0');
}

// The handler type sits eight bytes into the payload, after the version and flags and the
// component type. It is what tells a video track from a timecode track.
QByteArray handler(const char* type)
{
    return box("hdlr", zeros(8) + QByteArray(type, 4) + zeros(12));
}

// Version 1 widens the creation and modification times to 64 bits, which moves the time scale from
// payload offset 12 to offset 20 (1 + 19 bytes). A reader that ignored the version byte would pick
// up zeros there.
QByteArray mediaHeader(quint32 timeScale, int version)
{
    if (version == 1)
        return box("mdhd", QByteArray(1, '\1') + zeros(19) + be32(timeScale) + zeros(12));
    return box("mdhd", zeros(12) + be32(timeScale) + zeros(8));
}

// The frame rate is timeScale / delta: the time scale comes from the media header and the delta
// from the sample table. With 12800 and 512 that is 25 frames a second.
QByteArray videoTrack(quint32 timeScale, quint32 delta, int version = 0)
{
    const QByteArray stts = box("stts", zeros(8) + be32(1) + be32(delta));
    return box("trak", box("mdia", handler("vide") + mediaHeader(timeScale, version)
                                       + box("minf", box("stbl", stts))));
}

// A timecode track whose first sample sits at sampleOffset; co64 instead of stco on request.
QByteArray timecodeTrack(quint32 timeScale, quint32 frameDuration, bool dropFrame, quint64 sampleOffset,
                         bool wide = false)
{
    // Bit 0 of the flags word marks drop-frame counting. The time scale and the frame duration
    // follow it directly and give the rate, such as 30000 / 1001.
    const QByteArray description = zeros(8) + be32(1) /* entries */ + QByteArray("tmcd", 4) + zeros(12)
        + be32(dropFrame ? 1 : 0) + be32(timeScale) + be32(frameDuration) + zeros(5);
    // Offsets in either table count from the start of the file, not from the media box. The narrow
    // table cuts the offset to 32 bits, so larger values need the wide one.
    const QByteArray offsets = wide ? box("co64", zeros(4) + be32(1) + be64(sampleOffset))
                                    : box("stco", zeros(4) + be32(1) + be32(quint32(sampleOffset)));
    return box("trak", box("mdia", handler("tmcd") + mediaHeader(timeScale, 0)
                                       + box("minf", box("stbl", box("stsd", description) + offsets))));
}

} // namespace

// Qt Test pairs each slot with the slot of the same name plus _data and runs it once per row.
// Column names and types there must match the QFETCH lines, or the fetch fails at run time rather
// than when compiling.
class TestSourceTimecode : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir folder;
    int files = 0;

    // Each call takes a new number, so no two contents share a path; lookups are cached by path,
    // and a reused name could be answered from an earlier file. The file is closed on return,
    // which flushes it before anything reads it. A failed open or a short write gives an empty
    // path.
    QString write(const QByteArray& bytes)
    {
        const QString path = folder.filePath(QStringLiteral("clip-%1.mov").arg(++files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

private slots:
    void videoTrackRates_data()
    {
        QTest::addColumn<quint32>("timeScale");
        QTest::addColumn<quint32>("delta");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::newRow("29.97, mdhd v0") << 30000u << 1001u << 0 << 30000 << 1001;
        QTest::newRow("29.97, mdhd v1") << 30000u << 1001u << 1 << 30000 << 1001;
        QTest::newRow("25 reduced") << 12800u << 512u << 0 << 25 << 1;
        QTest::newRow("50/2") << 50u << 2u << 0 << 25 << 1;
        // No usable rate is reported as 0/1, so the denominator stays valid. A zero delta cannot
        // be divided by, and the time scale in the next row does not fit the signed int that holds
        // the numerator.
        QTest::newRow("zero delta") << 25u << 0u << 0 << 0 << 1;
        QTest::newRow("time scale beyond 2^31") << 0x80000000u << 1u << 0 << 0 << 1;
    }

    void videoTrackRates()
    {
        QFETCH(quint32, timeScale);
        QFETCH(quint32, delta);
        QFETCH(int, version);
        QFETCH(int, num);
        QFETCH(int, den);
        const QString path = write(box("ftyp", "qt  ") + box("moov", videoTrack(timeScale, delta, version)));
        const plovis::SourceTimecodeInfo info = readQuickTimeTimecode(path);
        QCOMPARE(info.fpsNum, num);
        QCOMPARE(info.fpsDen, den);
        // A video track alone gives a rate but no start frame, whatever the row.
        QVERIFY(!info.startFrame);
    }

    void moovIsFoundPastOtherBoxes()
    {
        // A 64-bit sized media box first, the moov after it, and a size-0 box to the end.
        const QByteArray media = be32(1) + QByteArray("mdat", 4) + be64(16 + 100) + zeros(100);
        const QByteArray tail = be32(0) + QByteArray("free", 4) + zeros(20);
        const QString path = write(box("ftyp", "qt  ") + media + box("moov", videoTrack(25, 1)) + tail);
        QCOMPARE(readQuickTimeTimecode(path).fpsNum, 25);
    }

    void oversizedOrMissingMoovGivesDefaults()
    {
        // The header claims 5000 bytes, but the file ends after 128: the 8-byte header and a
        // 120-byte track. The track itself is intact, so a reader that ignored the claim would
        // report 25 and fail here.
        const QByteArray truncated = be32(5000) + QByteArray("moov", 4) + videoTrack(25, 1);
        QCOMPARE(readQuickTimeTimecode(write(truncated)), initSourceTimecodeInfo());
        QCOMPARE(readQuickTimeTimecode(write(box("ftyp", "qt  ") + box("mdat", zeros(64)))), initSourceTimecodeInfo());
        QCOMPARE(readQuickTimeTimecode(write("abc")), initSourceTimecodeInfo());
        QCOMPARE(readQuickTimeTimecode(folder.filePath("does-not-exist.mov")), initSourceTimecodeInfo());
        // A malformed box inside the track stops the walk there; nothing is read past the buffer.
        QByteArray broken = box("moov", box("trak", be32(4000) + QByteArray("mdia", 4) + zeros(16)));
        QCOMPARE(readQuickTimeTimecode(write(broken)), initSourceTimecodeInfo());
    }

    void timecodeTrackGivesStartDropFrameAndRate()
    {
        // Both passes expect the same result, once through 32-bit offsets and once through 64-bit
        // ones.
        for (const bool wide : {false, true}) {
            const QByteArray head = box("ftyp", "qt  ");
            // The sample is one big-endian frame number. 107892 is one hour of 29.97 drop-frame
            // time: 30 * 3600 = 108000 numbers, less the 108 skipped in that hour.
            const QByteArray mdat = box("mdat", be32(107892));
            // The offset points past the media box's own 8-byte header. With a 12-byte ftyp box in
            // front, the sample starts at byte 20.
            const quint64 sampleOffset = quint64(head.size() + 8);
            // The timecode track comes first: its rate wins, the video track is not examined.
            const QByteArray moov =
                box("moov", timecodeTrack(30000, 1001, true, sampleOffset, wide) + videoTrack(25, 1));
            const plovis::SourceTimecodeInfo info = readQuickTimeTimecode(write(head + mdat + moov));
            QCOMPARE(info.fpsNum, 30000);
            QCOMPARE(info.fpsDen, 1001);
            QVERIFY(info.dropFrame);
            QCOMPARE(info.startFrame, std::optional<qint64>(107892));
        }
    }

    void sampleOutsideTheFileGivesNoStart()
    {
        // The offset of 1 GiB lies far beyond this small file. Only the start frame is lost; the
        // rate is still reported.
        const QByteArray moov = box("moov", videoTrack(25, 1) + timecodeTrack(25, 1, false, 1u << 30));
        const plovis::SourceTimecodeInfo info = readQuickTimeTimecode(write(moov));
        QCOMPARE(info.fpsNum, 25);
        QVERIFY(!info.startFrame);
    }

    void aMoovOfMillionsOfTinyBoxesIsWalkedInBoundedMemory()
    {
        // 256 MiB of 8-byte boxes (33 million) with the one video track last: the walk keeps no
        // list of them, so memory stays at the payload itself.
        constexpr qint64 kPayload = 268435456;
        const QByteArray track = videoTrack(25, 1);
        // The track takes 120 bytes, which leaves 268435336 for filler. The total must match the
        // size stated for the moov exactly, or the track would not end where the moov does.
        const qint64 filler = kPayload - track.size();
        const QString path = folder.filePath(QStringLiteral("hostile.mov"));
        {
            // The inner scope closes the file, and so flushes it, before the measurement starts.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QByteArray head = box("ftyp", "qt  ") + be32(quint32(8 + kPayload)) + QByteArray("moov", 4);
            // One wider box first takes up what 8-byte boxes cannot.
            head += be32(quint32(8 + filler % 8)) + QByteArray("free", 4) + zeros(int(filler % 8));
            QVERIFY(file.write(head) == head.size());
            // The chunk is 1 MiB of whole boxes. What is left to write is a multiple of 8 as well,
            // so a shortened last part still ends between two boxes and the track's header is
            // found where it belongs.
            QByteArray chunk;
            for (int i = 0; i < 131072; ++i)
                chunk += be32(8) + QByteArray("free", 4);
            qint64 left = filler - 8 - filler % 8;
            while (left > 0) {
                const qint64 part = std::min<qint64>(left, chunk.size());
                QVERIFY(file.write(chunk.constData(), part) == part);
                left -= part;
            }
            QVERIFY(file.write(track) == track.size());
        }
        // Created only after the file is written, so the growth covers the read and not the
        // building of the test data.
        const plovis::test::PeakResidentGrowth growth;
        QElapsedTimer clock;
        clock.start();
        const plovis::SourceTimecodeInfo info = readQuickTimeTimecode(path);
        const qint64 elapsedMs = clock.elapsed();
        const qint64 grownBytes = growth.bytes();
        qInfo("read in %lld ms, peak resident memory grew by %lld KiB", elapsedMs, grownBytes / 1024);
        // The file is removed before the checks, because a failed check returns at once and would
        // leave 256 MiB in the folder until the test object goes.
        QFile::remove(path);
        QCOMPARE(info.fpsNum, 25);
        QCOMPARE(info.fpsDen, 1);
        QVERIFY(!info.startFrame);
        // The payload is read whole (256 MiB); a list of its boxes would add about 800 MiB.
        QVERIFY2(grownBytes < kPayload + 128 * 1024 * 1024, qPrintable(QString::number(grownBytes)));
    }

    // A start of -1 stands for no start frame, since 0 is a real one. An empty text means that the
    // exact result is left open and only has to be non-empty.
    void smpteTexts_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("num");
        QTest::addColumn<int>("den");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<bool>("includeStart");
        QTest::addColumn<QString>("text");
        // 60060 ms at 30000/1001 is exactly frame 1800. Drop-frame counting skips the numbers ;00
        // and ;01 at the start of every minute except each tenth, so the text jumps from
        // 00:00:59;29 to 00:01:00;02.
        QTest::newRow("29.97 DF one minute") << qint64(60060) << 30000 << 1001 << true << qint64(-1) << false
                                             << "00:01:00;02";
        // 600600 ms is frame 18000. Ten minutes hold 17982 drop-frame numbers, which leaves 18,
        // and the tenth minute skips none.
        QTest::newRow("29.97 DF ten minutes") << qint64(600600) << 30000 << 1001 << true << qint64(-1) << false
                                              << "00:10:00;18";
        // Rounding up gives the first whole millisecond inside the frame: 1799 * 1001 / 30 is
        // 60026.63, so 60027. At 60026 the frame before would still be showing.
        QTest::newRow("DF frame 1799") << qint64(std::ceil(1799 * 1001 / 30.0)) << 30000 << 1001 << true << qint64(-1)
                                       << false << "00:00:59;29";
        QTest::newRow("DF frame 1800") << qint64(std::ceil(1800 * 1001 / 30.0)) << 30000 << 1001 << true << qint64(-1)
                                       << false << "00:01:00;02";
        QTest::newRow("DF frame 17982") << qint64(std::ceil(17982 * 1001 / 30.0)) << 30000 << 1001 << true
                                        << qint64(-1) << false << "00:10:00;00";
        QTest::newRow("25 fps") << qint64(3723040) << 25 << 1 << false << qint64(-1) << false << "01:02:03:01";
        QTest::newRow("25 fps ignores the drop flag") << qint64(3723040) << 25 << 1 << true << qint64(-1) << false
                                                      << "01:02:03:01";
        QTest::newRow("start included") << qint64(0) << 30 << 1 << false << qint64(108000) << true << "01:00:00:00";
        QTest::newRow("start left out") << qint64(0) << 30 << 1 << false << qint64(108000) << false << "00:00:00:00";
        // 2592000 is 24 * 3600 * 30, exactly one day of frames, so the time of day is back at
        // zero.
        QTest::newRow("start wraps at 24 h") << qint64(0) << 30 << 1 << false << qint64(2592000) << true
                                             << "00:00:00:00";
        // 107999000 ms is 29:59:59. A plain duration keeps its 29 hours, while the row after it,
        // with a start frame of 0 included, shows a time of day and wraps to 05.
        QTest::newRow("counted time keeps its hours past a day") << qint64(107999000) << 25 << 1 << false << qint64(-1)
                                                                << false << "29:59:59:00";
        QTest::newRow("time of day wraps past a day") << qint64(107999000) << 25 << 1 << false << qint64(0) << true
                                                      << "05:59:59:00";
        // Without a usable rate the text falls back to hundredths of a second, cut rather than
        // rounded: 456 ms shows as .45.
        QTest::newRow("no rate") << qint64(3723456) << 0 << 1 << false << qint64(-1) << false << "01:02:03.45";
        QTest::newRow("negative den") << qint64(3723456) << 25 << -1 << false << qint64(-1) << false << "01:02:03.45";
        QTest::newRow("negative position") << qint64(-500) << 25 << 1 << false << qint64(-1) << false << "00:00:00:00";
        QTest::newRow("largest position, fast rate") << std::numeric_limits<qint64>::max() << 2147483647 << 1 << true
                                                     << qint64(4294967295) << true << "";
    }

    void smpteTexts()
    {
        QFETCH(qint64, ms);
        QFETCH(int, num);
        QFETCH(int, den);
        QFETCH(bool, drop);
        QFETCH(qint64, start);
        QFETCH(bool, includeStart);
        QFETCH(QString, text);
        plovis::SourceTimecodeInfo info;
        info.fpsNum = num;
        info.fpsDen = den;
        info.dropFrame = drop;
        // The test is >= 0, not > 0, because one row relies on a start frame of 0 being set.
        if (start >= 0)
            info.startFrame = start;
        const QString shown = formatSmpteTimecode(ms, info, includeStart);
        if (text.isEmpty())
            QVERIFY(!shown.isEmpty()); // no overflow, just some time
        else
            QCOMPARE(shown, text);
    }

    void centisecondTexts()
    {
        QCOMPARE(formatCentisecondTime(3723456), QStringLiteral("01:02:03.45"));
        // The hours are not limited to two digits and do not wrap at a day.
        QCOMPARE(formatCentisecondTime(3599999990), QStringLiteral("999:59:59.99"));
        QCOMPARE(formatCentisecondTime(-1), QStringLiteral("00:00:00.00"));
    }

    // The range under test runs from 1000 to 5000 ms. Before it, the value is the time until the
    // start (1000 - 500 = 500). Past it, the value counts from the end when remaining is asked for
    // (6000 - 5000 = 1000) and from the start otherwise (6000 - 1000 = 5000).
    void displayValues_data()
    {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<bool>("remaining");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("past");
        QTest::newRow("before start") << qint64(500) << true << qint64(500) << true << false;
        QTest::newRow("past end, remaining") << qint64(6000) << true << qint64(1000) << false << true;
        QTest::newRow("past end, elapsed") << qint64(6000) << false << qint64(5000) << false << true;
        QTest::newRow("inside, elapsed") << qint64(3000) << false << qint64(2000) << false << false;
        QTest::newRow("inside, remaining") << qint64(3000) << true << qint64(2000) << false << false;
        // 1000 minus the smallest qint64 does not fit in 64 bits, so the value stops at the
        // largest one instead of wrapping to a negative.
        QTest::newRow("far before") << std::numeric_limits<qint64>::min() << true
                                    << std::numeric_limits<qint64>::max() << true << false;
        QTest::newRow("far past") << std::numeric_limits<qint64>::max() << false
                                  << std::numeric_limits<qint64>::max() - 1000 << false << true;
    }

    void displayValues()
    {
        QFETCH(qint64, position);
        QFETCH(bool, remaining);
        QFETCH(qint64, value);
        QFETCH(bool, before);
        QFETCH(bool, past);
        const TimecodeDisplayValue shown = timecodeDisplayValue(position, 1000, 5000, remaining);
        QCOMPARE(shown.valueMs, value);
        QCOMPARE(shown.beforeStart, before);
        QCOMPARE(shown.pastEnd, past);
    }

    // A step finds the nearest frame, adds the count and returns the first whole millisecond of
    // the new frame. Results stay between 0 and the largest qint64.
    void framesSteps_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("fpsNum");
        QTest::addColumn<int>("fpsDen");
        QTest::addColumn<qint64>("expected");
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        QTest::newRow("25 fps forward") << qint64(1000) << 1 << 25 << 1 << qint64(1040);
        // 1000 ms is frame 29.97, which rounds to 30. One step leads to frame 31 at 1034.37 ms,
        // rounded up to 1035; cutting instead of rounding at the start would land on frame 30.
        QTest::newRow("29.97 forward") << qint64(1000) << 1 << 30000 << 1001 << qint64(1035);
        QTest::newRow("before the first frame") << qint64(0) << -1 << 25 << 1 << qint64(0);
        // Without a valid rate a frame counts as 33 ms. A negative denominator is treated the same
        // way below: 1000 + 2 * 33 = 1066.
        QTest::newRow("no rate") << qint64(1000) << 1 << 0 << 1 << qint64(1033);
        QTest::newRow("no rate backward past 0") << qint64(10) << -1 << 0 << 1 << qint64(0);
        QTest::newRow("negative denominator") << qint64(1000) << 2 << 25 << -1 << qint64(1066);
        QTest::newRow("halfway rounds up") << qint64(20) << 0 << 25 << 1 << qint64(40);
        // The position is raised to 0 before the step, so one frame forward gives 40 and not a
        // time before the start.
        QTest::newRow("a negative position") << qint64(-500) << 1 << 25 << 1 << qint64(40);
        QTest::newRow("INT64_MAX forward") << kMax << 1 << 25 << 1 << kMax;
        QTest::newRow("INT64_MAX no rate") << kMax << std::numeric_limits<int>::max() << 0 << 1 << kMax;
        QTest::newRow("INT64_MAX at the widest rate") << kMax << 1 << std::numeric_limits<int>::max() << 1 << kMax;
        QTest::newRow("INT32_MIN frames") << qint64(5000) << std::numeric_limits<int>::min() << 25 << 1 << qint64(0);
        // The count is widened to 64 bits before the multiplication, as 33 times the smallest int
        // overflows an int. The result is still positive, so neither limit applies.
        QTest::newRow("INT32_MIN no rate") << kMax << std::numeric_limits<int>::min() << 0 << 1
                                           << kMax + 33 * qint64(std::numeric_limits<int>::min());
    }

    void framesSteps()
    {
        QFETCH(qint64, ms);
        QFETCH(int, frames);
        QFETCH(int, fpsNum);
        QFETCH(int, fpsDen);
        QFETCH(qint64, expected);
        QCOMPARE(stepPositionByFrames(ms, frames, fpsNum, fpsDen), expected);
    }

    void modeCycle()
    {
        QCOMPARE(nextTimecodeDisplayMode(0), 1);
        QCOMPARE(nextTimecodeDisplayMode(1), 2);
        QCOMPARE(nextTimecodeDisplayMode(2), 0);
        // An unknown mode restarts the cycle at 0. Plain (mode + 1) % 3 would give 2 for 7.
        QCOMPARE(nextTimecodeDisplayMode(7), 0);
        QCOMPARE(nextTimecodeDisplayMode(-1), 0);
    }

    void requestsAnswerOnTheGuiThread()
    {
        const QString path = write(box("moov", videoTrack(50, 1)));
        // The path is new, so the request below has to go through a real lookup.
        QVERIFY(!cachedSourceTimecodeInfo(path));
        QObject context;
        std::optional<plovis::SourceTimecodeInfo> answer;
        QThread* answeredOn = nullptr;
        requestSourceTimecode(path, &context, [&](const plovis::SourceTimecodeInfo& info) {
            answer = info;
            answeredOn = QThread::currentThread();
        });
        // The answer must not arrive inside the call when nothing is cached, so callers can finish
        // their own setup first.
        QVERIFY(!answer);
        // This wait runs the event loop, which the answer needs in order to reach this thread; a
        // plain sleep would only time out.
        QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 30000);
        QCOMPARE(answer->fpsNum, 50);
        QCOMPARE(answeredOn, QThread::currentThread());
        QCOMPARE(cachedSourceTimecode(path)->fpsNum, 50);

        // Cached: answered before the call returns.
        bool immediate = false;
        requestSourceTimecode(path, &context, [&](const plovis::SourceTimecodeInfo&) { immediate = true; });
        QVERIFY(immediate);

        // Nothing happens for an empty path, a missing context or callback.
        bool called = false;
        requestSourceTimecode(QString(), &context, [&](const plovis::SourceTimecodeInfo&) { called = true; });
        // The path is cached by now, so a request that was let through would call back at once.
        // That is why the check below needs no waiting.
        requestSourceTimecode(path, nullptr, [&](const plovis::SourceTimecodeInfo&) { called = true; });
        requestSourceTimecode(path, &context, {});
        QVERIFY(!called);
    }

    void aDeletedContextIsNeverCalled()
    {
        const QString path = write(box("moov", videoTrack(24, 1)));
        bool called = false;
        auto* context = new QObject;
        requestSourceTimecode(path, context, [&](const plovis::SourceTimecodeInfo&) { called = true; });
        // No events are processed between the request and this line, so the context is gone before
        // an answer could be delivered to it.
        delete context;
        // Once the pool is idle the answer has been posted; delivering it must not call back.
        QVERIFY(waitForSourceTimecodeLookups(30000));
        // Shows that the lookup really finished with a result. Without this, the check that
        // nothing was called would also pass if the lookup had never run.
        QVERIFY(cachedSourceTimecode(path).has_value());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }

    void anOversizedPictureIsNotDiscovered()
    {
        // The discoverer would decode all 400 Mpx of it (400 MB of grey) to find no rate. Last:
        // GStreamer stays initialised, and with it the discoverer fallback.
        plovis::test::ensureGStreamer();
        const QString path = folder.filePath(QStringLiteral("huge.png"));
        {
            // The encoded bytes are freed at the end of this scope, before the baseline for the
            // memory check is taken.
            const QByteArray bytes = plovis::test::decodablePng(20000, 20000);
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const plovis::test::PeakResidentGrowth growth;
        QCOMPARE(readSourceTimecodeInfo(path), initSourceTimecodeInfo());
        qInfo("peak resident memory grew by %lld KiB", growth.bytes() / 1024);
        // The limit is about half of what the decoded grey picture would take, so a full decode
        // fails clearly while ordinary library overhead fits.
        QVERIFY2(growth.bytes() < 200 * 1024 * 1024, qPrintable(QString::number(growth.bytes())));
    }

    // Behind an ID3 tag the picture is audio to the header check, so the discoverer fallback
    // runs: its guard refuses the picture from what reaches the decoder.
    void aDisguisedOversizedPictureIsRefusedInTheRateProbe()
    {
        plovis::test::ensureGStreamer();
        const QString path = folder.filePath(QStringLiteral("disguised.mp3"));
        {
            const QByteArray bytes = plovis::test::behindId3Tag(plovis::test::decodablePng(20000, 20000));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        const plovis::test::PeakResidentGrowth growth;
        plovis::SourceTimecodeInfo info = initSourceTimecodeInfo();
        // The probe is called directly and fills in the info passed to it. It starts from the
        // defaults, so the comparison shows that a refused picture leaves them untouched.
        probeDiscovererFrameRate(path, info);
        QCOMPARE(info, initSourceTimecodeInfo());
        qInfo("peak resident memory grew by %lld KiB", growth.bytes() / 1024);
        QVERIFY2(growth.bytes() < 200 * 1024 * 1024, qPrintable(QString::number(growth.bytes())));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSourceTimecode)
#include "tst_sourcetimecode.moc"
