/*
 * Checks HID access at three levels: the descriptor parser on hand-built bytes, the hidraw
 * transport on made-up sysfs and procfs trees, and report traffic on a simulated bus. Descriptors
 * are put together by nested helpers, items into reports and reports into a collection. The
 * traffic test runs one sequence of calls through a HidTransport pointer, which is either the bus
 * itself or a socket client in front of it, so both must behave alike. Faults are set on the bus
 * by node path, which lets a test bring them on without a device. Tests share no state: whatever
 * bus or temporary directory one needs, it builds itself.
 */
#include "platform/hid/hidreportdescriptor.h"
#include "platform/hid/hidsocket.h"
#include "platform/hid/hidtransport.h"
#include "platform/hid/simulatedhidbus.h"

#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace plovis::platform;

namespace {

// Report descriptor items.
QByteArray item(int prefix, std::initializer_list<int> data = {})
{
    // The low two bits of a short item's prefix give its data length: 0, 1, 2 or 4 bytes. Nothing
    // here checks the data against them, which lets the rows below build items that are cut short.
    QByteArray bytes(1, char(prefix));
    for (int value : data)
        bytes.append(char(value));
    return bytes;
}

// Builds one report of count fields, each size bits wide. The size and count items are global in
// HID and stay in force until replaced, so they have to come before the main item that uses them.
QByteArray reportOf(int mainPrefix, int reportId, int count, int size = 8)
{
    QByteArray bytes;
    // Id 0 leaves the id item out. An id set earlier in the same descriptor would still apply, so
    // reports without ids belong in a descriptor that has none.
    if (reportId > 0)
        bytes += item(0x85, {reportId});
    bytes += item(0x75, {size});
    // The count goes in as two bytes, low byte first: 511 becomes 0xFF, 0x01 and 1023 becomes
    // 0xFF, 0x03.
    bytes += item(0x96, {count & 0xFF, count >> 8});
    bytes += item(mainPrefix, {0x02});
    return bytes;
}

// Wraps the body in a usage page, a usage and one application collection, and closes the
// collection again.
QByteArray collection(const QByteArray& body)
{
    return item(0x05, {0x0C}) + item(0x09, {0x01}) + item(0xA1, {0x01}) + body + item(0xC0);
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).path());
    // The file is closed when this object goes out of scope, so the contents are written out
    // before the caller goes on to read the tree.
    QFile file(path);
    // A failed check records the failure but returns from this helper alone; the calling test
    // carries on. The macro also needs the helper to return void.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Keeps what the simulated device receives. The lists are written and read under the mutex, so a
// report may come in on another thread than the test's.
class RecordingNode : public SimulatedHidNode
{
public:
    void outputReport(const QByteArray& report) override
    {
        std::lock_guard lock(mutex);
        outputs.append(report);
    }
    void featureReport(const QByteArray& report) override
    {
        std::lock_guard lock(mutex);
        features.append(report);
    }
    std::mutex mutex;
    QList<QByteArray> outputs;
    QList<QByteArray> features;
};

} // namespace

class TestHidTransport : public QObject
{
    Q_OBJECT

private slots:
    void descriptorLengths_data();
    void descriptorLengths();
    void hidrawListsFromSysfs();
    void hidrawOpenFailuresAreErrors();
    void vendorSoftwareFromProcfs_data();
    void vendorSoftwareFromProcfs();
    void transportsMoveReports_data();
    void transportsMoveReports();
    void stopEndsAPendingRead();
    void unansweredWriteTimesOut();
};

