#include "playlistview/widgets/hourgaugewidget.h"

#include "app/widgets/uimetrics.h"

#include <QPainter>

#include <array>
#include <cmath>

HourGaugeWidget::HourGaugeWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("playlistHourGauge"));
    setFixedHeight(uiScaled(24));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void HourGaugeWidget::setTime(const QTime& time)
{
    const int seconds = time.isValid() ? time.minute() * 60 + time.second() : 0;
    if (seconds == value)
        return;
    value = seconds;
    update();
}

int HourGaugeWidget::fillWidth(int seconds, int trackWidth)
{
    return int(std::lround(double(qint64(seconds) * trackWidth) / 3600.0));
}

void HourGaugeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int margin = uiScaled(10);
    const QRect track(margin, 0, width() - 2 * margin, uiScaled(10));
    painter.fillRect(track, QColor(0x25, 0x29, 0x30));
    const int seconds = std::max(value, 0);
    painter.fillRect(QRect(track.left(), track.top(), fillWidth(seconds, track.width()), track.height()),
                     seconds < 1800 ? QColor(0x2B, 0xD1, 0xBE) : QColor(0xE0, 0xA4, 0x3A));

    QFont font = this->font();
    font.setPixelSize(uiScaled(9));
    painter.setFont(font);
    const int bottom = track.top() + track.height() - 1;
    for (const int minute : std::array<int, 5>{0, 15, 30, 45, 60}) {
        const bool half = minute == 30;
        const int x = track.left() + int(std::lround(minute * track.width() / 60.0));
        painter.setPen(QPen(QColor(255, 255, 255, half ? 230 : 140), half ? uiScaled(2) : 1, Qt::SolidLine,
                            Qt::SquareCap, Qt::BevelJoin));
        if (minute != 0 && minute != 60) {
            const int length = half ? track.height() : track.height() / 2;
            painter.drawLine(x, bottom - length + 1, x, bottom);
        }
        painter.setPen(half ? QColor(0xFF, 0xFF, 0xFF) : QColor(0x8E, 0x90, 0x99));
        painter.drawText(QRect(x - uiScaled(12), bottom + uiScaled(2), uiScaled(24), uiScaled(11)), Qt::AlignCenter,
                         QString::number(minute));
    }
}
