#include "playlistview/widgets/playlistpanelclock.h"

#include "app/settingsstore.h"
#include "app/widgets/uimetrics.h"
#include "hostservices/networktimeclock.h"
#include "playlistview/widgets/hourgaugewidget.h"
#include "settings/clockfont.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

QTimeZone clockTimeZoneFromSettings()
{
    return timeSettingZone();
}

PlaylistPanelClock::PlaylistPanelClock(QWidget* panel, QVBoxLayout* layout, plovis::NetworkTimeClock* clock)
    : panel(panel)
    , clock(clock)
{
    row = new QWidget(panel);
    row->setObjectName(QStringLiteral("playlistClockRow"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setFixedHeight(uiScaled(22));
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(uiScaled(8), 0, uiScaled(8), 0);
    rowLayout->setSpacing(uiScaled(7));
    titleLabel = new QLabel(row);
    titleLabel->setObjectName(QStringLiteral("playlistClockTitle"));
    titleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLabel->setMinimumWidth(uiScaled(96));
    titleLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    timeLabel = new QLabel(row);
    timeLabel->setObjectName(QStringLiteral("playlistCurrentTime"));
    timeLabel->setAlignment(Qt::AlignCenter);
    timeLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont timeFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    timeFont.setPointSizeF(12.0 * uiScale());
    timeFont.setWeight(QFont::DemiBold);
    timeLabel->setFont(timeFont);
    timeLabel->setMinimumWidth(QFontMetrics(timeFont).horizontalAdvance(QStringLiteral("88:88:88")));
    timeLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    rowLayout->addStretch(1);
    rowLayout->addWidget(titleLabel);
    rowLayout->addWidget(timeLabel);
    rowLayout->addSpacing(uiScaled(103));
    rowLayout->addStretch(1);
    layout->addWidget(row);

    hourGauge = new HourGaugeWidget(panel);
    hourGauge->setObjectName(QStringLiteral("playlistHourGauge"));
    hourGauge->setFixedHeight(uiScaled(24));
    hourGauge->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(hourGauge);
}

void PlaylistPanelClock::applySettings()
{
    if (clock)
        clock->setTimeZone(clockTimeZoneFromSettings());
    QFont font = clockFontFromSettings();
    font.setPointSizeF(font.pointSizeF() * uiScale() * 2.0);
    timeLabel->setFont(font);
    // The skin names a family and size for this label, and a style sheet rule outranks setFont
    // whenever the sheet is applied again (at start-up, on Reset and Restore). The label's own
    // sheet outranks the skin's, so the operator's choice holds.
    QString family = font.family();
    family.remove(QRegularExpression(QStringLiteral("[\\\"';{}]")));
    timeLabel->setStyleSheet(QStringLiteral("font-family: \"%1\"; font-size: %2pt;")
                                 .arg(family, QString::number(font.pointSizeF(), 'f', 2)));
    timeLabel->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("88:88:88")) + uiScaled(12));
    row->setFixedHeight(std::max(uiScaled(22), QFontMetrics(timeLabel->font()).height() + uiScaled(2)));
    update();
}

void PlaylistPanelClock::startTicking()
{
    timer = new QTimer(panel);
    timer->setInterval(250);
    QObject::connect(timer, &QTimer::timeout, panel, [this] { update(); });
    timer->start();
}

void PlaylistPanelClock::update()
{
    const QDateTime now = clock ? clock->currentDateTime()
                                : QDateTime::currentDateTimeUtc().toTimeZone(clockTimeZoneFromSettings());
    const QString text = QLocale().toString(now.time(), QStringLiteral("HH:mm:ss"));
    if (hourGauge)
        hourGauge->setTime(now.time());
    if (timeLabel->text() != text)
        timeLabel->setText(text);
    const QString accessible = qtTrId("playlist.current_time.accessible").arg(text);
    if (row->accessibleName() != accessible)
        row->setAccessibleName(accessible);
    QString tip = clock && clock->isSynchronized() ? qtTrId("playlist.current_time.ntp_tooltip")
                                                   : qtTrId("playlist.current_time.local_tooltip");
    // A zone other than the machine's is named, so the time is not read as the computer's.
    if (now.timeZone() != QTimeZone::systemTimeZone())
        tip += QLatin1Char('\n') + qtTrId("playlist.current_time.zone_tooltip").arg(QString::fromUtf8(now.timeZone().id()));
    if (row->toolTip() != tip) {
        row->setToolTip(tip);
        row->setAccessibleDescription(tip);
        titleLabel->setToolTip(tip);
        timeLabel->setToolTip(tip);
    }
}

void PlaylistPanelClock::retranslate()
{
    titleLabel->setText(qtTrId("playlist.current_time"));
    update();
}
