/*
 * Runs the same MIDI port checks twice, once against a SimulatedMidi in this process and once
 * through a socket client. Each test makes its ports with freshMidi(), sets them up, hands them to
 * backendFor() and then drives the backend it gets back. What the device saw is read straight from
 * the SimulatedMidi, so both runs share their expectations. ServedMidi keeps the socket server on
 * a second thread, and Received gathers input bytes under a mutex. cleanup() must take down
 * client, server and ports in that order.
 */
#include "platform/midi/midiports.h"
#include "platform/midi/simulatedmidi.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

#include <poll.h>

using namespace plovis::platform;

namespace {

// poll() returns the number of ready descriptors, so 1 means ready, while 0 (timeout) and -1
// (error) both read as not signalled. Nothing is read from fd, so a pending signal stays pending.
// A timeout of 0 only looks at the present state.
bool signalled(int fd, int timeoutMs)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

// Collects what an input hands on, with the thread it came from.
struct Received {
    std::mutex mutex;
    QList<QByteArray> chunks;
    // Each chunk overwrites this, so it names the thread of the latest one. Before the first chunk
    // it is the default id, which differs from that of any running thread.
    std::thread::id thread;
    // The returned function captures this, so a Received must outlive the input it is given to.
    // The tests declare it before the input, which makes it the later of the two to be destroyed.
    MidiInputHandler handler()
    {
        return [this](const QByteArray& bytes) {
            std::lock_guard lock(mutex);
            chunks << bytes;
            thread = std::this_thread::get_id();
        };
    }
    QByteArray all()
    {
        std::lock_guard lock(mutex);
        // Joining drops the chunk borders, so callers can compare content however it was split;
        // sizes() keeps the borders.
        return chunks.join();
    }
    QList<qsizetype> sizes()
    {
        std::lock_guard lock(mutex);
        QList<qsizetype> list;
        for (const QByteArray& chunk : chunks)
            list << chunk.size();
        return list;
    }
};

// Serves a SimulatedMidi from a thread of its own, because the client calls block.
class ServedMidi {
public:
    explicit ServedMidi(SimulatedMidi& midi)
    {
        // The thread must be running its event loop before the blocking call below, which would
        // otherwise wait forever.
        m_thread.start();
        m_server = new SimulatedMidiServer(midi);
        // The move has to come before the blocking call: a blocking queued call to an object of
        // the calling thread deadlocks.
        m_server->moveToThread(&m_thread);
        path = m_dir.filePath(QStringLiteral("midi.sock"));
        // listen() runs on the server's thread. The blocking connection means that listening and
        // error are final, and can be read without a lock, once the constructor returns.
        QMetaObject::invokeMethod(m_server, [this] { listening = m_server->listen(path, &error); },
                                  Qt::BlockingQueuedConnection);
    }
    ~ServedMidi()
    {
        // The server is deleted on the thread it lives on, and the call blocks until that is done.
        // Only then may the event loop end, and the wait is needed because destroying a running
        // QThread aborts the program.
        QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString path;
    QString error;
    bool listening = false;

private:
    // Members are destroyed after the destructor body, so the folder with the socket path goes
    // only when the server is gone.
    QTemporaryDir m_dir;
    QThread m_thread;
    SimulatedMidiServer* m_server = nullptr;
};

} // namespace

class TestMidiPorts : public QObject {
    Q_OBJECT

private:
    // The same port checks run in-process and through the socket.
    std::unique_ptr<SimulatedMidi> m_midi;
    // This and m_client stay null in the in-process run.
    std::unique_ptr<ServedMidi> m_served;
    std::unique_ptr<MidiBackend> m_client;

    // The ports of one test; they outlive the server and client that reach them.
    SimulatedMidi& freshMidi()
    {
        m_midi = std::make_unique<SimulatedMidi>();
        return *m_midi;
    }

    // In-process the ports are themselves the backend; over the socket a server and a client are
    // put in between. The reference is valid until cleanup().
    MidiBackend& backendFor(SimulatedMidi& midi)
    {
        QFETCH_GLOBAL(bool, served);
        if (!served)
            return midi;
        m_served = std::make_unique<ServedMidi>(midi);
        // QVERIFY returns without a value and cannot be used in a function that returns a
        // reference, so a failed listen ends the whole program.
        if (!m_served->listening)
            qFatal("simulator socket: %s", qPrintable(m_served->error));
        m_client = createSimulatorClientBackend(m_served->path);
        return *m_client;
    }

private slots:
    // These are global rows: every test function below runs once for each of them, and
    // QFETCH_GLOBAL reads the column.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("served");
        QTest::newRow("in-process") << false;
        QTest::newRow("over socket") << true;
    }

