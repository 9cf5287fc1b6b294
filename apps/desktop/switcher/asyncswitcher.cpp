#include "switcher/asyncswitcher.h"

#include "switcher/workerswitcher.h"

namespace plovis {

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
