/*
 * Paints a vertical volume fader and turns mouse and keyboard input into requested values. Mouse
 * positions go through setFromPixel(), while keys left to QSlider arrive by actionTriggered; both
 * end in requestValue(), which hands the number to the installed handler or, without one, sets it
 * directly. Hit testing and painting share grooveRect() and pixelForValue(), so a change of
 * geometry there moves both together. A change of the value, from whatever side, refreshes the
 * texts and repaints.
 */
#include "audio/widgets/audiofaderwidget.h"

#include "app/localizedtext.h"
#include "app/widgets/uimetrics.h"
#include "audiolevels/faderlaw.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

int s(int px)
{
    return uiScaled(px);
}

struct KindTexts
{
    const char* name;
    const char* description;
    const char* toolTip;
};

// Indexed by AudioFaderKind, so the order must follow the enum. QT_TRID_NOOP only marks the ids
// for extraction; they are translated at each use, so a language change takes effect.
const KindTexts kKindTexts[] = {
    {QT_TRID_NOOP("audio_fader.master_name"), QT_TRID_NOOP("audio_fader.master_description"),
     QT_TRID_NOOP("audio_fader.master_tooltip")},
    {QT_TRID_NOOP("audio_fader.item_name"), QT_TRID_NOOP("audio_fader.item_description"),
     QT_TRID_NOOP("audio_fader.item_tooltip")},
    {QT_TRID_NOOP("audio_fader.nominal_name"), QT_TRID_NOOP("audio_fader.nominal_description"),
     QT_TRID_NOOP("audio_fader.nominal_tooltip")},
};

// A kind outside the table, such as -1 or 3, gets the master texts instead of reading past the
// array.
const KindTexts& textsOfKind(int kind)
{
    return kKindTexts[kind >= 0 && kind < int(std::size(kKindTexts)) ? kind : 0];
}

const QColor kMasterCap(QStringLiteral("#E0A43A"));
const QColor kClipCap(QStringLiteral("#2BD1BE"));
const QColor kBlueCap(QStringLiteral("#5AA9E6"));

} // namespace

AudioFaderWidget::AudioFaderWidget(QWidget* parent)
    : AudioFaderWidget(AudioFaderMaster, parent)
{
}

AudioFaderWidget::AudioFaderWidget(int kind, QWidget* parent)
    : QSlider(Qt::Vertical, parent)
    , kind_(kind)
{
    setRange(kFaderMinimum, kFaderMaximum);
    setValue(0);
    setSingleStep(10);
    setPageStep(50);
    setTracking(true);
    setFixedWidth(s(61));
    setMinimumHeight(s(250));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QSlider::valueChanged, this, [this] { updateToolTip(); });
    // The base class may only propose: the proposal becomes a request and the position returns.
    connect(this, &QSlider::actionTriggered, this, [this] {
        // QSlider has moved only its slider position at this point and commits it as the value
        // once the signal returns. Putting the position back to value() turns that commit into a
        // no-op, so with a handler installed the key alone does not move the fader.
        requestValue(sliderPosition());
        setSliderPosition(value());
    });
    updateAccessibleName();
}

AudioFaderWidget::~AudioFaderWidget() = default;

void AudioFaderWidget::setValueHandler(ValueHandler handler)
{
    valueHandler_ = std::move(handler);
}

void AudioFaderWidget::setCompactTop(bool compact)
{
    if (compactTop_ == compact)
        return;
    compactTop_ = compact;
    update();
}

double AudioFaderWidget::faderGain() const
{
    return faderGainForValue(value());
}

void AudioFaderWidget::setFaderGain(double gain)
{
    setValue(faderValueForGain(gain, minimum(), maximum()));
}

void AudioFaderWidget::updateAccessibleName()
{
    setAccessibleName(qtTrId(textsOfKind(kind_).name));
    updateToolTip();
}

