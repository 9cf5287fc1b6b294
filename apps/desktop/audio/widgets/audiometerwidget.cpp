/*
 * Draws the stereo meter from levels pushed in by its owner. setLevels() passes the time and the
 * settings to the ballistics object, which answers whether to repaint and whether to keep polling;
 * setLoudness() stores a separate reading that only the loudness unit shows. layout() and
 * pixelForLevel() place the bars, for painting and for the levelArea() rectangle that limits the
 * repaints. Settings are looked up afresh where they are needed, and a change of them repaints the
 * whole widget.
 */
#include "audio/widgets/audiometerwidget.h"

#include "app/levelclamp.h"
#include "app/widgets/uimetrics.h"
#include "audiolevels/faderlaw.h"
#include "audiolevels/leveldisplaynotifier.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

int s(int px)
{
    return uiScaled(px);
}

qint64 steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const LevelDisplaySettings& currentSettings()
{
    return plovis::LevelDisplayNotifier::instance().settings();
}

struct ZoneColours
{
    QColor low, middle, high;
};

const ZoneColours kStandaloneZones{QColor(90, 130, 90), QColor(210, 160, 120), QColor(192, 80, 80)};
const ZoneColours kStripZones{QColor(22, 199, 51), QColor(245, 229, 0), QColor(240, 25, 36)};

// The plus sign starts at 0.05, which one decimal shows as 0.1; 0.04 reads 0.0 without a sign.
QString signedOneDecimal(double value)
{
    return (value >= 0.05 ? QStringLiteral("+") : QString()) + QString::number(value, 'f', 1);
}

} // namespace

AudioMeterWidget::AudioMeterWidget(QWidget* parent)
    : QWidget(parent)
    , timeSource_(steadyNanoseconds)
{
    setAccessibleName(qtTrId("audio_meter.stereo_accessible"));
    setFixedWidth(s(64));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    updateToolTipFromSettings();
    connect(&plovis::LevelDisplayNotifier::instance(), &plovis::LevelDisplayNotifier::changed, this, [this] {
        updateToolTipFromSettings();
        update();
    });
}

AudioMeterWidget::~AudioMeterWidget() = default;

// An empty source falls back to the steady clock, so timeSource_ can be called without a check.
void AudioMeterWidget::setTimeSource(TimeSource source)
{
    timeSource_ = source ? std::move(source) : TimeSource(steadyNanoseconds);
}

bool AudioMeterWidget::setLevels(double leftPeak, double rightPeak, bool clip, double leftRms, double rightRms)
{
    const StereoMeterBallistics::Step step =
        ballistics_.setLevels(timeSource_(), currentSettings(), leftPeak, rightPeak, clip, leftRms, rightRms);
    if (step.repaint)
        update(levelArea());
    return step.animating;
}

// The value is stored in every unit, so a switch to loudness has a current reading at once. The
// first one after reset() counts as a change even if it equals the floor.
void AudioMeterWidget::setLoudness(double lufs)
{
    const double loudness = clampOrLow(lufs, kMeterLoudnessFloor, 60.0);
    // Pushed with every poll: an unchanged reading paints nothing.
    const bool changed = !hasLoudness_ || loudness != loudness_;
    loudness_ = loudness;
    hasLoudness_ = true;
    if (changed && currentSettings().unit == MeterUnitLoudness)
        update(levelArea());
}

void AudioMeterWidget::reset()
{
    const bool visible = ballistics_.reset();
    // Taken before the fields are cleared, or a loudness on display would be dropped without a
    // repaint.
    const bool loudnessShown = hasLoudness_ && currentSettings().unit == MeterUnitLoudness;
    loudness_ = kMeterLoudnessFloor;
    hasLoudness_ = false;
    if (visible || loudnessShown)
        update(levelArea());
}

QRect AudioMeterWidget::levelArea() const
{
    // The strip meter's lamp, bars and reading; the channel letters below them never change,
    // and the widgets laid over the meter's foot (SIG, LIM) or over its empty top (the strip's
    // title) need not repaint with the bars.
    if (!expanding_)
        return rect();
    // The lamp's y position from paintEvent() less a small margin for its outline; the 3 and 12
    // below are the offset and height of the reading. Changing either there needs the same change
    // here. At scale 1 and height 300, without the compact top, the area covers y 27 to 248.
    const int top = std::max(0, s(compactTop_ ? 8 : 29) - s(1) - 1);
    return QRect(0, top, width(), std::max(0, std::min(height(), layout().barBottom + s(3) + s(12) + 1) - top));
}

void AudioMeterWidget::setExpanding(bool expanding)
{
    if (expanding_ == expanding)
        return;
    expanding_ = expanding;
    if (expanding) {
        // setFixedWidth() had pinned minimum and maximum alike, so the maximum must be lifted
        // again for the strip to grow.
        setMinimumWidth(s(25));
        setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        setFixedWidth(s(64));
    }
    update();
}

