#include "applog.h"

#include "applog_p.h"
#include "platform/files/regularfiles.h"
#include "settingsstore.h"

#include "platform/modules/modules.h"
#include "platform/process/process.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <system_error>

namespace {

constexpr char kBeforeSettingsPhase[] = "before-settings-initialization";
constexpr int kOpenedPathLimit = 32768;
// A fatal message's record gets this long to reach the disk before Qt aborts the process.
constexpr auto kFatalFlushWait = std::chrono::milliseconds(1000);
constexpr auto kWriterIdleWake = std::chrono::milliseconds(200);

// Serialises initLogging and shutdownLogging (thread start and join); never taken by writers.
std::mutex& lifecycleMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool qtHandlerInstalled = false; // guarded by lifecycleMutex

// 64-bit FNV-1a over the four bytes of the id, least significant first.
std::uint64_t threadHash(std::uint32_t threadId)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (int i = 0; i < 4; ++i) {
        hash ^= (threadId >> (8 * i)) & 0xFFu;
        hash *= 1099511628211ULL;
    }
    return hash;
}

QString currentThreadText()
{
    // The hash never changes for a thread, so compute its text once per thread.
    thread_local const QString text = QString::number(threadHash(plovis::platform::currentOsThreadId()));
    return text;
}

QString utcTimeText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

QString cutMessage(const QString& message)
{
    if (message.size() <= kLogMessageLimit)
        return message;
    QString cut = message.left(kLogMessageLimit);
    // Never leave half a surrogate pair: it would turn into a replacement character.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut;
}

QByteArray compactJson(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// QJsonObject keeps its keys sorted, which is the order the records need.
QByteArray formatRecord(const QString& time, const QString& level, const QString& source,
                        const QString& message, bool withProcessAndThread, const QString& thread = QString())
{
    QJsonObject record{{QStringLiteral("time"), time},
                       {QStringLiteral("level"), level},
                       {QStringLiteral("source"), source},
                       {QStringLiteral("message"), cutMessage(message)}};
    if (withProcessAndThread) {
        record.insert(QStringLiteral("pid"), double(plovis::platform::currentProcessId()));
        record.insert(QStringLiteral("thread"), thread.isEmpty() ? currentThreadText() : thread);
    }
    QByteArray line = compactJson(record);
    line.append('\n');
    return line;
}

QString recentText(const QByteArray& line)
{
    return QString::fromUtf8(line.trimmed());
}

// Set only while no log runs (tests); read by every writer of records and the writer thread.
std::function<qint64()> foldingClock;

// The clock of the folding windows.
qint64 foldingMs()
{
    if (foldingClock)
        return foldingClock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct FormattedLine
{
    QByteArray line;
    QString recent;
    QString time;
};

QList<FormattedLine> formatSummaries(const QList<LogRepeatFolding::Summary>& summaries)
{
    QList<FormattedLine> lines;
    for (const LogRepeatFolding::Summary& summary : summaries) {
        QByteArray line = formatRecord(summary.last.time, summary.last.level, summary.last.source,
                                       LogRepeatFolding::summaryMessage(summary, kLogMessageLimit), true,
                                       summary.last.thread);
        QString recent = recentText(line);
        lines.append({std::move(line), std::move(recent), summary.last.time});
    }
    return lines;
}

// Queues one line under the lock, or counts it as dropped when the queue is full; a drop notice
// goes before the first line accepted after drops.
void queueLineLocked(LoggerState& state, QByteArray line, QString recent, const QString& time)
{
    if (state.lineQueue.size() >= std::size_t(kLogQueueLimit)) {
        ++state.droppedCount;
        return;
    }
    if (state.droppedCount > 0) {
        QByteArray notice = formatRecord(
            time, QStringLiteral("WARN"), QStringLiteral("LOGGER"),
            QStringLiteral("Dropped %1 records because the log queue was full").arg(state.droppedCount), false);
        state.recentRecords.append(recentText(notice));
        state.lineQueue.push_back(std::move(notice));
        ++state.queuedLineCount;
        state.droppedCount = 0;
    }
    state.lineQueue.push_back(std::move(line));
    ++state.queuedLineCount;
    state.recentRecords.append(std::move(recent));
    while (state.recentRecords.size() > kRecentRecordLimit)
        state.recentRecords.removeFirst();
    state.wake.notify_one();
}

// Formats the summaries outside the lock and queues them.
void queueSummaries(LoggerState& state, std::unique_lock<std::mutex>& lock,
                    const QList<LogRepeatFolding::Summary>& summaries)
{
    if (summaries.isEmpty())
        return;
    lock.unlock();
    QList<FormattedLine> lines = formatSummaries(summaries);
    lock.lock();
    if (!state.accepting)
        return;
    for (FormattedLine& line : lines)
        queueLineLocked(state, std::move(line.line), std::move(line.recent), line.time);
}

// The writer's turn: summaries of floods that have stopped reach the file when their window
// ends, not with the next record alike. Returns how long the writer may wait for the next one.
std::chrono::milliseconds queueEndedSummaries(LoggerState& state)
{
    std::unique_lock lock(state.mutex);
    if (!state.accepting || state.stopping)
        return kWriterIdleWake;
    const qint64 now = foldingMs();
    queueSummaries(state, lock, state.repeats.takeEnded(now));
    const qint64 due = state.repeats.nextSummaryDueMs();
    if (due == LogRepeatFolding::kNothingDue)
        return kWriterIdleWake;
    return std::clamp(std::chrono::milliseconds(due - now), std::chrono::milliseconds(1), kWriterIdleWake);
}

void setLastLogWriteError(const QString& text)
{
    LoggerState& state = appLogger();
    std::lock_guard lock(state.mutex);
    state.lastWriteError = text;
}

QString defaultLogFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("logs"));
}