void AudioFaderWidget::updateToolTip()
{
    const KindTexts& texts = textsOfKind(kind_);
    const QStringList value{formatDb(this->value())};
    setAccessibleDescription(substitutePlaceMarkers(qtTrId(texts.description), value));
    setToolTip(substitutePlaceMarkers(qtTrId(texts.toolTip), value));
    update();
}

double faderGain(const AudioFaderWidget* fader)
{
    return fader ? fader->faderGain() : 0.0;
}

void setFaderGain(AudioFaderWidget* fader, double gain)
{
    if (fader)
        fader->setFaderGain(gain);
}

QString AudioFaderWidget::formatDb(int value)
{
    return formatFaderDb(value);
}

// The space below the groove holds the value box. In a widget 250 pixels high at scale 1 the
// groove runs from 43 to 195, or from 22 with the compact top. A widget too low for that still
// gets two pixels, which keeps the span used for scaling at 1 or more.
QRect AudioFaderWidget::grooveRect() const
{
    const int top = s(compactTop_ ? 22 : 43);
    const int bottom = std::max(top + 1, height() - s(55));
    const int width = s(5);
    return QRect(s(22) - width / 2, top, width, bottom - top + 1);
}

// Travel is measured from the bottom up while y grows downwards, hence the subtraction. With a
// groove from 43 to 195 the span is 152, so half travel lies at pixel 119.
int AudioFaderWidget::pixelForValue(int value) const
{
    const QRect groove = grooveRect();
    const int span = std::max(1, groove.height() - 1);
    return groove.bottom() - int(std::lround(span * faderTravelForValue(value)));
}

// The area that grabs the fader: 34 scaled pixels high against the 10 of the painted cap, so a
// press slightly above or below the cap still picks it up without a jump.
QRect AudioFaderWidget::capRect() const
{
    const int cx = grooveRect().center().x();
    const int width = s(20);
    const int height = s(34);
    return QRect(cx - width / 2, pixelForValue(value()) - height / 2, width, height);
}

void AudioFaderWidget::requestValue(int value)
{
    if (valueHandler_)
        valueHandler_(value);
    else
        setValue(value);
}

// The 0 dB detent has hysteresis: at scale 1 it catches within 2 pixels of the zero position and
// lets go only beyond 4. A drag that snapped at distance 2 stays at 0 for distances 3 and 4 and
// follows the mouse from 5 on.
void AudioFaderWidget::setFromPixel(int y)
{
    const QRect groove = grooveRect();
    y = std::clamp(y, groove.top(), groove.bottom());
    const int distance = std::abs(y - pixelForValue(0));
    if (zeroDetent_) {
        if (distance <= s(4)) {
            requestValue(0);
            return;
        }
        zeroDetent_ = false;
    }
    if (distance <= s(2)) {
        zeroDetent_ = true;
        requestValue(0);
        return;
    }
    const int span = std::max(1, groove.height() - 1);
    const double travel = double(groove.bottom() - y) / span;
    requestValue(std::clamp(faderValueForTravel(travel), minimum(), maximum()));
}

void AudioFaderWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    // A drag that starts at 0 dB starts inside the detent, so small hand movements do not leave
    // it.
    zeroDetent_ = value() == 0;
    const QPoint point = event->position().toPoint();
    const QRect cap = capRect();
    if (cap.contains(point)) {
        // Remembers where the cap was gripped: held 6 pixels below the value's position, later
        // moves subtract 6. The press itself requests nothing.
        dragOffset_ = point.y() - pixelForValue(value());
    } else {
        dragOffset_ = 0;
        setFromPixel(point.y());
    }
    event->accept();
}

void AudioFaderWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    setFromPixel(int(std::lround(event->position().y())) - dragOffset_);
    event->accept();
}

void AudioFaderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    zeroDetent_ = false;
    event->accept();
}

void AudioFaderWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // Ending the drag here keeps movement during the second click, with the button still down,
    // from pulling the fader off 0 dB.
    dragging_ = false;
    zeroDetent_ = true;
    requestValue(0);
    event->accept();
}

