/*
 * Starts and ends the thread that switcher drivers run in, and picks the driver class for a model.
 * The thread and its context object delete themselves once the event loop has ended, so the worker
 * object may go first; what outlasts both is the shared finished flag. Driver creation asks the
 * installed factory before it looks at the model.
 */
#include "switcher/switcherworker.h"
#include "switcher/asyncswitcher.h"

#include "switcher/rolandremoteswitcher.h"
#include "switcher/rolandv8hdmidiswitcher.h"
#include "switcher/rolandvr50hdlanswitcher.h"
#include "switcher/switchertext.h"

#include <QDebug>
#include <QMutex>
#include <QThread>

namespace plovis {
namespace {

std::atomic<bool> startFault{false};

QMutex& factoryMutex()
{
    static QMutex mutex;
    return mutex;
}

SwitcherDriverFactory& factoryOverride()
{
    static SwitcherDriverFactory factory;
    return factory;
}

} // namespace

SwitcherWorker::SwitcherWorker()
    : thread(new QThread)
    , context(new QObject)
    , finished(std::make_shared<std::atomic_bool>(false))
{
    thread->setObjectName(QStringLiteral("SwitcherWorker"));
    context->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, context, &QObject::deleteLater);
    // The thread object belongs to the thread that built the worker, so its deletion needs that
    // thread's event loop.
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    auto flag = finished;
    // Runs directly in the ending thread, so the flag is set even when the creating thread handles
    // no events. The lambda holds its own share of the flag because the worker may be gone by
    // then.
    QObject::connect(thread, &QThread::finished, thread, [flag] { flag->store(true); }, Qt::DirectConnection);
    if (!startFault.load())
        thread->start(QThread::InheritPriority);
    // QThread::start only warns when the system gives no thread; then nothing would ever run
    // the drivers nor end the loop that shutdown waits for.
    if (!thread->isRunning()) {
        qWarning().noquote() << "Switcher control: the switcher worker thread could not start";
        // Without a running loop deleteLater would have no effect, so both objects are deleted
        // here.
        delete context;
        delete thread;
        context = nullptr;
        thread = nullptr;
        finished->store(true);
    }
}

SwitcherWorker::~SwitcherWorker()
{
    stop();
}

void SwitcherWorker::stop()
{
    if (stopRequested || !context)
        return;
    stopRequested = true;
    QThread* t = thread;
    // Captures the thread pointer and not this, since the destructor also comes through here and
    // the call runs later.
    QMetaObject::invokeMethod(context, [t] { t->quit(); }, Qt::QueuedConnection);
}

void setSwitcherWorkerStartFaultForTesting(bool fail)
{
    startFault.store(fail);
}

void setSwitcherDriverFactoryForTesting(SwitcherDriverFactory factory)
{
    QMutexLocker lock(&factoryMutex());
    factoryOverride() = std::move(factory);
}

SwitcherDevice* createSwitcherDriver(const SwitcherControlSettings& settings, bool followProgramInput)
{
    {
        QMutexLocker lock(&factoryMutex());
        // The lock is held while the factory runs; a factory that installs another one from inside
        // its call would deadlock.
        if (factoryOverride())
            return factoryOverride()(settings, followProgramInput);
    }
    if (settings.model == SwitcherModel::Vr50HdMk2)
        return new RolandVr50HdLanSwitcher(settings.vr50Host, settings.vr50Port, followProgramInput);
    const SwitcherConnectionSettings connection = switcherConnectionForModel(settings);
    const SwitcherTransport transport = effectiveSwitcherTransport(settings.model, connection);
    if (transport == SwitcherTransport::Lan || transport == SwitcherTransport::Serial)
        return new RolandRemoteSwitcher(settings.model, connection, followProgramInput);
    return new RolandV8HdMidiSwitcher(settings.model, connection, followProgramInput);
}

SwitcherDevice* createWorkerSwitcherDevice(std::shared_ptr<SwitcherWorker> worker,
                                           const SwitcherControlSettings& settings,
                                           bool followProgramInput, QObject* parent)
{
    return new AsyncSwitcher(std::move(worker), settings, followProgramInput, parent);
}

} // namespace plovis
