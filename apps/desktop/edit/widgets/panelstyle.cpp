/*
 * Paints the glow around panels, adjusts focus and state properties of widgets, and builds the
 * stepper control around a spin box. A state change goes through setActiveProperty to
 * repolishWidget, because a style sheet does not apply its property selectors again when a
 * property changes. createStepControl takes both of its buttons from makeFadeDurationStepButton
 * and connects them to the spin box it is given.
 */
#include "edit/widgets/panelstyle.h"

#include "app/widgets/uimetrics.h"

#include <QAbstractSpinBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QTextDocument>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

void paintPanelGlow(QPainter& painter, const QRectF& rect, QColor colour)
{
    // Widths are relative: the pen is uiScaled(6) * width / 5. If uiScaled(6) gives 6, the widest
    // pen is 14.4, of which 7.2 lie outside rect, within the 12 the clip ring leaves on each side.
    static constexpr struct {
        double width;
        double alpha;
    } passes[] = {{12, 0.025}, {10, 0.035}, {8, 0.05}, {6, 0.075}, {4, 0.11}, {2.5, 0.18}, {1, 0.28}};

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    const double c = uiScaled(6);
    QPainterPath ring;
    ring.addRect(rect.adjusted(-2 * c, -2 * c, 2 * c, 2 * c));
    QPainterPath inside;
    inside.addRect(rect);
    // A pen is centred on its outline, so half of each stroke would fall inside rect; the clip
    // cuts that half off. IntersectClip keeps a clip the caller has already set.
    painter.setClipPath(ring.subtracted(inside), Qt::IntersectClip);
    const int radius = uiScaled(3);
    for (const auto& pass : passes) {
        // The pass alpha replaces the alpha of the colour passed in, so only its hue and
        // brightness count.
        colour.setAlphaF(float(pass.alpha));
        painter.setPen(QPen(colour, c * pass.width / 5.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawRoundedRect(rect, radius, radius);
    }
    painter.restore();
}

void makeButtonsTabFocusOnly(QWidget* root)
{
    if (!root)
        return;
    // findChildren also descends into dialogs parented below root; the window comparison leaves
    // their buttons alone.
    const auto tabOnly = [root](QWidget* button) {
        if (button->window() == root->window() && button->focusPolicy() != Qt::NoFocus)
            button->setFocusPolicy(Qt::TabFocus);
    };
    for (QPushButton* button : root->findChildren<QPushButton*>())
        tabOnly(button);
    for (QToolButton* button : root->findChildren<QToolButton*>())
        tabOnly(button);
}

void repolishWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void setActiveProperty(QWidget* widget, bool active)
{
    // A property that was never set reads as false, so a first call with false stores nothing and
    // skips the repolish.
    if (!widget || widget->property("active").toBool() == active)
        return;
    widget->setProperty("active", active);
    repolishWidget(widget);
}

QToolButton* makeFadeDurationStepButton(QWidget* parent, Qt::ArrowType arrow, const QString& objectName)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setProperty("fadeDurationStepButton", true);
    button->setArrowType(arrow);
    // A held button emits clicked at each repeat, so the connections in createStepControl keep
    // stepping without a timer.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(80);
    button->setFixedSize(uiScaledSize(18, 12));
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

StepControlParts createStepControl(QAbstractSpinBox* spinBox, const QString& baseName, QWidget* parent)
{
    StepControlParts parts;
    parts.control = new QWidget(parent);
    parts.control->setObjectName(baseName + QStringLiteral("Control"));
    auto* layout = new QHBoxLayout(parts.control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(uiScaled(1));
    spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The layout is installed on the control, so this makes the control the spin box's parent and
    // owner. The spin box must not be null.
    layout->addWidget(spinBox);

    auto* column = new QWidget(parts.control);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    parts.increase = makeFadeDurationStepButton(column, Qt::UpArrow, baseName + QStringLiteral("IncreaseButton"));
    parts.decrease = makeFadeDurationStepButton(column, Qt::DownArrow, baseName + QStringLiteral("DecreaseButton"));
    columnLayout->addWidget(parts.increase);
    columnLayout->addWidget(parts.decrease);
    layout->addWidget(column);

    QObject::connect(parts.increase, &QToolButton::clicked, spinBox, &QAbstractSpinBox::stepUp);
    QObject::connect(parts.decrease, &QToolButton::clicked, spinBox, &QAbstractSpinBox::stepDown);
    return parts;
}

QString plainToolTip(const QString& text)
{
    // A name such as "<b>a</b>.wav" is escaped to show its tags literally, and WhiteSpacePre keeps
    // its spaces and line breaks.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}
