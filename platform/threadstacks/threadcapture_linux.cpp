// Capturing other threads of this process with a private real-time signal.
//
// The handler runs on the interrupted thread and must stay async-signal-safe: it takes no lock,
// allocates nothing and calls only raw system calls and sem_post. It copies the interrupted
// registers and a window of the stack into the one preallocated slot, then posts the semaphore.
// The watcher asks one thread at a time, so a single slot is enough, and unwinds later from the
// copy, after every thread has answered and gone back to work.

#include "threadcapture_p.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace plovis::platform {
namespace {

constexpr std::size_t kStackWindowBytes = 128 * 1024;
constexpr int kMaxRawRegisters = 40;
constexpr int kMaxReadableRanges = 4096;
// A handler that has begun its copy finishes within microseconds; this only bounds a pathology.
constexpr int kWriterGraceMs = 200;

// The slot's state word carries the thread it is meant for, so that a late answer from an
// earlier thread can never be taken for the one asked now.
enum SlotPhase : std::uint64_t { Idle = 0, Armed = 1, Writing = 2, Done = 3 };

constexpr std::uint64_t ticket(std::uint32_t threadId, SlotPhase phase)
{
    return (std::uint64_t(threadId) << 2) | phase;
}

struct ReadableRange
{
    std::uintptr_t start;
    std::uintptr_t end;
};

struct CaptureSlot
{
    std::atomic<std::uint64_t> state{Idle};
    int rawRegisterCount = 0;
    std::uint64_t rawRegisters[kMaxRawRegisters];
    std::uint64_t stackAddress = 0;
    std::size_t stackBytes = 0;
    // Used only when the kernel refuses process_vm_readv: the watcher lists the readable
    // mappings before arming, and the handler copies only inside the one that holds the stack
    // pointer.
    int readableRangeCount = 0;
    ReadableRange readableRanges[kMaxReadableRanges];
    alignas(16) unsigned char stack[kStackWindowBytes];
};

// Allocated once and never freed: a handler that answers after its wait ran out may still look
// at it, and the signal's disposition is never reset for the same reason (the default action of
// a real-time signal ends the process).
std::atomic<CaptureSlot*> g_slot{nullptr};
sem_t g_answered;
int g_signal = 0;
std::mutex g_installMutex;
std::mutex g_captureMutex;

struct RegisterLayout
{
    const char* name;
    int rawIndex;
};

#if defined(__x86_64__)
constexpr RegisterLayout kNamedRegisters[] = {
    {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI},
    {"rdi", REG_RDI}, {"rbp", REG_RBP}, {"rsp", REG_RSP}, {"r8", REG_R8}, {"r9", REG_R9},
    {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14},
    {"r15", REG_R15}, {"rip", REG_RIP}, {"eflags", REG_EFL},
};
// DWARF order: rax rdx rcx rbx rsi rdi rbp rsp r8..r15, then the return address column (rip).
constexpr int kDwarfOrder[] = {REG_RAX, REG_RDX, REG_RCX, REG_RBX, REG_RSI, REG_RDI, REG_RBP, REG_RSP,
                               REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15,
                               REG_RIP};
constexpr int kPcIndex = REG_RIP;
constexpr int kSpIndex = REG_RSP;
constexpr int kFpIndex = REG_RBP;

void copyRegisters(const ucontext_t* context, CaptureSlot* slot)
{
    const int count = NGREG < kMaxRawRegisters ? int(NGREG) : kMaxRawRegisters;
    for (int i = 0; i < count; ++i)
        slot->rawRegisters[i] = static_cast<std::uint64_t>(context->uc_mcontext.gregs[i]);
    slot->rawRegisterCount = count;
}
#elif defined(__aarch64__)
// Raw layout: x0..x30, sp, pc, pstate.
constexpr RegisterLayout kNamedRegisters[] = {
    {"x0", 0},   {"x1", 1},   {"x2", 2},   {"x3", 3},   {"x4", 4},   {"x5", 5},   {"x6", 6},
    {"x7", 7},   {"x8", 8},   {"x9", 9},   {"x10", 10}, {"x11", 11}, {"x12", 12}, {"x13", 13},
    {"x14", 14}, {"x15", 15}, {"x16", 16}, {"x17", 17}, {"x18", 18}, {"x19", 19}, {"x20", 20},
    {"x21", 21}, {"x22", 22}, {"x23", 23}, {"x24", 24}, {"x25", 25}, {"x26", 26}, {"x27", 27},
    {"x28", 28}, {"x29", 29}, {"x30", 30}, {"sp", 31},  {"pc", 32},  {"pstate", 33},
};
constexpr int kDwarfOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                               16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr int kPcIndex = 32;
constexpr int kSpIndex = 31;
constexpr int kFpIndex = 29;

void copyRegisters(const ucontext_t* context, CaptureSlot* slot)
{
    for (int i = 0; i < 31; ++i)
        slot->rawRegisters[i] = context->uc_mcontext.regs[i];
    slot->rawRegisters[31] = context->uc_mcontext.sp;
    slot->rawRegisters[32] = context->uc_mcontext.pc;
    slot->rawRegisters[33] = context->uc_mcontext.pstate;
    slot->rawRegisterCount = 34;
}
#else
#define PLOVIS_THREADSTACKS_NO_REGISTERS 1
#endif

#ifndef PLOVIS_THREADSTACKS_NO_REGISTERS
void copyStack(CaptureSlot* slot)
{
    const std::uintptr_t sp = slot->rawRegisters[kSpIndex];
    slot->stackAddress = sp;
    slot->stackBytes = 0;
    iovec local{slot->stack, kStackWindowBytes};
    iovec remote{reinterpret_cast<void*>(sp), kStackWindowBytes};
    // Reads up to the first unmapped page instead of faulting.
    const long copied = syscall(SYS_process_vm_readv, static_cast<long>(getpid()), &local, 1L, &remote, 1L, 0L);
    if (copied > 0) {
        slot->stackBytes = static_cast<std::size_t>(copied);
        return;
    }
    for (int i = 0; i < slot->readableRangeCount; ++i) {
        const ReadableRange& range = slot->readableRanges[i];
        if (sp >= range.start && sp < range.end) {
            std::size_t bytes = range.end - sp;
            if (bytes > kStackWindowBytes)
                bytes = kStackWindowBytes;
            std::memcpy(slot->stack, reinterpret_cast<const void*>(sp), bytes);
            slot->stackBytes = bytes;
            return;
        }
    }
}
#endif

void captureSignalHandler(int, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    CaptureSlot* slot = g_slot.load(std::memory_order_acquire);
    // Only our own tgkill counts; a stray signal from elsewhere is ignored.
    if (slot && info && info->si_code == SI_TKILL && info->si_pid == getpid()) {
        const auto self = static_cast<std::uint32_t>(syscall(SYS_gettid));
        std::uint64_t expected = ticket(self, Armed);
        if (slot->state.compare_exchange_strong(expected, ticket(self, Writing), std::memory_order_acq_rel)) {
#ifndef PLOVIS_THREADSTACKS_NO_REGISTERS
            copyRegisters(static_cast<const ucontext_t*>(context), slot);
            copyStack(slot);
#else
            (void)context;
            slot->rawRegisterCount = 0;
            slot->stackBytes = 0;
#endif
            slot->state.store(ticket(self, Done), std::memory_order_release);
            sem_post(&g_answered);
        }
    }
    errno = savedErrno;
}

// Picks the first real-time signal nobody else handles and installs the handler for good.
bool installHandler()
{
    std::lock_guard lock(g_installMutex);
    if (g_signal != 0)
        return true;
    if (sem_init(&g_answered, 0, 0) != 0)
        return false;
    for (int candidate = SIGRTMIN + 4; candidate <= SIGRTMAX; ++candidate) {
        struct sigaction current {};
        if (sigaction(candidate, nullptr, &current) != 0)
            continue;
        const bool unused = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
        if (!unused)
            continue;
        struct sigaction action {};
        action.sa_sigaction = captureSignalHandler;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        if (sigaction(candidate, &action, nullptr) != 0)
            continue;
        g_slot.store(new CaptureSlot, std::memory_order_release);
        g_signal = candidate;
        return true;
    }
    sem_destroy(&g_answered);
    return false;
}

// Another library may have taken the signal over since; then its handler must not be fired.
bool handlerStillOurs()
{
    struct sigaction current {};
    return sigaction(g_signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO)
        && current.sa_sigaction == captureSignalHandler;
}

void fillReadableRanges(CaptureSlot* slot)
{
    slot->readableRangeCount = 0;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!maps.atEnd() && slot->readableRangeCount < kMaxReadableRanges) {
        const QByteArray line = maps.readLine();
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 2 || !fields.at(1).startsWith('r'))
            continue;
        const QList<QByteArray> bounds = fields.at(0).split('-');
        bool startOk = false;
        bool endOk = false;
        const std::uintptr_t start = bounds.value(0).toULongLong(&startOk, 16);
        const std::uintptr_t end = bounds.value(1).toULongLong(&endOk, 16);
        if (startOk && endOk && end > start)
            slot->readableRanges[slot->readableRangeCount++] = {start, end};
    }
}

