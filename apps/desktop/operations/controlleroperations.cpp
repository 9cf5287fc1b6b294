/*
 * Takes a request from execute through dispatch to the bound handler and logs a line before and
 * after it. dispatchUnguarded runs check on both sides of operationAboutToExecute, then the
 * handler, with nestingDepth_ raised while it runs. Successful requests of continuous actions go
 * to the debug log, and a timer per action repeats the last one at info level when the values
 * stop. Filters, guards, listeners and handlers may destroy the object, so a QPointer is tested
 * after them before a member is touched.
 */
#include "operations/controlleroperations.h"

#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <exception>

namespace {

// Process-wide; the first request of a run gets id 1 and ids are never reused.
std::atomic<quint64> operationRequestCounter{0};

// Counted from the latest value, since each new one restarts the timer: values at 0, 100 and 200
// ms give one pair of info lines at about 450 ms.
constexpr int continuousLogDelayMs = 250;

bool isContinuousAction(ControllerOperations::Action action)
{
    using Action = ControllerOperations::Action;
    switch (action) {
    case Action::ProgramSeek:
    case Action::EditSeek:
    case Action::SetEditVolume:
    case Action::SetItemVolume:
    case Action::SetMasterVolume:
        return true;
    default:
        return false;
    }
}

// Keeps the depth right whichever way a handler leaves, and leaves it alone when the handler
// destroyed the object that holds it.
class DepthGuard
{
public:
    DepthGuard(int& depth, QObject* owner)
        : depth_(depth)
        , owner_(owner)
    {
        ++depth_;
    }
    ~DepthGuard()
    {
        // depth_ refers to a member of the owner, so with the owner gone the decrement would write
        // to freed memory.
        if (owner_)
            --depth_;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
    QPointer<QObject> owner_;
};

} // namespace

ControllerOperations::ControllerOperations(QObject* parent)
    : QObject(parent)
{
}

ControllerOperations::~ControllerOperations()
{
    // The timers are children of this object and still exist here, as QObject deletes its children
    // only after this body has run.
    for (QTimer* timer : std::as_const(continuousLogTimers)) {
        if (timer->isActive()) {
            timer->stop();
            logContinuousRest(timer, "(last continuous value at shutdown)");
        }
    }
}

QString ControllerOperations::actionName(Action action)
{
    // A number without an enumerator gives a null key, so execute can still log such a request, as
    // "Unknown".
    const char* key = QMetaEnum::fromType<Action>().valueToKey(static_cast<int>(action));
    return key ? QString::fromLatin1(key) : QStringLiteral("Unknown");
}

QString ControllerOperations::statusName(Status status)
{
    const char* key = QMetaEnum::fromType<Status>().valueToKey(static_cast<int>(status));
    return key ? QString::fromLatin1(key) : QStringLiteral("Unknown");
}

void ControllerOperations::setRequestFilter(RequestFilter filter)
{
    requestFilter = std::move(filter);
}

void ControllerOperations::setContextProvider(ContextProvider provider)
{
    contextProvider = std::move(provider);
}

void ControllerOperations::setEnabled(bool value)
{
    enabled = value;
}

bool ControllerOperations::canRegister(Action action, QObject* context, const Slots& table) const
{
    if (QThread::currentThread() != thread() || !context || context->thread() != thread())
        return false;
    // Must precede the table access: index() turns a negative number into a huge offset.
    if (!inRange(action))
        return false;
    return !table[index(action)];
}

ControllerOperations::Result ControllerOperations::execute(Action action, const QVariantList& arguments)
{
    const quint64 id = ++operationRequestCounter;
    const QByteArray name = actionName(action).toLatin1();
    const bool onOwnThread = QThread::currentThread() == thread();
    // Requests from other threads never count as continuous, because the timers and their hash may
    // be touched on the object's thread only.
    const bool continuous = onOwnThread && isContinuousAction(action);

    const QString context = onOwnThread && contextProvider ? contextProvider() : QString();
    QString requestLine;
    QDebug(&requestLine).nospace() << "OP request id=" << id << " action=" << name.constData()
                                   << " requestedAt="
                                   << QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)
                                   << " source=" << currentOperationSource << " args=" << arguments
                                   << " context=" << context;
    if (continuous)
        qDebug().noquote() << requestLine;
    else
        qInfo().noquote() << requestLine;

    // A handler or listener may destroy this object (its owner went away mid-request); the
    // result is still logged, but nothing of the object is touched any more.
    const QPointer<ControllerOperations> alive(this);
    QElapsedTimer elapsed;
    elapsed.start();
    const Result result = dispatch(action, arguments);

    QString resultLine;
    QDebug(&resultLine).nospace() << "OP result id=" << id
                                  << " status=" << statusName(result.status).toLatin1().constData()
                                  << " elapsedMs=" << elapsed.elapsed();
    if (!result.reason.isEmpty())
        resultLine += QStringLiteral(" reason=") + result.reason;