// Creates every missing folder of the path, private to the user.
bool ensureLogFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    while (!QFileInfo::exists(path)) {
        missing.prepend(path);
        const QString parent = QFileInfo(path).path();
        if (parent == path)
            break;
        path = parent;
    }
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString& dir : std::as_const(missing)) {
        if (!QDir().mkdir(dir, ownerOnly) && !QFileInfo(dir).isDir())
            return false;
    }
    return QFileInfo(folder).isDir();
}

// Keeps the newest files; a part another running instance still holds open stays.
void pruneLogFiles(const QString& folder)
{
    const QFileInfoList files = QDir(folder).entryInfoList(
        {QStringLiteral("orvane-*.jsonl"), QStringLiteral("plovis-*.jsonl")},
        QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time);
    for (qsizetype i = kLogFilesKept; i < files.size(); ++i)
        plovis::platform::removeFileUnlessLocked(files.at(i).absoluteFilePath());
}

struct LogPart
{
    QFile file;
    int counter = 0;
    qint64 size = 0;
};

bool openNextLogFile(LogPart& part)
{
    LoggerState& state = appLogger();
    part.file.close();
    if (!ensureLogFolder(state.logFolder)) {
        setLastLogWriteError(QStringLiteral("Cannot create log directory: %1").arg(state.logFolder));
        return false;
    }
    const QString name = state.baseName + QStringLiteral("-%1.jsonl").arg(part.counter, 4, 10, QLatin1Char('0'));
    ++part.counter;
    part.file.setFileName(QDir(state.logFolder).filePath(name));
    if (!part.file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        setLastLogWriteError(part.file.errorString());
        return false;
    }
    // Marks the part as in use, so retention in another instance leaves it alone.
    plovis::platform::lockFileShared(part.file.handle());
    part.size = 0;
    pruneLogFiles(state.logFolder);
    return true;
}

// The write that fills the disk stops short and gives no reason ("Unknown error"); the next
// attempt at the bytes left over gets the system's (ENOSPC). The part is given up either way.
QString writeFailureReason(QFile& file, QByteArrayView unwritten)
{
    const QString first = file.errorString();
    const bool retried = (unwritten.isEmpty() || file.write(unwritten.data(), unwritten.size()) == unwritten.size())
                         && file.flush();
    return retried ? first : file.errorString();
}

void writeBatch(LogPart& part, bool& ok, const std::deque<QByteArray>& batch)
{
    for (const QByteArray& line : batch) {
        if (!ok)
            continue;
        if (part.size + line.size() > kLogPartSizeLimit) {
            ok = openNextLogFile(part);
            if (!ok)
                continue;
        }
        const qint64 written = part.file.write(line);
        if (written > 0)
            part.size += written;
        if (written < line.size()) {
            // -1: the buffer's flush failed, its rest is still held and the line was not taken.
            const QByteArrayView rest = written > 0 ? QByteArrayView(line).sliced(written) : QByteArrayView();
            setLastLogWriteError(writeFailureReason(part.file, rest));
            ok = false;
        }
    }
    if (ok && !batch.empty() && !part.file.flush()) {
        setLastLogWriteError(writeFailureReason(part.file, {}));
        ok = false;
    }
}

