// Unwinding copied stacks and naming code addresses with libdw.
//
// The session reports the process's modules from /proc/self/maps and attaches a thread state
// whose callbacks serve registers and memory from a CapturedThread, so the unwinder walks the
// copy taken inside the signal handler, never the live stack that has moved on since.

#include "threadcapture_p.h"

#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

#include <elfutils/libdwfl.h>
#include <unistd.h>

namespace plovis::platform {

// Turns a captured thread into a list of code addresses and each address into text with module,
// symbol and source line. prepare() comes first: it fills the libdw session that unwind(),
// describe() and modules() read, and without it they fall back to the frame-pointer chain, a bare
// address and an empty list. unwind() lends the thread and the result list to the Session for one
// walk, and the libdw callbacks get that Session back through their void pointer. The Session's
// address is handed to libdw once, so it must stay put as long as the dwfl handle lives.
struct DwarfSymbols::Session
{
    Dwfl* dwfl = nullptr;
    bool reported = false;
    bool attached = false;
    // Set only while unwind() runs; the callbacks refuse to serve a thread while it is null.
    const CapturedThread* current = nullptr;
    QList<StackFrame>* frames = nullptr;
    int maxFrames = 0;
};

namespace {

char* g_debuginfoPath = nullptr;

// Separate debug files are looked up by build id only: the standard look-up may ask a
// debuginfod server over the network, which has no place in a stall report.
const Dwfl_Callbacks kCallbacks = {
    dwfl_linux_proc_find_elf,
    dwfl_build_id_find_debuginfo,
    nullptr,
    &g_debuginfoPath,
};

using Session = DwarfSymbols::Session;

// Reads one 8-byte word from the copied window, or fails if any byte lies outside it. With 32
// bytes copied from 0x1000, 0x1018 is the last readable address. The size test comes before the
// subtraction, which would otherwise wrap, and comparing offsets avoids overflow in address + 8.
bool readCopied(const CapturedThread& thread, std::uint64_t address, std::uint64_t* value)
{
    const std::uint64_t size = std::uint64_t(thread.stack.size());
    if (address < thread.stackAddress || size < sizeof(*value) || address - thread.stackAddress > size - sizeof(*value))
        return false;
    std::memcpy(value, thread.stack.constData() + (address - thread.stackAddress), sizeof(*value));
    return true;
}

pid_t nextThread(Dwfl*, void*, void**)
{
    return 0; // threads are only reached by id
}

bool getThread(Dwfl*, pid_t tid, void* arg, void** threadArg)
{
    auto* session = static_cast<Session*>(arg);
    if (!session->current || pid_t(session->current->threadId) != tid)
        return false;
    *threadArg = session;
    return true;
}

bool memoryRead(Dwfl*, Dwarf_Addr address, Dwarf_Word* result, void* arg)
{
    auto* session = static_cast<Session*>(arg);
    std::uint64_t value = 0;
    if (!session->current || !readCopied(*session->current, address, &value))
        return false;
    *result = value;
    return true;
}

bool setInitialRegisters(Dwfl_Thread* thread, void* arg)
{
    auto* session = static_cast<Session*>(arg);
    // current needs no null check here, because libdw asks for registers only after getThread has
    // accepted the thread.
    const QList<std::uint64_t>& registers = session->current->unwindRegisters;
    if (registers.isEmpty())
        return false;
    QList<Dwarf_Word> words(registers.begin(), registers.end());
    if (!dwfl_thread_state_registers(thread, 0, unsigned(words.size()), words.constData()))
        return false;
#if defined(__aarch64__)
    // The aarch64 register list ends at sp and holds no pc, so it is passed separately; on x86_64
    // rip is already the last entry.
    dwfl_thread_state_register_pc(thread, session->current->programCounter);
#endif
    return true;
}

const Dwfl_Thread_Callbacks kThreadCallbacks = {
    nextThread, getThread, memoryRead, setInitialRegisters, nullptr, nullptr,
};

int collectFrame(Dwfl_Frame* frame, void* arg)
{
    auto* session = static_cast<Session*>(arg);
    Dwarf_Addr pc = 0;
    bool activation = false;
    // Aborting only ends the walk: unwind() ignores the result and keeps the frames gathered so
    // far.
    if (!dwfl_frame_pc(frame, &pc, &activation) || pc == 0)
        return DWARF_CB_ABORT;
    session->frames->append({pc, activation});
    return session->frames->size() >= session->maxFrames ? DWARF_CB_ABORT : DWARF_CB_OK;
}

QString demangled(const char* name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // Names that are not mangled C++, such as main, fail to demangle and are shown as they are.
    if (status != 0 || !text)
        return QString::fromUtf8(name);
    const QString result = QString::fromUtf8(text);
    // __cxa_demangle allocates its result with malloc, so it is released with free.
    std::free(text);
    return result;
}

QString hex(std::uint64_t value)
{
    return QString::number(value, 16);
}

int collectModule(Dwfl_Module* module, void**, const char* name, Dwarf_Addr start, void* arg)
{
    Dwarf_Addr end = 0;
    dwfl_module_info(module, nullptr, nullptr, &end, nullptr, nullptr, nullptr, nullptr);
    static_cast<QList<LoadedModuleRange>*>(arg)->append({QString::fromUtf8(name ? name : "?"), start, end});
    return DWARF_CB_OK;
}

} // namespace

// Follows the saved frame pointers: the word at the frame pointer is the caller's frame pointer,
// the next one the return address. If 0x7000 holds 0x7040 and 0x7008 holds 0x401234, 0x401234 is
// added and the walk goes on at 0x7040. A misaligned pointer, one outside the copy or a zero
// return address ends it.
QList<StackFrame> walkFramePointers(const CapturedThread& thread, int maxFrames)
{
    QList<StackFrame> frames;
    if (thread.programCounter == 0 || maxFrames <= 0)
        return frames;
    frames.append({thread.programCounter, true});
    std::uint64_t framePointer = thread.framePointer;
    while (frames.size() < maxFrames) {
        std::uint64_t next = 0;
        std::uint64_t returnAddress = 0;
        if ((framePointer & 7) != 0 || !readCopied(thread, framePointer, &next)
            || !readCopied(thread, framePointer + 8, &returnAddress) || returnAddress == 0)
            break;
        frames.append({returnAddress, false});
        // Tested after the append, so the last return address is kept; strict growth also rules
        // out an endless loop.
        if (next <= framePointer) // the chain must climb the stack
            break;
        framePointer = next;
    }
    return frames;
}

DwarfSymbols::DwarfSymbols()
    : m_session(std::make_unique<Session>())
{
}

DwarfSymbols::~DwarfSymbols()
{
    if (m_session->dwfl)
        dwfl_end(m_session->dwfl);
}

bool DwarfSymbols::ready() const
{
    return m_session->reported;
}

bool DwarfSymbols::prepare()
{
    Session& s = *m_session;
    if (!s.dwfl) {
        s.dwfl = dwfl_begin(&kCallbacks);
        if (!s.dwfl)
            return false;
    }
    // Reporting again keeps the modules already known and adds the new ones.
    dwfl_report_begin(s.dwfl);
    const int reportError = dwfl_linux_proc_report(s.dwfl, getpid());
    dwfl_report_end(s.dwfl, nullptr, nullptr);
    if (reportError != 0) {
        // A failed first report drops the handle, so the next call starts afresh; after an earlier
        // success the session is kept and still counts as ready.
        if (!s.reported) {
            dwfl_end(s.dwfl);
            s.dwfl = nullptr;
        }
        return s.reported;
    }
    s.reported = true;
    // Attached once, after the report, since with no Elf given libdw takes the architecture from
    // the reported modules. A failure does not fail prepare(): naming still works and unwind()
    // uses the frame-pointer chain.
    if (!s.attached)
        s.attached = dwfl_attach_state(s.dwfl, nullptr, getpid(), &kThreadCallbacks, &s);
    return true;
}

QList<StackFrame> DwarfSymbols::unwind(const CapturedThread& thread, int maxFrames)
{
    Session& s = *m_session;
    QList<StackFrame> frames;
    if (s.attached && !thread.unwindRegisters.isEmpty()) {
        s.current = &thread;
        s.frames = &frames;
        s.maxFrames = maxFrames;
        dwfl_getthread_frames(s.dwfl, pid_t(thread.threadId), collectFrame, &s);
        // Both pointers refer to objects that do not outlive the call.
        s.current = nullptr;
        s.frames = nullptr;
    }
    // CFI can be missing or wrong for hand-written code; the frame-pointer chain is the fallback.
    if (frames.size() <= 1) {
        const QList<StackFrame> chain = walkFramePointers(thread, maxFrames);
        // The chain wins only when it is longer; on a tie libdw's frame stays.
        if (chain.size() > frames.size())
            frames = chain;
    }
    return frames;
}

QString DwarfSymbols::describe(const StackFrame& frame)
{
    Session& s = *m_session;
    // A return address points after its call; the call itself names the caller.
    const Dwarf_Addr lookup = frame.activation || frame.address == 0 ? frame.address : frame.address - 1;
    Dwfl_Module* module = s.reported ? dwfl_addrmodule(s.dwfl, lookup) : nullptr;
    if (!module)
        return QStringLiteral("?+0x") + hex(frame.address);
    Dwarf_Addr start = 0;
    const char* name = dwfl_module_info(module, nullptr, &start, nullptr, nullptr, nullptr, nullptr, nullptr);
    const QString moduleName = QFileInfo(QString::fromUtf8(name ? name : "?")).fileName();
    GElf_Off offset = 0;
    GElf_Sym symbol{};
    const char* symbolName = dwfl_module_addrinfo(module, lookup, &offset, &symbol, nullptr, nullptr, nullptr);
    // Without a symbol the offset counts from the module's start, not from a function.
    if (!symbolName)
        return moduleName + QStringLiteral("+0x") + hex(frame.address - start);
    // lookup - offset is the symbol's start, so the displacement belongs to the real address, not
    // the one looked up. For a return address 0x1010 in a function at 0x1000, lookup is 0x100f,
    // offset 0xf and the text shows +0x10.
    const std::uint64_t displacement = frame.address - (lookup - offset);
    QString text = moduleName + u'!' + demangled(symbolName) + QStringLiteral("+0x") + hex(displacement);
    if (Dwfl_Line* line = dwfl_module_getsrc(module, lookup)) {
        int lineNumber = 0;
        if (const char* file = dwfl_lineinfo(line, nullptr, &lineNumber, nullptr, nullptr, nullptr))
            text += QStringLiteral(" (%1:%2)").arg(QFileInfo(QString::fromUtf8(file)).fileName()).arg(lineNumber);
    }
    return text;
}

QList<LoadedModuleRange> DwarfSymbols::modules()
{
    QList<LoadedModuleRange> list;
    if (m_session->reported)
        dwfl_getmodules(m_session->dwfl, collectModule, &list, 0);
    return list;
}

} // namespace plovis::platform
