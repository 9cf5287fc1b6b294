/*
 * Builds the footer's status widgets and works out what they show. For the word clock, a timer
 * reads the drift-follow status, the lamp is advanced with hysteresis, a complete look is
 * computed, and only the properties that differ are written to the label. The settings button
 * mirrors a QAction in both directions. avIndicatorState is a pure calculation from one tap
 * reading, and the load indicators find their place in the row through the settings button's
 * object name.
 */
#include "controller/footerstatus.h"

#include "controller/controllerlayout.h"

#include "app/widgets/footertooltipfilter.h"
#include "app/widgets/richtooltip.h"
#include "app/widgets/uimetrics.h"

#include <QAction>
#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

namespace {

// Matches the half period of the yellow blink, so each tick can show the next phase. A longer
// interval would skip phases.
constexpr int kWordClockIntervalMs = 500;
const QString kWordClockSymbol = QStringLiteral("WC");

// A value outside the enum, possible through a cast from int, counts as green and so gets no
// hysteresis hold.
WordClockLamp storedOrGreen(WordClockLamp lamp)
{
    return lamp == WordClockLamp::Red || lamp == WordClockLamp::Yellow ? lamp : WordClockLamp::Green;
}

// Blinks with the wall clock: yellow every 500 ms, green every 1000 ms; red stays.
QString lampColour(WordClockLamp lamp, qint64 nowMs)
{
    // The phase comes from the clock alone, so no blink state is kept and a late tick still shows
    // the right colour. At 1500 ms, yellow has 1500 / 500 = 3, odd, and is dark; green has 1500 /
    // 1000 = 1 and is dark too.
    switch (lamp) {
    case WordClockLamp::Red:
        return QStringLiteral("#ff3b30");
    case WordClockLamp::Yellow:
        return (nowMs / 500) % 2 == 0 ? QStringLiteral("#ffd60a") : QStringLiteral("#6b5a00");
    case WordClockLamp::Green:
        // Green leaves the switch so that the return below also covers values outside the enum.
        break;
    }
    return (nowMs / 1000) % 2 == 0 ? QStringLiteral("#3ddc68") : QStringLiteral("#1f5f33");
}

// 0..1; NaN counts as nothing done yet.
double boundedProgress(double progress)
{
    // std::clamp would let NaN through, and converting that to int for the percentage is
    // undefined. Infinity also becomes 0, not 1.
    return std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
}

// One complete appearance, computed before the label is touched, so the update can compare it with
// what the label already shows.
struct WordClockLook
{
    QString text;
    QString statusLine;
    QString styleSheet;
    // Selects which of the two label widths applies.
    bool synced = false;
};

WordClockLook syncedLook(WordClockLamp lamp, const QString& values, qint64 nowMs)
{
    WordClockLook look;
    look.synced = true;
    // The blink colour sits in the text and not in the style sheet, so a blink changes only the
    // text.
    look.text = kWordClockSymbol + QStringLiteral(" <span style=\"color:%1\">\u25CF</span>").arg(lampColour(lamp, nowMs));
    const char* line = lamp == WordClockLamp::Red      ? "wordclock.near_limit"
                       : lamp == WordClockLamp::Yellow ? "wordclock.caution"
                                                       : "wordclock.synced";
    look.statusLine = qtTrId(line).arg(values);
    look.styleSheet = QStringLiteral("QLabel { color: #c8ccd2; font-weight: bold; padding: 0 %1px; }").arg(uiScaled(4));
    return look;
}

WordClockLook unsyncedLook(const DriftFollowStatus& status, const QString& values)
{
    WordClockLook look;
    QString background;
    if (status.active) {
        const double progress = boundedProgress(status.progress);
        // The cast cuts off the fraction: 0.999 shows 99%, and 100% appears only at full progress.
        look.text = kWordClockSymbol + QLatin1Char(' ') + qtTrId("wordclock.short.syncing")
            + QStringLiteral(" %1%").arg(int(progress * 100.0));
        look.statusLine = qtTrId("wordclock.syncing").arg(values);
        // The background doubles as a progress bar: two stops 0.001 apart make a hard edge.
        // Progress 0.4 gives stops 0.400 and 0.401, bright on the left and dark on the right. The
        // cap at 0.99 keeps the second stop at 0.991, below the final stop at 1.
        const double stop = std::min(progress, 0.99);
        background = QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #c62828, stop:%1 #c62828, "
                                    "stop:%2 #5c1a1a, stop:1 #5c1a1a)")
                         .arg(QString::number(stop, 'f', 3), QString::number(stop + 0.001, 'f', 3));
    } else {
        look.text = kWordClockSymbol + QStringLiteral(" \u2716");
        look.statusLine = qtTrId("wordclock.not_synced");
        background = QStringLiteral("#c62828");
    }
    // arg() fills the lowest remaining marker first, so the order is radius, padding, background,
    // although %3 stands first in the text.
    look.styleSheet = QStringLiteral("QLabel { color: white; background: %3; font-weight: bold; border: 1px solid "
                                     "#c62828; border-radius: %1px; padding: 0 %2px; }")
                          .arg(uiScaled(3))
                          .arg(uiScaled(6))
                          .arg(background);
    return look;
}

