#pragma once

// Small drawing and styling helpers shared by the EDIT, ON AIR and playlist panels.
// GUI thread only.

#include <QColor>
#include <QRectF>
#include <Qt>

class QAbstractSpinBox;
class QObject;
class QPainter;
class QString;
class QToolButton;
class QWidget;

// A soft glow of the colour around rect (never inside it): seven rounded outlines, the wide
// faint ones first, so the glow gets denser towards the edge. The painter is restored.
void paintPanelGlow(QPainter& painter, const QRectF& rect, QColor colour);

// Every push and tool button below root in root's window that accepts focus takes it by Tab
// only, no longer by a click. Buttons without focus keep none.
void makeButtonsTabFocusOnly(QWidget* root);

// The style unpolishes and polishes the widget again, so that the skin's property selectors
// apply, and the widget repaints.
void repolishWidget(QWidget* widget);
// Sets the "active" property and repolishes, only when the stored value (as bool) differs.
void setActiveProperty(QWidget* widget, bool active);

// A tooltip for text from outside (file names, paths): shown as written, also when Qt would
// take it for rich text.
QString plainToolTip(const QString& text);

// The small auto-repeating arrow button beside a duration or frames box (the skin styles it by
// its "fadeDurationStepButton" property): 18 x 12 scaled, 400 ms delay, 80 ms repeat.
QToolButton* makeFadeDurationStepButton(QWidget* parent, Qt::ArrowType arrow, const QString& objectName);

struct StepControlParts
{
    QWidget* control = nullptr;
    QToolButton* increase = nullptr;
    QToolButton* decrease = nullptr;
};

// The spin box without its own arrows, in a control named baseName + "Control" (a child of
// parent) with two step buttons stacked at its right, baseName + "IncreaseButton" above
// baseName + "DecreaseButton", which step the spin box.
StepControlParts createStepControl(QAbstractSpinBox* spinBox, const QString& baseName, QWidget* parent);
