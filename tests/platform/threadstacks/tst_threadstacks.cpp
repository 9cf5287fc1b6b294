/*
 * Tests the capture of thread stacks against live threads, then the JSON text of a dump and the
 * replaceable sampler factory. The capture tests park helper threads in a function with a known
 * name, capture the process from the test's thread, unwind the captured registers and stacks, and
 * look for that name in the frame texts. A helper can also block its signals, which makes it a
 * thread the capture has to skip. Symbols are prepared before frames are described. The dump test
 * needs no live thread, as it formats fixed values and reads the JSON back.
 */
#include "platform/threadstacks/threadstacks.h"

#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <csignal>
#include <thread>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace plovis::platform;

namespace {

// This is the kernel's thread id, the same numbering the task list and the captures use. A
// pthread_t or std::thread::id could not be compared with them.
std::uint32_t currentThreadId()
{
    return std::uint32_t(syscall(SYS_gettid));
}

// A thread parked in a named function until released; optionally with every signal blocked.
class Parked
{
public:
    explicit Parked(bool blockSignals)
        : m_blockSignals(blockSignals)
    {
        m_thread = std::thread([this] { parkedInCaptureTest(this); });
        // Wait until the thread has published its id; 0 means not yet, as no thread has that id.
        // Once the constructor returns, the thread is in the parked function and its signal mask
        // is set.
        while (m_id.load() == 0)
            QThread::msleep(1);
    }
    ~Parked()
    {
        m_release = true;
        // The join has to come before the members go away, since the thread reads them through its
        // pointer, and destroying a joinable std::thread would end the process.
        m_thread.join();
    }
    std::uint32_t id() const { return m_id.load(); }
    void unblockSignals() { m_unblock = true; }
    bool unblocked() const { return m_unblocked.load(); }

private:
    // Kept out of line so that the function has a stack frame and a symbol of its own, which the
    // capture test searches for by name.
    Q_NEVER_INLINE static void parkedInCaptureTest(Parked* self)
    {
        // The mask is set before the id is published. In the other order a capture could reach the
        // thread while it still accepted signals.
        if (self->m_blockSignals) {
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
        }
        self->m_id = currentThreadId();
        while (!self->m_release.load()) {
            // The exchange takes the request once. The thread has to lift the mask itself, because
            // pthread_sigmask changes only the calling thread.
            if (self->m_unblock.exchange(false)) {
                sigset_t all;
                sigfillset(&all);
                pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
                // A signal that was pending is delivered before pthread_sigmask returns, so
                // whoever sees this flag knows that the late signal has already been taken.
                self->m_unblocked = true;
            }
            QThread::msleep(2);
        }
        // This emits no instruction; it is a compiler barrier between the loop and the function's
        // return.
        asm volatile("" ::: "memory");
    }

    bool m_blockSignals = false;
    std::atomic<std::uint32_t> m_id{0};
    std::atomic<bool> m_release{false};
    // Set by the test and cleared by the thread when it acts on it; the answer comes back in the
    // next flag, which stays set.
    std::atomic<bool> m_unblock{false};
    std::atomic<bool> m_unblocked{false};
    std::thread m_thread;
};

// The pointer leads into the result's own list, so it is valid only while that result lives
// unchanged. Null means the thread was not captured.
const CapturedThread* findThread(const ThreadCaptureResult& result, std::uint32_t id)
{
    for (const CapturedThread& thread : result.threads) {
        if (thread.threadId == id)
            return &thread;
    }
    return nullptr;
}

// Recognisable by its frame text alone; everything else it returns is empty or false.
class NullSampler final : public ThreadStackSampler
{
public:
    ThreadCaptureResult captureThreads(std::uint32_t, int) override { return {}; }
    bool prepareSymbols() override { return false; }
    QList<StackFrame> unwindThread(const CapturedThread&, int) override { return {}; }
    QString describeFrame(const StackFrame&) override { return QStringLiteral("null"); }
    QList<LoadedModuleRange> moduleMap() override { return {}; }
};

std::unique_ptr<ThreadStackSampler> makeNullSampler()
{
    return std::make_unique<NullSampler>();
}

} // namespace

