#include "media/mediathumbnailer.h"

namespace {

void registerMediaThumbnailMetaTypes()
{
    qRegisterMetaType<MediaThumbnailResult>("MediaThumbnailResult");
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerMediaThumbnailMetaTypes)

MediaThumbnailer::MediaThumbnailer(QObject* parent)
    : QObject(parent)
{
    registerMediaThumbnailMetaTypes();
}

MediaThumbnailer::~MediaThumbnailer()
{
    shutdown();
}

// No renderer yet: requests are accepted and never answered, so views keep their placeholder.
void MediaThumbnailer::request(quint64, const QString&, int, std::optional<qint64>, bool, std::optional<qint64>) {}

void MediaThumbnailer::cancel(quint64) {}

void MediaThumbnailer::cancelAll() {}

void MediaThumbnailer::invalidatePath(const QString&) {}

void MediaThumbnailer::shutdown()
{
    stopping = true;
}

bool MediaThumbnailer::isIdle() const
{
    return true;
}

// Nothing is ever answered, so nothing waits: the views show their placeholder, not LOADING.
bool MediaThumbnailer::isPending(quint64) const
{
    return false;
}