void logWriterThreadMain()
{
    LoggerState& state = appLogger();
    {
        std::lock_guard lock(state.mutex);
        state.writerThreadId = std::this_thread::get_id();
    }
    LogPart part;
    bool ok = openNextLogFile(part);
    for (;;) {
        const std::chrono::milliseconds wait = queueEndedSummaries(state);
        std::deque<QByteArray> batch;
        bool stop = false;
        {
            std::unique_lock lock(state.mutex);
            const auto deadline = std::chrono::steady_clock::now() + wait;
            while (!state.stopping && (state.lineQueue.empty() || state.writerPaused)) {
                if (state.wake.wait_until(lock, deadline) == std::cv_status::timeout)
                    break;
            }
            if (state.stopping || !state.writerPaused)
                batch.swap(state.lineQueue);
            stop = state.stopping;
        }
        writeBatch(part, ok, batch);
        std::lock_guard lock(state.mutex);
        state.handledLineCount += batch.size();
        if (stop) {
            part.file.close();
            state.writerStopped.store(true);
            state.progress.notify_all();
            return;
        }
        state.progress.notify_all();
    }
}

// Gives the writer a bounded time to put everything queued so far on disk.
bool waitForQueuedRecords(std::chrono::milliseconds timeout)
{
    LoggerState& state = appLogger();
    std::unique_lock lock(state.mutex);
    if (state.writerStopped.load() || state.writerThreadId == std::this_thread::get_id())
        return false;
    const std::uint64_t target = state.queuedLineCount;
    state.wake.notify_all();
    return state.progress.wait_for(lock, timeout, [&] {
        return state.handledLineCount >= target || state.writerStopped.load();
    });
}

void qtMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    QString level;
    switch (type) {
    case QtDebugMsg:
        level = QStringLiteral("DEBUG");
        break;
    case QtInfoMsg:
        level = QStringLiteral("INFO");
        break;
    case QtWarningMsg:
        level = QStringLiteral("WARN");
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        level = QStringLiteral("ERROR");
        break;
    }
    const QString source = context.category && *context.category ? QString::fromUtf8(context.category)
                                                                 : QStringLiteral("Qt");
    writeLogRecord(level, source, text);
    // Qt aborts as soon as the handler returns; the record is the only trace of the cause.
    if (type == QtFatalMsg)
        waitForQueuedRecords(kFatalFlushWait);
}

struct FileHash
{
    bool opened = false;
    bool succeeded = false;
    QString sha256;
};

FileHash hashOpenFile(QFile& file)
{
    FileHash result;
    result.opened = true;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    result.succeeded = hash.addData(&file) && file.error() == QFileDevice::NoError;
    if (result.succeeded)
        result.sha256 = QString::fromLatin1(hash.result().toHex());
    return result;
}

void logProcessRecord(const QString& phase)
{
    const QString executable = QCoreApplication::applicationFilePath();
    QFile file(executable);
    FileHash hash;
    if (file.open(QIODevice::ReadOnly))
        hash = hashOpenFile(file);
    logStartupRecord(phase, QJsonObject{
        {QStringLiteral("kind"), QStringLiteral("process")},
        {QStringLiteral("executable"), executable},
        {QStringLiteral("executableSha256"), hash.succeeded ? hash.sha256 : QString()},
        {QStringLiteral("hashSucceeded"), hash.succeeded},
        {QStringLiteral("workingDirectory"), QDir::currentPath()},
        {QStringLiteral("logDirectory"), currentLogDirectory()},
        {QStringLiteral("appLocalData"), QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)},
    });
}

void logSettingsFileRecord(const QString& phase, const QString& path)
{
    QJsonObject record{{QStringLiteral("kind"), QStringLiteral("settings-file")},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("exists"), QFileInfo::exists(path)}};
    // Never a FIFO, a device or an endless file: the hash would block or never end.
    QFile file;
    QString reason;
    const bool opened = plovis::platform::openRegularFileForReading(file, path, kSettingsFileMaxBytes, &reason);
    record.insert(QStringLiteral("opened"), opened);
    if (!opened) {
        record.insert(QStringLiteral("error"), reason);
        logStartupRecord(phase, record);
        return;
    }
    const plovis::platform::OpenedFilePath opened_path = plovis::platform::openedFilePath(file.handle());
    const FileHash hash = hashOpenFile(file);
    record.insert(QStringLiteral("hashSucceeded"), hash.succeeded);
    if (hash.succeeded)
        record.insert(QStringLiteral("sha256"), hash.sha256);
    if (!opened_path.path.isEmpty() && opened_path.path.size() < kOpenedPathLimit)
        record.insert(QStringLiteral("openedFilePath"), opened_path.path);
    else
        record.insert(QStringLiteral("pathQueryError"), opened_path.error != 0 ? opened_path.error : ENAMETOOLONG);
    logStartupRecord(phase, record);
}