class TestThreadStacks : public QObject
{
    Q_OBJECT

private slots:
    void taskListHoldsEveryThread();
    void everyOtherThreadIsCapturedAndNamed();
    void threadThatBlocksTheSignalIsSkipped();
    void frameTextForUnknownAddress();
    void dumpFormat();
    void factoryCanBeReplaced();
};

void TestThreadStacks::taskListHoldsEveryThread()
{
    Parked worker(false);
    bool ok = false;
    const QList<std::uint32_t> ids = listProcessThreads(&ok);
    QVERIFY(ok);
    QVERIFY(ids.contains(currentThreadId()));
    QVERIFY(ids.contains(worker.id()));
}

void TestThreadStacks::everyOtherThreadIsCapturedAndNamed()
{
    Parked first(false);
    Parked second(false);
    auto sampler = createThreadStackSampler();
    const ThreadCaptureResult result = sampler->captureThreads(currentThreadId(), 500);
    QVERIFY(result.listed);
    QCOMPARE(result.skippedThreads, 0);
    QVERIFY(!findThread(result, currentThreadId()));
    // The task list includes the calling thread and the capture leaves it out, hence one less.
    // This holds only while no thread starts or ends between the two calls.
    QCOMPARE(result.threads.size(), listProcessThreads().size() - 1);
    QVERIFY(sampler->prepareSymbols());
    QVERIFY(!sampler->moduleMap().isEmpty());

    // The expected form is module!function+0xoffset (file:line). The text around the function name
    // is left open for its scope and parameters. Renaming the test program, this source file or
    // the parked function means changing the pattern too.
    const QRegularExpression frameText(
        QStringLiteral("^tst_threadstacks!.*parkedInCaptureTest.*\\+0x[0-9a-f]+ \\(tst_threadstacks\\.cpp:\\d+\\)$"));
    for (const std::uint32_t id : {first.id(), second.id()}) {
        const CapturedThread* thread = findThread(result, id);
        QVERIFY(thread);
        QVERIFY(!thread->registers.isEmpty());
        QVERIFY(!thread->stack.isEmpty());
        QVERIFY(thread->programCounter != 0);
        const QList<StackFrame> frames = sampler->unwindThread(*thread, 48);
        QVERIFY(frames.size() > 2);
        QVERIFY(frames.size() <= 48);
        // The innermost frame is the point where the thread was interrupted; the frames above it
        // come from return addresses.
        QVERIFY(frames.constFirst().activation);
        QStringList texts;
        for (const StackFrame& frame : frames)
            texts.append(sampler->describeFrame(frame));
        // The thread spends nearly all its time inside the sleep call, so the named function is
        // usually some frames up, and a match in any frame is enough.
        bool named = false;
        for (const QString& text : std::as_const(texts))
            named = named || frameText.match(text).hasMatch();
        QVERIFY2(named, qPrintable(texts.join(u'\n')));
    }
}

void TestThreadStacks::threadThatBlocksTheSignalIsSkipped()
{
    Parked deaf(true);
    Parked hearing(false);
    auto sampler = createThreadStackSampler();
    const ThreadCaptureResult result = sampler->captureThreads(currentThreadId(), 100);
    QVERIFY(!findThread(result, deaf.id()));
    QVERIFY(findThread(result, hearing.id()));
    // At least one, not exactly one: only the two parked threads are under the test's control
    // here.
    QVERIFY(result.skippedThreads >= 1);

    // The late signal is answered into nothing once the thread lets it in.
    deaf.unblockSignals();
    QTRY_VERIFY(deaf.unblocked());
    // The same sampler is used again, so an answer left over from the first capture must not upset
    // this one. The skipped count also starts afresh.
    const ThreadCaptureResult again = sampler->captureThreads(currentThreadId(), 500);
    QVERIFY(findThread(again, deaf.id()));
    QVERIFY(findThread(again, hearing.id()));
    QCOMPARE(again.skippedThreads, 0);
}

