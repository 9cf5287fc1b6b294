#include "playout/widgets/auxmonitorview.h"

#include "app/levelclamp.h"
#include "app/widgets/uimetrics.h"

#include <QPainter>

#include <cmath>

AuxMonitorView::AuxMonitorView(int index, QWidget* parent)
    : QWidget(parent)
    , index_(index)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

AuxMonitorView::~AuxMonitorView() = default;

bool AuxMonitorView::setFrame(const QImage& frame, bool playing)
{
    if (playing == playing_ && frame.cacheKey() == frame_.cacheKey())
        return false;
    frame_ = frame;
    playing_ = playing;
    update();
    return true;
}

bool AuxMonitorView::setCoverage(double coverage)
{
    const double clamped = clampUnit(coverage);
    if (std::abs(coverage_ - clamped) < 0.001)
        return false;
    coverage_ = clamped;
    update();
    return true;
}

QRect AuxMonitorView::pictureRect() const
{
    if (frame_.isNull())
        return rect();
    const QSize fitted = frame_.size().scaled(size(), Qt::KeepAspectRatio);
    return QRect((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

void AuxMonitorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.fillRect(rect(), Qt::black);
    if (frame_.isNull()) {
        QFont font = painter.font();
        font.setPixelSize(uiScaledFontPixels(11));
        painter.setFont(font);
        painter.setPen(QColor("#3D4955"));
        painter.drawText(rect(), Qt::AlignCenter, qtTrId("multi_output.monitor.no_clip"));
        return;
    }
    const QRect picture = pictureRect();
    painter.drawImage(picture, frame_);
    if (coverage_ > 0.0)
        painter.fillRect(picture, QColor(0, 0, 0, int(std::lround(coverage_ * 255))));
}
