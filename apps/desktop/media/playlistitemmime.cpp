#include "media/playlistitemmime.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include <limits>

QByteArray playlistItemPayload(quint64 itemId)
{
    return QByteArray::number(itemId, 10);
}

QMimeData* createPlaylistItemMimeData(quint64 itemId)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kPlaylistItemMimeType), playlistItemPayload(itemId));
    return data;
}

bool hasPlaylistItemFormat(const QMimeData* data)
{
    return data && data->hasFormat(QString::fromLatin1(kPlaylistItemMimeType));
}

quint64 playlistItemIdFromPayload(const QByteArray& payload)
{
    // Digits only: toULongLong alone would also take blanks around the number and a sign.
    if (payload.isEmpty() || payload.size() > 20)
        return 0;
    quint64 value = 0;
    for (const char c : payload) {
        if (c < '0' || c > '9')
            return 0;
        const quint64 digit = quint64(c - '0');
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return value;
}

quint64 playlistItemIdFromMime(const QMimeData* data)
{
    if (!hasPlaylistItemFormat(data))
        return 0;
    return playlistItemIdFromPayload(data->data(QString::fromLatin1(kPlaylistItemMimeType)));
}

namespace {

// The path of a file URL that names a file of this machine, else empty. The host may be left out
// or be "localhost" or this machine's name: file managers that follow the drag protocol to the
// letter send the latter. Qt would keep any host as "//host/path", which here is no such file
// (or, once cleaned, another one).
QString localPathOf(QUrl url)
{
    if (!url.isLocalFile())
        return {};
    const QString host = url.host();
    if (!host.isEmpty()) {
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0
            && host.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0) {
#if defined(Q_OS_WIN)
            return url.toLocalFile(); // a share of another machine
#else
            return {};
#endif
        }
        url.setHost(QString());
    }
    const QString path = url.toLocalFile();
    // "file:name" has no folder of its own; it is not taken as relative to this program's.
    return QDir::isAbsolutePath(path) ? path : QString();
}

} // namespace

QStringList localFilesFromMime(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (const QString path = localPathOf(url); !path.isEmpty())
            paths.append(path);
    }
    return paths;
}

namespace {

std::function<QObject*(const QDropEvent*)>& sourceLookup()
{
    static std::function<QObject*(const QDropEvent*)> lookup;
    return lookup;
}

} // namespace

QObject* dropEventSource(const QDropEvent* event)
{
    return sourceLookup() ? sourceLookup()(event) : event->source();
}

void setDropEventSourceLookup(std::function<QObject*(const QDropEvent*)> lookup)
{
    sourceLookup() = std::move(lookup);
}
