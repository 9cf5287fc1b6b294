#pragma once

// The small parts the settings pages build their cards from (the plain-text label with a style
// role is settingsRoleLabel of app/widgets/settingsstylesheet.h): a card's layout with the common margins, the re-polish that makes a changed role or
// "error" property show, and a page's status line. GUI thread only.

#include "app/widgets/settingsstylesheet.h"

class QGroupBox;
class QLabel;
class QVBoxLayout;
class QWidget;

// The card's vertical layout: styled background, margins 20/18/20/18 and the spacing, scaled.
QVBoxLayout* settingsCardLayout(QGroupBox* card, int spacing);
void repolishSettingsWidget(QWidget* widget);
// A page's status line: the translated text of textId, its "error" property, re-polished.
void setSettingsStatusLine(QLabel* label, bool error, const char* textId);
