#include "switcher/workerswitcher.h"

#include "switcher/switchertext.h"

namespace plovis {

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

} // namespace plovis
