#pragma once

// Builders the EDIT panel's modules share: the titled control module frame, the row label, the
// time entry field, mode buttons, fades, lists and the monitor. GUI thread.

#include "edit/widgets/panelstyle.h"

#include <QString>

struct PlaylistFadeSettings;
class HardwarePanelWidget;
class QAbstractSpinBox;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

struct ControlModuleParts
{
    QLabel* title = nullptr;
    QHBoxLayout* header = nullptr; // title and rule; a module may append to it
};

// Gives module the frame of a titled control module: object and accessible name, a header of
// title and rule above content.
ControlModuleParts buildControlModule(HardwarePanelWidget* module, const QString& title, const QString& objectName,
                                      const QString& accessibleName, QLayout* content);


// A right-aligned 58 x 20 row label with a literal (untranslated) text, added to layout.
QLabel* createRowLabel(QWidget* parent, QBoxLayout* layout, const QString& text, const QString& objectName);

// A centred 100 x 20 field for one edit time text (15 characters: six hour digits).
QLineEdit* createTimeField(QWidget* parent, const QString& objectName);

// A button of a fixed design size, added to layout.
QPushButton* addSizedPushButton(QBoxLayout* layout, const QString& text, int width, int height);
// One glyph button of the transport rows, fixed 42 x 20 and disabled.
QPushButton* addTransportButton(QBoxLayout* layout, int glyph, const QString& objectName);

// The monitor "editMonitor" and its native video surface "edit-video-surface"; both native
// windows exist when it returns.
QWidget* createEditMonitor(QWidget* panel, QWidget** surface);

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

// A checkable 88 x 20 start or end mode button (skin property "modeButton"), disabled, in group.
QPushButton* createModeButton(QWidget* parent, const QString& objectName, QButtonGroup* group);
// The upper-cased translation of a common text id, the mode buttons' text.
QString modeButtonText(const char* textId);

// A fade: its on/off check box and its duration (0.1 .. 60.0 s, 1.0 s) with step buttons, in a
// centred row; all disabled.
struct FadeControls
{
    QCheckBox* check = nullptr;
    QDoubleSpinBox* duration = nullptr;
    StepControlParts step;
    QHBoxLayout* row = nullptr;
};
// Shows one fade with the controls' signals blocked; the duration control is usable when
// durationEnabled.
void showFade(const FadeControls& fade, const PlaylistFadeSettings& settings, bool checkEnabled,
              bool durationEnabled);
// The step buttons named after the spin box's accessible name ("%1: increase by 0.1 seconds").
void retranslateStepButtons(const QAbstractSpinBox* spinBox, const StepControlParts& step);
// The fade's check box and duration texts; the step buttons follow the duration's name.
void retranslateFade(const FadeControls& fade, const char* checkText, const char* checkAccessible,
                     const char* checkTooltip, const char* durationAccessible);
// Checks the button (signals of it and its group blocked) without a request.
void checkQuietly(QPushButton* button, bool checked);
FadeControls createFadeControls(QWidget* parent, const QString& checkName, const QString& spinName,
                                const QString& baseName);

// A non-editable list of a fixed 24 height sized to minimumContentsLength characters.
QComboBox* createListBox(QWidget* parent, const QString& objectName, int minimumContentsLength);
