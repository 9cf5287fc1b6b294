#pragma once

// What ProgramPanel and its child widgets share. Each file keeps its other helpers to itself.

#include "edit/widgets/panelstyle.h" // plainToolTip
#include "playout/widgets/fixedtimelabelitem.h"

#include <QFont>
#include <QLayoutItem>
#include <QMargins>
#include <QRect>
#include <QSizePolicy>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace programpanel_detail {

inline constexpr const char* kDeckName = "onAir";

int s(int px);

QString tr1(const char* id, const QString& argument);

QMargins scaledMargins(int left, int top, int right, int bottom);

// The module title row: title label, then a rule filling the rest of the row.
void addModuleTitleRow(QBoxLayout* moduleLayout, QLabel* title, QWidget* parent);

// A small module of the panel: its object name, its layout and its title row.
struct ModuleFrame
{
    QVBoxLayout* layout;
    QLabel* title;
};
ModuleFrame buildModuleFrame(QWidget* module, const QString& objectName, const QString& titleText);

// A styled sub-panel of the action row: its object name, width policy and row layout.
QHBoxLayout* buildActionSubPanel(QWidget* subPanel, const QString& objectName, QSizePolicy::Policy width,
                                 const QMargins& margins);

QFont timeFont();

void setAutoRepeatSteps(QPushButton* button);

void setTextIfChanged(QLabel* label, const QString& text);

void setAccessibleNameIfChanged(QWidget* widget, const QString& name);

bool hasBoolProperty(const QWidget* widget, const char* name, bool value);

void setBoolPropertyIfChanged(QWidget* widget, const char* name, bool value);

// A QPushButton with the text added to the layout (which parents it to the layout's widget).
QPushButton* addTextButton(QBoxLayout* layout, const QString& text);

QString upperTrId(const char* id);

} // namespace programpanel_detail
