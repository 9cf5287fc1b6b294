/*
 * Exercises the queue from the GUI thread: a test enqueues work with or without a completion, then
 * lets the event loop spin in QTRY_* or qWait so that outcomes can be delivered. What the work
 * does is seen through atomics, semaphores or a locked log because it runs on another thread,
 * while completions write plain locals as they are due on the test's own thread. Work held by a
 * semaphore or a sleep makes overlaps and early deliveries visible. State that work touches after
 * its queue is gone is shared by pointer, not by reference.
 */
#include "app/backgroundioqueue.h"

#include "support/testmain.h"

#include <QMutex>
#include <QPointer>
#include <QSemaphore>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {

// Records events from any thread in order.
class EventLog
{
public:
    // The lock turns calls from the worker and the GUI thread into one sequence, so the list order
    // is the order in which the calls got the lock.
    void add(const QString& event)
    {
        QMutexLocker lock(&m_mutex);
        m_events.append(event);
    }
    // Returns a copy taken under the lock, so a test can compare it while the worker goes on
    // adding.
    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_events;
};

// Releases a semaphore when the last copy of the work function that holds it is destroyed.
struct DestructionSignal
{
    // Hold this through a shared_ptr and copy that pointer into lambdas. Copying the struct itself
    // would give each copy its own destructor, and the semaphore would be released more than once.
    explicit DestructionSignal(std::shared_ptr<QSemaphore> semaphore)
        : semaphore(std::move(semaphore))
    {
    }
    ~DestructionSignal() { semaphore->release(); }
    std::shared_ptr<QSemaphore> semaphore;
};

// Has no std::exception base, so a handler for standard exceptions does not catch it.
struct NotAnException
{
};

} // namespace

class TestBackgroundIoQueue : public QObject
{
    Q_OBJECT

private slots:
    void jobsRunInOrderAndCompleteOnTheGuiThread();
    void completionMayEnqueueTheNextJob();
    void idleTracksPendingAndUndeliveredJobs();
    void errorTextReachesCompletion_data();
    void errorTextReachesCompletion();
    void jobWithoutCompletionLeavesNoTrace();
    void jobWithoutWorkIsRefused();
    void stopAcceptingRefusesLaterJobsOnly();
    void fastEnqueuesDoNotStarveThePump();
    void destructionWhileWorkRunsIsSafe();
    void completionThatDestroysTheOwnerIsSafe();
};

void TestBackgroundIoQueue::jobsRunInOrderAndCompleteOnTheGuiThread()
{
    BackgroundIoQueue queue;
    auto log = std::make_shared<EventLog>();
    const std::thread::id guiThread = std::this_thread::get_id();
    std::atomic<int> workOnGuiThread{0};
    int completionsOffGuiThread = 0;
    for (int i = 1; i <= 3; ++i) {
        QVERIFY(queue.enqueue(
            [log, i, guiThread, &workOnGuiThread] {
                if (std::this_thread::get_id() == guiThread)
                    ++workOnGuiThread;
                log->add(QStringLiteral("work %1").arg(i));
                // Leaves room for a second job to start too early: its "work 2" would then land
                // before "work 1 end" and break the expected list.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                log->add(QStringLiteral("work %1 end").arg(i));
            },
            [log, i, guiThread, &completionsOffGuiThread](const QString& error) {
                if (std::this_thread::get_id() != guiThread)
                    ++completionsOffGuiThread;
                log->add(QStringLiteral("done %1 [%2]").arg(i).arg(error));
            }));
    }
    QTRY_VERIFY_WITH_TIMEOUT(queue.isIdle(), 10000);
    // The list demands more than ordered work: "done 1" stands before "work 2", so a job may start
    // only after the previous completion has run.
    QCOMPARE(log->events(), (QStringList{"work 1", "work 1 end", "done 1 []", "work 2", "work 2 end", "done 2 []",
                                         "work 3", "work 3 end", "done 3 []"}));
    QCOMPARE(workOnGuiThread.load(), 0);
    QCOMPARE(completionsOffGuiThread, 0);
}

void TestBackgroundIoQueue::completionMayEnqueueTheNextJob()
{
    BackgroundIoQueue queue;
    auto log = std::make_shared<EventLog>();
    QVERIFY(queue.enqueue([log] { log->add(QStringLiteral("first")); },
                          [log, &queue](const QString&) {
                              log->add(QStringLiteral("first done"));
                              // A QVERIFY inside a lambda returns from the lambda alone, but the
                              // failure is still recorded for the running test.
                              QVERIFY(queue.enqueue([log] { log->add(QStringLiteral("second")); },
                                                    [log](const QString&) { log->add(QStringLiteral("second done")); }));
                              // Taken up in the same tick: the queue is busy once the completion returns.
                          }));
    QTRY_COMPARE_WITH_TIMEOUT(log->events().size(), 4, 10000);
    QCOMPARE(log->events(), (QStringList{"first", "first done", "second", "second done"}));
    // Checked without waiting: the fourth event is logged inside the last completion, and the
    // queue must already be idle by then.
    QVERIFY(queue.isIdle());
}

