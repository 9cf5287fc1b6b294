#include "multioutput/widgets/multioutputdropslot.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>

namespace plovis {

namespace {

QString droppedLocalPath(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return {};
    return urls.first().toLocalFile();
}

} // namespace

MultiOutputDropSlot::MultiOutputDropSlot(QWidget* parent)
    : QFrame(parent)
{
    setAcceptDrops(true);
}

MultiOutputDropSlot::~MultiOutputDropSlot() = default;

void MultiOutputDropSlot::dragEnterEvent(QDragEnterEvent* event)
{
    if (isEnabled() && !droppedLocalPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MultiOutputDropSlot::dropEvent(QDropEvent* event)
{
    const QString path = droppedLocalPath(event->mimeData());
    if (path.isEmpty() || !dropHandler)
        return;
    event->acceptProposedAction();
    dropHandler(path);
}

} // namespace plovis
