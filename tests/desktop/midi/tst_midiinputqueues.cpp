#include "midi/midibytepacker.h"
#include "midi/midiinputqueues.h"

#include "support/testmain.h"

#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

// Counts every allocation of the process, so a test can prove a path allocates nothing.
namespace {
std::atomic<long> g_allocations{0};
}

#ifndef ORVANE_TSAN
void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

MidiPacked pack(int status, int first, int second)
{
    return static_cast<MidiPacked>(status) | static_cast<MidiPacked>(first) << 8 | static_cast<MidiPacked>(second) << 16;
}

// Queues the messages from a second thread, as the port's input thread does.
void queueFromThread(MidiInputQueues& queues, const QList<MidiPacked>& messages)
{
    std::thread feeder([&] {
        for (MidiPacked packed : messages)
            queueMidiMessage(queues, packed);
    });
    feeder.join();
}

QList<int> valuesOf(const MidiPacked* messages, int count)
{
    QList<int> values;
    for (int i = 0; i < count; ++i)
        values << static_cast<int>((messages[i] >> 16) & 0xFF);
    return values;
}

} // namespace

class TestMidiInputQueues : public QObject
{
    Q_OBJECT

private slots:
    // What one take hands over after messages from the input thread. kind: the kind of
    // controller 7 on channel 1.
    void take_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<MidiPacked>>("messages");
        QTest::addColumn<QList<int>>("notes");
        QTest::addColumn<QList<int>>("buttons");
        QTest::addColumn<QList<int>>("relatives");
        QTest::addColumn<QList<int>>("absolute"); // last value, lowest, highest; empty for none
        QTest::addColumn<int>("received");

