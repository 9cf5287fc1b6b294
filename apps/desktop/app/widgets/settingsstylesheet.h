#pragma once

// The settings look borrowed by dialogs outside the settings dialog, the style roles that the
// settings sheet selects on, and the cards whose titles follow the UI language. The functions keep
// no state: roles and title ids live in the widgets' dynamic properties. GUI thread.

#include <QString>

class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// The settings style sheet (resource ":/plovis/apps/desktop/settings.qss") with every
// "QDialog#controllerSettingsDialog" rescoped to "QDialog#<objectName>" and its font sizes scaled
// (scaleStyleSheetFonts). The caller sets the text on its own dialog. When the resource cannot be
// read: the warning "Cannot load settings stylesheet:" with the file error, and an empty text.
QString applySettingsStyleSheet(const QString& objectName);

// Sets the widget's "settingsRole" property (the role as Latin-1); exactly "page" and "card" also
// get a styled background. A widget that is already polished is re-polished, so the role and any
// status property set before the call ("error", "ready", "enabled") restyle it at once. A null
// widget is ignored.
void setSettingsRole(QWidget* widget, const char* role);

// A label under the parent that shows its text as plain text (outside text never turns into
// markup), with the style role (none when null) and word wrap.
QLabel* settingsRoleLabel(QWidget* parent, const char* role, bool wordWrap);

// A new group box (a settings card) under the parent, titled qtTrId(textId), with the id kept in
// its "settingsTitleKey" property.
QGroupBox* applySettingsTitle(QWidget* parent, const char* textId);

// The card's vertical layout: margins of 16 and spacing of 10 scaled pixels.
QVBoxLayout* settingsCardLayout(QGroupBox* card);

// Re-titles every group box below the root that carries a non-empty "settingsTitleKey"; other
// group boxes keep their titles. A null root is ignored.
void retranslateSettingsTitles(QWidget* root);
