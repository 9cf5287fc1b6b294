#pragma once

// The small parts the settings pages build their cards from: a plain-text label with a style
// role, a card's layout with the common margins, the re-polish that makes a changed role or
// "error" property show, and a page's status line. GUI thread only.

class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// A label that shows its text as plain text, with the style role and word wrap.
QLabel* settingsRoleLabel(QWidget* parent, const char* role, bool wordWrap);
// The card's vertical layout: styled background, margins 20/18/20/18 and the spacing, scaled.
QVBoxLayout* settingsCardLayout(QGroupBox* card, int spacing);
void repolishSettingsWidget(QWidget* widget);
// A page's status line: the translated text of textId, its "error" property, re-polished.
void setSettingsStatusLine(QLabel* label, bool error, const char* textId);
