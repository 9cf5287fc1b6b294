// The ALSA sequencer's open path, in a program of its own: where the kernel offers no sequencer,
// CTest lists the entry as skipped with the reason instead of a skipped row inside a passing test.

#include "platform/midi/midiports.h"
#include "support/testmain.h"

#include <QtTest>

#include <mutex>

using namespace plovis::platform;

class TestAlsaMidiSequencer : public QObject {
    Q_OBJECT

private slots:
    void portsOpenAndABadIndexIsRefused()
    {
        QString reason;
        if (!alsaSequencerAvailable(&reason))
            QSKIP(qPrintable(reason));  // "no ALSA sequencer: ..."
        auto alsa = createAlsaMidiBackend();
        const QStringList outputs = alsa->outputPortNames();
        const QStringList inputs = alsa->inputPortNames();
        if (outputs.isEmpty() || inputs.isEmpty())
            QSKIP("no ALSA sequencer port to open (no MIDI device and no virtual port)");
        int result = -1;
        auto output = alsa->openOutput(0, &result);
        QVERIFY2(output, qPrintable(midiResultText(result)));
        std::mutex mutex;
        QByteArray received;
        auto input = alsa->openInput(
            0,
            [&](const QByteArray& bytes) {
                std::lock_guard lock(mutex);
                received += bytes;
            },
            &result);
        QVERIFY2(input, qPrintable(midiResultText(result)));
        QCOMPARE(alsa->openOutput(outputs.size(), &result), nullptr);
        QCOMPARE(result, int(MidiBadPort));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestAlsaMidiSequencer)
#include "tst_alsamidisequencer.moc"