// Expected lengths are whole reports in bytes, with one byte for the report id, and 0 where the
// descriptor has no report of that kind. Several reports of one kind give the longest, not the
// sum: the two 31-byte features make 32.
void TestHidTransport::descriptorLengths_data()
{
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::addColumn<int>("feature");

    // A panel's own shape: 511-byte input, 1023-byte output and 31-byte features behind report ids.
    QTest::newRow("output 1024, feature 32")
        << collection(reportOf(0x81, 1, 511) + reportOf(0x91, 2, 1023) + reportOf(0xB1, 3, 31) + reportOf(0xB1, 8, 31))
        << true << 512 << 1024 << 32;
    QTest::newRow("no feature") << collection(reportOf(0x81, 1, 511) + reportOf(0x91, 2, 1023)) << true << 512
                                << 1024 << 0;
    // Without report ids the driver still counts one byte for the id.
    QTest::newRow("no report ids") << collection(reportOf(0x81, 0, 16) + reportOf(0x91, 0, 64)) << true << 17 << 65
                                   << 0;
    // Three fields of 3 bits are 9 bits, which take 2 bytes; the id byte makes 3.
    QTest::newRow("bits round up") << collection(reportOf(0x81, 1, 3, 3)) << true << 3 << 0 << 0;
    // Pop brings back the 8-bit size saved by push, so 4 fields give 4 + 1 = 5 bytes. Had the
    // 16-bit size stayed in force, the result would be 9.
    QTest::newRow("push and pop") << collection(item(0x75, {8}) + item(0xA4) + item(0x75, {16}) + item(0xB4)
                                                + item(0x95, {4}) + item(0x81, {0x02}))
                                  << true << 5 << 0 << 0;
    // A long item carries its own data length in its second byte, here 2. The parser has to step
    // over the tag and both data bytes to meet the next item at its start; the report after it
    // then gives 7 + 1 = 8.
    QTest::newRow("long item skipped") << collection(item(0xFE, {2, 0x10, 0xAA, 0xBB}) + reportOf(0x81, 1, 7)) << true
                                       << 8 << 0 << 0;
    QTest::newRow("empty") << QByteArray() << true << 0 << 0 << 0;
    // The last prefix announces two data bytes and one follows. The good collection before it does
    // not save the descriptor.
    QTest::newRow("item cut short") << (collection(reportOf(0x81, 1, 511)) + item(0x96, {0x01})) << false << 0 << 0
                                    << 0;
    QTest::newRow("long item cut short") << item(0xFE, {10, 0x10, 0x01}) << false << 0 << 0 << 0;
    QTest::newRow("pop without push") << item(0xB4) << false << 0 << 0 << 0;
    QTest::newRow("report id 0") << item(0x85, {0}) << false << 0 << 0 << 0;
    // 65535 fields of 65535 bits come to 4294836225 bits, just below what 32 bits hold, and to
    // over 536 million bytes. That is far beyond a 16-bit report length, so the descriptor is
    // refused.
    QTest::newRow("report too long") << collection(item(0x77, {0xFF, 0xFF, 0, 0}) + item(0x97, {0xFF, 0xFF, 0, 0})
                                                   + item(0x81, {0x02}))
                                     << false << 0 << 0 << 0;
    QByteArray deep;
    // Seventeen pushes with no pop between them go past the depth the parser accepts.
    for (int i = 0; i < 17; ++i)
        deep += item(0xA4);
    QTest::newRow("push too deep") << deep << false << 0 << 0 << 0;
}

void TestHidTransport::descriptorLengths()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(bool, valid);
    const auto lengths =
        parseHidReportDescriptor(reinterpret_cast<const std::uint8_t*>(descriptor.constData()), size_t(descriptor.size()));
    QCOMPARE(lengths.has_value(), valid);
    // A refused descriptor has no lengths, so the optional must not be read.
    if (!valid)
        return;
    QTEST(int(lengths->input), "input");
    QTEST(int(lengths->output), "output");
    QTEST(int(lengths->feature), "feature");
}

// Of five entries two are listed. A HID_ID that does not parse, one whose vendor number exceeds 16
// bits and a device without a uevent file are each left out, and do not spoil the rest of the
// list.
void TestHidTransport::hidrawListsFromSysfs()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString classDir = root.path() + QStringLiteral("/class/hidraw/");
    // HID_ID holds bus, vendor and product in hexadecimal, so this entry is vendor 0x0FD9, product
    // 0x006C.
    writeFile(classDir + "hidraw3/device/uevent", "DRIVER=hid-generic\nHID_ID=0003:00000FD9:0000006C\nHID_NAME=x\n");
    writeFile(classDir + "hidraw1/device/uevent", "HID_ID=0003:0000046D:0000C52B\n");
    writeFile(classDir + "hidraw2/device/uevent", "HID_ID=garbage\n");
    writeFile(classDir + "hidraw4/device/uevent", "HID_ID=0003:000FFFFFF:0000006C\n");
    QDir().mkpath(classDir + "hidraw5/device"); // no uevent

    const QList<HidNodeInfo> nodes = createHidrawTransport(root.path(), root.path())->enumerate();
    // The result is ordered, not in the order of creation: hidraw1 comes before hidraw3, though it
    // was written later. Paths point into /dev even when the class directory is read from another
    // root.
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes[0].path, QStringLiteral("/dev/hidraw1"));
    QCOMPARE(nodes[0].vendorId, quint16(0x046D));
    QCOMPARE(nodes[1].path, QStringLiteral("/dev/hidraw3"));
    QCOMPARE(nodes[1].vendorId, quint16(0x0FD9));
    QCOMPARE(nodes[1].productId, quint16(0x006C));

    // A missing class directory gives an empty list.
    QVERIFY(createHidrawTransport(root.path() + "/none", root.path())->enumerate().isEmpty());
}

