#pragma once

// Stands in for the desktop's URL handler: register it with QDesktopServices::setUrlHandler
// (slot "handle") and unregister it before it goes.

#include <QList>
#include <QObject>
#include <QUrl>

namespace plovis::test {

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void handle(const QUrl& url);
};

} // namespace plovis::test