    void cleanup()
    {
        // Runs after a failed test too, so the next row starts with no ports left over.
        m_client.reset();
        m_served.reset();
        m_midi.reset();
    }

    void portsAreListedInOrderAndOpenResultsPass()
    {
        SimulatedMidi& midi = freshMidi();
        midi.addOutputPort(QStringLiteral("2- V-8HD"));
        SimulatedMidiOutputBehaviour refused;
        refused.openResult = MidiFailed;
        midi.addOutputPort(QStringLiteral("Busy port"), refused);
        midi.addInputPort(QStringLiteral("2- V-8HD"));
        midi.addInputPort(QStringLiteral("Refusing in"), MidiBadPort);
        MidiBackend& backend = backendFor(midi);

        QCOMPARE(backend.outputPortNames(), QStringList({QStringLiteral("2- V-8HD"), QStringLiteral("Busy port")}));
        QCOMPARE(backend.inputPortNames(), QStringList({QStringLiteral("2- V-8HD"), QStringLiteral("Refusing in")}));

        int result = -1;
        QVERIFY(backend.openOutput(0, &result));
        QCOMPARE(result, int(MidiOk));
        QVERIFY(!backend.openOutput(1, &result));
        QCOMPARE(result, int(MidiFailed));
        // Only indexes 0 and 1 exist, so 7 gives MidiBadPort, unlike port 1, which exists but
        // refuses with its own result.
        QVERIFY(!backend.openOutput(7, &result));
        QCOMPARE(result, int(MidiBadPort));
        Received received;
        QVERIFY(!backend.openInput(1, received.handler(), &result));
        QCOMPARE(result, int(MidiBadPort));
        QVERIFY(!midi.inputOpen(1));
    }

    void oneExclusiveMessageInFlight()
    {
        SimulatedMidi& midi = freshMidi();
        SimulatedMidiOutputBehaviour behaviour;
        // With a count of 2 the first two releases answer MidiStillPlaying and the third MidiOk.
        behaviour.stillPlayingCount = 2;
        midi.addOutputPort(QStringLiteral("out"), behaviour);
        QList<QByteArray> seen;
        midi.setDeviceHandler([&seen](int, const QByteArray& message) { seen << message; });
        MidiBackend& backend = backendFor(midi);
        auto output = backend.openOutput(0, nullptr);
        QVERIFY(output);

        const QByteArray first = QByteArray::fromHex("f041100000006812001200026cf7");
        QCOMPARE(output->sendExclusive(first), int(MidiOk));
        QCOMPARE(output->sendExclusive(first), int(MidiNotReady));
        // Short messages are not held up by the exclusive one; program change has one data byte.
        QCOMPARE(output->sendShort(0x3f22b0), int(MidiOk));
        // The status is in the lowest byte and the data bytes follow upwards: 0x3f22b0 goes out as
        // b0 22 3f. 0x05c0 goes out as c0 05, without a third byte.
        QCOMPARE(output->sendShort(0x05c0), int(MidiOk));

        QVERIFY(signalled(output->completionDescriptor(), 5000));
        QCOMPARE(output->releaseExclusive(), int(MidiStillPlaying));
        QVERIFY(signalled(output->completionDescriptor(), 5000));
        // Every MidiStillPlaying answer is followed by a new signal, so a caller can wait on the
        // descriptor again before it retries.
        QCOMPARE(output->releaseExclusive(), int(MidiStillPlaying));
        QVERIFY(signalled(output->completionDescriptor(), 5000));
        QCOMPARE(output->releaseExclusive(), int(MidiOk));
        // The successful release leaves the descriptor quiet. With nothing in flight a further
        // release gives MidiNotReady, and the next exclusive message is accepted.
        QVERIFY(!signalled(output->completionDescriptor(), 0));
        QCOMPARE(output->releaseExclusive(), int(MidiNotReady));
        QCOMPARE(output->sendExclusive(first), int(MidiOk));

        // The second sendExclusive() was refused, so the first message appears once before the
        // short ones and once after them, from the last send.
        const QList<QByteArray> expected{first, QByteArray::fromHex("b0223f"), QByteArray::fromHex("c005"), first};
        QCOMPARE(midi.sentMessages(0), expected);
        QCOMPARE(seen, expected);
    }