void AudioMeterWidget::setCompactTop(bool compact)
{
    if (compactTop_ == compact)
        return;
    compactTop_ = compact;
    update();
}

void AudioMeterWidget::updateToolTipFromSettings()
{
    setToolTip(currentSettings().unitLabel());
}

void AudioMeterWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setAccessibleName(qtTrId("audio_meter.stereo_accessible"));
    QWidget::changeEvent(event);
}

// The strip uses the same 43, 22 and 55 as the fader's groove, so the tops line up, and gives up
// 12 more at the foot for the reading. At scale 1 a strip 64 wide gets bars of (64 - 8 - 3) / 2 =
// 26 pixels at x 4 and 33. Standalone positions across the width are fixed. The bars keep at least
// one pixel of height.
AudioMeterWidget::Layout AudioMeterWidget::layout() const
{
    Layout l;
    const bool e = expanding_;
    l.reserve = e ? s(12) : 0;
    l.top = s(e ? (compactTop_ ? 22 : 43) : 10);
    l.barBottom = std::max(l.top + 1, height() - s(e ? 55 : 26) - l.reserve);
    l.barHeight = l.barBottom - l.top;
    const int gap = s(3);
    l.barWidth = e ? std::max(s(3), (width() - 2 * s(4) - gap) / 2) : s(8);
    l.leftX = e ? (width() - 2 * l.barWidth - gap) / 2 : s(9);
    l.rightX = e ? l.leftX + l.barWidth + gap : s(21);
    return l;
}

// Standalone, the range from -60 to 0 dBFS maps linearly: with bars from 10 to 174, a level of -18
// gives travel 0.7, 115 pixels, and so y 59.
int AudioMeterWidget::pixelForLevel(double levelDb) const
{
    const Layout l = layout();
    const double travel = expanding_ ? stripMeterTravel(levelDb)
                                     : (clampOrLow(levelDb, kMeterFloorDb, 0.0) + 60.0) / 60.0;
    return l.barBottom - int(std::lround(l.barHeight * travel));
}

// Each unit has its own threshold below which the reading is two dashes. VU takes the louder
// channel relative to the reference: -20 dBFS at a reference of -18 reads -2.0. Units other than
// loudness and VU show the ballistics' maxHoldLevel(), not the current bar.
QString AudioMeterWidget::readingText() const
{
    const LevelDisplaySettings& settings = currentSettings();
    if (settings.unit == MeterUnitLoudness)
        return hasLoudness_ && loudness_ > -69.5 ? QString::number(loudness_, 'f', 1) : QStringLiteral("--");
    if (settings.unit == MeterUnitVu) {
        const double v = std::max(meterDb(ballistics_.vuLeft()), meterDb(ballistics_.vuRight())) - settings.referenceDbfs();
        return v > -40.0 ? signedOneDecimal(v) : QStringLiteral("--");
    }
    if (ballistics_.maxHoldLevel() > -59.95)
        return signedOneDecimal(settings.toDisplayLevel(ballistics_.maxHoldLevel()));
    return QStringLiteral("--");
}

// VU marks move with the reference: at -18, the 0 sits at -18 dBFS and the +3 at -15. In the other
// units the marks stay at fixed dBFS positions and the label is the converted level as a whole
// number, or the plain number for loudness.
QList<AudioMeterWidget::ScaleMark> AudioMeterWidget::scaleMarks(const LevelDisplaySettings& settings)
{
    QList<ScaleMark> marks;
    if (settings.unit == MeterUnitVu) {
        for (const int vu : {3, 0, -3, -5, -7, -10, -20})
            marks.append({vu + settings.referenceDbfs(), vu == 3 ? QStringLiteral("+3") : QString::number(vu), vu == 3});
        return marks;
    }
    for (const int dbfs : {0, -6, -12, -18, -24, -30, -40, -50, -60}) {
        const long shown = settings.unit == MeterUnitLoudness ? dbfs : std::lround(settings.toDisplayLevel(dbfs));
        marks.append({double(dbfs), QString::number(shown), false});
    }
    return marks;
}

void AudioMeterWidget::paintScale(QPainter& painter, const LevelDisplaySettings& settings) const
{
    QFont font = painter.font();
    font.setPixelSize(s(10));
    painter.setFont(font);
    const int scaleX = s(38);
    for (const ScaleMark& mark : scaleMarks(settings)) {
        const int y = pixelForLevel(mark.levelDb);
        painter.setPen(QColor("#454a4d"));
        painter.drawLine(s(3), y, scaleX - s(3), y);
        painter.setPen(QColor(mark.highlighted ? "#e0c070" : "#b7babc"));
        painter.drawText(QRect(scaleX, y - s(8), width() - scaleX - s(2), s(16)), Qt::AlignLeft | Qt::AlignVCenter,
                         mark.label);
    }
}

