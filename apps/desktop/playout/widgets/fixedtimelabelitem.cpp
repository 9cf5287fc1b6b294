#include "playout/widgets/fixedtimelabelitem.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMargins>
#include <QString>

#include <algorithm>

namespace programpanel_detail {

FixedTimeLabelItem::FixedTimeLabelItem(QLabel* label)
    : label_(label)
    , policy_(label->sizePolicy())
    , minimum_(label->minimumSize())
    , maximum_(label->maximumSize())
{
}

QSize FixedTimeLabelItem::sizeHint() const
{
    // The label's hint for its widest time, a signed panel time or timecode (hours past 99 are
    // left out: the row gives the label more than that anyway).
    const QFontMetrics metrics(label_->font());
    int textWidth = 0;
    for (const QString& text : {QStringLiteral("+00:00:00.00"), QStringLiteral("-00:00:00;00")})
        textWidth = std::max(textWidth, metrics.boundingRect(text).width());
    const QMargins margins = label_->contentsMargins();
    const QSize hint(textWidth + 2 * label_->margin() + margins.left() + margins.right(),
                     metrics.height() + 2 * label_->margin() + margins.top() + margins.bottom());
    return hint.expandedTo(minimum_).boundedTo(maximum_);
}

QSize FixedTimeLabelItem::minimumSize() const
{
    return sizeHint();
}

QSize FixedTimeLabelItem::maximumSize() const
{
    QSize size = maximum_;
    if (!(policy_.horizontalPolicy() & QSizePolicy::GrowFlag))
        size.setWidth(sizeHint().width());
    if (!(policy_.verticalPolicy() & QSizePolicy::GrowFlag))
        size.setHeight(sizeHint().height());
    return size;
}

Qt::Orientations FixedTimeLabelItem::expandingDirections() const
{
    return policy_.expandingDirections();
}

void FixedTimeLabelItem::setGeometry(const QRect& rect)
{
    geometry_ = rect;
    label_->setFixedSize(rect.size());
    label_->move(rect.topLeft());
}

QRect FixedTimeLabelItem::geometry() const
{
    return geometry_;
}

bool FixedTimeLabelItem::isEmpty() const
{
    return false;
}

} // namespace programpanel_detail
