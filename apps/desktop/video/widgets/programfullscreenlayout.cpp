#include "video/widgets/programfullscreenlayout.h"

#include "app/settingsstore.h"

#include <QSettings>
#include <QWidget>

#include <cmath>
#include <map>

namespace plovis {

namespace {

struct ScalingListeners
{
    int nextId = 1;
    std::map<int, std::function<void(ProgramFullscreenScaling)>> listeners;
};

ScalingListeners& scalingListeners()
{
    static ScalingListeners list;
    return list;
}

} // namespace

ProgramFullscreenScaling readProgramFullscreenScaling(QSettings& settings)
{
    const QString value = settings.value(QStringLiteral("video/programFullscreenScaling"), QStringLiteral("stretch"))
                              .toString();
    return value == QLatin1String("fit") ? ProgramFullscreenScaling::Fit : ProgramFullscreenScaling::Stretch;
}

int addProgramFullscreenScalingListener(std::function<void(ProgramFullscreenScaling)> listener)
{
    ScalingListeners& list = scalingListeners();
    const int id = list.nextId++;
    list.listeners.emplace(id, std::move(listener));
    return id;
}

void removeProgramFullscreenScalingListener(int id)
{
    scalingListeners().listeners.erase(id);
}

void notifyProgramFullscreenScaling(ProgramFullscreenScaling mode)
{
    const auto copy = scalingListeners().listeners;
    for (const auto& [id, listener] : copy) {
        if (listener)
            listener(mode);
    }
}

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
    listenerId_ = addProgramFullscreenScalingListener([this](ProgramFullscreenScaling mode) { setScaling(mode); });
}

ProgramFullscreenLayout::~ProgramFullscreenLayout()
{
    removeProgramFullscreenScalingListener(listenerId_);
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
