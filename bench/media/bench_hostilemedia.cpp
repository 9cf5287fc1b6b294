// The source timecode reader on a moov of 256 MiB of 8-byte boxes (33 million, the largest moov it
// reads), and the picture size check of a 20000x20000 PNG header. The peak resident memory of the
// process is reported with each (VmHWM, MiB).

#include "media/picturesizelimit.h"
#include "media/sourcetimecode.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Most significant byte first, the order in which a QuickTime box stores its size: 8 becomes 00 00
// 00 08.
QByteArray be32(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    // The explicit length keeps zero bytes, which would otherwise end the string early.
    return QByteArray(bytes, 4);
}

// The kernel states the value in kB, so a line with 20480 kB gives 20.0; -1 means that the file or
// the line was not found.
double peakResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// Made on first use and shared by both generated files; its destructor removes them when the
// process exits.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Google Benchmark may call a benchmark function several times while it settles the iteration
// count, so a file already written is used again. Empty when the file cannot be opened.
QString hostileMoov()
{
    const QString path = folder().filePath(QStringLiteral("boxes.mov"));
    if (QFile::exists(path))
        return path;
    constexpr qint64 kPayload = 268435456;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // A box's size includes its own 8-byte header, hence 8 + kPayload, which still fits 32 bits.
    file.write(be32(quint32(8 + kPayload)) + QByteArray("moov", 4));
    QByteArray chunk;
    // 131072 boxes of 8 bytes make 1 MiB, so 256 writes fill the payload exactly; a chunk size
    // that does not divide kPayload would overrun the stated moov size.
    for (int i = 0; i < 131072; ++i)
        chunk += be32(8) + QByteArray("free", 4);
    for (qint64 written = 0; written < kPayload; written += chunk.size())
        file.write(chunk);
    return path;
}

QString hugePicture()
{
    const QString path = folder().filePath(QStringLiteral("huge.png"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // A PNG whose header states 20000x20000 RGBA, with a zlib stream of 16 bytes.
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
        0x00, 0x00, 0x4e, 0x20, 0x00, 0x00, 0x4e, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0xe3, 0x70, 0x46,
        0x39, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x40, 0x05, 0x00,
        0x00, 0x10, 0x00, 0x01, 0x39, 0xbd, 0x8f, 0x65, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44,
        0xae, 0x42, 0x60, 0x82};
    file.write(reinterpret_cast<const char*>(png), sizeof(png));
    return path;
}

void BM_TimecodeOfAMoovOfTinyBoxesNoPeer(benchmark::State& state)
{
    // Written before the loop, so the timing leaves out the file's creation.
    const QString path = hostileMoov();
    for (auto _ : state)
        benchmark::DoNotOptimize(readQuickTimeTimecode(path));
    state.counters["peak_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_TimecodeOfAMoovOfTinyBoxesNoPeer)->Unit(benchmark::kMillisecond);

void BM_OversizedPictureCheckNoPeer(benchmark::State& state)
{
    const QString path = hugePicture();
    // An empty message means the picture was accepted, and the row would then time a different
    // path.
    if (plovis::oversizedPictureMessage(path).isEmpty()) {
        state.SkipWithError("the picture was not refused");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(plovis::oversizedPictureMessage(path));
    // The high-water mark covers the whole process, so it includes the peak of a benchmark run
    // earlier.
    state.counters["peak_MiB"] = peakResidentMiB();
}
BENCHMARK(BM_OversizedPictureCheckNoPeer)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