timespec deadlineAfter(int ms)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long long ns = now.tv_nsec + static_cast<long long>(ms % 1000) * 1000000LL;
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + ms / 1000 + static_cast<time_t>(ns / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return deadline;
}

bool waitForState(CaptureSlot* slot, std::uint64_t wanted, int timeoutMs)
{
    const timespec deadline = deadlineAfter(timeoutMs);
    while (slot->state.load(std::memory_order_acquire) != wanted) {
        if (sem_clockwait(&g_answered, CLOCK_MONOTONIC, &deadline) != 0 && errno == ETIMEDOUT)
            return slot->state.load(std::memory_order_acquire) == wanted;
    }
    return true;
}

void drainSemaphore()
{
    while (sem_trywait(&g_answered) == 0) {
    }
}

QString threadName(std::uint32_t threadId)
{
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(threadId));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(comm.readAll()).trimmed();
}

CapturedThread takeSlot(const CaptureSlot* slot, std::uint32_t threadId)
{
    CapturedThread thread;
    thread.threadId = threadId;
#ifndef PLOVIS_THREADSTACKS_NO_REGISTERS
    if (slot->rawRegisterCount > kPcIndex) {
        for (const RegisterLayout& layout : kNamedRegisters)
            thread.registers.append({QString::fromLatin1(layout.name), slot->rawRegisters[layout.rawIndex]});
        for (int index : kDwarfOrder)
            thread.unwindRegisters.append(slot->rawRegisters[index]);
        thread.programCounter = slot->rawRegisters[kPcIndex];
        thread.stackPointer = slot->rawRegisters[kSpIndex];
        thread.framePointer = slot->rawRegisters[kFpIndex];
    }
#endif
    thread.stackAddress = slot->stackAddress;
    thread.stack = QByteArray(reinterpret_cast<const char*>(slot->stack), qsizetype(slot->stackBytes));
    return thread;
}

} // namespace