        const int absolute = int(MidiControllerKind::Absolute);
        const int button = int(MidiControllerKind::Button);
        const int relative = int(MidiControllerKind::Relative);
        QTest::newRow("clock, pitch bend, program change dropped")
            << absolute << QList<MidiPacked>{0xF8, pack(0xE0, 0, 64), pack(0xC0, 5, 0), pack(0xA0, 1, 2)}
            << QList<int>{} << QList<int>{} << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("data byte above 127 dropped")
            << absolute << QList<MidiPacked>{pack(0xB0, 7, 200), pack(0x90, 130, 1)} << QList<int>{} << QList<int>{}
            << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("notes pass, velocity 0 too")
            << absolute << QList<MidiPacked>{pack(0x90, 36, 100), pack(0x90, 36, 0), pack(0x80, 36, 0)}
            << QList<int>{100, 0, 0} << QList<int>{} << QList<int>{} << QList<int>{} << 3;
        QTest::newRow("button edges only")
            << button
            << QList<MidiPacked>{pack(0xB0, 7, 127), pack(0xB0, 7, 127), pack(0xB0, 7, 0), pack(0xB0, 7, 0),
                                 pack(0xB0, 7, 127)}
            << QList<int>{} << QList<int>{127, 0, 127} << QList<int>{} << QList<int>{} << 5;
        QTest::newRow("button edges at 64")
            << button
            << QList<MidiPacked>{pack(0xB0, 7, 63), pack(0xB0, 7, 64), pack(0xB0, 7, 63), pack(0xB0, 7, 65)}
            << QList<int>{} << QList<int>{63, 64, 63, 65} << QList<int>{} << QList<int>{} << 4;
        QTest::newRow("data bytes of 127 pass")
            << absolute << QList<MidiPacked>{pack(0x90, 127, 127), pack(0xB0, 7, 127)} << QList<int>{127}
            << QList<int>{} << QList<int>{} << QList<int>{127, 127, 127} << 2;
        QTest::newRow("data bytes of 128 dropped")
            << absolute << QList<MidiPacked>{pack(0xB0, 7, 128), pack(0x90, 128, 1), pack(0x90, 1, 128)}
            << QList<int>{} << QList<int>{} << QList<int>{} << QList<int>{} << 0;
        QTest::newRow("relative passes every message")
            << relative << QList<MidiPacked>{pack(0xB0, 7, 1), pack(0xB0, 7, 1), pack(0xB0, 7, 127)} << QList<int>{}
            << QList<int>{} << QList<int>{1, 1, 127} << QList<int>{} << 3;
        QTest::newRow("absolute coalesced")
            << absolute << QList<MidiPacked>{pack(0xB0, 7, 10), pack(0xB0, 7, 50), pack(0xB0, 7, 30)}
            << QList<int>{} << QList<int>{} << QList<int>{} << QList<int>{30, 10, 50} << 3;
    }

    void take()
    {
        QFETCH(int, kind);
        QFETCH(QList<MidiPacked>, messages);
        QFETCH(QList<int>, notes);
        QFETCH(QList<int>, buttons);
        QFETCH(QList<int>, relatives);
        QFETCH(QList<int>, absolute);
        QFETCH(int, received);
        auto queues = std::make_unique<MidiInputQueues>();
        MidiControllerKinds kinds;
        kinds.fill(MidiControllerKind::Absolute);
        kinds[7] = MidiControllerKind(kind);
        installMidiControllerKinds(*queues, kinds);
        queueFromThread(*queues, messages);
        auto snapshot = std::make_unique<MidiQueueSnapshot>();
        takeQueuedMidi(*queues, *snapshot);
        QCOMPARE(valuesOf(snapshot->notes.data(), snapshot->noteCount), notes);
        QCOMPARE(valuesOf(snapshot->buttons.data(), snapshot->buttonCount), buttons);
        QCOMPARE(valuesOf(snapshot->relatives.data(), snapshot->relativeCount), relatives);
        QCOMPARE(snapshot->absoluteCount, absolute.isEmpty() ? 0 : 1);
        if (!absolute.isEmpty()) {
            const MidiAbsoluteEntry& entry = snapshot->absolutes[0];
            QCOMPARE((QList<int>{int((entry.message >> 16) & 0xFF), int(entry.lowest), int(entry.highest)}), absolute);
        }
        QCOMPARE(snapshot->received, std::uint64_t(received));
        // The take resets everything but the kinds and button states.
        takeQueuedMidi(*queues, *snapshot);
        QCOMPARE(snapshot->noteCount + snapshot->buttonCount + snapshot->relativeCount + snapshot->absoluteCount, 0);
        QCOMPARE(snapshot->received, std::uint64_t(0));
    }

    void buttonStatesResetByNewKinds()
    {
        auto queues = std::make_unique<MidiInputQueues>();
        MidiControllerKinds kinds;
        kinds.fill(MidiControllerKind::Absolute);
        kinds[7] = MidiControllerKind::Button;
        installMidiControllerKinds(*queues, kinds);
        auto snapshot = std::make_unique<MidiQueueSnapshot>();
        queueMidiMessage(*queues, pack(0xB0, 7, 0));
        takeQueuedMidi(*queues, *snapshot);
        queueMidiMessage(*queues, pack(0xB0, 7, 0));
        takeQueuedMidi(*queues, *snapshot);
        QCOMPARE(snapshot->buttonCount, 0);
        installMidiControllerKinds(*queues, kinds);
        queueMidiMessage(*queues, pack(0xB0, 7, 0));
        takeQueuedMidi(*queues, *snapshot);
        QCOMPARE(snapshot->buttonCount, 1);
    }

    // A full queue drops its messages as a whole; the others are handed over.
    void overflow()
    {
        auto queues = std::make_unique<MidiInputQueues>();
        QList<MidiPacked> messages;
        for (int i = 0; i < kMidiQueueCapacity + 1; ++i)
            messages << pack(0x90, i % 128, 1 + i % 127);
        messages << pack(0xB3, 1, 5);
        queueFromThread(*queues, messages);
        auto snapshot = std::make_unique<MidiQueueSnapshot>();
        takeQueuedMidi(*queues, *snapshot);
        QVERIFY(snapshot->noteOverflow);
        QCOMPARE(snapshot->noteCount, 0);
        QCOMPARE(snapshot->absoluteCount, 1);
        QCOMPARE(snapshot->absolutes[0].message, pack(0xB3, 1, 5));
        takeQueuedMidi(*queues, *snapshot);
        QVERIFY(!snapshot->noteOverflow);
        // 1024 notes fit.
        messages.resize(kMidiQueueCapacity);
        queueFromThread(*queues, messages);
        takeQueuedMidi(*queues, *snapshot);
        QCOMPARE(snapshot->noteCount, kMidiQueueCapacity);
    }

    void queueingAllocatesNothing()
    {
#ifdef ORVANE_TSAN
        QSKIP("the sanitizer runtime owns operator new");
#endif
        auto queues = std::make_unique<MidiInputQueues>();
        const long before = g_allocations.load();
        for (int i = 0; i < 5000; ++i) {
            queueMidiMessage(*queues, pack(0x90, i % 128, i % 128));
            queueMidiMessage(*queues, pack(0xB0 | (i % 16), i % 128, i % 128));
        }
        QCOMPARE(g_allocations.load() - before, 0L);
    }

    void decode_data()
    {
        QTest::addColumn<MidiPacked>("packed");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("pressed");
        QTest::newRow("note on") << pack(0x99, 36, 100) << "note" << 10 << 36 << 100 << true;
        QTest::newRow("note on velocity 0") << pack(0x90, 36, 0) << "note" << 1 << 36 << 0 << false;
        QTest::newRow("note off") << pack(0x8F, 1, 64) << "note" << 16 << 1 << 64 << false;
        QTest::newRow("control change") << pack(0xB0, 7, 127) << "cc" << 1 << 7 << 127 << false;
        QTest::newRow("pitch bend") << pack(0xE0, 1, 1) << "" << 0 << 0 << 0 << false;
        QTest::newRow("high bits set") << (pack(0x90, 1, 1) | 0x01000000u) << "" << 0 << 0 << 0 << false;
    }

    void decode()
    {
        QFETCH(MidiPacked, packed);
        QFETCH(QString, type);
        QFETCH(int, channel);
        QFETCH(int, number);
        QFETCH(int, value);
        QFETCH(bool, pressed);
        const MidiMessage message = decodeMidiMessage(packed);
        QCOMPARE(message.type, type);
        QCOMPARE(message.channel, channel);
        QCOMPARE(message.number, number);
        QCOMPARE(message.value, value);
        QCOMPARE(message.pressed, pressed);
        QCOMPARE(message.rangeMinimum, -1);
        QCOMPARE(message.rangeMaximum, -1);
    }

    // The byte stream of a port into packed messages.
    void packer_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<MidiPacked>>("packed");
        QTest::newRow("whole messages") << QByteArray::fromHex("902464b00740")
                                        << QList<MidiPacked>{pack(0x90, 0x24, 0x64), pack(0xB0, 7, 0x40)};
        QTest::newRow("running status") << QByteArray::fromHex("b0070a0714")
                                        << QList<MidiPacked>{pack(0xB0, 7, 10), pack(0xB0, 7, 20)};
        QTest::newRow("clock inside a message") << QByteArray::fromHex("90f824f864")
                                                << QList<MidiPacked>{pack(0x90, 0x24, 0x64)};
        QTest::newRow("exclusive message skipped") << QByteArray::fromHex("f0417f10f7b00701")
                                                   << QList<MidiPacked>{pack(0xB0, 7, 1)};
        QTest::newRow("program change is one data byte")
            << QByteArray::fromHex("c005b00702") << QList<MidiPacked>{pack(0xC0, 5, 0), pack(0xB0, 7, 2)};
        QTest::newRow("data without status") << QByteArray::fromHex("2464") << QList<MidiPacked>{};
        QTest::newRow("message cut short") << QByteArray::fromHex("9024b00703") << QList<MidiPacked>{pack(0xB0, 7, 3)};
    }

    void packer()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<MidiPacked>, packed);
        // Fed whole and byte by byte: the same messages.
        for (const int chunk : {int(bytes.size()), 1}) {
            MidiBytePacker packer;
            QList<MidiPacked> out;
            for (int at = 0; at < bytes.size(); at += chunk)
                packer.feed(reinterpret_cast<const unsigned char*>(bytes.constData()) + at,
                            std::min<std::size_t>(chunk, bytes.size() - at), [&](MidiPacked p) { out << p; });
            QCOMPARE(out, packed);
        }
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestMidiInputQueues)
#include "tst_midiinputqueues.moc"