void TestHidTransport::hidrawOpenFailuresAreErrors()
{
    QTemporaryDir root;
    const auto transport = createHidrawTransport(root.path(), root.path());
    HidOpenResult missing = transport->open(root.path() + "/hidraw9", 0x0FD9, 0x006C);
    QCOMPARE(int(missing.status), int(HidOpenResult::Status::Failed));
    // The system's own error text is passed on, and no connection comes with a failure.
    QCOMPARE(missing.error, systemErrorText(ENOENT));
    QVERIFY(!missing.connection);

    // A node that is no hidraw device refuses the device query.
    writeFile(root.path() + "/plain", "x");
    HidOpenResult plain = transport->open(root.path() + "/plain", 0x0FD9, 0x006C);
    QCOMPARE(int(plain.status), int(HidOpenResult::Status::Failed));
    QVERIFY(plain.error.contains(QStringLiteral("(errno ")));
}

void TestHidTransport::vendorSoftwareFromProcfs_data()
{
    QTest::addColumn<QByteArray>("comm");
    QTest::addColumn<QByteArray>("cmdline");
    QTest::addColumn<bool>("running");
    QTest::newRow("comm") << QByteArray("StreamDeck.exe\n") << QByteArray() << true;
    QTest::newRow("comm other case") << QByteArray("streamdeck.EXE\n") << QByteArray() << true;
    // Under a loader comm names the loader, so the match has to come from the file name at the end
    // of the first cmdline argument, here after a backslash. The explicit length keeps the bytes
    // from the NUL on, where a plain literal would end.
    QTest::newRow("through a loader") << QByteArray("wine64-preload\n")
                                      << QByteArray("C:\\Program Files\\Elgato\\StreamDeck.exe\0--runinbk", 40) << true;
    QTest::newRow("other program") << QByteArray("bash\n") << QByteArray("/bin/bash\0", 10) << false;
    // Only a whole name counts: comm is one letter short here, and the command line's file name
    // has a further suffix.
    QTest::newRow("similar name") << QByteArray("StreamDeck.ex\n") << QByteArray("/opt/StreamDeck.exe.old") << false;
}

void TestHidTransport::vendorSoftwareFromProcfs()
{
    QFETCH(QByteArray, comm);
    QFETCH(QByteArray, cmdline);
    QTemporaryDir root;
    writeFile(root.path() + "/self/comm", "StreamDeck.exe\n"); // not a process number: skipped
    writeFile(root.path() + "/4242/comm", comm);
    // Rows without a command line leave the file out altogether, so a process directory lacking it
    // has to be coped with.
    if (!cmdline.isEmpty())
        writeFile(root.path() + "/4242/cmdline", cmdline);
    QTEST(isProcessRunning(root.path(), QStringLiteral("StreamDeck.exe")), "running");
    // The transport must give the same answer as the free function for the same tree.
    QTEST(createHidrawTransport(root.path(), root.path())->isVendorSoftwareRunning(), "running");
}

void TestHidTransport::transportsMoveReports_data()
{
    QTest::addColumn<bool>("overSocket");
    QTest::newRow("in-process") << false;
    QTest::newRow("over a socket") << true;
}