// The settling width also serves the failed look, so the label never jumps while it counts.
int wordClockWidth(const QLabel* label, bool synced)
{
    // The style sheets make the text bold, so it is measured in bold; the regular weight could
    // come out too narrow.
    QFont font = label->font();
    font.setWeight(QFont::Bold);
    const QFontMetrics metrics(font);
    // Text width plus the padding on both sides plus a little slack. The paddings, 4 here and 6
    // below, must follow those in syncedLook and unsyncedLook.
    if (synced)
        return metrics.horizontalAdvance(kWordClockSymbol + QStringLiteral(" \u25CF")) + 2 * uiScaled(4) + uiScaled(2);
    // Measured with 100%, the longest percentage, so the width holds for the whole count.
    return metrics.horizontalAdvance(kWordClockSymbol + QLatin1Char(' ') + qtTrId("wordclock.short.syncing")
                                     + QStringLiteral(" 100%"))
        + 2 * uiScaled(6) + uiScaled(6);
}

// A push button whose face is a painted gear in the button's own text colour.
class SettingsButton : public QPushButton
{
public:
    explicit SettingsButton(QWidget* parent)
        : QPushButton(parent)
    {
        // addSystemLoadIndicators looks for this name to place its widget, so the two strings must
        // stay equal.
        setObjectName(QStringLiteral("controllerSettingsButton"));
        // Reachable with the Tab key, while a mouse click does not take the focus away from
        // another widget.
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(uiScaled(32), uiScaled(24));
        setCursor(Qt::PointingHandCursor);
    }
    ~SettingsButton() override = default;

protected:
    // The base class draws the button face first, and the gear goes on top; in the other order the
    // face would cover it.
    void paintEvent(QPaintEvent* event) override
    {
        QPushButton::paintEvent(event);
        QStyleOptionButton option;
        initStyleOption(&option);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPoint centre = rect().center();
        painter.translate(centre.x() + 0.5, centre.y() + 0.5);
        // The gear is drawn in units of a box 20 wide, and this maps the box to uiScaled(18)
        // pixels. The tip radius of 9.5 units becomes 8.55 pixels when uiScaled(18) is 18.
        const double scale = uiScaled(18) / 20.0;
        painter.scale(scale, scale);
        // Eight teeth: 32 corners alternating between the tip and the root radius.
        QPainterPath gear;
        for (int k = 0; k < 32; ++k) {
            // 32 steps of pi / 16 make a full turn. Corners 0 and 1 lie on the tip radius and 2
            // and 3 on the root radius, then the pattern repeats. The half step puts corners 0 and
            // 1 on either side of the x axis, so a tooth is centred there.
            const double angle = (k - 0.5) * std::numbers::pi / 16.0;
            const double radius = k % 4 < 2 ? 9.5 : 7.0;
            const QPointF point(radius * std::cos(angle), radius * std::sin(angle));
            if (k == 0)
                gear.moveTo(point);
            else
                gear.lineTo(point);
        }
        gear.closeSubpath();
        // The circle lies inside the outline, so the odd-even rule leaves it unfilled and the
        // button face shows through as the hub.
        gear.addEllipse(QPointF(0, 0), 3.2, 3.2);
        gear.setFillRule(Qt::OddEvenFill);
        // The colour group comes from the button's current state, so a disabled button gets the
        // disabled text colour.
        painter.fillPath(gear, option.palette.brush(option.palette.currentColorGroup(), QPalette::ButtonText));
    }
};

} // namespace