    void aMessageNeverReturnedComesBackOnReset()
    {
        SimulatedMidi& midi = freshMidi();
        SimulatedMidiOutputBehaviour behaviour;
        behaviour.neverReturned = true;
        midi.addOutputPort(QStringLiteral("out"), behaviour);
        MidiBackend& backend = backendFor(midi);
        auto output = backend.openOutput(0, nullptr);
        QVERIFY(output);
        QCOMPARE(output->sendExclusive(QByteArray::fromHex("f07ef7")), int(MidiOk));
        QVERIFY(!signalled(output->completionDescriptor(), 100));
        output->reset();
        // reset() only makes the message come back; it still has to be released like a completed
        // one.
        QVERIFY(signalled(output->completionDescriptor(), 5000));
        QCOMPARE(output->releaseExclusive(), int(MidiOk));
    }

    void delayedCompletionAndSendFailures()
    {
        SimulatedMidi& midi = freshMidi();
        SimulatedMidiOutputBehaviour behaviour;
        behaviour.completionDelayMs = 150;
        behaviour.shortResult = MidiFailed;
        midi.addOutputPort(QStringLiteral("out"), behaviour);
        MidiBackend& backend = backendFor(midi);
        auto output = backend.openOutput(0, nullptr);
        QVERIFY(output);
        QCOMPARE(output->sendShort(0x90), int(MidiFailed));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(output->sendExclusive(QByteArray::fromHex("f07ef7")), int(MidiOk));
        QVERIFY(signalled(output->completionDescriptor(), 10000));
        // The clock starts before the send, so the full 150 ms delay falls inside it; the limit of
        // 140 leaves 10 ms for coarse timers.
        QVERIFY2(clock.elapsed() >= 140, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(output->releaseExclusive(), int(MidiOk));

        behaviour.exclusiveResult = MidiNoMemory;
        // The new behaviour applies to the output that is already open.
        midi.setOutputBehaviour(0, behaviour);
        QCOMPARE(output->sendExclusive(QByteArray::fromHex("f07ef7")), int(MidiNoMemory));
        // Only the accepted exclusive message counts; the failed short one and the refused
        // exclusive one are not recorded.
        QCOMPARE(midi.sentMessages(0).size(), 1);
    }

    void inputArrivesOnItsOwnThreadInChunks()
    {
        SimulatedMidi& midi = freshMidi();
        midi.addInputPort(QStringLiteral("in"));
        MidiBackend& backend = backendFor(midi);
        Received received;
        int result = -1;
        auto input = backend.openInput(0, received.handler(), &result);
        QVERIFY(input);
        QCOMPARE(result, int(MidiOk));
        QTRY_VERIFY_WITH_TIMEOUT(midi.inputOpen(0), 10000);

        // 1300 bytes cannot fit in fewer than three chunks of at most 512, so the input has to
        // split them.
        QByteArray bytes(1300, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i % 128);
        std::thread device([&midi, bytes] { midi.inject(0, bytes); });
        device.join();
        QTRY_COMPARE_WITH_TIMEOUT(received.all().size(), bytes.size(), 10000);
        QCOMPARE(received.all(), bytes);
        for (qsizetype size : received.sizes())
            QVERIFY(size <= 512);
        // Read without the mutex: the handler stores the thread under the same lock as the bytes,
        // and all() has already seen the last of them.
        QVERIFY(received.thread != std::this_thread::get_id());

        input.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!midi.inputOpen(0), 10000);
        // With the input closed, inject() reports that nobody took the bytes.
        QVERIFY(!midi.inject(0, bytes));
    }

    // A frame beyond the simulator's limit ends its link: the input says so instead of looking
    // open while nothing more arrives.
    void anOversizedFrameLosesTheLink()
    {
        QFETCH_GLOBAL(bool, served);
        SimulatedMidi& midi = freshMidi();
        midi.addInputPort(QStringLiteral("in"));
        MidiBackend& backend = backendFor(midi);
        Received received;
        int result = -1;
        auto input = backend.openInput(0, received.handler(), &result);
        QVERIFY(input);
        QTRY_VERIFY_WITH_TIMEOUT(midi.inputOpen(0), 10000);
        QVERIFY(midi.inject(0, QByteArray("\x90\x3c\x7f")));
        QTRY_COMPARE_WITH_TIMEOUT(received.all().size(), 3, 10000);
        QVERIFY(!input->linkLost());
        // In-process there is no link to lose, so the rest applies to the socket run only.
        if (!served)
            return;
        // This is 1048577 bytes, one more than 1 MiB. inject() still returns true, so the loss
        // shows only on the client's input.
        QVERIFY(midi.inject(0, QByteArray((1 << 20) + 1, '\x01')));
        QTRY_VERIFY_WITH_TIMEOUT(input->linkLost(), 10000);
        // Still the three bytes from before: no part of the oversized frame is handed on.
        QCOMPARE(received.all().size(), 3);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestMidiPorts)
#include "tst_midiports.moc"
