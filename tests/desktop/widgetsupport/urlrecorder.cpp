#include "desktop/widgetsupport/urlrecorder.h"

namespace plovis::test {

void UrlRecorder::handle(const QUrl& url)
{
    opened.append(url);
}

} // namespace plovis::test