// Starting at red with no ppm error, 13 ms stays red, 11 ms drops to yellow, 7 ms stays yellow and
// 5 ms turns green. Starting at green, 7 ms stays green. NaN fails each comparison and would give
// green, so callers test with isDriftFollowSynced first.
WordClockLamp nextWordClockLamp(WordClockLamp stored, double errorMs, double ppm)
{
    const double e = std::fabs(errorMs);
    const double r = std::fabs(ppm);
    stored = storedOrGreen(stored);
    if (e >= 15.0 || r >= 900.0 || (stored == WordClockLamp::Red && (e >= 12.0 || r >= 800.0)))
        return WordClockLamp::Red;
    // The hold applies to a stored red as well, so a fall from red straight to 7 ms stops at
    // yellow.
    if (e >= 8.0 || r >= 500.0 || (stored != WordClockLamp::Green && (e >= 6.0 || r >= 400.0)))
        return WordClockLamp::Yellow;
    return WordClockLamp::Green;
}

bool isDriftFollowSynced(const DriftFollowStatus& status)
{
    return status.synced && std::isfinite(status.ppm) && std::isfinite(status.errorMs);
}

void updateWordClockStatus(QLabel* label, WordClockLamp& lamp, const std::optional<DriftFollowStatus>& status,
                           qint64 nowMs)
{
    if (!label)
        return;
    // Returns before the lamp is touched, so the hysteresis continues from the old state when
    // readings come back.
    if (!status || !status->valid) {
        label->hide();
        return;
    }
    const QString values =
        qtTrId("wordclock.values").arg(QString::number(status->ppm, 'f', 1), QString::number(status->errorMs, 'f', 2));
    WordClockLook look;
    if (isDriftFollowSynced(*status)) {
        lamp = nextWordClockLamp(lamp, status->errorMs, status->ppm);
        look = syncedLook(lamp, values, nowMs);
    } else {
        // Losing sync clears the hysteresis: a follow that was red and syncs again at 13 ms starts
        // at yellow, not red.
        lamp = WordClockLamp::Green;
        look = unsyncedLook(*status, values);
    }
    const QString toolTip =
        richTooltipHtml(qtTrId("footer.tip.wordclock"), {look.statusLine}, qtTrId("wordclock.tooltip"));
    const int width = wordClockWidth(label, look.synced);
    // setFixedWidth sets the minimum and the maximum, so both are compared.
    if (label->minimumWidth() != width || label->maximumWidth() != width)
        label->setFixedWidth(width);
    // This runs twice a second, so each property is written only when it differs. That spares
    // needless layout, repaint and style work.
    if (label->text() != look.text)
        label->setText(look.text);
    if (label->toolTip() != toolTip)
        label->setToolTip(toolTip);
    if (label->styleSheet() != look.styleSheet)
        label->setStyleSheet(look.styleSheet);
    label->show();
}

QLabel* createWordClockLabel(QWidget* parent, DriftFollowReader read)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("wordClockStatus"));
    label->setTextFormat(Qt::RichText);
    label->hide();
    installFooterTooltipFilter(label);
    // connect stores its own copy of the update lambda. The shared pointer lets that copy and the
    // direct call below work on one lamp.
    auto lamp = std::make_shared<WordClockLamp>(WordClockLamp::Green);
    const auto update = [label, lamp, read = std::move(read)] {
        // An empty reader counts as no status, which hides the label.
        updateWordClockStatus(label, *lamp, read ? read() : std::nullopt, QDateTime::currentMSecsSinceEpoch());
    };
    auto* timer = new QTimer(label);
    timer->setInterval(kWordClockIntervalMs);
    QObject::connect(timer, &QTimer::timeout, label, update);
    // Fills the label now, so it need not wait for the first timeout.
    update();
    timer->start();
    return label;
}

QPushButton* createSettingsButton(QWidget* parent, QAction* settingsAction)
{
    auto* button = new SettingsButton(parent);
    // The lambda may run after the action is destroyed; the QPointer then passes null, which
    // updateSettingsButton accepts.
    const QPointer<QAction> action(settingsAction);
    if (settingsAction) {
        QObject::connect(settingsAction, &QAction::changed, button,
                         [button, action] { updateSettingsButton(button, action); });
        QObject::connect(button, &QPushButton::clicked, settingsAction, &QAction::trigger);
    }
    // changed() reports only later changes, so the initial state is copied here.
    updateSettingsButton(button, settingsAction);
    installFooterTooltipFilter(button);
    return button;
}