void TestBackgroundIoQueue::idleTracksPendingAndUndeliveredJobs()
{
    BackgroundIoQueue queue;
    QVERIFY(queue.isIdle());
    // Starts with no permits, so the work blocks until the test releases one.
    auto release = std::make_shared<QSemaphore>();
    bool idleInsideLastCompletion = false;
    QVERIFY(queue.enqueue([release] { release->acquire(); }, [&](const QString&) {
        // The flag starts as false, so it can turn true only if this completion ran and saw an
        // idle queue. A job therefore stops counting before its completion is called.
        idleInsideLastCompletion = queue.isIdle();
    }));
    // No event loop has run since the enqueue, so a job counts from the moment it is accepted.
    QVERIFY(!queue.isIdle());
    QTest::qWait(60); // the work has started and is held
    QVERIFY(!queue.isIdle());
    release->release();
    QTRY_VERIFY_WITH_TIMEOUT(queue.isIdle(), 10000);
    QVERIFY(idleInsideLastCompletion);
}

void TestBackgroundIoQueue::errorTextReachesCompletion_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("returns normally") << 0 << QString();
    // Text outside Latin-1 shows a wrong decoding of the bytes from what(), which plain ASCII
    // would hide.
    QTest::newRow("standard exception, UTF-8 text") << 1 << QStringLiteral("Écriture échouée — 書き込み失敗");
    // A thrown object without a message is reported with this fixed text, so the caller still sees
    // a failure instead of the empty string that means success.
    QTest::newRow("other thrown object") << 2 << QStringLiteral("Background file operation failed.");
}

void TestBackgroundIoQueue::errorTextReachesCompletion()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    BackgroundIoQueue queue;
    // Tells "not called yet" apart from "called with an empty text"; with kind 0 the expected text
    // is itself empty, so a plain QString could not show that the completion ran.
    std::optional<QString> received;
    QVERIFY(queue.enqueue(
        [kind] {
            if (kind == 1)
                throw std::runtime_error("Écriture échouée — 書き込み失敗");
            if (kind == 2)
                throw NotAnException{};
        },
        [&received](const QString& error) { received = error; }));
    QTRY_VERIFY_WITH_TIMEOUT(received.has_value(), 10000);
    QCOMPARE(*received, expected);

    // The queue goes on after a failed job.
    bool nextRan = false;
    QVERIFY(queue.enqueue([] {}, [&nextRan](const QString&) { nextRan = true; }));
    QTRY_VERIFY_WITH_TIMEOUT(nextRan, 10000);
}

