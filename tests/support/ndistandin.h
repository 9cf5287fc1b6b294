#pragma once

// What tests of NDI senders need of the stand-in runtime: the machine part of the names it
// publishes ("HOST (name)").

#include <QString>

#include <unistd.h>

namespace plovis::test {

// The host name in upper case, as the stand-in puts it before a source's name.
inline QString ndiStandInHost()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return QStringLiteral("LOCALHOST");
    return QString::fromLatin1(host).toUpper();
}

} // namespace plovis::test