    const bool invoked = result.status == Status::Invoked;
    if (continuous && invoked) {
        qDebug().noquote() << resultLine;
        if (alive) {
            scheduleContinuousLog(action, requestLine, resultLine);
        } else {
            // The object that would own the timer is gone, so the closing info lines are written
            // at once.
            qInfo().noquote() << requestLine + QStringLiteral(" (last continuous value at shutdown)");
            qInfo().noquote() << resultLine;
        }
    } else if (continuous) {
        // The request line has gone out at debug level only; repeating it gives the warning below
        // its action and arguments.
        qInfo().noquote() << requestLine;
        qWarning().noquote() << resultLine;
    } else if (invoked) {
        qInfo().noquote() << resultLine;
    } else {
        qWarning().noquote() << resultLine;
    }
    return result;
}

void ControllerOperations::scheduleContinuousLog(Action action, const QString& requestLine,
                                                 const QString& resultLine)
{
    const int key = static_cast<int>(action);
    QTimer* timer = continuousLogTimers.value(key);
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, timer] {
            logContinuousRest(timer, "(last value in continuous operation)");
        });
        continuousLogTimers.insert(key, timer);
    }
    // Each new value overwrites the texts kept on the timer, so only the newest pair is left when
    // it fires.
    timer->setProperty("request", requestLine);
    timer->setProperty("result", resultLine);
    timer->start(continuousLogDelayMs);
}

void ControllerOperations::logContinuousRest(QTimer* timer, const char* note) const
{
    qInfo().noquote() << timer->property("request").toString() + QLatin1Char(' ') + QLatin1String(note);
    qInfo().noquote() << timer->property("result").toString();
}

ControllerOperations::Result ControllerOperations::dispatch(Action action, const QVariantList& arguments)
{
    // Handlers belong to other components; whatever they throw stops here so that the request
    // path, its depth count and its log stay intact.
    try {
        return dispatchUnguarded(action, arguments);
    } catch (const std::exception& error) {
        qCritical().noquote() << "OP handler failed action=" + actionName(action)
                + " error=" + QString::fromLocal8Bit(error.what());
    } catch (...) {
        qCritical().noquote() << "OP handler failed action=" + actionName(action)
                + " error=unknown exception";
    }
    // A handler that threw halfway also ends here, so Rejected does not prove that nothing was
    // changed.
    return Result{Status::Rejected};
}

ControllerOperations::Result ControllerOperations::dispatchUnguarded(Action action,
                                                                     const QVariantList& arguments)
{
    if (QThread::currentThread() != thread())
        return Result{Status::WrongThread};
    // check indexes the tables without a range test of its own and relies on this one.
    if (!enabled || !inRange(action) || !actionHandlers[index(action)])
        return Result{Status::Unavailable};

    const QPointer<ControllerOperations> alive(this);
    // This first pass spares listeners a request that is refused anyway. Filter and guard can thus
    // run twice for one request, and the second pass may still refuse what was announced.
    Result checked = check(action, arguments);
    if (checked.status != Status::Invoked)
        return checked;
    if (!alive)
        return Result{Status::Unavailable};

    const QString source = QString::fromUtf8(currentOperationSource);
    emit operationAboutToExecute(action, arguments, source);
    if (!alive)
        return Result{Status::Unavailable};

    // A listener may have changed the state the check depends on.
    checked = check(action, arguments);
    if (checked.status != Status::Invoked)
        return checked;
    if (!alive)
        return Result{Status::Unavailable};

    // Called through a copy, because a handler that destroys this object also destroys the table,
    // and with it the function still running. Changes a functor makes to its own captured values
    // are lost with the copy.
    Callable handler = actionHandlers[index(action)];
    // Read before the depth is raised: a handler started from outside sees 0 and is top level, one
    // started by that handler sees 1 and is not.
    const bool topLevel = nestingDepth_ == 0;
    Result result;
    {
        // The block ends before operationExecuted is emitted, so requests made by listeners of a
        // top-level action meet depth 0 and pass the filter like new ones.
        DepthGuard depth(nestingDepth_, this);
        result = handler(arguments);
    }
    if (alive && result.status == Status::Invoked)
        emit operationExecuted(action, arguments, source, topLevel);
    return result;
}

ControllerOperations::Result ControllerOperations::check(Action action, const QVariantList& arguments)
{
    if (QThread::currentThread() != thread())
        return Result{Status::WrongThread};
    if (!enabled)
        return Result{Status::Unavailable};

    const QPointer<ControllerOperations> alive(this);
    // Requests made from inside a running handler are part of that request, not new ones.
    if (nestingDepth_ == 0 && requestFilter) {
        // The copy keeps the function alive if it replaces the filter or destroys this object
        // while it runs.
        RequestFilter filter = requestFilter;
        if (!filter(action, currentOperationSource))
            return Result{Status::Rejected};
        if (!alive)
            return Result{Status::Unavailable};
    }

    Callable argumentCheck = argumentChecks[index(action)];
    if (!argumentCheck)
        return Result{Status::Unavailable};
    const Result argumentsChecked = argumentCheck(arguments);
    if (argumentsChecked.status != Status::Invoked)
        return argumentsChecked;
    if (!alive)
        return Result{Status::Unavailable};

    Callable guard = actionGuards[index(action)];
    if (!guard)
        return Result{Status::Invoked};
    return guard(arguments);
}