// y grows downwards, so each zone is cut off at the level's pixel and vanishes when its span turns
// empty. Standalone with bars from 10 to 174, level -10, reference -18 and upper -9, the low zone
// fills 59 to 174, the middle one 37 to 59 and the high one nothing.
void AudioMeterWidget::paintBar(QPainter& painter, int x, double level, double peak, double reference,
                                double upper) const
{
    const Layout l = layout();
    const ZoneColours& zones = expanding_ ? kStripZones : kStandaloneZones;
    painter.fillRect(QRect(x, l.top, l.barWidth, l.barHeight), QColor("#0B0D10"));
    if (level > kMeterFloorDb) {
        const int e = pixelForLevel(level);
        const int f = pixelForLevel(reference);
        const int g = pixelForLevel(upper);
        const auto fill = [&](int from, int to, const QColor& colour) {
            if (to - from > 0)
                painter.fillRect(QRect(x, from, l.barWidth, to - from), colour);
        };
        fill(std::max(f, e), l.barBottom, zones.low);
        fill(std::max(g, e), f, zones.middle);
        fill(std::max(l.top, e), g, zones.high);
    }
    // A hold mark within 0.5 dB of the bar's top would merge with it and is left out, as is one at
    // the foot of the scale.
    if (peak > -59.5 && peak > level + 0.5)
        painter.fillRect(QRect(x, pixelForLevel(peak), l.barWidth, std::max(1, s(2))), QColor(255, 255, 255, 220));
}

void AudioMeterWidget::paintEvent(QPaintEvent*)
{
    const LevelDisplaySettings& settings = currentSettings();
    const Layout l = layout();
    QPainter painter(this);
    if (!expanding_)
        painter.fillRect(rect(), QColor("#101214"));

    const int lamp = s(6);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool lit = ballistics_.lampLit();
    painter.setPen(QColor(lit ? "#48171a" : "#151718"));
    painter.setBrush(QColor(lit ? "#85252b" : "#292c2e"));
    painter.drawEllipse(QRect((width() - lamp) / 2, s(expanding_ ? (compactTop_ ? 8 : 29) : 1), lamp, lamp));
    painter.setRenderHint(QPainter::Antialiasing, false);

    if (!expanding_)
        paintScale(painter, settings);

    const bool loudnessUnit = settings.unit == MeterUnitLoudness;
    const double reference = loudnessUnit ? settings.loudnessTarget() : settings.referenceDbfs();
    const double upper = loudnessUnit ? reference + 6.0 : settings.permittedMaximumDbfs();
    double left = ballistics_.leftLevel();
    double right = ballistics_.rightLevel();
    double leftPeak = ballistics_.leftPeakHold();
    double rightPeak = ballistics_.rightPeakHold();
    // Loudness is one figure for both channels, so the bars match. Setting the holds to the floor
    // suppresses their marks, here and for VU.
    if (loudnessUnit) {
        left = right = hasLoudness_ ? loudness_ : kMeterFloorDb;
        leftPeak = rightPeak = kMeterFloorDb;
    } else if (settings.unit == MeterUnitVu) {
        left = meterDb(ballistics_.vuLeft());
        right = meterDb(ballistics_.vuRight());
        leftPeak = rightPeak = kMeterFloorDb;
    }
    paintBar(painter, l.leftX, left, leftPeak, reference, upper);
    paintBar(painter, l.rightX, right, rightPeak, reference, upper);

    const int referenceY = pixelForLevel(reference);
    painter.setPen(QPen(QColor(255, 255, 255, 200), s(1)));
    painter.drawLine(l.leftX - s(2), referenceY, l.rightX + s(1) + l.barWidth, referenceY);

    QFont font = painter.font();
    painter.setPen(QColor(expanding_ ? "#7c8387" : "#d7d9da"));
    const int lettersY = l.barBottom + s(5) + l.reserve;
    painter.drawText(QRect(l.leftX, lettersY, l.barWidth, s(17)), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("L"));
    painter.drawText(QRect(l.rightX, lettersY, l.barWidth, s(17)), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("R"));

    font.setPixelSize(s(9));
    painter.setFont(font);
    painter.setPen(QColor("#C4C6D0"));
    // The strip's reading sits in the reserved pixels between bars and letters; standalone it goes
    // below the letters.
    const int readingY = expanding_ ? l.barBottom + s(3) : l.barBottom + s(5) + s(15);
    painter.drawText(QRect(0, readingY, width(), s(12)), Qt::AlignCenter, readingText());
}
