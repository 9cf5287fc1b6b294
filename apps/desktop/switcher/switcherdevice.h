#pragma once

// The one interface through which the switcher control talks to a switcher: every driver and
// both worker proxies implement it. Requests answer with a bool and an optional English error
// text; everything that happens later arrives as a signal. A device is created, called,
// signalled and destroyed in one thread; nothing here is thread-safe.

#include <QObject>
#include <QString>

namespace plovis {

class SwitcherDevice : public QObject
{
    Q_OBJECT

public:
    explicit SwitcherDevice(QObject* parent = nullptr) : QObject(parent) {}

    // Starts with the settings given at construction, closing whatever is still open first.
    // False: nothing stays open and error (may be null) says why.
    virtual bool open(QString* error) = 0;
    // True when a successful open does not yet mean ready: the device reports it itself.
    virtual bool opensAsynchronously() const { return false; }
    // Stops timers and the transport; emits no connectionOpened, programInputChanged or
    // errorOccurred, and nothing of the closed connection is signalled afterwards.
    virtual void close() = 0;
    // True: accepted for sending (not acknowledged by the switcher).
    virtual bool selectProgramInput(int sourceNumber, QString* error) = 0;
    virtual bool setFadeToBlack(bool active, QString* error) = 0;
    virtual QString statusText() const { return QStringLiteral("Ready"); }

signals:
    void connectionOpened(bool ready, QString detail);
    // 1-based input put on program on the switcher by somebody else; 0 for a non-input source.
    void programInputChanged(int sourceNumber);
    void errorOccurred(QString detail);
    void diagnosticEvent(QString kind, QString detail);
};

} // namespace plovis