// QSlider is not called, and accepting the event also keeps it from travelling on to a parent
// widget.
void AudioFaderWidget::wheelEvent(QWheelEvent* event)
{
    // A wheel passing over a live fader must not change the ON AIR sound.
    event->accept();
}

void AudioFaderWidget::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The owning panel's volume keys handle these.
        event->ignore();
        return;
    default:
        // Home and End, among others, take QSlider's own handling and come back as a proposal
        // through actionTriggered.
        QSlider::keyPressEvent(event);
    }
}

void AudioFaderWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        updateAccessibleName();
    QSlider::changeEvent(event);
}

QColor AudioFaderWidget::capColor() const
{
    // A dynamic property read at every paint; it overrides the colour of the kind.
    if (property("blueFaderCap").toBool())
        return kBlueCap;
    return kind_ == AudioFaderItem || kind_ == AudioFaderNominal ? kClipCap : kMasterCap;
}

void AudioFaderWidget::paintScale(QPainter& painter) const
{
    // Values are tenths of a dB. The entry without a label is the bottom of the range, drawn as an
    // infinity sign.
    static const struct {
        int value;
        const char* label;
    } marks[] = {{60, "+6"}, {0, "0"}, {-60, "-6"}, {-120, "-12"}, {-200, "-20"},
                 {-300, "-30"}, {-400, "-40"}, {kFaderMinimum, nullptr}};

    QFont font = painter.font();
    font.setPixelSize(s(11));
    painter.setFont(font);
    const int labelWidth = painter.fontMetrics().horizontalAdvance(QStringLiteral("\u221240"));
    const int labelX = width() - labelWidth - s(1);
    QFont infinityFont = font;
    infinityFont.setPixelSize(int(std::lround(font.pixelSize() * 1.5)));

    for (const auto& mark : marks) {
        const bool major = mark.value == 0;
        const int y = pixelForValue(mark.value);
        painter.setPen(QPen(QColor(major ? "#C4C6D0" : "#5F636D"), uiScale()));
        painter.drawLine(QPointF(labelX - s(major ? 9 : 6), y), QPointF(labelX - s(3), y));
        painter.setPen(QColor(major ? "#E3E2E8" : "#8E9099"));
        const QRect box(labelX, y - s(9), labelWidth, s(18));
        if (mark.label) {
            painter.setFont(font);
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter,
                             QString::fromLatin1(mark.label).replace(QLatin1Char('-'), QChar(0x2212)));
        } else {
            painter.setFont(infinityFont);
            painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString(QChar(0x221E)));
        }
    }
}

void AudioFaderWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect groove = grooveRect();
    const int cx = groove.center().x();
    const QColor cap = capColor();
    const int capY = pixelForValue(value());

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#2C3038"));
    painter.drawRoundedRect(QRect(cx - s(1), groove.top(), s(3), groove.height()), s(1), s(1));
    QColor level = cap;
    level.setAlpha(110);
    painter.setBrush(level);
    // The tinted part runs from the value down to the groove's last pixel; QRect::bottom() is
    // inclusive, hence the + 1.
    painter.drawRoundedRect(QRect(cx - s(1), capY, s(3), groove.bottom() - capY + 1), s(1), s(1));

    paintScale(painter);

    painter.setPen(Qt::NoPen);
    painter.setBrush(cap);
    painter.drawRect(QRect(cx - s(9), capY - s(5), 2 * s(9), s(10)));

    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor("#2BD1BE"), s(1)));
        painter.drawRoundedRect(QRect(cx - s(9) - s(4), capY - s(9), s(7) + 2 * s(9), s(18)), s(3), s(3));
    }

    const QRect valueBox(cx - s(44) / 2, height() - s(31), s(44), s(22));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#0E1013"));
    painter.drawRoundedRect(valueBox, s(2), s(2));

    QFont font = painter.font();
    font.setPixelSize(s(10));
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(value() == 0 ? QColor("#E3E2E8") : cap.lighter(115));
    painter.drawText(valueBox, Qt::AlignCenter, formatDb(value()));
}