void TestThreadStacks::frameTextForUnknownAddress()
{
    auto sampler = createThreadStackSampler();
    QVERIFY(sampler->prepareSymbols());
    // Address 0x10 lies in no loaded module, so the module shows as a question mark and the whole
    // address stands as the offset.
    QCOMPARE(sampler->describeFrame({0x10, true}), QStringLiteral("?+0x10"));
}

void TestThreadStacks::dumpFormat()
{
    ThreadDump dump;
    dump.processId = 4321;
    dump.time = QDateTime(QDate(2026, 12, 21), QTime(14, 5, 6, 7));
    dump.stalledMs = 8123;
    // The GUI thread has the process id as its own id, as the main thread of a Linux process does.
    dump.guiThreadId = 4321;
    ThreadDump::Thread thread;
    thread.threadId = 4321;
    thread.name = QStringLiteral("orvane");
    thread.gui = true;
    // The first value needs all 64 bits. A JSON number read as a double is exact only up to 2^53,
    // so registers and addresses are written as hex strings.
    thread.registers = {{QStringLiteral("rip"), 0xffffffffffff1234ULL}, {QStringLiteral("rsp"), 0x7ffc0000ULL}};
    thread.frames = {{0x401000, true}, {0x402000, false}};
    // The texts run parallel to the frames: entry i describes frame i.
    thread.frameTexts = {QStringLiteral("orvane!main+0x10 (main.cpp:3)"), QStringLiteral("libc.so.6+0x2000")};
    dump.threads = {thread};
    dump.modules = {{QStringLiteral("/usr/bin/orvane"), 0x400000, 0x500000}};

    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(formatThreadDump(dump), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(root.value("format").toString(), QStringLiteral("orvane-stall-dump"));
    QCOMPARE(root.value("version").toInt(), 1);
    QCOMPARE(root.value("pid").toInteger(), 4321);
    QCOMPARE(root.value("stalledMs").toInteger(), 8123);
    QCOMPARE(root.value("guiThread").toInteger(), 4321);
    // Only the start is compared, down to the milliseconds (7 becomes .007), which leaves room for
    // a time zone after it.
    QVERIFY(root.value("time").toString().startsWith(QStringLiteral("2026-12-21T14:05:06.007")));
    const QJsonObject first = root.value("threads").toArray().at(0).toObject();
    QCOMPARE(first.value("id").toInteger(), 4321);
    QCOMPARE(first.value("name").toString(), QStringLiteral("orvane"));
    QVERIFY(first.value("gui").toBool());
    const QJsonArray registers = first.value("registers").toArray();
    QCOMPARE(registers.at(0).toObject().value("name").toString(), QStringLiteral("rip"));
    QCOMPARE(registers.at(0).toObject().value("value").toString(), QStringLiteral("0xffffffffffff1234"));
    const QJsonArray frames = first.value("frames").toArray();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(1).toObject().value("address").toString(), QStringLiteral("0x402000"));
    QCOMPARE(frames.at(0).toObject().value("text").toString(), QStringLiteral("orvane!main+0x10 (main.cpp:3)"));
    const QJsonObject module = root.value("modules").toArray().at(0).toObject();
    QCOMPARE(module.value("path").toString(), QStringLiteral("/usr/bin/orvane"));
    QCOMPARE(module.value("start").toString(), QStringLiteral("0x400000"));
    QCOMPARE(module.value("end").toString(), QStringLiteral("0x500000"));
}

void TestThreadStacks::factoryCanBeReplaced()
{
    setThreadStackSamplerFactory(makeNullSampler);
    QCOMPARE(createThreadStackSampler()->describeFrame({}), QStringLiteral("null"));
    // A null factory brings the built-in sampler back, which the next check tells by its different
    // frame text.
    setThreadStackSamplerFactory(nullptr);
    QVERIFY(createThreadStackSampler()->describeFrame({0x10, true}) != QStringLiteral("null"));
}

PLOVIS_TEST_GUILESS_MAIN(TestThreadStacks)
#include "tst_threadstacks.moc"
