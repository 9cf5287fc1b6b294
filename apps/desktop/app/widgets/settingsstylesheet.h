#pragma once

// The settings look borrowed by dialogs outside the settings dialog, and the style roles that
// the settings sheet selects on. GUI thread.

#include <QString>

class QWidget;

// The settings style sheet (resource ":/plovis/apps/desktop/settings.qss") with every
// "QDialog#controllerSettingsDialog" rescoped to "QDialog#<objectName>" and its font sizes scaled
// (scaleStyleSheetFonts). The caller sets the text on its own dialog. When the resource cannot be
// read: the warning "Cannot load settings stylesheet:" with the file error, and an empty text.
QString applySettingsStyleSheet(const QString& objectName);

// Sets the widget's "settingsRole" property; "page" and "card" also get a styled background.
// A widget that is already polished is re-polished so the sheet picks the role up at once.
void styleSettingsCard(QWidget* widget, const QString& role);