QList<std::uint32_t> listProcessThreads(bool* ok)
{
    QList<std::uint32_t> ids;
    QDir tasks(QStringLiteral("/proc/self/task"));
    const bool readable = tasks.exists();
    if (readable) {
        // Directory order is the kernel's task order.
        const QStringList entries = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& entry : entries) {
            bool numeric = false;
            const uint id = entry.toUInt(&numeric);
            if (numeric && id != 0)
                ids.append(id);
        }
    }
    if (ok)
        *ok = readable && !ids.isEmpty();
    return ids;
}

ThreadCaptureResult captureProcessThreads(std::uint32_t excludedThreadId, int perThreadTimeoutMs)
{
    ThreadCaptureResult result;
    std::lock_guard lock(g_captureMutex);
    bool listed = false;
    const QList<std::uint32_t> ids = listProcessThreads(&listed);
    result.listed = listed;
    if (!listed || !installHandler() || !handlerStillOurs()) {
        result.skippedThreads = int(ids.size());
        return result;
    }
    CaptureSlot* slot = g_slot.load(std::memory_order_acquire);
    // A handler stuck since an earlier capture still owns the slot.
    const std::uint64_t left = slot->state.load(std::memory_order_acquire);
    if ((left & 3) == Writing && !waitForState(slot, (left & ~std::uint64_t(3)) | Done, kWriterGraceMs)) {
        result.skippedThreads = int(ids.size());
        return result;
    }
    slot->state.store(Idle, std::memory_order_release);
    fillReadableRanges(slot);
    const pid_t pid = getpid();
    for (std::uint32_t id : ids) {
        if (id == excludedThreadId)
            continue;
        const QString name = threadName(id);
        drainSemaphore();
        slot->state.store(ticket(id, Armed), std::memory_order_release);
        if (syscall(SYS_tgkill, static_cast<long>(pid), static_cast<long>(id), static_cast<long>(g_signal)) != 0) {
            slot->state.store(Idle, std::memory_order_release);
            ++result.skippedThreads; // ended since the list was read
            continue;
        }
        if (!waitForState(slot, ticket(id, Done), perThreadTimeoutMs)) {
            std::uint64_t expected = ticket(id, Armed);
            if (slot->state.compare_exchange_strong(expected, Idle, std::memory_order_acq_rel)) {
                ++result.skippedThreads;
                continue;
            }
            // The handler started writing just as the wait ran out: let it finish.
            if (!waitForState(slot, ticket(id, Done), kWriterGraceMs)) {
                result.skippedThreads += 1;
                break;
            }
        }
        CapturedThread thread = takeSlot(slot, id);
        thread.name = name;
        slot->state.store(Idle, std::memory_order_release);
        result.threads.append(std::move(thread));
    }
    return result;
}

} // namespace plovis::platform
