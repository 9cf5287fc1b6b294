// The run witness: a thread of the process that is busy leaves no hole, a process that is
// stopped leaves one as long as the stop; disarmed it reports nothing.

#include "macros/processrunwitness.h"

#include "support/testmain.h"

#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

class TestProcessRunWitness : public QObject
{
    Q_OBJECT

private slots:
    void disarmedReportsNothing();
    void busyThreadLeavesNoHole();
    void stoppedProcessLeavesAHole();
};

void TestProcessRunWitness::disarmedReportsNothing()
{
    ProcessRunWitness witness;
    std::this_thread::sleep_for(300ms);
    QCOMPARE(witness.takeLongestHoleMs(), std::int64_t(0));
    witness.arm();
    witness.disarm();
    std::this_thread::sleep_for(300ms);
    QCOMPARE(witness.takeLongestHoleMs(), std::int64_t(0));
}

void TestProcessRunWitness::busyThreadLeavesNoHole()
{
    ProcessRunWitness witness;
    witness.arm();
    // This thread neither polls nor yields for 2500 ms, as a GUI thread stuck in a repaint.
    const auto until = std::chrono::steady_clock::now() + 2500ms;
    while (std::chrono::steady_clock::now() < until) {
    }
    // Ticks come every 100 ms; the bound leaves a loaded machine room to wake the thread late.
    const std::int64_t hole = witness.takeLongestHoleMs();
    QVERIFY2(hole < 2000, qPrintable(QString::number(hole)));
    // The hole is taken: a fresh call starts from there.
    QVERIFY(witness.takeLongestHoleMs() < 2000);
}

void TestProcessRunWitness::stoppedProcessLeavesAHole()
{
    int toParent[2];
    QCOMPARE(::pipe(toParent), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(toParent[0]);
        ProcessRunWitness witness;
        witness.arm();
        std::this_thread::sleep_for(300ms);
        witness.takeLongestHoleMs();
        const char armed = 'a';
        if (::write(toParent[1], &armed, 1) != 1)
            ::_exit(2);
        // Stopped by the parent meanwhile; the answer comes once it runs again.
        std::this_thread::sleep_for(3500ms);
        const std::int64_t hole = witness.takeLongestHoleMs();
        const bool ok = ::write(toParent[1], &hole, sizeof hole) == ssize_t(sizeof hole);
        ::_exit(ok ? 0 : 2);
    }
    ::close(toParent[1]);
    char armed = 0;
    QCOMPARE(::read(toParent[0], &armed, 1), ssize_t(1));
    QCOMPARE(::kill(child, SIGSTOP), 0);
    std::this_thread::sleep_for(2500ms);
    QCOMPARE(::kill(child, SIGCONT), 0);
    std::int64_t hole = -1;
    const ssize_t got = ::read(toParent[0], &hole, sizeof hole);
    ::close(toParent[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(got, ssize_t(sizeof hole));
    QVERIFY2(hole >= 2400, qPrintable(QString::number(hole)));
}

PLOVIS_TEST_GUILESS_MAIN(TestProcessRunWitness)
#include "tst_processrunwitness.moc"
