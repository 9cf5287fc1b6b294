#include "edit/widgets/minimumclipframe.h"

#include <QEvent>
#include <QWidgetItem>

#include <algorithm>

MinimumClipFrame::MinimumClipFrame(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content)
{
    content_->setParent(this);
    setSizePolicy(content_->sizePolicy());
    placeContent();
}

MinimumClipFrame::~MinimumClipFrame() = default;

QSize MinimumClipFrame::sizeHint() const
{
    return content_->sizeHint();
}

QSize MinimumClipFrame::minimumSizeHint() const
{
    return content_->minimumSizeHint();
}

bool MinimumClipFrame::event(QEvent* event)
{
    // The content's hints changed (a module shown or hidden): tell the panel, and lay the
    // content out again in the room there is.
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QWidget::event(event);
}

void MinimumClipFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void MinimumClipFrame::placeContent()
{
    // The least a layout would give the content itself, its size policy taken into account.
    const QSize least = QWidgetItem(content_).minimumSize();
    content_->setGeometry(0, 0, width(), std::max(height(), least.height()));
}
