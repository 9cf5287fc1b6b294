#include "video/widgets/programfullscreenlayout.h"

#include "app/settingsstore.h"
#include "settings/videooutputsettings.h"

#include <QSettings>
#include <QWidget>

#include <cmath>

namespace plovis {

QRect programContentRect(const QRect& rect, const QSize& outputSize, ProgramFullscreenScaling mode)
{
    if (mode == ProgramFullscreenScaling::Stretch || rect.isEmpty() || outputSize.isEmpty())
        return rect;
    const double ratio = double(outputSize.width()) / double(outputSize.height());
    const double rectRatio = double(rect.width()) / double(rect.height());
    QSize size = rect.size();
    if (ratio < rectRatio)
        size.setWidth(std::max(1L, std::lround(rect.height() * ratio)));
    else if (ratio > rectRatio)
        size.setHeight(std::max(1L, std::lround(rect.width() / ratio)));
    const int x = (rect.width() - size.width()) / 2 + rect.left();
    const int y = (rect.height() - size.height()) / 2 + rect.top();
    return QRect(QPoint(x, y), size);
}

ProgramFullscreenLayout::ProgramFullscreenLayout(QWidget* parent, const QSize& outputSize, QWidget* backdrop,
                                                 QWidget* content)
    : QLayout(parent)
    , outputSize_(outputSize.isValid() && !outputSize.isEmpty() ? outputSize : QSize(1920, 1080))
    , backdrop_(backdrop)
    , content_(content)
{
    const std::unique_ptr<QSettings> settings = openSettingsFile();
    scaling_ = readProgramFullscreenScaling(*settings);
    setContentsMargins(0, 0, 0, 0);
    if (backdrop)
        addChildWidget(backdrop);
    if (content)
        addChildWidget(content);
    items_.append(new QWidgetItem(backdrop));
    items_.append(new QWidgetItem(content));
    listenerId_ = programFullscreenScalingListeners().subscribe([this](ProgramFullscreenScaling mode) { setScaling(mode); });
}

ProgramFullscreenLayout::~ProgramFullscreenLayout()
{
    programFullscreenScalingListeners().unsubscribe(listenerId_);
    qDeleteAll(items_);
    items_.clear();
}

void ProgramFullscreenLayout::addItem(QLayoutItem* item)
{
    delete item;
}

QLayoutItem* ProgramFullscreenLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ProgramFullscreenLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int ProgramFullscreenLayout::count() const
{
    return int(items_.size());
}

QSize ProgramFullscreenLayout::sizeHint() const
{
    return outputSize_;
}

QSize ProgramFullscreenLayout::minimumSize() const
{
    return QSize(1, 1);
}

Qt::Orientations ProgramFullscreenLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}

void ProgramFullscreenLayout::setScaling(ProgramFullscreenScaling mode)
{
    if (mode == scaling_)
        return;
    scaling_ = mode;
    invalidate();
    if (QWidget* parent = parentWidget())
        setGeometry(parent->rect());
}

void ProgramFullscreenLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    if (backdrop_)
        backdrop_->setGeometry(rect);
    if (!content_)
        return;
    content_->setGeometry(programContentRect(rect, outputSize_, scaling_));
    content_->raise();
}

} // namespace plovis