void TestHidTransport::transportsMoveReports()
{
    QFETCH(bool, overSocket);
    SimulatedHidBus bus;
    auto node = std::make_shared<RecordingNode>();
    bus.plug({QStringLiteral("sim/a"), 0x0FD9, 0x006C, {512, 1024, 32}, node});
    bus.plug({QStringLiteral("sim/b"), 0x0FD9, 0x0080, {512, 1024, 32}, nullptr});
    bus.setVendorSoftwareRunning(true);

    QTemporaryDir socketDir;
    // Declared after the bus it serves, so it is destroyed before it. The in-process row never
    // starts it.
    HidSocketServer server(bus);
    HidTransport* transport = &bus;
    std::unique_ptr<HidTransport> client;
    if (overSocket) {
        const QString socketPath = socketDir.filePath(QStringLiteral("hid.sock"));
        QString error;
        QVERIFY2(server.start(socketPath, &error), qPrintable(error));
        client = createSocketHidTransport(socketPath);
        transport = client.get();
    }

    const QList<HidNodeInfo> nodes = transport->enumerate();
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes[0].path, QStringLiteral("sim/a"));
    QCOMPARE(nodes[1].productId, quint16(0x0080));
    QVERIFY(transport->isVendorSoftwareRunning());

    // A number reused by another product is refused.
    HidOpenResult wrong = transport->open(QStringLiteral("sim/a"), 0x0FD9, 0x0080);
    QCOMPARE(int(wrong.status), int(HidOpenResult::Status::Failed));
    // The refusal text must arrive word for word, over the socket as well.
    bus.setOpenError(QStringLiteral("sim/b"), QStringLiteral("Permission denied (errno 13)"));
    HidOpenResult refused = transport->open(QStringLiteral("sim/b"), 0x0FD9, 0x0080);
    QCOMPARE(refused.error, QStringLiteral("Permission denied (errno 13)"));
    // Takes the refusal back, so that the next open is decided by the missing capabilities alone,
    // which have a status of their own.
    bus.setOpenError(QStringLiteral("sim/b"), QString());
    bus.setCapabilitiesUnavailable(QStringLiteral("sim/b"), true);
    QCOMPARE(int(transport->open(QStringLiteral("sim/b"), 0x0FD9, 0x0080).status),
             int(HidOpenResult::Status::CapabilitiesUnavailable));

    HidOpenResult opened = transport->open(QStringLiteral("sim/a"), 0x0FD9, 0x006C);
    QCOMPARE(int(opened.status), int(HidOpenResult::Status::Opened));
    // The reference is into opened, which therefore has to outlive every use of it below.
    HidConnection& connection = *opened.connection;
    QCOMPARE(connection.lengths(), (HidReportLengths{512, 1024, 32}));
    const QByteArray output(1024, 'o');
    QCOMPARE(int(connection.write(output)), int(HidConnection::WriteStatus::Written));
    QString error;
    QVERIFY(connection.sendFeature(QByteArray(32, 'f'), error));
    {
        // The node's lists are compared straight after the calls, without waiting: a write that
        // reports Written has already reached the node. The braces release the mutex before the
        // connection is used again, as the node's overrides take it too.
        std::lock_guard lock(node->mutex);
        QCOMPARE(node->outputs, QList<QByteArray>{output});
        QCOMPARE(node->features, QList<QByteArray>{QByteArray(32, 'f')});
    }

    // Polls, since the count may lag behind the open. Exactly 1 also shows that the refused open
    // of this path left no connection behind.
    QTRY_COMPARE(bus.openConnections(QStringLiteral("sim/a")), 1);
    bus.sendInput(QStringLiteral("sim/a"), QByteArray("\x01\x01", 2));
    // Both reports are sent before the first read, so they must be queued in order. The empty one
    // still counts as a report, not as a stop or a failure.
    bus.sendInput(QStringLiteral("sim/a"), QByteArray());
    QByteArray report;
    QCOMPARE(int(connection.read(report, error)), int(HidConnection::ReadStatus::Report));
    QCOMPARE(report, QByteArray("\x01\x01", 2));
    QCOMPARE(int(connection.read(report, error)), int(HidConnection::ReadStatus::Report));
    QVERIFY(report.isEmpty());

    // Both queued reports have been read by now, so the next read can only meet the removal.
    bus.unplug(QStringLiteral("sim/a"));
    QCOMPARE(int(connection.read(report, error)), int(HidConnection::ReadStatus::Failed));
    QCOMPARE(error, QStringLiteral("device removed"));
    QCOMPARE(int(connection.write(output)), int(HidConnection::WriteStatus::Failed));
}

// The reader may be inside read() or not yet there when stop() is called; either way the read has
// to end as Stopped. A stop that was lost would leave join() waiting.
void TestHidTransport::stopEndsAPendingRead()
{
    SimulatedHidBus bus;
    bus.plug({QStringLiteral("sim/a"), 0x0FD9, 0x006C, {512, 1024, 32}, nullptr});
    HidOpenResult opened = bus.open(QStringLiteral("sim/a"), 0x0FD9, 0x006C);
    // Starts as a value the test does not expect, so only the read can make it pass. It is looked
    // at after join(), which orders the two threads' accesses.
    HidConnection::ReadStatus status = HidConnection::ReadStatus::Report;
    std::thread reader([&] {
        QByteArray report;
        QString error;
        status = opened.connection->read(report, error);
    });
    opened.connection->stop();
    reader.join();
    QCOMPARE(int(status), int(HidConnection::ReadStatus::Stopped));
}

void TestHidTransport::unansweredWriteTimesOut()
{
    SimulatedHidBus bus;
    bus.plug({QStringLiteral("sim/a"), 0x0FD9, 0x006C, {512, 1024, 32}, nullptr});
    bus.setWrites(QStringLiteral("sim/a"), SimulatedWrites::NoAnswer);
    // A short limit keeps the test quick, as the write waits it out in full.
    bus.setWriteTimeoutMs(20);
    HidOpenResult opened = bus.open(QStringLiteral("sim/a"), 0x0FD9, 0x006C);
    QCOMPARE(int(opened.connection->write(QByteArray(1024, 'x'))), int(HidConnection::WriteStatus::TimedOut));
    // The mode can change under an open connection. An answer that reports failure is told apart
    // from no answer at all.
    bus.setWrites(QStringLiteral("sim/a"), SimulatedWrites::Fail);
    QCOMPARE(int(opened.connection->write(QByteArray(1024, 'x'))), int(HidConnection::WriteStatus::Failed));
}

PLOVIS_TEST_GUILESS_MAIN(TestHidTransport)
#include "tst_hidtransport.moc"