void logSettingsValues(const QString& phase, const QSettings& settings)
{
    for (const QString& key : settings.allKeys()) {
        QVariant value = settings.value(key);
        if (isSecretSettingsKey(key))
            value = QStringLiteral("<redacted>");
        const char* typeName = value.isValid() ? value.typeName() : nullptr;
        logStartupRecord(phase, QJsonObject{
            {QStringLiteral("kind"), QStringLiteral("settings-read")},
            {QStringLiteral("key"), key},
            {QStringLiteral("valueType"), QString::fromLatin1(typeName ? typeName : "")},
            {QStringLiteral("value"), QJsonValue::fromVariant(value)},
        });
    }
}

void logModuleRecords(const QString& phase)
{
    const plovis::platform::ModuleSnapshot snapshot = plovis::platform::snapshotLoadedModules();
    if (!snapshot.ok) {
        logStartupRecord(phase, QJsonObject{{QStringLiteral("kind"), QStringLiteral("module-snapshot-error")},
                                            {QStringLiteral("error"), snapshot.error}});
        return;
    }
    for (const plovis::platform::LoadedModule& module : snapshot.modules) {
        logStartupRecord(phase, QJsonObject{{QStringLiteral("kind"), QStringLiteral("loaded-module")},
                                            {QStringLiteral("name"), module.name},
                                            {QStringLiteral("path"), module.path}});
    }
}

void resetRunState(LoggerState& state, const QString& folder)
{
    state.logFolder = folder.isEmpty() ? defaultLogFolder() : folder;
    state.baseName = QStringLiteral("orvane-%1-%2")
                         .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")),
                              QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::lock_guard lock(state.mutex);
    state.stopping = false;
    state.hooksInstalled = false;
    state.defaultOutputRemoved = false;
    state.debugMode.store(false);
    state.recentRecords.clear();
    state.lineQueue.clear();
    state.lastWriteError.clear();
    state.droppedCount = 0;
    state.repeats = LogRepeatFolding();
    state.finished = false;
    state.accepting = true;
    state.writerStopped.store(false);
    state.queuedLineCount = 0;
    state.handledLineCount = 0;
    state.writerThreadId = {};
    state.writerPaused = false;
}

bool startWriterThread(LoggerState& state)
{
    try {
        if (state.failWriterStart) {
            state.failWriterStart = false;
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        state.writerThread = std::thread(logWriterThreadMain);
        return true;
    } catch (const std::system_error& error) {
        {
            std::lock_guard lock(state.mutex);
            state.accepting = false;
        }
        state.writerStopped.store(true);
        qWarning().noquote() << "Could not start application log writer:"
                             << QString::fromLocal8Bit(error.code().message());
        return false;
    }
}

} // namespace

LoggerState& appLogger()
{
    static LoggerState* const state = new LoggerState; // outlives every thread that may log
    return *state;
}

QByteArray formatLogRecordLine(const QString& level, const QString& source, const QString& message)
{
    return formatRecord(utcTimeText(), level, source, message, true);
}

void logStartupRecord(const QString& phase, QJsonObject object)
{
    object.insert(QStringLiteral("phase"), phase);
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("STARTUP"), QString::fromUtf8(compactJson(object)));
}

bool isSecretSettingsKey(const QString& key)
{
    if (key == QLatin1String("sync/key") || key == QLatin1String("switcher/roland/profiles")
        || key == QLatin1String("switcher/roland/protectedPasswords"))
        return true;
    const QString name = key.section(QLatin1Char('/'), -1).toLower();
    for (const char* word : {"password", "passphrase", "passwd", "secret", "token"}) {
        if (name.contains(QLatin1String(word)))
            return true;
    }
    return name.endsWith(QLatin1String("key"));
}

void initLogging(const QString& folder)
{
    LoggerState& state = appLogger();
    std::lock_guard lifecycle(lifecycleMutex());
    if (state.writerThread.joinable()) {
        if (!state.writerStopped.load())
            return;
        state.writerThread.join();
    }
    resetRunState(state, folder);
    if (!startWriterThread(state))
        return;
    state.previousQtHandler = qInstallMessageHandler(qtMessageToLog);
    qtHandlerInstalled = true;

    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("SYSTEM"),
                   QStringLiteral("Started Orvane; Qt %1; OS %2; executable %3; build %4 %5")
                       .arg(QString::fromLatin1(qVersion()), QSysInfo::prettyProductName(),
                            QCoreApplication::applicationFilePath(), QStringLiteral(__DATE__),
                            QStringLiteral(__TIME__)));
    logStartupDiagnostics(QLatin1String(kBeforeSettingsPhase));
}

