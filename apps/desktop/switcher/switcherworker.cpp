#include "switcher/switcherworker.h"
#include "switcher/switcherworker_p.h"

#include "switcher/rolandremoteswitcher.h"
#include "switcher/rolandv8hdmidiswitcher.h"
#include "switcher/rolandvr50hdlanswitcher.h"
#include "switcher/switchertext.h"

#include <QMutex>
#include <QThread>

namespace plovis {
namespace {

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
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    auto flag = finished;
    QObject::connect(thread, &QThread::finished, thread, [flag] { flag->store(true); }, Qt::DirectConnection);
    thread->start(QThread::InheritPriority);
}

SwitcherWorker::~SwitcherWorker()
{
    stop();
}

void SwitcherWorker::stop()
{
    if (stopRequested)
        return;
    stopRequested = true;
    QThread* t = thread;
    QMetaObject::invokeMethod(context, [t] { t->quit(); }, Qt::QueuedConnection);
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

// ---- WorkerSwitcher ----

WorkerSwitcher::WorkerSwitcher(const SwitcherControlSettings& settings, bool followProgramInput)
    : settings(settings)
    , followProgramInput(followProgramInput)
{
    const SwitcherConnectionSettings connection = switcherConnectionForModel(settings);
    password = connection.password;
    host = connection.host;
}

WorkerSwitcher::~WorkerSwitcher()
{
    close();
}

QString WorkerSwitcher::redact(const QString& text) const
{
    return redactSwitcherText(text, password, host);
}

bool WorkerSwitcher::open(QString* error)
{
    Q_UNUSED(error);
    if (stopping.load())
        return false;
    close();
    driver = createSwitcherDriver(settings, followProgramInput);
    driver->setParent(this);
    connect(driver, &SwitcherDevice::programInputChanged, this, &SwitcherDevice::programInputChanged);
    connect(driver, &SwitcherDevice::diagnosticEvent, this,
            [this](const QString& kind, const QString& detail) { emit diagnosticEvent(kind, redact(detail)); });
    connect(driver, &SwitcherDevice::errorOccurred, this,
            [this](const QString& detail) { emit errorOccurred(redact(detail)); });
    connect(driver, &SwitcherDevice::connectionOpened, this, [this](bool isReady, const QString& detail) {
        ready = isReady;
        emit connectionOpened(isReady, redact(detail));
    });
    QString text;
    const bool result = driver->open(&text);
    if (result && driver->opensAsynchronously())
        return true;
    ready = result;
    emit connectionOpened(result, redact(result ? driver->statusText() : text));
    return result;
}

bool WorkerSwitcher::selectProgramInput(int sourceNumber, QString* error)
{
    Q_UNUSED(error);
    if (stopping.load())
        return false;
    if (ready && driver) {
        QString text;
        if (!driver->selectProgramInput(sourceNumber, &text))
            emit errorOccurred(redact(text));
    } else {
        emit diagnosticEvent(QStringLiteral("SKIPPED"), QStringLiteral("Input request skipped: connection not ready."));
    }
    return true;
}

bool WorkerSwitcher::setFadeToBlack(bool on, QString* error)
{
    Q_UNUSED(error);
    if (stopping.load())
        return false;
    if (ready && driver) {
        QString text;
        if (!driver->setFadeToBlack(on, &text))
            emit errorOccurred(redact(text));
    } else {
        emit diagnosticEvent(QStringLiteral("SKIPPED"), QStringLiteral("FTB request skipped: connection not ready."));
    }
    return true;
}

void WorkerSwitcher::close()
{
    if (!driver)
        return;
    SwitcherDevice* old = driver;
    driver = nullptr;
    disconnect(old, nullptr, this, nullptr);
    old->close();
    delete old;
    ready = false;
}

// ---- AsyncSwitcher ----

AsyncSwitcher::AsyncSwitcher(std::shared_ptr<SwitcherWorker> worker, const SwitcherControlSettings& settings,
                             bool followProgramInput, QObject* parent)
    : SwitcherDevice(parent)
    , worker(std::move(worker))
    , target(new WorkerSwitcher(settings, followProgramInput))
{
    target->moveToThread(this->worker->contextObject()->thread());
    connect(target, &SwitcherDevice::programInputChanged, this, &SwitcherDevice::programInputChanged, Qt::QueuedConnection);
    connect(target, &SwitcherDevice::diagnosticEvent, this, &SwitcherDevice::diagnosticEvent, Qt::QueuedConnection);
    connect(target, &SwitcherDevice::errorOccurred, this, &SwitcherDevice::errorOccurred, Qt::QueuedConnection);
    connect(target, &SwitcherDevice::connectionOpened, this, &SwitcherDevice::connectionOpened, Qt::QueuedConnection);
}

AsyncSwitcher::~AsyncSwitcher()
{
    close();
}

bool AsyncSwitcher::open(QString* error)
{
    Q_UNUSED(error);
    if (!target)
        return false;
    WorkerSwitcher* t = target;
    QMetaObject::invokeMethod(t, [t] { t->open(nullptr); }, Qt::QueuedConnection);
    return true;
}

bool AsyncSwitcher::selectProgramInput(int sourceNumber, QString* error)
{
    Q_UNUSED(error);
    if (!target)
        return false;
    WorkerSwitcher* t = target;
    QMetaObject::invokeMethod(t, [t, sourceNumber] { t->selectProgramInput(sourceNumber, nullptr); }, Qt::QueuedConnection);
    return true;
}

bool AsyncSwitcher::setFadeToBlack(bool on, QString* error)
{
    Q_UNUSED(error);
    if (!target)
        return false;
    WorkerSwitcher* t = target;
    QMetaObject::invokeMethod(t, [t, on] { t->setFadeToBlack(on, nullptr); }, Qt::QueuedConnection);
    return true;
}

void AsyncSwitcher::close()
{
    if (!target)
        return;
    WorkerSwitcher* t = target;
    target = nullptr;
    t->stopping.store(true);
    disconnect(t, nullptr, this, nullptr);
    QMetaObject::invokeMethod(worker->contextObject(), [t] { delete t; }, Qt::QueuedConnection);
}

} // namespace plovis
