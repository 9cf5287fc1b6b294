// What the LAN drivers share: the answers to Telnet option requests (one per change, not one per
// request) and the bound on what may wait unsent on a link.

#include "support/testmain.h"
#include "switcher/switcherlan.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using plovis::SwitcherWrite;
using plovis::TelnetOptionAnswers;

using TelnetRequests = QList<QPair<quint8, quint8>>;

namespace {

constexpr quint8 kWill = 0xFB;
constexpr quint8 kWont = 0xFC;
constexpr quint8 kDo = 0xFD;
constexpr quint8 kDont = 0xFE;

// The answer (verb and option) to each request in turn, "-" for none.
QByteArray answersTo(TelnetOptionAnswers& answers, const TelnetRequests& requests)
{
    QByteArray out;
    for (const auto& [verb, option] : requests) {
        const quint8 reply = answers.answer(verb, option);
        out += reply == 0 ? QByteArray("-") : QByteArray(1, char(reply)) + char(option);
    }
    return out;
}

QByteArray pair(quint8 verb, quint8 option)
{
    return QByteArray(1, char(verb)) + char(option);
}

} // namespace

class TestSwitcherLan : public QObject {
    Q_OBJECT

private slots:
    void optionAnswers_data()
    {
        using Requests = TelnetRequests;
        QTest::addColumn<int>("accepted");
        QTest::addColumn<Requests>("requests");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("refused once per direction") << -1 << Requests{{kWill, 1}, {kWill, 1}, {kDo, 1}, {kDo, 1}}
                                                   << pair(kDont, 1) + "-" + pair(kWont, 1) + "-";
        QTest::newRow("a refusal confirmed stays answered")
            << -1 << Requests{{kWill, 24}, {kWont, 24}, {kWill, 24}} << pair(kDont, 24) + "--";
        QTest::newRow("WONT and DONT of an option never on") << -1 << Requests{{kWont, 5}, {kDont, 6}} << QByteArray("--");
        QTest::newRow("accepted both ways, once each")
            << 3 << Requests{{kDo, 3}, {kWill, 3}, {kWill, 3}, {kDo, 3}} << pair(kWill, 3) + pair(kDo, 3) + "--";
        QTest::newRow("accepted option switched off and on again")
            << 3 << Requests{{kWill, 3}, {kWont, 3}, {kWont, 3}, {kWill, 3}}
            << pair(kDo, 3) + pair(kDont, 3) + "-" + pair(kDo, 3);
        QTest::newRow("others refused beside the accepted one") << 3 << Requests{{kDo, 1}, {kWill, 24}}
                                                                << pair(kWont, 1) + pair(kDont, 24);
    }
    void optionAnswers()
    {
        QFETCH(int, accepted);
        QFETCH(TelnetRequests, requests);
        QFETCH(QByteArray, expected);
        TelnetOptionAnswers answers(accepted);
        QCOMPARE(answersTo(answers, requests), expected);
        // A new connection starts over.
        answers.reset();
        QCOMPARE(answersTo(answers, requests), expected);
    }

    // Qt keeps what the kernel has not taken; before the event loop runs nothing leaves, so the
    // second write would leave more than the limit waiting.
    void unsentBytesAreBounded()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(socket.waitForConnected(10000));
        const QByteArray chunk(3000, 'x');
        QCOMPARE(plovis::writeWithinUnsentLimit(socket, chunk), SwitcherWrite::Written);
        QCOMPARE(plovis::writeWithinUnsentLimit(socket, chunk), SwitcherWrite::OverLimit);
        QCOMPARE(socket.bytesToWrite(), qint64(chunk.size()));
        QCOMPARE(plovis::writeWithinUnsentLimit(socket, QByteArray(1096, 'y')), SwitcherWrite::Written);
        QCOMPARE(socket.bytesToWrite(), plovis::kSwitcherUnsentLimit);
    }
};

PLOVIS_TEST_GUILESS_MAIN(TestSwitcherLan)
#include "tst_switcherlan.moc"