void updateSettingsButton(QPushButton* button, QAction* settingsAction)
{
    if (!button)
        return;
    // Menu texts may carry a shortcut behind a tab. Only the part before it is used, and a text
    // without a tab is taken whole.
    const QString title = settingsAction ? settingsAction->text().section(QLatin1Char('\t'), 0, 0) : QString();
    button->setToolTip(richTooltipHtml(title, {}, qtTrId("footer.tip.settings")));
    button->setAccessibleName(title);
    if (settingsAction)
        button->setEnabled(settingsAction->isEnabled());
}

void addFooterStatusItems(QWidget* footer, DriftFollowReader read, QAction* settingsAction)
{
    QHBoxLayout* layout = footerRowLayout(footer);
    if (!layout)
        return;
    // After the leading spacing, before the message area.
    layout->insertWidget(1, createWordClockLabel(footer, std::move(read)));
    // Index 2 is the slot right behind the clock just inserted at 1, so the clock must go in
    // first.
    layout->insertSpacing(2, uiScaled(6));
    layout->addWidget(createSettingsButton(footer, settingsAction));
}

AvIndicatorState avIndicatorState(const ProgramOutputTapInfo& info, bool onAir, qint64 droppedFrames)
{
    AvIndicatorState state;
    state.onAir = onAir;
    state.droppedFrames = droppedFrames;
    // A negative latency means that none is reported. Offset, detail and IO spread then keep their
    // defaults, while the ON AIR flag and the dropped frames are still passed on.
    if (info.audioLatencyMs < 0)
        return state;
    // The decks hold each picture back by the output's latency, so that much of the sound's
    // latency is on the picture's path too: only the rest separates them for a viewer.
    const qint64 pictureDelayMs = std::clamp<qint64>(info.pictureDelayMs, 0, std::numeric_limits<int>::max());
    // With 120 ms latency, 40 ms audio delay and 100 ms picture delay, the video path is 125 ms
    // and the offset 120 + 40 - 125 = 35 ms. A positive value means that the sound comes after the
    // picture.
    const qint64 videoPathMs = pictureDelayMs + kVideoPathEstimateMs;
    // Range-checked before narrowing: a wild latency must not wrap into a plausible offset.
    const qint64 offset = std::clamp<qint64>(info.audioLatencyMs + info.programAudioDelayMs - videoPathMs,
                                             std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // With nothing ON AIR no picture waits on the output, so the figure would measure nothing.
    if (onAir) {
        state.avOffsetMs = int(offset);
        state.avDetail =
            qtTrId("system_load.av_detail").arg(info.audioLatencyMs).arg(info.programAudioDelayMs).arg(videoPathMs);
    }
    // Starts from the main output's delay so that it is part of the range: 40 ms with extras at 10
    // and 75 gives 65 ms. This does not depend on being ON AIR.
    if (!info.extraOutputDelaysMs.isEmpty()) {
        qint64 low = info.programAudioDelayMs;
        qint64 high = info.programAudioDelayMs;
        for (const std::int32_t delay : info.extraOutputDelaysMs) {
            low = std::min<qint64>(low, delay);
            high = std::max<qint64>(high, delay);
        }
        // The difference is taken in 64 bits, because two 32-bit delays far apart could overflow
        // an int, and is then capped to fit.
        state.ioSpreadMs = int(std::min<qint64>(high - low, std::numeric_limits<int>::max()));
    }
    return state;
}

SystemLoadWidget* addSystemLoadIndicators(QWidget* footer, SystemLoadDetail detail, SystemLoadWidget::SampleSource source)
{
    QHBoxLayout* layout = footerRowLayout(footer);
    if (!layout)
        return nullptr;
    auto* widget = new SystemLoadWidget(footer, std::move(source));
    // Just before the gear when it is there, else last.
    int index = layout->count();
    // Spacings have no widget, hence the null test. Inserting at the index found pushes the gear
    // one place to the right.
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* item = layout->itemAt(i)->widget();
        if (item && item->objectName() == QLatin1String("controllerSettingsButton"))
            index = i;
    }
    layout->insertWidget(index, widget);
    auto* timer = new QTimer(widget);
    timer->setInterval(1000);
    // Shared so that the immediate call and the timer use the same detail object, and whatever
    // state it keeps carries over between ticks.
    auto update = std::make_shared<SystemLoadDetail>(std::move(detail));
    QObject::connect(timer, &QTimer::timeout, widget, [update, widget] { (*update)(widget); });
    (*update)(widget);
    timer->start();
    return widget;
}
