#pragma once

// Sets TZ for the life of the object (and tzset, so the C library and Qt read it), and puts the
// previous value back at its end.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace plovis::test {

class ScopedTimeZoneVariable
{
public:
    explicit ScopedTimeZoneVariable(const QByteArray& tz)
        : previous(qgetenv("TZ"))
        , hadPrevious(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZoneVariable()
    {
        if (hadPrevious)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    ScopedTimeZoneVariable(const ScopedTimeZoneVariable&) = delete;
    ScopedTimeZoneVariable& operator=(const ScopedTimeZoneVariable&) = delete;

private:
    QByteArray previous;
    bool hadPrevious;
};

} // namespace plovis::test