void TestBackgroundIoQueue::jobWithoutCompletionLeavesNoTrace()
{
    BackgroundIoQueue queue;
    std::atomic<bool> ran{false};
    // With no completion to wait for, the return to idle is the one sign that the job is over.
    QVERIFY(queue.enqueue([&ran] { ran = true; }, nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(queue.isIdle(), 10000);
    QVERIFY(ran.load());
}

void TestBackgroundIoQueue::jobWithoutWorkIsRefused()
{
    BackgroundIoQueue queue;
    bool completed = false;
    QVERIFY(!queue.enqueue(nullptr, [&completed](const QString&) { completed = true; }));
    QVERIFY(queue.isIdle());
    // Gives a wrongly kept job time to deliver its completion before the flag is checked.
    QTest::qWait(50);
    QVERIFY(!completed);
}

void TestBackgroundIoQueue::stopAcceptingRefusesLaterJobsOnly()
{
    BackgroundIoQueue queue;
    std::atomic<bool> earlierRan{false};
    bool earlierCompleted = false;
    QVERIFY(queue.enqueue([&earlierRan] { earlierRan = true; }, [&](const QString&) { earlierCompleted = true; }));
    // Called before the event loop has run again, so the first job is still undelivered. It must
    // nevertheless run and complete.
    queue.stopAccepting();

    auto destroyed = std::make_shared<QSemaphore>();
    // Three holders share the token: this variable and the two lambdas passed below. The semaphore
    // reaches 1 only when all three are gone, so one permit right after the reset proves that the
    // refused queue kept neither lambda.
    auto token = std::make_shared<DestructionSignal>(destroyed);
    std::atomic<bool> laterRan{false};
    bool laterCompleted = false;
    QVERIFY(!queue.enqueue([&laterRan, token] { laterRan = true; },
                           [&laterCompleted, token](const QString&) { laterCompleted = true; }));
    token.reset();
    QCOMPARE(destroyed->available(), 1); // both refused functions are gone already

    QTRY_VERIFY_WITH_TIMEOUT(queue.isIdle(), 10000);
    QVERIFY(earlierRan.load());
    QVERIFY(earlierCompleted);
    QVERIFY(!laterRan.load());
    QVERIFY(!laterCompleted);
    QVERIFY(!queue.enqueue([] {}, nullptr)); // there is no way back
}

void TestBackgroundIoQueue::fastEnqueuesDoNotStarveThePump()
{
    // A caller that enqueues more often than the pump interval must still see jobs complete
    // while it keeps enqueueing.
    BackgroundIoQueue queue;
    int completions = 0;
    int enqueued = 0;
    // A value of -1 means the feeder is still running; zero or more is the number of completions
    // seen at the hundredth enqueue.
    int completionsWhenEnqueueingStopped = -1;
    QTimer feeder;
    feeder.setTimerType(Qt::PreciseTimer);
    // A precise timer keeps the 5 ms gap close to its nominal value, so the hundred jobs arrive
    // over roughly half a second.
    feeder.setInterval(5);
    connect(&feeder, &QTimer::timeout, this, [&] {
        queue.enqueue([] {}, [&completions](const QString&) { ++completions; });
        if (++enqueued == 100) {
            feeder.stop();
            // Taken in the same call as the last enqueue. A pump whose timer was restarted by each
            // enqueue would still show 0 here, although all jobs would complete later.
            completionsWhenEnqueueingStopped = completions;
        }
    });
    feeder.start();
    QTRY_VERIFY_WITH_TIMEOUT(completionsWhenEnqueueingStopped >= 0, 20000);
    QVERIFY2(completionsWhenEnqueueingStopped > 0, "the pump never ran while jobs kept arriving");
    QTRY_VERIFY_WITH_TIMEOUT(queue.isIdle(), 20000);
    QCOMPARE(completions, 100);
}

void TestBackgroundIoQueue::destructionWhileWorkRunsIsSafe()
{
    auto started = std::make_shared<QSemaphore>();
    auto release = std::make_shared<QSemaphore>();
    auto workDestroyed = std::make_shared<QSemaphore>();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    auto secondRan = std::make_shared<std::atomic<bool>>(false);
    bool completed = false;
    {
        auto queue = std::make_unique<BackgroundIoQueue>();
        auto token = std::make_shared<DestructionSignal>(workDestroyed);
        // The work writes into its own buffer after the queue is gone; a queue that kept
        // the job's state to itself would be caught here (and by AddressSanitizer).
        QVERIFY(queue->enqueue(
            [started, release, finished, token] {
                std::string buffer(4096, 'x');
                started->release();
                release->acquire();
                buffer.assign(8192, 'y');
                finished->store(buffer.size() == 8192);
            },
            [&completed](const QString&) { completed = true; }));
        // Still waiting when the queue is destroyed, since the first job blocks the order. It must
        // be dropped, with neither its work nor its completion run.
        QVERIFY(queue->enqueue([secondRan] { secondRan->store(true); }, [&completed](const QString&) { completed = true; }));
        // Leaves the work function as the remaining owner of the token, so the semaphore later
        // reports the end of that function and not of this scope.
        token.reset();
        QTRY_VERIFY_WITH_TIMEOUT(started->available() == 1, 10000);
        // The work is waiting for a permit that is released only after this block, so a destructor
        // that joined the worker would hang here.
        queue.reset(); // must neither block nor wait for the work
    }
    release->release();
    // Blocks without running the event loop. The permit comes after the work has stored its
    // result, which makes the next check free of a race.
    QVERIFY(workDestroyed->tryAcquire(1, 10000)); // the work and its captures die on the worker
    QVERIFY(finished->load());
    QTest::qWait(80); // several would-be pump intervals
    QVERIFY(!completed);
    QVERIFY(!secondRan->load());
}

// The owner's reaction to an outcome may be to go away (closing a project ends its file work);
// the pump must not touch the destroyed queue afterwards (AddressSanitizer checks the memory).
void TestBackgroundIoQueue::completionThatDestroysTheOwnerIsSafe()
{
    // The owner is the queue's QObject parent, so deleting it deletes the queue from inside the
    // queue's own completion call.
    auto* owner = new QObject;
    auto* queue = new BackgroundIoQueue(owner);
    QPointer<QObject> watch(owner);
    auto secondRan = std::make_shared<std::atomic<bool>>(false);
    QVERIFY(queue->enqueue([] {}, [owner](const QString&) { delete owner; }));
    // Waits behind the job that deletes the owner and must vanish with the queue. It also shows
    // that an empty completion is accepted.
    QVERIFY(queue->enqueue([secondRan] { secondRan->store(true); }, {}));
    QTRY_VERIFY_WITH_TIMEOUT(watch.isNull(), 10000);
    QTest::qWait(80);
    QVERIFY(!secondRan->load());
}

PLOVIS_TEST_GUILESS_MAIN(TestBackgroundIoQueue)
#include "tst_backgroundioqueue.moc"