void writeLogRecord(const QString& level, const QString& source, const QString& message)
{
    LoggerState& state = appLogger();
    if (level == QLatin1String("DEBUG") && !state.debugMode.load())
        return;
    const QString time = utcTimeText();
    QByteArray line = formatRecord(time, level, source, message, true);
    QString recent = recentText(line);
    const bool foldable = LogRepeatFolding::isFoldable(level, source, message);
    const QString shape = foldable ? LogRepeatFolding::shapeOf(level, source, message.left(kLogMessageLimit)) : QString();
    const QString origin = foldable ? LogRepeatFolding::originOf(source, message) : QString();

    std::unique_lock lock(state.mutex);
    if (!state.accepting || state.stopping)
        return;
    if (foldable) {
        LogRepeatFolding::Admission admission =
            state.repeats.admit(shape, origin, foldingMs(), {time, level, source, message, currentThreadText()});
        queueSummaries(state, lock, admission.summaries);
        if (!admission.write || !state.accepting)
            return;
    }
    queueLineLocked(state, std::move(line), std::move(recent), time);
}

void finishLogging()
{
    LoggerState& state = appLogger();
    {
        std::lock_guard lock(state.mutex);
        if (state.finished)
            return;
        state.finished = true;
    }
    {
        std::unique_lock lock(state.mutex);
        if (state.accepting && !state.stopping)
            queueSummaries(state, lock, state.repeats.takeAll());
    }
    writeLogRecord(QStringLiteral("INFO"), QStringLiteral("SYSTEM"), QStringLiteral("Shutdown complete"));
    removeGStreamerLogFunctions();
    {
        std::lock_guard lifecycle(lifecycleMutex());
        if (qtHandlerInstalled) {
            qInstallMessageHandler(state.previousQtHandler);
            qtHandlerInstalled = false;
        }
    }
    restoreGLibPrintHandlers();
    std::lock_guard lock(state.mutex);
    state.stopping = true;
    state.wake.notify_all();
}

void shutdownLogging()
{
    finishLogging();
    LoggerState& state = appLogger();
    std::lock_guard lifecycle(lifecycleMutex());
    if (state.writerThread.joinable() && state.writerThread.get_id() != std::this_thread::get_id())
        state.writerThread.join();
    std::lock_guard lock(state.mutex);
    state.accepting = false;
}

bool logWriterStopped()
{
    return appLogger().writerStopped.load();
}

QString lastLogWriteError()
{
    LoggerState& state = appLogger();
    std::lock_guard lock(state.mutex);
    return state.lastWriteError;
}

QString currentLogDirectory()
{
    return appLogger().logFolder;
}

QStringList recentLogRecords()
{
    LoggerState& state = appLogger();
    std::lock_guard lock(state.mutex);
    return state.recentRecords;
}

bool isDebugMode()
{
    return appLogger().debugMode.load();
}

void logStartupDiagnostics(const QString& phase)
{
    if (phase == QLatin1String(kBeforeSettingsPhase))
        logProcessRecord(phase);

    const std::unique_ptr<QSettings> store = openSettingsFile();
    const QSettings& settings = *store;
    logStartupRecord(phase, QJsonObject{{QStringLiteral("kind"), QStringLiteral("settings-source")},
                                        {QStringLiteral("source"), settings.fileName()},
                                        {QStringLiteral("format"), int(settings.format())},
                                        {QStringLiteral("scope"), int(settings.scope())},
                                        {QStringLiteral("fallbacksEnabled"), settings.fallbacksEnabled()}});
    logSettingsFileRecord(phase, settingsFilePath());
    logSettingsValues(phase, settings);
    logStartupRecord(phase, QJsonObject{{QStringLiteral("kind"), QStringLiteral("settings-read-complete")},
                                        {QStringLiteral("status"), int(settings.status())}});
    logModuleRecords(phase);
}

void setLogWriterPausedForTesting(bool paused)
{
    LoggerState& state = appLogger();
    std::lock_guard lock(state.mutex);
    state.writerPaused = paused;
    state.wake.notify_all();
}

int queuedLogLineCountForTesting()
{
    LoggerState& state = appLogger();
    std::lock_guard lock(state.mutex);
    return int(state.lineQueue.size());
}

void failNextLogWriterStartForTesting()
{
    appLogger().failWriterStart = true;
}

bool waitForLogWriterForTesting(int timeoutMs)
{
    return waitForQueuedRecords(std::chrono::milliseconds(timeoutMs));
}

void setLogFoldingClockForTesting(std::function<qint64()> clock)
{
    foldingClock = std::move(clock);
}
