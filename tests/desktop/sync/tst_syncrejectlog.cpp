// The bounded "SYNC rejected connection from" warning: once a second per address with the
// count of refusals it stands for, one spelling for v4-mapped addresses, at most ten lines a
// second however many addresses storm in, and at most 64 addresses remembered.

#include "sync/syncrejectlog.h"
#include "support/logcapture.h"
#include "support/testmain.h"

#include <QTest>

using namespace plovis::sync;
using plovis::test::LogCapture;

class TestSyncRejectLog : public QObject
{
    Q_OBJECT

private slots:
    void oncePerSecondWithCount()
    {
        LogCapture log;
        SyncRejectLog reject;
        const QHostAddress peer("192.0.2.9");
        QVERIFY(reject.reject(peer, "not the configured peer", 10000));
        for (int i = 1; i < 50; ++i)
            QVERIFY(!reject.reject(i % 2 ? QHostAddress("::ffff:192.0.2.9") : peer, "not the configured peer", 10000 + i * 10));
        QVERIFY(!reject.reject(peer, "not the configured peer", 10999));
        QVERIFY(reject.reject(peer, "already connected", 11000));
        const auto lines = log.matching("SYNC rejected connection from");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].text, QString("SYNC rejected connection from 192.0.2.9 (not the configured peer) count 1"));
        QCOMPARE(lines[1].text, QString("SYNC rejected connection from 192.0.2.9 (already connected) count 51"));
    }

    void stormFromManyAddressesIsBounded()
    {
        LogCapture log;
        SyncRejectLog reject;
        int written = 0;
        for (int second = 0; second < 3; ++second) {
            for (int i = 0; i < 500; ++i) {
                const QHostAddress address(quint32(0xc6336400u + quint32(i)));  // 198.51.100.0/24 and on
                written += reject.reject(address, "not the configured peer", 5000 + second * 1000 + i) ? 1 : 0;
            }
        }
        // The clock is fixed: ten lines in each of the three seconds, exactly.
        QCOMPARE(written, 30);
        QCOMPARE(log.matching("SYNC rejected connection from").size(), written);
    }

    // 64 addresses are remembered, the one whose last line is oldest is forgotten first: its
    // next line counts afresh, while the next oldest keeps the refusal it has not reported yet.
    void forgetsTheOldestBeyondItsAddresses()
    {
        LogCapture log;
        SyncRejectLog reject;
        const auto address = [](int i) { return QHostAddress(quint32(0xcb007100u + quint32(i))); };  // 203.0.113.x
        QVERIFY(reject.reject(address(0), "not the configured peer", 0));
        QVERIFY(!reject.reject(address(0), "not the configured peer", 50));
        QVERIFY(reject.reject(address(1), "not the configured peer", 100));
        QVERIFY(!reject.reject(address(1), "not the configured peer", 150));
        for (int i = 2; i <= 64; ++i)
            QVERIFY(reject.reject(address(i), "not the configured peer", i * 100));
        QVERIFY(reject.reject(address(1), "not the configured peer", 7000));
        QVERIFY(reject.reject(address(0), "not the configured peer", 7100));
        const auto lines = log.matching("SYNC rejected connection from");
        QCOMPARE(lines.size(), 67);
        QCOMPARE(lines[65].text, QString("SYNC rejected connection from 203.0.113.1 (not the configured peer) count 2"));
        QCOMPARE(lines[66].text, QString("SYNC rejected connection from 203.0.113.0 (not the configured peer) count 1"));
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSyncRejectLog)
#include "tst_syncrejectlog.moc"
