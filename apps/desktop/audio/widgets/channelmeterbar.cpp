/*
 * Keeps one clamped level per bar: setLevel stores it and requests a repaint, and paintEvent turns
 * it into a filled height and colour.
 */
#include "channelmeterbar.h"

#include "app/widgets/uimetrics.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace plovis {

ChannelMeterBar::ChannelMeterBar(QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(uiScaled(6));
    setMinimumHeight(uiScaled(120));
}

void ChannelMeterBar::setLevel(double db, bool active)
{
    const double clamped = std::isnan(db) ? -60.0 : std::clamp(db, -60.0, 0.0);
    // Compares with the last stored level, not the last reported one, so a slow drift in small
    // steps still adds up to a repaint.
    if (std::abs(clamped - m_level) < 0.05 && active == m_active)
        return;
    m_level = clamped;
    m_active = active;
    update();
}

void ChannelMeterBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#0E1013")));
    if (!m_active)
        return;
    // At -18 dB and a height of 120 this gives 42 / 60 * 120 = 84 pixels.
    const int h = int(std::lround((m_level + 60.0) / 60.0 * height()));
    const QColor colour(m_level > -6.0 ? QStringLiteral("#FF4A40")
                        : m_level > -18.0 ? QStringLiteral("#F2C94C")
                                          : QStringLiteral("#2BD1BE"));
    painter.fillRect(QRect(0, height() - h, width(), h), colour);
}

} // namespace plovis
