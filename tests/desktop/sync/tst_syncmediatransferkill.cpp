// A receiver killed with SIGKILL in the middle of a 64 MiB file: the final name holds nothing,
// and the next run of the receiver fetches the file whole. The receiver is a helper process;
// this process is the primary that serves the file.

#include "mediatransferharness.h"
#include "support/processsignal.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

#include <signal.h>

using namespace plovis::sync;
using namespace plovis::sync::test;

class TestSyncMediaTransferKill : public QObject
{
    Q_OBJECT

private slots:
    void killedReceiverLeavesNoFinalFileAndFetchesAgain()
    {
        MediaHarness h;
        const qint64 size = qint64(64) << 20;
        QVERIFY(h.share("big.bin", size));
        SyncMediaTransfer& sender = h.realPrimary();
        sender.setLimits(SyncTransferLimits{});  // 20 MB/s: a few seconds for the whole file
        const quint16 base = freeSyncBasePort();
        QVERIFY(base);
        QString error;
        QVERIFY2(h.links.primary.link.start(linkConfig(SyncRole::Primary, base), &error), qPrintable(error));

        const QString helper = QCoreApplication::applicationDirPath() + "/syncmediareceiverhelper";
        const QStringList args{QString::number(base), h.secondary.root, h.source("big.bin")};
        const QString copy = h.copyOf(h.source("big.bin"));
        const QString part = syncPartPath(h.secondary.root, MediaHarness::syncPathOf(h.source("big.bin")));

        QProcess first;
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(helper, args);
        QVERIFY(first.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo(part).size() >= 8 * 1048576; }, kMediaWaitMs));
        QVERIFY(plovis::test::signalIfRunning(first, SIGKILL));
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
        QVERIFY(!QFileInfo::exists(copy));
        QVERIFY(QFileInfo(part).size() < size);
        // The sender notices the lost channel and gives the file up.
        QVERIFY(QTest::qWaitFor([&] { return !sender.isSending(); }, kMediaWaitMs));

        sender.setLimits(MediaHarness::fastLimits());
        QProcess second;
        second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second.start(helper, args);
        QVERIFY(second.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(QFileInfo(copy).size(), size);
        QCOMPARE(fileSha256(copy), fileSha256(h.source("big.bin")));
        QVERIFY(!QFileInfo::exists(part));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncMediaTransferKill)
#include "tst_syncmediatransferkill.moc"
