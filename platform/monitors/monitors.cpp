#include "platform/monitors/monitors.h"

#include <cstring>

namespace plovis::platform {

QString edidMonitorName(const QByteArray& edid)
{
    static constexpr unsigned char kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    if (edid.size() < 128 || std::memcmp(edid.constData(), kHeader, sizeof kHeader) != 0)
        return {};
    // Four 18-byte descriptors from byte 54; a display descriptor starts with three zero bytes.
    for (int offset = 54; offset + 18 <= 126; offset += 18) {
        const auto* d = reinterpret_cast<const unsigned char*>(edid.constData()) + offset;
        if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0xFC)
            continue;
        QByteArray text(reinterpret_cast<const char*>(d + 5), 13);
        const int end = text.indexOf('\n');
        if (end >= 0)
            text.truncate(end);
        // Printable ASCII only: the bytes come from the monitor.
        QString name;
        for (const char c : text)
            name.append(c >= 0x20 && c < 0x7F ? QChar::fromLatin1(c) : QChar(u' '));
        return name.trimmed();
    }
    return {};
}

bool isBuiltInConnector(const QString& connectorName)
{
    for (const QLatin1String prefix : {QLatin1String("eDP"), QLatin1String("LVDS"), QLatin1String("DSI")}) {
        if (!connectorName.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString rest = connectorName.mid(prefix.size());
        if (rest.isEmpty() || rest.front() == u'-' || rest.front() == u'_' || rest.front().isDigit())
            return true;
    }
    return false;
}

} // namespace plovis::platform
